/*
 * Carries parameter values between the rows of an editor and the target that uses them: a
 * statement, a stored procedure, a web table or a remote procedure. BuildRows makes the rows from
 * the target, and after editing Execute or Confirm checks the values, keeps them as rules if
 * asked, binds them through Assign and runs what is to be run. With FollowModel set, the entry
 * points first take the statement and web table from the model again. Row::index ties a row to its
 * parameter, so the rows must be rebuilt when the target's parameters change.
 */
#include "query/core/TFitsParamQVCore.h"

#include "endpoints/core/RemoteTableClient.h"
#include "platform/db/FieldType.h"
#include "platform/db/Query.h"
#include "platform/db/QueryParams.h"
#include "platform/rtl/Colors.h"
#include "project/core/ProjectEditor.h"
#include "query/core/StoredProcCall.h"
#include "query/core/TQueryManagerQV.h"

using paramrows::Row;
using paramrows::RowType;

TFitsParamQVCore::TFitsParamQVCore()
    : Settings(plat::formatSettings())
{
}

plat::FieldType TFitsParamQVCore::remoteFieldType(const QString& typeName)
{
    bool ok = false;
    const plat::FieldType t = plat::fieldTypeFromName(typeName, &ok);
    // A type name that is not recognised is edited as text.
    return ok ? t : plat::FieldType::ftWideString;
}

void TFitsParamQVCore::followModel()
{
    // Without FollowModel the targets set by the owner stay as they are.
    if (!FollowModel || !Model)
        return;
    // Points into the model's query, so it is fetched anew at each entry point in case the model
    // has replaced that query.
    Statement = Model->Query ? &Model->Query->Params() : nullptr;
    WebTable = Model->WebTable.get();
}

bool TFitsParamQVCore::RowsFollowStatement()
{
    followModel();
    // Only a statement's parameters are compared; for the other targets the rows count as up to
    // date.
    if (StoredProc || !Statement)
        return true;
    QStringList now;
    for (int i = 0; i < Statement->Count(); ++i)
        if (Names.isEmpty() || Names.contains(Statement->Items(i).Name(), Qt::CaseInsensitive))
            now << Statement->Items(i).Name();
    QStringList rows;
    for (const Row& r : Rows)
        rows << r.name;
    // Order and letter case count here, though the filter by Names ignores case: rows A, B against
    // a statement with B, A give false.
    return now == rows;
}

void TFitsParamQVCore::BuildRows()
{
    followModel();
    Rows.clear();
    if (StoredProc) {
        if (!StoredProc->Prepared())
            StoredProc->Prepare();
        int index = 0;
        for (const StoredProcCall::Param& p : StoredProc->Params()) {
            if (p.isInput()) {
                Row r;
                r.name = p.name;
                // The index counts the outputs too, as bindTo uses it in the full parameter list:
                // with an output first and an input second, the single row gets index 1.
                r.index = index;
                r.type = paramrows::rowTypeOf(p.dataType);
                r.value = paramrows::editorValue(r.type, p.value, Settings);
                Rows.push_back(r);
            }
            ++index;
        }
        return;
    }
    if (Statement) {
        for (int i = 0; i < Statement->Count(); ++i) {
            const plat::QueryParam& p = Statement->Items(i);
            if (!Names.isEmpty() && !Names.contains(p.Name(), Qt::CaseInsensitive))
                continue;
            plat::FieldType type = p.DataType();
            // A statement may not know its parameter's type; the model is then asked by the
            // parameter's name.
            if (type == plat::FieldType::ftUnknown && Model)
                type = Model->GetFieldType(p.Name());
            Row r;
            r.name = p.Name();
            r.index = i;
            r.type = paramrows::rowTypeOf(type);
            r.value = paramrows::editorValue(r.type, p.Value(), Settings);
            Rows.push_back(r);
        }
        return;
    }
    if (RemoteProcTable) {
        // Read once, on the first build, and then cleared, so that later builds keep the values
        // bound since. If the reading throws, the reader stays set and the next build tries again.
        if (ReadRemoteParams) {
            *RemoteProcTable = ReadRemoteParams();
            ReadRemoteParams = nullptr;
        }
        int index = 0;
        for (const RemoteParam& p : *RemoteProcTable) {
            Row r;
            r.name = p.name;
            r.index = index++;
            r.type = paramrows::rowTypeOf(remoteFieldType(p.typeName));
            r.value = paramrows::editorValue(r.type, p.value1, Settings);
            Rows.push_back(r);
        }
    }
}

