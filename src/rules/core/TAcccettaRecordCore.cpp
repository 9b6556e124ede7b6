/*
 * Turns the entries of an accept-record rule into its stored form and back. load supplies the
 * Entries, from a stored rule or from a field's type, and description, parameters and apply work
 * on the Entries they are given. The page decides which conditions exist and which of text, date
 * and number counts. A condition is an index into its page's list, so the lists and the numeric
 * tests on conditions must change together.
 */
#include "rules/core/TAcccettaRecordCore.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/rtl/DateTimeUtils.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "project/core/TImportManager.h"
#include "project/core/ValueRuleParams.h"

using plat::txt;

namespace {

// Gives null alike for a missing importer, a missing data set and a closed one, so callers test
// just the pointer. isMemory is there because GetDB needs the argument; its value is not used.
plat::DataSet* sideDataSet(TImportManager& pm, bool destination)
{
    TImporter* side = destination ? pm.GetImporterDest() : pm.GetImporterOrg();
    if (!side)
        return nullptr;
    bool isMemory = false;
    plat::DataSet* ds = side->GetDB(isMemory);
    return ds && ds->Active() ? ds : nullptr;
}

} // namespace

int TAcccettaRecordCore::pageOf(plat::FieldType type)
{
    using plat::FieldType;
    switch (type) {
    case FieldType::ftDate:
    case FieldType::ftDateTime:
        return Date;
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftWord:
    case FieldType::ftFloat:
    case FieldType::ftCurrency:
    case FieldType::ftBCD:
    case FieldType::ftVarBytes:
    case FieldType::ftAutoInc:
    case FieldType::ftLargeint:
    case FieldType::ftFMTBcd:
    case FieldType::ftLongWord:
    case FieldType::ftShortint:
        return Number;
    case FieldType::ftBoolean:
        return Boolean;
    default:
        return Text;
    }
}

// The position in each list is the number written into the rule. Inserting or reordering entries
// would change the meaning of rules already stored, and would also break the limits in valueShown
// and conditionText.
QStringList TAcccettaRecordCore::conditions(int page)
{
    switch (page) {
    case Date:
        return { txt("ACR_D0", "Maggiore"), txt("ACR_D1", "Minore"), txt("ACR_D2", "Uguale"),
            txt("ACR_D3", "Vuoto "), txt("ACR_D4", "non Vuoto") };
    case Number:
        return { txt("ACR_N0", "è vuoto"), txt("ACR_N1", "non è vuoto"),
            txt("ACR_N2", "è uguale al valore"), txt("ACR_N3", "è maggiore di"),
            txt("ACR_N4", "è minore di"), txt("ACR_N5", "è diverso dal valore") };
    case Boolean:
        return { txt("ACR_B0", "Vero"), txt("ACR_B1", "Falso"), txt("ACR_B2", "Vuoto"),
            txt("ACR_B3", "Non Vuoto"), txt("ACR_B4", "Vuoto o Falso"),
            txt("ACR_B5", "Vuoto o Vero") };
    default:
        return { txt("ACR_T0", "è vuoto"), txt("ACR_T1", "non è vuoto"),
            txt("ACR_T2", "è uguale al valore"), txt("ACR_T3", "contiene il valore"),
            txt("ACR_T4", "inizia con il valore"), txt("ACR_T5", "è diverso dal valore"),
            txt("ACR_T6", "non contiene il valore"), txt("ACR_T7", "contiene solo numeri"),
            txt("ACR_T8", "contiene solo caratteri") };
    }
}

int TAcccettaRecordCore::initialCondition(int page)
{
    switch (page) {
    case Text:
        // No list holds index -1, so conditionText yields an empty condition until one is picked.
        return -1;
    case Boolean:
        return 1;
    default:
        return 0;
    }
}

bool TAcccettaRecordCore::valueShown(int page, int condition)
{
    // The emptiness tests sit at opposite ends of the lists: first on the text and number pages (0
    // and 1), last on the date page (3 and 4). That is why the comparisons run in opposite
    // directions.
    switch (page) {
    case Text:
        return condition > 1;
    case Date:
        return condition >= 0 && condition < 3;
    case Number:
        return condition > 1;
    default:
        return false;
    }
}

TAcccettaRecordCore::TAcccettaRecordCore(TImportManager& manager, bool destination, int numero)
    : m_pm(manager)
    , m_destination(destination)
    , m_numero(numero)
{
}

QStringList TAcccettaRecordCore::fields() const
{
    plat::DataSet* ds = sideDataSet(m_pm, m_destination);
    return ds ? ds->GetFieldNames() : QStringList();
}

