/*
 * Builds a line editor for every field of a dataset and writes the edited texts back to the
 * current record. An editor is tied to its field only by position: CreaControlli() fills m_edits
 * in field order and confirm() walks both lists by index, so that order must not change while the
 * form is open. The dataset is the caller's, held by reference, and must outlive the form.
 */
#include "widgets/ui/TModulGridDB.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Ui.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

TModulGridDB::TModulGridDB(plat::DataSet& dataSet, QWidget* parent)
    : QDialog(parent)
    , m_dataSet(dataSet)
{
    setObjectName(QStringLiteral("ModulGridDB"));
    setWindowTitle(QStringLiteral("Record"));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    m_body = new QWidget(scroll);
    scroll->setWidget(m_body);
    Conferma = new QPushButton(QStringLiteral("Conferma"), this);
    Conferma->setDefault(true);
    Annulla = new QPushButton(QStringLiteral("Annulla"), this);
    auto* top = new QVBoxLayout(this);
    top->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Conferma);
    buttons->addWidget(Annulla);
    top->addLayout(buttons);
    CreaControlli();
    // The editors must exist before the height is worked out from their number: 5 fields give 90 +
    // 150 = 240, while 17 or more reach the cap of 600 and the rest is scrolled to.
    resize(480, std::min(600, 90 + 30 * int(m_edits.size())));
    connect(Conferma, &QPushButton::clicked, this, &TModulGridDB::confirm);
    connect(Annulla, &QPushButton::clicked, this, &TModulGridDB::cancel);
}

void TModulGridDB::CreaControlli()
{
    auto* form = new QFormLayout(m_body);
    for (const plat::Field* f : m_dataSet.Fields()) {
        auto* edit = new QLineEdit(m_body);
        edit->setObjectName(f->FieldName());
        // With no record there is nothing to read, so the boxes start blank; a record being
        // inserted is read even if the dataset still counts as empty.
        const bool empty = m_dataSet.IsEmpty() && m_dataSet.State() != plat::dsInsert;
        edit->setText(empty || f->IsNull() ? QString() : f->AsString());
        edit->setReadOnly(f->ReadOnly() || f->Kind() == plat::ValueKind::Bytes);
        form->addRow(f->DisplayLabel(), edit);
        m_edits.push_back(edit);
    }
}

void TModulGridDB::confirm()
{
    try {
        const auto& fields = m_dataSet.Fields();
        for (size_t i = 0; i < fields.size() && i < m_edits.size(); ++i) {
            plat::Field* f = fields[i];
            if (m_edits[i]->isReadOnly())
                continue;
            const QString text = m_edits[i]->text();
            // NULL compares as empty text, so a NULL field left blank is not touched.
            const QString now = f->IsNull() ? QString() : f->AsString();
            if (text == now)
                continue;
            // The first changed value opens the edit and later ones find it open; with no change
            // at all a browsed record is neither edited nor posted.
            if (m_dataSet.State() != plat::dsEdit && m_dataSet.State() != plat::dsInsert)
                m_dataSet.Edit();
            if (text.isEmpty())
                f->Clear();
            else
                f->setAsString(text);
        }
        if (m_dataSet.State() == plat::dsEdit || m_dataSet.State() == plat::dsInsert)
            m_dataSet.Post();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return;
    }
    accept();
}

void TModulGridDB::cancel()
{
    m_dataSet.Cancel();
    reject();
}
