/*
 * Translates an endpoint's settings into editable name/value rows and back. split fills the two
 * lists from the endpoint, the row helpers let a caller read and change them, and apply writes
 * them into an endpoint. In both directions a MasterDriver of QVREST selects the remote form,
 * where a location of URL, port and key replaces the database path. For most keys apply takes a
 * missing row as "leave the endpoint's value alone", so an absent row and an empty one mean
 * different things.
 */
#include "designer/core/PhaseGrids.h"

#include "endpoints/core/DriverLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/rtl/SecretMask.h"
#include "platform/rtl/TextMarks.h"

#include <algorithm>

namespace phasegrids {

namespace {

const QString kRest = QStringLiteral("QVREST");
constexpr QChar kSep = plat::marks::TokenEnd;

// apply reads back only "1" as true; other text counts as false.
QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// A value the block keeps as a blank (an unset catalog, schema or profile) shows empty.
QString shown(const QString& v)
{
    return v == QLatin1String(" ") ? QString() : v;
}

// An empty value gets no row, so apply later skips that setting if it tests for the row's
// presence.
void addIf(Rows& rows, const char* key, const QString& v)
{
    if (!v.isEmpty())
        rows.append({ QString::fromLatin1(key), v });
}

} // namespace

bool isSecretKey(const QString& key)
{
    return plat::isSecretName(key) || key.compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0
        || key.compare(QLatin1String("RTK"), Qt::CaseInsensitive) == 0;
}

// An empty result can mean a missing row or an empty value; has tells them apart. Keys are
// compared with case.
QString value(const Rows& rows, const QString& key)
{
    for (const Row& r : rows)
        if (r.key == key)
            return r.value;
    return QString();
}

bool has(const Rows& rows, const QString& key)
{
    return std::any_of(rows.begin(), rows.end(), [&key](const Row& r) { return r.key == key; });
}

// Stops at the first match, the same row that value reads; a later row with the same key keeps its
// old value.
bool setIfPresent(Rows& rows, const QString& key, const QString& v)
{
    for (Row& r : rows)
        if (r.key == key) {
            r.value = v;
            return true;
        }
    return false;
}

void set(Rows& rows, const QString& key, const QString& v)
{
    if (!setIfPresent(rows, key, v))
        rows.append({ key, v });
}

// Drops all rows of that key, whereas set changes only the first.
void remove(Rows& rows, const QString& key)
{
    rows.removeIf([&key](const Row& r) { return r.key == key; });
}

// Cuts at the first "=" only, so a value may hold more of them: "a=b=c" gives key "a" and value
// "b=c".
Rows fromLines(const QStringList& lines)
{
    Rows rows;
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        rows.append(eq < 0 ? Row { line, QString() } : Row { line.left(eq), line.mid(eq + 1) });
    }
    return rows;
}

// The "=" is written even for an empty value, so a line "abc" read by fromLines comes back as
// "abc=".
QStringList toLines(const Rows& rows)
{
    QStringList lines;
    for (const Row& r : rows)
        lines << r.key + QLatin1Char('=') + r.value;
    return lines;
}

SideGrids split(const TImporter& imp, const QStringList& params)
{
    SideGrids g;
    const bool remote = imp.MasterDriver == kRest;
    Rows& rows = g.general;
    rows.append({ QStringLiteral("DriverName"), imp.DriverID });
    if (remote) {
        // The parts are taken by position, in the order restLocation joins them; value(n) gives an
        // empty string when the location has fewer parts.
        const QStringList location = imp.ConnessioneRest.split(kSep);
        rows.append({ QStringLiteral("UseLocalSQL"), flag(imp.GetUseLocalSQL()) });
        rows.append({ QStringLiteral("ProfiloRest"), shown(imp.ProfiloRest) });
        rows.append({ QStringLiteral("URL"), location.value(0) });
        rows.append({ QStringLiteral("Port"), location.value(1) });
        rows.append({ QStringLiteral("ApyKey"), location.value(2) });
    }
    addIf(rows, "DefaultExt", imp.TipoFile);
    addIf(rows, "sTracciato", imp.FileTracciato);
    addIf(rows, "sCloud", imp.ConfigFirebase);
    addIf(rows, "TextDriver", shown(imp.TipoDriver));
    addIf(rows, "MasterDriver", imp.MasterDriver);
    addIf(rows, "ODBCDriver", imp.LinkODBC ? imp.LinkODBC->ODBCDriver : QString());
    // A table name that begins with the no-table mark gets no row, which keeps the mark out of the
    // grid and stops apply from changing the table.
    if (!imp.TableName.startsWith(plat::marks::SettingsNoTable))
        addIf(rows, "sTableName", imp.TableName);
    addIf(rows, "TextFilter", imp.TextFilter);
    // The three delimited-text rows appear together, and only when a separator is set.
    if (!imp.CSVSeparator.isEmpty()) {
        rows.append({ QStringLiteral("CSVSeparator"), imp.CSVSeparator });
        rows.append({ QStringLiteral("CSVTextDelimitaror"), imp.CSVTextDelimitaror });
        rows.append({ QStringLiteral("WithFieldNames"), flag(imp.CSVWithFieldNames) });
    }
    if (imp.TipoFile != kRest)
        rows.append({ QStringLiteral("DatabaseName"),
            imp.PathDatabaseOld.isEmpty() ? imp.PathDatabase : imp.PathDatabaseOld });
    // Catalog and Schema get a row even when empty, so there is a place to type them.
    rows.append({ QStringLiteral("Catalog"), shown(imp.Catalogo) });
    rows.append({ QStringLiteral("Schema"), shown(imp.Schema) });

    if (!remote) {
        // Sorting is by text and decides which duplicate survives below: of "Port=10" and "Port=9"
        // the second sorts last and stays.
        QStringList sorted = params;
        sorted.removeAll(QString());
        sorted.sort();
        sorted.removeDuplicates();
        // Of two lines with one name, the later (the one that sorts last) stays.
        Rows db = fromLines(sorted);
        // Walks back from the end and removes earlier rows with the same key. Each removal shifts
        // the kept row down by one, hence the --i. With Port=1, Port=2, User=x, the match at i =
        // 1, j = 0 removes Port=1 and leaves Port=2, User=x.
        for (qsizetype i = db.size() - 1; i >= 0; --i)
            for (qsizetype j = i - 1; j >= 0; --j)
                if (db.at(j).key == db.at(i).key) {
                    db.removeAt(j);
                    --i;
                }
        g.database = db;
    }
    return g;
}

