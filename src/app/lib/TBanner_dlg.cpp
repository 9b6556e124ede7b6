/*
 * Draws the start-up splash in code, without an image file: the constructor fixes the size and
 * places the caption, paintEvent puts a vertical gradient and two centred lines behind it, and
 * showEvent gets the window painted and starts the closing timer.
 */
#include "app/lib/TBanner_dlg.h"
#include "platform/ui/LangText.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

TBanner_dlg::TBanner_dlg(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen)
{
    setObjectName(QStringLiteral("TBanner_dlg"));
    setFixedSize(560, 386);
    Label1 = new QLabel(plat::txt("TBanner_dlg_Caricamento", "Caricamento.."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    QFont f = Label1->font();
    f.setPointSize(f.pointSize() + 2);
    Label1->setFont(f);
    Label1->adjustSize();
    // adjustSize must have run, because the label's height is used here: a label 20 high lands at
    // 386 - 20 - 20 = 346.
    Label1->move(24, height() - Label1->height() - 20);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TBanner_dlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(0x1f, 0x3a, 0x5f));
    sky.setColorAt(1, QColor(0x0b, 0x16, 0x26));
    p.fillRect(rect(), sky);
    p.setPen(QColor(0x9d, 0xc4, 0xff));
    QFont title = font();
    title.setPointSize(30);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(0, 110, width(), 60), Qt::AlignHCenter, QStringLiteral("Calpurna"));
    QFont sub = font();
    sub.setPointSize(12);
    p.setFont(sub);
    p.setPen(QColor(0xd6, 0xe4, 0xf5));
    p.drawText(QRect(0, 178, width(), 30), Qt::AlignHCenter,
        plat::txt("TBanner_dlg_Subtitle", "Importazione dati e SQL"));
}

void TBanner_dlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Handles pending events at once, so the splash can paint even if the caller goes on with long
    // work. Other queued handlers may run here too.
    QCoreApplication::processEvents();
    // Never left on the screen: at the latest after 50 seconds it goes by itself.
    QTimer::singleShot(50000, this, [this] { done(QDialog::Accepted); });
}
