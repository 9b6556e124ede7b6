/*
 * Shows the records of a chosen JSON file in a grid, through an in-memory table that the window
 * owns. Button1Click empties the table, asks for a file and passes its name to Load, where the
 * core fills the table and collects the problems it meets. The grid is detached during the refill
 * and attached again whether or not it succeeds.
 */
#include "tools/ui/TCheckJSONDlg.h"

#include "grid/ui/TDBGridImport.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "tools/core/TCheckJSONDlgCore.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using plat::txt;

TCheckJSONDlg::TCheckJSONDlg(QWidget* parent)
    : QDialog(parent)
    , m_table(std::make_unique<plat::MemTable>())
    , m_core(std::make_unique<TCheckJSONDlgCore>())
{
    setObjectName(QStringLiteral("TCheckJSONDlg"));
    setWindowTitle(txt("TCheckJSONDlg_Caption", "JSON"));
    Button1 = new QPushButton(txt("TCheckJSONDlg_Button1", "Apri JSON"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(txt("TCheckJSONDlg_Button2", "Chiudi"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* b : { Button1, Button2 })
        b->setAutoDefault(false);
    DBGrid1 = new TDBGridImport(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->core().setDataSet(m_table.get());
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addWidget(DBGrid1, 1);
    root->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    resize(760, 480);
}

TCheckJSONDlg::~TCheckJSONDlg()
{
    // The grid is a child widget, deleted by the QWidget destructor after m_table is already gone,
    // so it must let go of the table here.
    DBGrid1->core().setDataSet(nullptr);
}

void TCheckJSONDlg::Button1Click()
{
    // The old table is dropped before the question, so cancelling leaves an empty grid and not the
    // former file.
    m_table->Close();
    m_table->FieldDefs().Clear();
    plat::Ui::FileRequest request;
    request.title = txt("TCheckJSONDlg_Button1", "Apri JSON");
    const QString fileName = plat::Ui::instance().chooseFile(request);
    if (!fileName.isEmpty())
        Load(fileName);
}

bool TCheckJSONDlg::Load(const QString& fileName)
{
    DBGrid1->core().setDataSet(nullptr);
    bool ok = true;
    try {
        m_core->Load(fileName, *m_table);
    } catch (const plat::Error& e) {
        // Rows loaded before the Error are dropped, so the grid gets back a closed table.
        m_table->Close();
        plat::Ui::instance().error(e.message());
        ok = false;
    }
    DBGrid1->core().setDataSet(m_table.get());
    if (!ok)
        return false;
    DBGrid1->Optimize();
    // Problems only warn: the records stay on view and the result is still true. Only an Error
    // gives false.
    if (m_core->ProblemCount > 0) {
        QString text = txt("TCheckJSONDlg_Problems",
                           "Problemi trovati: %1. Non tutti gli elementi hanno la forma attesa da "
                           "un'origine JSON:")
                           .arg(m_core->ProblemCount)
            + QLatin1Char('\n') + m_core->Problems.join(QLatin1Char('\n'));
        // With 30 problems counted and 20 texts kept, the message says 30, lists 20 and ends with
        // the ellipsis.
        if (m_core->ProblemCount > m_core->Problems.size())
            text += QStringLiteral("\n…");
        plat::Ui::instance().warn(text);
    }
    return true;
}
