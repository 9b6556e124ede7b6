/*
 * Shows the names found in the log folder and acts on the files behind them. The list widget is
 * the only record of what was found: opening and deleting take the name from it and join it to the
 * folder again. Showing the window makes the folder and fills the list, and both delete actions
 * end in the same refresh, so the list follows what is really on disk.
 */
#include "app/schedule/TSchedulReport.h"

#include "platform/sys/Paths.h"
#include "platform/sys/Process.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "schedule/core/ScheduleFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using plat::Lang;

TSchedulReport::TSchedulReport(QWidget* parent)
    : QDialog(parent)
    , OpenFile([](const QString& path) { return plat::Process::openDocument(path); })
{
    setWindowTitle(Lang::tr(QStringLiteral("IDS_SCHREP1"), QStringLiteral("Schedulazioni")));
    Label1 = new QLabel(
        Lang::tr(QStringLiteral("IDS_SCHREP2"), QStringLiteral("Report  schedulazioni")), this);
    FileListBox1 = new QListWidget(this);
    sbDeleteRegola = new QToolButton(this);
    sbDeleteRegola->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    sbDeleteRegola->setToolTip(
        Lang::tr(QStringLiteral("IDS_SCHREP3"), QStringLiteral("Elimina regola attiva")));
    sdDeleteAll = new QToolButton(this);
    sdDeleteAll->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    sdDeleteAll->setToolTip(
        Lang::tr(QStringLiteral("IDS_SCHREP4"), QStringLiteral("Elimina tutte le regole")));
    Button1
        = new QPushButton(Lang::tr(QStringLiteral("IDS_SCHDLG6"), QStringLiteral("Chiudi")), this);

    auto* tools = new QHBoxLayout;
    tools->addWidget(Label1);
    tools->addStretch();
    tools->addWidget(sbDeleteRegola);
    tools->addWidget(sdDeleteAll);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(FileListBox1, 1);
    layout->addLayout(bottom);
    resize(420, 460);

    // A single click both selects and opens: the row it makes current is the one the delete button
    // then acts on.
    connect(FileListBox1, &QListWidget::itemClicked, this, &TSchedulReport::FileListBox1Click);
    connect(sbDeleteRegola, &QToolButton::clicked, this, &TSchedulReport::sbDeleteRegolaClick);
    connect(sdDeleteAll, &QToolButton::clicked, this, &TSchedulReport::sdDeleteAllClick);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

QString TSchedulReport::folder() const
{
    return ScheduleFile::userLogFolder();
}

QStringList TSchedulReport::listedFiles() const
{
    QStringList names;
    for (int i = 0; i < FileListBox1->count(); ++i)
        names << FileListBox1->item(i)->text();
    return names;
}

void TSchedulReport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs on every show event, so a window that is shown again lists the logs written meanwhile.
    FormShow();
}

void TSchedulReport::FormShow()
{
    // A folder that cannot be made just shows an empty list.
    QDir().mkpath(folder());
    refresh();
}

void TSchedulReport::refresh()
{
    // Clearing first keeps names from being listed twice; it also drops the selection.
    FileListBox1->clear();
    const QDir dir(folder());
    // The mask matches whatever the case of the extension, as the service's files are named.
    FileListBox1->addItems(
        dir.entryList({ QStringLiteral("*.dTXT") }, QDir::Files, QDir::Name | QDir::IgnoreCase));
}

void TSchedulReport::FileListBox1Click()
{
    const QListWidgetItem* item = FileListBox1->currentItem();
    if (!item)
        return;
    const QString path = plat::joinPath(folder(), item->text());
    // The log may have gone since the list was filled, and OpenFile may have been set empty; in
    // both cases the click does nothing.
    if (QFileInfo(path).isFile() && OpenFile)
        OpenFile(path);
}

void TSchedulReport::sbDeleteRegolaClick()
{
    const QListWidgetItem* item = FileListBox1->currentItem();
    if (item) {
        const QString name = item->text();
        // No is the default answer, so only an explicit Yes deletes. The name was copied
        // beforehand and does not depend on the list item.
        if (plat::Ui::instance().confirm(
                plat::txt("TSchedulReport_EliminareIlReport", "Eliminare il report ") + name,
                plat::Ui::Answer::No, plat::txt("IDS_SCHDLG19", "Conferma"))
            == plat::Ui::Answer::Yes)
            QFile::remove(plat::joinPath(folder(), name));
    }
    // Reached without a selection and after a refusal too, so the button also serves to read the
    // folder again.
    refresh();
}

void TSchedulReport::sdDeleteAllClick()
{
    if (plat::Ui::instance().confirm(
            plat::txt("TSchedulReport_EliminareTuttiIReport", "Eliminare tutti i report?"),
            plat::Ui::Answer::No, plat::txt("IDS_SCHDLG19", "Conferma"))
        != plat::Ui::Answer::Yes)
        return;
    // Goes by the names on show, not by the folder's present content: a log that appeared after
    // the last refresh is not deleted, and turns up in the refresh below.
    for (const QString& name : listedFiles())
        QFile::remove(plat::joinPath(folder(), name));
    refresh();
}
