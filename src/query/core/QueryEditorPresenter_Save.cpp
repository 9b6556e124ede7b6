// The query editor's saving and loading: into the project (as a query or a database view),
// into a query file and an SQL text file, into the project's query archive, and the nested
// editor's sub-query into its parent model. The records and files are the saved-query
// store's (SavedQueryStore); what is decided here is which name, which target and what the
// user is told. Nothing here runs the query text: only "Salva come vista" runs the one CREATE
// VIEW the user asked for.

#include "query/core/QueryEditorPresenter.h"

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextMarks.h"
#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/TImportManager.h"
#include "query/core/SavedQueryStore.h"
#include "query/core/TQueryManagerQV.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

using savedqueries::Check;

const QString kSection = QStringLiteral("MRUList");
constexpr int kRecentFiles = 40;

QString askName(const QString& proposed)
{
    const std::optional<QString> answer = plat::Ui::instance().inputText(
        plat::txt("IDS_QM02", "Nome"), proposed, plat::txt("IDS_QM01", "Nome query"));
    return answer ? answer->trimmed() : QString();
}

// One field of a recent-files line: empty as " ", a ";" as U+0002, line breaks as U+0003.
QString recentField(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral(" ");
    QString out = text;
    out.replace(QLatin1String("\r\n"), QString(plat::marks::LineBreak));
    out.replace(u'\n', plat::marks::LineBreak);
    out.replace(u'\r', plat::marks::LineBreak);
    out.replace(u';', QChar(u'\x02'));
    return out;
}

QStringList tablesOf(const TImporter* imp)
{
    return imp && imp->GetListTable() ? imp->GetListTable()->Strings() : QStringList();
}

} // namespace

plat::MemTable& QueryEditorPresenter::Record()
{
    if (!m_record) {
        m_record = std::make_unique<plat::MemTable>();
        savedqueries::DefineRecord(*m_record);
        m_record->CreateDataSet();
    }
    return *m_record;
}

ProjectSession& QueryEditorPresenter::StreamProject()
{
    // The blobs of a query file are written as a project writes them; a window opened
    // without a project still saves files.
    if (Project)
        return *Project;
    if (!m_ownProject)
        m_ownProject = std::make_unique<TImportManager>();
    return *m_ownProject;
}

Check QueryEditorPresenter::SaveQueryToProject(
    const QString& name, const QString& text, bool asView)
{
    if (InMode || UnionMode) {
        if (!ParentQuery)
            return Check::Empty;
        savedqueries::SaveIntoParent(
            *ParentQuery, UnionMode ? trqUnion : trqIn, ParentTable, ParentField, text);
        CloseKind = 0;
        return Check::Ok;
    }
    // A procedure's text would run each time the origin opens the query: it is never kept.
    if (text.toUpper().contains(QLatin1String(" PROCEDURE "))) {
        plat::Ui::instance().warn(savedqueries::Message(Check::NoSelect));
        return Check::NoSelect;
    }
    if (FromProject) {
        if (Project && Project->tblQuery && !Project->tblQuery->IsEmpty())
            savedqueries::UpdateProjectRow(m_model, *Project, text);
        return Check::Ok;
    }
    if (!Project || !Project->tblQuery)
        return Check::Empty;
    if (m_model.UseLocalSQL)
        AddTablesFromSQL(text);
    QString n = name.trimmed();
    if (!asView && n.isEmpty())
        n = QueryName;
    if (!asView && n.isEmpty())
        n = askName(name);
    if (n.isEmpty())
        return Check::Empty;
    const Check check = savedqueries::SaveToProject(
        m_model, *Project, n, text, asView, tablesOf(m_model.Importer));
    if (check != Check::Ok) {
        if (check != Check::NoSelect)
            QueryName.clear();
        plat::Ui::instance().warn(savedqueries::Message(check));
        return check;
    }
    if (n.compare(QLatin1String(savedqueries::kAnalysisName), Qt::CaseInsensitive) == 0)
        QueryName = n;
    else
        Project->UpdateQueryTreeView(n);
    return Check::Ok;
}

bool QueryEditorPresenter::CanSaveAsView() const
{
    return !m_model.UseLocalSQL && m_opening.MasterDriver == QLatin1String("CON")
        && m_model.OrigineConnection && m_model.OrigineConnection->Connected();
}

