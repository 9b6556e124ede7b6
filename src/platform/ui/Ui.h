#pragma once
// The port through which core code asks the user something or tells the user something.
// Core code never opens a window itself: it calls Ui::instance(). The program installs the
// Qt implementation (QtUi), the scheduler service and unattended runs keep the headless one
// (HeadlessUi: answers with the caller's default, logs, never blocks), and tests install a
// scripted one (ScriptedUi). A dialog that core code needs (a re-selection, a parameter
// prompt) is asked for by name through runDialog(), so that a headless run can answer it or
// fail clearly instead of hanging.
//
// The current instance is process-wide and meant to be used from the main thread.

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace plat {

class Ui {
public:
    enum class Answer { Yes, No, Cancel };

    enum class FileMode { Open, Save };

    // What a file question shows. `filter` is either Qt's form ("Text (*.txt *.csv);;All (*)")
    // or the run-time library's ("Text|*.txt;*.csv|All|*.*"), see qtFilter().
    struct FileRequest {
        FileMode mode = FileMode::Open;
        QString title;
        QString folder; // the folder shown first; empty: the implementation's choice
        QString fileName; // the name proposed (save) or selected (open)
        QString filter;
        QString defaultExt; // without dot; added to a saved name that has none
    };

    // Outcome of a dialog run by name: whether the user accepted it, and what it returned.
    struct DialogResult {
        bool accepted = false;
        QVariantMap outputs;
    };

    virtual ~Ui();

    // A Yes/No question; `defaultAnswer` is the focused button and what a headless run
    // answers. Returns Yes or No.
    virtual Answer confirm(
        const QString& text, Answer defaultAnswer = Answer::No, const QString& title = {})
        = 0;
    // A Yes/No/Cancel question; closing the box is Cancel.
    virtual Answer confirmCancel(
        const QString& text, Answer defaultAnswer = Answer::Cancel, const QString& title = {})
        = 0;

    virtual void inform(const QString& text, const QString& title = {}) = 0;
    virtual void warn(const QString& text, const QString& title = {}) = 0;
    virtual void error(const QString& text, const QString& title = {}) = 0;

    // A line of text; nullopt when the user cancels.
    virtual std::optional<QString> inputText(
        const QString& prompt, const QString& defaultValue = {}, const QString& title = {})
        = 0;
    // As inputText with the typed characters hidden. The answer (and the default, which may
    // be a stored password) is never logged.
    virtual std::optional<QString> inputPassword(
        const QString& prompt, const QString& defaultValue = {}, const QString& title = {})
        = 0;

    // The chosen file's path; empty when the user cancels.
    virtual QString chooseFile(const FileRequest& request) = 0;
    // Existing files to open, several at once, in the order chosen; empty when the user
    // cancels. An implementation that offers only one file answers with that one.
    virtual QStringList chooseFiles(const FileRequest& request);
    // The chosen folder's path; empty when the user cancels.
    virtual QString chooseFolder(const QString& title, const QString& startFolder = {}) = 0;

    // Runs the dialog registered under `name` with its inputs. An implementation that has no
    // such dialog fails clearly (QtUi and ScriptedUi throw plat::Error; HeadlessUi answers
    // "not accepted" unless a handler was given to it).
    virtual DialogResult runDialog(const QString& name, const QVariantMap& inputs = {}) = 0;

    // The clipboard's plain text; empty when it holds none. Headless and scripted runs keep
    // an in-memory text of their own, so copying and pasting work without a display.
    virtual QString clipboardText() const = 0;
    virtual void setClipboardText(const QString& text) = 0;

    // The current instance; a HeadlessUi until another is installed.
    static Ui& instance();
    // Makes `ui` the current instance and returns the previous one (empty when it was the
    // built-in headless default), so that a caller can put it back. A null `ui` restores the
    // headless default.
    static std::unique_ptr<Ui> install(std::unique_ptr<Ui> ui);

    // Converts a filter of the run-time library's form ("Desc|*.a;*.b|Desc2|*.c") to Qt's
    // ("Desc (*.a *.b);;Desc2 (*.c)"). A filter without "|" is returned as it is. A trailing
    // pattern without description is shown under its own pattern; "*.*" becomes "*". The
    // words of a description the program uses for its own kinds of file ("Progetto",
    // "Text files") are shown in the interface's language; the patterns stay as written.
    static QString qtFilter(const QString& filter);

    // The name of an answer for logs and messages: "Yes", "No", "Cancel".
    static QString answerName(Answer answer);

    // Opens a file the program has just written in the desktop's program for it; when no
    // program takes it, a warning says that the file was saved and where. False then.
    static bool openWrittenFile(const QString& file);
};

} // namespace plat
