#pragma once
// A project for endpoint tests: the variables and state an endpoint reads, nothing more.
// The real project (TImportManager) lives above the endpoints and has tests of its own.

#include "endpoints/core/ProjectLink.h"

#include <functional>
#include <map>

class FakeProject : public ProjectLink {
public:
    std::map<QString, QString> vars;
    TStateProject state = spNone;
    bool hidden = false;

    TStateProject GetStato() const override { return state; }
    void SetStato(TStateProject value) override { state = value; }
    QString layoutTemplate;
    int editPathCalls = 0;
    // What the repair dialog does; unset, the user cancels.
    std::function<bool()> onEditPath;
    int clearRulesCalls = 0;

    // A reversible protection that, like the project's, leaves unprotected text readable.
    QString CriptaRiga(const QString& line) override
    {
        return line.isEmpty() ? line : QStringLiteral("#") + line;
    }
    QString DeCriptaRiga(const QString& line) override
    {
        return line.startsWith(QLatin1Char('#')) ? line.mid(1) : line;
    }
    const std::map<QString, QString>& GetMapVarSost() const override { return vars; }
    QString FixVarSost(const QString& text) const override
    {
        QString out = text;
        for (const auto& [name, stored] : vars) {
            const QString value = VarValue(stored);
            if (name != value)
                out = ReplaceVarName(out, name, value);
        }
        return out;
    }
    QString GetTracciatoTemplate() const override { return layoutTemplate; }
    bool EditPath(int, const QString&, const QString&) override
    {
        ++editPathCalls;
        return onEditPath && onEditPath();
    }
    void BeginClearRules() override { ++clearRulesCalls; }
    bool Importazione_hide() const override { return hidden; }
    TMemoReport* log = nullptr;
    QString phase;
    TMemoReport* GetMemoInfo() const override { return log; }
    QString CurrentPhaseName() const override { return phase; }
    // What the project's JSON export does; unset, the project has none.
    std::function<void(plat::DataSet*, const QString&)> onWriteJson;
    void WriteTableJSONArray(plat::DataSet* dataSet, const QString& fileName) override
    {
        if (!onWriteJson)
            ProjectLink::WriteTableJSONArray(dataSet, fileName);
        else
            onWriteJson(dataSet, fileName);
    }
    int avvioCaptions = 0;
    void SetAvvioCaption(const QString&) override { ++avvioCaptions; }
    TImporter* GetImporterOrg() const override { return nullptr; }
    TImporter* GetImporterDest() const override { return nullptr; }
};
