/*
 * Turns the phases of a script project into records of a memory table and back, and moves each
 * phase's generated texts between memory and its output folder. One field list drives the table
 * layout, the filling, the reading and the check made on load, with textField tying the stored
 * text names to the members. Values read from a table are checked on the way in: driver
 * identifiers against the menu list and the mapping folders, output names as plain names, folders
 * against the project's own folder. Writing a phase's files checks the names once more. The recent
 * list is read, changed in memory and written back as a whole.
 */
#include "sql/core/TraslateProject.h"

#include "endpoints/core/MappingSet.h"
#include "platform/db/DataSetStream.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/sys/AtomicSave.h"
#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Paths.h"
#include "platform/ui/LangText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

using plat::FieldType;

// The record layout of the project file, in field order: name, type, size.
struct FieldSpec {
    const char* name;
    FieldType type;
    // Zero for the numbers, booleans and memos; the length for the string types.
    int size;
};
// The order is the field order of the table. A name added here also needs a case in textField, or
// a branch of its own in both toTable and fromTable, since a name neither handles is passed over
// silently. It also makes load refuse files that lack the field.
const FieldSpec kFields[] = {
    { "ID", FieldType::ftInteger, 0 },
    { "NOMEFASE", FieldType::ftWideString, 100 },
    { "FORMATO", FieldType::ftSmallint, 0 },
    { "SEQUENZEON", FieldType::ftBoolean, 0 },
    { "CERCA", FieldType::ftWideString, 100 },
    { "SOST", FieldType::ftWideString, 100 },
    { "CERCA1", FieldType::ftWideString, 100 },
    { "SOST1", FieldType::ftWideString, 100 },
    { "CERCA2", FieldType::ftWideString, 100 },
    { "SOST2", FieldType::ftWideString, 100 },
    { "PATH", FieldType::ftWideString, 255 },
    { "NOME_FILE", FieldType::ftWideString, 150 },
    { "SEQ_FILE", FieldType::ftWideString, 150 },
    { "TRIGGER_FILE", FieldType::ftWideString, 150 },
    { "TriggerDel_File", FieldType::ftWideString, 100 },
    { "SeqDelete", FieldType::ftWideString, 100 },
    { "SeqSet", FieldType::ftWideString, 100 },
    { "LEsclude", FieldType::ftWideMemo, 0 },
    { "Ladd", FieldType::ftWideMemo, 0 },
    { "NamesTralate", FieldType::ftWideMemo, 0 },
    { "LTabelle", FieldType::ftWideMemo, 0 },
    { "Script", FieldType::ftWideMemo, 0 },
    { "NOME_FILE_DELETE", FieldType::ftWideString, 100 },
    { "Driver", FieldType::ftString, 6 },
    { "ConstrainsON", FieldType::ftBoolean, 0 },
};

