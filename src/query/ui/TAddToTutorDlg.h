#pragma once
// TAddToTutorDlg ("Aggiungi al Tutor"): stores the SQL text of an editor open elsewhere as a
// new example of the user's private library (PRIVATE.BIN). It proposes search keys taken
// from the SQL verbs of the text; the user chooses the kind ("Tipo Query"), the driver and the
// keys and writes a description, which goes into the column of the interface language.
// "Conferma" appends the example and saves the file (TAddToTutorDlgCore); "Annulla" writes
// nothing.
//
// Opened through the Ui port as "TAddToTutorDlg": inputs "host" (a SqlLibraryHost*, whose
// libraryText() is stored) or "sql" (the text), and optionally "file" (PRIVATE.BIN; the
// library's own by default); output "ID", the new example's ID.

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class RadioGroup;
class TAddToTutorDlgCore;
class TutorClassification;

class TAddToTutorDlg : public QDialog {
    Q_OBJECT

public:
    TAddToTutorDlg(const QString& sql, QWidget* parent = nullptr);
    ~TAddToTutorDlg() override;

    TAddToTutorDlgCore& Core() const { return *m_core; }

    RadioGroup* DBRadioGroup1 = nullptr;
    QLineEdit* DBEdit1 = nullptr; // "Chiavi"
    QComboBox* DBComboBox1 = nullptr; // "Driver"
    QPlainTextEdit* Memo1 = nullptr; // "Descrizione"
    QPushButton* Button1 = nullptr; // "Conferma"
    QPushButton* Button2 = nullptr; // "Annulla"

    // Loads the private library (file: PRIVATE.BIN, empty for the library's own) and shows
    // the proposed values. A failure passes on (plat::FileError).
    void FormShow(const QString& file = {});
    // Reads the controls into the example, appends it and saves; closes with OK. A failure
    // is shown and leaves the dialog open.
    void Button1Click();

protected:
    // For TAddInTutor: the text comes from the dialog's own editor, placed by the subclass.
    explicit TAddToTutorDlg(QWidget* parent);
    QVBoxLayout* editorArea() const { return m_editorArea; }
    virtual QString sqlText() const;

private:
    void build();

    std::unique_ptr<TAddToTutorDlgCore> m_core;
    std::unique_ptr<TutorClassification> m_classes;
    QString m_sql;
    QVBoxLayout* m_editorArea = nullptr;
};
