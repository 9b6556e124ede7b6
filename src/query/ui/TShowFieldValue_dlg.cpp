/*
 * Shows the rows of a dataset in a grid that cannot be edited. The constructor builds the window
 * around a model that has no dataset yet, and setValues later hands it one and puts the field's
 * name in the title.
 */
#include "query/ui/TShowFieldValue_dlg.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/ui/LangText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TShowFieldValue_dlg::TShowFieldValue_dlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ShowFieldValue_dlg"));
    setWindowTitle(plat::txt("TShowFieldValue_dlg_Caption", "Valori"));
    auto* layout = new QVBoxLayout(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    m_model = new plat::DataSetModel(nullptr, this);
    DBGrid1->setModel(m_model);
    layout->addWidget(DBGrid1, 1);
    auto* buttons = new QHBoxLayout;
    auto* close = new QPushButton(plat::txt("TShowFieldValue_dlg_Chiudi", "Chiudi"), this);
    close->setObjectName(QStringLiteral("BtChiudi"));
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(360, 420);
}

void TShowFieldValue_dlg::setValues(plat::DataSet* values, const QString& field)
{
    m_model->setDataSet(values);
    // The title is rebuilt from the base caption, so names don't pile up: field "CITY" gives
    // "Valori: CITY" with the default text, and a later "ZIP" gives "Valori: ZIP". An empty field
    // leaves the title as it was.
    if (!field.isEmpty())
        setWindowTitle(
            plat::txt("TShowFieldValue_dlg_Caption", "Valori") + QStringLiteral(": ") + field);
}