// The text fields of a phase by their stored name.
QString* textField(TraslatePhase& p, const QString& name)
{
    // The result points into p, so it is good only while p lives. The comparison is
    // case-sensitive, so each literal must match the spelling in kFields exactly, such as
    // "TriggerDel_File".
    if (name == QLatin1String("NOMEFASE"))
        return &p.NOMEFASE;
    if (name == QLatin1String("CERCA"))
        return &p.CERCA;
    if (name == QLatin1String("SOST"))
        return &p.SOST;
    if (name == QLatin1String("CERCA1"))
        return &p.CERCA1;
    if (name == QLatin1String("SOST1"))
        return &p.SOST1;
    if (name == QLatin1String("CERCA2"))
        return &p.CERCA2;
    if (name == QLatin1String("SOST2"))
        return &p.SOST2;
    if (name == QLatin1String("PATH"))
        return &p.PATH;
    if (name == QLatin1String("NOME_FILE"))
        return &p.NOME_FILE;
    if (name == QLatin1String("SEQ_FILE"))
        return &p.SEQ_FILE;
    if (name == QLatin1String("TRIGGER_FILE"))
        return &p.TRIGGER_FILE;
    if (name == QLatin1String("TriggerDel_File"))
        return &p.TriggerDel_File;
    if (name == QLatin1String("SeqDelete"))
        return &p.SeqDelete;
    if (name == QLatin1String("SeqSet"))
        return &p.SeqSet;
    if (name == QLatin1String("LEsclude"))
        return &p.LEsclude;
    if (name == QLatin1String("Ladd"))
        return &p.Ladd;
    if (name == QLatin1String("NamesTralate"))
        return &p.NamesTralate;
    if (name == QLatin1String("LTabelle"))
        return &p.LTabelle;
    if (name == QLatin1String("Script"))
        return &p.Script;
    if (name == QLatin1String("NOME_FILE_DELETE"))
        return &p.NOME_FILE_DELETE;
    if (name == QLatin1String("Driver"))
        return &p.Driver;
    // Reached for ID, FORMATO, SEQUENZEON and ConstrainsON, which are not text; toTable and
    // fromTable handle those before they call here.
    return nullptr;
}

// The nine dialects of "Converti DB": "MariaDB" writes the MySQL dialect.
const char* const kMenuDrivers[]
    = { "FB", "SQLite", "MSSQL", "Ora", "IB", "MySQL", "PG", "MySQL", "MDB" };

// The type maps of a folder: "<name>.txt" without "_" (templates carry one).
QStringList typeMapsIn(const QString& folder)
{
    QStringList out;
    for (const QString& f : QDir(folder).entryList({ QStringLiteral("*.txt") }, QDir::Files)) {
        // Four characters are the length of ".txt", so "MYSQL.txt" gives "MYSQL".
        const QString base = f.left(f.size() - 4);
        if (!base.contains(u'_'))
            out << base;
    }
    return out;
}

