/*
 * Shows a list of text lines in a frameless, read-only list with one button that closes the
 * window.
 */
#include "connections/ui/TRiepologo_dlg.h"
#include "platform/ui/LangText.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

TRiepologo_dlg::TRiepologo_dlg(const QStringList& lines, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TRiepologo_dlg"));
    setWindowTitle(plat::txt("TRiepologo_dlg_Reporting", "Riepilogo"));
    // The model keeps its own copy of the lines, so the caller's list need not outlive the
    // constructor.
    Lines = new QStringListModel(lines, this);
    ListBox1 = new QListView(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFrameShape(QFrame::NoFrame);
    // Items of a QStringListModel are editable by default; without this a double click would open
    // an editor.
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox1->setModel(Lines);
    Chiudi = new QPushButton(plat::txt("TRiepologo_dlg_Close", "Chiudi"), this);
    Chiudi->setObjectName(QStringLiteral("Chiudi"));
    // Enter closes the window.
    Chiudi->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Chiudi);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 8);
    root->addWidget(ListBox1, 1);
    buttons->setContentsMargins(8, 0, 8, 0);
    root->addLayout(buttons);
    connect(Chiudi, &QPushButton::clicked, this, &QDialog::accept);
    resize(520, 300);
}
