/*
 * Paints a rule's preview straight from the sample and Result, keeping no other state. SetVal
 * fixes the width from the sample; paintEvent then picks one of two painters by TipoAnteprima.
 * Result and TipoAnteprima are plain members, so changing them repaints nothing by itself.
 */
#include "rules/ui/TPreviewFormatText.h"

#include "platform/ui/LangText.h"
#include "rules/core/PreviewFormatCore.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

QFont fixedFont(bool bold)
{
    QFont f(QStringLiteral("Courier"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setBold(bold);
    return f;
}

QString resultCaption()
{
    return plat::txt("TPreviewFormatText_Result", "Result:");
}

} // namespace

TPreviewFormatText::TPreviewFormatText(QWidget* parent)
    : QWidget(parent)
{
    setMinimumHeight(60);
}

void TPreviewFormatText::SetVal(const QString& sample)
{
    m_caption = sample;
    const QFontMetrics fm(fixedFont(true));
    setMinimumWidth(fm.horizontalAdvance(sample + resultCaption()) + 40);
    resize(minimumWidth(), height());
}

void TPreviewFormatText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    if (TipoAnteprima == serie)
        PaintSerie(p);
    else
        PaintSottostringa(p);
}

void TPreviewFormatText::PaintSottostringa(QPainter& p)
{
    // With either text empty only the background stays, without ruler or caption.
    if (m_caption.isEmpty() || Result.isEmpty())
        return;
    const previewformat::Cut c = previewformat::cut(m_caption, Result);
    const QFont bold = fixedFont(true);
    const QFont plain = fixedFont(false);
    const QFontMetrics fb(bold);
    const QFontMetrics fp(plain);
    const int base = 25 + fb.ascent();
    p.setFont(bold);
    int x = 20;
    p.setPen(Qt::black);
    p.drawText(x, base, c.before);
    // The pieces are painted bold, so x must advance by bold widths or they would overlap or drift
    // apart.
    x += fb.horizontalAdvance(c.before);
    p.setPen(Qt::red);
    p.drawText(x, base, c.middle);
    x += fb.horizontalAdvance(c.middle);
    p.setPen(Qt::black);
    p.drawText(x, base, c.after);

    // The ruler: a mark and "1" over the first character, then every fifth position.
    p.setFont(plain);
    const int a = fp.horizontalAdvance(QLatin1Char('A'));
    auto mark = [&](int at, const QString& label) {
        // Half a character back puts the tick mid-character: with a = 8 the first character spans
        // 20 to 28, mark(28) draws at 24, and position 5 (mark at 60) draws at 56.
        p.fillRect(at - a / 2, 5, 1, 25, Qt::gray);
        p.setPen(Qt::black);
        p.drawText(at, 5 + fp.ascent(), label);
    };
    mark(a + 20, QStringLiteral("1"));
    const int k = previewformat::rulerMarks(width(), a);
    for (int i = 0; i < k; ++i)
        mark(20 + 5 * a * (i + 1), QString::number(5 * i + 5));

    const int y = fp.height() + 28 + fb.ascent();
    p.setPen(Qt::black);
    p.drawText(20, y, resultCaption());
    p.setFont(bold);
    p.setPen(Qt::red);
    // The caption was painted with the plain font, so the plain metrics place the result after it.
    p.drawText(fp.horizontalAdvance(resultCaption()) + 21, y, Result);
}

void TPreviewFormatText::PaintSerie(QPainter& p)
{
    QFont f(QStringLiteral("Arial"));
    p.setFont(f);
    const QFontMetrics fm(f);
    p.setPen(Qt::black);
    p.drawText(20, 15 + fm.ascent(), m_caption);
    const int y = fm.height() + 15 + fm.ascent();
    p.drawText(20, y, resultCaption());
    QFont b = f;
    b.setBold(true);
    p.setFont(b);
    p.setPen(Qt::red);
    p.drawText(fm.horizontalAdvance(resultCaption()) + 21, y, Result);
}