// Makes a path absolute and resolves "." and ".." in its text, so that two folders can be compared
// as strings: "/work/prj/../x" becomes "/work/x".
QString cleanFolder(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

// ---- TraslatePhase ----

QString TraslatePhase::outputName(Output o) const
{
    switch (o) {
    case TablesAndIndexes:
        return NOME_FILE;
    case Sequences:
        return SEQ_FILE;
    case Triggers:
        return TRIGGER_FILE;
    case TriggerDrops:
        return TriggerDel_File;
    case SequenceDrops:
        return SeqDelete;
    case SequenceValues:
        return SeqSet;
    case TableDrops:
    case OutputCount:
        break;
    }
    // TableDrops ends here, and so does OutputCount, which is a count and not an output.
    return NOME_FILE_DELETE;
}

void TraslatePhase::setOutputName(Output o, const QString& name)
{
    // TableDrops and OutputCount leave this target as it is, which mirrors the fallback in
    // outputName; the two switches must stay in step.
    QString* target = &NOME_FILE_DELETE;
    switch (o) {
    case TablesAndIndexes:
        target = &NOME_FILE;
        break;
    case Sequences:
        target = &SEQ_FILE;
        break;
    case Triggers:
        target = &TRIGGER_FILE;
        break;
    case TriggerDrops:
        target = &TriggerDel_File;
        break;
    case SequenceDrops:
        target = &SeqDelete;
        break;
    case SequenceValues:
        target = &SeqSet;
        break;
    case TableDrops:
    case OutputCount:
        break;
    }
    *target = name;
}

QString TraslatePhase::defaultOutputName(Output o)
{
    // Indexed by Output, so the order must follow the enum: Sequences is 1 and gives
    // "SEQUENCE.TXT".
    static const char* const names[] = { "SCRIPT.TXT", "SEQUENCE.TXT", "TRIGGER.TXT",
        "TRIGGERDROP.TXT", "SEQUENCEDROP.TXT", "SEQUENCESET.TXT", "SCRIPTDROP.TXT" };
    // A value past the last output takes the table drop name instead of reading beyond the array.
    return QString::fromLatin1(names[o < OutputCount ? o : TableDrops]);
}

// Unlike addPhase, this sets a folder at once and leaves ID, name and driver at their initial
// values.
TraslatePhase TraslatePhase::withDefaults()
{
    TraslatePhase p;
    p.PATH = QStringLiteral("<TEMP>");
    for (int o = 0; o < OutputCount; ++o)
        p.setOutputName(Output(o), defaultOutputName(Output(o)));
    return p;
}

// ---- TraslateProject ----

TraslatePhase& TraslateProject::addPhase(const QString& name, const QString& driver)
{
    TraslatePhase p;
    int id = 0;
    for (const TraslatePhase& q : phases)
        id = std::max(id, q.ID);
    // One above the highest ID in use, so an ID is not shared after deletions: phases 1, 2 and 5
    // give 6, and an empty project gives 1.
    p.ID = id + 1;
    // The seven outputs start with their distinct default names; the folder stays for the
    // user to choose.
    for (int o = 0; o < TraslatePhase::OutputCount; ++o)
        p.setOutputName(
            TraslatePhase::Output(o), TraslatePhase::defaultOutputName(TraslatePhase::Output(o)));
    p.NOMEFASE = name;
    p.Driver = driver;
    phases.push_back(p);
    current = int(phases.size()) - 1;
    // The reference points into the vector, so adding or deleting a phase can invalidate it.
    return phases.back();
}

void TraslateProject::deleteCurrent()
{
    // With no phase current there is nothing to remove.
    if (current < 0 || current >= int(phases.size()))
        return;
    phases.erase(phases.begin() + current);
    // The next phase has moved into the freed index, so current changes only when the last one
    // went: of three phases with current 2, two remain and current becomes 1. Deleting the sole
    // phase gives -1, the value for no current phase.
    if (current >= int(phases.size()))
        current = int(phases.size()) - 1;
}

void TraslateProject::defineTable(plat::MemTable& table)
{
    table.Close();
    // Removes the layout a reused table may have, so that its definitions do not mix with the ones
    // added below.
    table.FieldDefs().Clear();
    for (const FieldSpec& f : kFields)
        table.FieldDefs().Add(QString::fromLatin1(f.name), f.type, f.size);
    table.CreateDataSet();
}

void TraslateProject::toTable(plat::MemTable& table) const
{
    defineTable(table);
    for (const TraslatePhase& p : phases) {
        // textField needs a phase it may hand out writable pointers to, and this method is const,
        // so the text is read from a copy.
        TraslatePhase copy = p;
        table.Append();
        for (const FieldSpec& f : kFields) {
            const QString name = QString::fromLatin1(f.name);
            plat::Field* field = table.FieldByName(name);
            // The non-text fields go first; what is left is looked up by textField.
            if (name == QLatin1String("ID"))
                field->setAsInteger(p.ID);
            else if (name == QLatin1String("FORMATO"))
                field->setAsInteger(p.FORMATO);
            else if (name == QLatin1String("SEQUENZEON"))
                field->setAsBoolean(p.SEQUENZEON);
            else if (name == QLatin1String("ConstrainsON"))
                field->setAsBoolean(p.ConstrainsON);
            else if (const QString* text = textField(copy, name))
                field->setAsString(*text);
        }
        // Completes the record begun by Append, once all its fields are set.
        table.Post();
    }
}

std::vector<TraslatePhase> TraslateProject::fromTable(
    plat::MemTable& table, const QString& baseFolder, QStringList* warnings)
{
    // Lets the checks below report without testing each time whether the caller wants warnings;
    // the corrections are made either way.
    const auto warn = [warnings](const QString& line) {
        if (warnings)
            *warnings << line;
    };
    std::vector<TraslatePhase> out;
    table.First();
    while (!table.Eof()) {
        TraslatePhase p;
        for (const FieldSpec& f : kFields) {
            const QString name = QString::fromLatin1(f.name);
            const plat::Field* field = table.FieldByName(name);
            // A field that is missing or null keeps the initial value of the phase, so FORMATO
            // stays 0 and a text stays empty.
            if (!field || field->IsNull())
                continue;
            if (name == QLatin1String("ID"))
                p.ID = field->AsInteger();
            else if (name == QLatin1String("FORMATO"))
                p.FORMATO = field->AsInteger() == 1 ? 1 : 0;
            else if (name == QLatin1String("SEQUENZEON"))
                p.SEQUENZEON = field->AsBoolean();
            else if (name == QLatin1String("ConstrainsON"))
                p.ConstrainsON = field->AsBoolean();
            else if (QString* text = textField(p, name))
                *text = field->AsString();
        }
        // An empty driver is allowed and gives no warning. The checks run after the whole record
        // is read because the messages carry the phase name.
        if (!p.Driver.isEmpty() && !traslate::checkDriverId(p.Driver)) {
            warn(plat::txt("TRS_BadDriver", "Fase %1: identificativo driver non valido \"%2\"")
                     .arg(p.NOMEFASE, p.Driver));
            p.Driver.clear();
        }
        for (int o = 0; o < TraslatePhase::OutputCount; ++o) {
            const QString n = p.outputName(TraslatePhase::Output(o));
            // An empty name means the output is not written, so it passes; a name such as
            // "../a.txt" is emptied, which turns that output off.
            if (!n.isEmpty() && !traslate::isPlainFileName(n)) {
                warn(plat::txt("TRS_BadName", "Fase %1: nome file non valido \"%2\"")
                         .arg(p.NOMEFASE, n));
                p.setOutputName(TraslatePhase::Output(o), {});
            }
        }
        // An empty folder stays empty, "<TEMP>" is kept as a mark for outputFolder to resolve
        // later, and without a baseFolder there is nothing to compare with.
        if (!p.PATH.isEmpty() && p.PATH != QLatin1String("<TEMP>") && !baseFolder.isEmpty()) {
            // A relative folder counts from the project's folder, not from the working directory:
            // with base "/work/prj", "out" becomes "/work/prj/out".
            const QString folder
                = QDir::isRelativePath(p.PATH) ? QDir(baseFolder).filePath(p.PATH) : p.PATH;
            if (!traslate::isInsideFolder(folder, baseFolder)) {
                warn(plat::txt("TRS_BadPath", "Fase %1: cartella fuori dal progetto \"%2\"")
                         .arg(p.NOMEFASE, p.PATH));
                p.PATH = QDir::toNativeSeparators(baseFolder);
            } else {
                // Stores the resolved path, so a relative folder becomes one that no longer
                // depends on where the project file is.
                p.PATH = QDir::cleanPath(folder);
            }
        }
        out.push_back(std::move(p));
        // Without this step the loop would stay on the same record.
        table.Next();
    }
    return out;
}

void TraslateProject::save(const QString& fileName) const
{
    plat::MemTable table;
    // The table is complete before the file is touched; the callback then only streams it.
    toTable(table);
    plat::saveFileAtomically(
        fileName, [&](QIODevice& d) { plat::DataSetStream::write(table, d); },
        QStringLiteral("project file"));
}

void TraslateProject::load(const QString& fileName, QStringList* warnings)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw plat::FileError(fileName, file.errorString());
    plat::MemTable tblbase;
    plat::DataSetStream::read(tblbase, file);
    // Each field of the layout must be there before any record is taken; a dataset of another kind
    // is refused by naming the first one it lacks.
    for (const FieldSpec& f : kFields)
        if (!tblbase.FieldByName(QString::fromLatin1(f.name)))
            throw plat::FileError(fileName,
                plat::txt(
                    "TRS_NotProject", "Il file non è un progetto di conversione: manca il campo ")
                    + QString::fromLatin1(f.name));
    // Relative folders are resolved against the folder of the project file, and that folder also
    // bounds where the phases may write.
    std::vector<TraslatePhase> loaded
        = fromTable(tblbase, QFileInfo(fileName).absolutePath(), warnings);
    // The members change only here, after every step that can throw, so a failed load leaves the
    // open project as it was.
    phases = std::move(loaded);
    // A file without records gives -1, so no phase is current.
    current = int(phases.size()) - 1;
}

