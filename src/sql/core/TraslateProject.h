#pragma once
// The schema-script generator's projects: a project is an ordered list of phases, each one
// complete set of the generator window's options (script format, name substitutions,
// output folder and file names, rule lists, manual statements, the driver identifier). A
// project is saved as a "*.trs" file in this program's dataset stream, one record a phase.
// Each phase owns up to seven output files in its output folder, written after the phase is
// generated and read back when it becomes current. The window's recent projects live in
// "ctraslate.ini" in the user folder.
//
// Paths: the driver identifier names mapping files, and a project file supplies it, so it
// is checked (checkDriverId) before it names any file. Output names are plain file names
// (no folder part), and the output folder a project file brings must lie inside the folder
// the project was opened from (or be "<TEMP>"), so that opening someone else's project
// cannot make a generation overwrite files elsewhere.

#include <QString>
#include <QStringList>
#include <vector>

namespace plat {
class MemTable;
}

// One phase record; the field names are those stored in the project file.
struct TraslatePhase {
    int ID = 0;
    QString NOMEFASE;
    int FORMATO = 0; // 0: "<SCRIPT>" blocks, 1: "GO" lines
    bool SEQUENZEON = false;
    QString CERCA, SOST, CERCA1, SOST1, CERCA2, SOST2;
    QString PATH;
    QString NOME_FILE, SEQ_FILE, TRIGGER_FILE, TriggerDel_File, SeqDelete, SeqSet;
    QString LEsclude, Ladd, NamesTralate, LTabelle, Script;
    QString NOME_FILE_DELETE;
    QString Driver;
    bool ConstrainsON = false;

    bool operator==(const TraslatePhase&) const = default;

    // The seven outputs in their write order.
    enum Output {
        TablesAndIndexes,
        Sequences,
        Triggers,
        TriggerDrops,
        SequenceDrops,
        SequenceValues,
        TableDrops,
        OutputCount
    };
    QString outputName(Output o) const;
    void setOutputName(Output o, const QString& name);
    // The names the window shows before a project exists: seven distinct names, so that no
    // output replaces another.
    static QString defaultOutputName(Output o);
    // A phase with the default output names and "<TEMP>" as its folder.
    static TraslatePhase withDefaults();
};

class TraslateProject {
public:
    std::vector<TraslatePhase> phases;
    int current = -1;

    bool isEmpty() const { return phases.empty(); }
    TraslatePhase* currentPhase() { return current >= 0 ? &phases.at(size_t(current)) : nullptr; }
    // Appends an empty phase named name for driver (with the default output names, no
    // folder) and makes it current.
    TraslatePhase& addPhase(const QString& name, const QString& driver);
    // Removes the current phase; the next one (else the previous one) becomes current.
    void deleteCurrent();

    // The phase table (the record layout of the project file) and the table filled with
    // the phases.
    static void defineTable(plat::MemTable& table);
    void toTable(plat::MemTable& table) const;
    // Reads every record. A driver identifier that checkDriverId refuses is emptied, an
    // output name that is not a plain file name emptied, and a folder outside baseFolder
    // replaced by baseFolder; each such change adds a line to warnings.
    static std::vector<TraslatePhase> fromTable(
        plat::MemTable& table, const QString& baseFolder, QStringList* warnings = nullptr);

    // Writes the project file (atomically); plat::FileError when it cannot be written.
    void save(const QString& fileName) const;
    // Reads a project file; its last phase becomes current. plat::FileError when the file is
    // not a project of this program; the project is unchanged then.
    void load(const QString& fileName, QStringList* warnings = nullptr);
};

namespace traslate {

// The nine dialects of the menu "Converti DB", by tag.
QString driverOfTag(int tag);
// True when id may name mapping files: one to six letters, digits or "_" that are one of
// the menu's identifiers or the name of a type map in the user's or the program's mapping
// folder (compared ignoring case).
bool checkDriverId(const QString& id);
// The mapping name a driver identifier loads: the type map's own spelling when a mapping
// folder holds one ("MySQL" loads "MYSQL.txt"; "SQLite" loads "SQLLite.txt"), else id.
// Empty when checkDriverId refuses id.
QString mappingNameOf(const QString& id);

// A plain file name: not empty, no folder separator, not "." or "..".
bool isPlainFileName(const QString& name);
// The folder a phase writes to: "<TEMP>" stands for the environment variable TEMP (the
// system's temporary folder when it is not set).
QString outputFolder(const QString& path);
// True when folder (after "<TEMP>") is base itself or lies inside it.
bool isInsideFolder(const QString& folder, const QString& base);

// The texts of a phase's seven outputs, in TraslatePhase::Output order.
using PhaseTexts = std::vector<QString>;
// Writes the outputs whose name is not empty into the phase's folder, in order (a later one
// replaces an earlier one of the same name). False, nothing written, when the folder does
// not exist. plat::Error for a name that is not a plain file name or a failed write.
bool WritePhaseFiles(const TraslatePhase& phase, const PhaseTexts& texts);
// The outputs read back: a missing file gives an empty text; std::nullopt-like false when
// the folder does not exist (texts left as they are).
bool ReadPhaseFiles(const TraslatePhase& phase, PhaseTexts& texts);

// The recent projects of the generator window ("ctraslate.ini" in the user folder, section
// "MRUList", keys "1".."40", key "1" the least recent; values "file; ; ; ; ;" as the
// program's other recent lists write them).
class TraslateRecent {
public:
    static constexpr int MaxFile = 40;
    explicit TraslateRecent(QString iniFile = {});
    static QString defaultFile();
    const QString& fileName() const { return m_file; }
    // Most recent first.
    QStringList files() const { return m_files; }
    void read();
    void addFile(const QString& file);
    void removeFile(const QString& file);
    void write() const;

private:
    QString m_file;
    QStringList m_files;
};

} // namespace traslate
