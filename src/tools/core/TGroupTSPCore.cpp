/*
 * Holds a ticked, ordered list of project files as a Qt list model and runs the ticked ones in
 * turn through the import manager. List edits are bracketed by the model's begin and end calls, so
 * attached views follow m_items. RunChecked settles the save question, switches the manager and
 * the user interface to unattended mode, then opens and starts each project, sorting the results
 * into an Outcome. Stop only sets a flag, which the run reads between projects, and m_running
 * blocks removing, moving and opening items meanwhile.
 */
#include "tools/core/TGroupTSPCore.h"

#include "endpoints/core/ProgressSink.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Paths.h"
#include "platform/ui/HeadlessUi.h"
#include "platform/ui/LangText.h"
#include "project/core/TImportManager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <memory>

namespace {

QString fileNameOf(const QString& path)
{
    return plat::ExtractFileName(plat::toPortablePath(path));
}

} // namespace

TGroupTSPCore::TGroupTSPCore(TImportManager* manager, QObject* parent)
    : QAbstractListModel(parent)
    , ImportManager(manager)
{
}

TGroupTSPCore::~TGroupTSPCore() = default;

QString TGroupTSPCore::Path(int index) const
{
    return index >= 0 && index < Count() ? m_items[index].path : QString();
}

bool TGroupTSPCore::Checked(int index) const
{
    return index >= 0 && index < Count() && m_items[index].ticked;
}

void TGroupTSPCore::SetChecked(int index, bool checked)
{
    // An unchanged tick returns early, so views get dataChanged only for a real change.
    if (index < 0 || index >= Count() || m_items[index].ticked == checked)
        return;
    m_items[index].ticked = checked;
    const QModelIndex at = this->index(index);
    emit dataChanged(at, at, { Qt::CheckStateRole });
}

void TGroupTSPCore::SetItemIndex(int index)
{
    // An index outside the list clears the selection, which is stored as -1.
    m_itemIndex = index >= 0 && index < Count() ? index : -1;
}

void TGroupTSPCore::log(const QString& line) const
{
    if (ImportManager)
        ImportManager->RunLog(line, true);
}

void TGroupTSPCore::LoadGroup(const QString& fileName)
{
    // The file is read before the model reset begins, so an error thrown by the read leaves the
    // current list and GroupFileName as they were.
    const QList<GroupEntry> read = GroupFile::Read(fileName);
    beginResetModel();
    m_items.clear();
    m_itemIndex = -1;
    for (const GroupEntry& e : read) {
        if (QFileInfo(e.path).isFile())
            m_items.append(e);
        else
            log(plat::txt("TGroupTSP_Missing", "Progetto del gruppo non trovato, tolto: %1")
                    .arg(e.path));
    }
    endResetModel();
    GroupFileName = fileName;
    if (OnGroupFile)
        OnGroupFile(fileName);
}

void TGroupTSPCore::SaveGroup(const QString& fileName)
{
    // Written first: if this throws, the group keeps its former file name and nothing is added to
    // the recent list.
    GroupFile::Write(fileName, m_items);
    GroupFileName = fileName;
    if (ImportManager)
        ImportManager->AddToListFileGroup(fileName);
    if (OnGroupFile)
        OnGroupFile(fileName);
}

void TGroupTSPCore::New()
{
    beginResetModel();
    m_items.clear();
    m_itemIndex = -1;
    endResetModel();
    GroupFileName.clear();
}

void TGroupTSPCore::Add(const QStringList& files)
{
    if (files.isEmpty())
        return;
    // Qt wants the first and last new row, both inclusive: two files added to three items announce
    // rows 3 to 4. An empty list would put the last row before the first, hence the return above.
    beginInsertRows({}, Count(), Count() + int(files.size()) - 1);
    for (const QString& f : files)
        m_items.append({ f, true });
    endInsertRows();
}

void TGroupTSPCore::RemoveSelected()
{
    if (m_itemIndex < 0 || m_running)
        return;
    beginRemoveRows({}, m_itemIndex, m_itemIndex);
    m_items.removeAt(m_itemIndex);
    endRemoveRows();
    // The selection stays at the same row, or steps back when the last row went: removing row 2 of
    // three gives min(2, 1) = 1, and removing the only item gives -1.
    m_itemIndex = std::min(m_itemIndex, Count() - 1);
}

