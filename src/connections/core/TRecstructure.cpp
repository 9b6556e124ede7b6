/*
 * Turns a table's fields into editable rows and builds a table back from the edited rows. Rebuild
 * first converts the rows to field definitions, so a bad list is refused before any table is
 * touched. With no open table it then writes a new empty one to a file; otherwise it copies the
 * memory table to a backup, recreates it with the new definitions and copies the rows back. The
 * table is picked when the core is constructed, so the links must be filled in before that.
 */
#include "connections/core/TRecstructure.h"

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "widgets/core/TListBoxField.h"

#include <QDir>
#include <QSet>
#include <QVariant>

using plat::FieldType;

QString TRecstructure::TypeToStr(const plat::Field& field)
{
    // The one table of type names, the project's too (TImportManager::TypeToStr).
    return plat::fieldTypeName(field.DataType());
}

bool TRecstructure::Execute()
{
    const plat::Ui::DialogResult r
        = plat::Ui::instance().runDialog(QStringLiteral("TRecstructureDlg"),
            { { QStringLiteral("restructure"), QVariant::fromValue(static_cast<void*>(this)) } });
    // A cancelled dialog leaves the list as it is, and an opener without a list is accepted.
    if (r.accepted && ListField)
        ListField->ReFitField();
    return r.accepted;
}

TRecstructureCore::TRecstructureCore(TRecstructure& links)
    : m_links(links)
    , m_table(links.DataSource ? links.DataSource->dataSet() : nullptr)
    , m_backup(std::make_unique<plat::MemTable>())
{
    // A closed table counts as no table, so Rows gives nothing and Rebuild takes the path that
    // writes a new file.
    if (m_table && !m_table->Active())
        m_table = nullptr;
}

TRecstructureCore::~TRecstructureCore() = default;

QStringList TRecstructureCore::TypeNames()
{
    QStringList names;
    // Counting through the enum values relies on their being contiguous from ftString up to
    // fieldTypeCount.
    for (int t = int(FieldType::ftString); t < plat::fieldTypeCount; ++t)
        names << plat::fieldTypeName(FieldType(t));
    return names;
}

bool TRecstructureCore::KeepsSize(FieldType type)
{
    // The decimal and byte types carry a size too, though they are not text; the default branch
    // leaves the text types to the platform's own test.
    switch (type) {
    case FieldType::ftBCD:
    case FieldType::ftFMTBcd:
    case FieldType::ftBytes:
    case FieldType::ftVarBytes:
        return true;
    default:
        return plat::isSizedTextType(type);
    }
}

std::vector<TRecstructureCore::Row> TRecstructureCore::Rows() const
{
    std::vector<Row> rows;
    if (!m_table)
        return rows;
    for (const plat::Field* f : m_table->Fields())
        rows.push_back({ f->FieldName(), TRecstructure::TypeToStr(*f), f->Size() });
    return rows;
}

TRecstructureCore::Row TRecstructureCore::NewRow()
{
    return { QStringLiteral("NuovoCampo"), QStringLiteral("ftString"), 50 };
}

QString TRecstructureCore::NewTableFile() const
{
    // Without a folder the name is used as it stands, so a relative one resolves against the
    // current directory.
    if (m_links.FilePath.isEmpty())
        return m_links.TableName;
    return QDir(m_links.FilePath).filePath(m_links.TableName);
}

