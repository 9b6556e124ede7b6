/*
 * Shows the core's parameter rows as editable panels and carries what the user typed back into the
 * core before each run, confirmation or assignment. RefreshParams takes rows from the core to the
 * widgets and readRows takes them back, matched by position. The core does the binding and running
 * and reports failures as text, which showError displays. When docked, the form also compares the
 * host's SQL text with m_lastSql as the focus enters, and leaves through the model instead of
 * closing as a dialog.
 */
#include "query/ui/TFitsParamQV.h"

#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "query/core/StoredProcCall.h"
#include "query/core/TQueryManagerQV.h"
#include "query/ui/TPanelQV.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

TFitsParamQV::TFitsParamQV(TFitsParamQVCore& core, QWidget* parent)
    : QDialog(parent)
    , m_core(core)
{
    build();
}

// m_ownCore is declared before m_core and so is initialised first; the reference must bind to the
// object already held by the member, since the argument is empty after the move.
TFitsParamQV::TFitsParamQV(std::unique_ptr<TFitsParamQVCore> core, QWidget* parent)
    : QDialog(parent)
    , m_ownCore(std::move(core))
    , m_core(*m_ownCore)
{
    build();
}

TFitsParamQV::~TFitsParamQV() = default;

void TFitsParamQV::build()
{
    setObjectName(QStringLiteral("FitsParamQV"));
    setWindowTitle(plat::txt("TFitsParamQV_Caption", "Imposta Parametri"));
    auto* layout = new QVBoxLayout(this);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setWidgetResizable(true);
    m_rowsHost = new QWidget(ScrollBox);
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(13, 10, 13, 10);
    m_rowsLayout->setSpacing(2);
    // The stretch stays the last item and holds the rows at the top; RefreshParams inserts each
    // row by index, ahead of it.
    m_rowsLayout->addStretch(1);
    ScrollBox->setWidget(m_rowsHost);
    layout->addWidget(ScrollBox, 1);
    LabelError = new QLabel(this);
    LabelError->setObjectName(QStringLiteral("LabelError"));
    LabelError->setWordWrap(true);
    LabelError->setStyleSheet(QStringLiteral("color: #b00020"));
    LabelError->setVisible(false);
    layout->addWidget(LabelError);

    CheckRegola
        = new QCheckBox(plat::txt("TFitsParamQV_CheckRegola", "Salva parametri come regola"), this);
    CheckRegola->setObjectName(QStringLiteral("CheckRegola"));
    CheckConferma = new QCheckBox(plat::txt("TFitsParamQV_CheckConferma",
                                      "Richiedi conferma parametro prima avvio importazione.."),
        this);
    CheckConferma->setObjectName(QStringLiteral("CheckConferma"));
    CheckConferma->setEnabled(false);
    layout->addWidget(CheckRegola);
    layout->addWidget(CheckConferma);
    auto* buttons = new QHBoxLayout;
    BtEsegui = new QPushButton(plat::txt("TFitsParamQV_BtEsegui", "Esegui"), this);
    BtEsegui->setObjectName(QStringLiteral("BtEsegui"));
    BtAnnulla = new QPushButton(plat::txt("TFitsParamQV_BtAnnulla", "Annulla"), this);
    BtAnnulla->setObjectName(QStringLiteral("BtAnnulla"));
    BtConferma = new QPushButton(plat::txt("TFitsParamQV_BtConferma", "Conferma"), this);
    BtConferma->setObjectName(QStringLiteral("BtConferma"));
    BtConferma->setVisible(false);
    // With auto-default left on, Enter pressed in a value field could click one of these buttons.
    BtEsegui->setAutoDefault(false);
    BtAnnulla->setAutoDefault(false);
    BtConferma->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(BtEsegui);
    buttons->addWidget(BtConferma);
    buttons->addWidget(BtAnnulla);
    layout->addLayout(buttons);
    connect(BtEsegui, &QPushButton::clicked, this, &TFitsParamQV::EseguiClick);
    connect(BtConferma, &QPushButton::clicked, this, &TFitsParamQV::ConfermaClick);
    connect(BtAnnulla, &QPushButton::clicked, this, &TFitsParamQV::AnnullaClick);
    // Unticking hides "Conferma" only while "Esegui" is visible. In confirm-only mode "Esegui" is
    // hidden, so "Conferma" stays and the form can still be completed. The second box has a
    // meaning only together with the first, so it is cleared as well as disabled.
    connect(CheckRegola, &QCheckBox::toggled, this, [this](bool on) {
        BtConferma->setVisible(on || !BtEsegui->isVisible());
        CheckConferma->setEnabled(on);
        if (!on)
            CheckConferma->setChecked(false);
    });
    resize(520, 320);
}