bool TFitsParamQVCore::bindTo(QString* error)
{
    // Every row is converted before the first is written, so a value that does not read as its
    // type leaves no half-bound set. The positions in values match those in Rows.
    std::vector<QVariant> values;
    values.reserve(Rows.size());
    for (const Row& r : Rows) {
        QVariant v;
        if (!paramrows::boundValue(r, Settings, v, error))
            return false;
        values.push_back(v);
    }
    for (size_t i = 0; i < Rows.size(); ++i) {
        const Row& r = Rows[i];
        // A web table takes precedence over the other targets here. It receives text, and rows
        // without a value are left out.
        if (WebTable) {
            if (paramrows::hasValue(r))
                WebTable->AddParams(r.name, paramrows::displayText(r.type, values[i], Settings));
        } else if (StoredProc) {
            // The list may have become shorter since the rows were built; a row whose index no
            // longer fits is skipped.
            if (r.index >= 0 && size_t(r.index) < StoredProc->Params().size())
                StoredProc->Params()[size_t(r.index)].value = values[i];
        } else if (Statement) {
            if (r.index >= 0 && r.index < Statement->Count())
                Statement->Items(r.index).setValue(values[i]);
        } else if (RemoteProcTable) {
            if (r.index >= 0 && size_t(r.index) < RemoteProcTable->size())
                (*RemoteProcTable)[size_t(r.index)].value1
                    = paramrows::displayText(r.type, values[i], Settings);
        }
    }
    return true;
}

bool TFitsParamQVCore::Assign(QString* error)
{
    followModel();
    // Cleared first because bindTo passes over empty rows, whose earlier values would otherwise
    // remain.
    if (WebTable)
        WebTable->ClearParams();
    return bindTo(error);
}

void TFitsParamQVCore::SaveRules()
{
    // Rules are kept for a statement's parameters and not for those of a procedure alone.
    if (!SaveAsRules || !Statement || !ImportManager)
        return;
    for (const Row& r : Rows) {
        // A value that does not read as its type is never kept: the rule keeps its last valid
        // one.
        QVariant v;
        if (!paramrows::hasValue(r) || !paramrows::boundValue(r, Settings, v, nullptr))
            continue;
        ImportManager->AddRegolaQueryParam(r.name, paramrows::ruleValueText(r, Settings),
            paramrows::ruleTypeCode(r.type), plat::clWindowText,
            AskBeforeImport ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

bool TFitsParamQVCore::Execute(QString* error)
{
    followModel();
    QString refused;
    // Checked before anything is kept, so that a refused value leaves no rule behind.
    {
        for (const Row& r : Rows) {
            QVariant v;
            if (!paramrows::boundValue(r, Settings, v, &refused)) {
                if (error)
                    *error = refused;
                return false;
            }
        }
    }
    // Kept before the run, so the rules stay even if the run then throws.
    SaveRules();
    if (!Assign(error))
        return false;
    // Set again only after ExecProc has returned, so a call that throws leaves no outputs to show.
    m_ranProcedure = false;
    // A web table is run in place of a procedure, but a procedure goes before a statement. The
    // owner's RunStatement is used when there is no model.
    if (WebTable || (Statement && !StoredProc)) {
        if (Model)
            Model->RunStatement();
        else if (RunStatement)
            RunStatement();
        return true;
    }
    if (StoredProc) {
        // The two callbacks enclose the call and receive the procedure's name; the second is not
        // reached when ExecProc throws.
        if (Model && Model->OnBeforeExecStored)
            Model->OnBeforeExecStored(Model, StoredProc->ProcedureName());
        StoredProc->ExecProc();
        m_ranProcedure = true;
        if (Model && Model->OnAfterExecStored)
            Model->OnAfterExecStored(Model, StoredProc->ProcedureName());
        return true;
    }
    if (RemoteProcTable && RemoteProc)
        RemoteProc->ExecProc(RemoteProcName, *RemoteProcTable);
    return true;
}

bool TFitsParamQVCore::Confirm(QString* error)
{
    followModel();
    // Checked ahead of SaveRules, so that one refused value keeps the valid ones from being stored
    // as rules too.
    for (const Row& r : Rows) {
        QVariant v;
        if (!paramrows::boundValue(r, Settings, v, error))
            return false;
    }
    SaveRules();
    if (!Assign(error))
        return false;
    // Unlike Execute, this binds a statement or a web table without running it; a procedure runs
    // when neither of them is set.
    if (StoredProc && !Statement && !WebTable) {
        if (Model && Model->OnBeforeExecStored)
            Model->OnBeforeExecStored(Model, StoredProc->ProcedureName());
        StoredProc->ExecProc();
        m_ranProcedure = true;
        if (Model && Model->OnAfterExecStored)
            Model->OnAfterExecStored(Model, StoredProc->ProcedureName());
    } else if (!StoredProc && !Statement && !WebTable && RemoteProcTable && RemoteProc) {
        RemoteProc->ExecProc(RemoteProcName, *RemoteProcTable);
    }
    return true;
}

bool TFitsParamQVCore::HasOutputsToShow() const
{
    // With a statement set as well, the outputs are not offered, even after Execute has run the
    // procedure.
    return m_ranProcedure && StoredProc && !Statement && StoredProc->HasOutput();
}

// Built from Rows, which for a stored procedure hold its inputs; the values the server returned
// are in StoredProc's parameters. A row that does not read as its type is left out, and of two
// rows with one name the later stays.
QVariantMap TFitsParamQVCore::Outputs() const
{
    QVariantMap out;
    for (const Row& r : Rows) {
        QVariant v;
        if (paramrows::boundValue(r, Settings, v, nullptr))
            out.insert(r.name, v);
    }
    return out;
}
