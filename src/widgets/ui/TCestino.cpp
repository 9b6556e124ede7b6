/*
 * Draws a bin that takes rules dropped from the rule list and plays a lid animation after a
 * deletion. A drop asks the source list to delete its current item, and success starts a timer
 * whose ticks step the frame number; painting derives the lid's angle from that number alone.
 */
#include "widgets/ui/TCestino.h"

#include "platform/widgets/ListDrag.h"
#include "widgets/core/TListBoxRegole.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPainter>
#include <QTimer>
#include <QtMath>

TCestino::TCestino(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Cestino1"));
    setFixedSize(38, 65);
    setAcceptDrops(true);
}

bool TCestino::animating() const
{
    return m_timer && m_timer->isActive();
}

void TCestino::PaintCestino(bool open)
{
    if (!open) {
        m_frame = 11;
        update();
        return;
    }
    // Counting from 0 again lets a second deletion restart a running animation; the timer is
    // created and connected just once.
    m_counter = 0;
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(100);
        connect(m_timer, &QTimer::timeout, this, &TCestino::TimerTick);
    }
    m_timer->start();
}

void TCestino::TimerTick()
{
    m_frame = m_counter;
    update();
    ++m_counter;
    // The first tick shows frame 0 and the twelfth frame 11; the counter is then 12 and the timer
    // stops with the lid closed.
    if (m_counter > 11)
        m_timer->stop();
}

void TCestino::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), ColorSfondo.isValid() ? ColorSfondo : palette().window().color());
    // The picture stands 38 wide, centred, at the bottom of the control.
    const QRectF pic((width() - 38) / 2, height() - 65, 38, 65);
    const QColor line = palette().windowText().color();
    p.setPen(QPen(line, 1.5));
    const QRectF body(pic.left() + 7, pic.top() + 22, 24, 38);
    p.drawRoundedRect(body, 2, 2);
    for (int i = 1; i <= 3; ++i) {
        const qreal x = body.left() + i * body.width() / 4;
        p.drawLine(QPointF(x, body.top() + 5), QPointF(x, body.bottom() - 5));
    }
    // The lid opens to 60 degrees at the middle of the animation and closes again.
    const qreal phase = m_frame >= 11 ? 0.0 : qSin(M_PI * m_frame / 11.0);
    p.save();
    p.translate(body.left() - 2, body.top() - 3);
    // The origin is now the lid's left end, which acts as the hinge; a negative angle lifts the
    // right end. Frame 5 gives about 59 degrees.
    p.rotate(-60.0 * phase);
    p.drawRect(QRectF(0, -3, body.width() + 4, 3));
    p.drawRect(QRectF(body.width() / 2 - 3, -6, 10, 3));
    p.restore();
}

void TCestino::dragEnterEvent(QDragEnterEvent* event)
{
    event->acceptProposedAction();
}

void TCestino::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
}

void TCestino::dropEvent(QDropEvent* event)
{
    QObject* source = nullptr;
    // Only the rule list reacts to a drop on the bin.
    if (listdrag::read(event->mimeData(), &source) == listdrag::Role::Rule) {
        auto* rules = qobject_cast<TListBoxRegole*>(source);
        // Plain accept() keeps the copy action set here; acceptProposedAction() would put the
        // proposed one back.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        if (rules && rules->GetItemIndex() >= 0 && rules->DeleteItem(rules->GetItemIndex()))
            PaintCestino(true);
        return;
    }
    event->ignore();
}
