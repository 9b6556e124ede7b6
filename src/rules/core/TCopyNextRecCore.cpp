/*
 * Converts copy rules between origin records to dialog entries and back, and lists the origin's
 * fields and records to choose from. The page selects the rule kind and with it the codec and the
 * conditions that count: one condition on page 0, two on page 1. load fills the Entries, and apply
 * checks, encodes and stores them. The origin data set is shared, so items has to put its cursor
 * back after reading.
 */
#include "rules/core/TCopyNextRecCore.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/TImportManager.h"

using plat::txt;

namespace {

// The value is appended whatever the condition, so an empty one leaves a trailing space. Field
// CITTA, condition 3 and value Roma give "CITTA contiene il valore Roma" with the default texts.
QString conditionPart(const ruleparams::CopyCondition& c)
{
    const QStringList list = TCopyNextRecCore::conditions();
    const QString cond
        = c.condition >= 0 && c.condition < list.size() ? list[c.condition] : QString();
    return c.field + QLatin1Char(' ') + cond + QLatin1Char(' ') + c.value;
}

} // namespace

// CopyCondition stores the position in this list, so the order must not change.
QStringList TCopyNextRecCore::conditions()
{
    return { txt("CNR_C0", "è vuoto"), txt("CNR_C1", "non è vuoto"),
        txt("CNR_C2", "è uguale al valore"), txt("CNR_C3", "contiene il valore"),
        txt("CNR_C4", "inizia con il valore"), txt("CNR_C5", "è diverso dal valore"),
        txt("CNR_C6", "non contiene il valore"), txt("CNR_C7", "contiene solo numeri"),
        txt("CNR_C8", "contiene solo caratteri") };
}

TCopyNextRecCore::TCopyNextRecCore(TImportManager& manager, int numero, int page)
    : m_pm(manager)
    , m_numero(numero)
    , m_page(page)
{
}

plat::DataSet* TCopyNextRecCore::origin() const
{
    TImporter* org = m_pm.GetImporterOrg();
    if (!org)
        return nullptr;
    bool isMemory = false;
    plat::DataSet* ds = org->GetDB(isMemory);
    return ds && ds->Active() ? ds : nullptr;
}

QStringList TCopyNextRecCore::fields() const
{
    plat::DataSet* ds = origin();
    return ds ? ds->GetFieldNames() : QStringList();
}

QStringList TCopyNextRecCore::items(int offset) const
{
    plat::DataSet* ds = origin();
    QStringList out;
    // Record numbers start at 1: offset 3 reads record 4 and needs at least four records.
    if (!ds || ds->RecordCount() <= offset)
        return out;
    const int was = ds->RecNo();
    ds->setRecNo(1 + offset);
    // A null field still gets its entry, as "name/", so the list stays aligned with the table's
    // fields.
    for (const plat::Field* f : ds->Fields())
        out << f->FieldName() + QLatin1Char('/') + (f->IsNull() ? QString() : f->AsString());
    // A position of 0 or less is no record to go back to.
    if (was > 0)
        ds->setRecNo(was);
    return out;
}

TCopyNextRecCore::Entries TCopyNextRecCore::load() const
{
    Entries e;
    e.page = m_page;
    const QStringList names = fields();
    // value(0) gives an empty name when no table is open, where indexing would fail.
    e.when.field = names.value(0);
    auto it = m_numero > 0 ? m_pm.MapRegole.find(m_numero) : m_pm.MapRegole.end();
    if (it == m_pm.MapRegole.end())
        return e;
    const tRegola& rule = it->second;
    // The stored kind overrides the page passed to the constructor; a kind other than
    // CopyIntoFollowing is read as page 0.
    e.page = rule.Tipo == RuleKind::CopyIntoFollowing ? 1 : 0;
    // Both are origin fields: Origine holds the field written to and Destinazione the one read
    // from. apply passes them in this same order.
    e.target = rule.Origine;
    e.source = rule.Destinazione;
    e.colour = rule.Colore;
    if (e.page == 0) {
        const auto p = ruleparams::CopyFromNextParams::decode(rule.Parametri);
        e.step = p.step;
        e.when = p.when;
    } else {
        const auto p = ruleparams::CopyIntoFollowingParams::decode(rule.Parametri);
        e.step = p.step;
        e.take = p.source;
        e.into = p.target;
    }
    return e;
}

// Encodes the conditions of the current page alone; those entered on the other page are not
// stored.
QString TCopyNextRecCore::parameters(const Entries& e) const
{
    if (e.page == 0) {
        ruleparams::CopyFromNextParams p;
        p.step = e.step;
        p.when = e.when;
        return p.encode();
    }
    ruleparams::CopyIntoFollowingParams p;
    p.step = e.step;
    p.source = e.take;
    p.target = e.into;
    return p.encode();
}

// For target A, source B and step 2, page 0 gives "Copia in [ORG]:A il contenuto del campo [ORG]:B
// del record successivo N.2" with the default texts. Conditions are added only when switched on.
// Page 1 does not mention the step, although parameters stores it.
QString TCopyNextRecCore::description(const Entries& e)
{
    if (e.target.isEmpty() || e.source.isEmpty())
        return QStringLiteral("-");
    QString text = txt("CNR_D_Copy", "Copia in [ORG]:") + e.target
        + (u' ' + txt("CNR_D_Content", "il contenuto del campo [ORG]:")) + e.source;
    if (e.page == 0) {
        text += (u' ' + txt("CNR_D_Next", "del record successivo N.")) + QString::number(e.step);
        if (e.when.on)
            text += (u' ' + txt("CNR_D_Only", "esegui solo se il campo [ORG]:"))
                + conditionPart(e.when);
        return text;
    }
    if (e.take.on)
        text += (u' ' + txt("CNR_D_Take", "Preleva il valore da copiare solo se [ORG]:"))
            + conditionPart(e.take);
    if (e.into.on)
        text += (u' ' + txt("CNR_D_Put", "Copia il valore solo nelle righe dove [ORG]:"))
            + conditionPart(e.into);
    return text;
}

bool TCopyNextRecCore::checkSelection(const Entries& e)
{
    if (!e.target.isEmpty() && !e.source.isEmpty())
        return true;
    plat::Ui::instance().warn(txt("CNR_Select", "Selezionare origine e destinazione"));
    return false;
}

int TCopyNextRecCore::apply(const Entries& e)
{
    // Must come first: a refused selection leaves both the rules and the project's state as they
    // were.
    if (!checkSelection(e))
        return 0;
    int numero = 0;
    if (m_numero > 0)
        numero = m_pm.UpdateRegola(m_numero, kind(e), e.target, e.source, parameters(e), e.colour);
    else
        numero = m_pm.AddRegolaAvanzata(kind(e), e.target, e.source, parameters(e), e.colour, 0);
    m_pm.SetStato(spModified);
    return numero;
}
