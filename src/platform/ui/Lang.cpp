/*
 * Keeps one process-wide table of texts for the current language and answers lookups from it under
 * a read-write lock. setLanguage turns whatever code it gets into a listed one, reads and parses
 * that language's table before it takes the write lock, then swaps code and table together, so
 * lookups wait only for the swap and not for the disk. The listeners are told last, with the lock
 * released. The language functions meet in the language number, which is a position in kLanguages
 * plus one.
 */
#include "Lang.h"

#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QStringDecoder>
#include <QtDebug>

#include <array>

namespace plat {

namespace {

struct Language {
    const char* code;
    const char* name;
};

// The order is the language number: index 5 holds "ru", so "ru" is number 6, which locale() maps
// to Chinese and helpFileCode() to "zh". Moving or inserting an entry shifts the numbers, and both
// of those must move with it.
constexpr std::array<Language, 7> kLanguages { {
    { "it", "Italiano" },
    { "en", "Inglese" },
    { "de", "Tedesco" },
    { "fr", "Francese" },
    { "sp", "Spagnolo" },
    { "ru", "Cinese" },
    { "ci", "Russo" },
} };

// Reads left to right in a single pass, so a doubled backslash is used up as a pair before the
// next character is looked at: a\\nb gives a, one backslash, n, b and no line break. Separate
// replacements, one per escape, would get that wrong.
QString unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash that ends the text has no partner; the length test lets it fall through and
        // be kept as it is.
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (next == QLatin1Char('n')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (next == QLatin1Char('t')) {
                out += QLatin1Char('\t');
                ++i;
                continue;
            }
            // A space the text begins with would be taken for the spaces after "=".
            if (next == QLatin1Char('s')) {
                out += QLatin1Char(' ');
                ++i;
                continue;
            }
            if (next == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

Lang& Lang::instance()
{
    // Lives to the end of the process, since tr() may run late. A worker thread may be the
    // first to ask; the object still belongs to the main thread, which emits its signal.
    static Lang* lang = [] {
        auto* created = new Lang;
        // Without an application object there is no main thread to move to, and the object stays
        // with the thread that created it.
        if (QCoreApplication* app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return *lang;
}

// The result is copied while the read lock is held, so a language switch right after cannot touch
// it. An entry whose text is empty counts as found and gives an empty text, not the Italian one.
QString Lang::tr(const QString& id, const QString& italianDefault)
{
    Lang& self = instance();
    QReadLocker lock(&self.m_lock);
    const auto it = self.m_table.constFind(id);
    return it == self.m_table.constEnd() ? italianDefault : it.value();
}

QHash<QString, QString> Lang::parseTable(const QByteArray& data)
{
    QHash<QString, QString> table;
    QStringDecoder decoder(QStringConverter::Utf8); // drops a leading BOM
    const QString text = decoder.decode(data);
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Drops lines without "=" (-1) and lines that begin with it (0). An identifier made only
        // of blanks passes here and is caught after trimming.
        if (eq <= 0)
            continue;
        const QString id = line.left(eq).trimmed().toString();
        if (id.isEmpty())
            continue;
        QStringView value = line.mid(eq + 1);
        // Must come before unescape, or the space that \s stands for would be stripped as well.
        // Only spaces go: a tab after "=" belongs to the text.
        while (!value.isEmpty() && value.front() == QLatin1Char(' '))
            value = value.mid(1);
        table.insert(id, unescape(value));
    }
    return table;
}

QString Lang::setLanguage(const QString& code)
{
    // The round trip through the number leaves a listed code as it is and turns an unknown one
    // into "it": "xx" gives 1, which gives "it".
    QString active = languageCode(languageNumber(code));
    QHash<QString, QString> table;
    // For Italian the table stays empty, so each lookup falls back to the text in the code.
    if (active != QLatin1String("it")) {
        const QString path
            = findFileCaseInsensitive(Folders::langDir(), active + QStringLiteral(".lang"));
        // A language without a table shows the Italian texts, as it is meant to: only a
        // table that is there and cannot be read is worth a word.
        QFile file(path);
        if (!path.isEmpty() && file.open(QIODevice::ReadOnly))
            table = parseTable(file.readAll());
        else if (!path.isEmpty())
            qWarning().noquote() << "cannot read the language table" << path << file.errorString();
    }
    Lang& self = instance();
    bool changed = false;
    {
        QWriteLocker lock(&self.m_lock);
        changed = self.m_code != active;
        self.m_code = active;
        // Replaced even when the code is unchanged, so setting the same language again picks up an
        // edited table, though no signal follows.
        self.m_table = std::move(table);
    }
    // Emitted outside the lock's scope: a slot connected directly runs on this same thread, and
    // its call to tr() would wait forever for a lock this thread still held for writing.
    if (changed)
        emit self.languageChanged(active);
    return active;
}

QString Lang::language()
{
    Lang& self = instance();
    QReadLocker lock(&self.m_lock);
    return self.m_code;
}

QLocale Lang::locale()
{
    switch (languageNumber(language())) {
    case 2:
        return QLocale(QLocale::English, QLocale::UnitedKingdom);
    case 3:
        return QLocale(QLocale::German, QLocale::Germany);
    case 4:
        return QLocale(QLocale::French, QLocale::France);
    case 5:
        return QLocale(QLocale::Spanish, QLocale::Spain);
    case 6:
        return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    case 7:
        return QLocale(QLocale::Russian, QLocale::Russia);
    default:
        return QLocale(QLocale::Italian, QLocale::Italy);
    }
}

// The comparison is exact, case included: "EN" is not "en" and gives 1.
int Lang::languageNumber(const QString& code)
{
    for (size_t i = 0; i < kLanguages.size(); ++i) {
        if (code == QLatin1String(kLanguages[i].code))
            return int(i) + 1;
    }
    return 1;
}

QString Lang::languageCode(int number)
{
    if (number < 1 || number > int(kLanguages.size()))
        number = 1;
    return QLatin1String(kLanguages[size_t(number - 1)].code);
}

QString Lang::languageName(int number)
{
    if (number < 1 || number > int(kLanguages.size()))
        number = 1;
    return QLatin1String(kLanguages[size_t(number - 1)].name);
}

// Answers an empty string outside the range, where languageCode and languageName fall back to
// Italian. The bound 7 is the length of the array above it and has to change with it.
QString Lang::helpFileCode(int number)
{
    static const char* const codes[] = { "it", "en", "de", "fr", "es", "zh", "ru" };
    if (number < 1 || number > 7)
        return QString();
    return QString::fromLatin1(codes[number - 1]);
}

} // namespace plat
