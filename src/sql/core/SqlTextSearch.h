#pragma once
// Finding a text in an SQL editor's text, and the search state of the editor bar's find and
// replace panels: the find panel lists every match once and steps through the list without
// wrapping; the replace panel counts the occurrences and replaces from the caret on. Both
// forget their list whenever the search text, an option or the editor's text changes.
//
// Positions are indexes into the editor's text as a QString.

#include <QString>
#include <QVector>

class SqlTextSearch {
public:
    struct Options {
        bool caseSensitive = false;
        // A match counts only when the characters around it are not word characters
        // (letters, digits and "_").
        bool wholeWord = false;
    };
    // Every match, left to right, each searched from the end of the previous one.
    static QVector<int> FindAll(const QString& text, const QString& pattern, Options options);
    static bool IsWordChar(QChar c);
    // "Trovate n.<count> occorrenze nella pagina."
    static QString CountText(int count);
};

// The find panel's list of matches (TPanelFindSQL).
class SqlFindState {
public:
    int FFoundCount = 0; // matches of the last full search
    int FFoundIndex = 0; // the selected match, counted from the end (FFoundCount: the first)
    bool FSearchDone = false;

    struct Step {
        bool ran = false; // false: nothing happened, the counter keeps its text
        QString label; // the counter's new text
        int selStart = -1; // the match to select; -1: nothing new is selected
        int selLength = 0;
    };
    void ChangeSearch();
    Step Cerca(
        const QString& text, const QString& pattern, SqlTextSearch::Options options, bool forward);

private:
    QVector<int> m_matches;
};

// The replace panel's count and one replace step (TReplacePanelSQL).
class SqlReplaceState {
public:
    int FFoundCount = 0;
    bool FSearchDone = false;

    struct Step {
        bool ran = false; // false: nothing counted or replaced, the counter keeps its text
        QString label;
        // The occurrences to replace, in text order, each pattern-length long.
        QVector<int> replace;
    };
    void ChangeSearch();
    // One step from caret: forward replaces the first occurrence at or after the caret (every
    // one after it with all), backward the last one ending at or before it (every one before
    // it with all). An empty pattern or replacement does nothing.
    Step Cerca(const QString& text, int caret, const QString& pattern, const QString& replacement,
        SqlTextSearch::Options options, bool forward, bool all);
    // The text after a step's replacements.
    static QString Apply(
        const QString& text, const Step& step, int patternLength, const QString& replacement);
};
