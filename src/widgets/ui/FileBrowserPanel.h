#pragma once
// The collapsible file browser at the left of the JSON and XML windows and in the query
// editor's side panel: a button that opens and closes it (MenuVirtualImage), the buttons of
// three special folders, the drive (mount point), folder, filter and file lists. A file chosen in
// the list (OnSelect) or double-clicked (OnActivate) is handed to the window with its whole path.

#include <QWidget>
#include <functional>

class QComboBox;
class QFileSystemModel;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeView;

class FileBrowserPanel : public QWidget {
    Q_OBJECT
public:
    // filter: "Description|*.a|Description|*.b"; mask: the file list's first mask.
    FileBrowserPanel(const QString& filter, const QString& mask, QWidget* parent = nullptr);

    QToolButton* MenuVirtualImage = nullptr;
    QWidget* SplitView = nullptr;
    QPushButton* UsersButton = nullptr; // Tag 0: desktop
    QPushButton* DashboardButton = nullptr; // Tag 1: documents
    QPushButton* AcctsButton = nullptr; // Tag 2: recent (RecentFolder, else the home folder)
    QComboBox* DriveComboBox1 = nullptr;
    QTreeView* DirectoryListBox1 = nullptr;
    QComboBox* FilterComboBox1 = nullptr;
    QListWidget* FileListBox1 = nullptr;

    QString Directory() const { return m_folder; }
    // Shows the folder (nothing when it does not exist) and lists its files.
    void SetDirectory(const QString& folder);
    QString Mask() const { return m_mask; }
    void SetMask(const QString& mask);
    // Lists the folder's files again.
    void Refresh();
    // Opens or closes the browser (MenuVirtualImageClick); isOpen tells which.
    void MenuVirtualImageClick();
    void SetOpen(bool open);
    bool IsOpen() const;
    // The folder of a special-folder button by its tag.
    void SpeedButton1Click(int tag);
    // Selects the listed file of that name (no folder); false when it is not listed.
    bool SelectFile(const QString& name);

    std::function<void(const QString& path)> OnSelect;
    std::function<void(const QString& path)> OnActivate;
    // The folder of "Recenti" (Tag 2), when the window knows one.
    std::function<QString()> RecentFolder;
    // Raised when the browser opens (SplitViewOpened).
    std::function<void()> OnOpened;

private:
    QString pathOf(int row) const;

    QFileSystemModel* m_dirs = nullptr;
    QString m_folder;
    QString m_mask;
    QStringList m_masks; // per filter entry
    bool m_filling = false;
};
