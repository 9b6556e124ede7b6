#pragma once
// The query editor opened by the endpoint's "Nuova query" on a database origin of a project,
// with one table of two rows made for the test (and dropped after it), for the window tests
// that drive the real editor offscreen.

#include "dbobjects/core/TListViewSQLCore.h"
#include "dbobjects/ui/TListViewSQL.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Error.h"
#include "project/core/TImportManager.h"
#include "query/QueryTestSupport.h"
#include "query/core/TQueryManagerQV.h"
#include "query/ui/TQueryEdiitor_dlg.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace queryeditorfixture {

// The editor window on screen, if one is.
inline TQueryEdiitor_dlg* openEditor()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<TQueryEdiitor_dlg*>(w); e && e->isVisible())
            return e;
    return nullptr;
}

class EditorOnTable {
public:
    // The table's name begins with prefix, which keeps the tests of the shared servers apart.
    bool open(const querytest::Server& s, const QString& prefix)
    {
        if (!querytest::openServer(s, conn, dir.path()))
            return false;
        table = prefix + QString::number(QRandomGenerator::global()->bounded(100000, 999999));
        conn.ExecSQL(QStringLiteral("CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, "
                                    "nome VARCHAR(20))")
                         .arg(table));
        conn.ExecSQL(QStringLiteral("INSERT INTO %1 VALUES (1, 'Rossi')").arg(table));
        conn.ExecSQL(QStringLiteral("INSERT INTO %1 VALUES (2, 'Bianchi')").arg(table));
        imp.Connection = &conn;
        imp.MasterDriver = QStringLiteral("CON");
        project.CreateProjectTables();
        imp.ImportManager = &project;
        imp.GetTableNames();
        for (const QString& t : imp.GetListTable()->Strings())
            if (t.compare(table, Qt::CaseInsensitive) == 0)
                table = t;
        imp.NewQuery(QString());
        dlg = openEditor();
        if (!dlg)
            return false;
        dlg->StartUp();
        return true;
    }
    ~EditorOnTable()
    {
        delete dlg;
        imp.Connection = nullptr;
        imp.ImportManager = nullptr;
        if (!conn.Connected())
            return;
        for (const QString& d : drops)
            try {
                conn.ExecSQL(d);
            } catch (const plat::Error&) {
            }
        try {
            conn.ExecSQL(QStringLiteral("DROP TABLE ") + table);
        } catch (const plat::Error&) {
        }
    }
    TQueryManagerQV& m() const { return dlg->QueryManagerQV1(); }
    // The table from the object tree, its fields ticked; the Query page shows its text.
    void addTable()
    {
        TListViewSQLCore& tree = dlg->ListViewSQL1->core();
        const QModelIndex node = tree.child(tree.group(QString(), ObjRole::TablesGroup), table);
        ASSERT_TRUE(node.isValid());
        tree.DoubleClick(node);
        ASSERT_EQ(m().GetFormTable().size(), 1u);
        dlg->PageControl1->setCurrentIndex(1);
        ASSERT_FALSE(dlg->Memo1->text().isEmpty());
    }
    void type(const QString& text)
    {
        dlg->PageControl1->setCurrentIndex(1);
        dlg->Memo1->setFocus();
        dlg->Memo1->setText(text);
    }

    QTemporaryDir dir;
    plat::Connection conn;
    TImportManager project;
    TImporter imp;
    QString table;
    // Statements run before the table is dropped (views and the like the test made).
    QStringList drops;
    TQueryEdiitor_dlg* dlg = nullptr;
};

} // namespace queryeditorfixture
