#pragma once
// TPrivateTutor: the window "Esportazione tutor privato". The user's private SQL examples,
// filtered by category ("Filtro categoria"), driver and a search text (applied with Enter),
// are shown in a grid; "Esporta" writes the examples shown into a new library file chosen
// by the user, which another installation takes in with "Importa da file query private..";
// "Annulla" closes and writes nothing. The filter and the export are TPrivateTutorCore's.
//
// Opened through the Ui port as "TPrivateTutor" (input "file", PRIVATE.BIN) from the main
// window's "Esporta query private..".

#include <QDialog>
#include <memory>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class RadioGroup;
class TDBGridImport;
class TPrivateTutorCore;

class TPrivateTutor : public QDialog {
    Q_OBJECT

public:
    explicit TPrivateTutor(QWidget* parent = nullptr);
    ~TPrivateTutor() override;

    TPrivateTutorCore& Core() const { return *m_core; }

    RadioGroup* RadioGroup2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* SearchBox1 = nullptr;
    TDBGridImport* DBGrid1 = nullptr;
    QPushButton* Button1 = nullptr; // "Esporta"
    QPushButton* Button2 = nullptr; // "Annulla"
    QProgressBar* ProgressBar1 = nullptr;

    // Loads file (made empty when missing) and shows it with the filter as it stands; a
    // failure is shown and leaves the list empty.
    void FormShow(const QString& file);
    void RefreshQuery();
    // Asks for the export file and writes it.
    void Button1Click();

private:
    void bindGrid();

    std::unique_ptr<TPrivateTutorCore> m_core;
};
