/*
 * Asks the user for a file, folder or database path and writes it into the first line of a
 * settings block. The path field is the shared state: it can be typed in or filled by the chooser,
 * and confirming reads it back. The block is the dialog's own copy, so a caller has to take the
 * result from SettingsBlock after the dialog is accepted. Cancelling leaves that copy as it was
 * passed in.
 */
#include "connections/ui/TSelectNewDBFile.h"

#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/SelectionChoice.h"
#include "endpoints/core/SelectionSettings.h"
#include "endpoints/core/TImporter.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSelectNewDBFile::TSelectNewDBFile(
    ProjectLink* manager, const QStringList& settingsBlock, QWidget* parent)
    : QDialog(parent)
    , Manager(manager)
    , SettingsBlock(settingsBlock)
{
    setObjectName(QStringLiteral("TSelectNewDBFile"));
    setWindowTitle(
        plat::txt("TSelectNewDBFile_SelezionaFileDbOrigine", "Seleziona file/db origine"));
    auto* root = new QVBoxLayout(this);
    auto* label = new QLabel(plat::txt("TSelectNewDBFile_DatabaseName", "Database Name"), this);
    label->setObjectName(QStringLiteral("DatabaseName"));
    auto* row = new QHBoxLayout;
    EDBase = new QLineEdit(this);
    EDBase->setObjectName(QStringLiteral("EDBase"));
    EDBase->setMinimumWidth(360);
    auto* browse = new QPushButton(QStringLiteral(".."), this);
    browse->setObjectName(QStringLiteral("BSelect"));
    browse->setMaximumWidth(32);
    row->addWidget(EDBase);
    row->addWidget(browse);
    auto* ok = new QPushButton(plat::txt("TSelectNewDBFile_Conferma", "Conferma"), this);
    ok->setObjectName(QStringLiteral("Button2"));
    auto* cancel = new QPushButton(plat::txt("TSelectNewDBFile_Annulla", "Annulla"), this);
    cancel->setObjectName(QStringLiteral("Button1"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addWidget(label);
    root->addLayout(row);
    root->addLayout(buttons);
    // The lambda drops the bool result; the dialog closes only through the accept() inside
    // Button2Click, so a refused path keeps it open.
    connect(ok, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, [this] { BSelectClick(); });
}

void TSelectNewDBFile::BSelectClick()
{
    selection::SelectionSettings::ensureFolder();
    const QString remembered = selection::SelectionSettings().startFolder(false);
    QString start;
    // Only an existing folder counts as a starting point. With the path of a file such as
    // "C:/data/a.csv" in the field, isDir() is false and the remembered folder is tried next; if
    // that is gone too, start stays empty.
    if (!EDBase->text().isEmpty() && QFileInfo(EDBase->text()).isDir())
        start = EDBase->text();
    else if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        start = remembered;
    // Without a manager or an origin endpoint, the code falls through to the file chooser with no
    // filter or default extension set.
    TImporter* org = Manager ? Manager->GetImporterOrg() : nullptr;
    if (org && org->AsFolder()) {
        const QString chosen = plat::Ui::instance().chooseFolder(QString(), start);
        if (!chosen.isEmpty())
            EDBase->setText(chosen);
        return;
    }
    plat::Ui::FileRequest r;
    r.title = plat::Lang::tr(QStringLiteral("IDS_CP01"), QStringLiteral("Apri file dati"));
    r.folder = start;
    if (org) {
        r.filter = org->FiltroFile;
        r.defaultExt = org->TipoFile;
    }
    const QString chosen = plat::Ui::instance().chooseFile(r);
    // An empty result keeps the path already in the field.
    if (!chosen.isEmpty())
        EDBase->setText(chosen);
}

bool TSelectNewDBFile::Button2Click()
{
    // An empty path would leave the phase pointing nowhere.
    if (EDBase->text().trimmed().isEmpty()) {
        plat::Ui::instance().warn(
            plat::Lang::tr(QStringLiteral("IDS_SDB5"), QStringLiteral("Selezionare il database")));
        EDBase->setFocus();
        return false;
    }
    // Guarantees that index 0 exists before it is read and replaced below; any further lines stay
    // unchanged.
    if (SettingsBlock.isEmpty())
        SettingsBlock << QString();
    SettingsBlock[0] = selection::rewriteLocationLine(SettingsBlock.at(0), EDBase->text());
    accept();
    return true;
}
