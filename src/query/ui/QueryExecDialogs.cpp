/*
 * Opens the windows around running a statement or stored procedure: the parameter form, the
 * procedure's outputs and a field's values. The form's function picks its case from the inputs,
 * fills a TFitsParamQVCore with pointers to what is to run, and passes it to runForm, which blocks
 * until the form closes. The docked case differs: dockForm builds a core of its own, which the
 * form owns, and returns at once. A result that is not accepted and has no outputs means the form
 * could not be opened or an error was reported.
 */
#include "query/ui/QueryExecDialogs.h"

#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/RemoteTableClient.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/WebRemoteTableClient.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/rtl/Error.h"
#include "platform/widgets/QtUi.h"
#include "project/core/ProjectEditor.h"
#include "query/core/StoredProcCall.h"
#include "query/core/TFitsParamQVCore.h"
#include "query/core/TQueryManagerQV.h"
#include "query/ui/TFitsParamQV.h"
#include "query/ui/TShowFieldValue_dlg.h"
#include "query/ui/TShowParams.h"
#include "web/core/TWebMemTable.h"

#include <QBoxLayout>
#include <QDockWidget>

#include <memory>

namespace {

// Null when the input is missing or the object is not a T, which lets the caller use it to tell
// the cases apart.
template <typename T> T* objectInput(const QVariantMap& in, const char* key)
{
    return dynamic_cast<T*>(in.value(QString::fromLatin1(key)).value<QObject*>());
}

// Null is a normal answer: there may be no importer, or its ImportManager may not be a
// ProjectEditor.
ProjectEditor* projectOf(TImporter* imp)
{
    return imp ? dynamic_cast<ProjectEditor*>(imp->ImportManager) : nullptr;
}

// A remote-table client set up from the endpoint.
std::unique_ptr<RemoteTableClient> remoteClient(TImporter& imp)
{
    std::unique_ptr<RemoteTableClient> web = RemoteTableClient::create();
    // Request object, compression and encryption settings are taken over before FitsRest is called
    // with the connection and profile.
    web->NetHTTPRequest = imp.NetHTTPRequest;
    web->Compress = imp.CompressRest;
    web->bDES = imp.bDES;
    web->FitsRest(imp.ConnessioneRest, imp.RemoteProfile());
    return web;
}

// The parameter records of a remote procedure as the server lists them; none when the client
// cannot ask.
std::vector<RemoteTableClient::ProcParam> remoteProcParams(
    RemoteTableClient& client, const QString& procedure)
{
    std::vector<RemoteTableClient::ProcParam> out;
    auto* web = dynamic_cast<WebRemoteTableClient*>(&client);
    if (!web)
        return out;
    // The client's own table is reused, so whatever it held is closed and its field definitions
    // replaced.
    TWebMemTable& t = web->table();
    t.Close();
    t.FieldDefs().Clear();
    // The order of these names matters: the records below are read by position, Fields(0) to
    // Fields(3).
    for (const char* name : { "ParamsName", "NameType", "Value1", "Value2" })
        t.FieldDefs().Add(QString::fromLatin1(name), plat::FieldType::ftWideString, 255);
    t.CreateDataSet();
    // A refusal becomes an exception carrying the table's message, so an empty result means no
    // parameters or a client of another kind, not a failed request.
    if (!t.GetParamStoredProc(procedure))
        throw plat::Error(t.LastError);
    for (t.First(); !t.Eof(); t.Next())
        out.push_back({ t.Fields(0)->AsString(), t.Fields(1)->AsString(), t.Fields(2)->AsString(),
            t.Fields(3)->AsString() });
    return out;
}

// The dialog works on the caller's core by reference, so whatever the core points to must live
// until this returns. An empty caption keeps the form's own title.
plat::Ui::DialogResult runForm(TFitsParamQVCore& core, QWidget* parent, bool confirmOnly,
    const QString& caption, QVariantMap* outputs)
{
    TFitsParamQV dlg(core, parent);
    dlg.setConfirmOnly(confirmOnly);
    if (!caption.isEmpty())
        dlg.setWindowTitle(caption);
    plat::Ui::DialogResult r;
    r.accepted = dlg.exec() == QDialog::Accepted;
    // The values are handed out after a cancel too. "ran" is separate from the accepted flag, so a
    // caller can tell whether the form executed something however it was closed.
    if (outputs)
        *outputs = core.Outputs();
    r.outputs.insert(QStringLiteral("ran"), dlg.ran());
    return r;
}

// The model's parameter form docked into the host's panel, left there when this returns
// (output "docked"). A form already in the panel (the stored-procedure form) closes first.
plat::Ui::DialogResult dockForm(TQueryManagerQV& model, QWidget& panel)
{
    // On the heap, because the form outlives this call; ownership moves into the form below.
    auto core = std::make_unique<TFitsParamQVCore>();
    core->Model = &model;
    core->FollowModel = true;
    core->ImportManager = projectOf(model.Importer);
    auto* dock = qobject_cast<QDockWidget*>(&panel);
    // The old form is rejected while it is still the dock's widget, before setWidget puts the new
    // one in its place.
    if (dock)
        if (auto* old = qobject_cast<QDialog*>(dock->widget()))
            old->reject();
    auto* form = new TFitsParamQV(std::move(core), &panel);
    form->setObjectName(QStringLiteral("FitsParamQVDocked"));
    form->setDocked(true);
    if (dock) {
        dock->setWindowTitle(form->windowTitle());
        dock->setWidget(form);
    } else if (auto* row = qobject_cast<QBoxLayout*>(panel.layout())) {
        // A plain panel with a box layout takes the form as its first entry. With another layout
        // or none, the form is just a child of the panel.
        row->insertWidget(0, form);
    }
    model.FormDock.emplace_back(form);
    form->show();
    panel.show();
    plat::Ui::DialogResult r;
    // Accepted here means that the form was docked, not that the statement ran; there are no "ran"
    // or "values" outputs.
    r.accepted = true;
    r.outputs.insert(QStringLiteral("docked"), true);
    return r;
}

} // namespace

