/*
 * Compares several table pairs in one run and gathers their reports in one memo. The constructor
 * fills both lists through FormShow; Button1Click takes the two selections and hands them to
 * tablecompare::pairsReport, which calls back with report lines and a progress value. No run
 * starts unless both endpoints exist and both selections have the same length.
 */
#include "tools/ui/TConfrontaALL.h"

#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/TImportManager.h"
#include "tools/core/TAutoFasiCore.h"
#include "tools/core/TableCompare.h"
#include "tools/ui/TConfrontaDlg.h"
#include "tools/ui/TablePairLists.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using plat::txt;

TConfrontaALL::TConfrontaALL(TImportManager& manager, QWidget* parent)
    : QDialog(parent)
    , m_pm(manager)
{
    setObjectName(QStringLiteral("TConfrontaALL"));
    setWindowTitle(txt("TConfrontaALL_Caption", "Confronta tabelle origine e destinazione"));
    Lists = new TablePairLists(this);
    Button1 = new QPushButton(txt("TConfrontaALL_Button1", "Confronta secondo ordine"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    CheckBox1 = new QCheckBox(txt("TConfrontaDlg_CheckBox1", "Confronto reciproco"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Button3 = new QPushButton(QStringLiteral("Clear"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Salva = new QPushButton(txt("TConfrontaDlg_Salva", "Salva"), this);
    Salva->setObjectName(QStringLiteral("Salva"));
    Button2 = new QPushButton(txt("TConfrontaDlg_Button1", "Chiudi"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* b : { Button1, Button3, Salva, Button2 })
        b->setAutoDefault(false);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);

    auto* run = new QHBoxLayout;
    run->addWidget(Button1);
    run->addWidget(CheckBox1);
    run->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button3);
    buttons->addWidget(Salva);
    buttons->addStretch();
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addWidget(Lists, 3);
    root->addLayout(run);
    root->addWidget(Memo1, 2);
    root->addWidget(ProgressBar1);
    root->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button3, &QPushButton::clicked, Memo1, &QPlainTextEdit::clear);
    // The save code is shared with TConfrontaDlg; passing this window gives the file dialog its
    // title.
    connect(Salva, &QPushButton::clicked, this, [this] { TConfrontaDlg::SaveReport(this, Memo1); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    resize(587, 644);
    FormShow();
}

void TConfrontaALL::FormShow()
{
    // An endpoint that is not set leaves its list empty, and the window still opens.
    TImporter* org = m_pm.GetImporterOrg();
    TImporter* dest = m_pm.GetImporterDest();
    Lists->Fill(org ? tablecompare::tableNames(*org) : QStringList(),
        dest ? tablecompare::tableNames(*dest) : QStringList());
}

void TConfrontaALL::Button1Click()
{
    TImporter* org = m_pm.GetImporterOrg();
    TImporter* dest = m_pm.GetImporterDest();
    if (!org || !dest)
        return;
    const QStringList selOrg = Lists->SelOrg();
    const QStringList selDest = Lists->SelDest();
    // Names are paired by position, the second origin with the second destination. Three origins
    // against two destinations would leave one without a partner, so the run is refused.
    if (selOrg.size() != selDest.size()) {
        plat::Ui::instance().warn(TAutoFasiCore::countsDifferText());
        return;
    }
    // The callback below runs processEvents, which also delivers clicks; with the button disabled,
    // a second run cannot start inside this one.
    Button1->setEnabled(false);
    // QProgressBar shows a busy animation when its range is 0 to 0, so an empty selection gets 0
    // to 1 instead.
    ProgressBar1->setRange(0, int(qMax<qsizetype>(1, selOrg.size())));
    ProgressBar1->setValue(0);
    try {
        tablecompare::pairsReport(*org, *dest, selOrg, selDest, CheckBox1->isChecked(),
            [this](int done, const QStringList& lines) {
                for (const QString& line : lines)
                    Memo1->appendPlainText(line);
                ProgressBar1->setValue(done);
                // The comparison holds the UI thread; without this call the new lines and the bar
                // would not be painted until the end.
                QCoreApplication::processEvents();
            });
    } catch (const plat::Error& e) {
        // Lines appended before the Error stay in Memo1, and control goes on to the reset of the
        // bar and the button.
        plat::Ui::instance().error(e.message());
    }
    ProgressBar1->setValue(0);
    Button1->setEnabled(true);
}
