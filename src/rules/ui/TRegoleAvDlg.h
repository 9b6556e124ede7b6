#pragma once
// "Regole Avanzate": the window in which the advanced rules of a destination field are made
// and edited. It stays open beside the main window and follows the selection of the main
// window's field lists; one window per project, made on first use and reused with what the
// user left in it. Each rule family has its page; "Crea Regola" (or "Modifica Regola")
// builds the rule of the page showing and stores it, "Annulla" stores nothing.
//
// The pages are numbered 1 to 10 (the numbers the openers pass); a page registers itself
// with AddPage and says how it builds, reloads and summarises its rule. This file holds the
// frame and the content-condition page ("Contenuto", kind 4).

#include "rules/core/TRegoleAvDlgCore.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

class ColourBox;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QPushButton;
class QWidget;
class RadioGroup;
class TImportManager;
class TLabelImport;
class TListBoxField;

class TRegoleAvDlg : public QDialog {
    Q_OBJECT

public:
    explicit TRegoleAvDlg(TImportManager& manager, QWidget* parent = nullptr);
    ~TRegoleAvDlg() override;

    // The project's window: made the first time (destroyed with the project).
    static TRegoleAvDlg* ForManager(TImportManager& manager, QWidget* parent = nullptr);
    // The project's window when it was made; null otherwise.
    static TRegoleAvDlg* Existing(const TImportManager* manager);

    // A page of a rule family.
    struct Page {
        int number = 0; // 1 to 10
        QString caption;
        QList<int> kinds; // the kinds it edits
        QWidget* widget = nullptr;
        // The rule as confirming would store it; nullopt (after saying why) when refused.
        std::function<std::optional<tRegola>(bool quiet)> build;
        // Puts a stored rule back into the page.
        std::function<void(const tRegola&)> load;
        // The main window's field selection changed.
        std::function<void()> fieldsChanged;
        // The window opens for a new rule: the page takes what a new rule starts from.
        std::function<void()> newRule;
    };
    void AddPage(const Page& page);

    // What the opener sets before Open().
    int PaginaIniziale = -1; // -1 all pages, 1 to 10 that page only
    bool Modifica = false;
    int NumeroRegola = 0;

    // Shows the window for a new rule or for the rule NumeroRegola.
    void Open();
    // The running number of the rule the last confirm stored; 0 when none was stored.
    int StoredRule() const { return m_stored; }

    // The frame.
    QTabWidget* PageControl4 = nullptr;
    QLabel* Label1 = nullptr;
    ColourBox* ColorListBox1 = nullptr;
    QPushButton* Button14 = nullptr;
    QPushButton* Annulla = nullptr;
    QLabel* Linfo = nullptr;

    // The page "Contenuto".
    QWidget* TabSheet8 = nullptr;
    TLabelImport* LO1 = nullptr;
    QComboBox* A = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QComboBox* cboOrgF = nullptr;
    QStackedWidget* Notebook3 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QDateEdit* DateTimePicker3 = nullptr;
    QLineEdit* Edit8 = nullptr;
    RadioGroup* RadioGroup4 = nullptr;
    QWidget* PanelNum = nullptr;
    QLineEdit* ENum1 = nullptr;
    QLineEdit* ENum2 = nullptr;
    QWidget* PanelDate = nullptr;
    QDateEdit* DT1 = nullptr;
    QDateEdit* DT2 = nullptr;
    TLabelImport* LOD1 = nullptr;
    QComboBox* cboC0 = nullptr;
    QCheckBox* cboFormula = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    TLabelImport* LOD2 = nullptr;
    QComboBox* cboC1 = nullptr;
    QCheckBox* cboFormula1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QCheckBox* cboIgnora = nullptr;
    QCheckBox* cboCheckDest = nullptr;
    QComboBox* ListaCampiL1 = nullptr;
    QCheckBox* cboSoloSe = nullptr;
    QWidget* Panel2 = nullptr;
    QComboBox* ListaCampiL11 = nullptr;
    QComboBox* AA = nullptr;
    QCheckBox* CheckBox1AA = nullptr;
    QStackedWidget* Notebook3AA = nullptr;
    QLineEdit* Edit7AA = nullptr;
    QCheckBox* CheckBox3AA = nullptr;
    QDateEdit* DateTimePicker3AA = nullptr;
    QLineEdit* Edit8AA = nullptr;
    RadioGroup* RadioGroup4AA = nullptr;
    QWidget* PanelNumAA = nullptr;
    QLineEdit* ENum1AA = nullptr;
    QLineEdit* ENum2AA = nullptr;
    QWidget* PanelDateAA = nullptr;
    QDateEdit* DT1AA = nullptr;
    QDateEdit* DT2AA = nullptr;

    // The content page's entries as the controls hold them, and back.
    regoleav::ContentEntries ContentEntries() const;
    void SetContentEntries(const regoleav::ContentEntries& e);

    void Button14Click();
    void AnnullaClick();
    // A page's entries changed: the information line follows them.
    void PageChanged() { refreshLabels(); }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    struct Compare {
        QStackedWidget* book;
        QLineEdit* text;
        QCheckBox* exact;
        QDateEdit* date;
        QLineEdit* number;
        RadioGroup* truth;
        QWidget* numPanel;
        QLineEdit* low;
        QLineEdit* high;
        QWidget* datePanel;
        QDateEdit* dateLow;
        QDateEdit* dateHigh;
    };

    QWidget* buildContentPage();
    QWidget* compareEditors(Compare& c, const QString& suffix, QWidget* parent);
    Page* activePage();
    void connectLists(bool on);

    // The frame's handlers.
    void PageControl4Change();
    void ListFieldOrgStateChange();
    void ListFieldDestStateChange();
    void refreshLabels();

    // The content page's handlers.
    void cboC0Change();
    void cboCheckDestClick();
    void cboSoloSeClick();
    void ListaCampiL1Click();
    void ListaCampiL11Click();
    void AAChange();
    void SpeedButtonClick(QComboBox* box, QCheckBox* formula);
    void LMistoGetItemList(QObject* label, QString& l, QString& l1, QString& l2, QString& l3);
    std::optional<tRegola> RegolaContenuto(bool quiet);
    void CaricaContenuto(const tRegola& rule);
    regoleav::ContentCategories categories() const;
    int originCategory(const QString& field) const;
    int destinationCategory(const QString& field) const;
    QString originPrefix() const;
    static regoleav::CompareEntry readCompare(const Compare& c);
    static void writeCompare(const Compare& c, const regoleav::CompareEntry& e);
    static regoleav::ValueEntry readValue(const QComboBox* box, const QCheckBox* formula);
    static void writeValue(QComboBox* box, QCheckBox* formula, const regoleav::ValueEntry& v);

    TImportManager& m_pm;
    QPointer<TListBoxField> m_org;
    QPointer<TListBoxField> m_dest;
    QList<Page> m_pages;
    QList<QMetaObject::Connection> m_listHooks;
    Compare m_compare {};
    Compare m_compareAA {};
    int m_stored = 0;
    bool m_loading = false;
    bool m_managerGone = false;
};
