#pragma once
// The rule list of the current phase, without a window: one item per rule, in the order the
// user sees and the rules are saved, each with its check mark (the rule's active state) and
// one current item. The item text begins with the rule's running number (followed by "@ "
// for a lookup made through the advanced rules, and by U+0004 where more follows); the
// rules themselves are in TImportManager::MapRegole. The window's check list binds to this
// model (DisplayRole: the item text, CheckStateRole: the mark).
//
// Changes made through the model always reach views (row signals); BeginUpdate/EndUpdate
// only tell a view that a batch is under way, so that it may hold back its repaints.

#include "endpoints/core/ComponentEvents.h"
#include "project/core/tRegola.h"

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <vector>

class TImportManager;

class RuleListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit RuleListModel(QObject* parent = nullptr);
    ~RuleListModel() override;

    // The project that decides where new items go and how a drag may move them.
    void SetImportManager(TImportManager* manager) { m_manager = manager; }
    TImportManager* GetImportManager() const { return m_manager; }

    TOnAfterClientLogin OnStateChange; // after an item was added, or on a marked clear
    TOnAfterClientLogin OnBeforeClear; // before a non-empty list is emptied

    // Adds the item of a new rule. With nothing selected or the last item selected it is
    // appended; otherwise, when the project allows (CheckInsert), it goes right after the
    // selected item and becomes selected, else it is appended. select makes an appended
    // item the selected one; ticked is its check mark; insideUpdate brackets the change in
    // an update. Afterwards the project's state becomes "modified" and OnStateChange fires.
    void Add(const QString& text, TTipoRegola kind, bool select, bool ticked, bool insideUpdate);
    // Empties the list (OnBeforeClear first when it holds items); markModified also sets the
    // project's state to "modified" and raises OnStateChange.
    void Clear(bool markModified);

    void BeginUpdate() { ++m_updateDepth; }
    // Ends one level, or every level with force; at depth 0 nothing happens.
    void EndUpdate(bool force = false);
    int UpdateDepth() const { return m_updateDepth; }
    // Stops or resumes painting; resuming repaints.
    void EnablePaint(bool enabled);
    bool PaintEnabled() const { return m_paintEnabled; }
    // The search filter of the list; the list has none to clear.
    void ClearFiltro() { }
    // Repaints every item.
    void Invalidate();

    int Count() const { return int(m_items.size()); }
    QString ItemText(int index) const;
    QStringList Items() const;
    // -1 when no item is selected.
    int GetItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int index);
    bool GetChecked(int index) const;
    void SetChecked(int index, bool checked);
    // Removes the item; the selection stays on the same position when it can.
    void Delete(int index);
    // Takes the item at from out and puts it at position to (as a list box's Move does).
    void Move(int from, int to);

    // Copies every item's check mark into the active flag of its rule.
    void UpdateEnabledRules();
    // Selects the next item after the selected one, wrapping once to the first, whose rule's
    // origin text (originSide) or destination text equals name; nothing without a selection.
    void FindField(const QString& name, bool originSide);

    // The user's drag of the item at from onto position to: the project decides
    // (CheckMove); a moved lookup brings its group along. False when refused.
    bool DragMove(int from, int to);
    // The delete key or the drop on the recycle bin: the project deletes the rule (after
    // its question) and the state becomes "modified".
    void DeleteItem(int index);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Item {
        QString text;
        bool checked = true;
    };

    void insertItem(int at, const QString& text, bool ticked);
    void markModified();

    TImportManager* m_manager = nullptr;
    std::vector<Item> m_items;
    int m_itemIndex = -1;
    int m_updateDepth = 0;
    bool m_paintEnabled = true;
};
