/*
 * Runs a list of SQL statements on a private connection once a Firebase answer is in hand, with
 * that answer available to each of them. Every statement takes two forms: one for the log, with
 * the answer written in, and one for the database, where a left-to-right scan decides by context
 * how each {FIRE_ID} is replaced. The scan works on the text after its line-break marks have
 * become blanks. The connection and the parameter map are shared by the whole list.
 */
#include "engine/core/FirebaseThread.h"

#include "platform/db/Connection.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextMarks.h"

#include <QRegularExpression>

namespace {

const QString kTag = QStringLiteral("{FIRE_ID}");
const QString kParam = QStringLiteral(":FIRE_ID");

QString withBlanks(const QString& statement)
{
    QString text = statement;
    text.replace(plat::marks::LineBreak, QLatin1Char(' '));
    return text;
}

// The end (one past the closing quote) of the quoted text starting at from; a doubled quote
// stays inside. An unclosed quote runs to the end.
qsizetype quotedEnd(const QString& text, qsizetype from, QChar quote)
{
    // Starts past the opening quote. For 'a''b' at 0, the pair at 2 and 3 is skipped as one step
    // and the quote at 5 ends the text, giving 6.
    qsizetype i = from + 1;
    while (i < text.size()) {
        if (text[i] == quote) {
            if (i + 1 < text.size() && text[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return text.size();
}

bool fitsInsideQuotes(const QString& answer)
{
    // The set leaves out both quote characters and the backslash, so an accepted answer cannot end
    // the literal it is written into. An empty answer matches too.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9 _\\-./:]*$"));
    return safe.match(answer).hasMatch();
}

} // namespace

FirebaseThread::FirebaseThread(int Index, TImportManager* Manager, TMemoReport* Log,
    const FirebaseNodePath& Node, TImporter* Origin, TFirebaseDB* Firebase,
    const QStringList& Statements, const QVariantMap& Params, const RunRecords* Records)
    : WorkerThread(Manager, Log, Origin, Index, Records)
    , m_firebase(Firebase)
    , m_node(Node)
    , m_statements(Statements)
    , m_params(Params)
{
    if (!Firebase)
        throw plat::Error(QStringLiteral("Firebase thread without a Firebase client"));
}

QString FirebaseThread::NodeText() const
{
    return QStringLiteral("root:[") + m_node.toText() + QLatin1Char(']');
}

QString FirebaseThread::Description() const
{
    return QStringLiteral("thread:[") + QString::number(RecordIndex()) + QStringLiteral("] ")
        + NodeText() + RecordRef();
}

QString FirebaseThread::ShownStatement(const QString& statement, const QString& answer)
{
    // Replaces the tag everywhere, comments and quoted text included, so the result is for reading
    // only; BindFireId makes the text that is run.
    QString text = withBlanks(statement);
    text.replace(kTag, answer);
    return text;
}

QString FirebaseThread::BindFireId(const QString& statement, const QString& answer)
{
    const QString text = withBlanks(statement);
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = quotedEnd(text, i, c);
            const QString quoted = text.mid(i, end - i);
            i = end;
            if (!quoted.contains(kTag)) {
                // The quotes go with the tag, because :FIRE_ID left between them would be plain
                // text and not a parameter.
                out += quoted;
            } else if (c == u'\'' && quoted == QLatin1Char('\'') + kTag + QLatin1Char('\'')) {
                // With answer ab1, 'key-{FIRE_ID}' becomes 'key-ab1'. Double-quoted text comes
                // here even when it is only the tag, since it may be an identifier, which a
                // parameter cannot replace. A backslash rules this out because some servers read
                // it as an escape.
                out += kParam;
            } else if (fitsInsideQuotes(answer) && !quoted.contains(u'\\')) {
                out += QString(quoted).replace(kTag, answer);
            } else {
                throw plat::DatabaseError(
                    QStringLiteral("{FIRE_ID} inside quoted text cannot take the answer \"%1\"; "
                                   "write '{FIRE_ID}' on its own")
                        .arg(answer),
                    text);
            }
            continue;
        }
        // Comments are copied whole, so an apostrophe in one does not open a literal and a tag in
        // one is not bound.
        if (c == u'-' && i + 1 < text.size() && text[i + 1] == u'-') {
            qsizetype end = text.indexOf(u'\n', i);
            end = end < 0 ? text.size() : end;
            out += text.mid(i, end - i);
            i = end;
            continue;
        }
        if (c == u'/' && i + 1 < text.size() && text[i + 1] == u'*') {
            qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? text.size() : end + 2;
            out += text.mid(i, end - i);
            i = end;
            continue;
        }
        if (QStringView(text).mid(i).startsWith(kTag)) {
            out += kParam;
            i += kTag.size();
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

void FirebaseThread::RunStatements(const QString& answer, const QString& linePrefix)
{
    if (!HasDatabase() || m_statements.isEmpty())
        return;
    std::unique_ptr<plat::Connection> connection;
    try {
        connection = OpenPrivateConnection();
    } catch (const plat::Error& e) {
        LogError(QStringLiteral("E50"), NodeText(), e.message());
        return;
    }
    // A copy, so m_params stays as given; an entry already named FIRE_ID is overwritten by the
    // answer.
    QVariantMap params = m_params;
    params.insert(QStringLiteral("FIRE_ID"), answer);
    for (const QString& statement : m_statements) {
        const QString shown = ShownStatement(statement, answer);
        Log(linePrefix + shown);
        try {
            // Binding happens inside the try, so an answer that BindFireId refuses is logged and
            // ends the list just as a failed execution does.
            connection->ExecSQL(BindFireId(statement, answer), params);
        } catch (const plat::Error& e) {
            LogError(QStringLiteral("E51"), shown, e.message());
            return;
        }
    }
}
