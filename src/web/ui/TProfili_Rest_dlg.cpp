/*
 * Lets the user pick one of an importer's REST profiles and applies the choice. FormShow() fills
 * the list, so Importer must be set before it runs. Button1Click() selects the profile or, when
 * the rule button is hidden, just closes and leaves the choice to be read through profile();
 * Button3Click() keeps it as a rule. A refused profile puts a message in the error label and
 * leaves the dialog open, while an applied one runs RebuildBranch, if set, before the dialog
 * closes.
 */
#include "web/ui/TProfili_Rest_dlg.h"

#include "endpoints/core/RestProfileChoice.h"
#include "endpoints/core/TImporter.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TProfili_Rest_dlg::TProfili_Rest_dlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Profili_Rest_dlg"));
    setWindowTitle(plat::txt("TProfili_Rest_dlg_Caption", "Profili Rest "));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(plat::txt("TProfili_Rest_dlg_Label1", "Lista profili REST"), this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setMinimumSize(320, 220);
    LabelError = new QLabel(this);
    LabelError->setObjectName(QStringLiteral("LabelError"));
    LabelError->setWordWrap(true);
    LabelError->setStyleSheet(QStringLiteral("color: #b00020"));
    LabelError->setVisible(false);
    layout->addWidget(Label1);
    layout->addWidget(ListBox1);
    layout->addWidget(LabelError);
    auto* buttons = new QHBoxLayout;
    Button2 = new QPushButton(plat::txt("TProfili_Rest_dlg_Button2", "Annulla"), this);
    Button1 = new QPushButton(plat::txt("TProfili_Rest_dlg_Button1", "Conferma"), this);
    Button3 = new QPushButton(plat::txt("TProfili_Rest_dlg_Button3", "Conferma come regola"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3->setObjectName(QStringLiteral("Button3"));
    Button1->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    buttons->addWidget(Button3);
    layout->addLayout(buttons);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    // A double click acts as the strongest button on offer: keep as rule when that button is
    // shown, plain confirm otherwise.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_ruleButton)
            Button3Click();
        else
            Button1Click();
    });
}

void TProfili_Rest_dlg::setRuleButtonVisible(bool visible)
{
    // The flag is more than visibility: it also decides what Button1Click() and a double click do.
    m_ruleButton = visible;
    Button3->setVisible(visible);
}

QString TProfili_Rest_dlg::profile() const
{
    const QListWidgetItem* item = ListBox1->currentItem();
    // The current item can be unselected, for example after a Ctrl click on it, and then counts as
    // no choice.
    return item && item->isSelected() ? item->text() : QString();
}

void TProfili_Rest_dlg::showError(const QString& text)
{
    LabelError->setText(text);
    // An empty text hides the label, which is how an old message is cleared.
    LabelError->setVisible(!text.isEmpty());
}

void TProfili_Rest_dlg::FormShow()
{
    // Clearing first means a repeated call adds no duplicates and drops an earlier choice. Without
    // an importer the list stays empty and no message appears.
    ListBox1->clear();
    showError(QString());
    if (!Importer)
        return;
    try {
        ListBox1->addItems(restprofilechoice::profiles(*Importer, Connection));
    } catch (const plat::Error& e) {
        showError(plat::txt("TProfili_Rest_dlg_ListFailed", "Elenco dei profili non letto: %1")
                      .arg(e.message()));
    }
}

void TProfili_Rest_dlg::Button1Click()
{
    const QString chosen = profile();
    if (Importer && m_ruleButton) {
        QString error;
        // With nothing chosen, select() is not called, but the branch is still rebuilt and the
        // dialog accepted.
        if (!chosen.isEmpty() && !restprofilechoice::select(*Importer, chosen, error, Connection)) {
            // Both values go in through one arg() call, so a profile name that itself contains
            // "%2" is not filled with the error text.
            showError(plat::txt("TProfili_Rest_dlg_Refused", "Il server non usa il profilo %1: %2")
                          .arg(chosen, error));
            return;
        }
        if (RebuildBranch)
            RebuildBranch(*Importer);
    }
    accept();
}

// Without a choice or an importer there is no rule to keep, so the dialog simply closes as
// accepted and the branch is not rebuilt.
void TProfili_Rest_dlg::Button3Click()
{
    const QString chosen = profile();
    if (chosen.isEmpty() || !Importer) {
        accept();
        return;
    }
    QString error;
    if (!restprofilechoice::keepAsRule(*Importer, chosen, error)) {
        showError(plat::txt("TProfili_Rest_dlg_Refused", "Il server non usa il profilo %1: %2")
                      .arg(chosen, error));
        return;
    }
    // Reached only after keepAsRule() succeeded, so a refused profile leads to no rebuild.
    if (RebuildBranch)
        RebuildBranch(*Importer);
    accept();
}
