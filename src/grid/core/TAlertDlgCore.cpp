/*
 * Moves a column's colour alert between the grid's rule map, the dialog's controls and the
 * project. Open loads the column's entry into AlertControls, and Confirm turns the controls back
 * into condition text and writes it to the map. When saving is asked for, the whole set of alerts
 * is then encoded again for the project. The layout of the condition text depends on the field
 * class, so Open and MakeRule must agree on the order of the tokens.
 */
#include "grid/core/TAlertDlgCore.h"

#include "endpoints/core/TImporter.h"
#include "grid/core/GridAlerts.h"
#include "grid/core/TDBGridImportCore.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/PagedTable.h"
#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/Tokens.h"
#include "project/core/LoadRuleParams.h"
#include "project/core/TImportManager.h"
#include "project/core/tRegola.h"

namespace {

constexpr QChar kAlertSep = QChar(0x0004);
constexpr QChar kAlertTab = QChar(0x0009);
constexpr QChar kAlertField = QChar(0x0001);

// A plain date is tried first, then a date with a time whose time part is dropped. False means
// that neither form could be read.
bool readAlertDate(const QString& text, QDate& date)
{
    if (plat::TryStrToDate(text.trimmed(), date))
        return true;
    QDateTime dt;
    if (plat::TryStrToDateTime(text.trimmed(), dt)) {
        date = dt.date();
        return true;
    }
    return false;
}

} // namespace

TAlertDlgCore::TAlertDlgCore(TDBGridImportCore& grid)
    : Grid(grid)
{
}

// An active paged table replaces the dataset's answer, even when the dataset found the field.
// Without a field the result is 7, which is outside the classes that take conditions.
int TAlertDlgCore::fieldClass() const
{
    const plat::Field* f = Grid.isOpen() ? Grid.dataSet()->FindField(FieldName) : nullptr;
    if (const plat::PagedTable* t = Grid.pagedTable(); t && t->Active())
        f = t->field(t->fieldIndex(FieldName));
    return f ? TDBGridImportCore::GetTipoCampo(*f) : 7;
}

// The field name is compared with case. The pointer leads into the grid's map, so writing through
// it changes the stored rule, and it must not be kept once that entry is removed.
tRegola* TAlertDlgCore::firstEntry() const
{
    for (auto& [key, rule] : Grid.MapRegole)
        if (rule.Tipo == RuleKind::ColorAlert && rule.Origine == FieldName)
            return &rule;
    return nullptr;
}

void TAlertDlgCore::Open(AlertControls& c)
{
    if (FieldName.isEmpty())
        FieldName = Grid.SelectedFieldName;
    RuleText.clear();
    Editing = false;
    if (const tRegola* entry = firstEntry()) {
        Editing = true;
        RuleText = entry->Parametri;
        // Only colours the entry really holds replace those already in the controls.
        const gridalerts::Colours colours = gridalerts::readColours(entry->Destinazione);
        if (colours.hasFont)
            c.font = colours.font;
        if (colours.hasBack)
            c.back = colours.back;
    }
    const int cls = fieldClass();
    // Other classes have no condition boxes. Their text stays in RuleText, and MakeRule later
    // hands it back unchanged.
    if (cls != 0 && cls != 1 && cls != 5 && cls != 2 && cls != 3)
        return;
    c.op1 = 1;
    c.op2 = 0;
    if (!RuleText.isEmpty()) {
        const QStringList t = plat::tokens(RuleText, kAlertSep);
        // Class 3 has no values to compare, so its tokens are op1, join, op2. The other classes
        // store op1, value1, join, op2, value2.
        if (cls == 3) {
            c.op1 = t.value(0, QStringLiteral("1")).toInt();
            c.join = t.value(1).toInt();
            c.op2 = t.value(2).toInt();
        } else {
            auto value = [&](int i, QString& box, QDate& date) {
                const QString v = gridalerts::tokenValue(t.value(i));
                if (cls == 2) {
                    QDate d;
                    // A date the locale does not read leaves the picker as it is.
                    if (!v.isEmpty() && readAlertDate(v, d))
                        date = d;
                } else {
                    box = v;
                }
            };
            c.op1 = t.value(0, QStringLiteral("1")).toInt();
            value(1, c.value1, c.date1);
            c.join = t.value(2).toInt();
            c.op2 = t.value(3).toInt();
            value(4, c.value2, c.date2);
        }
    }
    // The current cell wins over the stored first condition, while join and the second condition
    // stay as read above. In class 3 a text other than TRUE, in whatever case, gives op1 = 2.
    if (!CurrentValue.isEmpty()) {
        if (cls == 3) {
            c.op1 = CurrentValue.toUpper() == QLatin1String("TRUE") ? 1 : 2;
        } else if (cls == 2) {
            QDate d;
            c.op1 = 1;
            if (readAlertDate(CurrentValue, d))
                c.date1 = d;
        } else {
            c.op1 = 1;
            c.value1 = CurrentValue;
        }
    }
}

