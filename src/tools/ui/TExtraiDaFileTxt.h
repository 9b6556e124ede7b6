#pragma once
// TExtraiDaFileTxt, "Extrai ": the lines of a delimited text file that begin with, or contain,
// a text read into a memory table by the program's delimited-text reader, shown in the data
// grid and saved as a memory-table file (*.bin). It touches neither the project nor the main
// window's endpoints: it has an endpoint of its own (TExtraiDaFileTxtCore).

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QSpinBox;
class TDBGridImport;
class TExtraiDaFileTxtCore;

class TExtraiDaFileTxt : public QDialog {
    Q_OBJECT
public:
    explicit TExtraiDaFileTxt(QWidget* parent = nullptr);
    ~TExtraiDaFileTxt() override;

    TExtraiDaFileTxtCore& Core() const { return *m_core; }

    QPushButton* Button1 = nullptr; // "Apri"
    QLineEdit* Edit2 = nullptr; // separator
    QCheckBox* CheckBox4 = nullptr; // "VK_TAB"
    QLineEdit* Edit3 = nullptr; // text delimiter
    QCheckBox* CheckBox2 = nullptr; // "Nomi campi 1 riga"
    QCheckBox* CheckBox3 = nullptr; // "Importa senza analisi"
    QLabel* LS = nullptr;
    QSpinBox* LS1 = nullptr; // field size
    QLineEdit* Cerca = nullptr;
    QCheckBox* CheckBox1 = nullptr; // "oppure che contengono il testo"
    QCheckBox* cboCorreggi = nullptr;
    QLineEdit* Edit1 = nullptr; // "Analizza dalla riga"
    QPushButton* Avvia = nullptr;
    QPushButton* Button3 = nullptr; // "Salva in memtable (BIN).."
    QPushButton* Chiudi = nullptr;
    TDBGridImport* DBGridImport1 = nullptr;
    QLabel* Label4 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QListView* MemoReport1 = nullptr;

    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& fileName);

    void Button1Click();
    void CheckBox4Click();
    void CheckBox3Click();
    void CheckBox1Click();
    void cboCorreggiClick();
    void AvviaClick();
    void Button3Click();

protected:
    void done(int r) override;

private:
    std::unique_ptr<TExtraiDaFileTxtCore> m_core;
    class Sinks;
    std::unique_ptr<Sinks> m_sinks;
    QString m_fileName;
};
