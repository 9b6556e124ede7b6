#pragma once
// TWebkeys: the window "Campi Chiave" where the user picks the key fields of a remote table's
// updates. The list shows the table's fields in upper case with the key fields ticked; the
// two buttons tick and untick all; the search box selects the first field that begins with
// its text; the key box reads the ticked names joined by ";" after every tick and stays
// editable. "Conferma" hands the key box back, "Conferma come regola" keeps it as the
// project's rule of kind 52 first. What the list does is TWebkeysCore's. Opened through the
// Ui port as "TWebkeys" (inputs "importer", the endpoint as QObject*, and "keys"; output
// "keys").

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QToolButton;
class TImportManager;
class TWebkeysCore;

class TWebkeys : public QDialog {
    Q_OBJECT

public:
    // fields: the remote table's field names; keys: the current key fields (";"-separated);
    // project: receives the rule of "Conferma come regola" (may be null: the button is off).
    TWebkeys(const QStringList& fields, const QString& keys, TImportManager* project,
        QWidget* parent = nullptr);
    ~TWebkeys() override;

    TWebkeysCore& Core() const { return *m_core; }
    // The key text handed back (the key box).
    QString KeyText() const;

    QToolButton* SpeedButton1 = nullptr; // tick all
    QToolButton* SpeedButton2 = nullptr; // untick all
    QLineEdit* SearchBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QListView* CheckListBoxFields1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr; // "Conferma"
    QPushButton* Button3 = nullptr; // "Conferma come regola"
    QPushButton* Button2 = nullptr; // "Annulla"

    void Button3Click();

private:
    void fillKeyBox();
    void SearchBox1Change(const QString& text);

    std::unique_ptr<TWebkeysCore> m_core;
    TImportManager* m_project = nullptr;
};
