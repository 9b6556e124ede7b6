// The query editor's tools: "Esegui stored procedure" with its docked parameter form and the
// project's scripts around the run, "Regole procedure", the "Salva come regola …" commands,
// the SQL library ("Tutor", "Salva query nel Tutor", "Aggiorna nel Tutor"), "Crea progetto
// analisi dati" and the mass substitution. What each decides is the presenter's.

#include "query/ui/TQueryEdiitor_dlg.h"

#include "endpoints/core/TImporter.h"
#include "grid/ui/TDBGridImport.h"
#include "grid/ui/TVerticalGrid.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/CommandButton.h"
#include "project/core/TImportManager.h"
#include "query/core/QueryEditorPresenter.h"
#include "query/core/StoredProcCall.h"
#include "query/core/StoredProcRules.h"
#include "query/core/TFitsParamQVCore.h"
#include "query/core/TQueryManagerQV.h"
#include "query/ui/TFitsParamQV.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>

// ToolBar1, ButtonEsegui, DisableSchema, GridOrg, the model and the presenter must exist before
// this runs. PopupRules is made here, and the click on "Salva nel progetto" depends on it.
void TQueryEdiitor_dlg::buildTools()
{
    // Each call appends to the tool bar, so the order of the calls is the order of the buttons.
    auto tool = [this](const char* name, const QString& text) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        ToolBar1->addAction(a);
        return a;
    };
    ToolBar1->addSeparator();
    StoredButton = tool("StoredButton", plat::txt("QE_StoredRun", "Esegui stored procedure"));
    // Hidden at first; UpdateStoredButton shows it when the presenter reports a procedure in the
    // text.
    StoredButton->setVisible(false);
    connect(StoredButton, &QAction::triggered, this, &TQueryEdiitor_dlg::StoredClick);
    ToolButton8 = tool("ToolButton8", plat::txt("QE_ProcRules", "Regole procedure"));
    connect(ToolButton8, &QAction::triggered, this, &TQueryEdiitor_dlg::ToolButton8Click);
    ToolButton6 = tool("ToolButton6", plat::txt("QE_Tutor", "Tutor"));
    connect(ToolButton6, &QAction::triggered, this, &TQueryEdiitor_dlg::ToolButton6Click);
    ToolButton14 = tool("ToolButton14", plat::txt("QE_Analysis", "Crea progetto analisi dati"));
    connect(ToolButton14, &QAction::triggered, this, [this] { CreateAnalysisProject(); });

    QMenuBar* bar = menuBar();
    QMenu* tutor = bar->addMenu(plat::txt("QE_MenuTutor", "Tutor"));
    connect(tutor->addAction(plat::txt("QE_TutorOpen", "Apri")), &QAction::triggered, this,
        &TQueryEdiitor_dlg::ToolButton6Click);
    Button5 = tutor->addAction(plat::txt("QE_TutorSave", "Salva query nel Tutor"));
    Button5->setObjectName(QStringLiteral("Button5"));
    connect(Button5, &QAction::triggered, this, &TQueryEdiitor_dlg::Button5Click);

    QMenu* tools = bar->addMenu(plat::txt("QE_MenuTools", "Strumenti"));
    SostituzioniAction = tools->addAction(plat::txt("QE_Substitution", "Sostituzioni di massa.."));
    SostituzioniAction->setObjectName(QStringLiteral("SostituzioniAction"));
    connect(SostituzioniAction, &QAction::triggered, this, &TQueryEdiitor_dlg::SostituzioniClick);

    // The popup of "Salva nel progetto" in action-query mode: the action query kept as a rule.
    PopupRules = new QMenu(plat::txt("QE_SaveRule", "Salva come regola"), this);
    PopupRules->setObjectName(QStringLiteral("PopupRules"));
    // The tag links an entry to its moment: 0 is the start of the import, 1 the end, 2 every
    // source record. Salvacomeregolainizioimportazione1Click decodes it, so change both together.
    const struct {
        const char* id;
        const char* italian;
        int tag;
    } rules[] = {
        { "QE_RuleStart", "Salva come regola inizio importazione", 0 },
        { "QE_RuleEnd", "Salva come regola fine importazione", 1 },
        { "QE_RuleEvery", "Salva come regola (esegui per ogni record origine)", 2 },
    };
    for (const auto& r : rules) {
        QAction* a = PopupRules->addAction(plat::txt(r.id, r.italian));
        a->setObjectName(QStringLiteral("SaveRule%1").arg(r.tag));
        // The tag is copied for the handler because the table is local and gone by the time the
        // user clicks.
        const int tag = r.tag;
        connect(a, &QAction::triggered, this,
            [this, tag] { Salvacomeregolainizioimportazione1Click(tag); });
    }

    cboUpdateTutor = new QCheckBox(plat::txt("QE_TutorUpdate", "Aggiorna nel Tutor"), this);
    cboUpdateTutor->setObjectName(QStringLiteral("cboUpdateTutor"));
    cboUpdateTutor->hide();
    // The box goes right after DisableSchema. If that is not in the layout found, indexOf gives -1
    // and the box lands at index 0, in first place.
    if (auto* strip = ButtonEsegui->parentWidget()->findChild<QHBoxLayout*>())
        strip->insertWidget(strip->indexOf(DisableSchema) + 1, cboUpdateTutor);
    connect(cboUpdateTutor, &QCheckBox::clicked, this, &TQueryEdiitor_dlg::cboUpdateTutorClick);

    PanelDoc = new QDockWidget(this);
    PanelDoc->setObjectName(QStringLiteral("PanelDoc"));
    // Without these features the user cannot close, move or float the panel, so it is shown and
    // hidden by code alone.
    PanelDoc->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // Under the pages, above the result grid: a form docked beside the object tree would
    // squeeze the tree to a few letters.
    if (auto* below = qobject_cast<QBoxLayout*>(GridOrg->parentWidget()->layout()))
        below->insertWidget(below->indexOf(GridOrg), PanelDoc);
    PanelDoc->hide();

    TQueryManagerQV& m = *m_model;
    // A text with parameters docks its parameter form here, beside nothing else.
    m.DockPanel = PanelDoc;
    // The model's parameter form and the stored procedure form share this panel. While the stored
    // procedure form is docked, the model's request to hide the panel is ignored, or the form
    // would vanish with it.
    m.HideDockPanel = [this] {
        if (PanelDoc && !m_storedForm)
            PanelDoc->hide();
    };
    // The last argument is the moment of the scripts: 0 before the procedure runs, 1 after it.
    m.OnBeforeExecStored
        = [this](QObject*, const QString& name) { m_presenter->RunStoredScripts(name, 0); };
    m.OnAfterExecStored
        = [this](QObject*, const QString& name) { m_presenter->RunStoredScripts(name, 1); };
    m.OnCloseChildStored = [this](QObject*) { StoredButton->setVisible(true); };
    // Builds the question from a heading, each script after a blank line, and the final request.
    // The name is put into the heading before the scripts are added, so a "%1" inside a script
    // stays as written. Only Yes lets the scripts run, and No is the preselected answer.
    m_presenter->ConfirmScripts = [](const QString& name, int moment, const QStringList& scripts) {
        QString text = (moment == 0 ? plat::txt("QE_ScriptsBefore",
                            "Prima della stored procedure %1 verranno "
                            "eseguiti questi script:")
                                    : plat::txt("QE_ScriptsAfter",
                                        "Dopo la stored procedure %1 verranno eseguiti "
                                        "questi script:"))
                           .arg(name);
        for (const QString& s : scripts)
            text += QStringLiteral("\n\n") + s.trimmed();
        text += QStringLiteral("\n\n") + plat::txt("QE_ScriptsAsk", "Eseguirli?");
        return plat::Ui::instance().confirm(
                   text, plat::Ui::Answer::No, plat::txt("QE_Confirm", "Conferma"))
            == plat::Ui::Answer::Yes;
    };
    m_presenter->OnScriptRows = [this](const QString& script, plat::MemTable& rows,
                                    bool recordView) { showScriptRows(script, rows, recordView); };
}

