#pragma once
// TVerticalGrid ("VerticalGrid"): the current record of a dataset shown vertically, one row
// per field (TVerticalGridCore), following the record while the window is shown. The name
// schema is loaded from the project's mapping rule once per show, from a text file ("Carica
// schema nomi"), cleared, or saved back into the rule it came from ("Salva mappatura come
// regola..").

#include <QDialog>
#include <memory>

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class TDBGridImport;
class TDBNavigator;
class TDataSource;
class TImportManager;
class TVerticalGridCore;

namespace plat {
class DataSet;
}

class TVerticalGrid : public QDialog {
    Q_OBJECT
public:
    TVerticalGrid(QWidget* parent, TImportManager* project);
    ~TVerticalGrid() override;

    TVerticalGridCore& core() { return *m_core; }
    void SetRecordDataSet(plat::DataSet* dataSet);
    plat::DataSet* RecordDataSet() const { return m_record; }

    TDBGridImport* DBGridImport1;
    TDBNavigator* DBNavigator1;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QPushButton* Button1;
    QMenu* File1;
    QAction* Caricaschemanomi1;
    QAction* Annullaschemanomi1;
    QAction* Salvamappingcomeregola1;

    void Rebuild();
    void Caricaschemanomi1Click();
    void Annullaschemanomi1Click();
    void Salvamappingcomeregola1Click();
    void File1Click();

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    class Follower;
    TImportManager* m_project;
    plat::DataSet* m_record = nullptr;
    std::unique_ptr<TVerticalGridCore> m_core;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<Follower> m_follower;
};
