/*
 * Keeps the recent files in memory, mirrors them into numbered ini keys and pushes them to an
 * attached list model. New and reopened files pass through moveToTop, loaded lists through
 * install; both renumber Index and then call UpdateView. Loads and saves share a one-thread pool:
 * a save carries lines encoded beforehand, a load posts its entries back through the application's
 * event queue. So a loaded list appears once events are processed, not when the pool is idle.
 */
#include "widgets/core/TMRUQV.h"

#include "platform/rtl/Tokens.h"
#include "platform/sys/IniFile.h"
#include "widgets/core/TListRecentModel.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPointer>

namespace {
const QString kSection = QStringLiteral("MRUList");
// Stands for a ";" inside a text: the line's separator never appears in a field.
constexpr QChar kSemicolon = QChar(u'\x02');
const QString kEmpty = QStringLiteral(" ");

// A file "a;b" is stored with U+0002 between the letters, so the tokenizer sees one field. The
// empty text becomes one blank, because a run of separators would otherwise swallow the field and
// shift those behind it.
QString encodeField(const QString& text)
{
    if (text.isEmpty())
        return kEmpty;
    QString out = text;
    out.replace(QLatin1Char(';'), kSemicolon);
    return out;
}

QString decodeField(QString text)
{
    if (text == kEmpty)
        return {};
    text.replace(kSemicolon, QLatin1Char(';'));
    return text;
}
} // namespace

TMRUQV::TMRUQV(QObject* parent)
    : QObject(parent)
    , m_pool(new QThreadPool(this))
{
    m_pool->setMaxThreadCount(1);
}

TMRUQV::~TMRUQV()
{
    // A save task uses this and m_writeLock. The pool is a child that QObject deletes after the
    // members are gone, so the tasks have to end here first.
    m_pool->waitForDone();
}

void TMRUQV::waitForTasks()
{
    m_pool->waitForDone();
    // A finished load has merely posted its install call; sending the posted events runs it now,
    // without an event loop.
    QCoreApplication::sendPostedEvents();
}

void TMRUQV::SetListaRecenti(TListRecentModel* list)
{
    m_list = list;
    UpdateListRecent();
}

int TMRUQV::indexOf(const QString& file) const
{
    // The match is exact, letter case included: "A.prj" and "a.prj" are two entries.
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].File == file)
            return i;
    return -1;
}

QString TMRUQV::FixCaption(const QString& text)
{
    QString out = text;
    out.remove(QLatin1Char('&'));
    return out;
}

QString TMRUQV::encodeLine(const tMenuProjectList& e)
{
    QString line;
    // The last field gets a separator too. File "a.prj" and DriverOrg "X" with the rest empty give
    // "a.prj; ;X; ; ;".
    for (const QString* t : { &e.File, &e.DBOrg, &e.DriverOrg, &e.DBDest, &e.DriverDest })
        line += encodeField(*t) + QLatin1Char(';');
    return line;
}

tMenuProjectList TMRUQV::decodeLine(const QString& value)
{
    // The format's tokenizer: leading separators skipped, a run of them counts as one.
    const QStringList t = plat::tokens(value, QLatin1Char(';'));
    tMenuProjectList e;
    QString* fields[] = { &e.File, &e.DBOrg, &e.DriverOrg, &e.DBDest, &e.DriverDest };
    // A line with fewer than five tokens leaves the remaining fields at their defaults; further
    // tokens are ignored.
    for (int i = 0; i < 5 && i < t.size(); ++i)
        *fields[i] = decodeField(t[i]);
    return e;
}

QList<tMenuProjectList> TMRUQV::readEntries(const QString& fileIni, int maxFile)
{
    QList<tMenuProjectList> out;
    if (fileIni.isEmpty())
        return out;
    const plat::IniFile ini(fileIni);
    // Counting down puts the most recent file at position 0 and lets the first hit of a repeated
    // file win. Gaps between keys are skipped and do not reach Index.
    for (int key = maxFile; key >= 1; --key) {
        const QString value = ini.ReadString(kSection, QString::number(key));
        if (value.isEmpty())
            continue;
        tMenuProjectList e = decodeLine(value);
        if (e.File.isEmpty())
            continue;
        bool seen = false;
        for (const tMenuProjectList& o : out)
            seen = seen || o.File == e.File;
        if (seen)
            continue;
        e.Exists = QFileInfo(e.File).isFile();
        e.Index = int(out.size());
        out.append(e);
    }
    return out;
}

QStringList TMRUQV::linesFor(const QList<tMenuProjectList>& entries, int maxFile)
{
    // Key 1 holds the least recent file.
    QStringList lines;
    for (auto it = entries.crbegin(); it != entries.crend() && lines.size() < maxFile; ++it)
        lines.append(encodeLine(*it));
    // The padding overwrites keys left by a longer list. With 2 entries and maxFile 3, key 3 is
    // written empty, which readEntries skips.
    while (lines.size() < maxFile)
        lines.append(QString());
    return lines;
}

