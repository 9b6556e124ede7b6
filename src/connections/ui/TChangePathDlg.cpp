/*
 * Lets the user type or browse to a new database path and choose whether it applies to the active
 * phase or to all of them. Both change buttons pass through validPath, record the choice in
 * ChangeAll and accept; the caller then reads EDBase and ChangeAll. The manager is optional: it
 * expands the path for the check and supplies the endpoint that decides how browsing works.
 */
#include "connections/ui/TChangePathDlg.h"

#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/SelectionSettings.h"
#include "endpoints/core/TImporter.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TChangePathDlg::TChangePathDlg(ProjectLink* manager, int side, const QString& caption,
    const QString& path, const QStringList& phases, const QString& current, const QString& table,
    QWidget* parent)
    : QDialog(parent)
    , Manager(manager)
    , Side(side)
{
    setObjectName(QStringLiteral("TChangePathDlg"));
    setWindowTitle(
        plat::txt("TChangePathDlg_ModificaPercorsoDatabase", "Modifica percorso database"));
    auto* root = new QVBoxLayout(this);
    auto* label = new QLabel(
        caption.isEmpty() ? plat::txt("TChangePathDlg_DatabaseName", "Database Name") : caption,
        this);
    label->setObjectName(QStringLiteral("DatabaseName"));
    auto* row = new QHBoxLayout;
    EDBase = new QLineEdit(path, this);
    EDBase->setObjectName(QStringLiteral("EDBase"));
    EDBase->setMinimumWidth(380);
    auto* browse = new QPushButton(QStringLiteral(".."), this);
    browse->setObjectName(QStringLiteral("BSelect"));
    browse->setMaximumWidth(32);
    row->addWidget(EDBase);
    row->addWidget(browse);
    auto* phasesLabel
        = new QLabel(plat::txt("TChangePathDlg_ElencoFasiProgetto", "Elenco fasi progetto")
                + QStringLiteral(" (") + table + QStringLiteral(").."),
            this);
    phasesLabel->setObjectName(QStringLiteral("Label1"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->addItems(phases);
    // The comparison respects case, so "Load" does not find "load". With no match there is no
    // current row, and Button2Click then refuses to close while Button3Click still works.
    const auto found = ListBox1->findItems(current, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!found.isEmpty())
        ListBox1->setCurrentItem(found.first());
    // The list only shows which phase is active. Disabling it keeps the user from moving the
    // current row that Button2Click relies on.
    ListBox1->setEnabled(false);
    auto* active = new QPushButton(plat::txt("TChangePathDlg_CambiaAttivo", "Cambia attivo"), this);
    active->setObjectName(QStringLiteral("Button2"));
    auto* all = new QPushButton(plat::txt("TChangePathDlg_CambiaTutti", "Cambia tutti"), this);
    all->setObjectName(QStringLiteral("Button3"));
    auto* cancel = new QPushButton(plat::txt("TChangePathDlg_Annulla", "Annulla"), this);
    cancel->setObjectName(QStringLiteral("Button1"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(active);
    buttons->addWidget(all);
    buttons->addWidget(cancel);
    root->addWidget(label);
    root->addLayout(row);
    root->addWidget(phasesLabel);
    root->addWidget(ListBox1, 1);
    root->addLayout(buttons);
    connect(active, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(all, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, [this] { BSelectClick(); });
    connect(EDBase, &QLineEdit::returnPressed, this, [this] { Button2Click(); });
}

bool TChangePathDlg::validPath() const
{
    // The expanded text is used for the existence test only. The box keeps what was typed, so the
    // caller receives the path unexpanded. Without a manager the typed text is tested as it is.
    const QString expanded = Manager ? Manager->FixVarSost(EDBase->text()) : EDBase->text();
    if (!expanded.isEmpty() && QFileInfo::exists(expanded))
        return true;
    plat::Ui::instance().warn(
        plat::txt("TChangePathDlg_PathOFileNonValido", "Path o file non valido"));
    return false;
}

bool TChangePathDlg::Button2Click()
{
    // The path is checked first, so a bad one brings up the warning, whereas a missing current
    // phase returns false without a message. In both cases the dialog stays open.
    if (!validPath() || !ListBox1->currentItem())
        return false;
    ChangeAll = false;
    accept();
    return true;
}

bool TChangePathDlg::Button3Click()
{
    // No current phase is needed here, since the change is meant for all of them.
    if (!validPath())
        return false;
    ChangeAll = true;
    accept();
    return true;
}

void TChangePathDlg::BSelectClick()
{
    selection::SelectionSettings::ensureFolder();
    const QString remembered = selection::SelectionSettings().startFolder(Side == 1);
    QString start;
    // The typed text wins when it is an existing folder, then the remembered folder, else start
    // stays empty. A file path such as "C:/data/a.db" fails the isDir test, so browsing begins in
    // the remembered folder instead.
    if (!EDBase->text().isEmpty() && QFileInfo(EDBase->text()).isDir())
        start = EDBase->text();
    else if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        start = remembered;
    // Side 1 picks the destination endpoint, any other value the origin. Without a manager e is
    // null, and browsing falls through to the file chooser with no filter.
    TImporter* e
        = Manager ? (Side == 1 ? Manager->GetImporterDest() : Manager->GetImporterOrg()) : nullptr;
    // For an endpoint that works on a folder a file chooser would be of no use, so this branch
    // asks for a folder and returns before the file request is built.
    if (e && e->AsFolder()) {
        const QString chosen = plat::Ui::instance().chooseFolder(QString(), start);
        if (!chosen.isEmpty())
            EDBase->setText(chosen);
        return;
    }
    plat::Ui::FileRequest r;
    r.title = plat::Lang::tr(QStringLiteral("IDS_CP01"), QStringLiteral("Apri file dati"));
    r.folder = start;
    if (e)
        r.filter = e->FiltroFile;
    const QString chosen = plat::Ui::instance().chooseFile(r);
    // An empty result means nothing was chosen, and the path already in the box is kept.
    if (!chosen.isEmpty())
        EDBase->setText(chosen);
}
