// The endpoint object itself: defaults, ownership, lists, memo display, Firebase settings.

#include "endpoints/core/TImporter.h"
#include "endpoints/core/SortedStringList.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

#include <gtest/gtest.h>

#include <QPointer>

namespace timportertest {

namespace {

// Exercises the endpoint object on its own, with no file read and no connection opened. The tests
// go from the state right after construction, through ownership and the separate table and query
// names, to the name list, the text handlers put on memo fields and the settings string read by
// position. Each test builds its own objects, so they share no state and can run in any order.
TEST(TImporterConstruction, NewEndpointHasTheDocumentedDefaults)
{
    QObject owner;
    // The owner is declared first so that the endpoint is destroyed first and leaves its parent's
    // child list. In the opposite order the owner would delete an object that lives on the stack.
    TImporter imp(&owner);
    EXPECT_EQ(imp.OwnerComponent, &owner);
    EXPECT_EQ(imp.parent(), &owner);
    EXPECT_EQ(imp.CSVSeparator, QStringLiteral(";"));
    EXPECT_EQ(imp.CSVTextDelimitaror, QStringLiteral("\""));
    EXPECT_TRUE(imp.CSVWithFieldNames);
    EXPECT_EQ(imp.CVSFieldSize, 255);
    EXPECT_EQ(imp.ThreadRest, 5);
    EXPECT_TRUE(imp.CompressRest);
    EXPECT_EQ(imp.PaginazioneRest, 0);
    EXPECT_EQ(imp.ChiaveCriptaggio, QStringLiteral(" "));
    EXPECT_EQ(imp.FileCriptato, QStringLiteral(" "));
    EXPECT_EQ(imp.GetTipoLista(), tlOrigine);
    EXPECT_FALSE(imp.Active);
    EXPECT_EQ(imp.IgnoreTextRowNum, 0);
    EXPECT_FALSE(imp.FileTextScript);
    EXPECT_FALSE(imp.DisableCSVOptimize);
    EXPECT_FALSE(imp.CSVFiltroInizio);
    EXPECT_FALSE(imp.CorreggiFileCSV);
    EXPECT_TRUE(imp.TextFilter.isEmpty());
    EXPECT_EQ(imp.CDataIndex, 0);
    // No kind and nothing run-time.
    EXPECT_TRUE(imp.TipoFile.isEmpty());
    EXPECT_TRUE(imp.GetMasterDriver().isEmpty());
    EXPECT_TRUE(imp.GetDriverID().isEmpty());
    EXPECT_EQ(imp.GetConnection(), nullptr);
    EXPECT_EQ(imp.GetDataSet(), nullptr);
    EXPECT_EQ(imp.LinkODBC, nullptr);
    EXPECT_FALSE(imp.IsOpenClientDataSet());
    EXPECT_FALSE(imp.AsAnteprima());
    // Three distinct, empty lists of its own, and the filter list.
    ASSERT_NE(imp.GetListTable(), nullptr);
    ASSERT_NE(imp.GetListView(), nullptr);
    ASSERT_NE(imp.GetListSysTable(), nullptr);
    ASSERT_NE(imp.ListaFiltro, nullptr);
    EXPECT_NE(imp.GetListTable(), imp.GetListView());
    EXPECT_NE(imp.GetListView(), imp.GetListSysTable());
    EXPECT_EQ(imp.GetListTable()->Count(), 0);
    EXPECT_EQ(imp.GetListView()->Count(), 0);
    EXPECT_EQ(imp.GetListSysTable()->Count(), 0);
}

TEST(TImporterConstruction, OwnerTakesTheEndpointWithIt)
{
    auto* owner = new QObject;
    // QPointer turns null when its object is destroyed, so the check after the delete never
    // touches freed memory.
    QPointer<TImporter> imp = new TImporter(owner);
    imp->GetListTable()->Add(QStringLiteral("A"));
    delete owner;
    EXPECT_TRUE(imp.isNull());
}

TEST(TImporterAccessors, QueryNameAndTableNameAreIndependent)
{
    TImporter imp;
    imp.ChangeTableName(QStringLiteral("CLIENTI"));
    imp.ChangeQueryName(QStringLiteral("Q1"));
    // The query name was set last, yet the table name is still the active one.
    EXPECT_EQ(imp.GetActiveTableName(), QStringLiteral("CLIENTI"));
    imp.ClearQueryName();
    EXPECT_TRUE(imp.QueryName.isEmpty());
    EXPECT_EQ(imp.GetTableName(), QStringLiteral("CLIENTI"));
}

TEST(SortedStringList, NamesAreSortedAndFoundWhateverTheirCase)
{
    SortedStringList list;
    // Four names go in and three stay: "CLIENTI" matches "clienti" when case is ignored, and the
    // spelling added first is kept.
    list.AddStrings({ QStringLiteral("clienti"), QStringLiteral("Articoli"),
        QStringLiteral("ORDINI"), QStringLiteral("CLIENTI") });
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Strings(),
        (QStringList {
            QStringLiteral("Articoli"), QStringLiteral("clienti"), QStringLiteral("ORDINI") }));
    EXPECT_EQ(list.IndexOf(QStringLiteral("CLIENTI")), 1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("ordini")), 2);
    EXPECT_EQ(list.IndexOf(QStringLiteral("RIGHE")), -1);
    EXPECT_TRUE(list.Delete(QStringLiteral("ARTICOLI")));
    // Deleting index 0 moves "clienti" from 1 to 0, so an index obtained before a deletion must
    // not be reused.
    EXPECT_EQ(list.IndexOf(QStringLiteral("clienti")), 0);
}