// Null while no stored procedure form is docked.
TFitsParamQV* TQueryEdiitor_dlg::StoredForm() const
{
    return m_storedForm.data();
}

void TQueryEdiitor_dlg::UpdateStoredButton()
{
    if (!StoredButton)
        return;
    const QString text = Memo1->text();
    // Text made only of blanks counts as empty, so it cannot be saved to the Tutor.
    Button5->setEnabled(!text.trimmed().isEmpty());
    const StoredButtonState s = m_presenter->UpdateStoredButton(text);
    // While the parameter form is docked the button waits for it to close.
    StoredButton->setVisible(s.visible && !m_storedForm);
    // The caption follows the text. Once the text no longer gives a visible button, the neutral
    // caption comes back, so an old one does not linger.
    if (s.visible)
        StoredButton->setText(s.caption);
    else
        StoredButton->setText(plat::txt("QE_StoredRun", "Esegui stored procedure"));
}

// Runs in a fixed order: read the procedure from the text, create or alter it in the database,
// prepare the call, and only then dock the parameter form. A failure on the way shows its error
// and leaves no form docked.
void TQueryEdiitor_dlg::StoredClick()
{
    if (!m_presenter->CanRunStored())
        return;
    SyncText();
    const StoredButtonState s = m_presenter->UpdateStoredButton(Memo1->text());
    if (!s.visible)
        return;
    // A form left from an earlier run goes first, because the call and the core it works on are
    // replaced below.
    closeStoredForm();
    // The text creates or alters the procedure in the database.
    try {
        m_presenter->CreateStoredProc(Memo1->text());
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return;
    }
    // The call stays local until Prepare has succeeded; on an error it is freed on return and the
    // members are not touched.
    auto call = std::make_unique<StoredProcCall>(*Importer->GetConnection(), s.name);
    try {
        call->Prepare();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return;
    }
    m_model->DeleteFormDock(true, false);
    // The editor owns the call and the core. The core keeps plain pointers to the call and the
    // model, and the form works on the core, so all of them must stay alive as long as the form is
    // in use.
    m_storedCall = std::move(call);
    m_storedCore = std::make_unique<TFitsParamQVCore>();
    m_storedCore->StoredProc = m_storedCall.get();
    m_storedCore->Model = m_model.get();
    m_storedCore->ImportManager = m_presenter->EditorProject();
    auto* form = new TFitsParamQV(*m_storedCore, PanelDoc);
    // The form is a dialog, which would open as a window of its own. The plain widget flag makes
    // it sit inside the panel.
    form->setWindowFlags(Qt::Widget);
    form->setObjectName(QStringLiteral("StoredForm"));
    form->CheckRegola->hide();
    form->CheckConferma->hide();
    form->BtConferma->hide();
    const QString caption = plat::txt("QE_StoredCaption", "Stored Proc:") + s.name;
    form->setWindowTitle(caption);
    PanelDoc->setWindowTitle(caption);
    PanelDoc->setWidget(form);
    m_storedForm = form;
    // The form is cleared first and the callback comes second. closeStoredForm refreshes the
    // button from the text and may hide it, and the callback then shows it again.
    connect(form, &QDialog::finished, this, [this] {
        closeStoredForm();
        if (m_model->OnCloseChildStored)
            m_model->OnCloseChildStored(m_model.get());
    });
    form->show();
    PanelDoc->show();
    StoredButton->setVisible(false);
}