namespace {

// The definitions of rows; throws plat::Error naming the first row that cannot be one.
plat::FieldDefs definitionsOf(const std::vector<TRecstructureCore::Row>& rows)
{
    if (rows.empty())
        throw plat::Error(
            plat::txt("TRecstructure_NoField", "La tabella deve avere almeno un campo"));
    plat::FieldDefs defs;
    // Holds upper-cased names, so "Code" and "CODE" collide as one field while the definitions
    // keep the spelling that was typed.
    QSet<QString> seen;
    for (const TRecstructureCore::Row& row : rows) {
        const QString name = row.name.trimmed();
        if (name.isEmpty())
            throw plat::Error(plat::txt("TRecstructure_NoName", "Un campo non ha nome"));
        if (seen.contains(name.toUpper()))
            throw plat::Error(
                plat::txt("TRecstructure_Twice", "Il campo %1 è elencato due volte").arg(name));
        seen.insert(name.toUpper());
        bool ok = false;
        const FieldType type = plat::fieldTypeFromName(row.type.trimmed(), &ok);
        if (!ok || type == FieldType::ftUnknown)
            throw plat::Error(
                plat::txt("TRecstructure_NoType", "Il campo %1 non ha un tipo conosciuto (%2)")
                    .arg(name, row.type));
        const bool sized = TRecstructureCore::KeepsSize(type);
        if (sized && row.size < 0)
            throw plat::Error(
                plat::txt("TRecstructure_Negative", "Il campo %1 ha una dimensione negativa")
                    .arg(name));
        // A size typed for a type that has none is dropped without an error: 50 becomes 0, and a
        // negative one is not refused either.
        defs.Add(name, type, sized ? row.size : 0, false);
    }
    return defs;
}

} // namespace

TRecstructureCore::Outcome TRecstructureCore::Rebuild(const std::vector<Row>& rows)
{
    m_error.clear();
    plat::FieldDefs defs;
    try {
        defs = definitionsOf(rows);
    } catch (const plat::Error& e) {
        m_error = e.message();
        return Outcome::Refused;
    }

    if (!m_table) {
        // A new table: created and written whole, or not at all.
        plat::MemTable fresh;
        try {
            fresh.FieldDefs() = defs;
            fresh.CreateDataSet();
            fresh.SaveToFile(NewTableFile(), plat::MemTable::StorageFormat::sfBinary);
        } catch (const plat::Error& e) {
            m_error = e.message();
            return Outcome::Refused;
        }
        return Outcome::Done;
    }

    // With an importer, both the table and the memory flag come from GetDB; without one, the type
    // of the linked table decides. The cast below then has to succeed as well, and the table must
    // be open, before anything is changed.
    bool isMemory = false;
    plat::DataSet* open = m_links.Importer ? m_links.Importer->GetDB(isMemory) : m_table;
    if (!m_links.Importer)
        isMemory = dynamic_cast<plat::MemTable*>(m_table) != nullptr;
    auto* target = isMemory ? dynamic_cast<plat::MemTable*>(open) : nullptr;
    if (!target || !target->Active()) {
        m_error = plat::txt(
            "TRecstructure_NotMemory", "funzione disponibile per le tabelle in memoria");
        return Outcome::NotMemory;
    }

    // The backup holds the table as it is now: what a failure puts back.
    try {
        // coStructure gives the backup the old fields along with the rows. This has to come before
        // the table is closed and redefined, and a failure here leaves the target untouched.
        m_backup->CopyDataSet(*target, plat::coStructure | plat::coRestart | plat::coAppend);
    } catch (const plat::Error& e) {
        m_error = e.message();
        return Outcome::Refused;
    }

    // Keeps attached controls from following the table while it is closed and refilled; both ways
    // out below enable them again.
    target->DisableControls();
    try {
        target->Close();
        target->FieldDefs() = defs;
        target->CreateDataSet();
        // No coStructure here: it would bring the old fields back over the definitions just
        // created.
        target->CopyDataSet(*m_backup, plat::coRestart | plat::coAppend);
        target->First();
    } catch (const plat::Error& e) {
        m_error = e.message();
        try {
            // This copy does take the structure, since the target may already have the new fields.
            // If it fails too, its message is added on a second line below the first.
            target->CopyDataSet(*m_backup, plat::coStructure | plat::coRestart | plat::coAppend);
            target->First();
        } catch (const plat::Error& again) {
            m_error += QLatin1Char('\n') + again.message();
        }
        target->EnableControls();
        return Outcome::Refused;
    }
    target->EnableControls();
    return Outcome::Done;
}
