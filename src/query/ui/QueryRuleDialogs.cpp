/*
 * Opens the three rule windows of the visual query from a dialog name and a map of inputs. Each
 * handler finds the model, copies the inputs into the dialog or its core, calls the dialog's start
 * method and then runs it modally. The fields have to be set before the start call. The
 * calculated-field and aggregate windows refuse to open without a model, while the CAST window
 * falls back to plain names and is the one that returns a text.
 */
#include "query/ui/QueryRuleDialogs.h"

#include "query/core/QueryFieldRuleCores.h"
#include "query/core/TQueryManagerQV.h"
#include "query/ui/QueryRuleEditor.h"
#include "query/ui/TCastFieldForm.h"
#include "query/ui/TFunc_sql_dlg.h"
#include "query/ui/TQueryFieldEditorDlg.h"

#include "platform/db/SqlIdentifier.h"
#include "platform/widgets/QtUi.h"

namespace {

// An absent input reads as an empty string, so callers can't tell it from one passed empty.
QString inputText(const QVariantMap& in, const char* name)
{
    return in.value(QString::fromLatin1(name)).toString();
}

} // namespace

QStringList queryRuleDialogNames()
{
    return { QStringLiteral("TCastFieldForm"), QStringLiteral("TFunc_sql_dlg"),
        QStringLiteral("TQueryFieldEditorDlg") };
}

void registerQueryRuleDialogs(plat::QtUi& ui)
{
    // A calculated field: new on "table"."field", or ("edit") the one stored under "key".
    ui.registerDialog(
        QStringLiteral("TQueryFieldEditorDlg"), [](const QVariantMap& in, QWidget* parent) {
            plat::Ui::DialogResult r;
            TQueryManagerQV* m = queryManagerOf(in);
            if (!m)
                return r;
            TQueryFieldEditorDlg dlg(*m, parent);
            if (in.value(QStringLiteral("edit")).toBool()) {
                // When editing, the key alone identifies the field; "table" and "field" are not
                // read.
                dlg.StartEdit(inputText(in, "key"));
            } else {
                dlg.core().TableName = inputText(in, "table");
                dlg.core().FieldName = inputText(in, "field");
                dlg.StartNew();
            }
            r.accepted = dlg.exec() == QDialog::Accepted;
            return r;
        });
    // An aggregate of "table"."field" over the expression "qualified", or the one stored
    // under "key"; accepted when it was confirmed with a rule.
    ui.registerDialog(QStringLiteral("TFunc_sql_dlg"), [](const QVariantMap& in, QWidget* parent) {
        plat::Ui::DialogResult r;
        TQueryManagerQV* m = queryManagerOf(in);
        if (!m)
            return r;
        TFunc_sql_dlg dlg(*m, parent);
        // A non-empty key selects the stored rule; otherwise a new aggregate is prepared from the
        // three inputs.
        if (!inputText(in, "key").isEmpty()) {
            // When the rule can't be started from its key, the window is never shown and the
            // answer stays not accepted.
            if (!dlg.StartFromRule(inputText(in, "key")))
                return r;
        } else {
            dlg.core().TableName = inputText(in, "table");
            dlg.core().FieldName = inputText(in, "field");
            dlg.core().Expression = inputText(in, "qualified");
            dlg.Start();
        }
        r.accepted = dlg.exec() == QDialog::Accepted;
        return r;
    });
    // The CAST of "table"."field" ("alias" the window's); answers "text".
    ui.registerDialog(QStringLiteral("TCastFieldForm"), [](const QVariantMap& in, QWidget* parent) {
        plat::Ui::DialogResult r;
        // A null model is allowed here, so each use of it below is guarded.
        TQueryManagerQV* m = queryManagerOf(in);
        TCastFieldForm dlg(parent);
        dlg.TableName = inputText(in, "table");
        dlg.FieldName = inputText(in, "field");
        // Without a model the table name itself qualifies the field and the field name stays as
        // given: "T" and "F" pass through unchanged. With one, the model's alias and identifier
        // rules apply.
        dlg.Qualifier = m
            ? QueryFieldRules::CastQualifier(*m, dlg.TableName, inputText(in, "alias"))
            : dlg.TableName;
        dlg.QuotedField = m ? m->CheckValidFieldName(dlg.FieldName) : dlg.FieldName;
        // Without a model, Open and TypeTexts keep the values the form gave them.
        if (m) {
            dlg.Open = QueryFieldRules::CastOpen(m->SqlSyntax());
            dlg.TypeTexts = QueryFieldRules::CastTypeTexts(*m, dlg.TableName, dlg.FieldName);
        }
        dlg.Start();
        r.accepted = dlg.exec() == QDialog::Accepted;
        if (r.accepted)
            r.outputs.insert(QStringLiteral("text"), dlg.Text());
        return r;
    });
}
