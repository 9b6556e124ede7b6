/*
 * Ties three Qt editors and a row of buttons to a dataset. Each editor owns a link with two
 * callbacks: one copies the field into the widget, the other copies the widget into the field.
 * User changes pass through editorChanged(), which asks the link for edit state, and leaving the
 * editor passes through writeOnExit(). The navigator shares the data source with the editors and
 * has their pending values written before it moves, inserts or posts.
 */
#include "grid/ui/DBControls.h"

#include "grid/core/TFieldDataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

namespace {

// A change typed into an editor: edit state, or the field shown again.
void editorChanged(TFieldDataLink& link)
{
    // The widget has already changed when this runs, so a refused edit has to be undone on screen
    // rather than blocked.
    if (link.Edit())
        link.Modify();
    else
        link.Reset();
}

// Writes a modified editor when the focus leaves it; false (focus kept) after an error.
bool writeOnExit(TFieldDataLink& link, QWidget* editor)
{
    // The write can throw, and an exception must not travel through Qt's event dispatch, so it
    // ends here as a message and a false result.
    try {
        link.UpdateRecord();
    } catch (const plat::Error& e) {
        editor->setFocus();
        plat::Ui::instance().error(e.message());
        return false;
    }
    return true;
}

// True only with a field, a current record and a value that is not null. Callers test it before
// they dereference the field, so a null field is never read.
bool fieldShown(const TFieldDataLink& link)
{
    const plat::Field* f = link.GetField();
    return f && link.HasRecord() && !f->IsNull();
}

} // namespace

// ---- TDBEdit ----

TDBEdit::TDBEdit(QWidget* parent)
    : QLineEdit(parent)
    , m_link(new TFieldDataLink)
{
    // setText() does not emit textEdited, so showing another record does not count as typing and
    // cannot start an edit.
    m_link->OnDataChange = [this] {
        const plat::Field* f = m_link->GetField();
        setText(fieldShown(*m_link) ? f->Text() : QString());
        setReadOnly(!m_link->CanModify());
    };
    m_link->OnUpdateData = [this] {
        if (plat::Field* f = m_link->GetField())
            f->setText(text());
    };
    connect(this, &QLineEdit::textEdited, this, [this] { editorChanged(*m_link); });
}

TDBEdit::~TDBEdit()
{
    // Cleared before the delete, so that a data change raised while the link goes away cannot
    // reach an editor that is being destroyed.
    m_link->OnDataChange = nullptr;
    delete m_link;
}

void TDBEdit::Bind(TDataSource* source, const QString& fieldName)
{
    // The name goes first, so the link already knows its field when the source is attached.
    m_link->SetFieldName(fieldName);
    m_link->SetDataSource(source);
}

void TDBEdit::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text();
    // Keys without printable text (arrows, Backspace, Delete) and Ctrl or Alt shortcuts skip the
    // filter; otherwise a number edit could not be corrected or copied from.
    if (keyFilter == kfAll || t.isEmpty() || !t.at(0).isPrint()
        || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QChar c = t.at(0);
    // isDigit() is also true for digits of other scripts; the bound of 128 leaves just 0 to 9.
    if (c.isDigit() && c.unicode() < 128) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (c == u'-') {
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (keyFilter == kfDecimal && (c == u'.' || c == u',')) {
        // The key is replayed as a new event whose text is the separator. With "," as separator,
        // typing 1.5 leaves 1,5 in the edit. An integer edit does not come here and drops both
        // characters.
        const QString sep(plat::formatSettings().decimalSeparator);
        QKeyEvent mapped(e->type(), 0, e->modifiers(), sep);
        QLineEdit::keyPressEvent(&mapped);
        return;
    }
    // Accepted without reaching the base class: nothing is inserted, and the key does not go on to
    // the parent widget.
    e->accept();
}

void TDBEdit::focusOutEvent(QFocusEvent* e)
{
    // After a failed write the base handler is skipped, because the focus has been handed back to
    // this editor.
    if (writeOnExit(*m_link, this))
        QLineEdit::focusOutEvent(e);
}

// ---- TDBCheckBox ----

TDBCheckBox::TDBCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent)
    , m_link(new TFieldDataLink)
{
    m_link->OnDataChange = [this] {
        const plat::Field* f = m_link->GetField();
        // setChecked() would emit toggled; blocking it keeps listeners from taking a loaded value
        // for a user's change.
        const QSignalBlocker block(this);
        setChecked(fieldShown(*m_link) && f->AsBoolean());
    };
    m_link->OnUpdateData = [this] {
        if (plat::Field* f = m_link->GetField())
            f->setAsBoolean(isChecked());
    };
    // clicked is not emitted by setChecked(), so only a user's action or a click() call gets here.
    connect(this, &QCheckBox::clicked, this, [this] { editorChanged(*m_link); });
}

