/*
 * Builds one parameter row: a caption and, by row type, the editors that hold its value. SetParam
 * deletes the old widgets and makes new ones, so the editor pointers that are not null belong to
 * the current type; GetValue relies on this to know what to read and falls back on the stored
 * value for a read-only row. Choosing another type in the caption's menu goes through SetParam
 * again with the value just read. An event filter opens that menu and ties the keys to the confirm
 * button.
 */
#include "query/ui/TPanelQV.h"

#include "platform/rtl/FormatSettings.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimeEdit>

using paramrows::RowType;

namespace {

// The Float edit: digits, one decimal separator of the locale and a sign; a "." typed
// becomes the locale's separator.
class FloatEdit : public QLineEdit {
public:
    explicit FloatEdit(QWidget* parent)
        : QLineEdit(parent)
    {
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        const QChar sep = plat::formatSettings().decimalSeparator;
        const QString t = e->text();
        if (t.size() == 1 && (t.at(0) == u'.' || t.at(0) == u',') && t.at(0) != sep) {
            // Point and comma both serve as the decimal key: where the separator is a comma,
            // typing 3.5 gives 3,5. insert() still asks the validator, so a second separator is
            // refused.
            insert(QString(sep));
            return;
        }
        // Any other character that cannot stand in a number is not taken; editing keys
        // (Backspace, the arrows, a paste) go on as in any edit.
        if (t.size() == 1 && t.at(0).isPrint() && !t.at(0).isDigit() && t.at(0) != sep
            && t.at(0) != u'-' && t.at(0) != u'+') {
            e->accept();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
};

} // namespace

TPanelQV::TPanelQV(QPushButton* confirm, QWidget* parent, bool focus)
    : QWidget(parent)
    , m_confirm(confirm)
    , m_focus(focus)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(5);
}

void TPanelQV::clearEditors()
{
    for (QWidget* w : { static_cast<QWidget*>(Caption), static_cast<QWidget*>(Edit),
             static_cast<QWidget*>(DatePicker), static_cast<QWidget*>(TimePicker),
             static_cast<QWidget*>(Check), static_cast<QWidget*>(ReadOnlyValue) })
        delete w;
    // The pointers have to be null again, as GetValue picks the editor by which of them is set.
    Caption = nullptr;
    Edit = nullptr;
    DatePicker = nullptr;
    TimePicker = nullptr;
    Check = nullptr;
    ReadOnlyValue = nullptr;
}

void TPanelQV::watch(QWidget* editor)
{
    // The filter is how keys typed in the editor reach the confirm button. With m_focus, the last
    // editor watched keeps the focus, which is the time picker in a DateTime row.
    editor->installEventFilter(this);
    if (m_focus)
        editor->setFocus();
}

void TPanelQV::SetParam(
    RowType type, const QString& name, bool readOnly, int height, const QVariant& value)
{
    clearEditors();
    m_type = type;
    // The type menu passes m_name itself as name, so m_name must not be emptied before this line.
    m_name = name;
    m_value = value;
    m_height = height;
    m_readOnly = readOnly;
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    Caption = new QLabel(name + QLatin1Char(' ') + paramrows::captionSuffix(type), this);
    Caption->setObjectName(QStringLiteral("Caption"));
    Caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Caption->setMinimumWidth(150);
    Caption->setCursor(Qt::PointingHandCursor);
    Caption->setToolTip(name);
    layout->addWidget(Caption);
    setMinimumHeight(height);
    const plat::FormatSettings& fs = plat::formatSettings();
    if (readOnly) {
        ReadOnlyValue = new QLabel(paramrows::displayText(type, value, fs), this);
        ReadOnlyValue->setObjectName(QStringLiteral("Value"));
        ReadOnlyValue->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(ReadOnlyValue, 1);
        // A read-only row ends here, without menu, filter or editor, and GetValue gives back
        // m_value.
        return;
    }
    Caption->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Caption, &QLabel::customContextMenuRequested, this,
        [this](const QPoint& p) { showTypeMenu(Caption->mapToGlobal(p)); });
    Caption->installEventFilter(this);
    const QVariant start = paramrows::editorValue(type, value, fs);
    switch (type) {
    case RowType::Date:
    case RowType::Time:
    case RowType::DateTime: {
        // Read once, so that the date and the time of a row without a start value come from the
        // same moment, even around midnight.
        const QDateTime now = QDateTime::currentDateTime();
        // Date makes the first picker, Time the second and DateTime both.
        if (type != RowType::Time) {
            DatePicker = new QDateEdit(this);
            DatePicker->setObjectName(QStringLiteral("DatePicker"));
            DatePicker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            DatePicker->setCalendarPopup(true);
            DatePicker->setDate(start.isValid()
                    ? (type == RowType::Date ? start.toDate() : start.toDateTime().date())
                    : now.date());
            layout->addWidget(DatePicker);
            watch(DatePicker);
        }
        if (type != RowType::Date) {
            TimePicker = new QTimeEdit(this);
            TimePicker->setObjectName(QStringLiteral("TimePicker"));
            TimePicker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
            TimePicker->setTime(start.isValid()
                    ? (type == RowType::Time ? start.toTime() : start.toDateTime().time())
                    : now.time());
            layout->addWidget(TimePicker);
            watch(TimePicker);
        }
        layout->addStretch(1);
        break;
    }
    case RowType::Bool:
        Check = new QCheckBox(name, this);
        Check->setObjectName(QStringLiteral("Check"));
        Check->setChecked(start.toBool());
        layout->addWidget(Check, 1);
        watch(Check);
        break;
    default: {
        Edit = type == RowType::Float ? new FloatEdit(this) : new QLineEdit(this);
        Edit->setObjectName(QStringLiteral("Edit"));
        Edit->setText(start.toString());
        // The pattern also lets through an empty text and a lone minus, since both occur while a
        // number is being typed.
        if (type == RowType::Integer)
            Edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("^-?\\d*$")), Edit));
        else if (type == RowType::Float) {
            // Escaped because a point would otherwise stand for any character. With a comma as
            // separator the pattern takes 12,5 and -,5 but not 1,2,3.
            const QString sep = QRegularExpression::escape(QString(fs.decimalSeparator));
            Edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("^-?\\d*(%1\\d*)?$").arg(sep)), Edit));
        }
        layout->addWidget(Edit, 1);
        watch(Edit);
        break;
    }
    }
}