// ---- Paths ----

namespace traslate {

// A tag is an index from 0 to 8 into the menu list, and any other gives an empty string. Tag 3
// gives "Ora"; tags 5 and 7 both give "MySQL".
QString driverOfTag(int tag)
{
    if (tag < 0 || tag >= int(std::size(kMenuDrivers)))
        return {};
    return QString::fromLatin1(kMenuDrivers[tag]);
}

bool checkDriverId(const QString& id)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_]{1,6}$"));
    // The shape comes first, so an identifier with a separator or a dot is refused before the
    // folders are listed.
    if (!shape.match(id).hasMatch())
        return false;
    for (const char* d : kMenuDrivers)
        if (id.compare(QLatin1String(d), Qt::CaseInsensitive) == 0)
            return true;
    // The folders are listed on each call, so a type map added while the program runs is accepted
    // at the next check.
    for (const QString& folder : { MappingSet::userFolder(), plat::Folders::mappingDir() })
        if (typeMapsIn(folder).contains(id, Qt::CaseInsensitive))
            return true;
    return false;
}

QString mappingNameOf(const QString& id)
{
    if (!checkDriverId(id))
        return {};
    // The spellings the program's mapping folder uses for two of the menu's identifiers.
    QStringList candidates { id };
    if (id.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        candidates << QStringLiteral("SQLLite");
    // The user's folder is searched in full before the program's, so a user's map wins. Within a
    // folder id itself is tried before the alternative spelling.
    for (const QString& folder : { MappingSet::userFolder(), plat::Folders::mappingDir() }) {
        const QStringList maps = typeMapsIn(folder);
        for (const QString& c : candidates)
            for (const QString& m : maps)
                if (m.compare(c, Qt::CaseInsensitive) == 0)
                    return m;
    }
    // A menu identifier can pass the check without a type map in either folder; it then stands for
    // itself.
    return id;
}

bool isPlainFileName(const QString& name)
{
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // The backslash and the colon are refused on every platform, so a drive prefix or a foreign
    // separator cannot pass as part of a name.
    return !name.contains(u'/') && !name.contains(u'\\') && !name.contains(u':')
        && !name.contains(QChar(0));
}

QString outputFolder(const QString& path)
{
    if (path == QLatin1String("<TEMP>")) {
        // Looked up at each call, so the mark in a stored phase follows the environment of the
        // running program.
        const QString temp = qEnvironmentVariable("TEMP");
        return temp.isEmpty() ? QDir::tempPath() : temp;
    }
    return path;
}

bool isInsideFolder(const QString& folder, const QString& base)
{
    const QString f = cleanFolder(outputFolder(folder));
    const QString b = cleanFolder(base);
    // The slash after the base keeps siblings out: "/work/prj2" does not start with "/work/prj/".
    // A root such as "/" already ends in one and gets no second.
    return f == b || f.startsWith(b.endsWith(u'/') ? b : b + u'/');
}

bool WritePhaseFiles(const TraslatePhase& phase, const PhaseTexts& texts)
{
    const QString folder = outputFolder(phase.PATH);
    // An empty PATH, as addPhase leaves it, is refused here; the folder is not created.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    for (int o = 0; o < TraslatePhase::OutputCount; ++o) {
        const QString name = phase.outputName(TraslatePhase::Output(o));
        if (name.isEmpty())
            continue;
        // Checked again because a phase edited in memory has not passed through fromTable.
        if (!isPlainFileName(name))
            throw plat::FileError(name, plat::txt("TRS_BadName2", "Nome file non valido"));
        // A list shorter than seven is allowed; the outputs beyond its end are written as empty
        // files, which replaces older content.
        const QString text = size_t(o) < texts.size() ? texts[size_t(o)] : QString();
        // Each file is replaced on its own, so an error at a later output leaves the earlier ones
        // written.
        plat::saveFileAtomically(
            QDir(folder).filePath(name), [&](QIODevice& d) { d.write(text.toUtf8()); },
            QStringLiteral("script file"));
    }
    return true;
}

