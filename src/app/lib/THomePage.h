#pragma once
// THomePage: the home page PHome of the main window and its handlers: new project by source
// kind, the template gallery, the project tiles of the projects folder (PathBigA), the last
// project, the recent projects (fed by MRUQV1, also the "Apri Recenti.." menu and the
// recent-projects dialog), the favourites, the tutorial videos and the dark/light switch.
//
// Everything that reads the disk or the network (the recent list, the favourites' file
// checks, the template folder, the tile folder and its pictures, the video list) runs off
// the main thread or on the event loop: the page shows at once and fills as answers come.

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>

class QVBoxLayout;
class QHBoxLayout;
class AppShell;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class TImportManager;
class TLBYuotube;
class TListNewProject;
class TListRecent;
class TMRUQV;
class TProjectList;
class TYuotubeRest;

class THomePage : public QWidget {
    Q_OBJECT
public:
    // What the page asks of the main window.
    struct Host {
        std::function<void(bool)> showHome;
        std::function<void()> stateChange;
        // A new project from a source kind (the kind's number).
        std::function<void(int)> newFromKind;
        // The command of the registry by name (the page's command buttons).
        std::function<QAction*(const QString&)> action;
    };

    THomePage(TImportManager& manager, AppShell& shell, Host host, QWidget* parent = nullptr);
    ~THomePage() override;

    QToolButton* Dark = nullptr;
    QToolButton* Light = nullptr;
    QLabel* Label9 = nullptr;
    TListNewProject* ListBox1 = nullptr;
    QLabel* Label8 = nullptr;
    TListNewProject* ListNewProject1 = nullptr;
    QPushButton* LabelX = nullptr;
    QScrollArea* ScrollTiles = nullptr;
    TProjectList* ProjectList1 = nullptr;
    QLabel* Label7 = nullptr;
    QToolButton* SpeedButton14 = nullptr;
    // "JSon,XML,REST": pops PopupMenu1 (the "Utilità" menu's XML, JSON and REST tester
    // commands) up at the mouse.
    QToolButton* SpeedButton9 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QLineEdit* SearchRecent = nullptr;
    TListRecent* ListRecent1 = nullptr;
    QLabel* Label11 = nullptr;
    TListRecent* ListRecent3 = nullptr;
    QLabel* Label10 = nullptr;
    TLBYuotube* LBYuotube1 = nullptr;
    TMRUQV* MRUQV1 = nullptr;
    TYuotubeRest* YuotubeRest1 = nullptr;
    // The "Apri Recenti.." menu: one item per recent project.
    QMenu* ApriRecenti1 = nullptr;

    // The window was shown: the first time (interactive starts only) the lists start
    // loading; every time the favourites are refilled.
    void windowShown(bool first);
    // The window was created: the video list starts (interactive starts only).
    void startVideos();

    // The handlers.
    void LightClick(int tag);
    void Label8Click();
    void ListNewProject1NewT(const QString& sTemplate);
    void LabelXClick();
    void Label10Click();
    void ProjectList1ClickButton();
    void SpeedButton14Click();
    void SpeedButton9Click();
    void ListRecent1OpenFile(const QString& file);
    void ListRecent1DeleteItem();
    void ListRecent3DeleteItem();
    void ListRecent1AddPreferiti();
    void MRUQV1ClickItemFile(const QString& file);
    // The project was saved or opened from the file menu: it goes to the top of the recent
    // projects, which are written.
    void addRecent();
    // A group file opened or saved in the group window: at the top of the recent projects,
    // with the endpoints' texts as they are now.
    void addRecent(const QString& file);
    // The favourites list shown again from the favourites (after the favourites manager).
    void refillFavourites(int reselect = -1);

    void retranslate();
    // The kind pictures of the cards, by the kind table's picture numbers: a badge with the
    // kind's code.
    static QList<QPixmap> kindBadges();

signals:
    // The project tiles are in place (after Label10Click's background listing).
    void tilesFilled();
    void favouritesFilled();

private:
    // The steps of building the window, a page or a group of controls each.
    QVBoxLayout* buildLeftColumn();
    QVBoxLayout* buildMiddleColumn();
    QVBoxLayout* buildRightColumn();
    QHBoxLayout* buildTilesHead();
    void bindRecent();
    void rebuildRecentMenu();

    TImportManager& m_manager;
    AppShell& m_shell;
    Host m_host;
    QList<QPixmap> m_badges;
    int m_reselect = -1;
    int m_tilesGeneration = 0;
};
