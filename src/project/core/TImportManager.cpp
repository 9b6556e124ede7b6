/*
 * Binds a project to its endpoints, encodes and decodes protected rows, and keeps the substitution
 * variables that replace names in texts. The variables live in one map, m_mapVarSost: Open clears
 * it, AddVarSost fills it from the project's "name=value" lines, AssignCommandLineVar overrides an
 * entry and FixVarSost applies the result. The project's lines must go in before the command
 * line's, which needs the stored value to keep its choices.
 */
#include "project/core/TImportManager.h"

#include "expr/core/TExpressionBuilSync.h"

#include "endpoints/core/TImporter.h"
#include "platform/ui/Lang.h"
#include "project/core/RowCipher.h"
#include "project/core/RuleListModel.h"
#include "runlog/core/TMemoReport.h"

TImportManager::TImportManager(QObject* Owner)
    : ProjectSession(Owner)
{
}

TImportManager::~TImportManager()
{
    // The endpoints, the tree and the rule list are the host's; they only forget their project.
    for (TImporter* imp : { m_importerOrg, m_importerDest })
        if (imp && imp->ImportManager == this)
            imp->ImportManager = nullptr;
    if (m_listBoxRegole && m_listBoxRegole->GetImportManager() == this)
        m_listBoxRegole->SetImportManager(nullptr);
}

// A null endpoint is stored as null, but a null tree leaves the former tree in place.
TImportManager* TImportManager::SetImporter(TImporter* org, TImporter* dest, TTreeViewImp* tree)
{
    m_importerOrg = org;
    m_importerDest = dest;
    if (org)
        org->ImportManager = this;
    if (dest)
        dest->ImportManager = this;
    if (tree)
        m_treeView = tree;
    return this;
}

// The event is raised on every call, even for an unchanged state, and after the store, so that a
// handler reads the new value.
void ProjectEditor::SetStato(TStateProject value)
{
    m_stato = value;
    if (OnStateChange)
        OnStateChange(this);
}

QString ProjectEditor::CriptaRiga(const QString& line)
{
    if (Version == 1 && OnCriptaRiga) {
        QString out;
        OnCriptaRiga(this, line, out);
        return out;
    }
    return RowCipher::encode(line);
}

// openSealedRows takes a plat::Error thrown from here as the sign that a stored value does not
// open.
QString ProjectEditor::DeCriptaRiga(const QString& line)
{
    if (Version == 1 && OnDeCriptaRiga) {
        QString out;
        OnDeCriptaRiga(this, line, out);
        return out;
    }
    return RowCipher::decode(line);
}

QString ProjectEditor::FixVarSost(const QString& text) const
{
    QString out = text;
    // Replacements run one after another on the same text, so a value put in by one variable can
    // be replaced by a later one.
    for (const auto& [name, stored] : m_mapVarSost) {
        const QString value = VarValue(stored);
        if (name.isEmpty() || name == value)
            continue;
        out = ReplaceVarName(out, name, value);
    }
    return out;
}

void ProjectDocument::AddVarSost(const QString& line)
{
    // Only the first "=" splits: "A=b=c" gives the name "A" and the value "b=c".
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return;
    m_mapVarSost.emplace(line.left(eq), line.mid(eq + 1));
}

void ProjectEditor::AssignCommandLineVar(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return;
    const QString name = line.left(eq);
    QString value = line.mid(eq + 1);
    const auto it = m_mapVarSost.find(name);
    if (it == m_mapVarSost.end()) {
        m_mapVarSost.emplace(name, value);
        return;
    }
    // The list of choices behind the ";" of the stored value stays with it.
    const qsizetype semi = it->second.indexOf(QLatin1Char(';'));
    // A stored "A;A;B" with the line "X=B" becomes "B;A;B"; a new value that has its own ";"
    // replaces the choices as well.
    if (semi >= 0 && !value.contains(QLatin1Char(';')))
        value += it->second.mid(semi);
    const QString before = VarValue(it->second);
    it->second = value;
    if (MemoInfo)
        MemoInfo->AddR(plat::Lang::tr(QStringLiteral("IDS_VAR_CMDLINE"),
            QStringLiteral("Variabile %1: il valore della riga di comando \"%2\" prende il posto "
                           "di quello del progetto \"%3\""))
                           .arg(name, VarValue(value), before));
}

void ProjectDocument::AddVarSost(const QStringList& lines)
{
    for (const QString& l : lines)
        AddVarSost(l);
}

// The cast is valid only while the object really is a complete TImportManager, so no base
// constructor or destructor may call this.
TImportManager& ProjectEditor::manager()
{
    return static_cast<TImportManager&>(*this);
}

const TImportManager& ProjectEditor::manager() const
{
    return static_cast<const TImportManager&>(*this);
}

// Here, where the catalogue's type is complete.
ProjectSession::ProjectSession(QObject* owner)
    : ProjectEditor(owner)
{
}

ProjectSession::~ProjectSession() = default;
