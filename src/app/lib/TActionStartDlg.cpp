/*
 * Offers the first steps of setting up a project on two pages, one for an import and one for a
 * database conversion. Both pages start with the same choice of origin, which unlocks the
 * remaining steps and leaves the dialog open. Choosing the destination, exporting the origin or
 * starting a conversion does its work through the manager first and then closes the dialog as
 * accepted; the close button rejects it. An error thrown by one of these steps skips the closing,
 * so the dialog stays up for another try.
 */
#include "app/lib/TActionStartDlg.h"

#include "app/core/EndpointSetup.h"
#include "endpoints/core/TImporter.h"
#include "platform/ui/LangText.h"
#include "project/core/TImportManager.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The parent must not be null, because the standard icon is taken from its style. It also owns the
// button and deletes it.
QToolButton* actionButton(
    const char* name, const QString& text, QStyle::StandardPixmap icon, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumHeight(44);
    return b;
}

} // namespace

// The order is part of the contract: convert hands over the row number and not the text, so
// Firebird is 0, Oracle 3 and MySQL 5. Moving or inserting an entry changes the number the
// conversion handler receives.
QStringList TActionStartDlg::conversionTargets()
{
    const QString head = plat::txt("CPID1", "Converti in") + QLatin1Char(' ');
    QStringList out;
    for (const char* t : { "Firebird 3.0 or Later", "SQL Lite", "MSQ Server", "Oracle 9i or Later",
             "Interbase", "MySQL" })
        out << head + QString::fromLatin1(t);
    return out;
}

TActionStartDlg::TActionStartDlg(TImportManager& manager, QWidget* parent)
    : QDialog(parent)
    , m_pm(manager)
{
    setObjectName(QStringLiteral("TActionStartDlg"));
    setWindowTitle(plat::txt("ASD_Caption", "Configura Progetto"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto* import = new QWidget(PageControl1);
    SpeedButton1 = actionButton("SpeedButton1", plat::txt("ASD_Org", "Imposta origine dati"),
        QStyle::SP_DirOpenIcon, import);
    SpeedButton2 = actionButton("SpeedButton2", plat::txt("ASD_Dest", "Imposta destinazione dati"),
        QStyle::SP_DialogSaveButton, import);
    SpeedButton5 = actionButton("SpeedButton5",
        plat::txt("ASD_Export", "Esportazione diretta origine"), QStyle::SP_ArrowRight, import);
    auto* importLayout = new QVBoxLayout(import);
    importLayout->addWidget(SpeedButton1);
    importLayout->addWidget(SpeedButton2);
    importLayout->addWidget(SpeedButton5);
    importLayout->addStretch();
    PageControl1->addTab(import, plat::txt("ASD_Page1", "Progetto importazione"));

    auto* conversion = new QWidget(PageControl1);
    SpeedButton3 = actionButton("SpeedButton3", plat::txt("ASD_Org", "Imposta origine dati"),
        QStyle::SP_DirOpenIcon, conversion);
    ListBox1 = new QListWidget(conversion);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->addItems(conversionTargets());
    // A first row is selected from the start, so that convert has a target even if the user never
    // touches the list.
    ListBox1->setCurrentRow(0);
    SpeedButton4 = actionButton("SpeedButton4", plat::txt("ASD_Convert", "Crea DB SQL"),
        QStyle::SP_DriveHDIcon, conversion);
    auto* conversionLayout = new QVBoxLayout(conversion);
    conversionLayout->addWidget(SpeedButton3);
    conversionLayout->addWidget(new QLabel(plat::txt("CPID1", "Converti in"), conversion));
    conversionLayout->addWidget(ListBox1, 1);
    conversionLayout->addWidget(SpeedButton4);
    PageControl1->addTab(conversion, plat::txt("ASD_Page2", "Progetto conversione DB"));

    Button5 = new QPushButton(plat::txt("ASD_Close", "Chiudi"), this);
    Button5->setObjectName(QStringLiteral("Button5"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Button5);
    auto* root = new QVBoxLayout(this);
    root->addWidget(PageControl1, 1);
    root->addLayout(bottom);
    resize(400, 330);

    // Until an origin was chosen (or its choice at least tried) only the origin steps act.
    for (QToolButton* b : { SpeedButton2, SpeedButton5, SpeedButton4 })
        b->setEnabled(false);
    PageControl1->setCurrentIndex(0);

    connect(SpeedButton1, &QToolButton::clicked, this, &TActionStartDlg::chooseOrigin);
    connect(SpeedButton3, &QToolButton::clicked, this, &TActionStartDlg::chooseOrigin);
    connect(SpeedButton2, &QToolButton::clicked, this, &TActionStartDlg::chooseDestination);
    connect(SpeedButton5, &QToolButton::clicked, this, &TActionStartDlg::exportOrigin);
    connect(SpeedButton4, &QToolButton::clicked, this, &TActionStartDlg::convert);
    connect(Button5, &QPushButton::clicked, this, &QDialog::reject);
}

void TActionStartDlg::chooseOrigin()
{
    // The other steps become available whatever the outcome: the user may go on without an
    // origin and choose it later.
    const auto enable = [this] {
        for (QToolButton* b : { SpeedButton2, SpeedButton5, SpeedButton4 })
            b->setEnabled(true);
    };
    try {
        EndpointSetup::impostaOrigine(m_pm, -1);
    } catch (...) {
        enable();
        // The error is passed on after the steps are unlocked, so it is still reported by whoever
        // handles it outside.
        throw;
    }
    enable();
}

void TActionStartDlg::chooseDestination()
{
    // No result is looked at: if the call returns at all, the dialog closes as accepted.
    EndpointSetup::impostaDest(m_pm);
    accept();
}

void TActionStartDlg::exportOrigin()
{
    // Without an origin importer nothing is exported, yet the dialog still closes as accepted.
    if (TImporter* org = m_pm.GetImporterOrg())
        org->ExportDB(0);
    accept();
}

void TActionStartDlg::convert()
{
    const int target = ListBox1->currentRow();
    // The row is -1 when the list has no current entry; the dialog then stays open so that one can
    // be picked.
    if (target < 0)
        return;
    // The handler gets the row number, for example 3 for Oracle, and runs while the dialog is
    // still open. If no handler is set, the dialog just closes.
    if (m_pm.OnTraslateSQL)
        m_pm.OnTraslateSQL(this, target);
    accept();
}
