/*
 * Releases a database file so that the user can edit it in its own program, then connects the
 * endpoint to it again. The first button closes the connection and opens the file, the second
 * opens the connection and reads the table names anew. Neither closes the dialog, and Reconnected
 * records that a reconnection succeeded.
 */
#include "connections/ui/TSceltaDB_DLG.h"

#include "endpoints/core/SelectionChoice.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/WaitCursor.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using plat::txt;
using plat::WaitCursor;

TSceltaDB_DLG::TSceltaDB_DLG(
    TImporter* importer, const QString& fileName, bool refreshTree, QWidget* parent)
    : QDialog(parent)
    , Importer(importer)
    , DBFileName(fileName)
    , RefreshTree(refreshTree)
{
    setObjectName(QStringLiteral("TSceltaDB_DLG"));
    setWindowTitle(plat::txt("TSceltaDB_DLG_AzioniSulDatabase", "Azioni sul Database"));
    auto* root = new QVBoxLayout(this);
    m_file = new QLabel(fileName, this);
    m_file->setObjectName(QStringLiteral("LFile"));
    m_file->setWordWrap(true);
    m_file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* open = new QPushButton(
        plat::txt("TSceltaDB_DLG_ApriFileDBEDisconnetti", "Apri File DB e Disconnetti"), this);
    open->setObjectName(QStringLiteral("Button1"));
    auto* reconnect
        = new QPushButton(plat::txt("TSceltaDB_DLG_RiconnettiDB", "Riconnetti DB"), this);
    reconnect->setObjectName(QStringLiteral("Button2"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(open);
    buttons->addWidget(reconnect);
    root->addWidget(m_file);
    root->addLayout(buttons);
    // The buttons never close the dialog: the user edits the file, comes back, reconnects.
    connect(open, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(reconnect, &QPushButton::clicked, this, [this] { Button2Click(); });
    setMinimumWidth(420);
}

bool TSceltaDB_DLG::Button1Click()
{
    // Checked before the connection is touched, so a file that cannot be opened this way leaves
    // the endpoint connected.
    if (!selection::opensInOwnProgram(DBFileName)) {
        plat::Ui::instance().warn(
            txt("SCDB_NOFILE", "Non è un foglio di calcolo o un database Access esistente: %1")
                .arg(DBFileName));
        return false;
    }
    try {
        WaitCursor wait;
        // Closed before the file is opened, since a live connection could keep it locked for the
        // other program. It stays closed, even if no program opens the file, until Button2Click.
        if (Importer && Importer->GetConnection())
            Importer->GetConnection()->Close();
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(DBFileName))) {
            plat::Ui::instance().error(
                txt("SCDB_NOPROG", "Nessun programma apre il file %1").arg(DBFileName));
            return false;
        }
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return false;
    }
    return true;
}

bool TSceltaDB_DLG::Button2Click()
{
    if (!Importer || !Importer->GetConnection())
        return false;
    try {
        // Lives only inside the try block, so it is gone before the catch shows its message.
        WaitCursor wait;
        Importer->GetConnection()->Open();
        Importer->GetTableNames();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return false;
    }
    // Set only when both the opening and the reading of the table names went through without an
    // error.
    Reconnected = true;
    return true;
}