TDBCheckBox::~TDBCheckBox()
{
    m_link->OnDataChange = nullptr;
    delete m_link;
}

void TDBCheckBox::Bind(TDataSource* source, const QString& fieldName)
{
    m_link->SetFieldName(fieldName);
    m_link->SetDataSource(source);
}

void TDBCheckBox::focusOutEvent(QFocusEvent* e)
{
    if (writeOnExit(*m_link, this))
        QCheckBox::focusOutEvent(e);
}

// ---- TDBMemo ----

TDBMemo::TDBMemo(QWidget* parent)
    : QPlainTextEdit(parent)
    , m_link(new TFieldDataLink)
{
    m_link->OnDataChange = [this] {
        const plat::Field* f = m_link->GetField();
        // Unlike textEdited of the edit line, textChanged is also emitted by setPlainText(). The
        // flag marks that span, so loading a record does not put the dataset in edit state.
        m_loading = true;
        setPlainText(fieldShown(*m_link) ? f->AsString() : QString());
        m_loading = false;
        setReadOnly(!m_link->CanModify());
    };
    m_link->OnUpdateData = [this] {
        if (plat::Field* f = m_link->GetField())
            f->setAsString(toPlainText());
    };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            editorChanged(*m_link);
    });
}

TDBMemo::~TDBMemo()
{
    m_link->OnDataChange = nullptr;
    delete m_link;
}

void TDBMemo::Bind(TDataSource* source, const QString& fieldName)
{
    m_link->SetFieldName(fieldName);
    m_link->SetDataSource(source);
}

void TDBMemo::focusOutEvent(QFocusEvent* e)
{
    if (writeOnExit(*m_link, this))
        QPlainTextEdit::focusOutEvent(e);
}

// ---- TDBNavigator ----

namespace {

// The buttons' tips in the current language.
void setNavigatorTips(QToolButton* const (&buttons)[9])
{
    // The order is that of the Button enum, since the position is the index into the buttons.
    const QString tips[9] = { plat::txt("TDBNavigator.First", "Primo record"),
        plat::txt("TDBNavigator.Prior", "Record precedente"),
        plat::txt("TDBNavigator.Next", "Record successivo"),
        plat::txt("TDBNavigator.Last", "Ultimo record"),
        plat::txt("TDBNavigator.Insert", "Inserisci record"),
        plat::txt("TDBNavigator.Delete", "Elimina record"),
        plat::txt("TDBNavigator.Edit", "Modifica record"),
        plat::txt("TDBNavigator.Post", "Conferma modifiche"),
        plat::txt("TDBNavigator.Cancel", "Annulla modifiche") };
    for (int i = 0; i < 9; ++i)
        buttons[i]->setToolTip(tips[i]);
}

} // namespace

