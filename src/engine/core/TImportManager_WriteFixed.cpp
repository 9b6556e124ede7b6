// Fixed value (10), auto-increment (8), increment (9) and new field (19).

#include "engine/core/RuleWriter.h"
#include "engine/core/WriterRecord.h"
#include "project/core/DecodedParams.h"
#include "project/core/TImportManager.h"

#include "project/core/LoadRuleParams.h"
#include "project/core/RuleParams.h"
#include "project/core/ValueRuleParams.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/Bookmark.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wr = writerrecord;

void RuleWriter::WriteRegolaFisso(
    const QString&, const QString& destinazione, const QString& parametri)
{
    const auto p = ruleparams::decodedParams<ruleparams::FixedValueParams>(parametri);
    plat::Field* f = wr::destination(*this)->FieldByName(destinazione);
    if (p.onlyIfEmpty && !f->IsNull())
        return;
    // Project variables ("#NAME#") read as on the batch path, so both paths write the same.
    SetText(*f, pm.FixVarSost(p.value), p.option);
}

void RuleWriter::WriteRegolaAutoInc(
    const QString&, const QString& destinazione, const QString& parametri)
{
    const auto p = ruleparams::decodedParams<ruleparams::AutoIncrementParams>(parametri);
    const int start = ruleparams::leadingInt(p.start);
    plat::Field* f = wr::destination(*this)->FieldByName(destinazione);
    if (p.onlyIfEmpty && !f->IsNull() && pm.GetValore(*f) != 0)
        return;
    SetValore(*f, pm.AutoIncStart + start);
    ++pm.AutoIncStart;
}

void RuleWriter::PrepareRegolaAutoInc(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    if (!ruleparams::AutoIncrementParams::decode(parametri).continueFromLast)
        return;
    plat::DataSet* dest = wr::destination(*this);
    plat::Field* f = dest->FieldByName(destinazione);
    if (dest->State() != plat::dsBrowse)
        throw plat::DataSetError(
            plat::Lang::tr(QStringLiteral("IDS_AUTOINCBR"),
                QStringLiteral("Tabella destinazione in modifica: ultimo numero non leggibile")),
            destinazione);
    // The highest value of the field over every record (not the last of a sort, which for a
    // text field is not the highest number). The dialog's start is 1, so the first value
    // written is highest + 1, as its caption says.
    double highest = 0;
    const plat::Bookmark mark = dest->GetBookmark();
    dest->DisableControls();
    for (dest->First(); !dest->Eof(); dest->Next())
        if (!f->IsNull())
            highest = std::max(highest, pm.GetValore(*f));
    if (dest->BookmarkValid(mark))
        dest->GotoBookmark(mark);
    dest->EnableControls();
    if (highest > double(std::numeric_limits<qint32>::max()))
        throw plat::ConvertError(destinazione + QStringLiteral(": ") + QString::number(highest));
    pm.AutoIncStart = int(std::floor(highest));
    if (!origine.trimmed().isEmpty())
        pm.ListaContatori << origine + QLatin1Char(';') + QString::number(pm.AutoIncStart);
}

void RuleWriter::WriteRegolaIncrementa(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    const int n = ruleparams::leadingInt(
        ruleparams::decodedParams<ruleparams::IncrementParams>(parametri).step);
    const double value = pm.GetValore(*wr::origin(*this)->FieldByName(origine)) + n;
    SetValore(*wr::destination(*this)->FieldByName(destinazione), value);
}

namespace {

// The project library adds the columns of kind 19 when a phase is loaded through this writer.
[[maybe_unused]] const bool kNewFieldWriterInstalled = [] {
    TImportManager::NewFieldWriter()
        = [](TImportManager& pm, const QString& parametri) { pm.WriteRegolaNewField(parametri); };
    return true;
}();

} // namespace

void TImportManager::WriteRegolaNewField(const QString& parametri)
{
    const auto p = ruleparams::AddFieldParams::decode(parametri);
    TImporter* imp = p.side == 0 ? GetImporterOrg() : GetImporterDest();
    const QString& name = p.name;
    if (!imp || name.isEmpty())
        return;
    bool isMemory = false;
    plat::DataSet* ds = imp->GetDB(isMemory);
    if (imp->IsOpenClientDataSet() && imp->GetDBClient())
        ds = imp->GetDBClient();
    auto* table = dynamic_cast<plat::MemTable*>(ds);
    // A database query gains no column by a field definition; nothing is written there. A
    // table not open yet (a phase load leaves the endpoints' tables closed) has no rows to
    // carry over and gets its fields when it is opened, so it is left alone too.
    if (!table || !table->Active() || table->FindField(name))
        return;
    // The type and size chosen in the dialog, a text of 10 characters when they are missing.
    bool known = false;
    plat::FieldType type = plat::fieldTypeFromName(p.typeName, &known);
    if (!known)
        type = plat::FieldType::ftString;
    const bool sized = plat::isSizedTextType(type);
    int size = p.size;
    if (size <= 0)
        size = 10;
    plat::MemTable saved;
    saved.CopyDataSet(*table);
    table->Close();
    table->FieldDefs() = saved.FieldDefs();
    table->FieldDefs().Add(name, type, sized ? size : 0);
    table->CreateDataSet();
    table->CopyDataSet(saved, plat::coRestart | plat::coAppend);
    table->First();
}
