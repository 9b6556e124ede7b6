#include "Ui.h"

#include "HeadlessUi.h"
#include "Lang.h"
#include "platform/sys/Process.h"

#include <QDir>

#include <QStringList>

namespace plat {

namespace {

std::unique_ptr<Ui>& installed()
{
    static std::unique_ptr<Ui> ui;
    return ui;
}

Ui& headlessDefault()
{
    static HeadlessUi ui;
    return ui;
}

} // namespace

Ui::~Ui() = default;

Ui& Ui::instance()
{
    if (Ui* ui = installed().get())
        return *ui;
    return headlessDefault();
}

std::unique_ptr<Ui> Ui::install(std::unique_ptr<Ui> ui)
{
    std::unique_ptr<Ui> previous = std::move(installed());
    installed() = std::move(ui);
    return previous;
}

QStringList Ui::chooseFiles(const FileRequest& request)
{
    const QString file = chooseFile(request);
    return file.isEmpty() ? QStringList() : QStringList { file };
}

QString Ui::qtFilter(const QString& filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        const QString patterns = i + 1 < parts.size() ? parts.at(i + 1) : description;
        if (description.isEmpty() && patterns.trimmed().isEmpty())
            continue;
        QStringList list = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : list) {
            p = p.trimmed();
            // "*.*" means every file in the run-time library; in Qt it would miss names
            // without a dot.
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        list.removeAll(QString());
        const QString joined = list.isEmpty() ? QStringLiteral("*") : list.join(QLatin1Char(' '));
        entries << (description.isEmpty() ? joined : description) + QStringLiteral(" (") + joined
                + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

QString Ui::answerName(Answer answer)
{
    switch (answer) {
    case Answer::Yes:
        return QStringLiteral("Yes");
    case Answer::No:
        return QStringLiteral("No");
    case Answer::Cancel:
        return QStringLiteral("Cancel");
    }
    return {};
}

bool Ui::openWrittenFile(const QString& file)
{
    if (Process::openDocument(file))
        return true;
    instance().warn(Lang::tr(QStringLiteral("IDS_OPENWRITTEN"),
        QStringLiteral("File salvato in %1, ma nessun programma del sistema ha potuto aprirlo"))
                        .arg(QDir::toNativeSeparators(file)));
    return false;
}

} // namespace plat
