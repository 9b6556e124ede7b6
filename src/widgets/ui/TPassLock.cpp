/*
 * Takes a password typed into two boxes, passes both texts to TPassLockCore and turns the result
 * into a warning, an accept or a reject. The dialog decides nothing about the lock itself: the
 * core supplies the button's caption at each show and the message for each result. The eye actions
 * change only how a box displays its text, never the text that Button1Click() reads.
 */
#include "widgets/ui/TPassLock.h"

#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/TPassLockCore.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

using plat::txt;

namespace {

// The eye of a password box: open while the text shows, struck through while it is hidden.
QIcon eyeIcon(bool shown, const QColor& colour)
{
    QPixmap pix(20, 20);
    // A new pixmap holds undefined pixels, so it must be cleared before drawing on it.
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.6));
    p.drawEllipse(QRectF(2.5, 5.5, 15, 9));
    p.setBrush(colour);
    p.drawEllipse(QPointF(10, 10), 2.2, 2.2);
    if (!shown)
        p.drawLine(QPointF(3.5, 16.5), QPointF(16.5, 3.5));
    return QIcon(pix);
}

} // namespace

TPassLock::TPassLock(TImportManager& project, QWidget* parent)
    : QDialog(parent)
    , m_core(std::make_unique<TPassLockCore>(project))
{
    setObjectName(QStringLiteral("TPassLock"));
    setWindowTitle(txt("TPassLock.Caption", "Password blocca modifiche"));
    Label1 = new QLabel(txt("TPassLock.Label1", "Password blocca modifiche"), this);
    Label2 = new QLabel(txt("TPassLock.Label2", "Conferma password"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    const QColor ink = palette().color(QPalette::WindowText);
    for (QLineEdit* e : { Edit1, Edit2 }) {
        e->setEchoMode(QLineEdit::Password);
        // The struck-through eye matches the hidden echo mode set just above; toggleShown() relies
        // on the two starting out in step.
        QAction* eye = e->addAction(eyeIcon(false, ink), QLineEdit::TrailingPosition);
        eye->setToolTip(txt("TPassLock.Eye", "Mostra o nasconde la password"));
        // The box and its action are captured by value, so each eye keeps acting on its own box
        // after the loop has ended.
        connect(eye, &QAction::triggered, this, [this, e, eye] { toggleShown(e, eye); });
        (e == Edit1 ? Eye1 : Eye2) = eye;
    }
    Button1 = new QPushButton(txt("TPassLock.Button1", "Conferma"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Enter in either box presses this button.
    Button1->setDefault(true);
    Button2 = new QPushButton(txt("TPassLock.Button2", "Annulla"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(Edit1, 1, 0);
    fields->addWidget(Label2, 2, 0);
    fields->addWidget(Edit2, 3, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addLayout(fields);
    root->addStretch();
    root->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    resize(472, 242);
}

// Needs the complete TPassLockCore to delete it, which the header only declares.
TPassLock::~TPassLock() = default;

void TPassLock::showEvent(QShowEvent* event)
{
    // Replaces the caption given in the constructor, and is asked for at each show because the
    // lock state may have changed since the last one.
    Button1->setText(m_core->ButtonCaption());
    QDialog::showEvent(event);
}

void TPassLock::toggleShown(QLineEdit* edit, QAction* eye)
{
    // The echo mode is itself the record of the state. A box in Password mode gives show = true,
    // so it turns to Normal and gets the open eye; the next click reverses both.
    const bool show = edit->echoMode() == QLineEdit::Password;
    edit->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
    eye->setIcon(eyeIcon(show, palette().color(QPalette::WindowText)));
}

void TPassLock::Button1Click()
{
    const TPassLockCore::Result result = m_core->Confirm(Edit1->text(), Edit2->text());
    const QString message = TPassLockCore::MessageText(result);
    // A result with a message keeps the window open with both texts still in place for another
    // try.
    if (!message.isEmpty()) {
        plat::Ui::instance().warn(message);
        return;
    }
    // Results without a message close the window, and only Done counts as OK.
    if (result == TPassLockCore::Result::Done)
        accept();
    else
        reject();
}
