#pragma once
// The user interface of runs nobody watches (the scheduler service, command-line runs):
// every question is answered with the default the caller gave, nothing blocks, and every
// message and question goes to a log sink (the run log; qInfo until one is set).
// Passwords, typed or proposed, never reach the log, nor does the value of a text input whose
// prompt or title names a password, pwd, secret, token or key.
//
// Defaults: confirm answers its default; inputText and inputPassword return their default
// value; a file or folder question is cancelled (a headless run never guesses a file);
// runDialog uses the handler registered for the name, else answers "not accepted".

#include "Ui.h"

#include <QHash>

#include <functional>

namespace plat {

class HeadlessUi : public Ui {
public:
    using LogSink = std::function<void(const QString& line)>;
    using DialogHandler = std::function<DialogResult(const QVariantMap& inputs)>;

    explicit HeadlessUi(LogSink sink = {});

    void setLogSink(LogSink sink);
    // Answers the dialog `name` without a window (e.g. project variables from their defaults).
    void setDialogHandler(const QString& name, DialogHandler handler);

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
    QString chooseFolder(const QString& title, const QString& startFolder = {}) override;
    DialogResult runDialog(const QString& name, const QVariantMap& inputs = {}) override;
    QString clipboardText() const override { return m_clipboard; }
    void setClipboardText(const QString& text) override { m_clipboard = text; }

private:
    void log(const QString& kind, const QString& title, const QString& text,
        const QString& outcome = {});

    LogSink m_sink;
    QHash<QString, DialogHandler> m_dialogs;
    QString m_clipboard;
};

} // namespace plat
