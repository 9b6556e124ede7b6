/*
 * Holds the rows of a flat list in m_rows and announces each structural change to the attached
 * views. Rows come either from direct Add() calls or from a folder scan. The scan reads files on a
 * pool thread and touches no model state there; its result is posted to the application object's
 * thread, where templateFound() and Add() run in turn for each file.
 */
#include "app/core/TListNewProjectModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

TListNewProjectModel::TListNewProjectModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int TListNewProjectModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TListNewProjectModel::data(const QModelIndex& index, int role) const
{
    const tMenuProjectList* e = entry(index.row());
    if (!e)
        return {};
    if (role == Qt::DisplayRole) {
        // A template is named without its extension, which every template has.
        const QFileInfo file(e->File);
        return Template ? file.completeBaseName() : file.fileName();
    }
    if (role == Qt::ToolTipRole)
        return Template ? e->File : e->DBOrg;
    return {};
}

const tMenuProjectList* TListNewProjectModel::entry(int row) const
{
    // The pointer leads into m_rows, so it must not be kept across Add() or ClearAll().
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

void TListNewProjectModel::setLinkRect(int row, const QRect& rect)
{
    // No dataChanged here: the rectangle comes from the view's own drawing, and a signal would ask
    // it to draw again.
    if (row >= 0 && row < m_rows.size())
        m_rows[row].LinkRect = rect;
}

void TListNewProjectModel::Add(int index, const QString& file, const QString& dbOrg,
    const QString& driverOrg, const QString& dbDest, const QString& driverDest, const QString& info,
    int indexDest, bool exists)
{
    tMenuProjectList e;
    e.Index = index;
    e.File = file;
    e.DBOrg = dbOrg;
    e.DriverOrg = driverOrg;
    e.DBDest = dbDest;
    e.DriverDest = driverDest;
    e.Info = info;
    e.IndexDest = indexDest;
    e.Exists = exists;
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.append(e);
    endInsertRows();
}

void TListNewProjectModel::setFile(int row, const QString& file)
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].File == file)
        return;
    m_rows[row].File = file;
    emit dataChanged(index(row), index(row));
}

void TListNewProjectModel::ClearAll()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QList<TListNewProjectModel::TemplateFile> TListNewProjectModel::scanTemplates(const QString& folder)
{
    QList<TemplateFile> out;
    const QDir dir(folder);
    // QDir takes an empty path as the working directory, which exists, so the empty text needs its
    // own test.
    if (folder.isEmpty() || !dir.exists())
        return out;
    int thumbnails = 0;
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files, QDir::Name)) {
        if (f.suffix().toUpper() != QLatin1String("TTD"))
            continue;
        TemplateFile t;
        t.file = f.absoluteFilePath();
        // The thumbnail beside it, its extension in either case; only a file directly in
        // the folder counts.
        for (const QString& ext : { QStringLiteral("PNG"), QStringLiteral("png") }) {
            // completeBaseName() cuts only the last extension: "a.b.TTD" looks for "a.b.PNG".
            const QString png = dir.filePath(f.completeBaseName() + QLatin1Char('.') + ext);
            if (QFileInfo(png).isFile()) {
                QFile file(png);
                if (file.open(QIODevice::ReadOnly)) {
                    t.thumbnail = png;
                    t.thumbnailBytes = file.readAll();
                }
                // The first name that exists ends the search, even if it could not be opened; the
                // template then counts as having no thumbnail.
                break;
            }
        }
        // Only thumbnails that were read advance the counter: three templates, the second without
        // one, get 0, -1 and 1.
        t.index = t.thumbnail.isEmpty() ? -1 : thumbnails++;
        out.append(t);
    }
    return out;
}

void TListNewProjectModel::startTemplateScan(const QString& folder)
{
    // The model may be destroyed while the scan runs; the guarded pointer then turns null and the
    // posted call drops the result.
    QPointer<TListNewProjectModel> self(this);
    QThreadPool::globalInstance()->start([self, folder] {
        const QList<TemplateFile> found = scanTemplates(folder);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, found] {
                if (!self)
                    return;
                for (const TemplateFile& t : found) {
                    // Raised before Add(), so rowCount() is the number the new row is about to
                    // get. Rows go after those already present: a second scan without ClearAll()
                    // lists the templates twice.
                    emit self->templateFound(self->rowCount(), t.thumbnailBytes);
                    self->Add(t.index, t.file, QStringLiteral("Template"), QStringLiteral("CSV"),
                        QString(), QString(), QString(), -1, true);
                }
                emit self->scanned();
            },
            Qt::QueuedConnection);
    });
}