TDBNavigator::TDBNavigator(QWidget* parent)
    : QWidget(parent)
{
    // Names and glyphs follow the Button enum too: the loop index is cast to Button for the click,
    // so a new button must take the same position in the enum and in each array.
    static const char* const names[9]
        = { "First", "Prior", "Next", "Last", "Insert", "Delete", "Edit", "Post", "Cancel" };
    static const char16_t* const glyphs[9] = { u"|\u25C0", u"\u25C0", u"\u25B6", u"\u25B6|", u"+",
        u"\u2212", u"\u270E", u"\u2714", u"\u2716" };
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < 9; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(names[i]));
        b->setText(QString::fromUtf16(glyphs[i]));
        b->setMinimumSize(34, 28);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(b, &QToolButton::clicked, this, [this, i] { BtnClick(Button(i)); });
        row->addWidget(b);
        m_buttons[i] = b;
    }
    setNavigatorTips(m_buttons);
    // A navigator that lives through a change of language (the main window's) says it anew.
    connect(&plat::Lang::instance(), &plat::Lang::languageChanged, this,
        [this] { setNavigatorTips(m_buttons); });
    UpdateButtons();
}

void TDBNavigator::SetDataSource(TDataSource* source)
{
    m_source = source;
    if (m_source)
        m_source->OnStateChange = [this] { UpdateButtons(); };
    // Also runs for a null source, which leaves the whole row disabled.
    UpdateButtons();
}

void TDBNavigator::UpdateButtons()
{
    plat::DataSet* ds = m_source ? m_source->DataSet() : nullptr;
    const bool active = ds && ds->Active();
    const bool editing = active && (ds->State() == plat::dsEdit || ds->State() == plat::dsInsert);
    // Each flag tests the one before it, so a null or closed dataset is not asked for its count or
    // position.
    const bool any = active && ds->RecordCount() > 0;
    // During an edit Bof and Eof are ignored and the record number alone decides. On record 5 of
    // 5, Next and Last are off. An open but empty dataset keeps only Insert and Edit enabled.
    const bool atStart = !any || (!editing && ds->Bof()) || ds->RecNo() <= 1;
    const bool atEnd = !any || (!editing && ds->Eof()) || ds->RecNo() >= ds->RecordCount();
    m_buttons[nbFirst]->setEnabled(active && !atStart);
    m_buttons[nbPrior]->setEnabled(active && !atStart);
    m_buttons[nbNext]->setEnabled(active && !atEnd);
    m_buttons[nbLast]->setEnabled(active && !atEnd);
    m_buttons[nbInsert]->setEnabled(active);
    m_buttons[nbDelete]->setEnabled(any && !editing);
    m_buttons[nbEdit]->setEnabled(active && !editing);
    m_buttons[nbPost]->setEnabled(editing);
    m_buttons[nbCancel]->setEnabled(editing);
}

void TDBNavigator::BtnClick(Button b)
{
    plat::DataSet* ds = m_source ? m_source->DataSet() : nullptr;
    if (!ds || !ds->Active())
        return;
    try {
        // Cancel, Delete and Edit have their own cases because they must not write the typed
        // values into the record first; the rest share the default branch.
        switch (b) {
        case nbCancel:
            ds->Cancel();
            m_source->ResetLinks();
            break;
        case nbDelete:
            if (plat::Ui::instance().confirm(
                    plat::Lang::tr(QStringLiteral("TDBNavigator.DeleteRecord"),
                        QStringLiteral("Eliminare il record?")))
                == plat::Ui::Answer::Yes)
                ds->Delete();
            break;
        case nbEdit:
            ds->Edit();
            break;
        default:
            // What was typed belongs to the record being left or posted.
            m_source->UpdateRecord();
            // Not reached when the write above throws, so the dataset stays on the record whose
            // value was refused.
            switch (b) {
            case nbFirst:
                ds->First();
                break;
            case nbPrior:
                ds->Prior();
                break;
            case nbNext:
                ds->Next();
                break;
            case nbLast:
                ds->Last();
                break;
            case nbInsert:
                ds->Insert();
                break;
            case nbPost:
                ds->Post();
                break;
            default:
                break;
            }
        }
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
    // Also reached after an error, so the buttons match the state in which the dataset was left.
    UpdateButtons();
}
