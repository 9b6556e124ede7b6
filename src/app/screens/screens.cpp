// calpurna-screens OUTDIR SAMPLEDIR: renders every registered window offscreen to
// OUTDIR/<class>.png (the workbench with the sample project of SAMPLEDIR open) and prints
// the files it wrote. scripts/screens builds the sample and runs it.
#include "app/core/ProgramStart.h"
#include "app/lib/MainWindow.h"
#include "app/lib/TInfoDLG.h"
#include "app/lib/TPanelUpdate.h"
#include "app/lib/TdlgProxy.h"
#include "app/schedule/TSchedulReport.h"
#include "app/schedule/TSchedula_DLG.h"
#include "dbobjects/ui/TSQLTabDlg.h"
#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/ui/TChangePathDlg.h"
#include "endpoints/ui/TEditTrack.h"
#include "endpoints/ui/TFirebaseP_Dlg.h"
#include "endpoints/ui/TReSelectDB_DLG.h"
#include "endpoints/ui/TReselecTable.h"
#include "endpoints/ui/TSelectDB_DLG.h"
#include "endpoints/ui/TSelectNewDBFile.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/rtl/Error.h"
#include "platform/ui/HeadlessUi.h"
#include "platform/ui/Ui.h"
#include "project/core/TImportManager.h"
#include "widgets/ui/TBarraSQL.h"
#include "widgets/ui/TSynMemoSQL.h"
#include "widgets/ui/Tchoosedate.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <QTextStream>
#include <QVBoxLayout>

#include <functional>