void TPanelQV::showTypeMenu(const QPoint& at)
{
    if (m_readOnly)
        return;
    if (!m_menu) {
        // The menu belongs to the panel and not to Caption, because SetParam deletes Caption while
        // the menu's action is still running.
        m_menu = new QMenu(this);
        m_menu->setObjectName(QStringLiteral("TypeMenu"));
        // Position i in this list is cast to RowType, so the names have to come in the order of
        // the enum.
        const QStringList names = paramrows::typeNames();
        for (int i = 0; i < names.size(); ++i)
            m_menu->addAction(names.at(i), this, [this, i] {
                // Read before SetParam deletes the editor that holds it.
                const QVariant keep = GetValue();
                SetParam(RowType(i), m_name, false, m_height, keep);
            });
    }
    m_menu->popup(at);
}

bool TPanelQV::eventFilter(QObject* watched, QEvent* event)
{
    // A left click opens the menu just while the row has no value; after that the context menu is
    // the way to it. The event is passed on in both cases.
    if (watched == Caption && event->type() == QEvent::MouseButtonPress && !HasValue()) {
        const auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton)
            showTypeMenu(me->globalPosition().toPoint());
        return false;
    }
    if (event->type() == QEvent::KeyPress && m_confirm) {
        const auto* ke = static_cast<QKeyEvent*>(event);
        m_confirm->setVisible(true);
        // Enter is swallowed after the click, so the editor does not act on it as well.
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            m_confirm->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TPanelQV::HasValue() const
{
    return paramrows::hasValue(row());
}

QVariant TPanelQV::GetValue() const
{
    if (Edit)
        return Edit->text();
    if (Check)
        return Check->isChecked();
    // Both pickers have to be tested before each one alone, or a DateTime row would lose its time.
    if (DatePicker && TimePicker)
        return QDateTime(DatePicker->date(), TimePicker->time());
    if (DatePicker)
        return DatePicker->date();
    if (TimePicker)
        return TimePicker->time();
    return m_value;
}

QString TPanelQV::GetValueText() const
{
    return paramrows::displayText(m_type, GetValue(), plat::formatSettings());
}

paramrows::Row TPanelQV::row() const
{
    paramrows::Row r;
    r.name = m_name;
    r.type = m_type;
    // Taken from a property on the widget; if none was set, toInt gives 0.
    r.index = property("index").toInt();
    r.value = GetValue();
    return r;
}
