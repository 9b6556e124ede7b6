// The browsing opens of an endpoint: a table read into a viewer window (the endpoint's own
// datasets untouched) or made the current source with the field list refilled, and the
// structure open of the comparison tools, with the row-count check of delimited files.

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/ImporterShared.h"
#include "endpoints/core/ProgressSink.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/RemoteTableClient.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/StatusSink.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/TableViewer.h"

#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "web/core/TXmlToDataset.h"

#include <QFileInfo>

void ImporterTableIO::CheckRowCount(plat::DataSet& table)
{
    const int d = table.RecordCount() - NumRiga;
    // One or two rows of difference (a header line, a last line without its end) pass.
    if (d >= -2 && d <= 2)
        return;
    if (OnFixCSVErrorNRecord)
        OnFixCSVErrorNRecord(this, FileTable, table.RecordCount());
    else
        plat::Ui::instance().warn(
            plat::Lang::tr(QStringLiteral("F8"), QStringLiteral("Errori nel file CSV")));
}

bool TImporter::OpenTable(const QString& name, TableViewer* viewer, int limit, bool bAutoLink)
{
    if (!viewer)
        KeyRest.clear();
    if (ListFieldDB && SetKeyFieldsHook)
        SetKeyFieldsHook(*ListFieldDB, {});
    if (TableName.isEmpty()) {
        raise(OnTableChange);
        // An endpoint that is not active is set up through the table tree first, and takes
        // the name only when that succeeded.
        if (Active || (TreeViewImp && SetUpSideHook && SetUpSideHook(*TreeViewImp, *this)))
            TableName = FixTableNameVarSost(name);
        if (ImportManager)
            ImportManager->SetStato(spModified);
    }
    bool result = false;
    if (viewer && viewer->table) {
        result = readIntoViewer(name, *viewer, limit);
    } else {
        SalvaFile = false;
        TabellaFile = false;
        TableName = FixTableNameVarSost(name);
        OpenTableR(TableName, limit);
        if (ListFieldDB && ImportManager && !ImportManager->Importazione_hide() && ReFitFieldHook)
            ReFitFieldHook(*ListFieldDB);
        Q_UNUSED(bAutoLink);
    }
    if (ProgressBar)
        ProgressBar->setPosition(0);
    return result;
}

