/*
 * Puts the core's questions, messages, text prompts and file choices on screen as modal Qt
 * dialogs, and each such call returns only when the user has closed the dialog. Confirmations go
 * through ask() and plain messages through show(), which share the button texts, the title
 * fallback and the choice of parent; the two text prompts share input(). Dialogs asked for by name
 * come from m_dialogs, the only state kept here, so a factory has to be registered before
 * runDialog() is called with its name.
 */
#include "QtUi.h"

#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace plat {

namespace {

// A splash screen goes away on its own schedule and would take a dialog parented to it
// along, while the dialog still runs: dialogs never take one as their parent.
QWidget* parentWidget()
{
    // An open modal dialog comes first, because it blocks the windows beneath it and the new
    // dialog has to sit on top of it.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    QWidget* active = QApplication::activeWindow();
    if (active && active->windowType() == Qt::SplashScreen)
        return nullptr;
    return active;
}

QString titleOr(const QString& title)
{
    return title.isEmpty() ? QApplication::applicationDisplayName() : title;
}

QMessageBox::StandardButton buttonOf(Ui::Answer answer)
{
    switch (answer) {
    case Ui::Answer::Yes:
        return QMessageBox::Yes;
    case Ui::Answer::No:
        return QMessageBox::No;
    case Ui::Answer::Cancel:
        return QMessageBox::Cancel;
    }
    // Reached only for a value outside the enum; ask() then finds no such button and sets no
    // default.
    return QMessageBox::NoButton;
}

// Everything except Yes and No counts as Cancel, also a result that belongs to no button.
// confirm() makes No its escape button, so closing its box gives No and not Cancel.
Ui::Answer answerOf(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return Ui::Answer::Yes;
    case QMessageBox::No:
        return Ui::Answer::No;
    default:
        return Ui::Answer::Cancel;
    }
}

// The buttons speak the interface's language: Qt's own words would stay English.
void nameButtons(QMessageBox& box)
{
    const struct {
        QMessageBox::StandardButton button;
        QString text;
    } names[] = {
        { QMessageBox::Yes, txt("QtUi_Yes", "Sì") },
        { QMessageBox::No, txt("QtUi_No", "No") },
        { QMessageBox::Cancel, txt("QtUi_Cancel", "Annulla") },
        { QMessageBox::Ok, txt("QtUi_Ok", "OK") },
    };
    // box.button() gives null for a button the box does not have, so one table serves every
    // combination of buttons.
    for (const auto& n : names)
        if (QAbstractButton* b = box.button(n.button))
            b->setText(n.text);
}

Ui::Answer ask(QMessageBox::StandardButtons buttons, QMessageBox::StandardButton escape,
    const QString& text, Ui::Answer defaultAnswer, const QString& title)
{
    QMessageBox box(QMessageBox::Question, titleOr(title), text, buttons, parentWidget());
    nameButtons(box);
    const QMessageBox::StandardButton def = buttonOf(defaultAnswer);
    // The default may name a button this box lacks, such as Cancel passed to confirm(); no default
    // is set here then and Qt picks one.
    if (buttons.testFlag(def))
        box.setDefaultButton(def);
    // Escape and the window's close button answer as this button: No for confirm(), Cancel for
    // confirmCancel().
    box.setEscapeButton(escape);
    return answerOf(box.exec());
}

void show(QMessageBox::Icon icon, const QString& text, const QString& title)
{
    QMessageBox box(icon, titleOr(title), text, QMessageBox::Ok, parentWidget());
    nameButtons(box);
    box.exec();
}

// Cancelling gives nullopt, while OK on an empty field gives an empty string, so a caller can tell
// the two apart.
std::optional<QString> input(const QString& prompt, const QString& defaultValue,
    const QString& title, QLineEdit::EchoMode echo)
{
    QInputDialog dialog(parentWidget());
    dialog.setWindowTitle(titleOr(title));
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(echo);
    dialog.setTextValue(defaultValue);
    dialog.setOkButtonText(txt("QtUi_Ok", "OK"));
    dialog.setCancelButtonText(txt("QtUi_Cancel", "Annulla"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace

// Long work of the core shows its progress and Cancel in a window once the program runs with
// windows.
QtUi::QtUi()
{
    installLongTaskWindow();
}

QtUi::~QtUi() = default;

void QtUi::registerDialog(const QString& name, DialogFactory factory)
{
    // Registering a name again replaces its earlier factory.
    m_dialogs.insert(name, std::move(factory));
}

bool QtUi::hasDialog(const QString& name) const
{
    return m_dialogs.contains(name);
}

Ui::Answer QtUi::confirm(const QString& text, Answer defaultAnswer, const QString& title)
{
    return ask(QMessageBox::Yes | QMessageBox::No, QMessageBox::No, text, defaultAnswer, title);
}

Ui::Answer QtUi::confirmCancel(const QString& text, Answer defaultAnswer, const QString& title)
{
    return ask(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel, text,
        defaultAnswer, title);
}

void QtUi::inform(const QString& text, const QString& title)
{
    show(QMessageBox::Information, text, title);
}

void QtUi::warn(const QString& text, const QString& title)
{
    show(QMessageBox::Warning, text, title);
}

void QtUi::error(const QString& text, const QString& title)
{
    show(QMessageBox::Critical, text, title);
}

std::optional<QString> QtUi::inputText(
    const QString& prompt, const QString& defaultValue, const QString& title)
{
    return input(prompt, defaultValue, title, QLineEdit::Normal);
}

std::optional<QString> QtUi::inputPassword(
    const QString& prompt, const QString& defaultValue, const QString& title)
{
    return input(prompt, defaultValue, title, QLineEdit::Password);
}

// An empty string means that the user cancelled.
QString QtUi::chooseFile(const FileRequest& request)
{
    QFileDialog dialog(parentWidget(), request.title, request.folder, Ui::qtFilter(request.filter));
    dialog.setAcceptMode(
        request.mode == FileMode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a name that does not exist yet; opening insists on an existing file.
    dialog.setFileMode(
        request.mode == FileMode::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Qt adds this suffix to a name typed without one: with "csv", "list" comes back as
    // "list.csv".
    if (!request.defaultExt.isEmpty())
        dialog.setDefaultSuffix(request.defaultExt);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// Always opens existing files, whatever request.mode says; the list is empty when the user
// cancels.
QStringList QtUi::chooseFiles(const FileRequest& request)
{
    QFileDialog dialog(parentWidget(), request.title, request.folder, Ui::qtFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString QtUi::chooseFolder(const QString& title, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(parentWidget(), title, startFolder);
}

// The parent is looked up at the moment of the call, so the dialog opens over whatever is active
// then. An unknown name throws before anything is shown; hasDialog() lets a caller ask first.
Ui::DialogResult QtUi::runDialog(const QString& name, const QVariantMap& inputs)
{
    const auto it = m_dialogs.constFind(name);
    if (it == m_dialogs.constEnd())
        throw Error(QStringLiteral("no dialog is registered as \"%1\"").arg(name));
    return it.value()(inputs, parentWidget());
}

QString QtUi::clipboardText() const
{
    return QGuiApplication::clipboard()->text();
}

void QtUi::setClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

} // namespace plat
