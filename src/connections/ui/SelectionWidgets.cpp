/*
 * Adapts a Qt combo box to the ChoiceList interface and moves connection parameters between
 * "key=value" lines and widgets. ComboChoiceList keeps no copy of the entries: the combo holds
 * them, and the object adds only the change handler. The selection helpers work in both
 * directions, collecting lines from fields and memo, letting the user edit them in a grid, and
 * spreading them back over the widgets.
 */
#include "connections/ui/SelectionWidgets.h"

#include "endpoints/core/SelectionChoice.h"

#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

ComboChoiceList::ComboChoiceList(QComboBox* combo)
    : m_combo(combo)
{
    // Only the user's choice reaches the handler; the program's changes go through the
    // setters, which do not emit activated.
    QObject::connect(m_combo, &QComboBox::activated, m_combo, [this](int) {
        // The handler is empty until setOnChange is called. The connection lasts as long as the
        // combo, not as long as this object, so this object must exist for as long as the user can
        // operate the combo.
        if (m_handler)
            m_handler();
    });
}

QStringList ComboChoiceList::items() const
{
    QStringList all;
    for (int i = 0; i < m_combo->count(); ++i)
        all << m_combo->itemText(i);
    return all;
}

int ComboChoiceList::count() const
{
    return m_combo->count();
}

void ComboChoiceList::clear()
{
    m_combo->clear();
}

void ComboChoiceList::addItem(const QString& text)
{
    m_combo->addItem(text);
}

int ComboChoiceList::currentIndex() const
{
    return m_combo->currentIndex();
}

// An index out of range clears the choice instead of being ignored: with three entries, 2 selects
// the last one, while 3 and -5 both become -1.
void ComboChoiceList::setCurrentIndex(int index)
{
    m_combo->setCurrentIndex(index >= 0 && index < m_combo->count() ? index : -1);
}

// An editable combo can hold typed text while no entry is current; that text is not reported, so
// an index of -1 always goes with an empty string.
QString ComboChoiceList::currentText() const
{
    return m_combo->currentIndex() < 0 ? QString() : m_combo->currentText();
}

void ComboChoiceList::setDropDownList(bool listOnly)
{
    m_combo->setEditable(!listOnly);
}

void ComboChoiceList::setVisible(bool visible)
{
    m_combo->setVisible(visible);
}

void ComboChoiceList::setOnChange(ChangeEvent handler)
{
    m_handler = std::move(handler);
}

namespace selection {

namespace {

// Matches anywhere in the name and ignores case, so "Password", "AccessToken" and "KeyFile" all
// count as secret. A match too many only hides a value in the grid; the value itself is still
// kept.
bool isSecretKey(const QString& key)
{
    const QString k = key.toLower();
    for (const char* word : { "password", "pwd", "secret", "token", "key" })
        if (k.contains(QLatin1String(word)))
            return true;
    return false;
}

} // namespace

bool editParameterLines(QWidget* parent, const QString& caption, QStringList& lines)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("ConnEditor"));
    d.setWindowTitle(
        plat::Lang::tr(QStringLiteral("IDS_SDB4"), QStringLiteral("Parametri di configurazione")));
    d.setToolTip(caption);
    auto* grid = new QTableWidget(0, 2, &d);
    grid->setObjectName(QStringLiteral("ParamGrid"));
    grid->setHorizontalHeaderLabels({ plat::txt("SelectionWidgets_Nome", "Nome"),
        plat::txt("SelectionWidgets_Valore", "Valore") });
    grid->horizontalHeader()->setStretchLastSection(true);
    QStringList secretValues;
    auto addRow = [&](const QString& key, const QString& value) {
        const int r = grid->rowCount();
        grid->insertRow(r);
        grid->setItem(r, 0, new QTableWidgetItem(key));
        // A secret is never shown: its row says so and keeps the value unless retyped.
        const bool secret = isSecretKey(key) && !value.isEmpty();
        auto* item = new QTableWidgetItem(secret ? QString() : value);
        if (secret)
            item->setToolTip(QStringLiteral("********"));
        // The hidden value travels with the cell. For an ordinary row this stays empty, which lets
        // the user blank an ordinary value, while a secret cell left blank gets its old value back
        // on OK.
        item->setData(Qt::UserRole, secret ? value : QString());
        grid->setItem(r, 1, item);
    };
    for (const QString& line : lines) {
        // Only the first '=' separates: "Filter=a=b" gives the key "Filter" and the value "a=b". A
        // line without '=' becomes a key with an empty value and leaves the editor as "key=".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        addRow(eq < 0 ? line : line.left(eq), eq < 0 ? QString() : line.mid(eq + 1));
    }
    addRow(QString(), QString());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    buttons->button(QDialogButtonBox::Ok)->setText(plat::txt("QtUi_Ok", "OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(plat::txt("QtUi_Cancel", "Annulla"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    // Keeps one blank row at the end: with rows 0 to 2 filled and row 3 blank, typing a name in
    // row 3 adds row 4. Filling the new row fires this signal again, but its empty name stops the
    // recursion.
    QObject::connect(grid, &QTableWidget::cellChanged, &d, [grid, addRow](int row, int) {
        if (row == grid->rowCount() - 1 && grid->item(row, 0)
            && !grid->item(row, 0)->text().isEmpty())
            addRow(QString(), QString());
    });
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(grid);
    layout->addWidget(buttons);
    d.resize(460, 320);
    if (d.exec() != QDialog::Accepted)
        return false;
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r) {
        // Rows without a name are skipped, the blank last one among them, so clearing a name is
        // the way to delete a parameter.
        const QString key = grid->item(r, 0) ? grid->item(r, 0)->text().trimmed() : QString();
        if (key.isEmpty())
            continue;
        const QTableWidgetItem* v = grid->item(r, 1);
        QString value = v ? v->text() : QString();
        if (value.isEmpty() && v)
            value = v->data(Qt::UserRole).toString();
        out << key + QLatin1Char('=') + value;
    }
    // Assigned only after OK, so the caller's list is unchanged when the function returns false.
    lines = out;
    return true;
}

QStringList connectionFieldLines(
    const QLineEdit* database, const QLineEdit* user, const QLineEdit* password)
{
    QStringList lines;
    // An empty field yields no line at all, rather than a line with an empty value.
    if (!database->text().isEmpty())
        lines << QStringLiteral("Database=") + database->text();
    if (!user->text().isEmpty())
        lines << QStringLiteral("User_Name=") + user->text();
    if (!password->text().isEmpty())
        lines << QStringLiteral("Password=") + password->text();
    return lines;
}

QStringList memoLines(const QPlainTextEdit* memo)
{
    QStringList out;
    // Trimming serves the blank test only; a line that is kept retains its own spaces.
    for (const QString& l : memo->toPlainText().split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            out << l;
    return out;
}

void showConnectionLines(const QStringList& lines, QLineEdit* database, QLineEdit* user,
    QLineEdit* password, QPlainTextEdit* memo)
{
    const SplitParams s = splitParams(lines);
    // Emptied first because the memo is rebuilt from the remaining lines; without this each round
    // trip would append them again. The three fields are instead overwritten only when their flag
    // says the line was present.
    memo->clear();
    if (s.hasDatabase)
        database->setText(s.database);
    if (s.hasUser)
        user->setText(s.user);
    if (s.hasPassword)
        password->setText(s.password);
    for (const QString& line : s.other)
        memo->appendPlainText(line);
}

} // namespace selection
