#pragma once
// The Ui port on Qt Widgets: message boxes, input dialogs and file dialogs, parented to the
// active window. The program installs it at start; the service never links it.
//
// Dialogs that core code asks for by name are factories that the windows register; a name
// nobody registered is a programming error and throws plat::Error.

#include "platform/ui/Ui.h"

#include <QHash>

#include <functional>

class QWidget;

namespace plat {

// Makes long work of the core (LongTask) show its progress window with Cancel; QtUi's
// constructor calls it.
void installLongTaskWindow();

class QtUi : public Ui {
public:
    // Shows the dialog modally over `parent` and returns what it produced.
    using DialogFactory = std::function<DialogResult(const QVariantMap& inputs, QWidget* parent)>;

    QtUi();
    ~QtUi() override;

    void registerDialog(const QString& name, DialogFactory factory);
    bool hasDialog(const QString& name) const;

    Answer confirm(
        const QString& text, Answer defaultAnswer = Answer::No, const QString& title = {}) override;
    Answer confirmCancel(const QString& text, Answer defaultAnswer = Answer::Cancel,
        const QString& title = {}) override;
    void inform(const QString& text, const QString& title = {}) override;
    void warn(const QString& text, const QString& title = {}) override;
    void error(const QString& text, const QString& title = {}) override;
    std::optional<QString> inputText(const QString& prompt, const QString& defaultValue = {},
        const QString& title = {}) override;
    std::optional<QString> inputPassword(const QString& prompt, const QString& defaultValue = {},
        const QString& title = {}) override;
    QString chooseFile(const FileRequest& request) override;
    QStringList chooseFiles(const FileRequest& request) override;
    QString chooseFolder(const QString& title, const QString& startFolder = {}) override;
    DialogResult runDialog(const QString& name, const QVariantMap& inputs = {}) override;
    QString clipboardText() const override;
    void setClipboardText(const QString& text) override;

private:
    QHash<QString, DialogFactory> m_dialogs;
};

} // namespace plat
