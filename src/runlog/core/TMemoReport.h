#pragma once
// TMemoReport: the run log. Every part that runs or checks something (endpoints, the
// project, both import engines, the remote-table client, the scheduler service) writes one
// line at a time into it. This is the headless half: the lines, the update blocks that keep
// a view from repainting on every line, the code filters, the go-to parse and saving. It is
// a list model of the shown lines, so the window's list view (and nothing else) binds to
// it; the service uses it without any view and saves it as its run log file.
//
// Two lists: the full list holds every line ever added; the shown lines are what a view
// shows, equal to the full list unless a code filter is in force or lines were added with
// AddRBM since the shown lines were last rebuilt. Lines added while an update block is open
// are part of both lists at once (Lines() and FullList() see them), but views learn of them
// only when the block closes: after every 101st line, or at once for a flushed line.

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

// Same signature as the endpoint event of that name; raised with a phase name and an
// origin record number.
using TOnFixCSVErrorNRecord
    = std::function<void(QObject* Sender, const QString& sFileName, int NRecordBlock)>;

class TMemoReport : public QAbstractListModel {
    Q_OBJECT

public:
    // How a view draws a line (data() under StyleRole): error lines are coloured, and
    // those whose code does not begin with 4 are bold too.
    enum LineStyle { Plain = 0, ErrorColoured = 1, ErrorColouredBold = 2 };
    static constexpr int StyleRole = Qt::UserRole + 1;
    // The colour of error lines, $00BBGGRR as the settings write colours (red 255, green
    // 128, blue 128).
    static constexpr unsigned ErrorColour = 0x008080FF;

    explicit TMemoReport(QObject* parent = nullptr);
    ~TMemoReport() override;

    // Appends a line (through FixText) to the full list and to the shown lines and selects
    // it. An empty line is ignored. flush shows it, and every line held back, at once.
    void AddR(const QString& line, bool flush = false);
    // The batch-move form: the full list only; returns the count of lines in the open
    // block. The lines appear when a filter is applied or removed.
    int AddRBM(const QString& line);
    // Empties both lists and closes an open block.
    void ClearR();
    // text with every U+0003 (the line-break mark of rule parameters) as a blank.
    static QString FixText(const QString& text);

    const QStringList& FullList() const { return m_full; }
    // The shown lines, including those of an open block.
    const QStringList& Lines() const { return m_shown; }
    int Count() const { return int(m_shown.size()); }
    // The selected shown line, -1 when none. The latest AddR selects its line.
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int index);
    // Lines added since the open update block began; 0 when no block is open.
    int PendingCount() const { return m_pending; }

    static LineStyle StyleOf(const QString& line);

    // ---- Code filters (the popup menu of the window) ----

    // The code of a line: its text up to and including the first "]"; empty when it has
    // no "]".
    static QString FilterKey(const QString& line);
    // The shown lines become every line of the full list that contains key.
    void KeepFilter(const QString& key);
    // Every shown line that contains key is hidden; the others stay, in order.
    void HideFilter(const QString& key);
    // The shown lines become the full list again.
    void UndoFilter();
    // The shown lines differ in number from the full list.
    bool Filtered() const { return m_shown.size() != m_full.size(); }

    // ---- Go to the record of an error line ----

    // Reads the phase name (after the first "[Org." up to the next "]") and the origin
    // record number (after the first ".(" up to the next ")") of line. Throws
    // plat::ConvertError when the number part is missing or is not an integer.
    static void ParseRecordRef(const QString& line, QString& name, int& record);
    // The go-to command on the selected line: raises OnOpenRecordOrigine with the parsed
    // name and number. Throws as ParseRecordRef; nothing happens without a selection.
    void GoToSelectedRecord();
    TOnFixCSVErrorNRecord OnOpenRecordOrigine;

    // ---- Saving ----

    // Asks the user for a file (".TXT") through the Ui port and saves the shown lines
    // there; cancelling does nothing. Returns whether a file was written.
    bool SaveReport();
    // The shown lines, each followed by CR LF, in UTF-8 without a byte-order mark; the
    // file is replaced atomically. Throws plat::FileError when it cannot be written.
    void SaveToFile(const QString& fileName) const;

    // ---- The list model (shown lines that views have been told of) ----
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    // The selected line changed (views follow the latest line).
    void itemIndexChanged(int index);

private:
    void openBlock();
    void closeBlock();
    void resetShown(QStringList lines);

    QStringList m_full;
    QStringList m_shown;
    int m_pending = 0;
    // Rows of m_shown that views know of; the rest arrive when the block closes.
    int m_published = 0;
    int m_itemIndex = -1;
};
