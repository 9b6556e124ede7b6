/*
 * Answers a client's HTTP requests from an SQLite database, so that the client can be run end to
 * end inside one test. The peer hands each request to answer(), which decodes it (decrypting first
 * under a pass phrase), records it, lets the test's hook step in, checks the API key and picks the
 * reply by command word. Text that is no command word is run as SQL: a POST goes through write(),
 * other methods through runStatement() to run(), which sends the rows as JSON or as a table
 * stream. The server's own replies all have status 200, so a failure shows only in the body.
 */
#pragma once
// A small remote-table server for tests, on HttpPeer over an SQLite file: it reads the
// requests of docs/formats.md ("Remote-table protocol") as a stock server does and answers
// in the forms documented there (JSON rows with a header, our JSON table stream, the packed
// and encrypted stream, the error forms). Written from the document, not from the client,
// so that a client that strays from the contract fails against it.
//
// Column types: a column's declared SQLite type decides its type ordinal (INTEGER 3, BIGINT
// 25, SMALLINT 2, REAL/DOUBLE 6, FLOAT4/SINGLE 51, NUMERIC/DECIMAL/CURRENCY 7, BOOLEAN 5,
// DATE 9, TIME 10, DATETIME/TIMESTAMP 11, BLOB 15, TEXT/CLOB 16, VARCHAR(n)/CHAR(n) 1 with
// size n); `types` overrides it per column name.

#include "HttpPeer.h"

#include "platform/crypto/Aes.h"
#include "platform/crypto/Base64.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/TextCodec.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <zlib.h>

namespace remoteserver {

// Percent-decoding of one query-string value, in the wire code page.
inline QString decodeValue(const QByteArray& encoded)
{
    // Percent codes become raw bytes first and text only then, so %E0 is one byte of the code page
    // and not part of a UTF-8 sequence. A plus sign stays a plus and does not become a space:
    // Base64 text and the '+' between the names in KeyFields depend on that.
    return plat::decodeLegacy(QByteArray::fromPercentEncoding(encoded));
}

// The text is cut at '&' and at the first '=' before anything is decoded, so encoded separators
// stay inside their value: "ApyKey=k%26y%3D1" gives the name "ApyKey" and the value "k&y=1". A
// name without '=' gets an empty value, empty pieces are dropped, and order and duplicates are
// kept.
inline QList<QPair<QString, QString>> splitQuery(const QByteArray& query)
{
    QList<QPair<QString, QString>> out;
    for (const QByteArray& pair : query.split('&')) {
        if (pair.isEmpty())
            continue;
        const int eq = pair.indexOf('=');
        out.append({ decodeValue(eq < 0 ? pair : pair.left(eq)),
            eq < 0 ? QString() : decodeValue(pair.mid(eq + 1)) });
    }
    return out;
}

// SHA-256 yields the 32 bytes of the AES key. The pass phrase is hashed in the legacy code page,
// so a client that hashes its UTF-8 form gets another key as soon as the phrase has a non-ASCII
// letter.
inline QByteArray serverKey(const QString& passPhrase)
{
    return QCryptographicHash::hash(plat::encodeLegacy(passPhrase), QCryptographicHash::Sha256);
}

inline QByteArray deflateAll(const QByteArray& data)
{
    // compressBound gives the worst case for this input; compress2 then puts the length really
    // written into `size`, and the buffer is cut down to it below.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
        reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()),
        Z_DEFAULT_COMPRESSION);
    out.resize(qsizetype(size));
    return out;
}

// The decoded form of a request, as `intercept` and `received` see it. A name sent twice keeps its
// last value, and `encrypted` says that the server had a pass phrase set when the request came.
struct Request {
    QString command; // the "query" value: an SQL text or a command word
    QMap<QString, QString> values; // every other name and value, decoded
    bool encrypted = false;
    QByteArray method; // "GET" or "POST"
    QByteArray body;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    int rows = 0; // PostTable: the rows of its body
};

// Quotes a name as an SQL identifier. An inner quote is doubled, so a"b becomes "a""b" and cannot
// end the identifier early.
inline QString quoted(const QString& name)
{
    return u'"' + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + u'"';
}

