/*
 * Lets the user draw up a record layout in a grid, try it on a text file and save it to disk. Rows
 * enter the layout table one at a time through AddRow or in bulk from a pasted list through
 * Button3Click, and both end in appendLayoutRows. Saving and testing first post the pending grid
 * edit and build a throwaway table from the rows, so a bad layout stops them before a file is
 * asked for. The test fills a second table, shown in a grid below the tabs. Errors of the
 * plat::Error kind are shown in the handlers that catch them, and the dialog stays open.
 */
#include "dbobjects/ui/TNewTable_dlgSK.h"

#include "dbobjects/ui/FieldRowsGrid.h"

#include "dbobjects/core/RecordLayoutCore.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

// The layout table gets its columns first, because the field lookups and the grid built afterwards
// depend on them. The fields page is added before the list page, and Button3Click relies on that
// order when it returns to tab 0.
TNewTable_dlgSK::TNewTable_dlgSK(QWidget* parent)
    : QDialog(parent)
    , m_layout(std::make_unique<plat::MemTable>())
    , m_scratch(std::make_unique<plat::MemTable>())
{
    setObjectName(QStringLiteral("NewTable_dlgSK"));
    setWindowTitle(plat::txt("TNewTable_dlgSK_Caption", "Nuova tabella schema"));
    dbobjects::createLayoutTable(*m_layout);
    // The type column is hidden, so the user cannot fill it in; a row inserted straight into the
    // table takes its type from here. AddRow passes the same 24 explicitly.
    m_layout->AfterInsert
        = [](plat::DataSet& ds) { ds.FieldByName(QStringLiteral("IDTIPO"))->setAsInteger(24); };
    m_layout->FieldByName(QStringLiteral("IDTIPO"))->setVisible(false);
    // The layout's columns are the dialog's own: their headers are words of the interface.
    m_layout->FieldByName(QStringLiteral("Nome"))
        ->setDisplayLabel(plat::txt("TNewTable_dlg_ColNome", "Nome"));
    m_layout->FieldByName(QStringLiteral("Size"))
        ->setDisplayLabel(plat::txt("TNewTable_dlg_ColSize", "Size/scale"));
    m_layout->FieldByName(QStringLiteral("Precision"))
        ->setDisplayLabel(plat::txt("TNewTable_dlg_ColPrecision", "Precision"));

    PageControl1 = new QTabWidget(this);
    auto* fieldsPage = new QWidget(PageControl1);
    DBGrid1 = fieldrows::makeGrid(fieldsPage, m_layout.get(), this, m_layoutModel);
    fieldrows::fitHeaders(DBGrid1);
    auto* add = new QPushButton(plat::txt("TNewTable_dlg_AddRow", "Nuovo campo"), fieldsPage);
    add->setObjectName(QStringLiteral("AddRow"));
    auto* del = new QPushButton(plat::txt("TNewTable_dlg_DelRow", "Elimina campo"), fieldsPage);
    del->setObjectName(QStringLiteral("DeleteRow"));
    connect(add, &QPushButton::clicked, this, &TNewTable_dlgSK::AddRow);
    connect(del, &QPushButton::clicked, this, &TNewTable_dlgSK::DeleteRow);
    auto* rowButtons = new QVBoxLayout;
    rowButtons->addWidget(add);
    rowButtons->addWidget(del);
    rowButtons->addStretch(1);
    auto* fieldsLayout = new QHBoxLayout(fieldsPage);
    fieldsLayout->addWidget(DBGrid1, 1);
    fieldsLayout->addLayout(rowButtons);
    PageControl1->addTab(fieldsPage, plat::txt("TNewTable_dlgSK_PageFields", "Campi schema"));

    auto* listPage = new QWidget(PageControl1);
    // This call sets the four member pointers, so it must come before the lines that configure
    // them and place them in the grid layout.
    fieldrows::makeListInputs(listPage, Memo1, ComboBox1, CheckBox1, Edit2);
    // Index 1 is the choice that Button3Click reads as "the list carries sizes".
    ComboBox1->setCurrentIndex(1);
    CheckBox2 = new QCheckBox(plat::txt("TNewTable_dlg_Reset", "Reset nuova tabella"), listPage);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setChecked(true);
    Edit1 = new QLineEdit(QStringLiteral("255"), listPage);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Button3 = new QPushButton(plat::txt("TNewTable_dlg_MakeFields", "Crea campi"), listPage);
    Button3->setObjectName(QStringLiteral("Button3"));
    connect(Button3, &QPushButton::clicked, this, &TNewTable_dlgSK::Button3Click);
    auto* options = new QGridLayout;
    options->addWidget(ComboBox1, 0, 0, 1, 2);
    options->addWidget(CheckBox1, 1, 0, 1, 2);
    options->addWidget(
        new QLabel(plat::txt("TNewTable_dlg_OtherSep", "Altro separatore"), listPage), 2, 0);
    options->addWidget(Edit2, 2, 1);
    options->addWidget(CheckBox2, 3, 0, 1, 2);
    options->addWidget(
        new QLabel(plat::txt("TNewTable_dlg_DefaultSize", "Default Size string"), listPage), 4, 0);
    options->addWidget(Edit1, 4, 1);
    options->addWidget(Button3, 5, 0, 1, 2);
    options->setRowStretch(6, 1);
    auto* listLayout = new QHBoxLayout(listPage);
    listLayout->addWidget(Memo1, 1);
    listLayout->addLayout(options);
    PageControl1->addTab(listPage, plat::txt("TNewTable_dlg_PageList", "Crea da lista"));

    DBGrid3 = new QTableView(this);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    m_scratchModel = new plat::DataSetModel(m_scratch.get(), this);
    DBGrid3->setModel(m_scratchModel);
    DBGrid3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Stays hidden until a test has filled its table; see Button5Click.
    DBGrid3->setVisible(false);

    Button1 = new QPushButton(plat::txt("TNewTable_dlgSK_Save", "Salva Tracciato"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button5 = new QPushButton(
        plat::txt("TNewTable_dlgSK_Test", "Test tracciato (apri file txt)"), this);
    Button5->setObjectName(QStringLiteral("Button5"));
    Button2 = new QPushButton(plat::txt("TNewTable_dlg_Cancel", "Annulla"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, &TNewTable_dlgSK::Button1Click);
    connect(Button5, &QPushButton::clicked, this, &TNewTable_dlgSK::Button5Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Button5);
    bottom->addStretch(1);
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 2);
    layout->addWidget(DBGrid3, 1);
    layout->addLayout(bottom);
    resize(720, 480);
}

TNewTable_dlgSK::~TNewTable_dlgSK()
{
    // The tables are members and die before the QDialog base deletes its child objects, the
    // scratch model among them. Detaching the tables first keeps a model from reaching a table
    // that is already gone.
    m_layoutModel->setDataSet(nullptr);
    m_scratchModel->setDataSet(nullptr);
}

// Callers give up when this returns false, so a row still being edited is never left out of what
// they go on to do.
bool TNewTable_dlgSK::postLayout()
{
    return fieldrows::postPending(*m_layout);
}

void TNewTable_dlgSK::AddRow()
{
    if (!postLayout())
        return;
    bool ok = false;
    const int size = Edit1->text().trimmed().toInt(&ok);
    // The name comes from the row count and the size from the default size box. With two rows and
    // "80" in the box the new row is FIELD3 with size 80; with "abc", "0" or an empty box the size
    // is 255.
    dbobjects::appendLayoutRows(*m_layout,
        { { QStringLiteral("FIELD%1").arg(m_layout->RecordCount() + 1), 24,
            ok && size > 0 ? size : 255, 0 } });
    // Rows count from 0 in the model, so the appended row is at RecordCount() - 1.
    DBGrid1->setCurrentIndex(m_layoutModel->index(m_layout->RecordCount() - 1, 0));
}

void TNewTable_dlgSK::DeleteRow()
{
    fieldrows::deleteCurrentRow(DBGrid1, *m_layout);
}

// Returns true only when the layout was written and the dialog accepted. An empty layout, a
// cancelled file choice or an error returns false and leaves the dialog open with its rows.
bool TNewTable_dlgSK::Button1Click()
{
    if (!postLayout())
        return false;
    if (m_layout->IsEmpty()) {
        plat::Ui::instance().inform(plat::txt("TNewTable_dlgSK_Empty", "Tabella tracciato vuota"));
        return false;
    }
    try {
        // A layout that cannot become a table is told before a file is asked for.
        plat::MemTable check;
        dbobjects::buildLayoutScratch(dbobjects::layoutRows(*m_layout), false, check);
        plat::Ui::FileRequest r;
        r.mode = plat::Ui::FileMode::Save;
        r.defaultExt = QStringLiteral("trc");
        r.filter = QStringLiteral("Tracciato|*.trc");
        // The importer's path is offered as the starting folder only if it is an existing
        // directory; otherwise the request keeps its default folder.
        if (Importer && QFileInfo(Importer->PathDatabase).isDir())
            r.folder = Importer->PathDatabase;
        const QString file = plat::Ui::instance().chooseFile(r);
        if (file.isEmpty())
            return false;
        dbobjects::saveRecordLayout(*m_layout, file);
        // Set after the save, so a save that throws leaves the importer pointing at its previous
        // layout file.
        if (Importer)
            Importer->FileTracciato = file;
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return false;
    }
    accept();
    return true;
}

void TNewTable_dlgSK::Button5Click()
{
    if (!postLayout())
        return;
    try {
        const std::vector<dbobjects::LayoutRow> rows = dbobjects::layoutRows(*m_layout);
        plat::MemTable check;
        // The check table is discarded; the call matters for the error it can raise before the
        // user picks a file.
        dbobjects::buildLayoutScratch(rows, true, check);
        const QString file = plat::Ui::instance().chooseFile({});
        if (file.isEmpty())
            return;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            throw plat::FileError(file, f.errorString());
        // The CR LF pair comes first in the pattern so that it counts as one break; tried after
        // the single characters, it would give an extra empty line between records.
        QStringList lines
            = plat::decodeText(f.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        // A final line break leaves one empty piece, which is not a record: "A\r\nB\r\n" splits
        // into "A", "B" and "", and two lines remain. Only one piece is dropped, so further blank
        // lines at the end are kept.
        if (!lines.isEmpty() && lines.constLast().isEmpty())
            lines.removeLast();
        dbobjects::fillLayoutTest(rows, lines, *m_scratch);
        DBGrid3->setVisible(true);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

void TNewTable_dlgSK::Button3Click()
{
    dbobjects::FieldListFormat f;
    f.withSize = ComboBox1->currentIndex() == 1;
    f.tabSeparated = CheckBox1->isChecked();
    f.separators = Edit2->text();
    bool ok = false;
    const int size = Edit1->text().trimmed().toInt(&ok);
    // Text that is not a whole number above zero falls back to 255, as in AddRow: "12x" and "-5"
    // both give 255.
    f.defaultSize = ok && size > 0 ? size : 255;
    try {
        const std::vector<dbobjects::LayoutRow> rows
            = dbobjects::layoutRowsFromList(Memo1->toPlainText().split(u'\n'), f);
        // The list is parsed before the table is emptied, so a list that raises an error leaves
        // the existing rows in place. Unticked, the new rows are added after the existing ones.
        if (CheckBox2->isChecked())
            m_layout->EmptyDataSet();
        dbobjects::appendLayoutRows(*m_layout, rows);
        PageControl1->setCurrentIndex(0);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}
