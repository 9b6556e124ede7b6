/*
 * Builds a dialog with two stacked pages, one that asks for the current password and one that
 * takes a new password twice, and leaves the checks to m_core. showEvent picks the page;
 * Edit3Confirm hands the typed text to TryCurrent and either moves on to the new-password page or
 * disables the box until the m_pause timer calls EndPause. On the second page a change in either
 * box runs Edit1KeyUp, which sets whether Button1 can be pressed, and confirm closes the dialog
 * only when Apply succeeds.
 */
#include "connections/ui/TSetPassW.h"

#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "project/core/TSetPassWCore.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

using plat::txt;

namespace {

QLineEdit* passwordEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

TSetPassW::TSetPassW(TImportManager& project, QWidget* parent)
    : QDialog(parent)
    , m_core(std::make_unique<TSetPassWCore>(project))
{
    setObjectName(QStringLiteral("TSetPassW"));
    setWindowTitle(txt("TSetPassW.Caption", "Imposta Password"));

    auto* fields = new QWidget(this);
    Label1 = new QLabel(txt("TSetPassW.Label1", "Password"), fields);
    Edit1 = passwordEdit("Edit1", fields);
    Label2 = new QLabel(txt("TSetPassW.Label2", "Conferma password"), fields);
    Edit2 = passwordEdit("Edit2", fields);
    Button1 = new QPushButton(txt("TSetPassW.Button1", "Conferma"), fields);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Disabled until Edit1KeyUp has asked the core, so an empty pair cannot be confirmed before
    // the first check.
    Button1->setEnabled(false);
    Button2 = new QPushButton(txt("TSetPassW.Button2", "Annulla"), fields);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 1, 0);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Edit2, 3, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* fieldsLayout = new QVBoxLayout(fields);
    fieldsLayout->addLayout(grid);
    fieldsLayout->addStretch();
    fieldsLayout->addLayout(buttons);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label4 = new QLabel(txt("TSetPassW.Label4", "Modifica la password"), Panel1);
    QFont bold = Label4->font();
    bold.setBold(true);
    Label4->setFont(bold);
    Label3 = new QLabel(txt("TSetPassW.Label3", "Password"), Panel1);
    Edit3 = passwordEdit("Edit3", Panel1);
    Button3 = new QPushButton(txt("TSetPassW.Button3", "Sblocca"), Panel1);
    Button3->setObjectName(QStringLiteral("Button3"));
    Label5 = new QLabel(Panel1);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setWordWrap(true);
    auto* unlock = new QHBoxLayout;
    unlock->addWidget(Edit3, 1);
    unlock->addWidget(Button3);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->addWidget(Label4);
    panelLayout->addWidget(Label3);
    panelLayout->addLayout(unlock);
    panelLayout->addWidget(Label5);
    panelLayout->addStretch();

    // The layout is installed on the dialog itself because showEvent and Edit3Confirm fetch it
    // back through layout() with an unchecked cast. The fields page goes in first and so has index
    // 0, which Edit3Confirm relies on.
    auto* stack = new QStackedLayout(this);
    stack->setContentsMargins(4, 4, 4, 4);
    stack->addWidget(fields);
    stack->addWidget(Panel1);
    Panel1->hide();

    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    connect(m_pause, &QTimer::timeout, this, &TSetPassW::EndPause);
    connect(Edit3, &QLineEdit::returnPressed, this, &TSetPassW::Edit3Confirm);
    connect(Button3, &QPushButton::clicked, this, &TSetPassW::Edit3Confirm);
    // textChanged also reports pasted, cleared and programmatic changes, which key events would
    // miss.
    connect(Edit1, &QLineEdit::textChanged, this, &TSetPassW::Edit1KeyUp);
    connect(Edit2, &QLineEdit::textChanged, this, &TSetPassW::Edit1KeyUp);
    // No default button: the Enter that checks the current password must not go on to
    // confirm the boxes it opens. Enter in the confirmation box confirms.
    for (QPushButton* b : { Button1, Button2, Button3 })
        b->setAutoDefault(false);
    connect(Edit2, &QLineEdit::returnPressed, this, &TSetPassW::confirm);
    connect(Button1, &QPushButton::clicked, this, &TSetPassW::confirm);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    resize(360, 200);
}

// Defined here because TSetPassWCore is only forward-declared in the header, and unique_ptr needs
// the complete type to delete it.
TSetPassW::~TSetPassW() = default;

void TSetPassW::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The panel comes up only while a stored password exists and has not been unlocked. Otherwise
    // the stack stays on the page it already shows, which is the fields page at the first show.
    if (m_core->HasCurrent() && !m_core->Unlocked()) {
        auto* stack = static_cast<QStackedLayout*>(layout());
        stack->setCurrentWidget(Panel1);
        Edit3->setFocus();
    } else {
        Edit1->setFocus();
    }
    Edit1KeyUp();
}

void TSetPassW::Edit3Confirm()
{
    // This method is public, so it can be called while the box is disabled; the test keeps such a
    // call from counting as a try during the pause.
    if (!Edit3->isEnabled())
        return;
    const TSetPassWCore::Try result = m_core->TryCurrent(Edit3->text());
    if (result == TSetPassWCore::Try::Unlocked) {
        Edit3->clear();
        Label5->clear();
        static_cast<QStackedLayout*>(layout())->setCurrentIndex(0);
        Edit1->setFocus();
        // Unlocking changes neither box's text, so no textChanged arrives and the button has to be
        // refreshed by hand.
        Edit1KeyUp();
        return;
    }
    // A wrong or early try: the box rests until the pause is over.
    const qint64 wait = m_core->WaitMs();
    Edit3->selectAll();
    // The wait is rounded up to whole seconds: 3000 ms shows 3, 3001 ms shows 4, and a remainder
    // of 1 ms shows 1 rather than 0.
    Label5->setText(txt("TSetPassW.Wrong", "Password errata: nuovo tentativo tra %1 secondi")
                        .arg((wait + 999) / 1000));
    Edit3->setEnabled(false);
    Button3->setEnabled(false);
    m_pause->start(int(wait));
}

void TSetPassW::EndPause()
{
    // Stopping the timer matters when EndPause is called directly before the time is over: a later
    // timeout would otherwise clear the label and move the focus again.
    m_pause->stop();
    Edit3->setEnabled(true);
    Button3->setEnabled(true);
    Label5->clear();
    Edit3->setFocus();
}

void TSetPassW::Edit1KeyUp()
{
    Button1->setEnabled(m_core->CanConfirm(Edit1->text(), Edit2->text()));
}

void TSetPassW::confirm()
{
    // Enter in Edit2 arrives here without passing through Button1, so the enabled state of the
    // button is no guarantee. A false result from Apply leaves the dialog open with both texts in
    // place.
    if (m_core->Apply(Edit1->text(), Edit2->text()))
        accept();
}
