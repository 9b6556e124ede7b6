/*
 * Makes an analysis run on a remote endpoint instead of over local rows. bind() opens the saved
 * query once to learn its fields, then gives the core two callbacks: one sends each statement, its
 * "?" marks turned into names by namedParameters(), and returns the rows, the other asks for a
 * field's values. Both work through the same endpoint, so origin and queries must stay alive as
 * long as core may call them.
 */
#include "grid/core/RemoteAnalysis.h"

#include "endpoints/core/TImporter.h"
#include "grid/core/TAnalisiDataSetCore.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"

namespace remoteanalysis {

QString namedParameters(
    const QString& sql, const QVariantList& params, QList<QPair<QString, QString>>& named)
{
    named.clear();
    QString out;
    out.reserve(sql.size() + 8 * params.size());
    QChar quote;
    qsizetype marks = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            out += c;
            // A doubled quote inside a literal closes and reopens it at once, so the state is
            // right again after the pair.
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            out += c;
            continue;
        }
        if (c == u'?') {
            const QString name = QStringLiteral("AP%1").arg(++marks);
            // Surplus marks are still counted, so the check at the end can throw with the true
            // number.
            if (marks <= params.size())
                named.append({ name, params.at(marks - 1).toString() });
            out += u':' + name;
            continue;
        }
        out += c;
    }
    if (marks != params.size())
        throw plat::Error(QStringLiteral("The analysis statement has %1 parameters, %2 values")
                              .arg(marks)
                              .arg(params.size()));
    return out;
}

void bind(TAnalisiDataSetCore& core, TImporter& origin, plat::DataSet* queries,
    const QString& queryName, plat::MemTable& structure)
{
    origin.OpenQueryAnalisi(queries, queryName, QString(), QString());
    plat::DataSet* fields = origin.GetDataSet();
    if (!fields || !fields->Active())
        throw plat::Error(
            QStringLiteral("The saved query \"%1\" gave no fields on the remote server")
                .arg(queryName));
    structure.CopyDataSet(*fields, plat::coStructure);
    TImporter* endpoint = &origin;
    core.RemoteRun = [endpoint, queries, queryName](const QString& sql, const QStringList& groupBy,
                         const QVariantList& params) {
        QList<QPair<QString, QString>> named;
        const QString text = namedParameters(sql, params, named);
        endpoint->OpenQueryAnalisi(queries, queryName, groupBy.join(u','), text, named);
        plat::DataSet* rows = endpoint->GetDataSet();
        if (!rows || !rows->Active())
            throw plat::Error(
                QStringLiteral("The remote server gave no result for the analysis of \"%1\"")
                    .arg(queryName));
        auto out = std::make_unique<plat::MemTable>();
        // The rows are copied because the next run opens the endpoint again; the result belongs to
        // the caller.
        out->CopyDataSet(*rows);
        return out;
    };
    core.RemoteValues
        = [endpoint](const QString& field) { return endpoint->RemoteAnalysisValues(field); };
}

} // namespace remoteanalysis
