/*
 * Builds an entry form for the current record of a data set: one row per visible field, with an
 * editor chosen by the field's type. The editors and the navigator share one data source,
 * m_source, attached to the caller's data set, which must outlive the form. CreaControlli lays the
 * rows out once, in the constructor. Button2Click copies the record, close1 posts pending changes
 * before closing, and reject cancels them.
 */
#include "grid/ui/TModulGridDB.h"

#include "grid/core/TFieldDataLink.h"
#include "grid/ui/DBControls.h"
#include "grid/ui/TDBDateTimePicker.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {

enum class EditorKind { Text, Integer, Decimal, Check, Date, DateTime, Memo, None };

// Chooses the editor by type. ftTime counts as DateTime and so gets a date and a time picker. A
// type not listed gives None, and CreaControlli leaves that field off the form.
EditorKind editorKindOf(plat::FieldType t)
{
    using plat::FieldType;
    switch (t) {
    case FieldType::ftString:
    case FieldType::ftFixedChar:
    case FieldType::ftWideString:
    case FieldType::ftFixedWideChar:
        return EditorKind::Text;
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftAutoInc:
    case FieldType::ftLargeint:
    case FieldType::ftShortint:
    case FieldType::ftWord:
    case FieldType::ftLongWord:
        return EditorKind::Integer;
    case FieldType::ftSingle:
    case FieldType::ftFloat:
    case FieldType::ftCurrency:
    case FieldType::ftBCD:
    case FieldType::ftADT:
    case FieldType::ftFMTBcd:
        return EditorKind::Decimal;
    case FieldType::ftBoolean:
        return EditorKind::Check;
    case FieldType::ftDate:
        return EditorKind::Date;
    case FieldType::ftTime:
    case FieldType::ftDateTime:
    case FieldType::ftTimeStamp:
    case FieldType::ftOraTimeStamp:
        return EditorKind::DateTime;
    case FieldType::ftMemo:
    case FieldType::ftFmtMemo:
    case FieldType::ftWideMemo:
        return EditorKind::Memo;
    default:
        return EditorKind::None;
    }
}

// Pixels. Editors start at 155 and, inside a form of 841 with 50 kept free on the right, may be at
// most 841 - 155 - 50 = 636 wide.
constexpr int kEditorLeft = 155;
constexpr int kRightMargin = 50;
constexpr int kFormWidth = 841;

} // namespace

TModulGridDB::TModulGridDB(plat::DataSet& dataSet, QWidget* parent)
    : QDialog(parent)
    , m_dataSet(dataSet)
    , m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("ModulGridDB"));
    setWindowTitle(plat::txt("TModulGridDB.Caption", "Append/Edit Record"));
    // At least 8 points; pointSize() is -1 for a font set in pixels, which also ends up as 8. The
    // font must be set before CreaControlli, which measures it to size the editors.
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(std::max(8, font().pointSize()));
    setFont(f);

    auto* panel2 = new QWidget(this);
    panel2->setFixedHeight(41);
    DBNavigator1 = new TDBNavigator(panel2);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setGeometry(6, 6, 324, 30);
    Button2 = new QPushButton(plat::txt("TModulGridDB.Button2", "Duplica"), panel2);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(470, 10, 115, 25);
    // Dialog buttons are auto-default unless told otherwise, and Enter in an editor could then
    // press this one and duplicate the record.
    Button2->setAutoDefault(false);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // The body keeps the size CreaControlli gives it, and the area scrolls when that is larger
    // than the view.
    ScrollBox1->setWidgetResizable(false);
    m_body = new QWidget;
    ScrollBox1->setWidget(m_body);

    auto* panel1 = new QWidget(this);
    panel1->setFixedHeight(41);
    Button1 = new QPushButton(plat::txt("TModulGridDB.Button1", "Chiudi"), panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(666, 9, 123, 25);
    Button1->setAutoDefault(false);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(panel2);
    top->addWidget(ScrollBox1, 1);
    top->addWidget(panel1);
    resize(kFormWidth, 456);

    m_source->SetDataSet(&m_dataSet);
    DBNavigator1->SetDataSource(m_source.get());
    // Comes after the widgets above because it fills m_body and ends the tab order with
    // DBNavigator1 and Button1.
    CreaControlli();
    connect(Button2, &QPushButton::clicked, this, &TModulGridDB::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TModulGridDB::close1);
}