TAcccettaRecordCore::Entries TAcccettaRecordCore::load(const QString& field) const
{
    Entries e;
    e.colour = m_pm.ColorAccetta;
    // A number that is not in the map takes the same path as a new rule and gets the defaults.
    auto it = m_numero > 0 ? m_pm.MapRegole.find(m_numero) : m_pm.MapRegole.end();
    if (it == m_pm.MapRegole.end()) {
        e.field = field;
        plat::DataSet* ds = sideDataSet(m_pm, m_destination);
        // With no open table, an empty name or an unknown field, f is null and the text page is
        // used.
        const plat::Field* f = ds && !field.isEmpty() ? ds->FindField(field) : nullptr;
        e.page = f ? pageOf(f->DataType()) : Text;
        e.condition = initialCondition(e.page);
        return e;
    }
    const tRegola& rule = it->second;
    // Trimming turns a blank side into an empty field, which apply refuses to store.
    e.field = (m_destination ? rule.Destinazione : rule.Origine).trimmed();
    e.colour = rule.Colore;
    const auto p = ruleparams::AcceptParams::decode(rule.Parametri);
    // A stored page outside 0 to 3 falls back to the text page, so the switches below and the
    // lists work with a known page.
    e.page = p.page >= Text && p.page <= Boolean ? p.page : Text;
    e.condition = p.hasCondition ? p.condition : initialCondition(e.page);
    switch (e.page) {
    case Text:
        e.text = p.value;
        break;
    case Number:
        e.number = p.value;
        break;
    case Date: {
        QDate d;
        // A value that cannot be read as a date leaves e.date at its default, the current day. The
        // settings must be those parameters writes with.
        if (plat::TryStrToDate(p.value, d, m_pm.DateSettingStorage))
            e.date = d;
        break;
    }
    default:
        break;
    }
    return e;
}

// Quotes the value after conditions that compare: number page, condition 3, number 10 gives "è
// maggiore di '10'" with the default texts. The date is shown as dd/MM/yyyy whatever the storage
// settings are. A condition outside the list adds no words.
QString TAcccettaRecordCore::conditionText(const Entries& e)
{
    const QStringList list = conditions(e.page);
    const QString cond
        = e.condition >= 0 && e.condition < list.size() ? list[e.condition] : QString();
    switch (e.page) {
    case Text:
        return e.condition <= 1 ? cond : cond + QStringLiteral(" '") + e.text + QStringLiteral("'");
    case Date:
        return e.condition > 2 ? cond
                               : cond + (u' ' + txt("ACR_OfDate", "del "))
                + e.date.toString(QStringLiteral("dd/MM/yyyy"));
    case Number:
        return e.condition < 2 ? cond
                               : cond + QStringLiteral(" '") + e.number + QStringLiteral("'");
    default:
        return cond;
    }
}

QString TAcccettaRecordCore::description(const Entries& e) const
{
    return txt("ACR_Base", "Accetta il record se") + QLatin1Char(' ') + e.field + QLatin1Char(' ')
        + conditionText(e);
}

// Writes the value of the entries' own page and drops what the other members hold; the boolean
// page stores no value. load reads the same layout back, so the two have to stay in step.
QString TAcccettaRecordCore::parameters(const Entries& e) const
{
    ruleparams::AcceptParams p;
    p.page = e.page;
    p.condition = e.condition;
    switch (e.page) {
    case Text:
        p.value = e.text;
        break;
    case Date:
        p.value = plat::DateToStr(e.date, m_pm.DateSettingStorage);
        break;
    case Number:
        p.value = e.number;
        break;
    default:
        break;
    }
    return p.encode();
}

// Returns before touching the project when the field is blank. m_numero is not updated here, so a
// second call on an object made for a new rule adds a rule again instead of rewriting the first.
int TAcccettaRecordCore::apply(const Entries& e)
{
    if (e.field.trimmed().isEmpty())
        return 0;
    const TTipoRegola kind = m_destination ? 14 : 13;
    // The side the rule does not concern receives a single space, not an empty string.
    const QString none = QStringLiteral(" ");
    const QString org = m_destination ? none : e.field;
    const QString dest = m_destination ? e.field : none;
    int numero = 0;
    if (m_numero > 0)
        numero = m_pm.UpdateRegola(m_numero, kind, org, dest, parameters(e), e.colour);
    else
        numero = m_pm.AddRegolaAvanzata(kind, org, dest, parameters(e), e.colour, 0);
    m_pm.SetStato(spModified);
    return numero;
}
