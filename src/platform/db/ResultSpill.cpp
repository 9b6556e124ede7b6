/*
 * Writes a query result's rows into a scratch SQLite file and hands out paged views of it. The
 * constructor makes the file, its single table and the prepared INSERTs, then opens one
 * transaction; append() binds cells from the shared row storage to those statements, and finish()
 * commits and closes the writer. open() calls finish() itself, so no row can be appended once a
 * view has been asked for. Each view has its own connection and shares ownership of the spill,
 * whose destructor deletes the file.
 */
#include "platform/db/ResultSpill.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/PagedTable.h"
#include "platform/db/RecordStore.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Folders.h"
#include "platform/sys/SettingsStore.h"
#include "platform/ui/LangText.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTime>

#include <atomic>
#include <mutex>
#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/types.h>
#endif

namespace plat {

namespace {

constexpr const char* kTable = "spilled_rows";
// Rows one statement writes at most.
constexpr int kManyRows = 64;

// A column type the file's reader (the SQLite catalog) gives back as the result's own type.
QString declaredType(const FieldDef& d)
{
    using enum FieldType;
    // Types whose declaration needs a size, a precision or a narrower name are settled here; the
    // rest fall through to the broader choice by value kind below.
    switch (d.dataType) {
    case ftSmallint:
    case ftShortint:
    case ftByte:
        return QStringLiteral("SMALLINT");
    case ftLargeint:
    case ftLongWord:
        return QStringLiteral("BIGINT");
    case ftSingle:
        return QStringLiteral("SINGLE");
    case ftCurrency:
        return QStringLiteral("MONEY");
    case ftBCD:
    case ftFMTBcd:
        // Precision 10 with size 2 gives NUMERIC(10,2), and a negative size counts as scale 0.
        // Without a precision the scale is dropped too.
        return d.precision > 0
            ? QStringLiteral("NUMERIC(%1,%2)").arg(d.precision).arg(std::max(0, d.size))
            : QStringLiteral("NUMERIC");
    case ftString:
    case ftWideString:
        return d.size > 0 ? QStringLiteral("VARCHAR(%1)").arg(d.size) : QStringLiteral("TEXT");
    case ftFixedChar:
    case ftFixedWideChar:
        return d.size > 0 ? QStringLiteral("CHAR(%1)").arg(d.size) : QStringLiteral("TEXT");
    case ftGuid:
        return QStringLiteral("GUID");
    case ftBytes:
        return d.size > 0 ? QStringLiteral("BINARY(%1)").arg(d.size) : QStringLiteral("BLOB");
    case ftVarBytes:
        return d.size > 0 ? QStringLiteral("VARBINARY(%1)").arg(d.size) : QStringLiteral("BLOB");
    case ftTimeStamp:
    case ftOraTimeStamp:
    case ftTimeStampOffset:
        return QStringLiteral("TIMESTAMP");
    default:
        break;
    }
    // Text and Variant leave this switch without a match and end as TEXT, as does a kind not
    // listed.
    switch (valueKindOf(d.dataType)) {
    case ValueKind::Integer:
        return QStringLiteral("INTEGER");
    case ValueKind::Boolean:
        return QStringLiteral("BOOLEAN");
    case ValueKind::Float:
        return QStringLiteral("DOUBLE");
    case ValueKind::Currency:
        return QStringLiteral("NUMERIC");
    case ValueKind::Date:
        return QStringLiteral("DATE");
    case ValueKind::Time:
        return QStringLiteral("TIME");
    case ValueKind::DateTime:
        return QStringLiteral("DATETIME");
    case ValueKind::Bytes:
        return QStringLiteral("BLOB");
    case ValueKind::Text:
    case ValueKind::Variant:
        break;
    }
    return QStringLiteral("TEXT");
}

QString quotedName(const QString& name)
{
    // A quote inside a quoted SQL identifier is written twice: a"b becomes "a""b". Column names
    // come from the query, so they may hold blanks, quotes or keywords.
    QString out = name;
    out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

// The base of the sessions' temporary folders and this session's own.
QString sessionFolder()
{
    return Folders::tempDir();
}

QString filePrefix()
{
    // removeStale() reads the process id back as the part between the first two dashes, so the
    // layout here and the parsing there must change together: result-4711-3.db yields 4711.
    return QStringLiteral("result-%1-").arg(QCoreApplication::applicationPid());
}

bool processGone(qint64 pid)
{
#ifdef Q_OS_UNIX
    // Signal 0 delivers nothing and only tests for existence. ESRCH alone counts as gone: a
    // process of another user fails with EPERM and is still running. Ids of 0 and below are
    // excluded because kill() takes them as process groups.
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
#else
    Q_UNUSED(pid);
    // Without a probe every process counts as running, so removeStale() deletes nothing on these
    // platforms.
    return false;
#endif
}

// The storage's characters stay as they are until the row is written: SQLite reads them there.
void bindText(sqlite3_stmt* st, int at, const TextRef& t)
{
    // SQLite takes the length in bytes while the cell counts UTF-16 units: 5 units are passed as
    // 10.
    if (t.utf16())
        sqlite3_bind_text16(st, at, t.data, int(t.length * 2), SQLITE_STATIC);
    else if (t.isUtf8())
        sqlite3_bind_text(st, at, t.bytes(), int(t.length), SQLITE_STATIC);
    else {
        // Left here is Latin-1 with characters above 0x7F, each of which takes two bytes in UTF-8.
        // The converted text is a local, so SQLite must copy it (SQLITE_TRANSIENT) before it goes
        // out of scope.
        std::string utf8;
        t.appendUtf8(utf8);
        sqlite3_bind_text(st, at, utf8.data(), int(utf8.size()), SQLITE_TRANSIENT);
    }
}

void bindValue(sqlite3_stmt* st, int at, const QVariant& v)
{
    // Nulls are handled by the caller. A type without a case, an unsigned 64-bit integer for
    // instance, is written as its text.
    switch (v.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(st, at, v.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        sqlite3_bind_int64(st, at, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, at, v.toDouble());
        return;
    case QMetaType::QDate:
        // The year-first form makes text order equal date order. The UTF-8 bytes are a temporary
        // that ends with this statement, hence the copy; -1 lets SQLite find the end by the
        // terminating zero.
        sqlite3_bind_text(
            st, at, v.toDate().toString(Qt::ISODate).toUtf8().constData(), -1, SQLITE_TRANSIENT);
        return;
    case QMetaType::QTime:
        // Fixed-width fields keep text order equal to time order: 09:05:00.000 sorts before
        // 10:00:00.000.
        sqlite3_bind_text(st, at,
            v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8().constData(), -1,
            SQLITE_TRANSIENT);
        return;
    case QMetaType::QDateTime:
        // The clock reading is written as the value shows it; the format carries no zone or
        // offset.
        sqlite3_bind_text(st, at,
            v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8().constData(),
            -1, SQLITE_TRANSIENT);
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default:
        break;
    }
    const QByteArray text = v.toString().toUtf8();
    sqlite3_bind_text(st, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

} // namespace

int ResultSpill::settingResultRows()
{
    const SettingsStore store;
    const int v = store.readInteger(
        QStringLiteral("Software\\Brenvale\\Tessiro"), QStringLiteral("GridResultRows"), 0);
    // A missing value reads as 0 and so takes the same path as a stored 0 or -5.
    return v >= 1 ? v : kDefaultResultRows;
}

void ResultSpill::removeStale()
{
    // Every session has a folder of its own under one base; a file names its process.
    const QDir base(QFileInfo(sessionFolder()).absolutePath());
    const QString own = QFileInfo(sessionFolder()).fileName();
    for (const QFileInfo& dir :
        base.entryInfoList({ QStringLiteral("calpurna-*") }, QDir::Dirs | QDir::NoDotAndDotDot)) {
        // This session's files may be in use and are removed by their own ResultSpill objects.
        if (dir.fileName() == own)
            continue;
        const QDir d(dir.absoluteFilePath());
        for (const QFileInfo& f :
            d.entryInfoList({ QStringLiteral("result-*-*.db") }, QDir::Files)) {
            bool ok = false;
            const qint64 pid = f.fileName().section(u'-', 1, 1).toLongLong(&ok);
            // A name whose middle part is no number is left alone. If the system has given a dead
            // session's id to a new process, the file stays until a later sweep. A failed removal
            // is ignored.
            if (ok && processGone(pid))
                QFile::remove(f.absoluteFilePath());
        }
    }
}

std::shared_ptr<ResultSpill> ResultSpill::create(const FieldDefs& defs, int bound)
{
    // One sweep per process, by the first caller; others arriving meanwhile wait for it. The Error
    // is swallowed inside the lambda so that the sweep counts as done and the result can still be
    // written.
    static std::once_flag swept;
    std::call_once(swept, [] {
        try {
            removeStale();
        } catch (const Error&) {
            // Another session's folder that cannot be read is left as it is.
        }
    });
    // The constructor is private, out of make_shared's reach. The object must belong to a
    // shared_ptr, since open() calls shared_from_this().
    return std::shared_ptr<ResultSpill>(new ResultSpill(defs, bound));
}

ResultSpill::ResultSpill(const FieldDefs& defs, int bound)
    : m_bound(std::max(1, bound))
{
    // Atomic because files may be created on several workers at once; the number keeps the names
    // of one process apart.
    static std::atomic<int> serial { 0 };
    const QDir dir(sessionFolder());
    m_fileName = dir.filePath(filePrefix() + QString::number(++serial) + QStringLiteral(".db"));
    {
        // Private before the first row reaches it.
        QFile file(m_fileName);
        // SQLite accepts an empty file as a new database, so the one created here, with its
        // permissions already narrowed, is the one it fills.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw FileError(m_fileName, QStringLiteral("cannot create the file for the result"));
    }
    // Without SQLITE_OPEN_CREATE only the file prepared above can be opened. NOMUTEX leaves out
    // SQLite's locking of the connection, so two threads must not use this writer at the same
    // time.
    if (sqlite3_open_v2(m_fileName.toUtf8().constData(), &m_db,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        // The message belongs to the handle and is copied before closing. A constructor that
        // throws gets no destructor call, so the file is removed by hand here and in the catch
        // below.
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        closeWriter();
        QFile::remove(m_fileName);
        throw FileError(m_fileName, message);
    }
    // Kept in lower case, as SQLite ignores case in column names.
    QSet<QString> used;
    QStringList columns;
    QStringList marks;
    for (const FieldDef& d : defs) {
        FieldDef def = d;
        QString name = def.name.isEmpty() ? QStringLiteral("COLUMN") : def.name;
        // The suffix goes on the original name, not on the last one tried: the columns ID, id, ID
        // become ID, id_1, ID_2.
        for (int n = 1; used.contains(name.toLower()); ++n)
            name = def.name + u'_' + QString::number(n);
        used.insert(name.toLower());
        def.name = name;
        m_defs.Add(def);
        columns << quotedName(name) + u' ' + declaredType(def);
        marks << QStringLiteral("?");
    }
    // SQLite's names of a row's number, the first that no column takes.
    for (const char* name : { "rowid", "_rowid_", "oid" })
        if (!used.contains(QString::fromLatin1(name))) {
            // A column called rowid would hide the row number under that name, so _rowid_ is taken
            // instead, and so on.
            m_rowName = QString::fromLatin1(name);
            break;
        }
    try {
        if (m_rowName.isEmpty())
            throw DatabaseError(
                QStringLiteral("The result's columns take every name of a row's number"));
        // Nothing here has to outlive a crash: the file is the session's scratch.
        exec("PRAGMA journal_mode = OFF");
        exec("PRAGMA synchronous = OFF");
        const QString table = QString::fromLatin1(kTable);
        exec(QStringLiteral("CREATE TABLE %1 (%2)")
                 .arg(table, columns.join(u", "))
                 .toUtf8()
                 .constData());
        const QByteArray insert
            = QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, marks.join(u", ")).toUtf8();
        if (sqlite3_prepare_v2(m_db, insert.constData(), -1, &m_insert, nullptr) != SQLITE_OK)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)), QString::fromUtf8(insert));
        const int columnCount = std::max(1, int(marks.size()));
        // The -1 reads the limit without changing it. With a limit of 32766 parameters, 40 columns
        // allow the full 64 rows, while 600 columns allow 54.
        m_manyRows = std::min(
            kManyRows, sqlite3_limit(m_db, SQLITE_LIMIT_VARIABLE_NUMBER, -1) / columnCount);
        if (m_manyRows >= 2) {
            const QString row = u'(' + marks.join(u", ") + u')';
            QStringList rows;
            for (int r = 0; r < m_manyRows; ++r)
                rows << row;
            const QByteArray many
                = QStringLiteral("INSERT INTO %1 VALUES %2").arg(table, rows.join(u", ")).toUtf8();
            // The long statement is only a faster way: if it cannot be prepared, append() writes
            // each row with m_insert.
            if (sqlite3_prepare_v2(m_db, many.constData(), -1, &m_insertMany, nullptr) != SQLITE_OK)
                m_insertMany = nullptr;
        }
        // The transaction spans every append() up to finish(); otherwise each INSERT would be a
        // transaction of its own.
        exec("BEGIN");
    } catch (...) {
        closeWriter();
        QFile::remove(m_fileName);
        throw;
    }
}

ResultSpill::~ResultSpill()
{
    // The connection goes before its file. No view can still be reading, as each holds a reference
    // to this object.
    closeWriter();
    QFile::remove(m_fileName);
}

void ResultSpill::exec(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QStringLiteral("SQLite error");
        sqlite3_free(error);
        throw DatabaseError(message, QString::fromUtf8(sql));
    }
}

void ResultSpill::closeWriter() noexcept
{
    // sqlite3_close refuses a connection that still has statements, so they are finalized first.
    // Clearing the pointers makes a second call harmless, as when the destructor follows finish().
    for (sqlite3_stmt* st : { m_insert, m_insertMany })
        if (st)
            sqlite3_finalize(st);
    m_insert = nullptr;
    m_insertMany = nullptr;
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

void ResultSpill::append(const DataSet& rows, const std::vector<RowId>& ids)
{
    // finish() clears m_insert, so an append after it ends here.
    if (!m_insert)
        throw DataSetError(QStringLiteral("The result's file is closed"));
    const RecordStore* store = rows.store();
    if (!store)
        return;
    // If the dataset has fewer fields than the file has columns, the parameters left over are
    // never bound, which SQLite stores as NULL.
    const int columns = std::min(rows.FieldCount(), m_defs.Count());
    std::vector<const Field*> fields;
    std::vector<StorageKind> kinds;
    for (int c = 0; c < columns; ++c) {
        const Field* f = rows.Fields(c);
        fields.push_back(f);
        kinds.push_back(f->column() >= 0 ? store->storageKind(f->column()) : StorageKind::Variant);
    }
    // One row's cells to the parameters of stmt from first on.
    const auto bindRow = [&](sqlite3_stmt* stmt, int first, RowId id) {
        for (int c = 0; c < columns; ++c) {
            const Field* f = fields[size_t(c)];
            const int col = f->column();
            const int at = first + c;
            if (col >= 0 && store->isNull(col, id)) {
                sqlite3_bind_null(stmt, at);
                continue;
            }
            // Numbers and texts straight from the storage; the other kinds as their values.
            const ValueKind kind = valueKindOf(f->DataType());
            // The storage kind alone does not decide: an Int64 cell whose field is not of integer
            // kind goes through valueAt() below, to be written in the form bindValue() gives its
            // type.
            if (col >= 0 && kinds[size_t(c)] == StorageKind::Int64 && kind == ValueKind::Integer)
                sqlite3_bind_int64(stmt, at, store->int64At(col, id));
            else if (col >= 0 && kinds[size_t(c)] == StorageKind::Double
                && kind == ValueKind::Float)
                sqlite3_bind_double(stmt, at, store->doubleAt(col, id));
            else if (col >= 0 && kinds[size_t(c)] == StorageKind::Text)
                bindText(stmt, at, store->textRef(col, id));
            else {
                const QVariant v = f->valueAt(id);
                if (v.isNull())
                    sqlite3_bind_null(stmt, at);
                else
                    bindValue(stmt, at, v);
            }
        }
    };
    // Every parameter is bound again for the next statement.
    const auto step = [this](sqlite3_stmt* stmt) {
        // The reset comes before the check so that the statement can be used again even after a
        // failure. It keeps the bindings, and pointers into the storage among them are replaced
        // before the next step.
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    };
    size_t i = 0;
    // Many rows a statement: SQLite sets up and ends one statement for all of them.
    if (m_insertMany && columns == m_defs.Count()) {
        // With 64 rows a statement, 150 ids take two long statements for 128 rows; the loop below
        // writes the other 22 singly.
        const auto many = size_t(m_manyRows);
        for (; i + many <= ids.size(); i += many) {
            // Parameters count from 1 across all rows: with 5 columns, row 0 starts at 1 and row 1
            // at 6. This holds only when every column is bound, hence the test on the column
            // count.
            for (size_t r = 0; r < many; ++r)
                bindRow(m_insertMany, int(r) * columns + 1, ids[i + r]);
            step(m_insertMany);
            m_rows += qint64(many);
        }
    }
    for (; i < ids.size(); ++i) {
        bindRow(m_insert, 1, ids[i]);
        step(m_insert);
        ++m_rows;
    }
}

void ResultSpill::finish()
{
    if (m_finished)
        return;
    // If the commit throws, m_finished stays false and the writer stays open.
    exec("COMMIT");
    closeWriter();
    m_finished = true;
}

SpillView::~SpillView()
{
    // The table was built on the connection and goes first. The spill reference is released after
    // this body, so the file is deleted only once this view's connection is gone.
    m_table.reset();
    m_connection.reset();
}

std::unique_ptr<SpillView> ResultSpill::open()
{
    finish();
    std::unique_ptr<SpillView> view(new SpillView);
    view->m_spill = shared_from_this();
    view->m_connection = std::make_unique<Connection>();
    view->m_connection->setDriverName(QStringLiteral("SQLite"));
    view->m_connection->setParams({ QStringLiteral("Database=") + m_fileName });
    view->m_connection->Open();
    view->m_table = std::make_unique<PagedTable>(*view->m_connection, QString::fromLatin1(kTable));
    // Neither block nor window exceeds the bound, and a window holds at least one block: with a
    // bound of 500, settings of 1000 and 5000 both become 500; with a large bound, a block of 200
    // raises a window of 50 to 200.
    const int block = std::min(PagedTable::settingBlockRows(), m_bound);
    view->m_table->setBlockRows(block);
    view->m_table->setWindowRows(
        std::max(block, std::min(PagedTable::settingWindowRows(), m_bound)));
    view->m_table->setRowNumbers(m_rowName);
    view->m_table->setTitle(txt("ResultSpill_Title", "risultato della query"));
    view->m_table->Open();
    return view;
}

} // namespace plat
