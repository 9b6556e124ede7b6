#include "endpoints/core/TImporter.h"

#include "endpoints/core/ImporterShared.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TTableLocateList.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/TextMarks.h"

ImporterCore::ImporterCore(QObject* Owner)
    : QObject(Owner)
    , OwnerComponent(Owner)
{
}

ImporterTableIO::~ImporterTableIO() = default;

TImporter& ImporterCore::self()
{
    return static_cast<TImporter&>(*this);
}

const TImporter& ImporterCore::self() const
{
    return static_cast<const TImporter&>(*this);
}

TImporter::TImporter(QObject* Owner)
    : ImporterTableIO(Owner)
{
    ListaFiltro = new SortedStringList;
    ListTable = new SortedStringList;
    ListSysTable = new SortedStringList;
    ListView = new SortedStringList;
    TableLocateList = new TTableLocateList;
    ListODBCDrivers = [] { return plat::Connection::odbcDriverNames(); };
}

TImporter::~TImporter()
{
    // The run-time objects are freed as on deactivation, the endpoint's own connection
    // included; a connection handed in from outside stays with its owner.
    try {
        if (Active)
            Delete(true);
        else
            dropConnection();
    } catch (...) {
        // A destructor does not throw; closing a broken connection may.
    }
    delete TableLocateList;
    delete ListTable;
    delete ListView;
    delete ListSysTable;
    delete ListaFiltro;
}

bool ImporterCore::IsOpenClientDataSet() const
{
    return DBClient && DBClient->Active();
}

QString ImporterCore::FirebaseField(int position) const
{
    // Read by position: an empty field keeps its place, so the split keeps empty parts.
    QStringList parts = ConfigFirebase.split(importer::kFirebaseSep);
    // Every field is followed by the separator: what follows the last one is no field.
    if (ConfigFirebase.endsWith(importer::kFirebaseSep))
        parts.removeLast();
    if (position < 1 || position > parts.size())
        return QString();
    return parts.at(position - 1);
}

void ImporterCore::FixMemoDisplay(plat::DataSet* dataSet)
{
    if (!dataSet)
        return;
    for (plat::Field* f : dataSet->Fields()) {
        const plat::FieldType t = f->DataType();
        if (t != plat::FieldType::ftMemo && t != plat::FieldType::ftFmtMemo
            && t != plat::FieldType::ftWideMemo)
            continue;
        f->OnGetText = [this](plat::Field& field, bool displayText) {
            QString text;
            MyOnGetText(field, text, displayText);
            return text;
        };
    }
}

void ImporterCore::MyOnGetText(plat::Field& Sender, QString& Text, bool DisplayText)
{
    Q_UNUSED(DisplayText);
    Text = Sender.AsString();
}
