/*
 * Turns text from a REST reply into bytes and saves them to a file the user picks. The opener sets
 * SelectedText, or ResponseText with ResultFields, before showing the dialog: showEvent chooses
 * between the two modes and EstraiPDFClick follows the same test. Both modes end in save, whose
 * errors are caught in EstraiPDFClick.
 */
#include "tools/ui/TEstraiFromDataset.h"

#include "platform/rtl/Error.h"
#include "platform/sys/Process.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "tools/core/TEstraiFromDatasetCore.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using plat::txt;

TEstraiFromDataset::TEstraiFromDataset(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TEstraiFromDataset"));
    setWindowTitle(txt("TEstraiFromDataset_Caption", "Estrai dal risultato.."));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    EstraiPDF = new QPushButton(
        txt("TEstraiFromDataset_EstraiPDF", "Estrai da testo selezionato PDF"), this);
    EstraiPDF->setObjectName(QStringLiteral("EstraiPDF"));
    EstraiPDF->setAutoDefault(false);
    CheckBox1 = new QCheckBox(txt("TEstraiFromDataset_CheckBox1", "Converti Base64ToBytes"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    auto* root = new QVBoxLayout(this);
    root->addWidget(ListBox1, 1);
    root->addWidget(CheckBox1);
    root->addWidget(EstraiPDF);
    connect(EstraiPDF, &QPushButton::clicked, this, [this] { EstraiPDFClick(); });
    resize(360, 320);
}

void TEstraiFromDataset::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!SelectedText.isEmpty()) {
        ListBox1->hide();
        return;
    }
    // A dialog can be shown more than once; filling only an empty list avoids duplicate fields and
    // keeps the user's choice.
    if (ListBox1->count() == 0) {
        ListBox1->addItems(ResultFields);
        if (ListBox1->count() > 0)
            ListBox1->setCurrentRow(0);
    }
}

void TEstraiFromDataset::save(const QByteArray& bytes)
{
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Save;
    request.filter = QStringLiteral("File pdf|*.pdf|File PDF|*.PDF");
    request.defaultExt = QStringLiteral("pdf");
    const QString file = plat::Ui::instance().chooseFile(request);
    // Cancelling leaves m_written and m_opened as the previous save set them.
    if (file.isEmpty())
        return;
    // The members change only after the write, so if it throws they still describe the last file
    // that was written.
    restextract::WriteDocument(file, bytes);
    m_written = file;
    m_opened = false;
    if (restextract::IsDocument(file, bytes))
        m_opened = plat::Process::openDocument(file);
    else
        plat::Ui::instance().inform(txt("TEstraiFromDataset_NotOpened",
            "Il file %1 è stato salvato ma non viene aperto: non è un documento")
                                        .arg(file));
}

void TEstraiFromDataset::EstraiPDFClick()
{
    try {
        if (!SelectedText.isEmpty()) {
            // The argument is decoded before save runs, so a decoding error is reported before any
            // file is asked for. Selected text is taken as Base64 whatever the tick box says.
            save(restextract::DecodeBase64Text(SelectedText));
            return;
        }
        QListWidgetItem* item = ListBox1->currentItem();
        if (!item)
            return;
        const auto value = restextract::MemberValue(ResponseText, item->text());
        // No value means that the reply has no such top-level member; nothing is written.
        if (!value) {
            plat::Ui::instance().warn(txt("TEstraiFromDataset_NoMember",
                "La risposta non ha il membro \"%1\" al primo livello")
                                          .arg(item->text()));
            return;
        }
        // With the member "JVBERi0=", the ticked box gives the five bytes "%PDF-", and the
        // unticked one gives the eight characters as they stand.
        save(CheckBox1->isChecked() ? restextract::DecodeBase64Text(*value) : value->toUtf8());
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}
