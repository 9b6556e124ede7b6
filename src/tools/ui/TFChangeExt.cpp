/*
 * Walks the user to a folder, lists the files there that match an extension and hands the chosen
 * names to TFChangeExtCore, which does the renaming. The drive combo and the folder tree both lead
 * to SetDirectory, which stores m_folder and calls Refresh; typing in A1 leads to Refresh as well.
 * The list is thus always rebuilt from m_folder, A1 and m_typed. Button2Click works on the names
 * as listed, not on a fresh look at the disk, and rebuilds the list once the core is done.
 */
#include "tools/ui/TFChangeExt.h"

#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "tools/core/TFChangeExtCore.h"
#include "widgets/ui/FolderWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

using plat::txt;

TFChangeExt::TFChangeExt(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFChangeExt"));
    setWindowTitle(txt("TFChangeExt_Caption", "Modifica estensione file tabelle"));
    DriveComboBox1 = folderwidgets::driveCombo(this);
    m_dirs = new QFileSystemModel(this);
    DirectoryListBox1 = folderwidgets::folderTree(this, m_dirs);
    FileListBox1 = new QListWidget(this);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    A1 = new QLineEdit(this);
    A1->setObjectName(QStringLiteral("A1"));
    A2 = new QLineEdit(this);
    A2->setObjectName(QStringLiteral("A2"));
    CheckBox1 = new QCheckBox(txt("TFChangeExt_CheckBox1", "MultiSelect "), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Button2 = new QPushButton(txt("TFChangeExt_Button2", "Modifica"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(txt("TFChangeExt_Button1", "Chiudi"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Without this, Enter typed in A1 or A2 could press one of the two buttons, closing the window
    // or starting the renaming.
    for (QPushButton* b : { Button1, Button2 })
        b->setAutoDefault(false);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);

    auto* lists = new QHBoxLayout;
    auto* folders = new QVBoxLayout;
    folders->addWidget(DriveComboBox1);
    folders->addWidget(DirectoryListBox1, 1);
    lists->addLayout(folders, 1);
    lists->addWidget(FileListBox1, 1);
    auto* form = new QFormLayout;
    form->addRow(txt("TFChangeExt_A1", "Estensione corrente"), A1);
    form->addRow(txt("TFChangeExt_A2", "Nuova estensione"), A2);
    form->addRow(QString(), CheckBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button2);
    buttons->addStretch();
    buttons->addWidget(Button1);
    auto* root = new QVBoxLayout(this);
    root->addLayout(lists, 1);
    root->addLayout(form);
    root->addWidget(ProgressBar1);
    root->addLayout(buttons);

    // The activated signal answers only to a choice made by the user, and also fires when the same
    // drive is picked again, which leads back to that drive's own folder.
    connect(DriveComboBox1, &QComboBox::activated, this,
        [this](int i) { SetDirectory(DriveComboBox1->itemText(i)); });
    connect(DirectoryListBox1, &QTreeView::clicked, this,
        [this](const QModelIndex& index) { SetDirectory(m_dirs->filePath(index)); });
    connect(A1, &QLineEdit::textChanged, this, [this] { A1Change(); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    // Comes last because SetDirectory already uses the tree, its model, A1 and the file list.
    SetDirectory(QDir::currentPath());
    resize(620, 480);
}

// A folder that can't be entered leaves the current one and its list as they are. The empty path
// needs its own test, since QDir takes it as the working directory, which would pass the exists
// test.
void TFChangeExt::SetDirectory(const QString& folder)
{
    if (folder.isEmpty() || !QDir(folder).exists())
        return;
    m_folder = QDir(folder).absolutePath();
    const QModelIndex index = m_dirs->index(m_folder);
    DirectoryListBox1->setCurrentIndex(index);
    DirectoryListBox1->scrollTo(index);
    Refresh();
}

// Clearing the list also drops its selection, so after each keystroke in A1 the files have to be
// selected again.
void TFChangeExt::Refresh()
{
    FileListBox1->clear();
    FileListBox1->addItems(TFChangeExtCore::Files(m_folder, A1->text(), m_typed));
}

void TFChangeExt::A1Change()
{
    // Set before Refresh, which passes it on. It is never reset, so a field typed in and then
    // emptied still differs from one that was never touched.
    m_typed = true;
    Refresh();
}

void TFChangeExt::CheckBox1Click()
{
    FileListBox1->setSelectionMode(CheckBox1->isChecked() ? QAbstractItemView::ExtendedSelection
                                                          : QAbstractItemView::SingleSelection);
    // From here on only selected rows are renamed, so a row left over from single selection must
    // not slip in.
    if (CheckBox1->isChecked())
        FileListBox1->clearSelection();
}

void TFChangeExt::Button2Click()
{
    QStringList names;
    for (int i = 0; i < FileListBox1->count(); ++i) {
        QListWidgetItem* item = FileListBox1->item(i);
        // Unticked, the selection counts for nothing: with five files listed and one selected, all
        // five names are taken. Ticked, only that one is, and with no selection the list of names
        // stays empty.
        if (!CheckBox1->isChecked() || item->isSelected())
            names << item->text();
    }
    // An empty list gives the range 0 to 1, because a QProgressBar with the range 0 to 0 shows an
    // endless busy animation.
    ProgressBar1->setRange(0, std::max(1, int(FileListBox1->count())));
    ProgressBar1->setValue(0);
    QElapsedTimer pulse;
    pulse.start();
    const auto outcome = TFChangeExtCore::Change(m_folder, names, A2->text(), [&](int done, int) {
        ProgressBar1->setValue(done);
        // Events are handled at most about every 100 ms, so that many quick renames aren't slowed
        // by repainting. With calls 30 ms apart, the fourth one, at 120 ms, lets the window
        // redraw.
        if (pulse.elapsed() >= 100) {
            QCoreApplication::processEvents();
            pulse.restart();
        }
    });
    ProgressBar1->setValue(0);
    // Done before the messages, so that the list behind them already shows the new names; the
    // failures are kept in outcome.
    Refresh();
    if (!outcome.failed.isEmpty())
        plat::Ui::instance().error(
            txt("TFChangeExt_NotRenamed", "File che hanno mantenuto il nome:") + QLatin1Char('\n')
            + outcome.failed.join(QLatin1Char('\n')));
    plat::Ui::instance().inform(txt("TFChangeExt_Done", "Procedura terminata"));
}
