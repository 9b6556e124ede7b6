/*
 * Collects the settings of a sequence and turns them into a statement, without running it. One
 * stacked page creates a sequence and the other restarts an existing one; Prepare chooses the page
 * from EditMode and fits the controls to the dialect each time the window is shown. Importer,
 * EditMode and SequenceName must therefore be set before showing. Each confirm method fills
 * ResultScript through the statement builders and accepts only when the text is not empty.
 */
#include "dbobjects/ui/TSeq_dlg.h"

#include "dbobjects/core/DdlStatements.h"
#include "endpoints/core/TImporter.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/Int64SpinBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A sequence's values are 64-bit.
plat::Int64SpinBox* spin(QWidget* parent, qint64 value, const char* name)
{
    auto* s = new plat::Int64SpinBox(parent);
    s->setValue(value);
    s->setObjectName(QString::fromLatin1(name));
    return s;
}

} // namespace

TSeq_dlg::TSeq_dlg(TImporter* importer, QWidget* parent)
    : QDialog(parent)
    , Importer(importer)
{
    setObjectName(QStringLiteral("Seq_dlg"));
    setWindowTitle(plat::txt("TSeq_dlg_Caption", "Editor Sequenze"));
    PageControl1 = new QStackedWidget(this);

    auto* page = new QWidget(PageControl1);
    Edit1 = new QLineEdit(page);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Start = spin(page, 0, "Start");
    Incremento = spin(page, 1, "Incremento");
    Cache = spin(page, 10, "Cache");
    // Matches the unticked cboCache. The toggled signal comes only on a change, so the first state
    // has to be set by hand.
    Cache->setEnabled(false);
    Min = spin(page, 0, "Min");
    Max = spin(page, 0, "Max");
    cboCache = new QCheckBox(plat::txt("TSeq_dlg_cboCache", "Cache"), page);
    cicle = new QCheckBox(QStringLiteral("CYCLE"), page);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(plat::txt("TSeq_dlg_LName", "Sequence Name:"), page), 0, 0);
    grid->addWidget(Edit1, 0, 1, 1, 3);
    grid->addWidget(new QLabel(plat::txt("TSeq_dlg_LStart", "Start:"), page), 1, 0);
    grid->addWidget(Start, 1, 1);
    grid->addWidget(new QLabel(plat::txt("TSeq_dlg_LIncremento", "Incremento"), page), 1, 2);
    grid->addWidget(Incremento, 1, 3);
    grid->addWidget(cboCache, 2, 0);
    grid->addWidget(Cache, 2, 1);
    grid->addWidget(cicle, 2, 2, 1, 2);
    // These two labels are kept as members because Prepare hides them together with their fields;
    // the other labels stay visible for every dialect that has the page.
    m_minLabel = new QLabel(plat::txt("TSeq_dlg_LMin", "Min Value"), page);
    m_maxLabel = new QLabel(plat::txt("TSeq_dlg_LMax", "Max Value"), page);
    grid->addWidget(m_minLabel, 3, 0);
    grid->addWidget(Min, 3, 1);
    grid->addWidget(m_maxLabel, 3, 2);
    grid->addWidget(Max, 3, 3);
    auto* cancel = new QPushButton(plat::txt("TSeq_dlg_Button3", "Annulla"), page);
    Button4 = new QPushButton(plat::txt("TSeq_dlg_Button4", "Conferma"), page);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button4->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(Button4);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(grid);
    pageLayout->addStretch();
    pageLayout->addLayout(buttons);
    // The order of the two addWidget calls on the stack matters: Prepare selects 0 for creating
    // and 1 for restarting.
    PageControl1->addWidget(page);

    auto* edit = new QWidget(PageControl1);
    Label1 = new QLabel(plat::txt("TSeq_dlg_Label1", "Sequenza/Generatore"), edit);
    Label1->setObjectName(QStringLiteral("Label1"));
    SpinEdit1 = spin(edit, 0, "SpinEdit1");
    auto* cancel2 = new QPushButton(plat::txt("TSeq_dlg_Button2", "Annulla"), edit);
    Button1 = new QPushButton(plat::txt("TSeq_dlg_Button1", "Modifica"), edit);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* buttons2 = new QHBoxLayout;
    buttons2->addStretch();
    buttons2->addWidget(cancel2);
    buttons2->addWidget(Button1);
    auto* editLayout = new QVBoxLayout(edit);
    editLayout->addWidget(Label1);
    editLayout->addWidget(SpinEdit1);
    editLayout->addStretch();
    editLayout->addLayout(buttons2);
    PageControl1->addWidget(edit);

    Info = new QLabel(this);
    Info->setWordWrap(true);
    Info->setVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Info);
    layout->addWidget(PageControl1, 1);
    resize(440, 230);

    // The cache size can be edited only while the box is ticked; its value is kept when the box is
    // cleared.
    connect(cboCache, &QCheckBox::toggled, Cache, &QWidget::setEnabled);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cancel2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button4, &QPushButton::clicked, this, &TSeq_dlg::Button4Click);
    connect(Button1, &QPushButton::clicked, this, &TSeq_dlg::Button1Click);
}

