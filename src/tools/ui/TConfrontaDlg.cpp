/*
 * Compares the two currently open tables on demand and keeps adding the result to one memo.
 * ConfrontaClick asks the manager for the endpoints at each click, so a report follows whatever is
 * open at that moment. Saving goes through two static helpers that take the window and the memo as
 * arguments, which lets TConfrontaALL use them too.
 */
#include "tools/ui/TConfrontaDlg.h"

#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/TImportManager.h"
#include "tools/core/TableCompare.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using plat::txt;

TConfrontaDlg::TConfrontaDlg(TImportManager& manager, QWidget* parent)
    : QDialog(parent, Qt::Tool)
    , m_pm(manager)
{
    setObjectName(QStringLiteral("TConfrontaDlg"));
    setWindowTitle(txt("TConfrontaDlg_Caption", "Confronta"));
    setModal(false);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Confronta = new QPushButton(txt("TConfrontaDlg_Confronta", "Confronta"), this);
    Confronta->setObjectName(QStringLiteral("Confronta"));
    CheckBox1 = new QCheckBox(txt("TConfrontaDlg_CheckBox1", "Confronto reciproco"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Button2 = new QPushButton(QStringLiteral("Clear"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Salva = new QPushButton(txt("TConfrontaDlg_Salva", "Salva"), this);
    Salva->setObjectName(QStringLiteral("Salva"));
    Button1 = new QPushButton(txt("TConfrontaDlg_Button1", "Chiudi"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    for (QPushButton* b : { Confronta, Button2, Salva, Button1 })
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Confronta);
    buttons->addWidget(CheckBox1);
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Salva);
    buttons->addWidget(Button1);
    auto* root = new QVBoxLayout(this);
    root->addWidget(Memo1, 1);
    root->addLayout(buttons);

    connect(Confronta, &QPushButton::clicked, this, [this] { ConfrontaClick(); });
    connect(Button2, &QPushButton::clicked, Memo1, &QPlainTextEdit::clear);
    connect(Salva, &QPushButton::clicked, this, [this] { SalvaClick(); });
    // Hiding leaves the object and its memo alive, so the collected text is there when the window
    // is shown again.
    connect(Button1, &QPushButton::clicked, this, &QDialog::hide);
    resize(555, 400);
}

void TConfrontaDlg::ConfrontaClick()
{
    TImporter* org = m_pm.GetImporterOrg();
    TImporter* dest = m_pm.GetImporterDest();
    // Without both endpoints there is nothing to compare, and the click passes without a message.
    if (!org || !dest)
        return;
    for (const QString& line : tablecompare::currentReport(*org, *dest, CheckBox1->isChecked()))
        Memo1->appendPlainText(line);
}

void TConfrontaDlg::SalvaClick()
{
    SaveReport(this, Memo1);
}

// Turns the memo's text into lines: "a", a line break and "b" give two entries.
QStringList TConfrontaDlg::ReportLines(const QPlainTextEdit* memo)
{
    const QString text = memo->toPlainText();
    // Splitting an empty string would give one empty entry, so an empty memo is answered with an
    // empty list.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

// Asks for a file name and writes the memo's lines there. The window serves only for the dialog's
// title, so a caller needs no more than a widget with a title and a memo.
void TConfrontaDlg::SaveReport(QWidget* window, const QPlainTextEdit* memo)
{
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Save;
    request.title = window->windowTitle();
    request.filter = txt("TConfrontaDlg_Filter", "File di testo|*.txt");
    request.defaultExt = QStringLiteral("txt");
    const QString file = plat::Ui::instance().chooseFile(request);
    // An empty name means that no file was chosen; nothing is written.
    if (file.isEmpty())
        return;
    try {
        // A failed write is reported and the memo keeps its text, so the user can try another
        // file.
        tablecompare::saveReport(file, ReportLines(memo));
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}