// A test creates the server on a file, fills it with exec(), sets the public fields and gives
// connection() to the client. The fields are read at each request, so they can be changed between
// two requests. Replies are sent from the event loop, so a client call that blocks this thread
// without running events gets no answer.
class RemoteTableServer {
public:
    // file: the SQLite database the server answers from (created when missing).
    explicit RemoteTableServer(const QString& file)
        : m_name(QStringLiteral("remote-server-%1").arg(QUuid::createUuid().toString()))
    {
        // The connection name contains a UUID, so several servers can live in one test program
        // without replacing each other's connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        peer.handler = [this](const httppeer::Recorded& r) { return answer(r); };
    }
    ~RemoteTableServer()
    {
        // Qt wants no copy of the connection in use when it is removed; the temporary here is gone
        // at the end of its statement. For the same reason a test must not keep a result of db()
        // longer than the server.
        QSqlDatabase::database(m_name).close();
        QSqlDatabase::removeDatabase(m_name);
    }

    QSqlDatabase db() const { return QSqlDatabase::database(m_name); }
    // Runs statements on the server's database (test set-up).
    void exec(const QString& sql)
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << " " << sql.toStdString();
    }

    // The connection text of the client: address, U+0004, port, U+0004, API key.
    QString connection() const
    {
        return QStringLiteral("http://127.0.0.1") + QChar(0x0004) + QString::number(peer.port())
            + QChar(0x0004) + apiKey;
    }

    httppeer::HttpPeer peer;
    // The default key holds characters that mean something in a query string. Sent without
    // percent-encoding, "ApyKey=k&y=1+2#3" would be cut at '&', leave the key "k" and be refused.
    // An empty apiKey turns the check off.
    QString apiKey = QStringLiteral("k&y=1+2#3");
    // Set: the "query" value is the Base64 cipher text of the whole query under this pass
    // phrase, and packed replies are encrypted with it.
    QString passPhrase;
    QStringList profiles { QStringLiteral("default"), QStringLiteral("sales") };
    QMap<QString, int> types;
    // The server's stored procedures (name, rows of name, type, value) and sequences (their
    // last value); the profile PostProfile chose.
    QMap<QString, QList<QStringList>> procedures;
    QMap<QString, qint64> sequences;
    QString profile;
    // Set: a block of the table-name form after the first (SKIP above 0) asked as a table
    // stream comes wrapped, as one row whose blob column "Table" holds the block's rows as a
    // table stream of their own.
    bool wrapBlocks = false;
    // Called first with every decoded request; an answer it gives is sent instead.
    std::function<std::optional<httppeer::Answer>(const Request&)> intercept;
    // Requests in order of arrival, including those then refused for their key or answered by
    // `intercept`; one that cannot be decrypted is not added.
    QList<Request> received;

