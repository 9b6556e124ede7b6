// Saved queries of the project as the endpoint's source: the query runs on the endpoint's
// database and its rows are copied into DataSet, which then serves like any opened table.
// Queries that run through local SQL over the query model's table sources need the query
// model; without one they open nothing.

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/ProgressSink.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/TImporter.h"

#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/QueryParams.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Ui.h"

namespace {

QStringList textLines(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = t.split(u'\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QString TImporter::sFixSQLText(const QString& text)
{
    QString out = text;
    out.replace(u'&', QStringLiteral("%26"));
    return out;
}

void TImporter::OpenQuery(plat::DataSet* queries, const QString& name, bool refresh)
{
    raise(OnTableChange);
    QueryName = name;
    const plat::Field* rules = queries ? queries->FindField(QStringLiteral("REGOLE")) : nullptr;
    const QStringList list = ImportManager && rules ? textLines(rules->AsString()) : QStringList();
    if (list.isEmpty())
        return;
    if (ImportManager)
        ImportManager->SetStato(spModified);
    if (DataSet) {
        DataSet->Close();
        DataSet->setIndexFieldNames(QString());
    }
    if (DataSource)
        DataSource->setDataSet(nullptr);
    TableName = FixTableNameVarSost(name);
    MapParamQuery.clear();

    const plat::Field* text = queries->FindField(QStringLiteral("QUERY"));
    const QString sql = FixMacro(&list, text ? text->AsString() : QString());
    if (list.value(0) == QLatin1String("0") && Query && DataSet) {
        Query->Close();
        Query->setSQL(sql);
        Query->Prepare();
        // Parameters the project does not supply are asked for; a headless run fails here
        // instead of hanging.
        bool missing = false;
        for (int i = 0; i < Query->Params().Count(); ++i)
            missing = missing || Query->Params().Items(i).Value().isNull();
        if (missing) {
            QVariantMap inputs;
            inputs.insert(
                QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(this)));
            inputs.insert(QStringLiteral("params"), Query->Params().names());
            const plat::Ui::DialogResult r
                = plat::Ui::instance().runDialog(QStringLiteral("TFitsParamQV"), inputs);
            if (r.accepted)
                for (auto it = r.outputs.cbegin(); it != r.outputs.cend(); ++it)
                    if (plat::QueryParam* p = Query->Params().FindParam(it.key()))
                        p->setValue(it.value());
        }
        Query->Open();
        DataSet->CopyDataSet(*Query, plat::coStructure | plat::coRestart | plat::coAppend);
        DataSet->First();
        FixMemoDisplay(DataSet);
        if (DataSource)
            DataSource->setDataSet(DataSet);
        Query->Close();
        if (refresh && ListFieldDB && ImportManager && !ImportManager->Importazione_hide()
            && ReFitFieldHook)
            ReFitFieldHook(*ListFieldDB);
    }
    raise(OnAfterTableChange);
    if (ProgressBar)
        ProgressBar->setPosition(0);
}

void TImporter::ForceOpenTableR(const QString& name, bool refresh)
{
    TableName = FixTableNameVarSost(name);
    if (TableName.isEmpty())
        return;
    plat::MemTable* queries = ImportManager ? ImportManager->GetSavedQueries() : nullptr;
    if (queries && queries->Active()
        && queries->Locate(QStringLiteral("NAME"), TableName, plat::loCaseInsensitive)) {
        OpenQuery(queries, TableName, refresh);
        return;
    }
    OpenTableR(TableName, 0);
}

void TImporter::UpdateQueryAttiva()
{
    if (QueryName.isEmpty() || !ImportManager)
        return;
    plat::MemTable* queries = ImportManager->GetSavedQueries();
    if (queries && queries->Active()
        && queries->Locate(QStringLiteral("NAME"), QueryName, plat::loCaseInsensitive))
        OpenQuery(queries, QueryName, true);
}
