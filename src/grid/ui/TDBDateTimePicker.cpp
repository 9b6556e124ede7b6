/*
 * Edits a nullable date or time in a QDateTimeEdit and keeps it in step with a field through a
 * TFieldDataLink. Data comes in through DataChange, which sets the editor under m_loading so that
 * it does not count as an edit. A user's change goes through changed(), which asks the link for
 * edit state, and UpdateData later writes the value to the field. Since the editor cannot hold an
 * empty value, one reserved moment for each kind stands for null, and the loading, saving and
 * focus code all test for it.
 */
#include "grid/ui/TDBDateTimePicker.h"

#include "grid/core/TFieldDataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/DatePicker.h"

#include <QKeyEvent>

namespace {

// The value that stands for "no date": below every date a field holds in practice, and
// not the day 0 of the old numeric dates, which is a real date.
const QDateTime& pickerNullValue()
{
    static const QDateTime v(QDate(100, 1, 1), QTime(0, 0));
    return v;
}

const QDateTime& pickerMaxValue()
{
    static const QDateTime v(QDate(9999, 12, 31), QTime(23, 59, 59, 999));
    return v;
}

// The day a time of a field without a date stands on.
const QDate pickerZeroDay(1899, 12, 30);

// A time picker holds its time on one day of its own (the editor cannot move the day), and
// the first moment of the day before is its empty value.
const QDate timePickerDay(2000, 1, 1);

// Empty is 31 December 1999 at 00:00 and real times run through 1 January 2000, so midnight, 00:00
// on 1 January, stays distinct from no time.
const QDateTime& timePickerNull()
{
    static const QDateTime v(timePickerDay.addDays(-1), QTime(0, 0));
    return v;
}

const QDateTime& timePickerMax()
{
    static const QDateTime v(timePickerDay, QTime(23, 59, 59, 999));
    return v;
}

} // namespace

TDBDateTimePicker::TDBDateTimePicker(QWidget* parent, Kind kind)
    : QDateTimeEdit(parent)
    , m_kind(kind)
    , m_link(new TFieldDataLink)
{
    setTimeSpec(Qt::LocalTime);
    setDisplayFormat(kind == dtkDate ? QStringLiteral("dd-MM-yyyy") : QStringLiteral("HH:mm"));
    if (kind == dtkDate)
        setDateTimeRange(pickerNullValue(), pickerMaxValue());
    else
        setDateTimeRange(timePickerNull(), timePickerMax());
    // Qt shows the special text only when the value equals the minimum, which is why each range
    // starts at the null value. The text is a space because an empty one would switch the feature
    // off.
    setSpecialValueText(QStringLiteral(" "));
    setCalendarPopup(kind == dtkDate);
    plat::speakInterfaceLanguage(*this);
    showNull();
    m_link->OnDataChange = [this] { DataChange(); };
    m_link->OnUpdateData = [this] { UpdateData(); };
    // Both programmatic loads and user edits raise this signal; m_loading tells them apart.
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_loading)
            changed();
    });
}

TDBDateTimePicker::~TDBDateTimePicker()
{
    // The handlers capture this, so they are detached before the link is deleted and cannot run on
    // a half-destroyed picker.
    m_link->OnDataChange = nullptr;
    m_link->OnUpdateData = nullptr;
    delete m_link;
}

TDataSource* TDBDateTimePicker::DataSource() const
{
    return m_link->DataSource();
}

void TDBDateTimePicker::SetDataSource(TDataSource* source)
{
    m_link->SetDataSource(source);
}

QString TDBDateTimePicker::DataField() const
{
    return m_link->FieldName();
}

void TDBDateTimePicker::SetDataField(const QString& name)
{
    m_link->SetFieldName(name);
}

plat::Field* TDBDateTimePicker::GetField() const
{
    return m_link->GetField();
}

void TDBDateTimePicker::SetReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

const QDateTime& TDBDateTimePicker::nullValue() const
{
    return m_kind == dtkDate ? pickerNullValue() : timePickerNull();
}

bool TDBDateTimePicker::DateIsNull() const
{
    return dateTime() == nullValue();
}

// Empties the picker silently, whereas SetNull leaves m_loading alone and so counts as an edit.
void TDBDateTimePicker::showNull()
{
    m_loading = true;
    setDateTime(nullValue());
    m_loading = false;
}

void TDBDateTimePicker::SetNull()
{
    setDateTime(nullValue());
}

