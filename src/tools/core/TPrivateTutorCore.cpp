/*
 * Filters a library of SQL examples with local SQL and exports the rows shown. Load fills
 * m_library, registers it under kTable and runs the query; RefreshQuery then rebuilds m_query from
 * the public filter fields, which have no effect until it is called. Export reads m_query, not the
 * library, so the file holds what the last successful query selected.
 */
#include "tools/core/TPrivateTutorCore.h"

#include "platform/db/LocalSql.h"
#include "platform/db/MemTable.h"
#include "project/core/SqlLibraryTable.h"

namespace {

// Used both to register the library and in the FROM clause; the two must agree or the query finds
// no table.
const QString kTable = QStringLiteral("FDMemTable2");

// The search text as a LIKE pattern that finds it anywhere, every character literal.
QString containsPattern(const QString& text)
{
    // Puts a backslash before the pattern characters and the backslash itself: 50%_a becomes
    // %50\%\_a%. It works together with the ESCAPE clause in querySql.
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

} // namespace

TPrivateTutorCore::TPrivateTutorCore()
    : m_library(std::make_unique<plat::MemTable>())
    , m_query(std::make_unique<plat::MemTable>())
    , m_sql(std::make_unique<plat::LocalSql>())
{
}

TPrivateTutorCore::~TPrivateTutorCore()
{
    // Ends the registration while the library it refers to still exists.
    m_sql->unregisterDataSet(kTable);
}

QStringList TPrivateTutorCore::drivers()
{
    return { QStringLiteral("All"), QStringLiteral("ADS"), QStringLiteral("ASA"),
        QStringLiteral("DB2"), QStringLiteral("DS"), QStringLiteral("FB"), QStringLiteral("IB"),
        QStringLiteral("IBLite"), QStringLiteral("Infx"), QStringLiteral("Mongo"),
        QStringLiteral("MSAcc"), QStringLiteral("MSSQL"), QStringLiteral("ODBC"),
        QStringLiteral("Ora"), QStringLiteral("PG"), QStringLiteral("SQLite"),
        QStringLiteral("TData"), QStringLiteral("TDBX"), QStringLiteral("Maria DB"),
        QStringLiteral("CData Connectors"), QStringLiteral("PGRest") };
}

QString TPrivateTutorCore::querySql() const
{
    // The column is one of the layout's own names, never the user's text.
    const QString description = SqlLibraryTable::descriptionColumns().contains(DescriptionColumn)
        ? DescriptionColumn
        : SqlLibraryTable::descriptionColumn(1);
    QString sql = QStringLiteral("SELECT ID, \"%1\" AS DESCRIZIONE_CALC, DRIVER, DRIVER1, TIPO, "
                                 "TESTO, ")
                      .arg(description);
    sql += SqlLibraryTable::descriptionColumns().join(QStringLiteral(", "));
    sql += QStringLiteral(", NOTE, CHIAVI, 'P' AS GENERE FROM ") + kTable;
    // Both branches open a WHERE, so the conditions below can start with AND. A category outside
    // the valid range, such as AllCategories, selects every row that has a TIPO.
    sql += Category >= 1 && Category <= SqlLibraryTable::CategoryCount
        ? QStringLiteral(" WHERE TIPO = :category")
        : QStringLiteral(" WHERE TIPO IS NOT NULL");
    if (DriverFilter != QLatin1String("All"))
        sql += QStringLiteral(" AND DRIVER = :driver");
    if (!SearchText.isEmpty())
        // LIKE is case-sensitive here: both sides in upper case find letters in either case.
        sql += QStringLiteral(" AND (UPPER(CHIAVI) LIKE UPPER(:search) ESCAPE '\\' OR "
                              "UPPER(\"%1\") LIKE UPPER(:search) ESCAPE '\\')")
                   .arg(description);
    return sql + QStringLiteral(" ORDER BY ID");
}

QVariantMap TPrivateTutorCore::queryParams() const
{
    // These conditions must stay the same as those in querySql, so that each marker in the
    // statement has a value and no value lacks its marker. The search marker occurs twice in the
    // text but is bound once by name.
    QVariantMap p;
    if (Category >= 1 && Category <= SqlLibraryTable::CategoryCount)
        p.insert(QStringLiteral("category"), Category);
    if (DriverFilter != QLatin1String("All"))
        p.insert(QStringLiteral("driver"), DriverFilter);
    if (!SearchText.isEmpty())
        p.insert(QStringLiteral("search"), containsPattern(SearchText));
    return p;
}

void TPrivateTutorCore::Load(const QString& file)
{
    // The library is released by local SQL and the query closed before its contents are replaced.
    // If loading throws, the name stays unregistered and the query closed, so no old rows remain
    // on show.
    m_sql->unregisterDataSet(kTable);
    m_query->Close();
    SqlLibraryTable::loadOrCreate(*m_library, file);
    m_sql->registerDataSet(kTable, *m_library, true);
    RefreshQuery();
}

void TPrivateTutorCore::RefreshQuery()
{
    try {
        m_sql->open(*m_query, querySql(), queryParams());
    } catch (...) {
        m_query->Close();
        throw;
    }
}

int TPrivateTutorCore::Export(const QString& file, const std::function<void(int, int)>& progress)
{
    plat::MemTable FDMemTable3;
    SqlLibraryTable::createEmpty(FDMemTable3);
    int written = 0;
    // A closed query is no error: an empty library is still written and 0 returned.
    if (m_query->Active()) {
        const int total = m_query->RecordCount();
        m_query->DisableControls();
        // The destructor also runs when appendCopy or progress throws, so the controls are enabled
        // again in either case, with the cursor back on the first row.
        struct Restore {
            plat::MemTable& q;
            ~Restore()
            {
                q.First();
                q.EnableControls();
            }
        } restore { *m_query };
        for (m_query->First(); !m_query->Eof(); m_query->Next()) {
            // The new ID is the position in the export: rows with IDs 3, 8 and 9 become 1, 2 and
            // 3.
            SqlLibraryTable::appendCopy(FDMemTable3, *m_query, written + 1);
            ++written;
            if (progress)
                progress(written, total);
        }
    }
    // The file is written after every row has been gathered in memory, so an exception from the
    // loop leaves the target untouched.
    SqlLibraryTable::save(FDMemTable3, file);
    return written;
}
