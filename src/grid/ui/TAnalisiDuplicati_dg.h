#pragma once
// TAnalisiDuplicati_dg ("Analisi tabella"): the duplicate finder of a data grid. The key
// fields are chosen in the list (at most fifteen); "Avvia" on the page "Script su tabella
// origine" writes a script block per record, on any other page searches the duplicates
// (TAnalisiDuplicatiCore): one log line each, the list of duplicates, a script block each
// when "Crea Script" is ticked. With "Elimina Duplicati" ticked the dialog says how many
// duplicates it found and deletes them only when the user agrees. "Save As" exports the
// duplicates or saves the generated script (UTF-8 text).

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TAnalisiDuplicatiCore;
class TDBGridImport;
class TImporter;

namespace plat {
class DataSet;
class LongTask;
}

class TAnalisiDuplicati_dg : public QDialog {
    Q_OBJECT
public:
    TAnalisiDuplicati_dg(QWidget* parent, TImporter* importer, plat::DataSet& dataSet);
    ~TAnalisiDuplicati_dg() override;

    TAnalisiDuplicatiCore& core() { return *m_core; }

    enum Page { pgDuplicati, pgScriptDup, pgScriptOrigine, pgScriptGenerati };

    QListWidget* ListBox1;
    QCheckBox* EscludiVuoti;
    QCheckBox* EliminaDuplicati;
    QCheckBox* CreaScript;
    QTabWidget* PageControl1;
    TDBGridImport* DBGridDup;
    QPlainTextEdit* MemoDup;
    QPlainTextEdit* MemoOrigine;
    QPlainTextEdit* MemoScript;
    QPlainTextEdit* MemoLog;
    QProgressBar* ProgressBar1;
    QPushButton* Avvia;
    QPushButton* SaveDup;
    QPushButton* SaveScript;
    QPushButton* Chiudi;

    void AvviaClick();
    void SaveDupClick();
    void SaveScriptClick();
    // Saves the generated script into file (UTF-8).
    void SaveScriptTo(const QString& file);

private:
    void pageChanged(int page);
    void search();
    void recordScript();

    plat::DataSet& m_dataSet;
    TImporter* m_importer;
    std::unique_ptr<TAnalisiDuplicatiCore> m_core;
    // The progress window of the walk running now (null when none, or without one).
    std::unique_ptr<plat::LongTask> m_task;
};
