#pragma once
// "Configura Progetto": the first steps of a new empty project. Choose the origin, then
// either the destination (an import project), a direct export of the origin, or the
// conversion of the origin's database into a new SQL database of another kind. It only
// starts the tools of other windows and stores nothing itself.

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;
class TImportManager;

class TActionStartDlg : public QDialog {
    Q_OBJECT

public:
    explicit TActionStartDlg(TImportManager& manager, QWidget* parent = nullptr);

    // The conversion targets, in list order (the index handed to the conversion).
    static QStringList conversionTargets();

    QTabWidget* PageControl1 = nullptr;
    QToolButton* SpeedButton1 = nullptr; // origin (import page)
    QToolButton* SpeedButton2 = nullptr; // destination
    QToolButton* SpeedButton5 = nullptr; // direct export
    QToolButton* SpeedButton3 = nullptr; // origin (conversion page)
    QToolButton* SpeedButton4 = nullptr; // "Crea DB SQL"
    QListWidget* ListBox1 = nullptr; // "Converti in"
    QPushButton* Button5 = nullptr; // "Chiudi"

    void chooseOrigin();
    void chooseDestination();
    void exportOrigin();
    void convert();

private:
    TImportManager& m_pm;
};
