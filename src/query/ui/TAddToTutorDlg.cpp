/*
 * Collects the kind, keys, driver, description and SQL text of a library example and hands them to
 * a core object that saves them. Both constructors call build for the controls; FormShow must
 * follow, since it gives the core its file and language and fills in the proposed values. On
 * confirmation the controls are copied back into the core's example and saved. A subclass can
 * supply the SQL through sqlText and place its own editor in the area build leaves free.
 */
#include "query/ui/TAddToTutorDlg.h"

#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/RadioGroup.h"
#include "query/core/TAddToTutorDlgCore.h"
#include "query/ui/TutorClassification.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using plat::txt;

TAddToTutorDlg::TAddToTutorDlg(const QString& sql, QWidget* parent)
    : QDialog(parent)
    , m_core(std::make_unique<TAddToTutorDlgCore>())
    , m_sql(sql)
{
    setObjectName(QStringLiteral("TAddToTutorDlg"));
    setWindowTitle(txt("TAddToTutorDlg_Caption", "Aggiungi al Tutor"));
    build();
    resize(597, 380);
}

TAddToTutorDlg::TAddToTutorDlg(QWidget* parent)
    : QDialog(parent)
    , m_core(std::make_unique<TAddToTutorDlgCore>())
{
    // m_sql stays empty here; the subclass sets the name, title and size and overrides sqlText.
    build();
}

TAddToTutorDlg::~TAddToTutorDlg() = default;

void TAddToTutorDlg::build()
{
    // TutorClassification creates the kind, keys and driver controls; the three public pointers
    // are aliases for them, and the layout below places them.
    m_classes = std::make_unique<TutorClassification>(this);
    DBRadioGroup1 = m_classes->Kind;
    DBEdit1 = m_classes->Keys;
    DBComboBox1 = m_classes->Driver;
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Button1 = new QPushButton(txt("TAddToTutorDlg_Button1", "Conferma"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(txt("TUTOR_Annulla", "Annulla"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* b : { Button1, Button2 })
        b->setAutoDefault(false);

    // Empty in the base dialog. A subclass fills it after build, and its stretch of 2 against 1
    // then gives the editor twice the description's share of spare height.
    m_editorArea = new QVBoxLayout;
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addWidget(DBRadioGroup1);
    root->addLayout(m_classes->Fields);
    root->addLayout(m_editorArea, 2);
    root->addWidget(new QLabel(txt("TAddToTutorDlg_Label1", "Descrizione"), this));
    root->addWidget(Memo1, 1);
    root->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TAddToTutorDlg::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

QString TAddToTutorDlg::sqlText() const
{
    return m_sql;
}

void TAddToTutorDlg::FormShow(const QString& file)
{
    // File and language are set before Open so that loading already sees them.
    m_core->File = file;
    m_core->Example.language = plat::Lang::languageNumber(plat::Lang::language());
    m_core->Open(m_sql);
    // Runs after Open, which works from the SQL text, so that the controls show the values the
    // core then holds.
    m_classes->SetValues(m_core->Example.tipo, m_core->Example.keys, m_core->Example.driver);
}

void TAddToTutorDlg::Button1Click()
{
    // A reference into the core: the assignments below change the very example that Confirm saves.
    SqlLibraryTable::Example& e = m_core->Example;
    e.tipo = m_classes->Tipo();
    e.keys = m_classes->KeysText();
    e.driver = m_classes->DriverText();
    e.description = Memo1->toPlainText();
    // A virtual call, so a subclass's editor text is taken here instead of m_sql.
    e.text = sqlText();
    try {
        m_core->Confirm();
    } catch (const plat::Error& err) {
        plat::Ui::instance().error(err.message());
        // Returning before accept keeps the window open, so the user can correct the input and
        // confirm again.
        return;
    }
    accept();
}
