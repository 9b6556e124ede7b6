#include "platform/db/SqliteRows.h"

namespace plat::detail {

namespace {

constexpr int kRowsPerStatement = 200;

} // namespace

int sqliteRowsPerStatement(sqlite3* db, int columns)
{
    const int limit = sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    return columns > 0 ? qBound(1, limit / columns, kRowsPerStatement) : 1;
}

int SqliteHeldRows::run(sqlite3_stmt* stmt, size_t first, size_t count, QString& message) const
{
    // The buffer stays as it is until the statement has run.
    const char* bytes = m_bytes.data();
    const Cell* cell = m_cells.data() + first;
    for (size_t k = 0; k < count; ++k, ++cell) {
        const int p = int(k) + 1;
        const char* data = cell->size ? bytes + cell->offset : "";
        switch (cell->kind) {
        case Cell::Null:
            sqlite3_bind_null(stmt, p);
            break;
        case Cell::Text:
            sqlite3_bind_text(stmt, p, data, int(cell->size), SQLITE_STATIC);
            break;
        case Cell::Text16:
            sqlite3_bind_text16(stmt, p, data, int(cell->size), SQLITE_STATIC);
            break;
        case Cell::Blob:
            sqlite3_bind_blob64(stmt, p, data, sqlite3_uint64(cell->size), SQLITE_STATIC);
            break;
        case Cell::Integer:
            sqlite3_bind_int64(stmt, p, cell->integer);
            break;
        case Cell::Real:
            sqlite3_bind_double(stmt, p, cell->real);
            break;
        }
    }
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        message = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt)));
    // Every parameter is bound again before the next run: the bindings need no clearing.
    sqlite3_reset(stmt);
    return rc;
}

void SqliteRowWriter::set(sqlite3* db, int columns, sqlite3_stmt* one, bool ownsOne,
    sqlite3_stmt* many, int rowsPer) noexcept
{
    reset();
    m_db = db;
    m_columns = columns;
    m_one = one;
    m_ownsOne = ownsOne;
    m_many = rowsPer > 1 ? many : nullptr;
    m_rowsPer = m_many ? rowsPer : 1;
}

void SqliteRowWriter::reset() noexcept
{
    if (m_ownsOne)
        sqlite3_finalize(m_one);
    sqlite3_finalize(m_many);
    m_one = nullptr;
    m_many = nullptr;
    m_ownsOne = false;
    m_db = nullptr;
    m_columns = 0;
    m_rowsPer = 1;
}

} // namespace plat::detail
