#pragma once
// A spin box over 64-bit integers: QSpinBox holds an int, too small for a sequence's value.

#include <QAbstractSpinBox>

namespace plat {

class Int64SpinBox : public QAbstractSpinBox {
    Q_OBJECT

public:
    explicit Int64SpinBox(QWidget* parent = nullptr);

    qint64 value() const { return m_value; }
    void setValue(qint64 value);
    void setRange(qint64 minimum, qint64 maximum);
    qint64 minimum() const { return m_min; }
    qint64 maximum() const { return m_max; }

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

signals:
    void valueChanged(qint64 value);

protected:
    StepEnabled stepEnabled() const override;

private:
    void takeText();

    qint64 m_value = 0;
    qint64 m_min;
    qint64 m_max;
};

} // namespace plat
