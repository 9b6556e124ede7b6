// The three prints reached as a user reaches them: the File command "Stampa" (the rules of
// every phase), "Stampa struttura DB DESTINAZIONE.." (the tables of the destination) and the
// analysis window's "Stampa"; each written to a real PDF file whose text pdftotext reads
// back, and turned into pictures by pdftoppm.

#include "app/core/AppSettings.h"
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "common/PhaseProject.h"
#include "common/ShippedLanguage.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "dbobjects/ui/TPrintAnalisiDlg.h"
#include "dbobjects/ui/TPrtSchema.h"
#include "designer/ui/TPrintFormDlg.h"
#include "grid/ui/TAnalisiDataSet.h"
#include "grid/ui/TAnalisiFormDLG.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/report/Report.h"
#include "platform/sys/Process.h"
#include "platform/widgets/ReportPreview.h"
#include "project/core/TImportManager.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace printwindowstest {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// The text of a PDF file as pdftotext reads it (one layout line a line).
QString pdfText(const QString& pdf)
{
    QString out;
    const int rc = plat::Process::run(q("pdftotext"), { q("-layout"), pdf, q("-") }, 30000, &out);
    EXPECT_EQ(rc, 0) << out.toStdString();
    return out;
}

// The PDF's pages as PNG pictures (<stem>-1.png, …) beside it; how many were made.
int pdfPictures(const QString& pdf)
{
    const QString stem = QFileInfo(pdf).absolutePath() + q("/") + QFileInfo(pdf).completeBaseName();
    QString out;
    EXPECT_EQ(
        plat::Process::run(q("pdftoppm"), { q("-png"), q("-r"), q("60"), pdf, stem }, 30000, &out),
        0)
        << out.toStdString();
    return int(QDir(QFileInfo(pdf).absolutePath())
                   .entryList({ QFileInfo(pdf).completeBaseName() + q("-*.png") }, QDir::Files)
                   .size());
}

// Closes the window the driver was given whatever the driver found, so that a failed
// expectation never leaves a modal window waiting.
struct Closer {
    QWidget* window;
    ~Closer()
    {
        if (auto* d = qobject_cast<QDialog*>(window))
            d->reject();
    }
};

// Where the pictures stay for a person to look at (CALPURNA_PRINT_PICTURES), else a
// temporary folder.
QString pictureFolder(QTemporaryDir& tmp)
{
    QString keep = qEnvironmentVariable("CALPURNA_PRINT_PICTURES");
    if (keep.isEmpty())
        return tmp.path();
    QDir().mkpath(keep);
    return keep;
}