Check QueryEditorPresenter::SaveAsView(const QString& text)
{
    if (!CanSaveAsView())
        return Check::Empty;
    QString n = QueryName;
    if (n.isEmpty()) {
        const std::optional<QString> answer
            = plat::Ui::instance().inputText(plat::txt("QE_ViewPrompt", "NewView"), QString(),
                plat::txt("QE_ViewCaption", "Nome Vista"));
        n = answer ? answer->trimmed() : QString();
    }
    if (n.isEmpty())
        return Check::Empty;
    // The name is checked as the project will keep it before the view is made: a refused
    // name leaves no view behind.
    if (Project && Project->tblQuery) {
        const Check check = savedqueries::CheckForProject(
            n, text, tablesOf(m_model.Importer), *Project->tblQuery);
        if (check != Check::Ok) {
            plat::Ui::instance().warn(savedqueries::Message(check));
            return check;
        }
    }
    QString sql = text.trimmed();
    while (sql.endsWith(u';'))
        sql = sql.chopped(1).trimmed();
    plat::Connection& c = *m_model.OrigineConnection;
    try {
        const plat::ErrorsToCaller quiet(c);
        c.ExecSQL(savedqueries::CreateViewStatement(plat::sqlSyntaxOf(c.DriverName()), n, sql));
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return Check::Empty;
    }
    Check saved = Check::Ok;
    if (Project) {
        const bool wasBound = FromProject;
        // The view is a new saved query even when the window edits another one; its name
        // was checked against the tables as they were before the view.
        FromProject = false;
        saved = SaveQueryToProject(n, text, true);
        FromProject = wasBound;
    }
    if (TImporter* imp = m_model.Importer) {
        try {
            imp->GetTableNames();
        } catch (const plat::Error&) {
            // The lists are read again when the tree is refreshed.
        }
    }
    return saved;
}

bool QueryEditorPresenter::NewQuery()
{
    const QString n = askName(QString());
    if (n.isEmpty())
        return false;
    FileQueryName = n;
    m_model.ClearAll(true);
    QueryFileName.clear();
    TextFileName.clear();
    return true;
}

bool QueryEditorPresenter::AskFileQueryName()
{
    if (FileQueryName.isEmpty())
        FileQueryName = askName(FileQueryName);
    return !FileQueryName.isEmpty();
}

void QueryEditorPresenter::BindProjectRow(plat::DataSet& row)
{
    FromProject = true;
    QueryFileName.clear();
    plat::MemTable& r = Record();
    r.EmptyDataSet();
    r.Append();
    for (int i = 0; i < r.FieldCount(); ++i) {
        plat::Field* to = r.Fields(i);
        if (const plat::Field* from = row.FindField(to->FieldName()); from && !from->IsNull())
            to->setValue(from->AsVariant());
    }
    r.Post();
}

void QueryEditorPresenter::SaveQueryFileAs(const QString& path, const QString& text)
{
    savedqueries::SaveQueryFile(m_model, StreamProject(), FileQueryName, text, path, Record());
    QueryFileName = path;
    AddRecentFile(path, text);
}

bool QueryEditorPresenter::SaveQueryFileChanges(const QString& text)
{
    return savedqueries::SaveQueryFileChanges(
        m_model, StreamProject(), text, QueryFileName, Record());
}

QString QueryEditorPresenter::OpenQueryFile(const QString& path, QString* message)
{
    // A file that is no query file throws and leaves the record as it was.
    savedqueries::LoadQueryFile(path, Record());
    QueryFileName = path;
    return ShowRecord(message);
}

QString QueryEditorPresenter::ShowRecord(QString* message)
{
    plat::MemTable& r = Record();
    r.First();
    if (Project)
        Project->SetStato(spModified);
    m_model.ClearAll(true);
    const savedqueries::Loaded loaded = savedqueries::LoadRecord(m_model, StreamProject(), r);
    if (message)
        *message = loaded.message;
    DisableSchema = true;
    m_model.CheckValidateSchema = false;
    return loaded.text;
}

bool QueryEditorPresenter::TextFileRefused() const
{
    return !m_model.OriginiEsterne.empty();
}

QString QueryEditorPresenter::ArchiveProposal()
{
    plat::MemTable& r = Record();
    if (r.IsEmpty())
        return {};
    r.First();
    const plat::Field* f = r.FindField(QStringLiteral("Name"));
    return f ? f->AsString() : QString();
}

int QueryEditorPresenter::Archive(const QString& text)
{
    if (!Project || !Project->tblQueryList)
        return -1;
    const QString n = askName(ArchiveProposal());
    if (n.isEmpty())
        return -1;
    return savedqueries::Archive(m_model, *Project, n, text) ? 1 : 0;
}