private:
    httppeer::Answer answer(const httppeer::Recorded& raw)
    {
        Request request;
        QList<QPair<QString, QString>> pairs = splitQuery(raw.query());
        QString query;
        // Under a pass phrase this value is still cipher text, and the other outer names are
        // dropped once the decrypted pairs replace the list.
        for (const auto& [name, value] : pairs)
            if (name == QLatin1String("query"))
                query = value;
        if (!passPhrase.isEmpty()) {
            request.encrypted = true;
            QByteArray plain;
            try {
                plain = plat::Aes::cbcStreamDecrypt(
                    serverKey(passPhrase), plat::Base64::decode(query));
            } catch (const std::exception&) {
                // A wrong pass phrase or damaged text ends here as a reply, so the exception does
                // not reach the peer's socket code.
                return text("Internal Application Error: the query cannot be decrypted");
            }
            // The plain text starts with the bare value of "query", so the name is put back before
            // splitting: "GetLimit&NRecord=5" becomes "query=GetLimit&NRecord=5" and yields the
            // command GetLimit with NRecord 5. Percent codes inside it are decoded only now.
            pairs = splitQuery("query=" + plain);
        }
        for (const auto& [name, value] : pairs) {
            if (name == QLatin1String("query"))
                request.command = value;
            else
                request.values.insert(name, value);
        }
        request.method = raw.method;
        request.body = raw.body;
        request.headers = raw.headers;
        // Recording comes before the hook and the key check, so a test can also look at what a
        // refused client sent.
        received.append(request);
        if (intercept)
            if (std::optional<httppeer::Answer> a = intercept(request))
                return *a;
        const bool keyed = request.values.contains(QStringLiteral("ApyKey"));
        // The key must be present and match exactly. The check comes after `intercept`, so a
        // hook's answer is sent whatever the key is.
        if (!apiKey.isEmpty()
            && (!keyed || request.values.value(QStringLiteral("ApyKey")) != apiKey))
            return json(
                QJsonArray { QJsonObject { { "RESULT", "error: the API key is not valid" } } });

        const QString& c = request.command;
        // compress=1 asks for a table stream instead of JSON rows. Only the stream is packed and
        // encrypted under a pass phrase; the JSON and text replies go out plain even then.
        const bool compress
            = request.values.value(QStringLiteral("compress")) == QLatin1String("1");
        if (c == QLatin1String("GetTableNames")) {
            const QStringList tables = db().tables();
            if (compress)
                return stream(namesTable(tables), request.encrypted);
            QJsonArray out;
            for (const QString& t : tables)
                out.append(QJsonObject { { "TABLE_NAME", t } });
            return json(out);
        }
        if (c == QLatin1String("GetProfileRest")) {
            QJsonArray out;
            for (const QString& p : profiles)
                out.append(QJsonObject { { "PROFILE", p } });
            return json(out);
        }
        // The requested count is put into the clause as text: NRecord=50 gives "LIMIT 50" in
        // column A.
        if (c == QLatin1String("GetLimit"))
            return json(QJsonArray {
                QJsonObject { { "A",
                                  QStringLiteral("LIMIT %1")
                                      .arg(request.values.value(QStringLiteral("NRecord"))) },
                    { "B", "3" } } });
        // Each request has a connection of its own, so there is nothing to close; the chosen
        // profile and the stored analyses stay as they are.
        if (c == QLatin1String("CloseConnection") || c == QLatin1String("CloseRest"))
            return text("OK");
        // The catalogue words are tried before the method is looked at, so they are answered for
        // GET and POST alike.
        if (std::optional<httppeer::Answer> a = catalogue(request))
            return *a;
        if (raw.method == "POST")
            return write(request);
        // Lists the distinct values of one column of the computer's latest analysis, so
        // runStatement() must have stored one first. After an analysis over SELECT * FROM T1,
        // GroupBy=NOME runs SELECT DISTINCT "NOME" FROM (SELECT * FROM T1) ORDER BY 1.
        if (c == QLatin1String("GetFileNames")) {
            const QString computer = request.values.value(QStringLiteral("ComputerName"));
            const QString by = request.values.value(QStringLiteral("GroupBy"));
            const QString last = m_analysed.value(computer);
            if (last.isEmpty() || by.isEmpty())
                return text("ERROR: no analysis was opened by " + computer.toUtf8());
            return run(QStringLiteral("SELECT DISTINCT \"%1\" FROM (%2) ORDER BY 1")
                           .arg(QString(by).replace(QLatin1Char('"'), QLatin1String("\"\"")), last),
                request, compress);
        }
        return runStatement(request, compress);
    }

    static httppeer::Answer names(const QStringList& list)
    {
        QJsonArray out;
        for (const QString& n : list)
            out.append(QJsonObject { { "NAME", n } });
        return json(out);
    }
    // A refusal is a JSON row whose RESULT begins with "error: ", whereas a read that fails in
    // run() sends plain text beginning with "ERROR: "; the client has to recognise both.
    static httppeer::Answer refused(const QString& why)
    {
        return json(QJsonArray { QJsonObject { { "RESULT", "error: " + why } } });
    }

    // Table columns of table, in order; with keysOnly its primary key in key order.
    QStringList columnsOf(const QString& table, bool keysOnly)
    {
        // In table_info, column 1 is the name and column 5 the place in the primary key, counted
        // from 1, with 0 for other columns. The map sorts by that place, so PRIMARY KEY (B, A)
        // gives B, A even where the table lists A first. An unknown table gives an empty list.
        QSqlQuery info(db());
        info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
        QMap<int, QString> keys;
        QStringList all;
        while (info.next()) {
            all << info.value(1).toString();
            if (info.value(5).toInt() > 0)
                keys.insert(info.value(5).toInt(), info.value(1).toString());
        }
        return keysOnly ? keys.values() : all;
    }

    // No value means that the command is not a catalogue word and answer() must go on with it.
    std::optional<httppeer::Answer> catalogue(const Request& request)
    {
        const QString& c = request.command;
        const QString table = request.values.value(QStringLiteral("TableName"));
        if (c == QLatin1String("GetIndexes")) {
            QSqlQuery q(db());
            q.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                     "(tbl_name = :t OR :t = '') ORDER BY name"));
            q.bindValue(QStringLiteral(":t"), table);
            q.exec();
            QStringList list;
            while (q.next())
                list << q.value(0).toString();
            return names(list);
        }
        if (c == QLatin1String("GetFieldNames"))
            return names(columnsOf(table, false));
        if (c == QLatin1String("GetKeyFieldNames"))
            return names(columnsOf(table, true));
        if (c == QLatin1String("GetStoredProc"))
            return names(procedures.keys());
        if (c == QLatin1String("GetParamStoredProc")) {
            const QString name = request.values.value(QStringLiteral("Procname"));
            if (!procedures.contains(name))
                return refused("no procedure " + name);
            // A QJsonObject sorts its names, and the prefixes A_, B_ and C_ make that order name,
            // type, value.
            QJsonArray out;
            for (const QStringList& p : procedures.value(name))
                out.append(QJsonObject { { "A_NAME", p.value(0) }, { "B_TYPE", p.value(1) },
                    { "C_VALUE", p.value(2) } });
            return json(out);
        }
        if (c == QLatin1String("GetMaxValue")) {
            QSqlQuery q(db());
            if (!q.exec(QStringLiteral("SELECT MAX(%1) FROM %2")
                            .arg(quoted(request.values.value(QStringLiteral("FieldName"))),
                                quoted(table))))
                return refused(q.lastError().text());
            // MAX without grouping returns one row even for an empty table; its NULL goes out as
            // an empty text.
            q.next();
            return json(QJsonArray { QJsonObject { { "MAXVALUE", q.value(0).toString() } } });
        }
        if (c == QLatin1String("GetMaxSeq")) {
            // The sequence advances: each answer is a value no row holds yet.
            const QString name = request.values.value(QStringLiteral("SeqName"));
            if (!sequences.contains(name))
                return refused("no sequence " + name);
            // The step is taken before the answer: a stored 7 is answered as "8" and kept as 8.
            const qint64 next = ++sequences[name];
            return json(QJsonArray { QJsonObject { { "NEXTVALUE", QString::number(next) } } });
        }
        return std::nullopt;
    }

    // Handles a POST that is neither a session nor a catalogue word. The request is not const
    // because postTable() fills in its row count.
    httppeer::Answer write(Request& request)
    {
        const QString& c = request.command;
        if (c == QLatin1String("PostProfile")) {
            const QString name = request.values.value(QStringLiteral("ProfileName"));
            // A profile is named by its file name, as the client lists it.
            const bool known = std::any_of(profiles.begin(), profiles.end(), [&](const QString& p) {
                // Keeps what follows the last backslash or colon, whichever comes later. With
                // neither, both searches give -1 and the whole entry is compared, so "default"
                // matches as it stands.
                return p.mid(std::max(p.lastIndexOf(u'\\'), p.lastIndexOf(u':')) + 1) == name;
            });
            if (!known)
                return refused("no profile " + name);
            profile = name;
            return text("OK");
        }
        // The content is accepted without being used; a test can examine it in the body of the
        // last entry of `received`.
        if (c == QLatin1String("PostFile") || c == QLatin1String("PostProcParams"))
            return text("OK");
        if (c == QLatin1String("PostTable"))
            return postTable(request);
        // A statement that returns no rows.
        QSqlQuery q(db());
        // Any other command text is run as it is. ROWS is sent as text here but as a number by
        // postTable().
        if (!q.exec(c))
            return refused(q.lastError().text());
        return json(
            QJsonArray { QJsonObject { { "ROWS", QString::number(q.numRowsAffected()) } } });
    }

    // Applies the posted rows to the table in one transaction: state 1 updates the row found
    // by its keys (its OLD_ values where it has them), 2 inserts, 3 deletes.
    httppeer::Answer postTable(Request& request)
    {
        plat::MemTable rows;
        try {
            QByteArray body = request.body;
            // Undoes the client's packing in reverse order, decrypting first and inflating second.
            // zlib must be given the output size beforehand, so it is estimated: 1000 packed bytes
            // get a buffer of 24096. A body that inflates beyond its estimate is answered with the
            // error below.
            if (!passPhrase.isEmpty()) {
                body = plat::Aes::cbcStreamDecrypt(serverKey(passPhrase), body);
                uLongf size = uLongf(body.size()) * 20 + 4096;
                QByteArray plain(qsizetype(size), Qt::Uninitialized);
                if (uncompress(reinterpret_cast<Bytef*>(plain.data()), &size,
                        reinterpret_cast<const Bytef*>(body.constData()), uLong(body.size()))
                    != Z_OK)
                    return text("Internal Application Error: the body does not inflate");
                plain.resize(qsizetype(size));
                body = plain;
            }
            QBuffer buffer(&body);
            buffer.open(QIODevice::ReadOnly);
            rows.LoadFromStream(buffer, plat::MemTable::StorageFormat::sfAuto);
        } catch (const std::exception& e) {
            return text(QByteArray("Internal Application Error: ") + e.what());
        }
        request.rows = rows.RecordCount();
        // answer() has already stored a copy of the request, so the count must be written into
        // that copy too. It is still the last one, because requests are handled one at a time.
        received.last().rows = request.rows;
        const QString table = request.values.value(QStringLiteral("TableName"));
        // Key names are joined by plus signs: "ID+NOME" gives ID and NOME.
        const QStringList keys
            = request.values.value(QStringLiteral("KeyFields")).split(u'+', Qt::SkipEmptyParts);
        QSqlDatabase d = db();
        d.transaction();
        int applied = 0;
        for (rows.First(); !rows.Eof(); rows.Next()) {
            const int state = rows.FieldByName(QStringLiteral("xyzcodedit"))->AsInteger();
            const QString mask = rows.FieldByName(QStringLiteral("xyzcodeditpos"))->AsString();
            QStringList columns;
            QVariantList values;
            // Position in the mask. It advances only for the table's own columns, since the helper
            // columns are skipped before it is raised.
            int at = 0;
            for (plat::Field* f : rows.Fields()) {
                const QString n = f->FieldName();
                if (n.startsWith(QLatin1String("xyzcode")) || n.startsWith(QLatin1String("OLD_")))
                    continue;
                // A mask with at least one '1' decides alone: for ID, NOME, CITTA the mask "101"
                // sends ID and CITTA, even where the value is NULL, and a column beyond its end is
                // not sent. Without a '1' the columns that are not NULL are sent.
                const bool sent = mask.contains(u'1') ? (at < mask.size() && mask.at(at) == u'1')
                                                      : !f->IsNull();
                ++at;
                // In an update a NULL key is left out of the SET list, so the row keeps the key it
                // has.
                if (sent && !(state == 1 && keys.contains(n) && f->IsNull())) {
                    columns << n;
                    values << f->AsVariant();
                }
            }
            QStringList where;
            QVariantList keyValues;
            for (const QString& k : keys) {
                where << quoted(k) + QStringLiteral(" = ?");
                // The old value finds the row when its key itself was changed: with OLD_ID 4 and
                // ID 7 the condition looks for 4 while SET writes 7. Without an OLD_ column, or
                // with NULL in it, the present value is used.
                const plat::Field* old = rows.FindField(QStringLiteral("OLD_") + k);
                keyValues << (old && !old->IsNull() ? old->AsVariant()
                                                    : rows.FieldByName(k)->AsVariant());
            }
            QSqlQuery q(d);
            QString sql;
            QVariantList binds;
            if (state == 2) {
                QStringList marks, names;
                for (const QString& n : columns) {
                    names << quoted(n);
                    marks << QStringLiteral("?");
                }
                sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(quoted(table), names.join(u','), marks.join(u','));
                binds = values;
            } else if (keys.isEmpty()) {
                // Without keys there would be no condition to find the row by. The whole post is
                // refused, so inserts already made from it are undone as well; only state 2 gets
                // by without keys.
                d.rollback();
                return refused("a changed row needs key fields");
            } else if (state == 1) {
                QStringList sets;
                for (const QString& n : columns)
                    sets << quoted(n) + QStringLiteral(" = ?");
                // Nothing was marked as changed, so there is no valid UPDATE to build; the row is
                // passed over and not counted.
                if (sets.isEmpty())
                    continue;
                sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                          .arg(quoted(table), sets.join(u','), where.join(QStringLiteral(" AND ")));
                // Markers are filled by position, so the SET values must come before the key
                // values of the WHERE part.
                binds = values + keyValues;
            } else if (state == 3) {
                sql = QStringLiteral("DELETE FROM %1 WHERE %2")
                          .arg(quoted(table), where.join(QStringLiteral(" AND ")));
                binds = keyValues;
            } else
                continue;
            q.prepare(sql);
            for (const QVariant& v : binds)
                q.addBindValue(v);
            if (!q.exec()) {
                // The rows applied before the failing one are undone too, so a refused post leaves
                // the table as it was.
                d.rollback();
                return refused(q.lastError().text());
            }
            // Counts the statements that ran without error; an update or delete that finds no row
            // counts as well.
            ++applied;
        }
        d.commit();
        return json(QJsonArray { QJsonObject { { "RESULT", "OK" }, { "ROWS", applied } } });
    }

    httppeer::Answer runStatement(const Request& request, bool compress)
    {
        // The statement is rewritten in up to three layers, in this order: the block form is
        // translated, an analysis is wrapped around it, and paging is put around the result.
        QString sql = request.command;
        // The stock server's own dialect for blocks of a table.
        static const QRegularExpression firstSkip(
            QStringLiteral(
                "^\\s*SELECT\\s+FIRST\\s+(\\d+)\\s+SKIP\\s+(\\d+)\\s+\\*\\s+FROM\\s+(.+)$"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = firstSkip.match(sql);
        const bool wrap = wrapBlocks && m.hasMatch() && m.captured(2).toInt() > 0;
        // SQLite does not know FIRST and SKIP, so "SELECT FIRST 100 SKIP 200 * FROM T1" becomes
        // "SELECT * FROM T1 LIMIT 100 OFFSET 200". The third group takes the rest of the text, so
        // a condition after the table name is kept.
        if (m.hasMatch())
            sql = QStringLiteral("SELECT * FROM %1 LIMIT %2 OFFSET %3")
                      .arg(m.captured(3), m.captured(1), m.captured(2));
        const QString local = request.values.value(QStringLiteral("RemoteLocalSQL"));
        // An analysis runs a second statement over the result of the first, which it calls
        // QueryQV1: "SELECT COUNT(*) FROM QueryQV1" over "SELECT * FROM T1" becomes "SELECT
        // COUNT(*) FROM (SELECT * FROM T1) AS QueryQV1". The inner statement is stored before the
        // wrapping, because GetFileNames needs the rows and not the analysis.
        if (!local.isEmpty()) {
            m_analysed.insert(request.values.value(QStringLiteral("ComputerName")), sql);
            QString over = local;
            over.replace(QRegularExpression(QStringLiteral("\\bQueryQV1\\b")),
                QStringLiteral("(%1) AS QueryQV1").arg(sql));
            sql = over;
        }
        // `page` is a number of rows and not a page number: page=50 with offset=100 gives rows 101
        // to 150. A missing or unreadable value counts as 0, and without a positive page all rows
        // are sent.
        const int page = request.values.value(QStringLiteral("page")).toInt();
        const int offset = request.values.value(QStringLiteral("offset")).toInt();
        if (page > 0)
            sql = QStringLiteral("SELECT * FROM (%1) LIMIT %2 OFFSET %3")
                      .arg(sql)
                      .arg(page)
                      .arg(offset);
        return run(sql, request, compress, wrap);
    }

    httppeer::Answer run(
        const QString& sql, const Request& request, bool compress, bool wrap = false)
    {
        QSqlQuery q(db());
        // The rows are read once from first to last, so the driver need not keep those already
        // passed.
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            return text("ERROR: " + q.lastError().text().toUtf8());
        // These names belong to the protocol. Every other one is taken as a parameter of the
        // statement and bound as text: Codice=5 fills :Codice with "5".
        static const QStringList reserved { "QV", "ApyKey", "ProfileQVRest", "RemoteLocalSQL",
            "compress", "page", "offset", "ComputerName", "GroupBy" };
        for (auto it = request.values.begin(); it != request.values.end(); ++it)
            if (!reserved.contains(it.key()))
                q.bindValue(QLatin1Char(':') + it.key(), it.value());
        if (!q.exec())
            return text("ERROR: " + q.lastError().text().toUtf8());
        const QSqlRecord rec = q.record();
        QList<int> ordinals;
        QList<int> sizes;
        for (int i = 0; i < rec.count(); ++i) {
            const auto [ordinal, size] = typeOf(sql, rec, i);
            ordinals << ordinal;
            sizes << size;
        }
        // The first object is a header that gives each column as "ordinal;size", and one object
        // for each row follows. ID INTEGER with NOME VARCHAR(40) begins with
        // {"ID":"3;0","NOME":"1;40"}; a result without rows is the header alone.
        if (!compress) {
            // Written by hand: a JSON object of Qt's would sort the columns by name.
            QStringList header;
            for (int i = 0; i < rec.count(); ++i)
                header << jsonString(rec.fieldName(i)) + u':'
                        + jsonString(QStringLiteral("%1;%2").arg(ordinals[i]).arg(sizes[i]));
            QStringList out { u'{' + header.join(u',') + u'}' };
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < rec.count(); ++i)
                    row << jsonString(rec.fieldName(i)) + u':' + jsonText(q.value(i), ordinals[i]);
                out << u'{' + row.join(u',') + u'}';
            }
            return { 200, plat::encodeLegacy(u'[' + out.join(u',') + u']'),
                { { "Content-Type", "application/json; charset=windows-1252" } } };
        }
        plat::MemTable t;
        for (int i = 0; i < rec.count(); ++i)
            t.FieldDefs().Add(rec.fieldName(i), plat::fieldTypeFromOrdinal(ordinals[i]), sizes[i]);
        t.CreateDataSet();
        while (q.next()) {
            QVariantList values;
            for (int i = 0; i < rec.count(); ++i) {
                QVariant v = q.value(i);
                // SQLite hands dates over as text, while the typed fields take date values. For a
                // DATE only the first ten characters are read, so a time behind the day does not
                // spoil the parse; a NULL passes unchanged.
                if (!v.isNull() && plat::isDateTimeType(plat::fieldTypeFromOrdinal(ordinals[i])))
                    v = ordinals[i] == 9
                        ? QVariant(QDate::fromString(v.toString().left(10), Qt::ISODate))
                        : QVariant(QDateTime::fromString(v.toString(), Qt::ISODateWithMs));
                values << v;
            }
            t.AppendRecord(values);
        }
        // The inner stream is binary in every case; only the outer one follows the request's
        // encryption, through stream().
        if (wrap) {
            QByteArray rows;
            QBuffer buffer(&rows);
            buffer.open(QIODevice::WriteOnly);
            t.SaveToStream(buffer, plat::MemTable::StorageFormat::sfBinary);
            plat::MemTable wrapper;
            wrapper.FieldDefs().Add(QStringLiteral("Table"), plat::FieldType::ftBlob);
            wrapper.CreateDataSet();
            wrapper.AppendRecord({ rows });
            return stream(wrapper, request.encrypted);
        }
        return stream(t, request.encrypted);
    }

    std::pair<int, int> typeOf(const QString& sql, const QSqlRecord& rec, int i) const
    {
        Q_UNUSED(sql);
        const QString name = rec.fieldName(i);
        // An override wins over anything declared, and its size is always 0.
        if (types.contains(name))
            return { types.value(name), 0 };
        // The declared type, as SQLite keeps it for a column of a table.
        QString declared;
        {
            // The column is looked up by name in the database's tables and not through the
            // statement, and the first table that declares a type for it decides. Where two tables
            // declare one name differently, `types` can settle it; an alias that no table has as a
            // column falls through to the value's kind.
            QSqlQuery info(db());
            for (const QString& table : db().tables()) {
                info.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
                while (info.next())
                    if (info.value(1).toString().compare(name, Qt::CaseInsensitive) == 0)
                        declared = info.value(2).toString().toUpper();
                if (!declared.isEmpty())
                    break;
            }
        }
        static const QRegularExpression sized(QStringLiteral("^(VAR)?CHAR\\((\\d+)\\)$"));
        const QRegularExpressionMatch m = sized.match(declared);
        if (m.hasMatch())
            return { 1, m.captured(2).toInt() };
        static const QList<QPair<QString, int>> byName { { "BIGINT", 25 }, { "SMALLINT", 2 },
            { "INTEGER", 3 }, { "INT", 3 }, { "FLOAT4", 51 }, { "SINGLE", 51 }, { "REAL", 6 },
            { "DOUBLE", 6 }, { "NUMERIC", 7 }, { "DECIMAL", 7 }, { "CURRENCY", 7 },
            { "BOOLEAN", 5 }, { "DATETIME", 11 }, { "TIMESTAMP", 11 }, { "DATE", 9 },
            { "TIME", 10 }, { "BLOB", 15 }, { "CLOB", 16 }, { "TEXT", 16 } };
        // The whole declared text must equal the word, so NUMERIC(10,2) or a VARCHAR without a
        // size is not found here and is judged by its value's kind.
        for (const auto& [word, ordinal] : byName)
            if (declared == word)
                return { ordinal, 0 };
        // An expression: by its value's kind.
        switch (rec.field(i).metaType().id()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            return { 25, 0 };
        case QMetaType::Double:
            return { 6, 0 };
        default:
            return { 16, 0 };
        }
    }

    static QString jsonString(const QString& text)
    {
        // Qt writes only arrays and objects as documents, so the text goes out as the single
        // element of an array and the two brackets are cut off. What remains is the quoted text
        // with Qt's own escaping.
        const QByteArray a = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(a.mid(1, a.size() - 2));
    }
    static QString jsonText(const QVariant& v, int ordinal)
    {
        const QJsonValue j = jsonOf(v, ordinal);
        if (j.isNull())
            return QStringLiteral("null");
        if (j.isBool())
            return j.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        if (j.isString())
            return jsonString(j.toString());
        // Seventeen significant digits are enough to read back the same double; 0.1 is written as
        // 0.10000000000000001.
        if (ordinal == 6 || ordinal == 7 || ordinal == 8 || ordinal == 51 || ordinal == 37)
            return QString::number(j.toDouble(), 'g', 17);
        // Whole numbers are printed from the variant as 64-bit integers and never pass through a
        // double, so long keys keep all their digits.
        return QString::number(v.toLongLong());
    }
    // The order of the tests matters: NULL comes before any conversion, which would turn it into
    // 0, false or empty text. Blobs that are not text go out as Base64; what is neither blob nor
    // number, such as a date, keeps the text SQLite returned.
    static QJsonValue jsonOf(const QVariant& v, int ordinal)
    {
        if (v.isNull())
            return QJsonValue::Null;
        const plat::FieldType t = plat::fieldTypeFromOrdinal(ordinal);
        if (ordinal == 5)
            return v.toBool();
        if (plat::isBlobType(t) && !plat::isTextType(t))
            return QString::fromLatin1(v.toByteArray().toBase64());
        if (plat::isNumericType(t)) {
            if (ordinal == 6 || ordinal == 7 || ordinal == 8 || ordinal == 51 || ordinal == 37)
                return v.toDouble();
            return QJsonValue(v.toLongLong());
        }
        return v.toString();
    }

    static plat::MemTable& namesTable(const QStringList& tables)
    {
        // One table serves all calls, because stream() needs a table it may change and a temporary
        // could not be passed to it. It is closed and its definitions cleared before each use, so
        // a returned reference shows the new names after the next call.
        static plat::MemTable t;
        t.Close();
        t.FieldDefs().Clear();
        t.FieldDefs().Add(QStringLiteral("TABLE_NAME"), plat::FieldType::ftString, 128);
        t.CreateDataSet();
        for (const QString& name : tables)
            t.AppendRecord({ name });
        return t;
    }

    httppeer::Answer stream(plat::MemTable& t, bool encrypted) const
    {
        // Under encryption the binary form is deflated first and encrypted second, since cipher
        // text hardly compresses; the client must undo this in reverse. Without encryption the
        // JSON form is sent unpacked.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        t.SaveToStream(buffer,
            encrypted ? plat::MemTable::StorageFormat::sfBinary
                      : plat::MemTable::StorageFormat::sfJSON);
        if (!encrypted)
            return { 200, bytes, { { "Content-Type", "application/json" } } };
        return { 200, plat::Aes::cbcStreamEncrypt(serverKey(passPhrase), deflateAll(bytes)),
            { { "Content-Type", "application/octet-stream" } } };
    }

    static httppeer::Answer json(const QJsonArray& a)
    {
        // Qt writes the document as UTF-8; it is recoded so that the bytes agree with the charset
        // named in the header.
        return { 200,
            plat::encodeLegacy(QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact))),
            { { "Content-Type", "application/json; charset=windows-1252" } } };
    }
    static httppeer::Answer text(const QByteArray& t)
    {
        return { 200, t, { { "Content-Type", "text/plain" } } };
    }

    QString m_name;
    // Filled by runStatement() and read by GetFileNames; a computer's next analysis replaces its
    // entry.
    QMap<QString, QString> m_analysed; // the statement each computer's analysis runs over
};

} // namespace remoteserver
