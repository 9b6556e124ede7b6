/*
 * Edits the caller's favourites table in place through a grid and a navigator, both bound to that
 * same table: the grid through its core, the navigator through m_source. The table is held by
 * reference and must outlive the window. Both ways out pass through TFavoritesManagerCore, where
 * accept calls Confirm and reject calls Undo, before the dialog closes.
 */
#include "tools/ui/TFavoritesManager.h"

#include "grid/core/TDBGridImportCore.h"
#include "grid/core/TFieldDataLink.h"
#include "grid/ui/DBControls.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "tools/core/TFavoritesManagerCore.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using plat::txt;

TFavoritesManager::TFavoritesManager(plat::MemTable& table, QWidget* parent)
    : QDialog(parent)
    , m_core(std::make_unique<TFavoritesManagerCore>(table))
    , m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("TFavoritesManager"));
    setWindowTitle(txt("TFavoritesManager_Caption", "Favorites Manager"));

    DBGridImport1 = new TDBGridImport(this);
    DBGridImport1->setObjectName(QStringLiteral("DBGridImport1"));
    // The favourites' own columns: their headers are words of the interface.
    if (plat::Field* path = table.FindField(QStringLiteral("Path")))
        path->setDisplayLabel(txt("TFavoritesManager_ColPath", "Path"));
    DBGridImport1->core().setDataSet(&table);
    DBNavigator1 = new TDBNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->button(TDBNavigator::nbInsert)->setVisible(false);
    m_source->SetDataSet(&table);
    DBNavigator1->SetDataSource(m_source.get());
    Button1 = new QPushButton(txt("TFavoritesManager_Button1", "Conferma"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(txt("TFavoritesManager_Button2", "Annulla"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);

    auto* bar = new QHBoxLayout;
    bar->addWidget(DBNavigator1);
    bar->addStretch(1);
    bar->addWidget(Button1);
    bar->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addWidget(DBGridImport1, 1);
    root->addLayout(bar);

    connect(Button1, &QPushButton::clicked, this, &TFavoritesManager::accept);
    connect(Button2, &QPushButton::clicked, this, &TFavoritesManager::reject);
    DBGridImport1->Optimize();
    resize(920, 380);
}

// The table lives on after the window, so both links to it are cut here. It can't wait for the
// widgets: as children they are deleted by the base destructor, when m_source and m_core are
// already gone.
TFavoritesManager::~TFavoritesManager()
{
    m_source->SetDataSet(nullptr);
    DBGridImport1->core().setDataSet(nullptr);
}

void TFavoritesManager::accept()
{
    try {
        m_core->Confirm();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        // The window stays open when the confirmation fails, so the user can correct the entry or
        // cancel.
        return;
    }
    QDialog::accept();
}

// Escape and the window's close button end up here too, so they undo like "Annulla". An error is
// shown but doesn't keep the window open, unlike in accept.
void TFavoritesManager::reject()
{
    try {
        m_core->Undo();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
    QDialog::reject();
}
