#pragma once
// "Macro Regole": the window in which the rules that act on the run as a whole are made and
// edited (emptying the destination, origin-file actions, duplicate checks, formats, filters,
// the update by key fields, the JSON output and its upload, queries, the destination script
// and its variables). One window per project, made on first use, modeless and reused with
// what the user left in it. Each press of "Crea Regola" stores one rule of the page showing
// and the window stays open; in edit mode only the page of the edited rule shows and a
// successful "Modifica Regola" rewrites that rule and hides the window.
//
// Everything a rule holds is made and read by macroregole (the core); this class keeps the
// controls and moves their values in and out.

#include "rules/core/TMacroRegoleDlgCore.h"

#include <QDialog>
#include <QListWidget>
#include <QPointer>

class ColourBox;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class RadioGroup;
class TImportManager;
class TImporter;
class TSynMemoSQL;

// A key-field list of the update page: it takes fields dragged from the main window's field
// list of its side (appended, also when already there), moves its own items by dragging and
// deletes the current one on the Delete key.
class TMacroKeyList : public QListWidget {
    Q_OBJECT
public:
    TMacroKeyList(bool originSide, QWidget* parent = nullptr);
    QStringList itemsText() const;
    void setItemsText(const QStringList& items);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool accepts(const QMimeData* mime) const;
    bool m_origin;
};

class TMacroRegoleDlg : public QDialog {
    Q_OBJECT

public:
    enum class Mode { New, Edit, UpdateOnly };

    explicit TMacroRegoleDlg(TImportManager& manager, QWidget* parent = nullptr);
    ~TMacroRegoleDlg() override;

    // The project's window: made the first time (destroyed with the project).
    static TMacroRegoleDlg* ForManager(TImportManager& manager, QWidget* parent = nullptr);
    static TMacroRegoleDlg* Existing(const TImportManager* manager);

    // Shows the window: for a new rule, for the rule with running number (edit), or with only
    // the update page and the destination key list holding fields (update-only).
    void Open(Mode mode, int number = 0, const QStringList& fields = {});
    Mode mode() const { return m_mode; }
    int IdRegola() const { return m_edit; }
    // The running number of the rule the last confirm stored; 0 when none was stored.
    int StoredRule() const { return m_stored; }

    // The frame.
    QLabel* LabelImport2 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QLabel* LabelSummary = nullptr;
    ColourBox* ColorListBox1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Crea = nullptr;
    QString Titolo;

    // "Regole generiche".
    QListWidget* ListBox1 = nullptr;
    QFrame* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QFrame* PanelSave = nullptr;
    QLineEdit* ECSV = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QFrame* Panel8 = nullptr;
    QListWidget* ListBox3 = nullptr;
    // "Controllo duplicati".
    QComboBox* cboOrg = nullptr;
    QComboBox* cboDest = nullptr;
    QLabel* LInfo = nullptr;
    QLineEdit* ECarConfr = nullptr;
    QCheckBox* cboTrim = nullptr;
    // "Elimina Duplicati".
    QComboBox* cboDestDup = nullptr;
    QLabel* LabelImport1 = nullptr;
    // "Formato date/Numeri", in the order of the rule's tokens.
    QList<QLineEdit*> FormatEdits;
    // "Filtri" and "Formato Numeri".
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    // "Aggiorna Record/Delete".
    TMacroKeyList* LOrg = nullptr;
    TMacroKeyList* LDest = nullptr;
    QLabel* Label15 = nullptr;
    RadioGroup* rd1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* cboDestCiclo = nullptr;
    QCheckBox* cboSottostringa = nullptr;
    QListWidget* ListBox2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QLabel* Label38 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* Button6 = nullptr;
    QFrame* Panel7 = nullptr;
    QListWidget* CheckListBox1 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button8 = nullptr;
    // "JSON Option".
    QCheckBox* CheckBox2 = nullptr;
    RadioGroup* RadioGroup1 = nullptr;
    QLineEdit* eHost = nullptr;
    QLineEdit* eUser = nullptr;
    QLineEdit* ePass = nullptr;
    QLineEdit* eDir = nullptr;
    QCheckBox* cboFtp = nullptr;
    // The query, script and variable pages.
    TSynMemoSQL* Memo1 = nullptr;
    TSynMemoSQL* Memo2 = nullptr;
    TSynMemoSQL* Memo3 = nullptr;
    TSynMemoSQL* Memo4 = nullptr;
    TSynMemoSQL* Memo5 = nullptr;
    TSynMemoSQL* Memo6 = nullptr;
    QCheckBox* cboSceltaI = nullptr;
    QCheckBox* cboSceltaF = nullptr;
    QCheckBox* cboOrg1 = nullptr;
    QCheckBox* thread1 = nullptr;
    QCheckBox* cboOrg2 = nullptr;
    QCheckBox* thread2 = nullptr;
    QLineEdit* Edit3 = nullptr;

