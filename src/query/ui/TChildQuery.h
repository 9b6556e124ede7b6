#pragma once
// TChildQuery: one result of a query editor's run in a window of its own: the statement as
// its caption, the rows in its own memory table (on the result's storage when the result is a
// memory table, else copied) and shown in a data grid under a
// thin top panel. The editor that made it numbers it and keeps it in its map; closing the
// window takes it out of that map (and out of the project's window list) and frees it.

#include <QWidget>

#include <memory>

class QLabel;
class TDBGridImport;
class TImportManager;
class TQueryEdiitor_dlg;

namespace plat {
class DataSet;
class MemTable;
class ResultSpill;
class SpillView;
} // namespace plat

class TChildQuery : public QWidget {
    Q_OBJECT

public:
    explicit TChildQuery(QWidget* owner = nullptr);
    ~TChildQuery() override;

    TQueryEdiitor_dlg* QueryEditor = nullptr; // not owned
    int ChildNumber = -1;
    // The project whose window list holds it; told when it goes. Not owned.
    TImportManager* Project = nullptr;

    // The result: structure and rows (a memory table's shared, any other dataset's copied);
    // the statement becomes the caption.
    void SetResult(const QString& statement, plat::DataSet& rows);
    // A result kept in a file: the window browses it a block at a time, in an order of its own.
    void SetSpilledResult(const QString& statement, const std::shared_ptr<plat::ResultSpill>& rows);
    plat::MemTable& FDMemTable1() const { return *m_table; }
    TDBGridImport* GridOrg = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* LabelInfo = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormClose();
    std::unique_ptr<plat::MemTable> m_table;
    std::unique_ptr<plat::SpillView> m_spilled;
    bool m_closed = false;
};
