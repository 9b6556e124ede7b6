#include "app/lib/AppDialogs.h"

#include "app/schedule/ScheduleDialogs.h"
#include "endpoints/ui/EndpointDialogs.h"
#include "platform/ui/Lang.h"
#include "platform/widgets/QtUi.h"

namespace {

// The windows of later areas that core code already asks for.
const QStringList& missing()
{
    static const QStringList names = {
        QStringLiteral("TAddColonneDlg"),
        QStringLiteral("TAnalisiDataSet"),
        QStringLiteral("TChangePathDlg"),
        QStringLiteral("TCriptaDlg"),
        QStringLiteral("TExploreTable_Dlg"),
        QStringLiteral("TExpressin_dlg"),
        QStringLiteral("TMacroRegoleDlg"),
        QStringLiteral("TMultiImportFile"),
        QStringLiteral("TParamImp"),
        QStringLiteral("TProfili_Rest_dlg"),
        QStringLiteral("TQueryParam_DLG"),
        QStringLiteral("TReSelectDB_DLG"),
        QStringLiteral("TRegoleAvDlg"),
        QStringLiteral("TReselecTable"),
        QStringLiteral("TSelectDB_DLG"),
        QStringLiteral("TSelectNewDBFile"),
        QStringLiteral("TSeparator_DLG"),
        QStringLiteral("TVarPrg"),
        QStringLiteral("TWebkeys"),
    };
    return names;
}

const QStringList& present()
{
    static const QStringList names = {
        QStringLiteral("TEditTrack"),
        QStringLiteral("TSchedula_DLG"),
        QStringLiteral("TSchedulReport"),
    };
    return names;
}

} // namespace

void registerAppDialogs(plat::QtUi& ui)
{
    registerEndpointDialogs(ui);
    registerScheduleDialogs(ui);
    for (const QString& name : missing()) {
        ui.registerDialog(name, [name](const QVariantMap&, QWidget*) {
            plat::Ui::instance().inform(plat::Lang::tr(QStringLiteral("IDS_SH2"),
                QStringLiteral("La finestra %1 non è disponibile in questa versione del programma"))
                                            .arg(name));
            return plat::Ui::DialogResult {};
        });
    }
}

QStringList registeredDialogNames()
{
    QStringList all = present() + missing();
    all.sort();
    return all;
}

QStringList missingDialogNames()
{
    return missing();
}