    // The page at a position (its tab may be hidden).
    QWidget* page(int position) const { return m_pages.value(position); }
    // The position of the page showing.
    int currentPage() const;

    // The entries of the pages as the controls hold them, and back.
    macroregole::GeneralEntries generalEntries() const;
    void setGeneralEntries(const macroregole::GeneralEntries& e);
    macroregole::DuplicateEntries duplicateEntries() const;
    void setDuplicateEntries(const macroregole::DuplicateEntries& e);
    macroregole::KeyUpdateEntries keyUpdateEntries() const;
    void setKeyUpdateEntries(const macroregole::KeyUpdateEntries& e);
    macroregole::JsonEntries jsonEntries() const;
    void setJsonEntries(const macroregole::JsonEntries& e);
    macroregole::QueryEntries queryEntries(int position) const;
    void setQueryEntries(int position, const macroregole::QueryEntries& e);
    // The rule the page showing would store now.
    macroregole::Built build() const;

    // The handlers.
    void CreaClick();
    void Button2Click() { hide(); }
    void ListBox1Click();
    void Button5Click();
    void cboOrgChange();
    void cboDestDupChange();
    void rd1Click();
    void Button3Click();
    void Button4Click();
    void Button6Click();
    void SpeedButton3Click(bool tick);
    void Button7Click();
    void Button8Click();
    // The main window's field lists' double clicks while the window is shown for a new or an
    // edited rule: on the update page the field joins its side's key list once.
    void OrgFieldDblClick(const QString& field);
    void DestFieldDblClick(const QString& field);
    // Whether the key list holds the field (exact and case-sensitive).
    static bool InList(const QListWidget* list, const QString& field);

protected:
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void hookFieldLists(bool on);
    void fieldDblClick(TMacroKeyList* keys, const QString& field);
    QWidget* buildGeneralPage();
    QWidget* buildDuplicatePage();
    QWidget* buildDeleteDuplicatesPage();
    QWidget* buildFormatsPage();
    QWidget* buildFilterPage();
    QWidget* buildKeyUpdatePage();
    QWidget* buildChangedFieldsPanel();
    QWidget* buildJsonPage();
    QWidget* buildNumbersPage();
    QWidget* buildQueryPage(int position, TSynMemoSQL*& memo, QCheckBox** side,
        const QString& sideCaption, QCheckBox** threads, const QStringList& labels);
    void addPage(int position, QWidget* widget, const QString& caption);
    void PageControl1Change();
    void loadRule(const tRegola& rule);
    void refreshSummary();
    void linkMemo(TSynMemoSQL* memo, bool origin);
    QCheckBox* sideBox(int position) const;
    QCheckBox* threadBox(int position) const;
    TSynMemoSQL* memo(int position) const;
    macroregole::OriginPaths originPaths() const;

    TImportManager& m_pm;
    QList<QWidget*> m_pages;
    Mode m_mode = Mode::New;
    int m_edit = 0;
    int m_stored = 0;
    bool m_managerGone = false;
    QList<QMetaObject::Connection> m_fieldHooks;
};
