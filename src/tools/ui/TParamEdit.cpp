/*
 * Edits the current row of a table that the caller owns. Three editors bind to their fields
 * through TDBEdit, while the three combo boxes each get a field link whose callbacks are installed
 * by bindCombo. A change in the table flows through m_source and the links to the widgets; a
 * user's choice flows back through the link's Edit and Modify and reaches the field when the
 * source is asked to update the record. Confirming therefore flushes the editors first and posts
 * second, and cancelling drops the row's edit before the links are reset. The callbacks hold plain
 * pointers, so the destructor unhooks them before the links go.
 */
#include "tools/ui/TParamEdit.h"

#include "grid/core/TFieldDataLink.h"
#include "grid/ui/DBControls.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "tools/core/TRestTesterCore.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using plat::txt;

namespace {

struct Conversion {
    const char* id;
    const char* italian;
};

// The position in this array is the number kept in the field: picking "Base64" writes 2.
// Reordering the entries would change the meaning of rows already stored.
const Conversion kConversions[] = {
    { "TParamEdit_Conv0", "No conversion" },
    { "TParamEdit_Conv1", "Check for line termination (Unix-style) UFT-8" },
    { "TParamEdit_Conv2", "Base64" },
    { "TParamEdit_Conv3", "Binary" },
};

// False for a missing field, for a link without a record and for a null value, so a caller that
// gets true may read the field without further checks.
bool hasValue(const TFieldDataLink& link)
{
    const plat::Field* f = link.GetField();
    return f && link.HasRecord() && !f->IsNull();
}

// A combo box on a field through a link of its own: the field's text (or, with byIndex, its
// number as the item index) shown, the user's choice written back.
void bindCombo(
    QComboBox* box, TFieldDataLink& link, TDataSource* source, const QString& field, bool byIndex)
{
    // The callback keeps the link by reference and the box by pointer; both must stay alive as
    // long as it is installed.
    link.OnDataChange = [box, &link, byIndex] {
        const QSignalBlocker block(box);
        const plat::Field* f = link.GetField();
        // With four items a stored 7 shows the last one, index 3, and a negative number or a null
        // shows index 0. Showing does not rewrite the field.
        if (byIndex) {
            box->setCurrentIndex(
                hasValue(link) ? std::clamp(f->AsInteger(), 0, box->count() - 1) : 0);
            return;
        }
        const QString text = hasValue(link) ? f->AsString() : QString();
        // A fixed list cannot display a text it lacks and would go on showing the previous row's
        // choice, so an unknown value is added to the items.
        if (!box->isEditable() && box->findText(text) < 0 && !text.isEmpty())
            box->addItem(text);
        box->setCurrentText(text);
    };
    link.OnUpdateData = [box, &link, byIndex] {
        if (plat::Field* f = link.GetField()) {
            if (byIndex)
                f->setAsInteger(box->currentIndex());
            else
                f->setAsString(box->currentText());
        }
    };
    // Edit is asked before Modify because the table may refuse to be edited; the box then goes
    // back to the field's value instead of keeping a choice that cannot be stored.
    const auto changed = [&link] {
        if (link.Edit())
            link.Modify();
        else
            link.Reset();
    };
    // Qt emits activated for a user's choice and not for setCurrentIndex, so moving to another row
    // does not put that row into edit.
    QObject::connect(box, &QComboBox::activated, box, changed);
    if (box->isEditable())
        QObject::connect(box->lineEdit(), &QLineEdit::textEdited, box, changed);
    // The callbacks are in place before the link gets its source, so the first value can be shown
    // as soon as the link becomes active.
    link.SetFieldName(field);
    link.SetDataSource(source);
}

} // namespace

