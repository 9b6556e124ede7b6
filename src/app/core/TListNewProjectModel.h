#pragma once
// The rows of a new-project list (TListNewProject): the source kinds of a new project and
// the template gallery. One tMenuProjectList per row:
//   kind rows:     File = title, DBOrg = driver text, DriverOrg = kind code, Info = the link
//                  address (may be empty), Index = kind number (also its picture), IndexDest -1
//   template rows: File = the template's full path, DBOrg "Template", DriverOrg "CSV",
//                  Index = its thumbnail's position (-1 without), IndexDest -1
// Exists says whether the row is enabled.
//
// The template scan (TReadListTemplate) lists "*.TTD" of the program's TEMPLATE folder on
// the thread pool and hands the rows with their thumbnails' bytes to this model's thread.

#include "widgets/core/tMenuProjectList.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>

class TListNewProjectModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TListNewProjectModel(QObject* parent = nullptr);

    // Template gallery: line 2 shows DBOrg as it stands and a double click asks OnNewT.
    bool Template = false;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const tMenuProjectList* entry(int row) const;
    // The entry's LinkRect, as the view last drew it.
    void setLinkRect(int row, const QRect& rect);

    void Add(int index, const QString& file, const QString& dbOrg, const QString& driverOrg,
        const QString& dbDest, const QString& driverDest, const QString& info, int indexDest,
        bool exists);
    void ClearAll();
    // A row's File (a kind row's title) replaced, as after a language switch.
    void setFile(int row, const QString& file);

    // One template found by the scan.
    struct TemplateFile {
        QString file;
        QString thumbnail; // the ".PNG" beside it; empty without
        QByteArray thumbnailBytes;
        int index = -1; // position among the thumbnails found, -1 without
    };
    // The templates of folder, "*.TTD" (extension in any case) directly in it, in name order,
    // thumbnails read. Safe on any thread; empty when the folder does not exist.
    static QList<TemplateFile> scanTemplates(const QString& folder);
    // scanTemplates on the thread pool; each template reaches templateFound() and becomes a
    // row on this model's thread, then scanned() is raised.
    void startTemplateScan(const QString& folder);

signals:
    // A template's thumbnail (empty bytes without one), before its row is added.
    void templateFound(int row, const QByteArray& thumbnail);
    void scanned();

private:
    QList<tMenuProjectList> m_rows;
};