// The scroll area owns m_body, so deleting it takes the editors along. Left to the base class,
// they would be deleted only after m_source, a member, is already gone.
TModulGridDB::~TModulGridDB()
{
    // The editors' links go before the data source they are attached to.
    delete ScrollBox1;
    ScrollBox1 = nullptr;
}

// Walks the fields in data set order, with y as the top of the next row and right as the furthest
// edge reached so far. Each visible field gets an editor bound to m_source by field name, and the
// editors are chained into the tab order as they are made.
void TModulGridDB::CreaControlli()
{
    const QFontMetrics fm(font());
    const int w = fm.horizontalAdvance(QLatin1Char('F'));
    const int maxWidth = kFormWidth - kEditorLeft - kRightMargin;
    int y = 10;
    int t = 0;
    int right = kEditorLeft;
    QWidget* previous = nullptr;
    auto chain = [&](QWidget* editor) {
        editor->setFocusPolicy(Qt::StrongFocus);
        if (previous)
            QWidget::setTabOrder(previous, editor);
        previous = editor;
    };
    for (plat::Field* field : m_dataSet.Fields()) {
        if (!field->Visible())
            continue;
        const QString name = field->FieldName();
        const EditorKind kind = editorKindOf(field->DataType());
        // Spans from 4 to 150, right-aligned, which leaves 5 pixels before the editor column at
        // 155.
        auto label = [&] {
            auto* l = new QLabel(name, m_body);
            l->setObjectName(QStringLiteral("Label_") + name);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            l->setGeometry(4, y + 3, kEditorLeft - 5 - 4, fm.height());
        };
        QWidget* first = nullptr;
        switch (kind) {
        case EditorKind::Text:
        case EditorKind::Integer:
        case EditorKind::Decimal: {
            label();
            auto* e = new TDBEdit(m_body);
            int width = 10 * w;
            // Room for Size() characters, with an unset size counted as 1 and the cap at maxWidth.
            // With w = 7, size 20 gives 20 * 13 = 260, while size 100 gives 1300 and is cut to
            // 636.
            if (kind == EditorKind::Text)
                width = std::min(std::max(field->Size(), 1) * (w + 6), maxWidth);
            else if (kind == EditorKind::Integer) {
                width = 10 * w + 60;
                e->keyFilter = TDBEdit::kfInteger;
            } else {
                e->keyFilter = TDBEdit::kfDecimal;
            }
            e->setGeometry(kEditorLeft, y, width, e->sizeHint().height());
            e->Bind(m_source.get(), name);
            first = e;
            break;
        }
        case EditorKind::Check: {
            // The box carries the field name as its own caption, so no separate label is made and
            // Label() finds none.
            auto* c = new TDBCheckBox(name, m_body);
            c->move(kEditorLeft, y + 3);
            c->resize(c->sizeHint());
            c->Bind(m_source.get(), name);
            first = c;
            break;
        }
        case EditorKind::Date:
        case EditorKind::DateTime: {
            label();
            auto* d = new TDBDateTimePicker(m_body, TDBDateTimePicker::dtkDate);
            // One height for both pickers, so date and time line up.
            const int h = d->sizeHint().height();
            d->setGeometry(kEditorLeft, y, std::max(20 * w, d->sizeHint().width()), h);
            d->SetDataSource(m_source.get());
            d->SetDataField(name);
            first = d;
            if (kind == EditorKind::DateTime) {
                auto* tm = new TDBDateTimePicker(m_body, TDBDateTimePicker::dtkTime);
                tm->setObjectName(name + QStringLiteral("_time"));
                // right() is the last pixel inside the date picker, so + 1 steps past it and + 5
                // is the gap.
                tm->setGeometry(
                    d->geometry().right() + 1 + 5, y, std::max(15 * w, tm->sizeHint().width()), h);
                tm->SetDataSource(m_source.get());
                tm->SetDataField(name);
                right = std::max(right, tm->geometry().right());
            }
            break;
        }
        case EditorKind::Memo: {
            label();
            auto* m = new TDBMemo(m_body);
            m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            m->setGeometry(kEditorLeft, y, maxWidth, m->sizeHint().height() / 2);
            m->Bind(m_source.get(), name);
            first = m;
            break;
        }
        case EditorKind::None:
            break;
        }
        // first stays null for a field without an editor, which then takes no room. Otherwise the
        // next row starts 2 pixels below: a 24 pixel editor at y = 10 puts it at 36.
        if (first) {
            first->setObjectName(name);
            chain(first);
            right = std::max(right, first->geometry().right());
            y += first->height() + 2;
        }
        ++t;
    }
    Q_UNUSED(t);
    // At least 821 wide, or 10 more than the furthest editor. A text box at full width ends at
    // 790, so 821 still holds.
    m_body->resize(std::max(right + 10, kFormWidth - 20), y + 10);
    if (previous) {
        QWidget::setTabOrder(previous, DBNavigator1);
        QWidget::setTabOrder(DBNavigator1, Button1);
    }
}

