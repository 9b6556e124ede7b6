/*
 * Fills a sentence pattern step by step on one working copy: first the origin, then the
 * destination, then the dialog's own texts. Each step is skipped when its source is missing, which
 * leaves the placeholder visible.
 */
#include "rules/core/LabelImportText.h"

namespace labelimport {

namespace {

void replaceFirst(QString& text, const QString& placeholder, const QString& value)
{
    const qsizetype at = text.indexOf(placeholder);
    if (at >= 0)
        text.replace(at, placeholder.size(), value);
}

} // namespace

QString caption(const QString& pattern, const ListState* origin, const ListState* destination,
    bool hideTable, const ItemTexts& texts)
{
    QString text = pattern;
    const QString o = QStringLiteral("#O#");
    if (origin && text.contains(o)) {
        QStringList names;
        // Both sizes bound the loop because selected is empty for a single-selection list while
        // items is not.
        for (int i = 0; i < int(origin->selected.size()) && i < origin->items.size(); ++i)
            if (origin->selected[std::size_t(i)])
                names.append(origin->items[i]);
        // The current row stands in only when no row is selected; current is -1 when there is
        // none.
        if (names.isEmpty() && origin->current >= 0 && origin->current < origin->items.size())
            names.append(origin->items[origin->current]);
        if (!names.isEmpty()) {
            // The prefix is put once before the whole list: table CLIENTI with NOME and CITTA
            // gives "[ORG:.CLIENTI].NOME, CITTA".
            const QString prefix = !hideTable && origin->hasProject
                ? QStringLiteral("[ORG:.") + origin->table + QStringLiteral("].")
                : QString();
            replaceFirst(text, o, prefix + names.join(QStringLiteral(", ")));
        }
    }
    const QString d = QStringLiteral("#D#");
    if (destination && destination->current >= 0 && destination->current < destination->items.size()
        && text.contains(d)) {
        const QString prefix = !hideTable && destination->hasProject
            ? QStringLiteral("[DEST:") + destination->table + QStringLiteral("].")
            : QString();
        replaceFirst(text, d, prefix + destination->items[destination->current]);
    }
    // "#L" without the closing "#" matches all four placeholders, so one test decides whether the
    // callback is run. A text it leaves empty removes its placeholder.
    if (texts && text.contains(QStringLiteral("#L"))) {
        QString p1, p2, p3, p4;
        texts(p1, p2, p3, p4);
        replaceFirst(text, QStringLiteral("#L#"), p1);
        replaceFirst(text, QStringLiteral("#L1#"), p2);
        replaceFirst(text, QStringLiteral("#L2#"), p3);
        replaceFirst(text, QStringLiteral("#L3#"), p4);
    }
    return text;
}

} // namespace labelimport
