/*
 * Runs a dialog for one table, passing this object in as an input, and reports CreatedTables
 * through EndTraslate if the dialog is accepted.
 */
#include "sql/core/TTraslateSQL.h"

#include "dbobjects/core/TSQLConvert.h"
#include "platform/ui/Ui.h"

#include <QVariant>

namespace {
const QString kTraslateDialog = QStringLiteral("TTraslate_Dlg");
}

TTraslateSQL::TTraslateSQL(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("TraslateSQL1"));
}

void TTraslateSQL::Execute(const QString& table)
{
    if (!FDConnection)
        return;
    CreatedTables.clear();
    CreatedPairs.clear();
    QVariantMap inputs;
    inputs.insert(QStringLiteral("component"), QVariant::fromValue(static_cast<QObject*>(this)));
    inputs.insert(QStringLiteral("table"), table);
    const plat::Ui::DialogResult r = plat::Ui::instance().runDialog(kTraslateDialog, inputs);
    if (r.accepted && EndTraslate)
        EndTraslate(this, CreatedTables);
    // Emptied only after EndTraslate has run, since the handler is given this list.
    CreatedTables.clear();
    CreatedPairs.clear();
}

void TTraslateSQL::Mapping()
{
    dbobjects::TSQLConvert::Mapping(Driver);
}
