#pragma once
// TJSON_C, "JSON in Dataset": a JSON text in an editor (opened from a file, or typed), turned
// into a table shown in the data grid, with the drill-down into a field that holds JSON (a
// double click) and "Home" back to the whole document, the reformatting, the save to the file
// (UTF-8, CR LF lines), the Base64 and binary views of a selection and the path extraction on
// the "Test" page. A file browser at the left remembers its folder ([JSON] InitialDir).
//
// A file larger than WholeFileLimit is never held whole: the editor shows its head, read-only,
// with a line above that says so, the conversion reads the file itself as a stream (with
// progress and Cancel), "Salva modifiche" and "Identa JSON" are off (their tips say why) and
// "Salva con nome.." copies the whole file.
//
// The main window docks it; "Chiudi" hands it back (OnChiudi). A text changed and not saved is
// offered for saving before another file replaces it and before the window closes. What the
// buttons do is TJSON_CCore's.

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class FileBrowserPanel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TBarraSQL;
class TDBGridImport;
class TJSON_CCore;
class TSynMemoSQL;

class TJSON_C : public QWidget {
    Q_OBJECT
public:
    explicit TJSON_C(QWidget* parent = nullptr);
    ~TJSON_C() override;

    TJSON_CCore& Core() const { return *m_core; }

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* Test = nullptr;
    TSynMemoSQL* SynEdit1 = nullptr;
    TBarraSQL* BarraSQL1 = nullptr;
    TDBGridImport* DBGrid1 = nullptr;
    QPushButton* Button5 = nullptr; // "Modulo"
    QPushButton* Button6 = nullptr; // "Home"
    QLabel* Root = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLabel* Keys = nullptr;
    QLineEdit* Edit4 = nullptr;
    QPushButton* Button7 = nullptr; // "Estrai"
    QPushButton* Button11 = nullptr; // "Identa JSON" (Test page)
    QPushButton* Button12 = nullptr; // hidden
    TSynMemoSQL* SynMemoSQL1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button2 = nullptr; // "Apri file JSON"
    QPushButton* Button3 = nullptr; // "Converti Testo JSON"
    QPushButton* Button4 = nullptr; // "Identa JSON"
    QCheckBox* CheckBox1 = nullptr; // "Espandi sub record"
    QPushButton* bsave = nullptr;
    QPushButton* bsaveAs = nullptr;
    QPushButton* Button8 = nullptr; // "Base64 Selezione"
    QPushButton* Button10 = nullptr; // "Bynary Selezione"
    QPushButton* Button1 = nullptr; // "Chiudi"
    FileBrowserPanel* Browser = nullptr;
    QLabel* Info = nullptr; // what the editor shows of a large file; a cancelled conversion

    // Files up to this size are edited whole; of a larger one the editor shows HeadBytes.
    qint64 WholeFileLimit = 16 * 1024 * 1024;
    qint64 HeadBytes = 1024 * 1024;
    // Whether the editor shows only the head of NomeFile.
    bool ShowsHead() const { return m_head; }

    QString NomeFile;
    bool Avviato = false;
    // Whether the text has changes not written to NomeFile.
    bool Modified() const { return m_modified; }

    // "Chiudi": asked for by the main window's undocking; unset, the window closes itself.
    std::function<void()> OnChiudi;

    // The handlers, as the buttons and lists call them.
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button11Click();
    void Button7Click();
    void Button8Click();
    void Button10Click();
    void Button5Click();
    void Button6Click();
    void DBGrid1DblClick();
    void bsaveClick();
    void bsaveAsClick();
    void FileListBox1Change(const QString& path);
    void FileListBox1DblClick(const QString& path);
    // Loads the file, makes it NomeFile and converts it; moveBrowser: the browser goes to its
    // folder. False when the user kept unsaved changes or the file could not be read.
    bool OpenFile(const QString& fileName, bool moveBrowser);
    // Unsaved changes: saved, dropped or kept (false: keep them, do nothing).
    bool AskSave();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SynEdit1Change();
    void selectionStatus(bool selected);
    void showTable();
    void convert();
    void indent(TSynMemoSQL* editor);
    QString selection() const;
    void save(const QString& fileName);
    void headMode(bool on, qint64 fileSize);

    std::unique_ptr<TJSON_CCore> m_core;
    bool m_loading = false;
    bool m_modified = false;
    bool m_folderSaved = false;
    bool m_head = false;
};