bool TImporter::readIntoViewer(const QString& name, TableViewer& viewer, int limit)
{
    plat::MemTable& into = *viewer.table;
    const QString& k = TipoFile;
    const endpoint::Kind kind = FileKind();
    auto label = [&] {
        if (viewer.label)
            viewer.label->setText(name + u'[' + PathDatabase + u']');
        if (viewer.source)
            viewer.source->setDataSet(&into);
    };
    // The viewer file: a name from a project stays inside its folder.
    auto viewerFile = [&](bool addExtension) {
        QString file = name;
        if (addExtension && !file.contains(u'.'))
            file += u'.' + k;
        const QString path = plat::joinPath(PathDatabase, file);
        if (!plat::isInsideFolder(PathDatabase, path))
            throw plat::FileError(path,
                plat::txt(
                    "TImporter_TableOutsideFolder", "La tabella porta fuori dalla sua cartella"));
        const QString onDisk = plat::findFileCaseInsensitive(PathDatabase, file);
        FileTable = onDisk.isEmpty() ? path : onDisk;
        return QFileInfo::exists(FileTable);
    };
    auto startCaption = [&](const char* id, const char* text) {
        if (ImportManager)
            ImportManager->SetAvvioCaption(
                plat::Lang::tr(QString::fromLatin1(id), QString::fromUtf8(text)));
    };

    if (endpoint::kindInfo(kind).taxExport || kind == endpoint::Kind::ClientDataSet
        || kind == endpoint::Kind::ClientDataSetCds) {
        const bool exists = viewerFile(endpoint::kindInfo(kind).taxExport);
        if (exists) {
            plat::MemTable client;
            client.LoadFromFile(FileTable);
            into.CopyDataSet(client, plat::coStructure | plat::coRestart | plat::coAppend);
        }
        if (endpoint::kindInfo(kind).taxExport && TipoLista != tlOrigine) {
            if (exists && viewer.source)
                viewer.source->setDataSet(&into);
            if (exists)
                startCaption("IDS_IM7", "Avvio Importazione");
        } else {
            label();
        }
        return exists;
    }
    if (kind == endpoint::Kind::Track) {
        if (TipoLista != tlOrigine) {
            plat::Ui::instance().warn(plat::Lang::tr(
                QStringLiteral("F7"), QStringLiteral("Tracciato valido solo su ORIGINE")));
            return false;
        }
        OpenTableTracciato(name, &into, true, true);
        label();
        return true;
    }
    if (kind == endpoint::Kind::Firebase) {
        TableName = FirebaseField(3);
        if (OnOpenFBC) {
            QString user = FirebaseField(4), pass = FirebaseField(5), apy = FirebaseField(1),
                    db = FirebaseField(2), root = FirebaseField(3);
            OnOpenFBC(this, &into, user, pass, apy, db, root, FirebaseField(6).toInt());
        }
        label();
        return false;
    }
    if (kind == endpoint::Kind::Json)
        return false;
    if (kind == endpoint::Kind::JsonStructure || kind == endpoint::Kind::MemTable) {
        if (kind == endpoint::Kind::JsonStructure && TipoLista != tlDestinazione)
            return false;
        if (!viewerFile(false))
            return false;
        into.LoadFromFile(FileTable);
        label();
        return true;
    }
    if (endpoint::kindInfo(kind).delimited) {
        if (!viewerFile(false))
            return false;
        CaricaCSVTXT(FileTable, &into);
        CheckRowCount(into);
        label();
        return true;
    }
    if (kind == endpoint::Kind::Xml) {
        if (!viewerFile(false))
            return false;
        if (!XmlToDataset)
            XmlToDataset = new TXmlToDataset(this);
        XmlToDataset->CheckFieldType = AnalizeText;
        XmlToDataset->CheckFiledDuplicati = TagDuplicati.trimmed();
        struct Close {
            TXmlToDataset* x;
            ~Close() { x->CloseXml(); }
        } close { XmlToDataset };
        XmlToDataset->ProcessFileName(FileTable);
        into.CopyDataSet(
            *XmlToDataset->GetDataSet(), plat::coStructure | plat::coRestart | plat::coAppend);
        label();
        return true;
    }
    if (kind == endpoint::Kind::Remote)
        return readRemoteIntoViewer(name, viewer, limit);

    // Database kinds: the name as given, when either listing holds it.
    if (!Connection || ListedTableName(name, true).isEmpty())
        return false;
    const QString quoted = QuotedTableName(name, true);
    // A viewer that reads a whole table from the server a block at a time as it shows it.
    if (limit < 0 && viewer.openPaged && viewer.openPaged(*Connection, quoted)) {
        if (viewer.label)
            viewer.label->setText(name + u'[' + PathDatabase + u']');
        startCaption("IDS_IM7", "Avvio Importazione");
        return true;
    }
    plat::Query q(Connection);
    // A whole table shows its first block in the viewer at once and fills the rest while the
    // window stays live; a cancel leaves the viewer without a table.
    q.setFirstBlock(limit < 0 ? importer::kFirstBlock : 0);
    q.Open(OpenStatement(quoted, limit));
    if (!importer::fillInBlocks(q, into, quoted, label)) {
        if (viewer.source)
            viewer.source->setDataSet(nullptr);
        return false;
    }
    FixMemoDisplay(&into);
    q.Close();
    label();
    startCaption("IDS_IM7", "Avvio Importazione");
    return true;
}

bool TImporter::readRemoteIntoViewer(const QString& name, TableViewer& viewer, int limit)
{
    // A name the server did not list is not sent.
    const QString listed = ListedTableName(name, false);
    if (listed.isEmpty())
        return false;
    std::unique_ptr<RemoteTableClient> web = RemoteTableClient::create();
    web->NetHTTPRequest = NetHTTPRequest;
    web->FitsRest(ConnessioneRest, RemoteProfile());
    // Below 0 the viewer's table keeps its own page size, 0: one request brings every row.
    web->PageSize = 0;
    const QString statement = OpenStatement(FixTableName(listed), limit < 0 ? -1 : limit);
    web->Compress = CompressRest;
    web->TipoLista = int(tlOrigine);
    web->PostBar = ProgressBar;
    web->MemoInfo = MemoInfo;
    web->bDES = bDES;
    if (!web->wGet(statement, true))
        plat::Ui::instance().warn(web->LastError());
    if (ImportManager)
        ImportManager->CheckHideShowFields();
    plat::MemTable* rows = web->Table();
    if (!rows || !rows->Active())
        return false;
    viewer.table->CopyDataSet(*rows, plat::coStructure | plat::coRestart | plat::coAppend);
    viewer.table->First();
    FixMemoDisplay(viewer.table);
    if (viewer.source)
        viewer.source->setDataSet(viewer.table);
    if (ImportManager)
        ImportManager->SetAvvioCaption(
            plat::Lang::tr(QStringLiteral("IDS_IM25"), QStringLiteral("Anteprima Importazione")));
    return true;
}