// Call it before the rows are built: RefreshParams limits the height only if m_docked is already
// set.
void TFitsParamQV::setDocked(bool on)
{
    m_docked = on;
    if (!on)
        return;
    // A QDialog is a top-level window by default; as a plain widget it can sit inside the dock
    // panel.
    setWindowFlags(Qt::Widget);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // The form's "activation": the focus coming into it from outside.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // A move between two fields of the form has old inside it and is ignored. Coming back from
        // another application gives a null old and counts as an entry, so text changed meanwhile
        // is noticed.
        if (now && (now == this || isAncestorOf(now))
            && !(old && (old == this || isAncestorOf(old))))
            activated();
    });
}

void TFitsParamQV::activated()
{
    TQueryManagerQV* model = m_core.Model;
    // While RefreshParams runs, a row taking the focus would come back here and start a second
    // rebuild inside the first.
    if (!model || !model->MemoSQL || m_refreshing)
        return;
    const QString text = model->MemoSQL();
    if (text == m_lastSql)
        return;
    // Recorded before the call, so that a text the model refuses is reported once and tried again
    // only after it changes, not at every return of the focus.
    m_lastSql = text;
    try {
        model->ChangeQueryText(true);
    } catch (const plat::Error& e) {
        showError(e.message());
    }
}

void TFitsParamQV::FollowStatement()
{
    if (!m_core.RowsFollowStatement())
        RefreshParams();
}

bool TFitsParamQV::AssignValues()
{
    // The core sees only its own Rows, so the typed values must be copied there before Assign
    // checks them.
    readRows();
    showError(QString());
    QString error;
    if (m_core.Assign(&error))
        return true;
    showError(error);
    return false;
}

void TFitsParamQV::leaveDock()
{
    // The model frees the form once this handler has returned.
    if (m_core.Model)
        m_core.Model->DeleteFormDock(true, true);
}

void TFitsParamQV::AnnullaClick()
{
    if (m_docked)
        leaveDock();
    else
        reject();
}

void TFitsParamQV::setConfirmOnly(bool on)
{
    BtEsegui->setVisible(!on);
    BtConferma->setVisible(on);
}

void TFitsParamQV::showEvent(QShowEvent* e)
{
    // Only the first show builds the rows. RefreshParams sets the flag too, so a form filled
    // before it is shown is not built twice.
    if (!m_built) {
        m_built = true;
        // Taken already here because the build below may be deferred; a focus arriving in between
        // would otherwise look like a changed text.
        if (m_core.Model && m_core.Model->MemoSQL)
            m_lastSql = m_core.Model->MemoSQL();
        // Rows that the server must list are asked for once the window is up.
        if (m_core.ReadRemoteParams)
            QTimer::singleShot(0, this, &TFitsParamQV::RefreshParams);
        else
            RefreshParams();
    }
    QDialog::showEvent(e);
}