// Finds an editor by object name: which 0 is the field's main editor, anything else its time
// picker. Labels are skipped because names can meet: the label of field A is called "Label_A",
// just like the editor of a field with that name. Null when the field has no such editor.
QWidget* TModulGridDB::Editor(const QString& fieldName, int which) const
{
    const QString name = which == 0 ? fieldName : fieldName + QStringLiteral("_time");
    for (QWidget* w : m_body->findChildren<QWidget*>(name, Qt::FindDirectChildrenOnly))
        if (!qobject_cast<QLabel*>(w))
            return w;
    return nullptr;
}

QLabel* TModulGridDB::Label(const QString& fieldName) const
{
    return m_body->findChild<QLabel*>(QStringLiteral("Label_") + fieldName);
}

// Gives the focus to the scroll area, so that no editor holds it when the form appears.
void TModulGridDB::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    ScrollBox1->setFocus();
}

// Appends a copy of the current record and goes back to the row it came from. Does nothing on a
// closed or empty data set.
void TModulGridDB::Button2Click()
{
    if (!m_dataSet.Active() || m_dataSet.IsEmpty())
        return;
    try {
        // Settles what is being edited before the values are read; an error here stops the copy
        // before anything is appended.
        m_source->UpdateRecord();
        m_dataSet.CheckBrowseMode();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return;
    }
    // Position and values are taken before Append, which makes the new record the current one.
    // Nulls are kept as invalid values and skipped below, so those fields are not assigned.
    const int recNo = m_dataSet.RecNo();
    std::vector<QVariant> values;
    for (const plat::Field* f : m_dataSet.Fields())
        values.push_back(f->IsNull() ? QVariant() : f->Value());
    m_dataSet.DisableControls();
    try {
        m_dataSet.Append();
        const auto& fields = m_dataSet.Fields();
        for (size_t i = 0; i < fields.size() && i < values.size(); ++i) {
            plat::Field* f = fields[i];
            // Counters and keys are the table's to give: the copy gets its own.
            if (!values[i].isValid() || f->ReadOnly() || f->DataType() == plat::FieldType::ftAutoInc
                || f->hasProviderFlag(plat::pfInKey))
                continue;
            f->setValue(values[i]);
        }
        m_dataSet.Post();
    } catch (const plat::Error& e) {
        // The unfinished record is dropped first, then the old position is restored if it still
        // lies within 1 to RecordCount. The controls are enabled again before the message appears.
        m_dataSet.Cancel();
        if (recNo >= 1 && recNo <= m_dataSet.RecordCount())
            m_dataSet.setRecNo(recNo);
        m_dataSet.EnableControls();
        plat::Ui::instance().error(e.message());
        return;
    }
    if (recNo >= 1 && recNo <= m_dataSet.RecordCount())
        m_dataSet.setRecNo(recNo);
    m_dataSet.EnableControls();
}

// Accepts only when pending input has gone through. An error is shown and the form stays open with
// the record still to be corrected.
void TModulGridDB::close1()
{
    try {
        m_source->UpdateRecord();
        if (m_dataSet.State() == plat::dsEdit || m_dataSet.State() == plat::dsInsert)
            m_dataSet.Post();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return;
    }
    accept();
}

// Escape and the window's own close button arrive here through QDialog, so leaving that way
// discards an unposted edit or insert, unlike close1.
void TModulGridDB::reject()
{
    if (m_dataSet.State() == plat::dsEdit || m_dataSet.State() == plat::dsInsert)
        m_dataSet.Cancel();
    QDialog::reject();
}
