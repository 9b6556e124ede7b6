/*
 * Keeps a 64-bit value beside the text of the line edit. Typing changes the value only while the
 * text is a number within range; steps and setValue() clamp it and rewrite the text. When editing
 * ends, the text is set back to the value held.
 */
#include "platform/widgets/Int64SpinBox.h"

#include <QLineEdit>

#include <algorithm>
#include <limits>

namespace plat {

Int64SpinBox::Int64SpinBox(QWidget* parent)
    : QAbstractSpinBox(parent)
    , m_min(std::numeric_limits<qint64>::min())
    , m_max(std::numeric_limits<qint64>::max())
{
    lineEdit()->setText(QStringLiteral("0"));
    // textEdited comes only from the user's typing, so the setText() calls here do not return to
    // takeText().
    connect(lineEdit(), &QLineEdit::textEdited, this, &Int64SpinBox::takeText);
    connect(this, &QAbstractSpinBox::editingFinished, this,
        [this] { lineEdit()->setText(QString::number(m_value)); });
}

void Int64SpinBox::setValue(qint64 value)
{
    value = std::clamp(value, m_min, m_max);
    const bool changed = value != m_value;
    m_value = value;
    // Rewriting equal text would move the cursor.
    if (lineEdit()->text() != QString::number(value))
        lineEdit()->setText(QString::number(value));
    if (changed)
        emit valueChanged(value);
}

void Int64SpinBox::setRange(qint64 minimum, qint64 maximum)
{
    m_min = minimum;
    // A maximum below the minimum is raised to it, as std::clamp needs.
    m_max = std::max(minimum, maximum);
    setValue(m_value);
}

void Int64SpinBox::takeText()
{
    bool ok = false;
    const qint64 v = lineEdit()->text().trimmed().toLongLong(&ok);
    if (ok && v >= m_min && v <= m_max && v != m_value) {
        m_value = v;
        emit valueChanged(v);
    }
}

void Int64SpinBox::stepBy(int steps)
{
    // Saturating: a step past either end stops there.
    qint64 v = m_value;
    // Compares before adding: at 8 with maximum 10, a step of 5 finds 8 > 5 and gives 10.
    if (steps > 0)
        v = v > m_max - steps ? m_max : v + steps;
    else if (steps < 0)
        v = v < m_min - steps ? m_min : v + steps;
    setValue(v);
    selectAll();
}

QValidator::State Int64SpinBox::validate(QString& input, int&) const
{
    const QString t = input.trimmed();
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+"))
        return QValidator::Intermediate;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok)
        return QValidator::Invalid;
    // Out of range is still Intermediate: with minimum 10, typing 15 passes through 1.
    return v >= m_min && v <= m_max ? QValidator::Acceptable : QValidator::Intermediate;
}

void Int64SpinBox::fixup(QString& input) const
{
    input = QString::number(m_value);
}

QAbstractSpinBox::StepEnabled Int64SpinBox::stepEnabled() const
{
    StepEnabled e = StepNone;
    if (m_value > m_min)
        e |= StepDownEnabled;
    if (m_value < m_max)
        e |= StepUpEnabled;
    return e;
}

} // namespace plat
