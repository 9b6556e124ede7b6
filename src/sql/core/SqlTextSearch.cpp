/*
 * Finds the matches of a pattern and decides which one a find or replace step acts on.
 * SqlFindState searches once and then walks its stored positions, while SqlReplaceState searches
 * again at each step and works from the caret. Neither changes the editor: Cerca returns a Step,
 * and Apply builds the replaced text from one. ChangeSearch must run whenever text, pattern or
 * options change, or stored positions and counts go stale.
 */
#include "sql/core/SqlTextSearch.h"
#include "platform/ui/LangText.h"

bool SqlTextSearch::IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

QVector<int> SqlTextSearch::FindAll(const QString& text, const QString& pattern, Options options)
{
    QVector<int> found;
    // An empty pattern would match without advancing and loop forever.
    if (pattern.isEmpty())
        return found;
    const Qt::CaseSensitivity cs = options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    qsizetype from = 0;
    while (from <= text.size()) {
        const qsizetype at = text.indexOf(pattern, from, cs);
        if (at < 0)
            break;
        const qsizetype end = at + pattern.size();
        // The start and the end of the text count as word boundaries.
        const bool wordOk = !options.wholeWord
            || ((at == 0 || !IsWordChar(text[at - 1]))
                && (end >= text.size() || !IsWordChar(text[end])));
        if (wordOk) {
            found << int(at);
            from = end;
        } else {
            // Moves one character, not a whole match, because an overlapping match may still
            // qualify: for whole words, "a a" in "ba a a" fails at 1 but fits at 3.
            from = at + 1;
        }
    }
    return found;
}

QString SqlTextSearch::CountText(int count)
{
    return plat::txt("SqlTextSearch_Found", "Trovate n.") + QString::number(count)
        + (u' ' + plat::txt("SqlTextSearch_InPage", "occorrenze nella pagina."));
}

void SqlFindState::ChangeSearch()
{
    FFoundIndex = 0;
    FFoundCount = 0;
    FSearchDone = false;
    m_matches.clear();
}

SqlFindState::Step SqlFindState::Cerca(
    const QString& text, const QString& pattern, SqlTextSearch::Options options, bool forward)
{
    Step step;
    if (pattern.isEmpty())
        return step;
    step.ran = true;
    step.selLength = int(pattern.size());
    if (FFoundCount == 0) {
        // Tells a search that found nothing from one not yet made, so a fruitless search is not
        // repeated.
        if (!FSearchDone) {
            m_matches = SqlTextSearch::FindAll(text, pattern, options);
            FFoundCount = int(m_matches.size());
            FSearchDone = true;
        }
        step.label = SqlTextSearch::CountText(FFoundCount);
        if (FFoundCount > 0) {
            FFoundIndex = forward ? FFoundCount : 1;
            step.selStart = m_matches.at(FFoundCount - FFoundIndex);
        }
        return step;
    }
    if (forward) {
        // Index 1 is the last match: the index stays and selStart remains -1.
        if (FFoundIndex <= 1)
            return step;
        --FFoundIndex;
    } else {
        if (FFoundIndex >= FFoundCount)
            return step;
        ++FFoundIndex;
    }
    // Turns the index from the end into a number from the start: of 5 matches, index 4 is number
    // 2, at list position 1.
    const int number = FFoundCount - FFoundIndex + 1;
    step.label = QString::number(number) + (u' ' + plat::txt("SqlTextSearch_Of", "occorrenze di "))
        + QString::number(FFoundCount);
    step.selStart = m_matches.at(number - 1);
    return step;
}

void SqlReplaceState::ChangeSearch()
{
    FFoundCount = 0;
    FSearchDone = false;
}

SqlReplaceState::Step SqlReplaceState::Cerca(const QString& text, int caret, const QString& pattern,
    const QString& replacement, SqlTextSearch::Options options, bool forward, bool all)
{
    Step step;
    if (pattern.isEmpty() || replacement.isEmpty())
        return step;
    step.ran = true;
    // Searched afresh, since an earlier replacement shifts the positions.
    const QVector<int> matches = SqlTextSearch::FindAll(text, pattern, options);
    if (FFoundCount == 0) {
        if (!FSearchDone) {
            FFoundCount = int(matches.size());
            FSearchDone = true;
        }
        step.label = SqlTextSearch::CountText(FFoundCount);
    }
    const int len = int(pattern.size());
    if (forward) {
        for (int at : matches) {
            if (at < caret)
                continue;
            step.replace << at;
            if (!all)
                break;
        }
    } else {
        for (int i = int(matches.size()) - 1; i >= 0; --i) {
            // The whole match must lie before the caret: with length 3 and caret 5, a match at 3
            // is passed over and one at 0 taken.
            if (matches[i] + len > caret)
                continue;
            // Prepending keeps text order, which Apply relies on.
            step.replace.prepend(matches[i]);
            if (!all)
                break;
        }
    }
    return step;
}

QString SqlReplaceState::Apply(
    const QString& text, const Step& step, int patternLength, const QString& replacement)
{
    QString out = text;
    // Works from the last position back so that the earlier ones stay valid when the lengths
    // differ. The text must be the one the step was made from.
    for (int i = int(step.replace.size()) - 1; i >= 0; --i)
        out.replace(step.replace[i], patternLength, replacement);
    return out;
}
