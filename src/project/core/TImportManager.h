#pragma once
// TImportManager: the project document and the owner of both import engines. A host (the
// main window, the project editor, the schema designer, the scheduler service) creates one,
// hands it the parts it drives and binds the two endpoints and the table tree with
// SetImporter; from then on it owns the open project's content: phases, rules, variables,
// auxiliary tables, the run state and the run log lines.
//
// The endpoints reach it through ProjectLink (the endpoints library sits below this one).
// Everything runs on the main thread.

#include "endpoints/core/ComponentEvents.h"
#include "endpoints/core/ProjectLink.h"
#include "platform/rtl/FormatSettings.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

class TImporter;
class TMemoReport;
class TTreeViewImp;

// A row hook: Origine is the line, Destinazione receives the result.
using TOnCriptaRiga
    = std::function<void(QObject* Sender, const QString& Origine, QString& Destinazione)>;

class TImportManager : public QObject, public ProjectLink {
public:
    explicit TImportManager(QObject* Owner = nullptr);
    ~TImportManager() override;

    TImportManager(const TImportManager&) = delete;
    TImportManager& operator=(const TImportManager&) = delete;

    // ---- Published properties and events ----

    TOnAfterClientLogin OnStateChange; // after changes of the project state
    TMemoReport* MemoInfo = nullptr; // the run log; not owned
    // Row-obscuring mode: with 1 the row hooks are used when assigned.
    int Version = 0;
    TOnCriptaRiga OnCriptaRiga;
    TOnCriptaRiga OnDeCriptaRiga;
    // Most worker threads of a run (query rules, Firebase writes) at once.
    int MaxThread = 40;

    // ---- Binding ----

    // Binds the two endpoints and tells each its project; a tree, when given, is bound too
    // (the tree learns its project when it binds itself to the endpoints). Returns this.
    TImportManager* SetImporter(TImporter* org, TImporter* dest, TTreeViewImp* tree);
    TImporter* GetImporterOrg() const override { return m_importerOrg; }
    TImporter* GetImporterDest() const override { return m_importerDest; }
    TTreeViewImp* GetTreeView() const { return m_treeView; }

    // ---- State ----

    TStateProject GetStato() const override { return m_stato; }
    // Stores the state and raises OnStateChange.
    void SetStato(TStateProject value) override;

    // The silent flag: set by named and scheduled runs.
    bool Importazione_hide() const override { return m_importazioneHide; }
    void SetImportazioneHide(bool value) { m_importazioneHide = value; }

    TMemoReport* GetMemoInfo() const override { return MemoInfo; }

    // ---- Row obscuring ----

    // With Version 1 and the hook assigned, the hook's result; otherwise the row cipher
    // (RowCipher). An empty line stays empty either way.
    QString CriptaRiga(const QString& line) override;
    QString DeCriptaRiga(const QString& line) override;

    // ---- Project variables ----

    const std::map<QString, QString>& GetMapVarSost() const override { return m_mapVarSost; }
    // The first occurrence of each variable's name (case-sensitive, in name order) replaced
    // by its value; a variable whose name equals its value is skipped.
    QString FixVarSost(const QString& text) const override;
    // One pair per line that holds "=": the name before the first "=", the value after it,
    // untrimmed. A name already present keeps its value.
    void AddVarSost(const QStringList& lines);
    void AddVarSost(const QString& line);
    void ClearVarSost() { m_mapVarSost.clear(); }

    // ---- Dates of a run ----

    // Both start from the system locale with "DD/MM/YYYY" as long and short date format
    // and "/" as date separator. The storage settings read and write dates kept in rule
    // parameters; the origin settings read origin texts and are changed by the date-format
    // rules of a run.
    plat::FormatSettings FormatSettingOrigine;
    plat::FormatSettings DateSettingStorage;
    plat::FormatSettings GetDateSettingStorage() const { return DateSettingStorage; }

    // ---- Values of a run: field categories, formatting, conversion, field writes and
    // condition tests (implemented by the record engine, src/engine) ----

    // ---- end of the values of a run ----

private:
    TImporter* m_importerOrg = nullptr;
    TImporter* m_importerDest = nullptr;
    TTreeViewImp* m_treeView = nullptr;
    TStateProject m_stato = spNone;
    bool m_importazioneHide = false;
    std::map<QString, QString> m_mapVarSost;
};
