/*
 * Lets the user edit a list of name=value lines as a two-column grid. The constructor splits each
 * line and passes the parts to addRow, which the add button also uses for a blank row; lines()
 * joins the rows back into text. The dialog applies nothing itself: its result is what lines()
 * reads from the grid at the time of the call.
 */
#include "sql/ui/TConnDefEditor.h"

#include "platform/ui/LangText.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TConnDefEditor::TConnDefEditor(const QStringList& lines, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TConnDefEditor"));
    setWindowTitle(plat::txt("IDS_TR06", "Crea database"));
    auto* l = new QVBoxLayout(this);
    Grid = new QTableWidget(0, 2, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels(
        { plat::txt("CDE_Name", "Parametro"), plat::txt("CDE_Value", "Valore") });
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->verticalHeader()->hide();
    l->addWidget(Grid, 1);
    for (const QString& line : lines) {
        // The first equals sign divides the line, so a value may hold more of them: "Options=a=b"
        // gives the name Options and the value a=b. A line without one becomes a name with an
        // empty value.
        const qsizetype eq = line.indexOf(u'=');
        addRow(eq < 0 ? line : line.left(eq), eq < 0 ? QString() : line.mid(eq + 1));
    }
    auto* row = new QHBoxLayout;
    auto* add = new QPushButton(plat::txt("CDE_Add", "Aggiungi parametro"), this);
    auto* remove = new QPushButton(plat::txt("CDE_Remove", "Togli parametro"), this);
    add->setObjectName(QStringLiteral("BtnAdd"));
    remove->setObjectName(QStringLiteral("BtnRemove"));
    row->addWidget(add);
    row->addWidget(remove);
    row->addStretch();
    l->addLayout(row);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The standard buttons in the interface's language, as the message boxes have them.
    box->button(QDialogButtonBox::Ok)->setText(plat::txt("QtUi_Ok", "OK"));
    box->button(QDialogButtonBox::Cancel)->setText(plat::txt("QtUi_Cancel", "Annulla"));
    l->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, [this] { addRow(); });
    connect(remove, &QPushButton::clicked, this, [this] {
        // With no current cell currentRow is -1 and nothing is removed.
        if (Grid->currentRow() >= 0)
            Grid->removeRow(Grid->currentRow());
    });
    resize(520, 360);
}

void TConnDefEditor::addRow(const QString& name, const QString& value)
{
    const int r = Grid->rowCount();
    Grid->insertRow(r);
    Grid->setItem(r, 0, new QTableWidgetItem(name));
    // A password, whatever the letter case of its name, is shown in a masked QLineEdit set into
    // the cell. Column 1 gets no item then, so lines() has to look for the widget first.
    if (name.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0) {
        auto* edit = new QLineEdit(value, Grid);
        edit->setEchoMode(QLineEdit::Password);
        Grid->setCellWidget(r, 1, edit);
    } else {
        Grid->setItem(r, 1, new QTableWidgetItem(value));
    }
}

QStringList TConnDefEditor::lines() const
{
    QStringList out;
    for (int r = 0; r < Grid->rowCount(); ++r) {
        const QTableWidgetItem* n = Grid->item(r, 0);
        // A row without a name is left out, such as one added and never filled in. Names are
        // trimmed while values keep their spaces, and a line that came in as "Pooled" goes out as
        // "Pooled=".
        const QString name = n ? n->text().trimmed() : QString();
        if (name.isEmpty())
            continue;
        QString value;
        if (const auto* edit = qobject_cast<const QLineEdit*>(Grid->cellWidget(r, 1)))
            value = edit->text();
        else if (const QTableWidgetItem* v = Grid->item(r, 1))
            value = v->text();
        out << name + u'=' + value;
    }
    return out;
}
