/*
 * Draws the label in link style and opens its address on a left click. The constructors set font,
 * colour and hand cursor; the enter and leave events swap the look through setLook while hovering
 * is on.
 */
#include "web/ui/TWbLabel.h"

#include "platform/sys/Process.h"

#include <QMouseEvent>

TWbLabel::TWbLabel(QWidget* parent)
    : QLabel(parent)
{
    QFont f = font();
    f.setPointSize(10);
    setFont(f);
    setLook(true, NormalFontColor);
    setCursor(Qt::PointingHandCursor);
}

TWbLabel::TWbLabel(const QString& caption, const QString& link, TURLType type, QWidget* parent)
    : TWbLabel(parent)
{
    setText(caption);
    Link = link;
    LinkTyp = type;
    setToolTip(target());
}

void TWbLabel::setLook(bool underline, const QColor& colour)
{
    QFont f = font();
    f.setUnderline(underline);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

void TWbLabel::SetHover(bool hover)
{
    m_hover = hover;
    QFont f = font();
    f.setUnderline(!hover);
    setFont(f);
}

QString TWbLabel::target() const
{
    // weblink::target gets the link by pointer. A copy goes in here, so this const query leaves
    // Link alone, while Execute passes Link itself.
    QString link = Link;
    return weblink::target(LinkTyp, &link, weblink::defaultSite());
}

bool TWbLabel::Execute()
{
    const QString address = weblink::target(LinkTyp, &Link, weblink::defaultSite());
    return !address.isEmpty() && plat::Process::openDocument(address);
}

void TWbLabel::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    // A release outside the label does not open the link, so dragging away cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        Execute();
}

void TWbLabel::enterEvent(QEnterEvent* e)
{
    QLabel::enterEvent(e);
    if (m_hover)
        setLook(false, ActiveFontColor);
}

void TWbLabel::leaveEvent(QEvent* e)
{
    QLabel::leaveEvent(e);
    if (m_hover)
        setLook(true, NormalFontColor);
}
