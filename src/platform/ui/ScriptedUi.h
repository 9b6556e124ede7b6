#pragma once
// The user interface of tests: answers are queued in the order the questions will come,
// and every question and message is recorded. A question that was not expected (the queue
// is empty, or its head is an answer to another kind of question) is a failure: it is
// recorded in failures() and thrown as plat::Error, so a test sees it even when the code
// under test catches the exception.
//
// Messages (inform, warn, error) need no answer: they are recorded and never fail.
//
//   auto ui = std::make_unique<plat::ScriptedUi>();
//   ui->answerConfirm(plat::Ui::Answer::Yes).answerText("abc");
//   auto* script = ui.get();
//   auto previous = plat::Ui::install(std::move(ui));
//   ... code under test ...
//   EXPECT_TRUE(script->failures().isEmpty());
//   EXPECT_TRUE(script->allAnswered());

#include "Ui.h"

#include <QStringList>
#include <QVariant>

#include <deque>
#include <vector>

namespace plat {

class ScriptedUi : public Ui {
public:
    enum class Kind {
        Confirm,
        ConfirmCancel,
        Inform,
        Warn,
        Error,
        InputText,
        InputPassword,
        ChooseFile,
        ChooseFolder,
        Dialog
    };

    // One question or message as the code under test asked it.
    struct Question {
        Kind kind;
        QString title;
        QString text; // the text, prompt, file title or dialog name
        QVariant defaultValue; // the default answer or value the caller gave, when any
        FileRequest file; // ChooseFile only
        QVariantMap inputs; // Dialog only
    };

    // Answer to the next confirm (Yes/No) or confirmCancel (Yes/No/Cancel). Cancel for a
    // Yes/No question is a failure.
    ScriptedUi& answerConfirm(Answer answer);
    // Answer to the next inputText; nullopt cancels.
    ScriptedUi& answerText(std::optional<QString> text);
    ScriptedUi& answerPassword(std::optional<QString> password);
    // Answer to the next chooseFile / chooseFolder; empty cancels.
    ScriptedUi& answerFile(const QString& path);
    ScriptedUi& answerFolder(const QString& path);
    // Answer to the next chooseFiles (a chooseFile takes the first); empty cancels.
    ScriptedUi& answerFiles(const QStringList& paths);
    // Answer to the next runDialog, which must name `name`.
    ScriptedUi& answerDialog(const QString& name, DialogResult result);

    const std::vector<Question>& questions() const { return m_questions; }
    const QStringList& failures() const { return m_failures; }
    // True when every queued answer has been used.
    bool allAnswered() const { return m_answers.empty(); }
    qsizetype pendingAnswers() const { return qsizetype(m_answers.size()); }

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
    QString clipboardText() const override { return m_clipboard; }
    void setClipboardText(const QString& text) override { m_clipboard = text; }

    static QString kindName(Kind kind);

private:
    struct Scripted {
        Kind kind; // Confirm serves both confirm kinds
        QVariant value; // Answer as int, text, path
        bool cancelled = false;
        QString dialogName;
        DialogResult dialog;
    };

    // Records the question, then takes the next answer, which must be of `kind`.
    Scripted take(Question question, Kind kind);
    [[noreturn]] void fail(const QString& message);

    std::deque<Scripted> m_answers;
    std::vector<Question> m_questions;
    QStringList m_failures;
    QString m_clipboard;
};

// Installs a ScriptedUi for one scope (a test) and puts the previous instance back.
class ScopedScriptedUi {
public:
    ScopedScriptedUi()
    {
        auto ui = std::make_unique<ScriptedUi>();
        m_ui = ui.get();
        m_previous = Ui::install(std::move(ui));
    }
    ~ScopedScriptedUi() { Ui::install(std::move(m_previous)); }
    ScopedScriptedUi(const ScopedScriptedUi&) = delete;
    ScopedScriptedUi& operator=(const ScopedScriptedUi&) = delete;
    ScriptedUi& operator*() const { return *m_ui; }
    ScriptedUi* operator->() const { return m_ui; }

private:
    ScriptedUi* m_ui = nullptr;
    std::unique_ptr<Ui> m_previous;
};

} // namespace plat
