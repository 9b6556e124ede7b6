/*
 * Lists the output parameters of a stored procedure call with their values, one row widget each,
 * in a scroll area. The constructor makes an empty list. The caller then sets StoredProc and calls
 * BuildRows, which rebuilds the rows from scratch each time.
 */
#include "query/ui/TShowParams.h"

#include "platform/ui/LangText.h"
#include "query/core/QueryParamRows.h"
#include "query/core/StoredProcCall.h"
#include "query/ui/TPanelQV.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TShowParams::TShowParams(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ShowParams"));
    setWindowTitle(plat::txt("TShowParams_Caption", "Visualizza parametri"));
    auto* layout = new QVBoxLayout(this);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setWidgetResizable(true);
    m_host = new QWidget(ScrollBox1);
    auto* rows = new QVBoxLayout(m_host);
    rows->setContentsMargins(13, 10, 13, 10);
    rows->setSpacing(2);
    // The stretch stays the last item of the layout and holds the rows at the top.
    rows->addStretch(1);
    ScrollBox1->setWidget(m_host);
    layout->addWidget(ScrollBox1, 1);
    auto* buttons = new QHBoxLayout;
    auto* close = new QPushButton(plat::txt("TShowParams_Chiudi", "Chiudi"), this);
    close->setObjectName(QStringLiteral("BtChiudi"));
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(460, 260);
}

void TShowParams::BuildRows()
{
    // Deleting a widget also takes it out of its layout, so the stretch is alone again and the
    // insert positions below start from 0. Without a StoredProc the list stays empty.
    for (TPanelQV* r : m_rows)
        delete r;
    m_rows.clear();
    if (!StoredProc)
        return;
    auto* layout = static_cast<QVBoxLayout*>(m_host->layout());
    QLineEdit reference;
    const int height = reference.sizeHint().height() + 4;
    int index = 0;
    for (const StoredProcCall::Param& p : StoredProc->Params()) {
        if (!p.isOutput()) {
            // Skipped parameters are counted too, so "index" is the position in Params() and not
            // the row number: for in, out, in, out the two rows get 1 and 3.
            ++index;
            continue;
        }
        auto* row = new TPanelQV(nullptr, m_host, m_rows.empty());
        row->setObjectName(QStringLiteral("Row_") + p.name);
        row->setProperty("index", index++);
        row->SetParam(paramrows::rowTypeOf(p.dataType), p.name, true, height, p.value);
        // The size is read before push_back, so the new row lands after the earlier rows and
        // before the stretch.
        layout->insertWidget(int(m_rows.size()), row);
        m_rows.push_back(row);
    }
}