// The table is kept by reference and must outlive the dialog.
TParamEdit::TParamEdit(plat::MemTable& table, QWidget* parent)
    : QDialog(parent)
    , m_table(table)
    , m_source(std::make_unique<TDataSource>())
    , m_kind(std::make_unique<TFieldDataLink>())
    , m_special(std::make_unique<TFieldDataLink>())
    , m_conversion(std::make_unique<TFieldDataLink>())
{
    setObjectName(QStringLiteral("TParamEdit"));
    setWindowTitle(txt("TParamEdit_Caption", "Param Editor"));
    DBComboBox1 = new QComboBox(this);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    DBComboBox1->addItems(TRestTesterCore::ParamKinds());
    DBEdit1 = new TDBEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit2 = new TDBEdit(this);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit3 = new QComboBox(this);
    DBEdit3->setObjectName(QStringLiteral("DBEdit3"));
    DBEdit3->setEditable(true);
    DBEdit3->addItems({ QString(), QStringLiteral("NEXTPAGE") });
    DBEdit4 = new TDBEdit(this);
    DBEdit4->setObjectName(QStringLiteral("DBEdit4"));
    DBLookupComboBox1 = new QComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    for (const Conversion& c : kConversions)
        DBLookupComboBox1->addItem(
            plat::Lang::tr(QString::fromLatin1(c.id), QString::fromUtf8(c.italian)));
    DBNavigator1 = new TDBNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->button(TDBNavigator::nbCancel)->setVisible(false);
    Button1 = new QPushButton(txt("TParamEdit_Button1", "Conferma"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    Annulla = new QPushButton(txt("TParamEdit_Annulla", "Annulla"), this);
    Annulla->setObjectName(QStringLiteral("Annulla"));
    Annulla->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(txt("TParamEdit_Kind", "Kind:"), DBComboBox1);
    form->addRow(txt("TParamEdit_Name", "Name:"), DBEdit1);
    form->addRow(txt("TParamEdit_Value", "Value:"), DBEdit2);
    form->addRow(txt("TParamEdit_Special", "Special TAG:"), DBEdit3);
    form->addRow(txt("TParamEdit_Replace", "Replace with:"), DBEdit4);
    form->addRow(txt("TParamEdit_Conversion", "Conversione:"), DBLookupComboBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(DBNavigator1);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Annulla);
    auto* root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addLayout(buttons);

    m_source->SetDataSet(&m_table);
    DBEdit1->Bind(m_source.get(), QStringLiteral("Name"));
    DBEdit2->Bind(m_source.get(), QStringLiteral("Value"));
    DBEdit4->Bind(m_source.get(), QStringLiteral("ReplaceWith"));
    bindCombo(DBComboBox1, *m_kind, m_source.get(), QStringLiteral("Kind"), false);
    bindCombo(DBEdit3, *m_special, m_source.get(), QStringLiteral("SpecialTag"), false);
    bindCombo(DBLookupComboBox1, *m_conversion, m_source.get(), QStringLiteral("Converson"), true);
    DBNavigator1->SetDataSource(m_source.get());

    connect(Button1, &QPushButton::clicked, this, [this] {
        if (Button1Click())
            accept();
    });
    connect(Annulla, &QPushButton::clicked, this, [this] {
        AnnullaClick();
        reject();
    });
    resize(520, sizeHint().height());
}

TParamEdit::~TParamEdit()
{
    // The combo callbacks go first so that detaching the table does not make them redraw. The
    // table then lets go of a source that is about to be freed.
    for (TFieldDataLink* link : { m_kind.get(), m_special.get(), m_conversion.get() })
        link->OnDataChange = nullptr;
    m_source->SetDataSet(nullptr);
}

bool TParamEdit::Button1Click()
{
    try {
        // Brings text still held in the editors into the fields; posting first would store the row
        // without it. A row that is merely being viewed is not posted.
        m_source->UpdateRecord();
        if (m_table.State() == plat::dsEdit || m_table.State() == plat::dsInsert)
            m_table.Post();
    } catch (const std::exception& e) {
        const auto* pe = dynamic_cast<const plat::Error*>(&e);
        plat::Ui::instance().error(pe ? pe->message() : QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void TParamEdit::AnnullaClick()
{
    if (m_table.State() == plat::dsEdit || m_table.State() == plat::dsInsert)
        m_table.Cancel();
    // Comes after the cancel, so the editors return to the values the row has once its edit is
    // dropped.
    m_source->ResetLinks();
}
