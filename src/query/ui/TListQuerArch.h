#pragma once
// TListQuerArch ("Lista query nell'archivio"): the project's query archive in a grid, browsed
// and thinned with a navigator; ArchiveChanged tells the opener that a row went, so that it
// rebuilds its archive menu.

#include <QDialog>

#include <memory>

class QPushButton;
class TDBGridImport;
class TDBNavigator;
class TDataSource;

namespace plat {
class DataSet;
}

class TListQuerArch : public QDialog {
    Q_OBJECT

public:
    explicit TListQuerArch(QWidget* owner = nullptr);
    ~TListQuerArch() override;

    // The archive table (fields "Name" and "QUERY"); not owned.
    void SetArchive(plat::DataSet* archive);
    bool ArchiveChanged = false;
    TDBGridImport* DBGridImport1 = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    QPushButton* Chiudi = nullptr;

    // A navigator button was used: a delete that took a row away marks the archive changed.
    void DBNavigator1Click(int button, int rowsBefore);

private:
    std::unique_ptr<TDataSource> m_source;
};
