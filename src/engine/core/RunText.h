#pragma once
// The texts of the import run: a text looked up by its translation identifier with the
// Italian text as the default, the summary line of a phase and the elapsed time of its
// "Time:" line.

#include "platform/ui/Lang.h"

#include <QString>
#include <QStringList>

namespace runtext {

inline QString txt(const char* id, const char* italian)
{
    return plat::Lang::tr(QString::fromLatin1(id), QString::fromUtf8(italian));
}

// "h:n:s.z": hours, minutes, seconds and milliseconds without leading zeros.
inline QString elapsedText(qint64 ms)
{
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3600000)
        .arg((ms / 60000) % 60)
        .arg((ms / 1000) % 60)
        .arg(ms % 1000);
}

// What a run that ended with errors did with the values that did not fit: "<n> record
// scartati per valori non validi" for the records it discarded for them, "<n> record con
// testi troncati alla dimensione del campo" for those it stored with a text cut, each when
// there were some, joined by ", ".
inline QString valueErrors(qint64 refused, qint64 cut)
{
    QStringList parts;
    if (refused > 0)
        parts << txt("IDS_RUN14", "%1 record scartati per valori non validi").arg(refused);
    if (cut > 0)
        parts
            << txt("IDS_RUN15", "%1 record con testi troncati alla dimensione del campo").arg(cut);
    return parts.join(QStringLiteral(", "));
}

// The summary line of a phase: "<phase> Elaborati:<processed> Importare n.<inserted>
// Updating:<updated> deleting:<deleted> discarded:<discarded>", then " skipped:<n>" when a key
// update passed records over, and " left out:<n>" when the origin's reader left lines out
// (lines without a record). The processed records are the inserted, updated, deleted,
// discarded and skipped ones; with the lines left out they are the lines read.
inline QString summaryLine(const QString& phase, qint64 processed, qint64 inserted, qint64 updated,
    qint64 deleted, qint64 discarded, qint64 skipped, qint64 leftOut)
{
    QString line = phase + QLatin1Char(' ') + txt("F18", "Elaborati") + QLatin1Char(':')
        + QString::number(processed) + QLatin1Char(' ') + txt("IDS_IM8", "Importare n.")
        + QString::number(inserted) + QStringLiteral(" Updating:") + QString::number(updated)
        + QStringLiteral(" deleting:") + QString::number(deleted) + QStringLiteral(" discarded:")
        + QString::number(discarded);
    if (skipped > 0)
        line += QStringLiteral(" skipped:") + QString::number(skipped);
    if (leftOut > 0)
        line += QStringLiteral(" left out:") + QString::number(leftOut);
    return line;
}

} // namespace runtext