// May be called with no form open; it then only hides the panel and refreshes the button.
// UpdateStoredButton keeps the button hidden while m_storedForm is set, so the pointer is cleared
// before that call.
void TQueryEdiitor_dlg::closeStoredForm()
{
    if (m_storedForm) {
        TFitsParamQV* form = m_storedForm;
        m_storedForm = nullptr;
        form->hide();
        // This can run inside the form's own finished signal, so the form is deleted later from
        // the event loop and not while it is still sending.
        form->deleteLater();
    }
    if (PanelDoc)
        PanelDoc->hide();
    // Skipped while the editor is being destroyed, since the refresh reads the text box and asks
    // the presenter.
    if (!m_destroying && StoredButton)
        UpdateStoredButton();
}

void TQueryEdiitor_dlg::showScriptRows(const QString&, plat::MemTable& rows, bool recordView)
{
    // The grid keeps the script's rows until the next result replaces them.
    auto copy = std::make_unique<plat::MemTable>();
    // The rows belong to the caller, so the grid gets a copy that the editor owns.
    copy->CopyDataSet(rows, plat::coStructure | plat::coRestart | plat::coAppend);
    copy->First();
    // The grid moves to the new table before m_scriptRows lets go of the old one. The other way
    // round it would point at a freed table for a moment.
    GridOrg->core().setDataSet(copy.get());
    m_scriptRows = std::move(copy);
    if (recordView)
        ShowRecordView();
}