namespace {

QTextStream out(stdout);

void render(QWidget& w, const QString& folder, const QString& name)
{
    w.show();
    QCoreApplication::processEvents();
    const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (w.grab().save(file))
        out << file << "\n";
    else
        QTextStream(stderr) << "not written: " << file << "\n";
    w.hide();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        QTextStream(stderr) << "usage: calpurna-screens OUTDIR SAMPLEDIR\n";
        return 2;
    }
    const QString folder = args[1];
    const QString project = QDir(args[2]).filePath(QStringLiteral("sample.tsp"));
    QDir().mkpath(folder);
    plat::installSqliteFilterEvaluator();
    // Nobody answers: every question takes its default and is printed.
    plat::Ui::install(std::make_unique<plat::HeadlessUi>(
        [](const QString& line) { QTextStream(stderr) << line << "\n"; }));
    try {
        {
            MainWindow home;
            render(home, folder, QStringLiteral("TForm1_PHome"));
        }
        {
            MainWindow w;
            w.ImportManager1->OpenProjectFile(project);
            w.projectPages()->setCurrentIndex(0);
            // The rules page, as opening a project from the menu leaves it.
            w.showProjectPages();
            render(w, folder, QStringLiteral("TForm1"));

            // The selection windows on the sample's endpoints: the origin is its folder of
            // delimited files, the destination its SQLite file.
            {
                TSelectDB_DLG dlg(w.ImporterOrg, false);
                dlg.SpeedButton1Click(10);
                render(dlg, folder, QStringLiteral("TSelectDB_DLG"));
            }
            {
                TSelectDB_DLG dlg(w.ImporterDest, true);
                dlg.SpeedButton1Click(1);
                render(dlg, folder, QStringLiteral("TSelectDB_DLG_Destination"));
            }
            {
                TSelectDB_DLG dlg(w.ImporterDest, true);
                dlg.SpeedButton1Click(14);
                render(dlg, folder, QStringLiteral("TSelectDB_DLG_Firebase"));
            }
            {
                TReSelectDB_DLG dlg(w.ImporterDest, true);
                dlg.setWindowTitle(QStringLiteral("Connessione al server DESTINAZIONE fallita"));
                dlg.SelectDriver(w.ImporterDest->TipoFile, w.ImporterDest->MappingName,
                    { QStringLiteral("Database=") + w.ImporterDest->PathDatabase }, {}, {});
                render(dlg, folder, QStringLiteral("TReSelectDB_DLG"));
            }
            {
                TReselecTable dlg(w.ImporterOrg,
                    { QStringLiteral("CLIENTI.CSV"), QStringLiteral("ORDINI.CSV") },
                    QStringLiteral("CLIENTI_2023.CSV"));
                render(dlg, folder, QStringLiteral("TReselecTable"));
            }
            {
                TSelectNewDBFile dlg(w.ImportManager1, { w.ImporterOrg->PathDatabase });
                render(dlg, folder, QStringLiteral("TSelectNewDBFile"));
            }
            {
                TChangePathDlg dlg(w.ImportManager1, 1,
                    QStringLiteral("Cartella/File database destinazione non trovato!Fix Path"),
                    w.ImporterDest->PathDatabase, w.ImportManager1->PhaseNames(),
                    w.ImportManager1->CurrentPhaseName(), w.ImporterDest->TableName);
                render(dlg, folder, QStringLiteral("TChangePathDlg"));
            }
            {
                TFirebaseP_Dlg dlg(w.ImporterDest);
                render(dlg, folder, QStringLiteral("TFirebaseP_Dlg"));
            }
            {
                // The create-table preview of the sample's origin table, in PostgreSQL's
                // dialect with the script tags.
                TImporter* org = w.ImporterOrg;
                if (!org->DataSource || !org->DataSource->dataSet())
                    org->OpenTableR(org->TableName, -1);
                TSQLTabDlg dlg;
                dlg.Importer = org;
                dlg.TableName = QStringLiteral("Clienti copia");
                dlg.MappingBox()->setCurrentText(QStringLiteral("PG"));
                dlg.ScriptBox()->setChecked(true);
                render(dlg, folder, QStringLiteral("TSQLTabDlg"));
            }
        }
        {
            TFirebaseDLG dlg;
            render(dlg, folder, QStringLiteral("TFirebaseDLG"));
        }
        {
            TSchedula_DLG dlg;
            dlg.ProgettoAttivo = project;
            render(dlg, folder, QStringLiteral("TSchedula_DLG"));
        }
        {
            TSchedulReport dlg;
            render(dlg, folder, QStringLiteral("TSchedulReport"));
        }
        {
            TdlgProxy dlg;
            render(dlg, folder, QStringLiteral("TdlgProxy"));
        }
        {
            TPanelUpdate panel;
            TInfoDLG dlg(panel.CurVersion(), ProgramStart::helpText());
            render(dlg, folder, QStringLiteral("TInfoDLG"));
        }
        {
            // The SQL editor with its bar, sample SQL highlighted and the field list open.
            QWidget host;
            host.resize(760, 420);
            auto* layout = new QVBoxLayout(&host);
            auto* bar = new TBarraSQL(&host);
            auto* memo = new TSynMemoSQL(&host);
            layout->addWidget(bar);
            layout->addWidget(memo);
            bar->SetSynMemo(memo);
            memo->setText(QStringLiteral(
                "-- customers with their orders\nSELECT c.ID, c.NOME, COUNT(o.N) AS \"Ordini\"\n"
                "FROM CUSTOMERS c\nLEFT JOIN ORDERS o ON (o.CUSTOMER = c.ID)\n"
                "WHERE c.CITTA = 'Roma' AND o.DATA > '2024-03-07'\nGROUP BY c.ID, c.NOME\n"));
            memo->FitTable(QStringList { QStringLiteral("CUSTOMERS"), QStringLiteral("ORDERS") });
            memo->SetCurrentTable(QStringLiteral("CUSTOMERS"));
            const QStringList fields { QStringLiteral("ID"), QStringLiteral("NOME"),
                QStringLiteral("CITTA"), QStringLiteral("DATA") };
            memo->Core().FitFieldTable(nullptr, memo->Core().FieldProposal, &fields);
            memo->AddFunction(
                QStringLiteral("Maiuscolo"), QStringLiteral("UPPER(x)"), QStringLiteral("testo"));
            host.show();
            QCoreApplication::processEvents();
            memo->setCursorPosition(2, 5);
            memo->ShowFieldList();
            render(host, folder, QStringLiteral("TSynMemoSQL"));
        }
        {
            Tchoosedate dlg;
            render(dlg, folder, QStringLiteral("Tchoosedate"));
        }
        try {
            // A record layout of the sample's folder; the editor reads it at once.
            const QString layout = QDir(args[2]).filePath(QStringLiteral("tracciato.ttd"));
            TEditTrack dlg(nullptr, layout);
            render(dlg, folder, QStringLiteral("TEditTrack"));
        } catch (const plat::Error& e) {
            QTextStream(stderr) << "skipped TEditTrack: " << e.message() << "\n";
        }
    } catch (const plat::Error& e) {
        QTextStream(stderr) << e.message() << "\n";
        return 1;
    }
    return 0;
}
