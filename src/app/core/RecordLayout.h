#pragma once
// The record layout the user collects table by table ("Aggiungi a tracciato..") and saves as
// a text file ("Salva tracciato.."): per table a block of a dash line, "Tabella:" with the
// table's name, a dash line, one line per field (name, type word and size separated by
// tabs) and a closing dash line.

#include <QString>
#include <QStringList>

class RecordLayout {
public:
    // Appends the block of one table; fieldLines may be empty (the block keeps its frame).
    void addTable(const QString& tableName, const QStringList& fieldLines);
    void clear() { m_lines.clear(); }
    const QStringList& lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }
    // Writes every line, each ended by CR LF, in UTF-8 (atomically). Throws plat::FileError
    // naming the file when it cannot be written.
    void save(const QString& fileName) const;

    // The dash line that frames each block (64 "-").
    static QString rule() { return QString(64, QLatin1Char('-')); }

private:
    QStringList m_lines;
};
