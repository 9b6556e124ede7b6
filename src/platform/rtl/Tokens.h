#pragma once
// The control-character token formats of stored texts (rule parameters, endpoint lines,
// lists). A reader takes the maximal runs of characters other than the separator: a run of
// separators counts as one, separators at the start or end are ignored and an empty token is
// never returned, so an empty value shifts every later token forward. A writer therefore
// never leaves a token empty: it writes the format's empty mark (a blank, "~", U+0001, ...),
// which the reader turns back into an empty value.

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace plat {

// The non-empty tokens of text between separators sep.
QStringList tokens(QStringView text, QChar sep);
// As tokens(), with every character of separators a separator.
QStringList tokensAny(QStringView text, QStringView separators);
// Number of non-empty tokens.
int tokenCount(QStringView text, QChar sep);
// The n-th non-empty token, counted from 1; empty when there are fewer.
QString tokenAt(QStringView text, QChar sep, int n);

// Each token followed by sep (the last one too unless separatorAfterLast is false), an empty
// token written as emptyMark so that tokens() gives the same count back.
QString joinTokens(
    const QStringList& list, QChar sep, const QString& emptyMark, bool separatorAfterLast = true);

// A token as a value: the empty mark reads as the empty text.
QString tokenValue(const QString& token, const QString& emptyMark);
// Flags are "1" or "0"; a token is true when its first character is "1".
bool tokenFlag(QStringView token);

} // namespace plat
