#include "HeadlessUi.h"

#include <QRegularExpression>
#include <QtDebug>

namespace plat {

HeadlessUi::HeadlessUi(LogSink sink)
    : m_sink(std::move(sink))
{
}

void HeadlessUi::setLogSink(LogSink sink)
{
    m_sink = std::move(sink);
}

void HeadlessUi::setDialogHandler(const QString& name, DialogHandler handler)
{
    m_dialogs.insert(name, std::move(handler));
}

// One line per event: "[kind] title: text -> outcome".
void HeadlessUi::log(
    const QString& kind, const QString& title, const QString& text, const QString& outcome)
{
    QString line = QLatin1Char('[') + kind + QLatin1Char(']');
    if (!title.isEmpty())
        line += QLatin1Char(' ') + title + QLatin1Char(':');
    line += QLatin1Char(' ') + text;
    if (!outcome.isEmpty())
        line += QStringLiteral(" -> ") + outcome;
    if (m_sink)
        m_sink(line);
    else
        qInfo().noquote() << line;
}

Ui::Answer HeadlessUi::confirm(const QString& text, Answer defaultAnswer, const QString& title)
{
    // A yes/no question has no Cancel; its safe reading is No.
    const Answer answer = defaultAnswer == Answer::Yes ? Answer::Yes : Answer::No;
    log(QStringLiteral("confirm"), title, text, answerName(answer) + QStringLiteral(" (default)"));
    return answer;
}

Ui::Answer HeadlessUi::confirmCancel(
    const QString& text, Answer defaultAnswer, const QString& title)
{
    log(QStringLiteral("confirm"), title, text,
        answerName(defaultAnswer) + QStringLiteral(" (default)"));
    return defaultAnswer;
}

void HeadlessUi::inform(const QString& text, const QString& title)
{
    log(QStringLiteral("info"), title, text);
}

void HeadlessUi::warn(const QString& text, const QString& title)
{
    log(QStringLiteral("warning"), title, text);
}

void HeadlessUi::error(const QString& text, const QString& title)
{
    log(QStringLiteral("error"), title, text);
}

std::optional<QString> HeadlessUi::inputText(
    const QString& prompt, const QString& defaultValue, const QString& title)
{
    // A plain input that asks for a secret all the same keeps its value out of the log.
    static const QRegularExpression secret(
        QStringLiteral("password|pwd|secret|token|key"), QRegularExpression::CaseInsensitiveOption);
    const bool hidden = secret.match(prompt).hasMatch() || secret.match(title).hasMatch();
    log(QStringLiteral("input"), title, prompt,
        hidden ? QStringLiteral("hidden (default)")
               : QLatin1Char('"') + defaultValue + QStringLiteral("\" (default)"));
    return defaultValue;
}

std::optional<QString> HeadlessUi::inputPassword(
    const QString& prompt, const QString& defaultValue, const QString& title)
{
    log(QStringLiteral("password"), title, prompt,
        defaultValue.isEmpty() ? QStringLiteral("empty (default)")
                               : QStringLiteral("hidden (default)"));
    return defaultValue;
}

QString HeadlessUi::chooseFile(const FileRequest& request)
{
    log(request.mode == FileMode::Save ? QStringLiteral("save file") : QStringLiteral("open file"),
        request.title, request.fileName.isEmpty() ? request.folder : request.fileName,
        QStringLiteral("cancelled (no user)"));
    return {};
}

QString HeadlessUi::chooseFolder(const QString& title, const QString& startFolder)
{
    log(QStringLiteral("folder"), title, startFolder, QStringLiteral("cancelled (no user)"));
    return {};
}

Ui::DialogResult HeadlessUi::runDialog(const QString& name, const QVariantMap& inputs)
{
    const auto it = m_dialogs.constFind(name);
    if (it == m_dialogs.constEnd()) {
        log(QStringLiteral("dialog"), {}, name,
            QStringLiteral("not available without a user; not accepted"));
        return {};
    }
    DialogResult result = it.value()(inputs);
    log(QStringLiteral("dialog"), {}, name,
        result.accepted ? QStringLiteral("accepted") : QStringLiteral("not accepted"));
    return result;
}

} // namespace plat