void TQueryEdiitor_dlg::ToolButton8Click()
{
    // Without procedures there is nothing to attach rules to, so the user gets a warning and the
    // dialog is not opened.
    const QStringList procedures = m_presenter->StoredProcedures();
    if (procedures.isEmpty()) {
        plat::Ui::instance().warn(
            plat::txt("QE_NoProcedures", "Stored procedure not found in Database"));
        return;
    }
    // The procedure named in the current text is passed along with the whole list.
    const StoredButtonState s = m_presenter->UpdateStoredButton(Memo1->text());
    QVariantMap inputs;
    inputs.insert(QStringLiteral("manager"),
        QVariant::fromValue<QObject*>(dynamic_cast<QObject*>(m_presenter->EditorProject())));
    inputs.insert(QStringLiteral("procedures"), procedures);
    inputs.insert(QStringLiteral("procedure"), s.name);
    plat::Ui::instance().runDialog(QStringLiteral("TRulesQueryM"), inputs);
}

void TQueryEdiitor_dlg::Salvacomeregolainizioimportazione1Click(int tag)
{
    // Tags other than 0 and 1 fall to EveryRecord, which the menu uses for tag 2.
    const procrules::ActionMoment moment = tag == 0 ? procrules::ActionMoment::Start
        : tag == 1                                  ? procrules::ActionMoment::End
                                                    : procrules::ActionMoment::EveryRecord;
    // Only a positive result closes the editor; otherwise it stays open with the text unchanged.
    if (m_presenter->SaveAsRule(moment, Memo1->text()) > 0)
        close();
}

void TQueryEdiitor_dlg::ToolButton6Click()
{
    QVariantMap inputs;
    // The first category, "SQL Query" (the input is the list's item index).
    inputs.insert(QStringLiteral("category"), 0);
    inputs.insert(QStringLiteral("mode"), 0);
    // The editor passes itself as a SqlLibraryHost pointer, and the dialog has to read the value
    // under that same type.
    inputs.insert(QStringLiteral("host"), QVariant::fromValue<SqlLibraryHost*>(this));
    plat::Ui::instance().runDialog(QStringLiteral("TREDIDEZE"), inputs);
}

QString TQueryEdiitor_dlg::libraryText() const
{
    return Memo1->text();
}

// Replaces the editor's text with one from the library and makes the text the master. The stored
// procedure form is closed first, because it belongs to the text being replaced.
void TQueryEdiitor_dlg::insertLibraryText(const QString& sql, qint64 id, const QString& genere)
{
    const bool own = m_presenter->TakeExample(id, genere);
    closeStoredForm();
    setText(sql);
    m_presenter->TextEdited();
    DisableSchema->setChecked(true);
    PageControl1->setCurrentIndex(1);
    // For an example that is not the user's own the box is hidden but keeps its tick. That has no
    // effect, because afterRunTools looks at whether the box is visible first.
    cboUpdateTutor->setVisible(own);
    if (own)
        cboUpdateTutor->setChecked(true);
    m_model->ChangeQueryText(false);
    StateChange();
}

