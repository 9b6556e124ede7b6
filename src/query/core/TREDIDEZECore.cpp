/*
 * Serves a library of SQL examples kept in two table files, one shared and one private, as a
 * single filtered list. LoadTutor loads the files into memory tables and registers them with a
 * local SQL engine; RunFilter then turns the public filter fields into one SELECT with bound
 * parameters and opens its result. Changes go to the private memory table, are saved to its file
 * and run the filter again, since the result is a separate table. LoadTutor has to come first, and
 * again after Folder changes. The export script has fields of its own and does not touch the
 * tables.
 */
#include "query/core/TREDIDEZECore.h"

#include "platform/db/Field.h"
#include "platform/db/LocalSql.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/sys/AtomicSave.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "project/core/SqlLibraryTable.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>

namespace tredidezecore {

// Registration names that filterSql writes unquoted after FROM, so they must stay plain SQL
// identifiers.
const QString kShared = QStringLiteral("FDMemTable1");
const QString kPrivate = QStringLiteral("FDMemTable2");
const QString kSharedName = QStringLiteral("TUTOR.BIN");
const QString kPrivateName = QStringLiteral("PRIVATE.BIN");
const QString kId = QStringLiteral("ID");

// The search text as a LIKE pattern that finds it anywhere, every character literal.
QString containsPattern(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        // The escape character needs escaping too, or a typed backslash would swallow the
        // character after it: 50%_a becomes %50\%\_a%.
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

// A copy of table's rows into a table of the full layout, IDs kept (a shipped or imported
// table may lack columns the layout has).
void copyInto(plat::MemTable& target, plat::MemTable& source)
{
    SqlLibraryTable::createEmpty(target);
    // One above the highest ID written so far, so a row without a usable ID gets a number no
    // earlier row has. IDs 5, null, 3 are written as 5, 6, 3.
    qint64 next = 1;
    const plat::Field* id = source.FindField(kId);
    for (source.First(); !source.Eof(); source.Next()) {
        const qint64 own = id && !id->IsNull() ? id->AsLargeInt() : 0;
        const qint64 given = own > 0 ? own : next;
        SqlLibraryTable::appendCopy(target, source, given);
        next = std::max(next, given + 1);
    }
}

} // namespace tredidezecore

TREDIDEZECore::TREDIDEZECore()
    : m_shared(std::make_unique<plat::MemTable>())
    , m_private(std::make_unique<plat::MemTable>())
    , m_query(std::make_unique<plat::MemTable>())
    , m_sql(std::make_unique<plat::LocalSql>())
{
}

TREDIDEZECore::~TREDIDEZECore()
{
    // The registrations end while the memory tables still exist. Members are destroyed in reverse
    // order of declaration, so m_sql also goes before the tables it was given.
    unregisterAll();
}

// The entry "All" must keep the spelling that filterSql and filterParams test for; any other
// choice is compared with the DRIVER column as it stands.
QStringList TREDIDEZECore::drivers()
{
    return { QStringLiteral("All"), QStringLiteral("ADS"), QStringLiteral("ASA"),
        QStringLiteral("DB2"), QStringLiteral("DS"), QStringLiteral("FB"), QStringLiteral("IB"),
        QStringLiteral("IBLite"), QStringLiteral("Infx"), QStringLiteral("Mongo"),
        QStringLiteral("MSAcc"), QStringLiteral("MSSQL"), QStringLiteral("ODBC"),
        QStringLiteral("Ora"), QStringLiteral("PG"), QStringLiteral("SQLite"),
        QStringLiteral("TData"), QStringLiteral("TDBX"), QStringLiteral("Maria DB"),
        QStringLiteral("CData Connectors"), QStringLiteral("QVRest") };
}

// Input 2 stays 2, which presetCategory turns into Category 3; -1 or 9 gives 6 and so Category 7.
int TREDIDEZECore::categoryItemOfInput(int input)
{
    return input >= 0 && input <= ShowAllItem ? input : ShowAllItem;
}

int TREDIDEZECore::categoryItem() const
{
    return Category >= 1 && Category <= AllCategories ? Category - 1 : ShowAllItem;
}

// Folder is read on each call and not remembered from LoadTutor, so after a change without a new
// LoadTutor the next save of the private rows goes to the new folder.
QString TREDIDEZECore::libraryFolder() const
{
    return Folder.isEmpty() ? SqlLibraryTable::defaultFolder() : Folder;
}

QString TREDIDEZECore::sharedFile() const
{
    return plat::joinPath(libraryFolder(), tredidezecore::kSharedName);
}

QString TREDIDEZECore::privateFile() const
{
    return plat::joinPath(libraryFolder(), QStringLiteral("PRIVATE"), tredidezecore::kPrivateName);
}

// The placeholders written here must match the entries of filterParams: both methods test
// Category, DriverFilter and SearchText in the same way, and a change to one needs the same change
// in the other.
QString TREDIDEZECore::filterSql() const
{
    // The column names come from the layout, never from the user's text.
    const QString description = SqlLibraryTable::descriptionColumns().contains(DescriptionField)
        ? DescriptionField
        : SqlLibraryTable::descriptionColumn(1);
    QStringList conditions;
    if (Category >= 1 && Category < AllCategories)
        conditions << QStringLiteral("TIPO = :category");
    else if (Category == AllCategories)
        conditions << QStringLiteral("TIPO IS NOT NULL");
    if (DriverFilter != QLatin1String("All"))
        conditions << QStringLiteral("DRIVER = :driver");
    if (!SearchText.isEmpty())
        // Both sides in upper case find letters in either case.
        conditions << QStringLiteral("(UPPER(CHIAVI) LIKE UPPER(:search) ESCAPE '\\' OR "
                                     "UPPER(\"%1\") LIKE UPPER(:search) ESCAPE '\\')")
                          .arg(description);
    const QString where = conditions.isEmpty()
        ? QString()
        : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    // The description first and the keys and ID after the texts: the order the list shows.
    const QString columns = QStringLiteral("DRIVER, DRIVER1, TIPO, TESTO, ")
        + SqlLibraryTable::descriptionColumns().join(QStringLiteral(", "))
        + QStringLiteral(", NOTE, CHIAVI, ID");
    // Both halves of the UNION share one column list because their columns must agree in number
    // and order. The GENERE constant keeps a shared and a private row apart even when all their
    // fields are equal, as UNION would otherwise merge them.
    auto side = [&](const QString& table, const char* genere) {
        return QStringLiteral("SELECT \"%1\" AS DESCRIZIONE_CALC, %2, '%3' AS GENERE FROM %4%5")
            .arg(description, columns, QLatin1String(genere), table, where);
    };
    // The shared table is not loaded for the private examples alone (mode 1).
    const bool shared = Mode != 1 && m_sql->isRegistered(tredidezecore::kShared);
    // Mode 0 falls back to the private half when the shared table is not registered; mode 2 names
    // the shared table whether it is registered or not.
    QString sql;
    if (Mode == 1 || !shared)
        sql = Mode == 2 ? side(tredidezecore::kShared, "T") : side(tredidezecore::kPrivate, "P");
    else if (Mode == 2)
        sql = side(tredidezecore::kShared, "T");
    else
        sql = side(tredidezecore::kShared, "T") + QStringLiteral(" UNION ")
            + side(tredidezecore::kPrivate, "P");
    // One order whatever the engine does: the shared examples first, each source by ID.
    return sql + QStringLiteral(" ORDER BY GENERE DESC, ID");
}

QVariantMap TREDIDEZECore::filterParams() const
{
    QVariantMap p;
    // Category 7 adds a condition without a placeholder, so it has no value to bind.
    if (Category >= 1 && Category < AllCategories)
        p.insert(QStringLiteral("category"), Category);
    if (DriverFilter != QLatin1String("All"))
        p.insert(QStringLiteral("driver"), DriverFilter);
    if (!SearchText.isEmpty())
        p.insert(QStringLiteral("search"), tredidezecore::containsPattern(SearchText));
    return p;
}

// Runs before the memory tables are closed or their files replaced. It names both tables whatever
// was registered before, as on the first load or after mode 1.
void TREDIDEZECore::unregisterAll()
{
    m_sql->unregisterDataSet(tredidezecore::kShared);
    m_sql->unregisterDataSet(tredidezecore::kPrivate);
}

// Called only when the shared file is missing, so it does not overwrite an existing one. The
// binary set is preferred and the JSON one is looked for only without it.
void TREDIDEZECore::placeShared(const QString& file)
{
    // The example set shipped with the program, in the dataset stream or its JSON form.
    const QString tutor = plat::Folders::tutorDir();
    QString shipped = plat::findFileCaseInsensitive(tutor, tredidezecore::kSharedName);
    if (shipped.isEmpty())
        shipped = plat::findFileCaseInsensitive(tutor, QStringLiteral("TUTOR.json"));
    plat::MemTable table;
    if (!shipped.isEmpty()) {
        plat::MemTable source;
        source.LoadFromFile(shipped);
        // The rows are copied, not the file, so that the saved table has the current layout
        // whatever columns the shipped one has.
        tredidezecore::copyInto(table, source);
        m_seeded = true;
    } else {
        SqlLibraryTable::createEmpty(table);
    }
    SqlLibraryTable::save(table, file);
}

void TREDIDEZECore::LoadTutor()
{
    // The flag speaks of this load alone; placeShared sets it again if it copies shipped examples.
    m_seeded = false;
    plat::Folders::ensureFolder(libraryFolder());
    const QString shared = sharedFile();
    if (!QFileInfo::exists(shared))
        placeShared(shared);
    // The engine lets go of the tables and the old result is closed before the tables are
    // reloaded.
    unregisterAll();
    m_query->Close();
    m_shared->Close();
    m_private->Close();
    // In mode 1 the shared table stays closed and unregistered, so going from mode 1 to another
    // mode needs LoadTutor again; RunFilter alone would not bring the shared rows back.
    if (Mode != 1) {
        m_shared->LoadFromFile(shared);
        m_sql->registerDataSet(tredidezecore::kShared, *m_shared, true);
    }
    SqlLibraryTable::loadOrCreate(*m_private, privateFile());
    m_sql->registerDataSet(tredidezecore::kPrivate, *m_private, true);
    RunFilter();
}

void TREDIDEZECore::RunFilter()
{
    try {
        m_sql->open(*m_query, filterSql(), filterParams());
    } catch (...) {
        // Closing the result keeps rows of an earlier filter from passing for those of the one
        // that failed.
        m_query->Close();
        throw;
    }
}

// 0 can stand for no row because copyInto gives out only IDs above 0.
qint64 TREDIDEZECore::currentId() const
{
    if (!m_query->Active() || m_query->IsEmpty())
        return 0;
    const plat::Field* f = m_query->FindField(tredidezecore::kId);
    return f && !f->IsNull() ? f->AsLargeInt() : 0;
}

QString TREDIDEZECore::currentGenere() const
{
    if (!m_query->Active() || m_query->IsEmpty())
        return {};
    const plat::Field* f = m_query->FindField(QStringLiteral("GENERE"));
    return f ? f->AsString() : QString();
}

bool TREDIDEZECore::selectRow(qint64 id, const QString& genere)
{
    if (!m_query->Active())
        return false;
    // The two tables number their rows separately, so ID 3 may exist both as "T" and as "P"; only
    // the pair names one row.
    return m_query->Locate(QStringLiteral("ID;GENERE"), QVariantList { id, genere });
}

bool TREDIDEZECore::StorePrivateText(qint64 id, const QString& text)
{
    // A successful lookup also makes the row current in the private table, and Edit below changes
    // the current row.
    if (!SqlLibraryTable::locateId(*m_private, id))
        return false;
    m_private->Edit();
    m_private->FieldByName(QStringLiteral("TESTO"))->setAsString(text);
    m_private->Post();
    SqlLibraryTable::save(*m_private, privateFile());
    RunFilter();
    selectRow(id, QStringLiteral("P"));
    return true;
}

bool TREDIDEZECore::StorePrivateInfo(
    qint64 id, int tipo, const QString& driver, const QString& keys)
{
    if (!SqlLibraryTable::locateId(*m_private, id))
        return false;
    m_private->Edit();
    m_private->FieldByName(QStringLiteral("TIPO"))->setAsInteger(tipo);
    m_private->FieldByName(QStringLiteral("DRIVER"))->setAsString(driver);
    m_private->FieldByName(QStringLiteral("CHIAVI"))->setAsString(keys);
    m_private->Post();
    SqlLibraryTable::save(*m_private, privateFile());
    RunFilter();
    // The new values may take the row out of the filter: with Category 3, storing tipo 4 drops it
    // from the result. The selection then fails, but the change is saved and the method still
    // returns true.
    selectRow(id, QStringLiteral("P"));
    return true;
}

// The ID is looked up among the private rows alone, so a caller standing on a shared row must
// check its source first, or a private row with the same number is deleted.
bool TREDIDEZECore::DeletePrivate(qint64 id)
{
    if (!SqlLibraryTable::locateId(*m_private, id))
        return false;
    m_private->Delete();
    SqlLibraryTable::save(*m_private, privateFile());
    RunFilter();
    return true;
}

// Gives the same text that writeScript puts into the file for these lines, with the closing line
// break.
QString TREDIDEZECore::scriptText() const
{
    return ScriptLines.join(u'\n') + u'\n';
}

namespace tredidezecore {

void writeScript(const QString& file, const QStringList& lines)
{
    const QByteArray bytes = (lines.join(u'\n') + u'\n').toUtf8();
    plat::saveFileAtomically(
        file, [&](QIODevice& d) { d.write(bytes); }, QStringLiteral("export script"));
}

} // namespace tredidezecore

void TREDIDEZECore::StartScript(const QString& file, const QString& text)
{
    // The script changes only once its file holds it.
    const QStringList lines { text };
    tredidezecore::writeScript(file, lines);
    ScriptFile = file;
    ScriptLines = lines;
    // A count of 1 tells AddToScript that the first example has no "GO" after it yet.
    ScriptCount = 1;
}

// Needs StartScript first, which sets ScriptFile. From A, adding B gives A, GO, B, GO, and adding
// C appends only C, GO. The work is done on a copy, so a failed write leaves the lines and the
// count as they were.
void TREDIDEZECore::AddToScript(const QString& text)
{
    QStringList lines = ScriptLines;
    if (ScriptCount == 1)
        lines << QStringLiteral("GO");
    lines << text << QStringLiteral("GO");
    tredidezecore::writeScript(ScriptFile, lines);
    ScriptLines = lines;
    ++ScriptCount;
}

bool TREDIDEZECore::libraryExists() const
{
    return QFileInfo(libraryFolder()).isDir();
}

// Copies the files on disk, not the memory tables; the store and delete methods save at once, so
// the files hold their changes. Each copy has its own try block, so one failure does not stop the
// other.
QStringList TREDIDEZECore::ExportTables(const QString& folder) const
{
    QStringList failed;
    const struct {
        QString from;
        QString name;
    } copies[] = { { sharedFile(), tredidezecore::kSharedName },
        { privateFile(), tredidezecore::kPrivateName } };
    for (const auto& c : copies) {
        const QString to = plat::joinPath(folder, c.name);
        try {
            if (!QFileInfo::exists(c.from))
                throw plat::FileError(c.from, QStringLiteral("file not found"));
            plat::copyFileAtomically(c.from, to, QStringLiteral("SQL library table"));
        } catch (const plat::Error& e) {
            failed << to + QStringLiteral(": ") + e.message();
        }
    }
    return failed;
}

QStringList TREDIDEZECore::ImportTables(const QString& folder)
{
    QStringList failed;
    const struct {
        QString name;
        QString to;
    } copies[] = { { tredidezecore::kSharedName, sharedFile() },
        { tredidezecore::kPrivateName, privateFile() } };
    unregisterAll();
    m_query->Close();
    for (const auto& c : copies) {
        const QString from = plat::findFileCaseInsensitive(folder, c.name);
        // A folder may hold just one of the two tables; the absent one is no failure and the
        // library keeps its own file.
        if (from.isEmpty())
            continue;
        try {
            // A file that is no library table would leave the window without its examples.
            plat::MemTable check;
            // Read into a table of its own, so a bad file is refused before anything is copied
            // over the library.
            check.LoadFromFile(from);
            if (!check.FindField(tredidezecore::kId) || !check.FindField(QStringLiteral("TESTO")))
                throw plat::FileError(from, QStringLiteral("not an SQL library table"));
            plat::Folders::ensureFolder(QFileInfo(c.to).path());
            plat::copyFileAtomically(from, c.to, QStringLiteral("SQL library table"));
        } catch (const plat::Error& e) {
            failed << from + QStringLiteral(": ") + e.message();
        }
    }
    // Needed even when every copy failed, because the tables were unregistered and the result
    // closed above. An exception from here passes on in place of the list.
    LoadTutor();
    return failed;
}