TEST(PrintWindows, TheFileCommandPrintsTheRulesOfEveryPhase)
{
    testsupport::ScopedFolders folders;
    testsupport::PhaseProject project;
    testsupport::ScopedWindowUi ui({ q("TPrintFormDlg") }, registerAppDialogs);
    MainWindow w;
    w.show();
    TImportManager& pm = *w.ImportManager1;
    ASSERT_TRUE(pm.OpenProjectFile(project.project));
    ASSERT_NE(pm.tblSubProject, nullptr);
    pm.tblSubProject->setRecNo(2);
    QTemporaryDir tmp;
    const QString pdf = pictureFolder(tmp) + q("/rules.pdf");
    int rows = -1;
    ui->drive([&](QWidget* d) {
        Closer closer { d };
        auto* dlg = qobject_cast<TPrintFormDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        rows = dlg->rows().RecordCount();
        plat::ReportPreview::exportTo({ dlg->prepared() }, plat::ReportExportKind::Pdf, pdf);
        plat::ReportPreview preview({ dlg->prepared() });
        EXPECT_GE(preview.pageCount(), 1);
    });
    QAction* print = w.action(q("Print"));
    ASSERT_NE(print, nullptr);
    print->trigger();
    EXPECT_TRUE(ui->allDriven());
    EXPECT_EQ(ui->opened, QStringList { q("TPrintFormDlg") });
    EXPECT_GE(rows, 7); // three phases of three rules, one with a fourth
    // Closing put the phase table back on the phase that was current.
    EXPECT_EQ(pm.tblSubProject->RecNo(), 2);
    const QString text = pdfText(pdf);
    for (const char* phase : { "Prima", "Seconda", "Terza" })
        EXPECT_TRUE(text.contains(q(phase))) << phase;
    EXPECT_TRUE(text.contains(q("[Org:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(q("[Dest:T2]"))) << text.toStdString();
    EXPECT_TRUE(text.contains(q("1 di 1"))) << text.toStdString();
    EXPECT_EQ(pdfPictures(pdf), 1);
}

// The page footer speaks the language of the window: "page N of M" in German and in Chinese,
// as the PDF reads back.
TEST(PrintWindows, ThePageFooterOfTheRulesIsInTheLanguageOfTheWindow)
{
    // The parts of the footer the PDF's text gives back as they were written: the reader
    // maps some Chinese glyphs ("页") to their look-alike radicals.
    const struct {
        const char* code;
        std::vector<const char*> footer;
    } languages[] = { { "de", { "1von1" } }, { "ru", { "第1", "，共1" } } };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.code);
        testsupport::ScopedFolders folders;
        testsupport::ShippedLanguage shipped(l.code);
        AppSettings::writeLanguage(AppSettings::fileName(), QString::fromLatin1(l.code));
        testsupport::PhaseProject project;
        testsupport::ScopedWindowUi ui({ q("TPrintFormDlg") }, registerAppDialogs);
        MainWindow w;
        ASSERT_TRUE(w.ImportManager1->OpenProjectFile(project.project));
        QTemporaryDir tmp;
        const QString pdf
            = pictureFolder(tmp) + q("/rules-") + QString::fromLatin1(l.code) + q(".pdf");
        ui->drive([&](QWidget* d) {
            Closer closer { d };
            auto* dlg = qobject_cast<TPrintFormDlg*>(d);
            ASSERT_NE(dlg, nullptr);
            plat::ReportPreview::exportTo({ dlg->prepared() }, plat::ReportExportKind::Pdf, pdf);
        });
        w.action(q("Print"))->trigger();
        EXPECT_TRUE(ui->allDriven());
        const QString text = pdfText(pdf);
        for (const char* part : l.footer)
            EXPECT_TRUE(text.simplified().remove(u' ').contains(QString::fromUtf8(part)))
                << part << "\n"
                << text.toStdString();
        EXPECT_FALSE(text.contains(q("1 di 1"))) << text.toStdString();
    }
}

TEST(PrintWindows, TheDestinationMenuPrintsItsTablesStructure)
{
    testsupport::ScopedFolders folders;
    testsupport::PhaseProject project;
    testsupport::ScopedWindowUi ui({ q("TPrtSchema") }, registerAppDialogs);
    MainWindow w;
    w.show();
    ASSERT_TRUE(w.ImportManager1->OpenProjectFile(project.project));
    QTemporaryDir tmp;
    const QString folder = pictureFolder(tmp);
    QStringList listed;
    ui->drive([&](QWidget* d) {
        Closer closer { d };
        auto* dlg = qobject_cast<TPrtSchema*>(d);
        ASSERT_NE(dlg, nullptr);
        for (int i = 0; i < dlg->clTabelle->count(); ++i)
            listed << dlg->clTabelle->item(i)->text();
        // "-" then ticking T2 alone.
        dlg->SpeedButton1Click(1);
        for (int i = 0; i < dlg->clTabelle->count(); ++i)
            if (dlg->clTabelle->item(i)->text() == q("T2"))
                dlg->clTabelle->item(i)->setCheckState(Qt::Checked);
        const plat::PreparedReport p = dlg->BuildStructure();
        plat::ReportPreview::exportTo(
            { p }, plat::ReportExportKind::Pdf, folder + q("/schema.pdf"));
        plat::ReportPreview::exportTo(
            { p }, plat::ReportExportKind::Csv, folder + q("/schema.csv"));
    });
    QAction* a = w.action(q("StampastrutturaDBDESTINAZIONE1"));
    ASSERT_NE(a, nullptr);
    a->setEnabled(true);
    a->trigger();
    EXPECT_TRUE(ui->allDriven());
    EXPECT_TRUE(listed.contains(q("T1")) && listed.contains(q("T3")))
        << listed.join(',').toStdString();
    const QString text = pdfText(folder + q("/schema.pdf"));
    EXPECT_TRUE(text.contains(q("T2")));
    EXPECT_FALSE(text.contains(q("T3")));
    EXPECT_TRUE(text.contains(q("PRIMARY KEY")));
    EXPECT_TRUE(text.contains(q("CITTA")));
    QFile csv(folder + q("/schema.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(q("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.value(0), q("FieldName;Type;Primary Key"));
    EXPECT_EQ(lines.value(1), q("T2;;;"));
    EXPECT_TRUE(lines.value(2).startsWith(q("ID;"))) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.value(2).endsWith(q(";PRIMARY KEY")));
    EXPECT_EQ(pdfPictures(folder + q("/schema.pdf")), 1);
}

TEST(PrintWindows, TheAnalysisWindowPrintsItsResultWithTheChart)
{
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui({ q("TPrintAnalisiDlg") }, registerAppDialogs);
    plat::MemTable sales;
    sales.FieldDefs().Add(q("ZONA"), plat::FieldType::ftString, 20);
    sales.FieldDefs().Add(q("IMPORTO"), plat::FieldType::ftFloat);
    sales.CreateDataSet();
    for (const auto& r : { std::pair { "Nord", 10.5 }, { "Sud", 20.25 }, { "Nord", 4.0 } })
        sales.AppendRecord({ q(r.first), r.second });
    TAnalisiDataSet launcher;
    TAnalisiFormDLG* form = launcher.ShowFormAnalisi(
        sales, q("SUM(\"IMPORTO\") AS \"TOTALE\""), q("ZONA"), q("Vendite"));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ToolButton6->isEnabled(); }, 5000));
    QTemporaryDir tmp;
    const QString folder = pictureFolder(tmp);
    ui->drive([&](QWidget* d) {
        Closer closer { d };
        auto* dlg = qobject_cast<TPrintAnalisiDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        dlg->Edit1->setText(q("Vendite per zona"));
        dlg->CheckBox1->setChecked(true);
        const QList<plat::PreparedReport> reports = dlg->prepared();
        ASSERT_FALSE(reports.isEmpty());
        plat::ReportPreview::exportTo(
            reports, plat::ReportExportKind::Pdf, folder + q("/analisi.pdf"));
        // Subtotals without a ticked group field start nothing.
        dlg->CheckBox3->setChecked(true);
        for (int i = 0; i < dlg->ListBox2->count(); ++i)
            dlg->ListBox2->item(i)->setCheckState(Qt::Unchecked);
        EXPECT_TRUE(dlg->prepared().isEmpty());
    });
    form->ToolButton6->trigger();
    EXPECT_TRUE(ui->allDriven());
    const QString text = pdfText(folder + q("/analisi.pdf"));
    EXPECT_TRUE(text.contains(q("Vendite per zona"))) << text.toStdString();
    // The analysis opens ungrouped: one measure in the vertical layout, its total below.
    EXPECT_TRUE(text.contains(q("TESTO")));
    EXPECT_TRUE(text.contains(q("TOTALE")));
    EXPECT_GE(text.count(q("34,75")), 2) << text.toStdString();
    bool warned = false;
    for (const auto& question : ui->questions())
        warned = warned || question.text == q("Select at least one field per grouping");
    EXPECT_TRUE(warned);
    EXPECT_EQ(pdfPictures(folder + q("/analisi.pdf")), 1);
    launcher.CloseForm();
}

} // namespace printwindowstest