bool TQueryEdiitor_dlg::canRunLibraryText() const
{
    // The same condition guards StoredClick, so the library and the tool bar button agree on when
    // a run is allowed.
    return m_presenter->CanRunStored();
}

void TQueryEdiitor_dlg::runLibraryText(const QString& sql)
{
    // A failed run comes back as false and is turned into an exception with the model's error
    // text, so the caller must be ready to catch plat::Error.
    if (!m_presenter->RunText(sql))
        throw plat::Error(m_model->GetRunError());
}

void TQueryEdiitor_dlg::Button5Click()
{
    QVariantMap inputs;
    inputs.insert(QStringLiteral("host"), QVariant::fromValue<SqlLibraryHost*>(this));
    const plat::Ui::DialogResult r
        = plat::Ui::instance().runDialog(QStringLiteral("TAddToTutorDlg"), inputs);
    if (!r.accepted)
        return;
    // Reached only when the dialog was accepted. From then on the box is offered, already ticked,
    // so later runs can update the new entry. An output without an ID would read as 0.
    m_presenter->TutorAdded(r.outputs.value(QStringLiteral("ID")).toLongLong());
    cboUpdateTutor->show();
    cboUpdateTutor->setChecked(true);
}

void TQueryEdiitor_dlg::cboUpdateTutorClick()
{
    // The handler hangs on clicked, which setChecked does not send. Clearing the box below
    // therefore does not call it again.
    if (m_presenter->UpdateTutorClick(cboUpdateTutor->isChecked()))
        return;
    cboUpdateTutor->setChecked(false);
    plat::Ui::instance().warn(plat::txt("QE_TutorNotSynced", "Tutor non sincronizzato"));
}

// Does nothing while the box is hidden. The tick is passed on and the presenter decides what it
// means. An error is shown here and goes no further, so it cannot disturb the caller.
void TQueryEdiitor_dlg::afterRunTools(const QString& text)
{
    if (!cboUpdateTutor || !cboUpdateTutor->isVisible())
        return;
    try {
        m_presenter->UpdateTutorAfterRun(text, cboUpdateTutor->isChecked());
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

bool TQueryEdiitor_dlg::CreateAnalysisProject()
{
    SyncText();
    const QString refused = m_presenter->CreateAnalysisProject(Memo1->text());
    // An empty answer means go on, "-" means stop without a word, and any other text is the reason
    // shown to the user.
    if (!refused.isEmpty()) {
        if (refused != QLatin1String("-"))
            plat::Ui::instance().warn(refused);
        return false;
    }
    QVariantMap inputs;
    inputs.insert(QStringLiteral("manager"),
        QVariant::fromValue<QObject*>(dynamic_cast<QObject*>(m_presenter->EditorProject())));
    inputs.insert(QStringLiteral("rule"), -1);
    inputs.insert(QStringLiteral("query"), QStringLiteral("q_analisi_qv"));
    if (!plat::Ui::instance().runDialog(QStringLiteral("TAnalisiDBGriglia"), inputs).accepted)
        return false;
    // The project runs the analysis it now holds.
    if (auto* project = dynamic_cast<TImportManager*>(m_presenter->EditorProject())) {
        // The button may be missing, so its caption is set only when it exists. The project is
        // marked as modified before the analysis is started.
        if (project->Avvio)
            project->Avvio->setCaption(
                plat::Lang::tr(QStringLiteral("IDS_DBG18"), QStringLiteral("Analisi dati..")));
        project->SetStato(spModified);
        project->ClickAvvio();
    }
    // The editor closes and reports success once the dialog was accepted, even when the project is
    // not a TImportManager and nothing was started.
    close();
    return true;
}

void TQueryEdiitor_dlg::SostituzioniClick()
{
    const QString before = Memo1->text();
    const QString after = m_model->Sostituzioni(before);
    // An equal text means that nothing was replaced; the page and the mode then stay as they are.
    // After a real change the text becomes the master, as the diagram no longer matches it.
    if (after == before)
        return;
    PageControl1->setCurrentIndex(1);
    setText(after);
    m_presenter->TextEdited();
    DisableSchema->setChecked(true);
}
