#pragma once
// Texts shown to the user, by identifier. Every visible text is looked up by an identifier
// ("IDS_IM7", "R01", ...) with its Italian text as the default, and the interface can switch
// among seven languages while the program runs. Italian is the built-in language: its texts
// are the defaults in the code, so it has no table. Each other language has a table
// `<code>.lang` in the program data folder's lang/ subfolder (format below); an identifier
// missing from the table, or a missing table, shows the Italian default.
//
// Languages, by number (the language menu's order) and code (as kept in the settings):
//   1 "it" Italiano, 2 "en" Inglese, 3 "de" Tedesco, 4 "fr" Francese, 5 "sp" Spagnolo,
//   6 "ru" Cinese, 7 "ci" Russo
// The code "ru" stands for Chinese and "ci" for Russian: settings files already written rely
// on it. A code outside the list means Italian.
//
// Table format (`<code>.lang`): UTF-8 text (a BOM is allowed), one entry a line:
//     IDS_IM7=Import finished\nRecords: %d
// The identifier runs to the first "=" and is trimmed; the text is the rest of the line
// after the spaces that follow "=", kept exactly otherwise (trailing spaces included), with
// the escapes \n (line break), \t (tab), \s (a space, for a text that begins with one) and
// \\ (backslash); any other backslash is kept (so "C:\temp" must be written "C:\\temp").
// Blank lines and lines beginning with "#" are ignored. A later line for the same identifier
// replaces an earlier one.
//
// Lookups may come from worker threads (run-log texts); switching happens on the main thread.

#include <QHash>
#include <QObject>
#include <QReadWriteLock>
#include <QString>

class QLocale;

// QObject's generated static tr(const char*, ...) would be the better match for calls with
// string literals and silently bypass the tables, so this class goes without it.
#pragma push_macro("QT_TR_FUNCTIONS")
#undef QT_TR_FUNCTIONS
#define QT_TR_FUNCTIONS

namespace plat {

class Lang : public QObject {
    Q_OBJECT

public:
    static Lang& instance();

    // The current language's text for `id`, or `italianDefault`.
    static QString tr(const QString& id, const QString& italianDefault);

    // Switches to the language `code` (a code outside the list gives Italian) and reads its
    // table afresh. Emits languageChanged when the language differs from the current one.
    // Returns the code now active.
    static QString setLanguage(const QString& code);
    static QString language();
    // The locale the interface's own month and day names follow: the language's own (British
    // English for "en", Simplified Chinese for "ru", Russian for "ci"), Italian for Italian.
    static QLocale locale();

    // 1..7 for a listed code, else 1 (Italian).
    static int languageNumber(const QString& code);
    // The code of a language number; "it" outside 1..7.
    static QString languageCode(int number);
    // The language's name as the language menu shows it ("Italiano", "Inglese", ...).
    static QString languageName(int number);
    // The prefix of the help files that ship per language ("it", "en", "de", "fr", "es", "zh",
    // "ru": the usual codes, unlike the settings' ones); empty outside 1..7.
    static QString helpFileCode(int number);

    // Parses a table in the format above; exposed for tests and tools.
    static QHash<QString, QString> parseTable(const QByteArray& data);

signals:
    void languageChanged(const QString& code);

private:
    Lang() = default;

    mutable QReadWriteLock m_lock;
    QString m_code = QStringLiteral("it");
    QHash<QString, QString> m_table;
};

} // namespace plat

#pragma pop_macro("QT_TR_FUNCTIONS")
