/*
 * Writes consecutive whole numbers into one field of an open dataset. Rinumera tests the field,
 * the start text and the field's category in that order and returns at the first test that fails,
 * so a refusal comes before any record is edited. FieldNames and Rinumera both work only on a
 * dataset that is set and active.
 */
#include "widgets/core/TUtilityDlgCore.h"

#include "endpoints/core/EndpointKind.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/UiPulse.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"

using plat::txt;

TUtilityDlgCore::TUtilityDlgCore(plat::DataSet* dataSet)
    : m_dataSet(dataSet)
{
}

bool TUtilityDlgCore::CoversKind(const QString& kind)
{
    return endpoint::kindInfo(kind).taxExport;
}

bool TUtilityDlgCore::CoversCategory(int category)
{
    return category == 0 || category == 1 || category == 5;
}

QStringList TUtilityDlgCore::FieldNames() const
{
    return m_dataSet && m_dataSet->Active() ? m_dataSet->GetFieldNames() : QStringList();
}

TUtilityDlgCore::Outcome TUtilityDlgCore::Rinumera(
    const QString& field, const QString& start, ProgressSink* bar)
{
    // A fresh Outcome already says NoField with 0 records, so the first refusal only has to add
    // its message.
    Outcome out;
    plat::Field* target = m_dataSet && m_dataSet->Active() ? m_dataSet->FindField(field) : nullptr;
    if (!target) {
        out.message = txt("TUtilityDlg.NoField", "Campo non trovato: %1").arg(field);
        return out;
    }
    // An empty text, "1.5" or a number beyond 64 bits leaves whole false.
    bool whole = false;
    const qint64 first = start.trimmed().toLongLong(&whole);
    if (!whole) {
        out.result = Result::BadStart;
        out.message = txt("TUtilityDlg.BadStart", "'%1' non è un numero intero valido").arg(start);
        return out;
    }
    if (!CoversCategory(ProjectLink::GetTipoCampo(*target))) {
        out.result = Result::NotCovered;
        out.message = txt("TUtilityDlg.NotCovered",
            "Il campo %1 non è di testo né numerico: nessun record rinumerato")
                          .arg(field);
        return out;
    }

    plat::DataSet& ds = *m_dataSet;
    const int total = ds.RecordCount();
    UiPulse pulse(bar, total);
    ds.DisableControls();
    // The destructor also runs when Edit or Post throws, which pairs the DisableControls above
    // with its EnableControls.
    struct Back {
        plat::DataSet& ds;
        ProgressSink* bar;
        ~Back()
        {
            ds.EnableControls();
            if (bar)
                bar->setPosition(0);
        }
    } back { ds, bar };
    // With start "10" and three records the field gets 10, 11 and 12, and done ends at 3.
    qint64 n = first;
    int done = 0;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ds.Edit();
        target->setAsString(QString::number(n));
        ds.Post();
        ++n;
        ++done;
        pulse.tick(done);
    }
    pulse.finish(done);
    out.result = Result::Done;
    out.records = done;
    out.message = txt("IDS_MI01", "Procedura terminata");
    return out;
}
