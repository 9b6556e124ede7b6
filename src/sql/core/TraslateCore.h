#pragma once
// The schema-script generator without its window: the tables of the origin connection, the
// check list with its search, the generation of a phase through the DDL generator
// (TSQLConvert), the backup tables, running the table script on the origin ("Esegui"), the
// parameters of the connection that creates the destination database, and the run of the
// four scripts in that database. The window TTraslate_Dlg shows and edits this state; every
// click of it ends in one of these functions, which tests call directly.
//
// Scripts are cut into statements by plat::Script with the "GO" separator: a "GO" counts
// only on a line of its own, so a name such as CATEGORY never cuts a statement. Blocks in
// the "<SCRIPT>" form are read by turning their markers into "GO" lines first; whatever
// follows the last marker runs as the last statement.

#include "dbobjects/core/TSQLConvert.h"
#include "sql/core/TraslateProject.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TImporter;

namespace plat {
class Connection;
}

// The output editors of the window, as texts of lines.
struct TraslateOutputs {
    QStringList table, index, sequence, trigger, sequenceDrop, triggerDrop, sequenceValue,
        tableDrop, constraints, constraintsDrop, backup;
    // The seven phase outputs in write order (tables with their indexes first).
    traslate::PhaseTexts phaseTexts() const;
    // Fills the editors from the phase outputs read back (the index editor empties).
    void setPhaseTexts(const traslate::PhaseTexts& texts);
};

// One failing statement of a run.
struct TraslateRunError {
    int step = 0; // 1..4
    QString statement;
    QString message;
};

struct TraslateRunReport {
    int stepsRun = 0; // steps that ran to their end (committed)
    std::vector<TraslateRunError> errors;
    bool wentOnAfterErrors = false;
    // Every step ran, and either none failed or the user chose to go on.
    bool completed = false;
};

class TraslateCore {
public:
    TraslateCore();
    ~TraslateCore();

    // ---- Bound by the component before the window shows ----
    plat::Connection* origin = nullptr;
    TImporter* importerOrg = nullptr;
    TImporter* importerDest = nullptr;
    QString tableArg; // one table, or empty for all
    QString orgKind;

    dbobjects::TSQLConvert SQLConvert1;
    QStringList TableNames; // read when the window shows

    struct Item {
        QString name;
        bool ticked = true;
    };
    std::vector<Item> checkList;

    TraslateOutputs out;
    // The origin table each generated table comes from, in generation order.
    std::vector<std::pair<QString, QString>> createdPairs;

    // The log editor, the status text and the progress bar.
    std::function<void(const QString&)> onLog;
    std::function<void(const QString&)> onStatus;
    std::function<void(int position, int maximum)> onProgress;

    // ---- Driver ----
    const QString& driver() const { return m_driver; }
    // Takes id as the driver identifier and loads its map and templates. False, nothing
    // changed, when checkDriverId refuses id.
    bool setDriver(const QString& id);

    // ---- Tables ----
    // The origin's own tables, views and synonyms, full names.
    QStringList readTableNames() const;
    // Reads TableNames and fills the check list (the table argument alone, else all), every
    // name ticked.
    void start();
    // The check list rebuilt from TableNames: the names holding search, ignoring case; all
    // ticked.
    void filter(const QString& search);
    QStringList tickedTables() const;
    void tickAll(bool on);
    // The ticked tables in generation order: those of the ordered list first, in its order,
    // then the other ticked ones in check-list order.
    QStringList generationOrder(const QStringList& ordered) const;
    // Ticks exactly the names of the ordered list (first equal item, case included).
    void tickOrdered(const QStringList& ordered);

    // The structure the generator reads: columns, primary key and the other indexes.
    dbobjects::DdlStructure structureOf(const QString& table) const;
    // What the generated table does not carry of the origin's table, one line an object
    // ("VIEW", "NOT NULL column", "DEFAULT column", "CHECK name", Firebird's "UNIQUE name",
    // "TRIGGER name", "INDEX name", "FOREIGN KEY name"): the generator builds from the
    // columns' types, the key and the indexes alone. withKeys: the foreign keys go to the
    // constraint script.
    QStringList notCarried(const QString& table, bool withKeys) const;

    // ---- Generation ----
    // The auto-increment rules for the phase: the entries of "Tabelle+Campo da aggiungere
    // Sequenze AutoInc" and of the foreign-key page's list, and with "Genera Sequenze su
    // PRIMARY KEY" every table with a one-field integer key; tables of the exclusion list
    // get none.
    QStringList autoIncRules(
        const TraslatePhase& phase, const QStringList& extraRules, const QStringList& tables) const;
    // Generates tables for the phase. The five log lines end with the phase name. The
    // constraint outputs start empty. extraRules: the foreign-key page's list. The names
    // are those the origin uses (TSQLConvert::NamesByOrigin). What a table does not carry
    // (notCarried) is logged by object and written as comment lines before its CREATE
    // TABLE; the log names the constraint script, which runs after the data.
    void generate(
        const TraslatePhase& phase, const QStringList& tables, const QStringList& extraRules = {});
    // The backup tables and triggers of tables into out.backup; excluded: "CAMPO,CAMPO".
    void generateBackup(const TraslatePhase& phase, const QStringList& tables,
        const QString& excluded, bool deleteTrigger, bool updateTrigger);
    static QStringList excludedFields(const QString& text);

    // ---- Running ----
    // The statements of a script in either form, as plat::Script cuts them.
    static QStringList statementsOf(const QStringList& lines, const QString& driver);
    // Runs the table script on the origin (the caller has the user's consent); the failing
    // statements come back. Then the table list is refreshed.
    std::vector<TraslateRunError> runOnOrigin();
    void refreshTables();

    // The parameter lines the connection editor starts from ("Crea nuovo" is create true).
    static QStringList creationParams(const QString& driver, bool create, const QString& path,
        const QString& user, const QString& password);
    struct EditedParams {
        QString database, user, password;
        QStringList others; // "Lista parametri"
    };
    // What the editor's confirmed lines give: the database (".FDB" for "FB", ".sqlite" for
    // "SQLite" when it has no "."), the user, the password and the other lines.
    static EditedParams editedParams(const QString& driver, const QStringList& lines);

    // Opens the creation connection; a Firebird one whose parameters say
    // "OpenMode=OpenOrCreate" is created first when it cannot be opened.
    static void openCreation(plat::Connection& c);

    // Runs the four scripts in dest, one transaction a step. A step with failed statements
    // is followed by goOn (the errors of that step): false ends the run there, not
    // completed. An exception (the connection itself failing) rolls the step back and
    // passes on.
    TraslateRunReport runInDestination(plat::Connection& dest,
        const std::function<bool(const std::vector<TraslateRunError>&)>& goOn);

private:
    QString m_driver;
    void log(const QString& line) const;
    void status(const QString& text) const;
    void progress(int pos, int max) const;
    int runStatements(plat::Connection& c, const QStringList& statements, int step,
        std::vector<TraslateRunError>& errors);
};

namespace traslate {

// The Firebird administrator login of "Crea nuovo": the user is a setting ("SYSDBA" when
// not set); the password is kept sealed (plat::Secrets) with a key private to the user and
// is read only when a run needs it; it is never put into a field.
struct FirebirdAdmin {
    static QString user();
    static void setUser(const QString& user);
    static QString storedPassword();
    static bool hasStoredPassword();
    static void storePassword(const QString& password);
    // The password of a run: typed when not empty (kept when keep), else the stored one.
    static QString passwordForRun(const QString& typed, bool keep);
};

} // namespace traslate
