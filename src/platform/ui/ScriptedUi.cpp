/*
 * Plays back a script of answers to the code under test. The answer methods append to one queue
 * and return the object so calls can be chained; each question passes through take(), which
 * records it, checks the kind of the answer at the head and removes that answer. The question
 * methods then turn the stored variant back into their own return type. Messages are only added to
 * the record and leave the queue alone, so their place among the questions does not matter to the
 * script.
 */
#include "ScriptedUi.h"

#include "platform/rtl/Error.h"

namespace plat {

ScriptedUi& ScriptedUi::answerConfirm(Answer answer)
{
    // The answer travels as an int inside the variant; confirm and confirmCancel cast it back to
    // Answer.
    m_answers.push_back(Scripted { Kind::Confirm, int(answer), false, {}, {} });
    return *this;
}

// Cancelling is kept in a flag of its own because an empty text is a valid answer: answerText("")
// later yields an empty string, answerText(nullopt) yields nullopt, and both store the same empty
// value.
ScriptedUi& ScriptedUi::answerText(std::optional<QString> text)
{
    m_answers.push_back(
        Scripted { Kind::InputText, text.value_or(QString()), !text.has_value(), {}, {} });
    return *this;
}

ScriptedUi& ScriptedUi::answerPassword(std::optional<QString> password)
{
    m_answers.push_back(Scripted {
        Kind::InputPassword, password.value_or(QString()), !password.has_value(), {}, {} });
    return *this;
}

ScriptedUi& ScriptedUi::answerFile(const QString& path)
{
    m_answers.push_back(Scripted { Kind::ChooseFile, path, false, {}, {} });
    return *this;
}

// Queued under the same kind as a single path, so chooseFile and chooseFiles can each take either
// form; they tell the two apart by the type held in the variant.
ScriptedUi& ScriptedUi::answerFiles(const QStringList& paths)
{
    m_answers.push_back(Scripted { Kind::ChooseFile, paths, false, {}, {} });
    return *this;
}

ScriptedUi& ScriptedUi::answerFolder(const QString& path)
{
    m_answers.push_back(Scripted { Kind::ChooseFolder, path, false, {}, {} });
    return *this;
}

// The result sits in its own member and the value stays empty; the name is kept for runDialog to
// compare.
ScriptedUi& ScriptedUi::answerDialog(const QString& name, DialogResult result)
{
    m_answers.push_back(Scripted { Kind::Dialog, {}, false, name, std::move(result) });
    return *this;
}

QString ScriptedUi::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Confirm:
        return QStringLiteral("confirm");
    case Kind::ConfirmCancel:
        return QStringLiteral("confirmCancel");
    case Kind::Inform:
        return QStringLiteral("inform");
    case Kind::Warn:
        return QStringLiteral("warn");
    case Kind::Error:
        return QStringLiteral("error");
    case Kind::InputText:
        return QStringLiteral("inputText");
    case Kind::InputPassword:
        return QStringLiteral("inputPassword");
    case Kind::ChooseFile:
        return QStringLiteral("chooseFile");
    case Kind::ChooseFolder:
        return QStringLiteral("chooseFolder");
    case Kind::Dialog:
        return QStringLiteral("runDialog");
    }
    return {};
}

void ScriptedUi::fail(const QString& message)
{
    m_failures << message;
    throw Error(message);
}

// The question enters the record before any check, so an unexpected one shows up in questions()
// too. When the kinds differ the answer stays at the head of the queue, and a later question of
// the right kind can still take it.
ScriptedUi::Scripted ScriptedUi::take(Question question, Kind kind)
{
    // Built before the question is moved into the record, since its text cannot be relied on after
    // that.
    const QString asked
        = kindName(question.kind) + QStringLiteral(" \"") + question.text + QLatin1Char('"');
    m_questions.push_back(std::move(question));
    if (m_answers.empty())
        fail(QStringLiteral("unexpected question: ") + asked);
    if (m_answers.front().kind != kind)
        fail(QStringLiteral("unexpected question: ") + asked
            + QStringLiteral(", the next answer is for ") + kindName(m_answers.front().kind));
    Scripted answer = std::move(m_answers.front());
    m_answers.pop_front();
    return answer;
}

