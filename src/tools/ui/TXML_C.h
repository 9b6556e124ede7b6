#pragma once
// TXML_C, "XML in Dataset": an XML text in an editor (opened from a file, reformatted with
// indents) turned into a table shown in the data grid by the web area's XML converter. A file
// browser at the left remembers its folder ([XML] InitialDir). The window has no save.
// A file larger than WholeFileLimit is never held whole: the editor shows its head, read-only,
// with a note, it is not reformatted, and the conversion reads the whole file from disk.
//
// The main window docks it; "Chiudi", and any other close, hand it back (OnChiudi).

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class FileBrowserPanel;
class QLabel;
class QPushButton;
class QTabWidget;
class TBarraSQL;
class TDBGridImport;
class TSynMemoSQL;
class TXML_CCore;

class TXML_C : public QWidget {
    Q_OBJECT
public:
    explicit TXML_C(QWidget* parent = nullptr);
    ~TXML_C() override;

    TXML_CCore& Core() const { return *m_core; }

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    TSynMemoSQL* SynEdit1 = nullptr;
    TBarraSQL* BarraSQL1 = nullptr;
    TDBGridImport* DBGrid1 = nullptr;
    QPushButton* Button5 = nullptr; // "Modulo"
    QLabel* LLeftOut = nullptr; // what the last conversion did not read
    QLabel* Info = nullptr; // the note while the editor shows only a file's head
    QPushButton* Button2 = nullptr; // "Apri file XML"
    QPushButton* Button3 = nullptr; // "Converti Testo XML"
    QPushButton* Button4 = nullptr; // "Identa XML"
    QPushButton* Button1 = nullptr; // "Chiudi"
    FileBrowserPanel* Browser = nullptr;

    bool Avviato = false;
    // Files up to this size are edited whole; of a larger one the editor shows HeadBytes.
    qint64 WholeFileLimit = 16 * 1024 * 1024;
    qint64 HeadBytes = 1024 * 1024;
    bool ShowsHead() const { return m_head; }
    std::function<void()> OnChiudi;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void FileListBox1Change(const QString& path);
    void FileListBox1DblClick(const QString& path);
    // Loads, reformats and converts the file; false when it could not be read.
    bool OpenFile(const QString& fileName, bool moveBrowser);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showTable();
    bool format();
    void headMode(bool on, qint64 fileSize);

    std::unique_ptr<TXML_CCore> m_core;
    QString m_current;
    bool m_loading = false;
    bool m_handedBack = false;
    bool m_head = false;
    qint64 m_fileSize = 0;
};
