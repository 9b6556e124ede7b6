#pragma once
// TEditTrack: the record-layout editor. It shows the rows of one layout file (Nome, IDTIPO,
// Size, Precision) in a grid. "Conferma" writes them over the file and lets the endpoint
// cut its data again by the edited layout; "Salva nel template" does the same and then
// stores the layout into a project template the user picks; "Annulla" writes nothing.
// Opened through the Ui port as the dialog "TEditTrack" (inputs "importer", the endpoint,
// and "FileTracciato", the layout file).

#include <QDialog>
#include <QString>

#include <memory>

class QPushButton;
class QTableView;
class TImporter;

namespace plat {
class DataSetModel;
class MemTable;
}

class TEditTrack : public QDialog {
    Q_OBJECT

public:
    // Loads the layout file; its errors reach the caller.
    TEditTrack(TImporter* importer, const QString& fileTracciato, QWidget* parent = nullptr);
    ~TEditTrack() override;

    plat::MemTable& Layout() const { return *FDMemTable1; }
    QTableView* Grid() const { return DBGridImport1; }
    QPushButton* ConfermaButton() const { return Button1; }
    QPushButton* AnnullaButton() const { return Button2; }
    QPushButton* TemplateButton() const { return Button3; }

    // A new layout row, at the end.
    void AddRow();
    // Removes the current row.
    void DeleteRow();

    // "Conferma": the layout written over the file; false (with the error shown) when it
    // could not be.
    bool Button1Click();
    // "Salva nel template".
    void Button3Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void FDMemTable1AfterInsert();

    TImporter* m_importer;
    QString m_file;
    std::unique_ptr<plat::MemTable> FDMemTable1;
    plat::DataSetModel* DataSource1 = nullptr;
    QTableView* DBGridImport1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
};
