#pragma once
// TNewIndex: creates an index on chosen fields of a table. A double click on the table's
// field list (the field list of the main window, its key fields marked) appends the selected
// fields to the index fields; the arrows move
// the selected index field, "Togli" takes it out again. The preview is rebuilt after every
// change and runs as typed with "Crea", which does nothing while no field is chosen.
// Opened through the Ui port as "TNewIndex" (inputs "importer", "table").

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class FieldListView;
class TListBoxField;
class TImporter;
class TSynMemoSQL;

class TNewIndex : public QDialog {
    Q_OBJECT

public:
    explicit TNewIndex(TImporter* importer, QWidget* parent = nullptr);

    TImporter* Importer = nullptr;
    QString TableName;

    QLabel* Label3 = nullptr; // the table's name
    // The table's fields, drawn as the field lists draw them (the key fields marked).
    TListBoxField* ListBoxFieldModel = nullptr;
    FieldListView* ListBoxField1 = nullptr;
    QListWidget* ListBox1 = nullptr; // the index fields in order
    QPushButton* sbDeleteRegola = nullptr; // up
    QPushButton* sdDeleteAll = nullptr; // down
    QPushButton* sbRemove = nullptr;
    QLineEdit* Edit1 = nullptr; // the index name
    QCheckBox* cboUnique = nullptr;
    TSynMemoSQL* SynMemoSQL1 = nullptr;
    QPushButton* Crea = nullptr;

    // Reads the table's fields and keys and proposes a name.
    void Prepare();
    QStringList IndexFieldList() const;
    void BuildIndexScript();
    void ListBoxField1DblClick();
    void Move(int by);
    void Remove();
    // Runs the preview; true when it ran (the dialog is then accepted).
    bool CreaClick();

protected:
    void showEvent(QShowEvent* event) override;
};