bool ReadPhaseFiles(const TraslatePhase& phase, PhaseTexts& texts)
{
    const QString folder = outputFolder(phase.PATH);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // Done after the folder test, so a false result leaves the caller's texts alone. From here
    // there is a slot for each output, and a skipped one stays empty.
    texts.assign(TraslatePhase::OutputCount, QString());
    for (int o = 0; o < TraslatePhase::OutputCount; ++o) {
        const QString name = phase.outputName(TraslatePhase::Output(o));
        // Covers the empty name too, which would otherwise lead to the folder itself.
        if (!isPlainFileName(name))
            continue;
        QFile f(QDir(folder).filePath(name));
        if (!f.exists())
            continue;
        if (!f.open(QIODevice::ReadOnly))
            throw plat::FileError(f.fileName(), f.errorString());
        texts[size_t(o)] = QString::fromUtf8(f.readAll());
    }
    return true;
}

// ---- Recent projects ----

namespace {
const QString kSection = QStringLiteral("MRUList");
}

// An empty name selects the default file in the user folder.
TraslateRecent::TraslateRecent(QString iniFile)
    : m_file(iniFile.isEmpty() ? defaultFile() : std::move(iniFile))
{
}

QString TraslateRecent::defaultFile()
{
    return QDir(plat::Folders::userDir()).filePath(QStringLiteral("ctraslate.ini"));
}