Ui::Answer ScriptedUi::confirm(const QString& text, Answer defaultAnswer, const QString& title)
{
    const Scripted s
        = take(Question { Kind::Confirm, title, text, int(defaultAnswer), {}, {} }, Kind::Confirm);
    const auto answer = Answer(s.value.toInt());
    // Tested only after take() has removed the answer, so a scripted Cancel is used up even though
    // the call fails.
    if (answer == Answer::Cancel)
        fail(
            QStringLiteral("Cancel scripted for the yes/no question \"") + text + QLatin1Char('"'));
    return answer;
}

Ui::Answer ScriptedUi::confirmCancel(
    const QString& text, Answer defaultAnswer, const QString& title)
{
    // Recorded as ConfirmCancel but answered from the Confirm kind, since answerConfirm serves
    // both questions; here Cancel is a valid answer.
    const Scripted s = take(
        Question { Kind::ConfirmCancel, title, text, int(defaultAnswer), {}, {} }, Kind::Confirm);
    return Answer(s.value.toInt());
}

void ScriptedUi::inform(const QString& text, const QString& title)
{
    m_questions.push_back(Question { Kind::Inform, title, text, {}, {}, {} });
}

void ScriptedUi::warn(const QString& text, const QString& title)
{
    m_questions.push_back(Question { Kind::Warn, title, text, {}, {}, {} });
}

void ScriptedUi::error(const QString& text, const QString& title)
{
    m_questions.push_back(Question { Kind::Error, title, text, {}, {}, {} });
}

std::optional<QString> ScriptedUi::inputText(
    const QString& prompt, const QString& defaultValue, const QString& title)
{
    const Scripted s
        = take(Question { Kind::InputText, title, prompt, defaultValue, {}, {} }, Kind::InputText);
    // The flag decides, not the value, which is an empty string both for a cancel and for an empty
    // answer.
    if (s.cancelled)
        return std::nullopt;
    return s.value.toString();
}

std::optional<QString> ScriptedUi::inputPassword(
    const QString& prompt, const QString& defaultValue, const QString& title)
{
    const Scripted s = take(
        Question { Kind::InputPassword, title, prompt, defaultValue, {}, {} }, Kind::InputPassword);
    if (s.cancelled)
        return std::nullopt;
    return s.value.toString();
}

QString ScriptedUi::chooseFile(const FileRequest& request)
{
    const QVariant value = take(
        Question { Kind::ChooseFile, request.title, request.title, request.fileName, request, {} },
        Kind::ChooseFile)
                               .value;
    // A list gives its first path, and an empty list gives an empty string through value(0), which
    // the caller reads as a cancel.
    return value.typeId() == QMetaType::QStringList ? value.toStringList().value(0)
                                                    : value.toString();
}

QStringList ScriptedUi::chooseFiles(const FileRequest& request)
{
    const QVariant value = take(
        Question { Kind::ChooseFile, request.title, request.title, request.fileName, request, {} },
        Kind::ChooseFile)
                               .value;
    QStringList files = value.typeId() == QMetaType::QStringList ? value.toStringList()
                                                                 : QStringList { value.toString() };
    // A cancel scripted with answerFile("") arrives as a list holding one empty string; removing
    // it gives the empty list that means cancelled here.
    files.removeAll(QString());
    return files;
}

QString ScriptedUi::chooseFolder(const QString& title, const QString& startFolder)
{
    return take(
        Question { Kind::ChooseFolder, title, title, startFolder, {}, {} }, Kind::ChooseFolder)
        .value.toString();
}

Ui::DialogResult ScriptedUi::runDialog(const QString& name, const QVariantMap& inputs)
{
    Scripted s = take(Question { Kind::Dialog, {}, name, {}, {}, inputs }, Kind::Dialog);
    // By now the answer has left the queue, so a wrong name uses it up, unlike a wrong kind, which
    // take() refuses before removing anything.
    if (s.dialogName != name)
        fail(QStringLiteral("unexpected dialog \"") + name
            + QStringLiteral("\", the next answer is for \"") + s.dialogName + QLatin1Char('"'));
    return s.dialog;
}

} // namespace plat
