#pragma once
// The main window's commands, as one table: each command's name (the control's name, which
// the enable rules and the tests use), the handler group and tag that say what it does, its
// caption (Italian default, translated by the name as identifier), its shortcut, the menu
// it stands in and whether the tool bar or the home page shows it. The window makes one
// action per row and puts that same action in the menu, the tool bar and the home page, so
// a command looks and behaves alike wherever the user reaches it.
//
// Whether a command is enabled is StateRules' business (for the commands it names); the
// others are always enabled while no tool window is docked.

#include <QList>
#include <QString>
#include <QStringList>

struct CommandDef {
    enum class Group {
        File, // FileClick: project, phase, rule-file and export commands
        Menu, // MenuClick: origin, destination, rule-list and tool commands
        Speed, // ClickSpeed: the rule buttons
        Action, // ActionExecute: the duplicate analyses
        Service, // the scheduler service's items
        Language, // the seven languages (tag = language number)
        Windows, // the "Finestre" arrangement items
        Start, // the start and stop buttons (tag 0 start, 1 stop)
        Convert, // "Converti DB": the schema script for dialect number tag; 9 "Setup Mapping.."
        Tool, // the tool windows of "Utilità" (docked or modal)
        Utility, // the window's own utility commands, told by name
    };

    QString name;
    Group group = Group::File;
    int tag = 0;
    QString caption; // Italian; the translation identifier is "MNU_" + name
    QString shortcut; // QKeySequence text; empty for none
    QString menu; // the name of the menu holding it; empty: not in a menu
    bool toolBar = false;
    bool homePage = false;
    bool checkable = false;
    // Kept in its menu but never shown: reached only by its name.
    bool hidden = false;

    // The caption in the active language.
    QString text() const;
};

class Commands {
public:
    // Every command, in menu order.
    static const QList<CommandDef>& all();
    // The command of that name; null when none has it.
    static const CommandDef* find(const QString& name);

    struct MenuDef {
        QString name;
        QString caption;
        QString text() const;
    };
    // The main menus, left to right.
    static const QList<MenuDef>& menus();
    // The menus switched off while a tool window is docked (every menu but "?").
    static QStringList menusOffWhileDocked();
    // The utility commands (Group::Utility), after the others in their menus.
    static QList<CommandDef> utility();
};