void TDBDateTimePicker::SetDateTimeJumpMinMax(const QDateTime& value)
{
    // Only the time of day is kept, moved to the picker's own day: 30 December 1899 14:30 becomes
    // 1 January 2000 14:30.
    if (m_kind == dtkTime) {
        setDateTimeRange(timePickerNull(), timePickerMax());
        setDateTime(QDateTime(timePickerDay, value.time()));
        return;
    }
    if (value < minimumDateTime())
        setMinimumDateTime(value);
    if (value > maximumDateTime())
        setMaximumDateTime(value);
    setDateTime(value);
}

void TDBDateTimePicker::DataChange()
{
    const plat::Field* f = m_link->GetField();
    m_loading = true;
    // The guard clears the flag on each way out, including an exception, since a flag left set
    // would make later user edits go unnoticed.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done { m_loading };
    if (!f || !m_link->HasRecord() || f->IsNull()) {
        setDateTime(nullValue());
        return;
    }
    switch (f->Kind()) {
    case plat::ValueKind::Date:
        SetDateTimeJumpMinMax(QDateTime(f->AsDate(), QTime(0, 0)));
        break;
    case plat::ValueKind::Time:
        SetDateTimeJumpMinMax(QDateTime(pickerZeroDay, f->AsTime()));
        break;
    default:
        SetDateTimeJumpMinMax(f->AsDateTime());
        break;
    }
}

void TDBDateTimePicker::UpdateData()
{
    plat::Field* f = m_link->GetField();
    if (!f)
        return;
    if (DateIsNull()) {
        f->Clear();
        return;
    }
    const QDateTime v = dateTime();
    switch (f->Kind()) {
    case plat::ValueKind::Date:
        f->setAsDate(v.date());
        break;
    case plat::ValueKind::Time:
        f->setAsTime(v.time());
        break;
    default: {
        // Only the half this picker edits is replaced. With 5 March 14:30 in the field, a date
        // picker at 7 March writes 7 March 14:30, and a time picker at 09:15 writes 5 March 09:15.
        // A null field supplies midnight or the zero day instead.
        const QDateTime old = f->IsNull() ? QDateTime() : f->AsDateTime();
        if (m_kind == dtkDate)
            f->setAsDateTime(QDateTime(v.date(), old.isValid() ? old.time() : QTime(0, 0)));
        else
            f->setAsDateTime(QDateTime(old.isValid() ? old.date() : pickerZeroDay, v.time()));
        break;
    }
    }
}

void TDBDateTimePicker::changed()
{
    if (m_link->Edit())
        m_link->Modify();
    else
        m_link->Reset();
}

// A picker without a data source is freely editable unless read-only.
bool TDBDateTimePicker::inputAllowed() const
{
    if (m_readOnly)
        return false;
    return !m_link->DataSource() || m_link->CanModify();
}

bool TDBDateTimePicker::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Blocked input is stopped here, ahead of the specific handlers, and marked accepted so
        // that it does not pass on to the parent widget.
        if (!inputAllowed()) {
            e->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QDateTimeEdit::event(e);
}

void TDBDateTimePicker::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier) {
        SetNull();
        return;
    }
    QDateTimeEdit::keyPressEvent(e);
}

void TDBDateTimePicker::focusInEvent(QFocusEvent* e)
{
    // The suggested start is set under m_loading, so the link is not marked as modified and merely
    // visiting the field changes nothing.
    if (m_link->DataSource() && DateIsNull() && inputAllowed()) {
        m_loading = true;
        setDateTime(
            QDateTime(m_kind == dtkDate ? QDate::currentDate() : timePickerDay, QTime(0, 0)));
        m_loading = false;
    }
    QDateTimeEdit::focusInEvent(e);
}

void TDBDateTimePicker::focusOutEvent(QFocusEvent* e)
{
    try {
        // An unmodified picker is reset to the field first, which discards the date suggested on
        // focus before UpdateRecord could write it.
        if (m_link->DataSource() && !m_link->Modified())
            m_link->Reset();
        m_link->UpdateRecord();
    } catch (const plat::Error& err) {
        // When the value cannot be stored, focus returns to the picker and the base handler is
        // skipped, so the user can correct the entry.
        setFocus();
        plat::Ui::instance().error(err.message());
        return;
    }
    QDateTimeEdit::focusOutEvent(e);
}
