#pragma once
// What the window "Crea progetto su template" (TTemplateList) does, without the window: the
// template chosen (from the program's TEMPLATE folder or any file), the kind of endpoint the
// template's first phase uses on each side, what the ".." buttons offer for that kind, and
// whether the origin and destination texts fit it. The window binds its controls to these
// and closes with OK when an outcome says so; the project is then built from the template
// by the project manager (NewProjectFromTemplate), which checks the template's file names.
//
// Kinds (the endpoint's TipoFile code, compared with case):
// - folder kinds "ALDER", "BRC", "CDQ", "DGX", "ELX", "CSV", "TXT", "TRC", "BIN", "CDC": the
//   side is a folder; ".." offers a folder dialog on both sides;
// - file kinds "mdb", "FB", "FDB", "IB", "*", "FBC" (database files, the Firebase settings
//   file): the side is that file; ".." offers a file dialog with the kind's filter;
// - no kind, with a driver name holding "*." (an ODBC driver that reads files of those
//   patterns): the side is one such file; ".." offers a file dialog of those patterns;
// - any other kind: nothing is offered and the check does not decide (Fit::Unknown).
//
// Messages go through the Ui port. A template that cannot be read is told with its error
// ("File template non valido ..."); the window stays as it was.

#include <QString>
#include <QStringList>

class TImportManager;

class TTemplateListCore {
public:
    enum Side { Origin = 0, Destination = 1 };
    // How a side's text fits the template's kind.
    enum class Fit { Fits, Unfit, Unknown };
    enum class Focus { None, Origin, Destination };

    // The first phase (lowest Ordine) of the template on one side.
    struct Phase {
        QString kind; // TipoFile; empty for an endpoint without a file kind
        QString driver; // line 4 of the settings block: the ODBC driver's name
        QString filter; // the kind's file filter ("description|mask|...")
    };
    // The two texts of the window: EDBase and EDest.
    struct Fields {
        QString origin;
        QString destination;
    };
    // What a confirmation decided: close with OK, or stay with the focus on a field.
    struct Outcome {
        bool accept = false;
        Focus focus = Focus::None;
    };

    explicit TTemplateListCore(TImportManager& manager);

    // The full path of the chosen template; empty at first.
    QString TemplateFile;
    // The folder of the template list: the program's TEMPLATE folder.
    QString Folder;

    // The template files of Folder (extension "TTD" in any case), names only, in name order.
    QStringList templateNames() const;
    QString fullPathOf(const QString& name) const;
    // TemplateFile when it is set and exists; otherwise the full path of the list's
    // selected name (empty when none is selected).
    QString GetTemplateFileName(const QString& selectedName = {}) const;

    // Reads the template's first phase for a side. Throws plat::Error when the template
    // cannot be read.
    Phase readPhase(Side side) const;
    // How text fits the template's kind on side: an existing folder for folder kinds, an
    // existing file for file kinds and file-pattern drivers. Throws as readPhase.
    Fit checkSelection(Side side, const QString& text) const;
    bool CheckSelection(Side side, const QString& text) const
    {
        return checkSelection(side, text) == Fit::Fits;
    }

    // ".." of a side: "Selezionare un template" without a template; else the folder or file
    // dialog the kind offers. A folder chosen for the origin also becomes the destination
    // when that is empty; the folder of the choice becomes the manager's current folder.
    // True when a field changed.
    bool browse(Side side, Fields& fields);
    // "Conferma": both fields trimmed, both must fit.
    Outcome confirm(Fields& fields) const;
    // A double click in the list: the origin trimmed; both must be given, and where the
    // template's kind tells what fits, fit.
    Outcome quickConfirm(Fields& fields) const;
    // "Carica template esterno..": a template file chosen anywhere becomes TemplateFile; the
    // window closes with OK when the fields are given and fit as for quickConfirm, otherwise
    // it stays open with the new template chosen. Cancelled: nothing changes.
    Outcome external(Fields& fields);

    // Removes one trailing separator ("\" or "/"), never the root.
    static QString trimSeparator(const QString& text);
    static bool isFolderKind(const QString& kind);
    static bool isFileKind(const QString& kind);
    // The default extension of a driver text: after the first "*." up to the first "," or
    // ")" after it; the whole rest when neither follows. Empty without "*.".
    static QString defaultExtOf(const QString& driver);
    // The file filter of a driver text: "Foo Driver (*.ab, *.cd)" gives
    // "Foo Driver (*.ab)|*.AB|(*.cd)|*.CD".
    static QString filterOf(const QString& driver);

private:
    bool templateChosen() const;
    // Outcome of a check-run over both fields; strict: an Unknown fit fails.
    Outcome decide(Fields& fields, bool strict, bool withValid) const;
    QString startFolder(const QString& text) const;

    TImportManager& m_manager;
};