void TFitsParamQV::RefreshParams()
{
    m_built = true;
    // The rows stand for the text as it is now; the first row's taking the focus is no
    // change of the text to follow.
    if (m_core.Model && m_core.Model->MemoSQL)
        m_lastSql = m_core.Model->MemoSQL();
    // The rollback clears the flag on the early return after an error too; left set, it would stop
    // the form from following the text.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    // Deleting a panel also takes it out of the layout. Pointers obtained earlier from rows() are
    // invalid from here on.
    for (TPanelQV* r : m_rows)
        delete r;
    m_rows.clear();
    try {
        m_core.BuildRows();
    } catch (const plat::Error& e) {
        // The form is then left without rows, showing the message alone.
        showError(e.message());
        return;
    }
    // Never shown; it only supplies the height of a line edit in the current style and font.
    QLineEdit reference;
    const int height = reference.sizeHint().height() + 4;
    int index = 0;
    for (const paramrows::Row& r : m_core.Rows) {
        auto* row = new TPanelQV(BtConferma, m_rowsHost, index == 0);
        row->setObjectName(QStringLiteral("Row_") + r.name);
        row->setProperty("index", r.index);
        row->SetParam(r.type, r.name, false, height, r.value);
        m_rowsLayout->insertWidget(index, row);
        m_rows.push_back(row);
        ++index;
    }
    if (!m_rows.empty())
        setTabOrder(BtAnnulla, m_rows.front());
    if (m_docked) {
        // Docked above the result grid, the form is as tall as its rows (up to four of them,
        // then it scrolls), so that the grid keeps its room.
        const int shown = std::min<int>(std::max<size_t>(m_rows.size(), 1), 4);
        const QMargins margins = m_rowsLayout->contentsMargins();
        // No rows count as one and seven as four. With three rows of height 26, spacing 2 and
        // vertical margins of 10 each, the limit is 3 * 28 + 20 = 104, plus the frame on both
        // sides.
        ScrollBox->setMaximumHeight(shown * (height + m_rowsLayout->spacing()) + margins.top()
            + margins.bottom() + 2 * ScrollBox->frameWidth());
    }
}

void TFitsParamQV::readRows()
{
    // Bounded by the shorter list, because after a failed build the core may hold rows that have
    // no panel.
    for (size_t i = 0; i < m_rows.size() && i < m_core.Rows.size(); ++i) {
        m_core.Rows[i].type = m_rows[i]->type();
        m_core.Rows[i].value = m_rows[i]->GetValue();
    }
    m_core.SaveAsRules = CheckRegola->isChecked();
    m_core.AskBeforeImport = CheckConferma->isChecked();
}

void TFitsParamQV::showError(const QString& text)
{
    LabelError->setText(text);
    LabelError->setVisible(!text.isEmpty());
}

void TFitsParamQV::EseguiClick()
{
    readRows();
    showError(QString());
    BtEsegui->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Its destructor runs at the end of the inner block, so the cursor and the button are back
    // before any message or result appears, whichever way Execute ends.
    struct Restore {
        QPushButton* button;
        ~Restore()
        {
            QApplication::restoreOverrideCursor();
            button->setEnabled(true);
        }
    };
    bool ok = false;
    QString error;
    {
        Restore restore { BtEsegui };
        try {
            ok = m_core.Execute(&error);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (!ok) {
        showError(error);
        return;
    }
    m_ran = true;
    // A statement's rows are shown through the model; a stored procedure skips this and may show
    // its outputs below instead.
    if (m_core.Model && !m_core.StoredProc)
        m_core.Model->ShowResult();
    if (m_core.HasOutputsToShow()) {
        QVariantMap inputs;
        inputs.insert(QStringLiteral("procedure"), QVariant::fromValue<void*>(m_core.StoredProc));
        plat::Ui::instance().runDialog(QStringLiteral("TShowParams"), inputs);
    }
}

void TFitsParamQV::ConfermaClick()
{
    readRows();
    showError(QString());
    BtConferma->setEnabled(false);
    QString error;
    bool ok = false;
    try {
        ok = m_core.Confirm(&error);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // ok now covers the run as well as the binding: if either fails, the form stays open with the
    // message, and only success reaches the leave or accept at the end.
    if (ok && m_docked && m_core.Model && !m_core.StoredProc) {
        // Docked, nobody runs the statement after the form: it runs here, and a failure keeps
        // the form with its values.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            m_core.Model->RunStatement();
            m_core.Model->ShowResult();
            m_ran = true;
        } catch (const std::exception& e) {
            ok = false;
            error = QString::fromUtf8(e.what());
        }
        QApplication::restoreOverrideCursor();
    }
    BtConferma->setEnabled(true);
    if (!ok) {
        showError(error);
        return;
    }
    if (m_docked)
        leaveDock();
    else
        accept();
}
