#pragma once
// A project for endpoint tests: the variables and state an endpoint reads, nothing more.
// The real project (TImportManager) lives above the endpoints and has tests of its own.

#include "endpoints/core/ProjectLink.h"

#include <map>

class FakeProject : public ProjectLink {
public:
    std::map<QString, QString> vars;
    TStateProject state = spNone;
    bool hidden = false;

    TStateProject GetStato() const override { return state; }
    void SetStato(TStateProject value) override { state = value; }
    // A reversible transformation of the same kind the project applies.
    QString CriptaRiga(const QString& line) override { return QStringLiteral("#") + line; }
    QString DeCriptaRiga(const QString& line) override { return line.mid(1); }
    const std::map<QString, QString>& GetMapVarSost() const override { return vars; }
    QString FixVarSost(const QString& text) const override { return text; }
    bool Importazione_hide() const override { return hidden; }
    TMemoReport* GetMemoInfo() const override { return nullptr; }
    TImporter* GetImporterOrg() const override { return nullptr; }
    TImporter* GetImporterDest() const override { return nullptr; }
};