void TMRUQV::writeLines(const QStringList& lines)
{
    QMutexLocker lock(&m_writeLock);
    plat::IniFile ini(FileIni, plat::IniFile::WriteMode::OnUpdate);
    for (int i = 0; i < lines.size(); ++i)
        ini.WriteString(kSection, QString::number(i + 1), lines[i]);
    ini.UpdateFile();
}

void TMRUQV::install(QList<tMenuProjectList> entries)
{
    for (int i = 0; i < entries.size(); ++i)
        entries[i].Index = i;
    m_entries = std::move(entries);
    UpdateView();
}

void TMRUQV::AddFile(const QString& file, const QString& dbOrg, const QString& driverOrg,
    const QString& dbDest, const QString& driverDest)
{
    if (file.isEmpty())
        return;
    const int k = indexOf(file);
    tMenuProjectList e;
    e.File = file;
    e.DBOrg = dbOrg;
    e.DriverOrg = driverOrg;
    e.DBDest = dbDest;
    e.DriverDest = driverDest;
    e.Exists = true;
    if (k >= 0) {
        moveToTop(file, e);
        return;
    }
    // Makes room for one more: 15 entries with MaxFile 15 lose the last one before the new one
    // goes in front. The empty test ends the loop when MaxFile is 0 or negative.
    while (m_entries.size() >= MaxFile && !m_entries.isEmpty())
        m_entries.removeLast();
    moveToTop(file, e);
    SaveList();
}

// Changes the memory and the views; writing is left to a later WriteList or SaveList.
void TMRUQV::AddFile(const QString& file)
{
    if (file.isEmpty())
        return;
    tMenuProjectList e;
    e.File = file;
    e.Exists = true;
    if (indexOf(file) < 0)
        while (m_entries.size() >= MaxFile && !m_entries.isEmpty())
            m_entries.removeLast();
    moveToTop(file, e);
}

void TMRUQV::moveToTop(const QString& file, const tMenuProjectList& entry)
{
    const int k = indexOf(file);
    if (k >= 0)
        m_entries.removeAt(k);
    m_entries.prepend(entry);
    for (int i = 0; i < m_entries.size(); ++i)
        m_entries[i].Index = i;
    UpdateView();
}

void TMRUQV::RemoveFile(const QString& file)
{
    const int k = indexOf(file);
    if (k >= 0)
        m_entries.removeAt(k);
    for (int i = 0; i < m_entries.size(); ++i)
        m_entries[i].Index = i;
    // What is written is what stays: the list is not read back from the disk here.
    WriteList();
    emit changed();
}

void TMRUQV::flush()
{
    m_pool->waitForDone();
}

void TMRUQV::WriteList()
{
    if (FileIni.isEmpty())
        return;
    // A background save started earlier writes first, so it never lands over this one.
    flush();
    writeLines(linesFor(m_entries, MaxFile));
    UpdateListRecent();
}

void TMRUQV::ReadList(bool openRecent)
{
    Q_UNUSED(openRecent);
    install(readEntries(FileIni, MaxFile));
}

void TMRUQV::StartLoad(bool openRecent)
{
    Q_UNUSED(openRecent);
    const QString file = FileIni;
    const int max = MaxFile;
    // The destructor waits for the worker but not for the posted call, which can run after this
    // object is gone. The worker itself uses nothing but the copied file name and maximum.
    QPointer<TMRUQV> self(this);
    m_pool->start([self, file, max] {
        QList<tMenuProjectList> entries = readEntries(file, max);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, entries] {
                if (!self)
                    return;
                self->install(entries);
                emit self->loaded();
            },
            Qt::QueuedConnection);
    });
}

void TMRUQV::SaveList()
{
    if (FileIni.isEmpty())
        return;
    // Encoded on the caller's thread, so the worker does not read m_entries while it may be
    // changing.
    const QStringList lines = linesFor(m_entries, MaxFile);
    m_pool->start([this, lines] {
        try {
            writeLines(lines);
        } catch (...) {
            // Nobody waits for the save: a failed background write is not reported.
        }
    });
    UpdateListRecent();
}

void TMRUQV::OpenFileName(const QString& file)
{
    if (file.isEmpty())
        return;
    if (OnClickItemFile)
        OnClickItemFile(file);
    tMenuProjectList e;
    // Looked up after the handler ran, since the handler may have changed the list. A known file
    // keeps its database fields; an unknown one gets empty ones.
    const int k = indexOf(file);
    if (k >= 0)
        e = m_entries[k];
    e.File = file;
    e.Exists = true;
    moveToTop(file, e);
    WriteList();
}

void TMRUQV::ShowList(int row)
{
    if (OnShowList)
        OnShowList(row);
}

void TMRUQV::UpdateView()
{
    UpdateListRecent();
    emit changed();
}

void TMRUQV::UpdateListRecent()
{
    if (m_list)
        m_list->setEntries(m_entries);
}
