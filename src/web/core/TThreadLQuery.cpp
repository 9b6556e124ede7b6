#include "web/core/TThreadLQuery.h"

#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Ui.h"
#include "runlog/core/TMemoReport.h"
#include "web/core/RemoteTableRequest.h"
#include "web/core/RemoteTableWire.h"
#include "web/core/TAES256.h"
#include "web/core/TWebMemTable.h"

#include <QCoreApplication>
#include <QTimer>

TThreadLQuery::TThreadLQuery(std::weak_ptr<TWebMemTable*> owner, quint64 generation, QString query)
    : OwnerTable(std::move(owner))
    , m_generation(generation)
    , m_query(std::move(query))
{
}

void TThreadLQuery::Start()
{
    QTimer::singleShot(0, QCoreApplication::instance(), [this] {
        // A block that failed ends the chain: the rows after it would leave a gap.
        if (Execute() && m_next && !OwnerTable.expired())
            m_next.release()->Start();
        delete this;
    });
}

bool TThreadLQuery::Execute()
{
    const std::shared_ptr<TWebMemTable*> handle = OwnerTable.lock();
    if (!handle)
        return false;
    TWebMemTable& table = **handle;
    if (!table.PrefetchTable || table.Generation() != m_generation)
        return false;
    const QString what = QStringLiteral("the prefetch block");
    try {
        const remotetable::Reply reply = remotetable::get(table.NetHTTPRequest,
            table.RequestUrl(table.DataQuery(m_query, true)), table.Timeout, what, table.ApyKey);
        remotetable::ReplyForm form;
        form.compress = table.Compress;
        form.encrypted = table.bDES && table.bDES->Encrypts();
        form.qvFormat = table.QVFormat;
        plat::MemTable rows;
        QString error;
        if (!remotetable::readReply(reply.body, form, table.bDES, rows, error, what))
            throw plat::Error(QStringLiteral("%1: %2").arg(
                what, error.isEmpty() ? QStringLiteral("the reply holds no rows") : error));
        // The table may have been queried anew while this block was on its way.
        if (!table.PrefetchTable || table.Generation() != m_generation)
            return false;
        // The server may send the block as one row whose blob column "Table" holds its rows.
        const plat::Field* wrapped = rows.FindField(QStringLiteral("Table"));
        if (wrapped && plat::isBlobType(wrapped->DataType()) && rows.RecordCount() == 1) {
            plat::MemTable block;
            rows.First();
            TWebMemTable::LoadFromStream(rows, block, QStringLiteral("Table"));
            table.PrefetchTable->CopyDataSet(block, plat::coRestart | plat::coAppend);
        } else {
            table.PrefetchTable->CopyDataSet(rows, plat::coRestart | plat::coAppend);
        }
    } catch (const plat::Error& e) {
        // The rows already waiting stay; the user learns that the rest will not come.
        table.LastError = e.message();
        if (table.MemoInfo)
            table.MemoInfo->AddR(e.message(), true);
        plat::Ui::instance().error(e.message());
        return false;
    }
    return true;
}
