/*
 * Builds the content of the expression catalogue away from the catalogue itself, then hands it
 * over in one piece. The task first asks the catalogue for leave with beginLoad, lets Load fill a
 * local Content from the three files, and passes that to publish. Load changes no member, so the
 * state shared between threads stays in the catalogue, and the generation number sent with the
 * calls tells it which load is speaking. The static helpers below split, format and sort, and keep
 * no state.
 */
#include "expr/core/TTaskExpressionBuilSync.h"

#include "platform/rtl/StringUtils.h"
#include "platform/rtl/TextCodec.h"
#include "platform/rtl/Tokens.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

TTaskExpressionBuilSync::TTaskExpressionBuilSync(TExpressionBuilSync* catalogue, QString macroFile,
    QString canExecuteFile, QString functionFile, QString textColor, QString kindColor,
    quint64 generation)
    : m_catalogue(catalogue)
    , m_macroFile(std::move(macroFile))
    , m_canExecuteFile(std::move(canExecuteFile))
    , m_functionFile(std::move(functionFile))
    , m_textColor(std::move(textColor))
    , m_kindColor(std::move(kindColor))
    , m_generation(generation)
{
    // The pool deletes the task after run(), so a caller must not use or delete the pointer once
    // the task has been started.
    setAutoDelete(true);
}

TTaskExpressionBuilSync::~TTaskExpressionBuilSync() = default;

void TTaskExpressionBuilSync::run()
{
    if (!m_catalogue)
        return;
    TExpressionBuilSync* catalogue = m_catalogue;
    const quint64 generation = m_generation;
    // A refusal skips both reading and publishing but still reaches endLoad, so a task with a
    // catalogue reports its end on either path.
    if (catalogue->beginLoad(this, generation)) {
        TExpressionBuilSync::Content content;
        try {
            content = Load([catalogue, generation] { return catalogue->loadWanted(generation); });
        } catch (const std::exception& e) {
            // Nothing may escape a pool thread; the partial result is lost, the error kept.
            content = {};
            content.LoadErrors << QString::fromUtf8(e.what());
        }
        catalogue->publish(generation, std::move(content));
    }
    // Last: the catalogue may be destroyed as soon as it knows this task is done.
    catalogue->endLoad();
}

TExpressionBuilSync::Content TTaskExpressionBuilSync::Load(
    const std::function<bool()>& keepGoing) const
{
    TExpressionBuilSync::Content content;
    // Calling an empty std::function throws, so a missing keepGoing is taken as a lasting yes.
    auto goOn = [&keepGoing] { return !keepGoing || keepGoing(); };

    QStringList lines;
    QString error;
    if (readLines(m_macroFile, lines, error)) {
        for (const QString& line : std::as_const(lines)) {
            if (!goOn())
                break;
            // A line with fewer than four fields adds nothing to the entries or to the three
            // lists.
            const QStringList f = MacroFields(line);
            if (f.isEmpty())
                continue;
            const QString& functionText = f.at(1);
            // The first line with a function text keeps the entry; later ones only add items.
            content.Entries.try_emplace(functionText, f.at(0), functionText, f.at(2), f.at(3));
            // DisplayList and InsertList must grow together, here and for the SQL functions, so
            // that an index means the same item in both. A repeated function text therefore adds
            // to both lists although its entry is kept from the first line.
            content.DisplayList << MacroDisplayText(f.at(2), f.at(0), m_textColor, m_kindColor);
            content.InsertList << functionText;
            // The callable name is what precedes the first bracket: "ABS(x)" gives "ABS". Text
            // without a bracket adds an empty name.
            const qsizetype bracket = functionText.indexOf(u'(');
            content.CanExecuteList << (bracket < 0 ? QString() : functionText.left(bracket));
        }
    } else {
        content.LoadErrors << error;
    }

    if (goOn()) {
        if (readLines(m_canExecuteFile, lines, error))
            content.CanExecuteList << lines;
        else
            content.LoadErrors << error;
    }

    if (goOn()) {
        if (readLines(m_functionFile, lines, error)) {
            for (const QString& line : std::as_const(lines)) {
                if (!goOn())
                    break;
                // The whole line is both shown and inserted; SQL functions get no record in
                // Entries.
                content.DisplayList << SqlDisplayText(line, m_textColor, m_kindColor);
                content.InsertList << line;
            }
        } else {
            content.LoadErrors << error;
        }
    }

    SortNames(content.CanExecuteList);
    return content;
}

QStringList TTaskExpressionBuilSync::SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines << text.mid(start, i - start);
            // Steps over the LF of a CR LF pair, which would otherwise add an empty line. In
            // "a\r\nb" the CR is at 1, so start becomes 3 and "b" is the next line.
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    // After a final break start equals n and nothing is added; otherwise the unterminated last
    // line is taken here.
    if (start < n)
        lines << text.mid(start);
    return lines;
}

QStringList TTaskExpressionBuilSync::MacroFields(const QString& line)
{
    QStringList fields = plat::tokens(line, u';');
    // Positions count after empty pieces are dropped: "Cap;F(x);;Hint;Desc;more" yields Cap, F(x),
    // Hint and Desc.
    if (fields.size() < 4)
        return {};
    fields.erase(fields.begin() + 4, fields.end());
    return fields;
}

QString TTaskExpressionBuilSync::MacroDisplayText(
    const QString& hint, const QString& caption, const QString& textColor, const QString& kindColor)
{
    return QStringLiteral("\\color{") + kindColor + QStringLiteral("}Func ")
        + QStringLiteral("\\color{clOlive} ") + hint + QStringLiteral(" ")
        + QStringLiteral("\\column{}\\color{") + textColor + QStringLiteral("}\\style{+B}")
        + caption + QStringLiteral("\\style{-B}");
}

QString TTaskExpressionBuilSync::SqlDisplayText(
    const QString& line, const QString& textColor, const QString& kindColor)
{
    return QStringLiteral("\\color{") + kindColor + QStringLiteral("}SQL ")
        + QStringLiteral("\\color{clOlive} SQL ") + QStringLiteral("\\column{}\\color{") + textColor
        + QStringLiteral("}\\style{+B}") + line + QStringLiteral("\\style{-B}");
}

void TTaskExpressionBuilSync::SortNames(QStringList& names)
{
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = plat::AnsiCompareText(a, b);
        // Names equal but for case fall back to ordinal order, so "ABS" comes before "abs"
        // whatever their order in the files.
        return c != 0 ? c < 0 : a < b;
    });
}

bool TTaskExpressionBuilSync::readLines(const QString& fileName, QStringList& lines, QString& error)
{
    // Cleared first because Load reuses one list for all the files; a failed read leaves it empty.
    lines.clear();
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists()) {
        error = fileName + QStringLiteral(": file not found");
        return false;
    }
    if (!info.isFile()) {
        error = fileName + QStringLiteral(": not a file");
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = fileName + QStringLiteral(": ") + file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got even when reading fails, so only the error state tells a
    // broken read from an empty or complete file.
    if (file.error() != QFileDevice::NoError) {
        error = fileName + QStringLiteral(": ") + file.errorString();
        return false;
    }
    lines = SplitLines(plat::decodeText(bytes));
    return true;
}
