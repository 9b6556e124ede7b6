/*
 * Asks for a comparison field and a list file and leaves both in public members for the caller.
 * Each show reloads the field names from ListDataSet, which must therefore be set beforehand, and
 * the search box narrows the visible list through matching. ListFile and ListField are written
 * only just before the dialog accepts.
 */
#include "grid/ui/TFiltroListaDlg.h"

#include "platform/db/DataSet.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/RadioGroup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFiltroListaDlg::TFiltroListaDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FiltroListaDlg"));
    setWindowTitle(plat::txt("FiltroListaDlg_Caption", "Filtro lista"));
    SearchOrg = new QLineEdit(this);
    SearchOrg->setToolTip(plat::txt("FiltroListaDlg_Search", "Cerca campo"));
    SearchOrg->setPlaceholderText(plat::txt("FiltroListaDlg_Search", "Cerca campo"));
    ListBox1 = new QListWidget(this);
    RadioGroup1 = new RadioGroup(plat::txt("FiltroListaDlg_Opzioni", "Opzioni"),
        { plat::txt("FiltroListaDlg_Present", "Accetta se presente"),
            plat::txt("FiltroListaDlg_Absent", "Accetta se non pesente") },
        1, this);
    Apply = new QPushButton(plat::txt("FiltroListaDlg_Apply", "Applica file lista filtro"), this);
    Apply->setDefault(true);
    Annulla = new QPushButton(plat::txt("FiltroListaDlg_Annulla", "Annulla"), this);

    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(plat::txt("FiltroListaDlg_Fields", "Campi Confronto"), this));
    top->addWidget(SearchOrg);
    top->addWidget(ListBox1, 1);
    top->addWidget(RadioGroup1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Apply);
    buttons->addWidget(Annulla);
    top->addLayout(buttons);
    resize(360, 420);

    // Always filters the full AllFields, not the rows on screen, so deleting a letter brings names
    // back. Clearing the list also drops its selected row.
    connect(SearchOrg, &QLineEdit::textChanged, this, [this](const QString& text) {
        ListBox1->clear();
        ListBox1->addItems(matching(AllFields, text));
    });
    connect(Apply, &QPushButton::clicked, this, &TFiltroListaDlg::ApplyClick);
    connect(Annulla, &QPushButton::clicked, this, &QDialog::reject);
}

// The text may stand anywhere in the name and the order is kept: "cod" finds "CODICE" and "IdCod"
// but not "Nome".
QStringList TFiltroListaDlg::matching(const QStringList& fields, const QString& text)
{
    if (text.isEmpty())
        return fields;
    QStringList out;
    const QString upper = text.toUpper();
    for (const QString& f : fields)
        if (f.toUpper().contains(upper))
            out << f;
    return out;
}

bool TFiltroListaDlg::acceptIfPresent() const
{
    return RadioGroup1->itemIndex() == 0;
}

// A null or inactive data set gives an empty list. Text left in the search box from an earlier
// show still applies.
void TFiltroListaDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    AllFields = ListDataSet && ListDataSet->Active() ? ListDataSet->GetFieldNames() : QStringList();
    ListBox1->clear();
    ListBox1->addItems(matching(AllFields, SearchOrg->text()));
}

// Needs a selected row, then a file. Without a row, or when the file choice comes back empty, the
// dialog stays open and the results keep their earlier values.
void TFiltroListaDlg::ApplyClick()
{
    if (!ListBox1->currentItem()) {
        plat::Ui::instance().inform(
            plat::txt("FiltroListaDlg_NoField", "Selezionare il campo di confronto"));
        return;
    }
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Open;
    const QString file = plat::Ui::instance().chooseFile(request);
    if (file.isEmpty())
        return;
    ListFile = file;
    ListField = ListBox1->currentItem()->text();
    accept();
}
