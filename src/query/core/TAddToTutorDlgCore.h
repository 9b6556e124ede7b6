#pragma once
// What the two dialogs that add an example to the user's private SQL library do, without a
// window: "Aggiungi al Tutor" (TAddToTutorDlg, the text of an SQL editor open elsewhere) and
// the library window's "+" (TAddInTutor, a text typed in the dialog). Open loads PRIVATE.BIN
// (made empty with the full layout when missing); Confirm appends the example by
// SqlLibraryTable's rules (the largest ID + 1, category 1 and driver "All" unless chosen)
// and saves the file whole, atomically. Nothing is written unless Confirm runs.

#include "project/core/SqlLibraryTable.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace plat {
class MemTable;
}

class TAddToTutorDlgCore {
public:
    TAddToTutorDlgCore();
    ~TAddToTutorDlgCore();
    TAddToTutorDlgCore(const TAddToTutorDlgCore&) = delete;
    TAddToTutorDlgCore& operator=(const TAddToTutorDlgCore&) = delete;

    // The search keys proposed for sql: each of the words SELECT, UPDATE, ALTER, TRIM,
    // DELETE, INTO, CREATE, DROP, in this order, that the text holds anywhere, letters in
    // either case, also inside a longer word (DATA_UPDATE gives UPDATE, LTRIM gives TRIM);
    // each followed by one blank.
    static QString deriveKeys(const QString& sql);
    static const QStringList& keyWords();

    // PRIVATE.BIN; empty: SqlLibraryTable::defaultPrivateFile().
    QString File;
    QString file() const;

    // The example to add; Example.language picks the description column.
    SqlLibraryTable::Example Example;

    // Loads the file, making it empty when missing (a file that cannot be made or read
    // throws plat::FileError). Proposes for sql, when not empty, its keys and takes it as
    // the text.
    void Open(const QString& sql = {});
    // Appends Example and saves the file; returns the new row's ID.
    qint64 Confirm();
    // The ID the example gets (or got).
    qint64 Id() const { return m_id; }

private:
    std::unique_ptr<plat::MemTable> m_table;
    qint64 m_id = 0;
};
