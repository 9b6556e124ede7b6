/*
 * Fills a small tool window with the fields of the table that a lookup rule refers to. The
 * constructor ties the search box and the list view to one shared lookup model. ShowLookup decodes
 * the rule, fetches the table from the origin or destination side and loads that model; it does
 * not show the window itself, and its result tells the caller whether the contents were replaced.
 */
#include "widgets/ui/TLocateTableDlg.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "project/core/LookupRuleParams.h"
#include "project/core/TImportManager.h"
#include "project/core/tRegola.h"
#include "widgets/core/TListBoxLookup.h"
#include "widgets/ui/LookupListView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TLocateTableDlg::TLocateTableDlg(QWidget* parent)
    : QDialog(parent, Qt::Tool)
    , m_lookup(new TListBoxLookup(this))
{
    setObjectName(QStringLiteral("LocateTableDlg"));
    setWindowTitle(plat::Lang::tr(QStringLiteral("LTD_Caption"), QStringLiteral("Tabella Lookup")));
    resize(264, 347);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    SearchOrg = new QLineEdit(this);
    SearchOrg->setObjectName(QStringLiteral("SearchOrg"));
    SearchOrg->setPlaceholderText(
        plat::Lang::tr(QStringLiteral("LTD_Search"), QStringLiteral("Filtro campi")));
    ListBox1 = new LookupListView(m_lookup, this);
    Label1 = new QLabel(
        plat::Lang::tr(QStringLiteral("LTD_Label1"),
            QStringLiteral("Trascinare i campi destinazione nei corrispondenti campi lookup")),
        this);
    Label1->setWordWrap(true);
    Button1 = new QPushButton(
        plat::Lang::tr(QStringLiteral("LTD_Button1"), QStringLiteral("Close")), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Hiding keeps the dialog and its contents for the next use.
    connect(Button1, &QPushButton::clicked, this, &QWidget::hide);
    connect(SearchOrg, &QLineEdit::textChanged, m_lookup, &TListBoxLookup::SetSearchText);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label2);
    layout->addWidget(SearchOrg);
    layout->addWidget(ListBox1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label1, 1);
    bottom->addWidget(Button1);
    layout->addLayout(bottom);
}

bool TLocateTableDlg::ShowLookup(
    TImportManager& manager, const tRegola& rule, const QString& itemText)
{
    const ruleparams::LookupParams p = ruleparams::LookupParams::decode(rule.Parametri);
    // Source 0 means the origin importer, and any other value the destination.
    TImporter* side = p.source == 0 ? manager.GetImporterOrg() : manager.GetImporterDest();
    if (!side)
        return false;
    int index = 0;
    plat::MemTable* table = nullptr;
    // A table that cannot be read leaves the window as it was, and the user is told why (a
    // database's refusal by the connection's own error handler, once).
    try {
        table = side->GetTable(p.table, index);
    } catch (const plat::DatabaseError&) {
        return false;
    } catch (const plat::Error& e) {
        plat::Ui::instance().warn(e.message());
        return false;
    } catch (const std::exception& e) {
        plat::Ui::instance().warn(QString::fromUtf8(e.what()));
        return false;
    }
    if (!table)
        return false;
    // From here on nothing returns false, so the model is changed only once a table is at hand.
    // The model keeps the manager's address, so the manager must outlive that use.
    m_lookup->ImportManager = &manager;
    m_lookup->ExtraText = itemText;
    // The rule's own link wins when positive: 0 in the rule and 3 in its parameters gives 3.
    m_lookup->Collegamento = rule.Collegamento > 0 ? rule.Collegamento : p.link;
    m_lookup->TipoOrigine = p.source == 0 ? 0 : 1;
    m_lookup->TableName = p.table;
    // Clearing the box first also empties the model's filter through textChanged, so the new table
    // starts unfiltered.
    SearchOrg->clear();
    m_lookup->SetTable(table);
    Label2->setText(p.table);
    return true;
}
