#pragma once
// The words that describe one rule: the rule list paints them beside each rule's check box,
// the rule printing writes them, marked up, into the report of a project's rules.
//
// The renderer paints nothing. A rule's words are built as runs: plain text, shown in both
// modes, and markup or mode-only text. List mode is the plain text the list paints; print
// mode is the same words with their markup, every plain run escaped, so the printed text is
// always well formed whatever a field name or a parameter holds (tags are opened and closed
// in pairs: a closing tag without its opening one is dropped and what is left open is closed
// at the end of the text).

#include <QString>
#include <QVector>

struct tRegola;

namespace rules {

enum class TextMode { List, Print };

// What the renderer asks of the project about the origin: whether its endpoint has a dataset,
// and the category of one of its fields (0 text, 1 integer, 2 date and time, 3 boolean,
// 5 decimal, 6 blob, 7 other; -1 when the dataset has no such field).
class RuleFieldInfo {
public:
    virtual ~RuleFieldInfo() = default;
    virtual bool hasOriginDataset() const = 0;
    virtual int originFieldCategory(const QString& name) const = 0;
};

// One piece of a rule's text.
struct TextRun {
    enum Kind { Text, Tag, ListOnly, PrintOnly };
    Kind kind = Text;
    QString text;
};

class FormattedText {
public:
    FormattedText& text(const QString& s);
    FormattedText& tag(const QString& s); // print mode only
    FormattedText& listOnly(const QString& s);
    FormattedText& printOnly(const QString& s);
    FormattedText& append(const FormattedText& other);
    bool isEmpty() const { return m_runs.isEmpty(); }
    const QVector<TextRun>& runs() const { return m_runs; }
    // The list-mode text: plain runs and list-only runs.
    QString plain() const;
    // The print-mode markup: tags, escaped plain runs and print-only runs, tags balanced.
    QString markup() const;
    QString str(TextMode mode) const { return mode == TextMode::List ? plain() : markup(); }

private:
    QVector<TextRun> m_runs;
};

// The prefixes written before field names. The rule list passes "[Org:" + origin table + "]."
// and " [Dest:" + destination table + "]." while it shows the tables, else empty texts; the
// printing passes both always. In print mode the destination prefix opens the orange font
// that the closing suffix after a destination field closes.
struct RulePrefixes {
    QString origin;
    QString destination;
};

// What a drawer gives back.
struct RuleText {
    FormattedText main;
    FormattedText second;
    QString originMark; // the origin field the rule reads, for the field lists' marks
    QString destinationMark;
    int icon = 0; // index into the rule list's icon table; -1 for none
    bool joinedOrigin = false; // kind 1: the origin joins several fields
    int secondIcon = -1; // kind 1: 11 when origin and destination are swapped
    bool drawn = false; // the kind has a drawer
};

class TDrawRules {
public:
    explicit TDrawRules(const RuleFieldInfo* info = nullptr)
        : m_info(info)
    {
    }

    // The texts of a rule; each text gives its list-mode and its print-mode form.
    RuleText draw(const tRegola& rule, const RulePrefixes& prefixes) const;

    // The whole printed rule line: the print-mode main text and second text with the markup
    // the printing completes. Every kind is printed (a kind without words gives empty text).
    QString printLine(const tRegola& rule, const RulePrefixes& prefixes) const;

    static QString GetCondizione(int index, const QString& value);
    static QString FixSeparator(QString text);

private:
    const RuleFieldInfo* m_info;
};

} // namespace rules
