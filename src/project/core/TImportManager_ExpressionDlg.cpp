// The expression editor of a destination field: the confirmed expression handed back, or
// written into the field's expression rule (kind 69).

#include "project/core/TImportManager.h"

#include "platform/ui/Ui.h"
#include "project/core/FieldList.h"

QString TImportManager::ExpressionDlg(bool returnText, const QString& text)
{
    FieldList* list = ListBoxFieldDest;
    if (!list || list->itemIndex() < 0)
        return QString();
    // The field name is copied before the dialog opens, so the rule goes to this field even if the
    // list's selection changes meanwhile.
    const QString field = list->currentItem();
    const plat::Ui::DialogResult answer
        = plat::Ui::instance().runDialog(QStringLiteral("TExpressin_dlg"),
            { { QStringLiteral("manager"), QVariant::fromValue<QObject*>(this) },
                { QStringLiteral("field"), field }, { QStringLiteral("text"), text },
                { QStringLiteral("returnText"), returnText } });
    // A cancel changes no rule and returns an empty text, which a caller using returnText cannot
    // tell from a confirmed empty expression.
    if (!answer.accepted)
        return QString();
    const QString expression = answer.outputs.value(QStringLiteral("text")).toString();
    if (returnText)
        return expression;
    // The rule's origin text carries the choice: "2" when the expression uses the destination
    // fields, a single space otherwise.
    const QString origine = answer.outputs.value(QStringLiteral("useDestination")).toBool()
        ? QStringLiteral("2")
        : QStringLiteral(" ");
    bool found = false;
    for (auto& [number, rule] : MapRegole) {
        Q_UNUSED(number);
        // Only the first matching rule in MapRegole is rewritten; its number, colour and other
        // settings stay.
        if (rule.Tipo == RuleKind::Expression && rule.Destinazione == field) {
            rule.Origine = origine;
            rule.Parametri = expression;
            found = true;
            break;
        }
    }
    if (!found)
        NewRegola(tRegola(kindNumber(RuleKind::Expression), origine, field, expression,
                      plat::clWindowText, QStringLiteral("Tahoma"), true),
            {}, true);
    // Reached for an updated rule as well as a new one, so both mark the project modified and
    // refresh the rule views.
    SetStato(spModified);
    NotifyRegole();
    return QString();
}
