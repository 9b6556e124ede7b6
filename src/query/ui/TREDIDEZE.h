#pragma once
// TREDIDEZE ("SQL TUTOR"): the SQL example library. The shared and the private examples are
// listed by source ("Filtro": "Tutti", "Private", "Turor"), category ("Filtro categoria"),
// driver and a search text (applied with Enter), with the description in the interface
// language and the SQL text of the current row. "Applica" hands that text (as shown, edits
// included) back to the opener; on a private row the editing navigator stores the text or
// deletes the row, ".." changes its kind, keys and driver (TEditTutor) and "+" adds a new
// example (TAddInTutor). "Opzioni" collects examples into an export script and exports or
// imports the library as the pair TUTOR.BIN and PRIVATE.BIN. The work is TREDIDEZECore's.
//
// Opened through the Ui port as "TREDIDEZE". Inputs: "mode" (0 all examples, 1 the user's
// own, editable; 2 the shared ones), "category" (the 1-based category number minus 1, as
// TImporter::Tutor sends it: 0 "SQL Query" ... 5 "SQL Script", 6 or more "Mostra tutto";
// absent: "Mostra tutto"), "host" (a SqlLibraryHost*: the editor that takes the example and
// runs "Scrivi/Aggiorna nel DB"), "folder" (the library folder; the per-user one by
// default). Outputs after "Applica": "SQL" (the editor's text), "ID" and "GENERE" of the
// current row ("P" private, "T" shared; 0 and empty on an empty list).

#include <QDialog>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class RadioGroup;
class SqlLibraryHost;
class TBarraSQL;
class TDBGridImport;
class TREDIDEZECore;
class TSynMemoSQL;

class TREDIDEZE : public QDialog {
    Q_OBJECT

public:
    // Mode 0, every category, no editor.
    explicit TREDIDEZE(QWidget* parent = nullptr);
    // category in the form of the "category" input; host may be null.
    TREDIDEZE(int mode, int category, QWidget* parent = nullptr, SqlLibraryHost* host = nullptr);
    ~TREDIDEZE() override;

    TREDIDEZECore& Core() const { return *m_core; }
    SqlLibraryHost* QueryEditor = nullptr;

    QMenuBar* MainMenu1 = nullptr;
    QAction* Creaaggiungiascriptdiesportazione1 = nullptr;
    QAction* EsportaidbTutor1 = nullptr;
    QAction* ImportaesovrascriviiDBtutor1 = nullptr;
    RadioGroup* RadioGroup2 = nullptr; // category
    RadioGroup* RadioGroup1 = nullptr; // source
    QComboBox* ComboBox1 = nullptr; // driver
    QLineEdit* SearchBox1 = nullptr;
    TDBGridImport* DBGrid1 = nullptr;
    QLabel* DBText1 = nullptr; // the current row's driver
    QPlainTextEdit* Memo2 = nullptr; // the description
    TBarraSQL* BarraSQL1 = nullptr;
    TSynMemoSQL* Memo1 = nullptr; // the SQL text
    // Browsing navigator (first, prior, next, last) and editing navigator (the same, delete
    // and post); at most one is visible.
    QWidget* DBNavigator1 = nullptr;
    QWidget* DBNavigator2 = nullptr;
    QToolButton* NavDelete = nullptr;
    QToolButton* NavPost = nullptr;
    QPushButton* Button1 = nullptr; // "Scrivi/Aggiorna nel DB"
    QPushButton* Button2 = nullptr; // ".."
    QPushButton* Button3 = nullptr; // "+"
    QPushButton* OK = nullptr; // "Applica"
    QPushButton* CANCEL = nullptr; // "Annulla"

    // Loads the library and lists it; called before the window is shown. A failure to make
    // or read a table passes on.
    void FormShow();

    // The handlers.
    void RadioGroup1Click(int index);
    void RadioGroup2Click(int index);
    void ComboBox1Change(const QString& driver);
    void SearchBox1Enter();
    void FDQuery1AfterScroll();
    void StorePrivateText(); // the editing navigator's post
    void DeleteCurrent(); // the editing navigator's delete, after asking
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void OKClick();
    void Creaaggiungiascriptdiesportazione1Click();
    void EsportaidbTutor1Click();
    void ImportaesovrascriviiDBtutor1Click();

private:
    class RowWatch;
    void build();
    // The steps of building the window, a page or a group of controls each.
    void buildMenu();
    void buildFilters();
    void buildViews();
    void buildNavigators();
    void buildButtons();
    void layOut();
    // The presets of the filters (without running them) and the signals.
    void connectControls();
    void RunFilter();
    void bindGrid();
    // Runs work; a plat::Error it throws is shown.
    template <typename F> bool guarded(F&& work);

    std::unique_ptr<TREDIDEZECore> m_core;
    std::unique_ptr<RowWatch> m_watch;
    bool m_filling = false;
};
