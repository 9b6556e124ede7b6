#pragma once
// TSchedulReport ("Schedulazioni"): the list of the scheduler's log files (*.dTXT in this
// user's log folder, ScheduleFile::userLogFolder), sorted by name. A click opens a log with
// the desktop's text viewer; the two buttons delete the selected log or every listed one,
// each after a confirmation through plat::Ui. Files that cannot be deleted (the service may
// be writing one) stay and are listed again.
//
// Opened through the Ui port as the dialog "TSchedulReport".

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

class TSchedulReport : public QDialog {
    Q_OBJECT

public:
    explicit TSchedulReport(QWidget* parent = nullptr);

    // The log folder the dialog shows.
    QString folder() const;
    // The listed file names, in list order.
    QStringList listedFiles() const;

    QListWidget* FileList() const { return FileListBox1; }
    QToolButton* DeleteOneButton() const { return sbDeleteRegola; }
    QToolButton* DeleteAllButton() const { return sdDeleteAll; }

    // Opens a log file; plat::Process::openDocument unless tests replace it.
    std::function<bool(const QString& path)> OpenFile;

    // Points the list at the folder (created when missing) and fills it.
    void FormShow();
    // A click on a file: opens it when it still exists.
    void FileListBox1Click();
    // Deletes the selected file after confirmation; the list is refreshed in any case.
    void sbDeleteRegolaClick();
    // Deletes every listed file after confirmation, then refreshes the list.
    void sdDeleteAllClick();
    // Reads the folder again.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QListWidget* FileListBox1 = nullptr;
    QToolButton* sbDeleteRegola = nullptr;
    QToolButton* sdDeleteAll = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* Label1 = nullptr;
};
