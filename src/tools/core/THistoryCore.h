#pragma once
// What the restore window "History" does, without the window: the project copies of one
// project file's history folder, newest first; putting one back over the project file; and
// deleting them all. The rule files of the same folder are neither listed nor deleted.

#include <QString>
#include <QStringList>

class THistoryCore {
public:
    explicit THistoryCore(const QString& projectFile);

    const QString& ProjectFile() const { return m_projectFile; }
    // The project's history folder, without final separator; empty without a project file.
    const QString& HistoryDir() const { return m_historyDir; }
    // The copies' names (no folder), newest first; empty when the folder does not exist.
    const QStringList& Names() const { return m_names; }
    void Reload();

    // The question asked before name is put back.
    QString RestoreQuestion(const QString& name) const;
    // Copies the listed copy name over the project file, which is replaced only when the copy
    // has been written whole. Throws plat::FileError when name is not a listed copy or the
    // project file cannot be written; the project file then stays as it was.
    void Restore(const QString& name) const;
    // Deletes every listed copy and lists again; returns the names that could not be deleted.
    QStringList DeleteAll();

private:
    QString m_projectFile;
    QString m_historyDir;
    QStringList m_names;
};
