#include "query/ui/TFitsParamQV.h"

#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "query/core/StoredProcCall.h"
#include "query/ui/TPanelQV.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

TFitsParamQV::TFitsParamQV(TFitsParamQVCore& core, QWidget* parent)
    : QDialog(parent)
    , m_core(core)
{
    setObjectName(QStringLiteral("FitsParamQV"));
    setWindowTitle(plat::txt("TFitsParamQV_Caption", "Imposta Parametri"));
    auto* layout = new QVBoxLayout(this);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setWidgetResizable(true);
    m_rowsHost = new QWidget(ScrollBox);
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(13, 10, 13, 10);
    m_rowsLayout->setSpacing(2);
    m_rowsLayout->addStretch(1);
    ScrollBox->setWidget(m_rowsHost);
    layout->addWidget(ScrollBox, 1);
    LabelError = new QLabel(this);
    LabelError->setObjectName(QStringLiteral("LabelError"));
    LabelError->setWordWrap(true);
    LabelError->setStyleSheet(QStringLiteral("color: #b00020"));
    LabelError->setVisible(false);
    layout->addWidget(LabelError);

    CheckRegola
        = new QCheckBox(plat::txt("TFitsParamQV_CheckRegola", "Salva parametri come regola"), this);
    CheckRegola->setObjectName(QStringLiteral("CheckRegola"));
    CheckConferma = new QCheckBox(plat::txt("TFitsParamQV_CheckConferma",
                                      "Richiedi conferma parametro prima avvio importazione.."),
        this);
    CheckConferma->setObjectName(QStringLiteral("CheckConferma"));
    CheckConferma->setEnabled(false);
    layout->addWidget(CheckRegola);
    layout->addWidget(CheckConferma);
    auto* buttons = new QHBoxLayout;
    BtEsegui = new QPushButton(plat::txt("TFitsParamQV_BtEsegui", "Esegui"), this);
    BtEsegui->setObjectName(QStringLiteral("BtEsegui"));
    BtAnnulla = new QPushButton(plat::txt("TFitsParamQV_BtAnnulla", "Annulla"), this);
    BtAnnulla->setObjectName(QStringLiteral("BtAnnulla"));
    BtConferma = new QPushButton(plat::txt("TFitsParamQV_BtConferma", "Conferma"), this);
    BtConferma->setObjectName(QStringLiteral("BtConferma"));
    BtConferma->setVisible(false);
    BtEsegui->setAutoDefault(false);
    BtAnnulla->setAutoDefault(false);
    BtConferma->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(BtEsegui);
    buttons->addWidget(BtConferma);
    buttons->addWidget(BtAnnulla);
    layout->addLayout(buttons);
    connect(BtEsegui, &QPushButton::clicked, this, &TFitsParamQV::EseguiClick);
    connect(BtConferma, &QPushButton::clicked, this, &TFitsParamQV::ConfermaClick);
    connect(BtAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckRegola, &QCheckBox::toggled, this, [this](bool on) {
        BtConferma->setVisible(on || !BtEsegui->isVisible());
        CheckConferma->setEnabled(on);
        if (!on)
            CheckConferma->setChecked(false);
    });
    resize(520, 320);
}

void TFitsParamQV::setConfirmOnly(bool on)
{
    BtEsegui->setVisible(!on);
    BtConferma->setVisible(on);
}

void TFitsParamQV::showEvent(QShowEvent* e)
{
    if (!m_built) {
        m_built = true;
        // Rows that the server must list are asked for once the window is up.
        if (m_core.ReadRemoteParams)
            QTimer::singleShot(0, this, &TFitsParamQV::RefreshParams);
        else
            RefreshParams();
    }
    QDialog::showEvent(e);
}

void TFitsParamQV::RefreshParams()
{
    m_built = true;
    for (TPanelQV* r : m_rows)
        delete r;
    m_rows.clear();
    try {
        m_core.BuildRows();
    } catch (const plat::Error& e) {
        showError(e.message());
        return;
    }
    QLineEdit reference;
    const int height = reference.sizeHint().height() + 4;
    int index = 0;
    for (const paramrows::Row& r : m_core.Rows) {
        auto* row = new TPanelQV(BtConferma, m_rowsHost, index == 0);
        row->setObjectName(QStringLiteral("Row_") + r.name);
        row->setProperty("index", r.index);
        row->SetParam(r.type, r.name, false, height, r.value);
        m_rowsLayout->insertWidget(index, row);
        m_rows.push_back(row);
        ++index;
    }
    if (!m_rows.empty())
        setTabOrder(BtAnnulla, m_rows.front());
}

void TFitsParamQV::readRows()
{
    for (size_t i = 0; i < m_rows.size() && i < m_core.Rows.size(); ++i) {
        m_core.Rows[i].type = m_rows[i]->type();
        m_core.Rows[i].value = m_rows[i]->GetValue();
    }
    m_core.SaveAsRules = CheckRegola->isChecked();
    m_core.AskBeforeImport = CheckConferma->isChecked();
}

void TFitsParamQV::showError(const QString& text)
{
    LabelError->setText(text);
    LabelError->setVisible(!text.isEmpty());
}

void TFitsParamQV::EseguiClick()
{
    readRows();
    showError(QString());
    BtEsegui->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        QPushButton* button;
        ~Restore()
        {
            QApplication::restoreOverrideCursor();
            button->setEnabled(true);
        }
    };
    bool ok = false;
    QString error;
    {
        Restore restore { BtEsegui };
        try {
            ok = m_core.Execute(&error);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (!ok) {
        showError(error);
        return;
    }
    m_ran = true;
    if (m_core.HasOutputsToShow()) {
        QVariantMap inputs;
        inputs.insert(QStringLiteral("procedure"), QVariant::fromValue<void*>(m_core.StoredProc));
        plat::Ui::instance().runDialog(QStringLiteral("TShowParams"), inputs);
    }
}

void TFitsParamQV::ConfermaClick()
{
    readRows();
    showError(QString());
    BtConferma->setEnabled(false);
    QString error;
    bool ok = false;
    try {
        ok = m_core.Confirm(&error);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    BtConferma->setEnabled(true);
    if (!ok) {
        showError(error);
        return;
    }
    accept();
}
