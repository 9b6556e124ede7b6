#pragma once
// TMRUQV: the recent-files component. It remembers the files a window opened last, keeps
// them in section "MRUList" of its ini file (FileIni), feeds an attached list model
// (ListaRecenti) and tells its owner which file the user picked (OnClickItemFile). The
// window that owns it shows the entries as the sub-items of one menu by listening to
// changed(); the entries are in menu order (position 0, the most recent, first).
//
// Line format, keys "1".."MaxFile", key "1" the least recent: "File;DBOrg;DriverOrg;DBDest;
// DriverDest;". An empty text is written as " " (the format's empty mark) so that its place
// survives a reader that skips empty tokens; a ";" inside a text is written as U+0002 so it
// never splits the line. Reading follows the format's tokenizer (a run of ";" counts as one)
// and turns " " back into the empty text. Names are kept exactly as given: an "&" is part of
// the name (menus escape it for display). Two keys naming the same file: the higher key wins.
//
// Reading (with the file-exists test of each entry) runs on the thread pool in StartLoad;
// the entries are installed on the owner's thread. SaveList takes the lines on the caller's
// thread and writes them on the pool. Writes of one component never overlap.

#include "widgets/core/tMenuProjectList.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <functional>

class TListRecentModel;

class TMRUQV : public QObject {
    Q_OBJECT
public:
    explicit TMRUQV(QObject* parent = nullptr);
    ~TMRUQV() override;

    int MaxFile = 15;
    QString FileIni;
    // Raised with the file name when the user picks a file, before the list changes.
    std::function<void(const QString&)> OnClickItemFile;
    // Asked by ShowList(row): the window opens the recent-projects dialog.
    std::function<void(int)> OnShowList;

    TListRecentModel* ListaRecenti() const { return m_list; }
    void SetListaRecenti(TListRecentModel* list);

    // The entries, position 0 (most recent) first.
    const QList<tMenuProjectList>& entries() const { return m_entries; }
    int indexOf(const QString& file) const;

    void AddFile(const QString& file, const QString& dbOrg, const QString& driverOrg,
        const QString& dbDest, const QString& driverDest);
    void AddFile(const QString& file);
    // Removes the file and writes the list (a file not listed: written unchanged).
    void RemoveFile(const QString& file);
    // Writes the list now (throws plat::FileError when the file cannot be written).
    void WriteList();
    // Reads the list now, on the calling thread.
    void ReadList(bool openRecent = false);
    // ReadList on the thread pool; returns at once. loaded() tells when it is in place.
    void StartLoad(bool openRecent = false);
    // WriteList on the thread pool; returns at once.
    void SaveList();
    // As a click on the file's menu item: reports the file and moves it to the top.
    void OpenFileName(const QString& file);
    void ShowList(int row);
    void UpdateView();
    void UpdateListRecent();
    static QString FixCaption(const QString& text);

    // The codec of one line.
    static QString encodeLine(const tMenuProjectList& entry);
    static tMenuProjectList decodeLine(const QString& value);
    // The entries of section "MRUList" of an ini file, most recent first, each file once
    // (the higher key wins), Exists tested on disk. Safe on any thread.
    static QList<tMenuProjectList> readEntries(const QString& fileIni, int maxFile);
    // The values of keys "1".."maxFile" for these entries (most recent first).
    static QStringList linesFor(const QList<tMenuProjectList>& entries, int maxFile);

    // Waits until the background saves and loads started so far are done: whoever writes
    // the same ini file on this thread calls it first, so no save lands over its write.
    void flush();
    // flush(), then the loaded entries are installed (tests).
    void waitForTasks();

signals:
    // The entries changed: the menu is rebuilt from entries().
    void changed();
    // A StartLoad finished and its entries are in place.
    void loaded();

private:
    void install(QList<tMenuProjectList> entries);
    void writeLines(const QStringList& lines);
    void moveToTop(const QString& file, const tMenuProjectList& entry);

    QList<tMenuProjectList> m_entries;
    TListRecentModel* m_list = nullptr;
    // The component's own pool of one thread: its loads and saves run in the order they
    // were started, and the destructor waits for them.
    QThreadPool* m_pool = nullptr;
    QMutex m_writeLock;
};
