/*
 * Holds the one user interface the program talks to and supplies what its implementations share.
 * Callers reach it through instance(), which gives the installed object or, when there is none, a
 * headless one that lives apart from it. The rest turns file filters written as
 * "description|patterns" pairs into Qt's form, translating known descriptions through Lang on the
 * way, and opens finished files, warning through the current instance when that does not work.
 */
#include "Ui.h"

#include "HeadlessUi.h"
#include "Lang.h"
#include "platform/sys/Process.h"

#include <QDir>

#include <QStringList>

namespace plat {

namespace {

// Gives the owning pointer itself by reference, so install() can replace what instance() reads.
// Being local, it is built on first use and does not depend on the order in which static objects
// start up. No lock guards it.
std::unique_ptr<Ui>& installed()
{
    static std::unique_ptr<Ui> ui;
    return ui;
}

// The words of the file kinds the program's file questions name, as the code writes them;
// they are matched without regard to case or repeated spaces.
const struct {
    const char* id;
    // Used for matching only: on a match the default handed to Lang::tr is the caller's own
    // wording, with its own case.
    const char* italian;
} kFileKinds[] = {
    { "FLT_AnyFile", "Any file" },
    { "FLT_BinFiles", "BIN files" },
    { "FLT_CsvFiles", "CSV files" },
    { "FLT_FileCsv", "File CSV" },
    { "FLT_CdcFiles", "CDC files" },
    { "FLT_ExportScript", "Export script" },
    { "FLT_FDMemTableFiles", "FDMemTable files" },
    { "FLT_FileConfigJson", "File config json" },
    { "FLT_FileJConfigJson", "FILE jCONFIG JSON" },
    { "FLT_FileJson", "File json" },
    { "FLT_FilePdf", "File pdf" },
    { "FLT_FileProgetto", "File progetto" },
    { "FLT_FileProgettoCalpurna", "File progetto Calpurna" },
    { "FLT_FileXml", "File xml" },
    { "FLT_XmlFile", "Xml File" },
    { "FLT_FileCorrispondenze", "File corrispondenze" },
    { "FLT_FileSchema", "File schema" },
    { "FLT_FileSql", "File sql" },
    { "FLT_FileTracciato", "File tracciato" },
    { "FLT_FileTabellaBin", "File tabella .bin" },
    { "FLT_FileTabellaCds", "File tabella .cds" },
    { "FLT_FileDatasetEsportati", "File dataset esportati" },
    { "FLT_FileGruppo", "File gruppo" },
    { "FLT_JsonFiles", "JSON files" },
    { "FLT_XmlFiles", "XML files" },
    { "FLT_MemTableFiles", "MemTable files" },
    { "FLT_Progetto", "Progetto" },
    { "FLT_RestConfig", "rest config" },
    { "FLT_RulesFiles", "Rules files" },
    { "FLT_TemplateFiles", "Template files" },
    { "FLT_TextFile", "Text file" },
    { "FLT_TextFiles", "Text files" },
    { "FLT_Tracciato", "Tracciato" },
    { "FLT_TutorDB", "Tutor DB" },
    { "FLT_FileScript", "file script" },
    { "FLT_ScriptSql", "script sql" },
    { "FLT_ScriptFileTxt", "Script file txt" },
    { "FLT_TraslateProject", "traslate project" },
};

QString fileKindKey(const QString& words)
{
    return words.simplified().toLower();
}

// A filter's description in the user's language: its words when they name a kind of the list
// above, and the patterns in brackets after them ("Progetto (*.tsp)") as they are.
QString translatedDescription(const QString& description)
{
    // Where the words end and the patterns begin. For "Progetto (*.tsp)" it becomes 9, so the key
    // is "progetto" and the rest "(*.tsp)".
    qsizetype cut = description.size();
    if (description.endsWith(QLatin1Char(')'))) {
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        // A closing bracket counts as patterns only with a "*" inside; in "Report (old)" the
        // bracket stays part of the words.
        if (open >= 0 && description.indexOf(QLatin1Char('*'), open) > open)
            cut = open;
    }
    const QString key = fileKindKey(description.left(cut));
    for (const auto& kind : kFileKinds) {
        if (key == fileKindKey(QString::fromLatin1(kind.italian))) {
            const QString rest = description.mid(cut);
            // The space before the bracket went with the words and was trimmed off, so it is put
            // back here.
            return Lang::tr(QString::fromLatin1(kind.id), description.left(cut).trimmed())
                + (rest.isEmpty() ? QString() : QLatin1Char(' ') + rest);
        }
    }
    return description;
}

// Kept out of installed(), so install() returns null when nothing was installed, and handing that
// null back later restores this default.
Ui& headlessDefault()
{
    static HeadlessUi ui;
    return ui;
}

} // namespace

Ui::~Ui() = default;

// The reference is good only while that object stays alive: after install() replaces it, its life
// is in the hands of whoever holds the returned pointer.
Ui& Ui::instance()
{
    if (Ui* ui = installed().get())
        return *ui;
    return headlessDefault();
}

// Ownership goes both ways: the new object is kept here and the old one passes to the caller, who
// destroys it by ignoring the result. Null uninstalls.
std::unique_ptr<Ui> Ui::install(std::unique_ptr<Ui> ui)
{
    std::unique_ptr<Ui> previous = std::move(installed());
    installed() = std::move(ui);
    return previous;
}

// For implementations that ask for one file only: the answer becomes a list of one, and a
// cancelled question an empty list.
QStringList Ui::chooseFiles(const FileRequest& request)
{
    const QString file = chooseFile(request);
    return file.isEmpty() ? QStringList() : QStringList { file };
}

// With no table entry for the words, "CSV files|*.csv;*.txt" becomes "CSV files (*.csv *.txt)";
// several pairs are joined with ";;". A filter without "|" is taken to be in Qt's form already and
// comes back untouched, untranslated too.
QString Ui::qtFilter(const QString& filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = translatedDescription(parts.at(i).trimmed());
        // An odd last part has no patterns after it and serves as both: a lone "*.txt" at the end
        // gives "*.txt (*.txt)".
        const QString patterns = i + 1 < parts.size() ? parts.at(i + 1) : description;
        // A filter that ends in "|" splits into one more, empty part, which would otherwise become
        // an entry matching all files.
        if (description.isEmpty() && patterns.trimmed().isEmpty())
            continue;
        QStringList list = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : list) {
            p = p.trimmed();
            // "*.*" means every file in the run-time library; in Qt it would miss names
            // without a dot.
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        // Skipping empty parts in the split does not catch those made of blanks; they turn empty
        // only after trimming.
        list.removeAll(QString());
        // A description with no usable pattern matches everything rather than nothing.
        const QString joined = list.isEmpty() ? QStringLiteral("*") : list.join(QLatin1Char(' '));
        entries << (description.isEmpty() ? joined : description) + QStringLiteral(" (") + joined
                + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

QString Ui::answerName(Answer answer)
{
    switch (answer) {
    case Answer::Yes:
        return QStringLiteral("Yes");
    case Answer::No:
        return QStringLiteral("No");
    case Answer::Cancel:
        return QStringLiteral("Cancel");
    }
    return {};
}

bool Ui::openWrittenFile(const QString& file)
{
    if (Process::openDocument(file))
        return true;
    // The path is filled in after the lookup, so a translated text needs its own %1 to show it.
    // Going through instance() means a run without a window gets the warning in its log and does
    // not block.
    instance().warn(Lang::tr(QStringLiteral("IDS_OPENWRITTEN"),
        QStringLiteral("File salvato in %1, ma nessun programma del sistema ha potuto aprirlo"))
                        .arg(QDir::toNativeSeparators(file)));
    return false;
}

} // namespace plat