void TraslateRecent::read()
{
    m_files.clear();
    plat::IniFile ini(m_file);
    // The highest key is the most recent, so counting down builds the list most recent first;
    // unused keys read as empty and are skipped.
    for (int key = MaxFile; key >= 1; --key) {
        const QString value = ini.ReadString(kSection, QString::number(key));
        // Takes the part before the first semicolon: "a.trs; ; ; ; ;" gives "a.trs".
        const QString file = value.section(u';', 0, 0).trimmed();
        // For a repeated file the more recent entry stays, as it is met first. Files that no
        // longer exist are dropped, and the next write removes them from the ini file as well.
        if (!file.isEmpty() && !m_files.contains(file) && QFileInfo::exists(file))
            m_files << file;
    }
}

void TraslateRecent::addFile(const QString& file)
{
    // Removing first moves a known file to the front instead of listing it twice; the comparison
    // is by exact text.
    m_files.removeAll(file);
    m_files.prepend(file);
    while (m_files.size() > MaxFile)
        m_files.removeLast();
}

void TraslateRecent::removeFile(const QString& file)
{
    m_files.removeAll(file);
}

void TraslateRecent::write() const
{
    plat::Folders::ensureFolder(QFileInfo(m_file).absolutePath());
    plat::IniFile ini(m_file);
    // Without this a shorter list would leave the old higher keys behind, and read would take them
    // for the most recent files.
    ini.EraseSection(kSection);
    const int n = int(m_files.size());
    // Writes from the oldest up: with three files, key 1 gets index 2 and key 3 gets index 0, the
    // order read expects.
    for (int i = 0; i < n; ++i)
        ini.WriteString(
            kSection, QString::number(i + 1), m_files.at(n - 1 - i) + QStringLiteral("; ; ; ; ;"));
    ini.UpdateFile();
}

} // namespace traslate