TEST(FixMemoDisplay, MemoFieldsShowTheirTextAndOthersAreLeftAlone)
{
    plat::MemTable t;
    t.FieldDefs().Add(QStringLiteral("ID"), plat::FieldType::ftInteger);
    t.FieldDefs().Add(QStringLiteral("NOTE"), plat::FieldType::ftWideMemo);
    t.FieldDefs().Add(QStringLiteral("TESTO"), plat::FieldType::ftMemo);
    t.FieldDefs().Add(QStringLiteral("NAME"), plat::FieldType::ftString, 20);
    t.CreateDataSet();
    t.AppendRecord({ 1, QStringLiteral("first note"), QStringLiteral("a"), QStringLiteral("x") });
    t.AppendRecord({ 2, QStringLiteral("second note"), QStringLiteral("b"), QStringLiteral("y") });

    TImporter imp;
    imp.FixMemoDisplay(&t);
    // Only the presence of a handler is tested here; what it returns is checked below, record by
    // record.
    EXPECT_TRUE(bool(t.FieldByName(QStringLiteral("NOTE"))->OnGetText));
    EXPECT_TRUE(bool(t.FieldByName(QStringLiteral("TESTO"))->OnGetText));
    EXPECT_FALSE(bool(t.FieldByName(QStringLiteral("NAME"))->OnGetText));
    EXPECT_FALSE(bool(t.FieldByName(QStringLiteral("ID"))->OnGetText));

    // The text follows the record shown, for the grid's text and the editor's.
    t.First();
    EXPECT_EQ(t.FieldByName(QStringLiteral("NOTE"))->DisplayText(), QStringLiteral("first note"));
    t.Next();
    // The handler has to read the current record on each call; text captured when it was installed
    // would still be "first note".
    EXPECT_EQ(t.FieldByName(QStringLiteral("NOTE"))->DisplayText(), QStringLiteral("second note"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("NOTE"))->Text(), QStringLiteral("second note"));

    // A null dataset must be accepted; the test passes if the call simply returns.
    imp.FixMemoDisplay(nullptr);
}

TEST(FirebaseSettings, FieldsAreReadByPositionWithEmptyOnesKept)
{
    const QChar s(0x0004);
    TImporter imp;
    // Five fields as the settings window writes them, the root left empty.
    imp.ConfigFirebase = QStringLiteral("KEY") + s + QStringLiteral("https://db") + s + s
        + QStringLiteral("me@x") + s + QStringLiteral("PW") + s;
    EXPECT_EQ(imp.FirebaseField(1), QStringLiteral("KEY"));
    EXPECT_EQ(imp.FirebaseField(2), QStringLiteral("https://db"));
    EXPECT_TRUE(imp.FirebaseField(3).isEmpty());
    EXPECT_EQ(imp.FirebaseField(4), QStringLiteral("me@x"));
    EXPECT_EQ(imp.FirebaseField(5), QStringLiteral("PW"));
    // Positions count from 1; both 0 and a position past the last value give an empty string, not
    // an error.
    EXPECT_TRUE(imp.FirebaseField(6).isEmpty());
    EXPECT_TRUE(imp.FirebaseField(0).isEmpty());

    // The string already ends with a separator, so the appended value becomes field 6 and fields 1
    // to 5 keep their positions.
    imp.ConfigFirebase += QStringLiteral("3") + s;
    EXPECT_EQ(imp.FirebaseField(6), QStringLiteral("3"));
    EXPECT_TRUE(imp.FirebaseField(7).isEmpty());
}

} // namespace

} // namespace timportertest
