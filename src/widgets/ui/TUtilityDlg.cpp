/*
 * Builds the renumbering dialog and hands the work to TUtilityDlgCore. Choosing a field or typing
 * a number changes nothing but the widgets; Button1Click reads both texts, runs the core with the
 * progress sink and shows the outcome, or the exception, as a message. The core is created before
 * the widgets because the field box is filled from it.
 */
#include "widgets/ui/TUtilityDlg.h"

#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "widgets/core/TUtilityDlgCore.h"
#include "widgets/ui/ProgressBarSink.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

using plat::txt;

TUtilityDlg::TUtilityDlg(plat::DataSet* dataSet, QWidget* parent)
    : QDialog(parent)
    , m_core(std::make_unique<TUtilityDlgCore>(dataSet))
{
    setObjectName(QStringLiteral("TUtilityDlg"));
    setWindowTitle(txt("TUtilityDlg.Caption", "Utility"));
    Label1 = new QLabel(txt("TUtilityDlg.Label1", "Campo"), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(m_core->FieldNames());
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);

    PageControl1 = new QTabWidget(this);
    auto* page = new QWidget(PageControl1);
    Label2 = new QLabel(txt("TUtilityDlg.Label2", "Parti da :"), page);
    Edit1 = new QLineEdit(QStringLiteral("1"), page);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The pattern also matches empty text and sets no limit on length, so the core can be handed
    // an empty or a very long number.
    Edit1->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit1));
    Button1 = new QPushButton(txt("TUtilityDlg.Button1", "Rinumera"), page);
    Button1->setObjectName(QStringLiteral("Button1"));
    // In a dialog push buttons are auto-default, and Enter in the edit box would press one.
    // Turning this off keeps Enter from starting a renumbering.
    Button1->setAutoDefault(false);
    ProgressBar1 = new QProgressBar(page);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    auto* pageLayout = new QGridLayout(page);
    pageLayout->addWidget(Label2, 0, 0);
    pageLayout->addWidget(Edit1, 0, 1);
    pageLayout->addWidget(Button1, 0, 2);
    pageLayout->addWidget(ProgressBar1, 1, 0, 1, 3);
    pageLayout->setRowStretch(2, 1);
    PageControl1->addTab(page, txt("TUtilityDlg.TabSheet1", "Rinumera"));

    Button2 = new QPushButton(txt("TUtilityDlg.Button2", "Chiudi"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(ComboBox1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addWidget(PageControl1, 1);
    root->addLayout(buttons);

    // The sink works on ProgressBar1, so the bar must exist first. On destruction members go
    // before child widgets, so the sink never outlives its bar.
    m_bar = std::make_unique<ProgressBarSink>(ProgressBar1);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    resize(420, 200);
}

// Defined here because the header only declares TUtilityDlgCore and ProgressSink, and unique_ptr
// needs the complete types to delete them.
TUtilityDlg::~TUtilityDlg() = default;

void TUtilityDlg::Button1Click()
{
    // Field and start button are locked during the run, so neither can be used if events are
    // handled meanwhile. Both catch blocks fall through to the lines that unlock them, and these
    // exceptions do not escape into Qt's event loop.
    ComboBox1->setEnabled(false);
    Button1->setEnabled(false);
    try {
        const TUtilityDlgCore::Outcome out
            = m_core->Rinumera(ComboBox1->currentText(), Edit1->text(), m_bar.get());
        if (out.result == TUtilityDlgCore::Result::Done)
            plat::Ui::instance().inform(out.message);
        else
            plat::Ui::instance().warn(out.message);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    } catch (const std::exception& e) {
        plat::Ui::instance().error(QString::fromUtf8(e.what()));
    }
    ComboBox1->setEnabled(true);
    Button1->setEnabled(true);
}
