#pragma once
// What the SQL example library ("TREDIDEZE") and the add dialog ("TAddToTutorDlg") need of
// the SQL editor window that opened them, typically the query editor. The opener implements
// it and passes a pointer in the dialog's inputs under "host":
//
//   inputs.insert("host", QVariant::fromValue<SqlLibraryHost*>(this));
//
// The library then
// - on "Applica" hands the example back through insertLibraryText (the outputs "SQL", "ID"
//   and "GENERE" carry the same for openers without a host, so an opener with a host reads
//   nothing more);
// - offers "Scrivi/Aggiorna nel DB" when canRunLibraryText() is true, and on a click stores
//   the text first when the row is a private one, then calls runLibraryText;
// and "TAddToTutorDlg" stores libraryText() (or its "sql" input when no host is given).
//
// The host outlives the modal dialog; every call comes on the main thread while the dialog
// is shown.

#include <QMetaType>
#include <QString>

class SqlLibraryHost {
public:
    virtual ~SqlLibraryHost() = default;

    // The editor's whole SQL text.
    virtual QString libraryText() const = 0;

    // Puts sql into the editor in place of its whole text: the example the user took. id and
    // genere name its row ("P" a private example, "T" a shared one; id 0 and an empty genere
    // when the list was empty). A host that later writes a changed text back to the private
    // library keeps id for it (the project's IdTutor) when genere is "P".
    virtual void insertLibraryText(const QString& sql, qint64 id, const QString& genere) = 0;

    // Whether "Scrivi/Aggiorna nel DB" is offered: the editor's endpoint is a database
    // connection it can run statements on.
    virtual bool canRunLibraryText() const = 0;

    // Runs sql on the editor's connection and shows its result in the editor's grid, as the
    // editor's own run does. A failure throws plat::Error, which the library shows.
    virtual void runLibraryText(const QString& sql) = 0;

protected:
    SqlLibraryHost() = default;
    SqlLibraryHost(const SqlLibraryHost&) = default;
    SqlLibraryHost& operator=(const SqlLibraryHost&) = default;
};

Q_DECLARE_METATYPE(SqlLibraryHost*)
