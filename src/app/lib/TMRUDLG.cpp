/*
 * Shows the entries of a recent-files object in a dialog and lets the user open or remove them.
 * The dialog keeps no list of its own: fill() copies the entries from the object into the view,
 * and removeSelected() changes the object and fills again. Each way of closing ends in done(),
 * which saves the start-up choice to the object's ini file.
 */
#include "app/lib/TMRUDLG.h"

#include "platform/rtl/Error.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "widgets/core/TListRecentModel.h"
#include "widgets/core/TMRUQV.h"
#include "widgets/ui/TListRecent.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The dialog keeps a reference to mru, which must therefore outlive it.
TMRUDLG::TMRUDLG(TMRUQV& mru, int row, QWidget* parent)
    : QDialog(parent)
    , m_mru(mru)
    , m_row(row)
{
    setObjectName(QStringLiteral("TMRUDLG"));
    setWindowTitle(plat::txt("IDS_MRU1", "Ultimi progetti aperti"));
    resize(476, 546);
    ListRecent1 = new TListRecent(this);
    ListRecent1->setObjectName(QStringLiteral("ListRecent1"));
    ListRecent1->EnablePreferiti = true;
    sbDeleteRegola = new QToolButton(this);
    sbDeleteRegola->setObjectName(QStringLiteral("sbDeleteRegola"));
    sbDeleteRegola->setText(QStringLiteral("X"));
    sbDeleteRegola->setToolTip(plat::txt("IDS_MRU2", "Elimina attivo"));
    sbDeleteRegola->setFixedSize(34, 33);
    CheckBox1 = new QCheckBox(plat::txt("IDS_MRU3", "Non visualizzare all'avvio"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Annulla = new QPushButton(plat::txt("IDS_MRU4", "Chiudi"), this);
    Annulla->setObjectName(QStringLiteral("Annulla"));
    Apri = new QPushButton(plat::txt("IDS_MRU5", "Apri"), this);
    Apri->setObjectName(QStringLiteral("Apri"));
    Apri->setDefault(true);

    auto* top = new QHBoxLayout;
    top->addWidget(ListRecent1, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(sbDeleteRegola);
    side->addStretch();
    top->addLayout(side);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Annulla);
    buttons->addWidget(Apri);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(CheckBox1);
    layout->addLayout(buttons);

    ListRecent1->OpenFile = [this](const QString& file) {
        // With no handler to receive the file, the dialog stays open.
        if (!m_mru.OnClickItemFile)
            return;
        // Closing comes before opening: accept() runs done(), so the list and the check box are
        // saved before the handler starts its work on the file.
        accept();
        m_mru.OpenFileName(file);
    };
    ListRecent1->OnDeleteItem = [this] { removeSelected(); };
    connect(sbDeleteRegola, &QToolButton::clicked, this, &TMRUDLG::removeSelected);
    connect(Annulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(Apri, &QPushButton::clicked, this, [this] { ListRecent1->OpenActive(); });
    // The rows must be in place before one can be selected.
    fill(false);
    if (m_row >= 0)
        ListRecent1->setItemIndex(m_row);
}

void TMRUDLG::fill(bool clear)
{
    Q_UNUSED(clear);
    // The component's own entries: each file once, in the order of its list, each file's
    // existence as its last reading found it (the disk is not asked here).
    ListRecent1->model()->setEntries(m_mru.entries());
    const plat::IniFile ini(m_mru.FileIni);
    // The box asks the opposite of the stored flag: OpenRecent true leaves it unticked, and done()
    // inverts the value again when it writes.
    CheckBox1->setChecked(!ini.ReadBool(QStringLiteral("Main"), QStringLiteral("OpenRecent")));
}

void TMRUDLG::removeSelected()
{
    const int row = ListRecent1->ItemIndex();
    if (row < 0)
        return;
    // The name is read before the removal, while the row still stands for this file.
    const QString file = ListRecent1->GetCurFileName(true);
    try {
        m_mru.RemoveFile(file);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
    // Done after a failure too, so the view shows what the object really holds once the error has
    // been reported.
    fill(true);
    const int n = ListRecent1->count();
    // Keeps the selection at the same place so that several files can be removed in a row. Of five
    // files, removing row 2 selects the new row 2, and removing row 4 selects row 3; removing the
    // last remaining file selects nothing.
    if (row < n)
        ListRecent1->setItemIndex(row);
    else if (n > 0)
        ListRecent1->setItemIndex(n - 1);
}

// Runs for both accept() and reject(), so "Chiudi" saves the check box as well. Without an ini
// file name nothing is written.
void TMRUDLG::done(int result)
{
    if (!m_mru.FileIni.isEmpty()) {
        m_mru.flush();
        try {
            plat::IniFile ini(m_mru.FileIni);
            ini.WriteBool(
                QStringLiteral("Main"), QStringLiteral("OpenRecent"), !CheckBox1->isChecked());
            ini.UpdateFile();
        } catch (const plat::Error& e) {
            // A failed write is reported, but the dialog still closes.
            plat::Ui::instance().error(e.message());
        }
    }
    QDialog::done(result);
}
