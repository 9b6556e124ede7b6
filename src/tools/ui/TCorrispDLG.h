#pragma once
// TCorrispDLG: the window "Corrispondenze" over the origin and destination tables open in the
// main window (TCorrispCore). "Crea regole di ricerca": origin and destination fields whose
// equal values make two records one entity; "Tabella di corrispondenza": the key pairs and
// "Crea tabella"; "Tabella Corrispondenza": the table, "Genera corrispondenza" and the run's
// notes; "Progetti Salvati": the project's auxiliary tables. The rules go to and come from a
// correspondence file; "Salva aggiorna su Progetto" stores table and rules in the project.
//
// Opened through the Ui port as "TCorrispDLG" (input "manager").

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QWidget;
class TCorrispCore;
class TDBGridImport;
class TDBNavigator;
class TDataSource;
class TImportManager;

class TCorrispDLG : public QDialog {
    Q_OBJECT

public:
    explicit TCorrispDLG(TImportManager& manager, QWidget* parent = nullptr);
    ~TCorrispDLG() override;

    TCorrispCore& Core() const { return *m_core; }

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QListWidget* LOrg = nullptr;
    QListWidget* LDest = nullptr;
    QListWidget* LRegole = nullptr;
    QPushButton* Button2 = nullptr; // "+"
    QPushButton* Button3 = nullptr; // "-"
    QPushButton* Button4 = nullptr; // "- All"
    QWidget* TabSheet2 = nullptr;
    QListWidget* LCOrg = nullptr;
    QListWidget* LCDest = nullptr;
    QListWidget* LCRegole = nullptr;
    QPushButton* Button5 = nullptr; // "+"
    QPushButton* Button6 = nullptr; // "-"
    QPushButton* Button7 = nullptr; // "Crea tabella"
    QWidget* TabSheet3 = nullptr;
    TDBGridImport* DBGridImport1 = nullptr;
    QPushButton* Button11 = nullptr; // "Crea tabella"
    QPushButton* Button8 = nullptr; // "Genera corrispondenza"
    QCheckBox* CheckBox1 = nullptr; // generated keys
    QPlainTextEdit* Memo1 = nullptr;
    QWidget* TabSheet4 = nullptr;
    TDBGridImport* DBGrid1 = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    QPushButton* Button13 = nullptr; // "Salva modifiche"
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr; // the name in the project
    QPushButton* Button12 = nullptr; // "Salva aggiorna su Progetto"
    QPushButton* Button9 = nullptr; // "Salva Progetto su file"
    QPushButton* Button10 = nullptr; // "Apri Progetto su file"
    QPushButton* Button1 = nullptr; // "Chiudi"
    QProgressBar* ProgressBar1 = nullptr;

    void Button2Click();
    void Button5Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Button10Click();
    void Button12Click();
    void Button13Click();

private:
    // The steps of building the window, a page or a group of controls each.
    void connectSignals();
    QStringList searchRules() const;
    QStringList keyPairs() const;
    void setLists(const QStringList& rules, const QStringList& keys);

    TImportManager& m_pm;
    std::unique_ptr<TCorrispCore> m_core;
    std::unique_ptr<TDataSource> m_auxSource;
};
