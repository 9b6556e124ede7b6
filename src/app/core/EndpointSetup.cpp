#include "app/core/EndpointSetup.h"

#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"

#include <QVariant>

namespace {

QString rulesText()
{
    return plat::Lang::tr(QStringLiteral("IDS_TW2"),
        QStringLiteral("Progetto con regole impostate\n Eliminare le regole per cambiare DB"));
}

bool hasRules(TImportManager& pm)
{
    return pm.ListBoxRegole() && pm.ListBoxRegole()->Count() > 0;
}

// noTables: what the user is told when the connected database has no table to choose (the
// chooser is not opened then); empty to say nothing.
bool connectSide(TImportManager& pm, TImporter& e, int kind, const QString& noTables = {})
{
    if (!e.Connect(true, kind))
        return false;
    e.GetTableNames();
    if (!noTables.isEmpty() && (!e.GetListTable() || e.GetListTable()->Count() == 0))
        plat::Ui::instance().inform(noTables);
    const bool chosen = EndpointSetup::chooseTable(e);
    pm.ChangeInEditMode();
    return chosen;
}

} // namespace

namespace EndpointSetup {

bool chooseTable(TImporter& e)
{
    const QStringList names = e.GetListTable() ? e.GetListTable()->Strings() : QStringList();
    if (names.isEmpty())
        return false;
    QVariantMap in;
    in.insert(QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(&e)));
    in.insert(QStringLiteral("ListBox1"), names);
    in.insert(QStringLiteral("Ltable"), QString());
    in.insert(QStringLiteral("Caption"),
        plat::Lang::tr(QStringLiteral("ID_F1"), QStringLiteral("Selezionare una tabella")));
    const plat::Ui::DialogResult r
        = plat::Ui::instance().runDialog(QStringLiteral("TReselecTable"), in);
    if (!r.accepted)
        return false;
    const int i = r.outputs.value(QStringLiteral("ItemIndex"), -1).toInt();
    if (i < 0 || i >= names.size())
        return false;
    // The chosen table is loaded at once: its rows in the endpoint, its fields in the list.
    e.TableName = e.FixTableNameVarSost(names.at(i));
    try {
        e.OpenTable(e.TableName, nullptr, -1, true);
    } catch (const plat::Error& error) {
        plat::Ui::instance().error(error.message());
        return false;
    }
    return true;
}

bool impostaOrigine(TImportManager& pm, int kind)
{
    TImporter* org = pm.GetImporterOrg();
    if (!org)
        return false;
    if (hasRules(pm)) {
        plat::Ui::instance().inform(rulesText());
        return false;
    }
    return connectSide(pm, *org, kind);
}

bool impostaDest(TImportManager& pm)
{
    TImporter* dest = pm.GetImporterDest();
    if (!dest)
        return false;
    if (hasRules(pm)
        && plat::Ui::instance().confirmCancel(rulesText(), plat::Ui::Answer::Cancel,
               plat::txt("TTreeViewImp_KeepRules", "Continuare con le regole attive?"))
            != plat::Ui::Answer::Yes)
        return false;
    // A new database is the usual destination of a first import: without a word, the user
    // would not know that the table is still to be made, nor where.
    return connectSide(pm, *dest, -1,
        plat::Lang::tr(QStringLiteral("DEST_NOTABLES"),
            QStringLiteral("Il database non contiene tabelle: crearne una dai campi "
                           "dell'origine (Tabelle Origine, menu della tabella \u2192 Crea SQL "
                           "table con struttura tabella) e sceglierla con Destinazione \u2192 "
                           "Modifica tabella destinazione..")));
}

} // namespace EndpointSetup