// Moves one row and keeps it selected. Moving row 1 to row 2 announces destination 3, since Qt
// counts positions before the row is taken out, while m_items.move takes the final index 2. Moving
// row 2 to row 1 uses 1 for both.
void TGroupTSPCore::move(int from, int to)
{
    if (m_running || from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    // Qt's move takes the row in front of which the moved one lands.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_items.move(from, to);
    endMoveRows();
    m_itemIndex = to;
}

void TGroupTSPCore::MoveUp()
{
    if (m_itemIndex >= 1)
        move(m_itemIndex, m_itemIndex - 1);
}

void TGroupTSPCore::MoveDown()
{
    if (m_itemIndex >= 0 && m_itemIndex < Count() - 1)
        move(m_itemIndex, m_itemIndex + 1);
}

bool TGroupTSPCore::OpenSelected()
{
    if (!ImportManager || m_itemIndex < 0 || m_running)
        return false;
    if (!ImportManager->AskSaveProject(false))
        return false;
    ImportManager->OpenProjectName(m_items[m_itemIndex].path, QString());
    return true;
}

bool TGroupTSPCore::ImportSelected()
{
    if (!OpenSelected())
        return false;
    ImportManager->ClickAvvio(nullptr);
    return true;
}

TGroupTSPCore::Outcome TGroupTSPCore::RunChecked()
{
    Outcome out;
    if (!ImportManager || m_running)
        return out;
    TImportManager& pm = *ImportManager;
    for (const GroupEntry& e : m_items)
        if (e.ticked)
            ++out.chosen;
    // The project open now is replaced by the first of the group: it is offered for saving
    // before the run, never in the middle of it.
    if (out.chosen > 0 && !pm.AskSaveProject(false)) {
        // Returning here needs no cleanup, because no flag or user interface has been changed yet.
        out.cancelled = true;
        return out;
    }

    // Stop flags left from an earlier run would end this one before its first project.
    m_cancelled = false;
    pm.StopImport = false;
    pm.StopImport2 = false;
    if (Progress) {
        // The range goes one past the item count, so the bar is not yet full while the last
        // project runs.
        Progress->setRange(0, Count() + 1);
        Progress->setPosition(0);
    }
    // Whatever ends the run, the user's questions, the flags come back and the bar empties.
    struct Back {
        TGroupTSPCore& core;
        TImportManager& pm;
        bool runByName = pm.RunByName;
        bool askUser = pm.AskUser;
        std::unique_ptr<plat::Ui> user;
        ~Back()
        {
            plat::Ui::install(std::move(user));
            pm.RunByName = runByName;
            pm.AskUser = askUser;
            core.m_running = false;
            if (core.Progress)
                core.Progress->setRange(0, 0);
        }
    } back { *this, pm, pm.RunByName, pm.AskUser, nullptr };
    // Changed only after back has stored the old values; set earlier, its destructor would bring
    // back the unattended values.
    pm.RunByName = true;
    pm.AskUser = false;
    // Nobody answers inside the run: whatever a project would ask (a path to repair, a
    // password) gets its default answer, and the question and answer go to the run log.
    back.user = plat::Ui::install(
        std::make_unique<plat::HeadlessUi>([this](const QString& line) { log(line); }));
    m_running = true;

    for (int i = 0; i < Count(); ++i) {
        if (m_cancelled || pm.StopImport || pm.StopImport2) {
            out.stopped = true;
            break;
        }
        if (Progress)
            Progress->setPosition(i + 1);
        if (!m_items[i].ticked)
            continue;
        // A copy, not a reference, so the path stays valid if m_items changes while events are
        // processed below.
        const QString path = m_items[i].path;
        const QString status = QStringLiteral("Process..") + fileNameOf(path);
        if (OnStatus)
            OnStatus(status);
        log(status);
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        // Stop may have been called while events were processed just above, so the flag is read
        // again before the project opens.
        if (m_cancelled) {
            out.stopped = true;
            break;
        }
        try {
            pm.OpenProjectName(path, QString());
        } catch (const plat::Error& e) {
            log(plat::txt("TGroupTSP_NotOpened", "Progetto non aperto, gruppo interrotto: %1: %2")
                    .arg(path, e.message()));
            // Rethrown after logging; back's destructor restores the manager and the user
            // interface on the way out, and no Outcome is returned.
            throw;
        }
        pm.ClickAvvio(nullptr);
        // A failed import is reported through RunFailed and RunError, so they are read before the
        // next project starts.
        if (pm.RunFailed) {
            const QString why = fileNameOf(path) + QStringLiteral(": ") + pm.RunError;
            out.failed << why;
            log(plat::txt("TGroupTSP_Failed", "Progetto non riuscito: %1").arg(why));
        } else {
            ++out.ran;
        }
    }
    log(OutcomeText(out));
    return out;
}

// Failed projects count as executed: with 5 chosen, 2 ran and 1 failed, a stopped run reports 3 of
// 5.
QString TGroupTSPCore::OutcomeText(const Outcome& outcome)
{
    QString text = plat::txt("IDS_MF3", "Procedura terminata");
    if (outcome.stopped)
        text += QLatin1Char('\n')
            + plat::txt("TGroupTSP_Stopped", "Gruppo interrotto: %1 progetti di %2 eseguiti")
                  .arg(outcome.ran + int(outcome.failed.size()))
                  .arg(outcome.chosen);
    if (!outcome.failed.isEmpty())
        text += QLatin1Char('\n') + plat::txt("TGroupTSP_FailedList", "Progetti non riusciti:")
            + QLatin1Char('\n') + outcome.failed.join(QLatin1Char('\n'));
    return text;
}

int TGroupTSPCore::rowCount(const QModelIndex& parent) const
{
    // A flat list: no row has children, so a valid parent gives 0.
    return parent.isValid() ? 0 : Count();
}

QVariant TGroupTSPCore::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return {};
    const GroupEntry& e = m_items[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return fileNameOf(e.path);
    case Qt::ToolTipRole:
    case Qt::UserRole:
        return e.path;
    case Qt::CheckStateRole:
        return e.ticked ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool TGroupTSPCore::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid())
        return false;
    // Any state other than Checked, a partial one included, clears the tick.
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags TGroupTSPCore::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}