bool QueryEditorPresenter::OpenArchived(const QString& caption, QString& text, QString* message)
{
    if (!Project || !savedqueries::OpenArchived(*Project, caption, Record()))
        return false;
    text = ShowRecord(message);
    return true;
}

QStringList QueryEditorPresenter::ArchiveNames() const
{
    return Project ? savedqueries::ArchiveNames(*Project) : QStringList();
}

QString QueryEditorPresenter::RecentFilesIni()
{
    return plat::Folders::userDir() + QStringLiteral("/queryfile.ini");
}

QStringList QueryEditorPresenter::RecentFiles(const QString& ini)
{
    QStringList out;
    const plat::IniFile file(ini);
    // Key 1 is the least recent entry.
    for (int key = kRecentFiles; key >= 1; --key) {
        const QString line = file.ReadString(kSection, QString::number(key));
        const QString path = line.section(u';', 0, 0).trimmed();
        if (!path.isEmpty() && !out.contains(path))
            out << path;
    }
    return out;
}

namespace {

void writeRecent(const QString& ini, const QStringList& lines)
{
    plat::IniFile file(ini, plat::IniFile::WriteMode::OnUpdate);
    // The paths and texts name what the user works on: the list is the user's alone.
    file.setPrivate(true);
    for (int key = 1; key <= kRecentFiles; ++key) {
        const int at = int(lines.size()) - key;
        file.WriteString(kSection, QString::number(key), at >= 0 ? lines.at(at) : QString());
    }
    file.UpdateFile();
}

// The lines of the list, most recent first.
QStringList recentLines(const QString& ini)
{
    QStringList out;
    QStringList paths;
    const plat::IniFile file(ini);
    for (int key = kRecentFiles; key >= 1; --key) {
        const QString line = file.ReadString(kSection, QString::number(key));
        const QString path = line.section(u';', 0, 0).trimmed();
        if (path.isEmpty() || paths.contains(path))
            continue;
        paths << path;
        out << line;
    }
    return out;
}

} // namespace

void QueryEditorPresenter::AddRecentFile(const QString& path, const QString& sql) const
{
    const QString project = Project ? Project->GetProjectFileName() : QString();
    const QString line = recentField(path) + u';' + recentField(QFileInfo(path).absolutePath())
        + u';' + recentField(project) + u';' + recentField(savedqueries::RecentDescription(sql))
        + QStringLiteral(";QR;");
    QStringList lines = recentLines(RecentFilesIni());
    lines.erase(
        std::remove_if(lines.begin(), lines.end(),
            [&path](const QString& l) { return l.section(u';', 0, 0) == recentField(path); }),
        lines.end());
    lines.prepend(line);
    while (lines.size() > kRecentFiles)
        lines.removeLast();
    writeRecent(RecentFilesIni(), lines);
    if (OnRecentFiles)
        OnRecentFiles();
}

void QueryEditorPresenter::RemoveRecentFile(const QString& path, const QString& ini)
{
    QStringList lines = recentLines(ini);
    lines.erase(
        std::remove_if(lines.begin(), lines.end(),
            [&path](const QString& l) { return l.section(u';', 0, 0) == recentField(path); }),
        lines.end());
    writeRecent(ini, lines);
}

bool QueryEditorPresenter::IsQueryFile(const QString& path)
{
    return QFileInfo(path).suffix().toUpper().contains(QLatin1String("QRSV"));
}

QString QueryEditorPresenter::OpenTextFile(const QString& path)
{
    QString text = savedqueries::ReadTextFile(path);
    // The rows of the last run belong to the query that is being replaced.
    m_model.dropSpilled();
    if (m_model.DataSource)
        m_model.DataSource->setDataSet(nullptr);
    m_model.ClearAll(true);
    TextFileName = path;
    TextEdited();
    return text;
}

int QueryEditorPresenter::RowAfterDelete(int deleted, int count)
{
    if (count <= 0)
        return -1;
    if (deleted > 0 && deleted < count)
        return deleted;
    return count - 1;
}

QString QueryEditorPresenter::RecentItemsFolder(
    const QString& appData, const QStringList& recentFiles)
{
    if (!appData.isEmpty()) {
        QString recent = QDir(appData).filePath(QStringLiteral("Microsoft/Windows/Recent"));
        if (QFileInfo(recent).isDir())
            return recent;
    }
    for (const QString& file : recentFiles) {
        QString folder = QFileInfo(file).absolutePath();
        if (!file.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}
