/*
 * Lets the user pair origin and destination tables and creates one phase for each pair. The
 * constructor builds the window and fills the lists through FormShow; Button1Click checks the
 * selection, asks for confirmation and hands the pairs to TAutoFasiCore, which reports progress
 * through a callback and a failure through its Outcome.
 */
#include "tools/ui/TAutoFasi.h"

#include "endpoints/core/TImporter.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/WaitCursor.h"
#include "project/core/TImportManager.h"
#include "tools/core/TAutoFasiCore.h"
#include "tools/core/TableCompare.h"
#include "tools/ui/TablePairLists.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using plat::txt;

TAutoFasi::TAutoFasi(TImportManager& manager, QWidget* parent)
    : QDialog(parent)
    , m_pm(manager)
{
    setObjectName(QStringLiteral("TAutoFasi"));
    setWindowTitle(txt("TAutoFasi_Caption", "Crea fasi su tabelle selezionate"));
    // The core needs both endpoints; without them m_core stays null, the window still opens, and
    // Button1Click returns at once.
    if (manager.GetImporterOrg() && manager.GetImporterDest())
        m_core = std::make_unique<TAutoFasiCore>(
            manager, *manager.GetImporterOrg(), *manager.GetImporterDest());
    Lists = new TablePairLists(this);
    CheckBox1 = new QCheckBox(QStringLiteral("Auto-Checked"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    // Set by hand to match the checked box, because toggled is connected further down and does not
    // report the initial state.
    Lists->Mirror = true;
    Button1 = new QPushButton(txt("TAutoFasi_Button1", "Crea fasi seguendo ordine.."), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(txt("TAutoFasi_Button2", "Chiudi"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* b : { Button1, Button2 })
        b->setAutoDefault(false);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addWidget(Lists, 1);
    root->addWidget(ProgressBar1);
    root->addLayout(buttons);

    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { Lists->Mirror = on; });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    resize(612, 596);
    FormShow();
}

TAutoFasi::~TAutoFasi() = default;

void TAutoFasi::FormShow()
{
    TImporter* org = m_pm.GetImporterOrg();
    TImporter* dest = m_pm.GetImporterDest();
    // A missing endpoint gives an empty list on its side.
    Lists->Fill(org ? tablecompare::tableNames(*org) : QStringList(),
        dest ? tablecompare::tableNames(*dest) : QStringList());
}

void TAutoFasi::Button1Click()
{
    if (!m_core)
        return;
    const QStringList selOrg = Lists->SelOrg();
    const QStringList selDest = Lists->SelDest();
    // Tables are paired by position, so lists of different length cannot be matched and nothing is
    // created.
    if (selOrg.size() != selDest.size()) {
        plat::Ui::instance().warn(TAutoFasiCore::countsDifferText());
        return;
    }
    if (selOrg.isEmpty())
        return;
    // No is passed as the default answer, since the confirmation concerns emptying the
    // destination; anything but Yes stops here.
    if (plat::Ui::instance().confirm(TAutoFasiCore::emptiesDestinationText(int(selOrg.size())),
            plat::Ui::Answer::No, windowTitle())
        != plat::Ui::Answer::Yes)
        return;
    // The progress callback processes events, so a second click could otherwise start a run inside
    // this one.
    Button1->setEnabled(false);
    TAutoFasiCore::Outcome out;
    {
        // The block ends the wait cursor before an error message is shown.
        plat::WaitCursor wait;
        ProgressBar1->setRange(0, int(selOrg.size()));
        ProgressBar1->setValue(0);
        out = m_core->CreaFasi(selOrg, selDest, [this](int done) {
            ProgressBar1->setValue(done);
            // The work runs on the window's own thread; without this the bar would not repaint
            // until the end.
            QCoreApplication::processEvents();
        });
        ProgressBar1->setValue(0);
    }
    Button1->setEnabled(true);
    if (!out.error.isEmpty())
        plat::Ui::instance().error(
            txt("TAutoFasi_Failed", "Fase %1 non creata: %2").arg(out.failedPair, out.error));
}