// Both separators are written even around empty values, because split finds the three parts by
// position.
QString restLocation(const Rows& general)
{
    return value(general, QStringLiteral("URL")) + kSep + value(general, QStringLiteral("Port"))
        + kSep + value(general, QStringLiteral("ApyKey"));
}

void apply(TImporter& imp, const SideGrids& g)
{
    const Rows& rows = g.general;
    const auto present = [&rows](const char* key) { return has(rows, QString::fromLatin1(key)); };
    const auto val = [&rows](const char* key) { return value(rows, QString::fromLatin1(key)); };

    if (present("TextDriver"))
        imp.TipoDriver = val("TextDriver");
    // Must come before the QVREST test below, which looks at the endpoint's MasterDriver and not
    // at the row.
    if (present("MasterDriver"))
        imp.SetMasterDriver(val("MasterDriver"));

    QString database;
    // The first row present wins, even with an empty value: the general list goes before the
    // database list, and "Database" before "DatabaseName" within each.
    for (const auto& [list, key] :
        { std::pair { &g.general, "Database" }, std::pair { &g.general, "DatabaseName" },
            std::pair { &g.database, "Database" }, std::pair { &g.database, "DatabaseName" } }) {
        if (has(*list, QString::fromLatin1(key))) {
            database = value(*list, QString::fromLatin1(key));
            break;
        }
    }
    // A path made of several parts is reduced to its first part that is not empty.
    if (database.contains(kSep))
        database = database.split(kSep, Qt::SkipEmptyParts).value(0);

    // On a remote side the path found above is not used: the joined location serves as
    // PathDatabase, and the bare URL as PathDatabaseOld.
    if (imp.MasterDriver == kRest) {
        imp.ConnessioneRest = restLocation(rows);
        imp.PathDatabase = imp.ConnessioneRest;
        imp.PathDatabaseOld = value(rows, QStringLiteral("URL"));
        if (present("ProfiloRest"))
            imp.SetProfiloRest(val("ProfiloRest"));
    } else {
        imp.PathDatabase = database;
        imp.PathDatabaseOld = database;
    }

    if (present("sTracciato"))
        imp.FileTracciato = val("sTracciato");
    if (present("DefaultExt"))
        imp.TipoFile = val("DefaultExt");
    // Set without a presence test: split leaves this row out when the value is empty, so a missing
    // row clears the setting.
    imp.ConfigFirebase = val("sCloud");
    if (present("CSVTextDelimitaror"))
        imp.CSVTextDelimitaror = val("CSVTextDelimitaror");
    if (present("WithFieldNames"))
        imp.CSVWithFieldNames = val("WithFieldNames") == QLatin1String("1");
    if (present("TextFilter"))
        imp.TextFilter = val("TextFilter");
    if (present("sTableName"))
        imp.ChangeTableName(val("sTableName"));
    if (present("CSVSeparator"))
        imp.CSVSeparator = val("CSVSeparator");
    if (present("UseLocalSQL"))
        imp.UseLocalSQL(val("UseLocalSQL") == QLatin1String("1"));
    if (present("Catalog"))
        imp.SetCatalogo(val("Catalog"));
    if (present("Schema"))
        imp.SetSchema(val("Schema"));

    // Replaces the connection's whole list, so a parameter whose row was removed is gone. Without
    // a connection the database rows are not stored.
    if (plat::Connection* c = imp.GetConnection())
        c->setParams(toLines(g.database));
}

} // namespace phasegrids