// Writes the tokens in the order Open reads them. In class 1 with op1 = 3, an empty first box,
// join 0 and op2 0, the tokens are 3, 0, 0, 0 and a tab.
QString TAlertDlgCore::MakeRule(const AlertControls& c) const
{
    const int cls = fieldClass();
    if (cls == 3)
        return QString::number(c.op1) + kAlertSep + QString::number(c.join) + kAlertSep
            + QString::number(c.op2) + kAlertSep;
    if (cls != 0 && cls != 1 && cls != 5 && cls != 2)
        return RuleText;
    QString v1;
    QString v2;
    if (cls == 2) {
        v1 = plat::DateToStr(c.date1);
        v2 = plat::DateToStr(c.date2);
    } else {
        // An empty box still needs a token, or the later ones would move. Class 0 writes a tab for
        // it, the number classes a zero.
        v1 = c.value1.isEmpty() ? (cls == 0 ? QString(kAlertTab) : QStringLiteral("0")) : c.value1;
        v2 = c.value2.isEmpty() ? QString(kAlertTab) : c.value2;
    }
    QString text
        = QString::number(c.op1) + kAlertSep + v1 + kAlertSep + QString::number(c.join) + kAlertSep;
    // With op2 at 0 the second value is dropped, whatever its box holds, and a tab keeps the fifth
    // place filled.
    text += QString::number(c.op2) + kAlertSep + (c.op2 >= 1 ? v2 : QString(kAlertTab));
    return text;
}

void TAlertDlgCore::Confirm(const AlertControls& c, bool alwaysNew)
{
    RuleText = MakeRule(c);
    const QString colours = gridalerts::writeColours(c.font, c.back);
    tRegola* entry = alwaysNew ? nullptr : firstEntry();
    if (entry) {
        entry->Parametri = RuleText;
        entry->Destinazione = colours;
    } else {
        const int key = Grid.NewRuleKey(Dialog, 2024);
        Grid.InsertRule(key,
            tRegola(RuleKind::ColorAlert, FieldName, colours, RuleText, plat::clYellow,
                QStringLiteral("Tahoma"), true));
    }
    // This must come after the map is updated, because the project text is built from the map and
    // not from the controls.
    if (c.saveInProject)
        SaveToProject();
}

// Collects the alerts of all columns, not just the selected one, since the project keeps them
// together in a single rule.
QString TAlertDlgCore::GetAlertRulesText() const
{
    if (!Grid.Importer)
        return QString();
    ruleparams::GridRulesParams params;
    params.first = QString::number(int(Grid.Importer->GetTipoLista()));
    for (const auto& [key, rule] : Grid.MapRegole)
        if (rule.Tipo == RuleKind::ColorAlert)
            params.lines << rule.Origine + kAlertField + rule.Destinazione + kAlertField
                    + rule.Parametri;
    return params.encode();
}

void TAlertDlgCore::SaveToProject()
{
    if (!Grid.Importer)
        return;
    // Without a TImportManager behind the endpoint nothing is stored, and the alerts stay in the
    // grid only.
    auto* project = dynamic_cast<TImportManager*>(Grid.Importer->ImportManager);
    if (!project)
        return;
    const QString params = GetAlertRulesText();
    for (auto& [number, rule] : project->MapRegole)
        if (rule.Tipo == RuleKind::ColorAlert) {
            // An equal text leaves the project's state alone, so confirming without a change asks
            // for no new save.
            if (rule.Parametri != params) {
                rule.Parametri = params;
                // The alerts kept with the project changed: it must be saved again.
                project->SetStato(spModified);
            }
            return;
        }
    project->AddRegolaAvanzata(kindNumber(RuleKind::ColorAlert), QStringLiteral(" "),
        QStringLiteral(" "), params, plat::clWindowText, 0);
}