QStringList queryExecDialogNames()
{
    return { QStringLiteral("TFitsParamQV"), QStringLiteral("TShowParams"),
        QStringLiteral("TShowFieldValue_dlg") };
}

void registerQueryExecDialogs(plat::QtUi& ui)
{
    // The parameter form. Inputs, by caller:
    //   "manager" (the query model) and "select": the model's statement; "Esegui" runs it
    //     through the model; outputs "ran" and "values" (the values by name);
    //   "importer" and "params" (names): a saved query opened as an origin, confirm-only;
    //     outputs the values by name;
    //   "importer", "procedure" and "Caption": a stored procedure of the endpoint's
    //     database, or of its remote-table server, run by the form.
    ui.registerDialog(QStringLiteral("TFitsParamQV"), [](const QVariantMap& in, QWidget* parent) {
        plat::Ui::DialogResult none;
        const QString caption = in.value(QStringLiteral("Caption")).toString();
        TFitsParamQVCore core;
        // A model comes before an importer: when both are given, "importer" is not looked at.
        if (auto* model = objectInput<TQueryManagerQV>(in, "manager")) {
            if (!model->Query)
                return none;
            // The core declared above is left unused in this case, since it ends with this
            // function while the docked form stays.
            if (auto* panel
                = qobject_cast<QWidget*>(in.value(QStringLiteral("dock")).value<QObject*>()))
                return dockForm(*model, *panel);
            core.Model = model;
            // Points at the query's own parameter list, not at a copy, so the query must stay in
            // place while the form is open.
            core.Statement = &model->Query->Params();
            core.WebTable = model->WebTable.get();
            core.ImportManager = projectOf(model->Importer);
            QVariantMap values;
            plat::Ui::DialogResult r = runForm(core, parent, false, caption, &values);
            r.outputs.insert(QStringLiteral("values"), values);
            return r;
        }
        auto* imp = objectInput<TImporter>(in, "importer");
        if (!imp)
            return none;
        core.ImportManager = projectOf(imp);
        const QString procedure = in.value(QStringLiteral("procedure")).toString();
        // No procedure name means a saved query. The form then just confirms values, and "params"
        // says which names it is about.
        if (procedure.isEmpty()) {
            if (!imp->Query)
                return none;
            core.Statement = &imp->Query->Params();
            core.Names = in.value(QStringLiteral("params")).toStringList();
            QVariantMap values;
            plat::Ui::DialogResult r = runForm(core, parent, true, caption, &values);
            // The values become outputs under their own names, unlike the model case, which packs
            // them into one "values" map. A parameter "CITY" is read here as output "CITY".
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                r.outputs.insert(it.key(), it.value());
            return r;
        }
        // Covers setting up the client, Prepare and the form's run: a plat::Error that gets out of
        // them is shown to the user and ends as a result that is not accepted.
        try {
            if (imp->FileKind() == endpoint::Kind::Remote) {
                std::unique_ptr<RemoteTableClient> client = remoteClient(*imp);
                std::vector<RemoteTableClient::ProcParam> records;
                RemoteTableClient* c = client.get();
                // The server is asked when the core calls this function, not here. The core
                // borrows the client and the records by pointer, so both are locals that last
                // until runForm is done.
                core.ReadRemoteParams = [c, procedure] { return remoteProcParams(*c, procedure); };
                core.RemoteProc = client.get();
                core.RemoteProcName = procedure;
                core.RemoteProcTable = &records;
                return runForm(core, parent, false, caption, nullptr);
            }
            plat::Connection* connection = imp->GetConnection();
            if (!connection)
                return none;
            StoredProcCall call(*connection, procedure);
            // Prepared before the form gets the call, so an error here is reported without the
            // form being opened.
            call.Prepare();
            core.StoredProc = &call;
            return runForm(core, parent, false, caption, nullptr);
        } catch (const plat::Error& e) {
            plat::Ui::instance().error(e.message());
            return none;
        }
    });
    // The outputs of a procedure that ran: "procedure" (a StoredProcCall*).
    ui.registerDialog(QStringLiteral("TShowParams"), [](const QVariantMap& in, QWidget* parent) {
        TShowParams dlg(parent);
        // A void* carries no type to check, so the caller must have stored a StoredProcCall
        // pointer. It has to be set before BuildRows, and the call must outlive the dialog.
        dlg.StoredProc
            = static_cast<StoredProcCall*>(in.value(QStringLiteral("procedure")).value<void*>());
        dlg.BuildRows();
        plat::Ui::DialogResult r;
        r.accepted = dlg.exec() == QDialog::Accepted;
        return r;
    });
    // The distinct values of a field: "table" (a plat::MemTable* of them) and "field".
    ui.registerDialog(
        QStringLiteral("TShowFieldValue_dlg"), [](const QVariantMap& in, QWidget* parent) {
            TShowFieldValue_dlg dlg(parent);
            // The same holds here: the pointer must have been stored as a plat::MemTable*, and the
            // table must last until the dialog closes.
            dlg.setValues(
                static_cast<plat::MemTable*>(in.value(QStringLiteral("table")).value<void*>()),
                in.value(QStringLiteral("field")).toString());
            plat::Ui::DialogResult r;
            r.accepted = dlg.exec() == QDialog::Accepted;
            return r;
        });
}