// Can be called again at will: it derives the whole state from Importer, EditMode and
// SequenceName, and leaves the values typed and ResultScript alone.
void TSeq_dlg::Prepare()
{
    // Without an importer the controls follow Dialect::Other, and the confirm methods return
    // without doing anything.
    const dbobjects::Dialect d
        = Importer ? dbobjects::dialectOf(*Importer) : dbobjects::Dialect::Other;
    PageControl1->setCurrentIndex(EditMode ? 1 : 0);
    if (EditMode)
        Label1->setText(SequenceName);
    const bool options = dbobjects::hasSequenceOptions(d);
    // Hiding does not reset the controls: Button4Click still reads their values and leaves it to
    // the builder to use what the dialect knows.
    for (QWidget* w : { static_cast<QWidget*>(cboCache), static_cast<QWidget*>(Cache),
             static_cast<QWidget*>(Min), static_cast<QWidget*>(Max),
             static_cast<QWidget*>(m_minLabel), static_cast<QWidget*>(m_maxLabel) })
        w->setVisible(options);
    // Firebird has no cycling sequences: the box is there, switched off.
    cicle->setVisible(options || d == dbobjects::Dialect::Firebird);
    cicle->setEnabled(dbobjects::hasSequenceCycle(d));
    const bool any = dbobjects::hasSequences(d);
    // The text is set in any case, but the label shows only when the dialect has no sequences;
    // both confirm buttons are off in the same case.
    Info->setVisible(!any);
    Info->setText(plat::txt("TSeq_dlg_NoSequences", "Questo database non ha sequenze."));
    Button4->setEnabled(any);
    Button1->setEnabled(any);
}

void TSeq_dlg::showEvent(QShowEvent* event)
{
    // Prepare runs on every show, not just the first, so a dialog shown again after a change of
    // EditMode or SequenceName presents the right page.
    QDialog::showEvent(event);
    Prepare();
}

void TSeq_dlg::Button4Click()
{
    // A name of blanks only counts as empty. The dialog stays open with the focus back in the
    // field.
    if (Edit1->text().trimmed().isEmpty()) {
        plat::Ui::instance().inform(plat::txt("TSeq_dlg_EnterName", "Enter name"));
        Edit1->setFocus();
        return;
    }
    if (!Importer)
        return;
    dbobjects::SequenceOptions o;
    // The name goes in trimmed, so " SEQ1 " is created as SEQ1.
    o.name = Edit1->text().trimmed();
    o.start = Start->value();
    o.increment = Incremento->value();
    // The size is passed even when the box is clear; useCache tells the builder whether it counts.
    o.useCache = cboCache->isChecked();
    o.cache = Cache->value();
    // Unlike the cache, the limits have no flag of their own: fields never touched pass their
    // starting 0 for both.
    o.minimum = Min->value();
    o.maximum = Max->value();
    // A tick counts only while the box is enabled, so one left from before Prepare switched it off
    // does not reach the statement.
    o.cycle = cicle->isChecked() && cicle->isEnabled();
    const dbobjects::Dialect d = dbobjects::dialectOf(*Importer);
    ResultScript = dbobjects::sequenceCreateScript(d, dbobjects::syntaxOf(*Importer), o);
    // An empty script means that there is nothing to run for this dialect, so the dialog stays
    // open instead of reporting success.
    if (!ResultScript.isEmpty())
        accept();
}

void TSeq_dlg::Button1Click()
{
    if (!Importer)
        return;
    // The name is used just as the opener gave it, without trimming or an empty check, because
    // this page only displays it.
    ResultScript = dbobjects::sequenceRestartScript(dbobjects::dialectOf(*Importer),
        dbobjects::syntaxOf(*Importer), SequenceName, SpinEdit1->value());
    // As when creating, the dialog is accepted only with a statement for the opener to run.
    if (!ResultScript.isEmpty())
        accept();
}
