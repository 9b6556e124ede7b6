#pragma once
// The background load of the expression catalogue: reads the macro, can-execute and
// function files into a new content and hands it to the catalogue when done. One task
// serves one LoadFiles call and is deleted by the task pool after it has run.

#include "expr/core/TExpressionBuilSync.h"

#include <QRunnable>
#include <QString>

#include <functional>

class TTaskExpressionBuilSync : public QRunnable {
public:
    TTaskExpressionBuilSync(TExpressionBuilSync* catalogue, QString macroFile,
        QString canExecuteFile, QString functionFile, QString textColor, QString kindColor,
        quint64 generation = 0);
    ~TTaskExpressionBuilSync() override;

    void run() override;

    // Reads the three files and builds the catalogue content, without touching any catalogue.
    // keepGoing, when given, is asked between lines; a false answer ends the reading early.
    // A file that cannot be read is noted in LoadErrors and the next file is read all the
    // same; the names are sorted at the end in any case.
    TExpressionBuilSync::Content Load(const std::function<bool()>& keepGoing = {}) const;

    // The lines of a text: a line ends at CR LF, LF or CR; a break at the very end does not
    // start another line.
    static QStringList SplitLines(const QString& text);

    // The four fields of a macro line (caption, function text, hint, description): empty
    // fields do not count, a fifth and later are ignored. Fewer than four: an empty list.
    static QStringList MacroFields(const QString& line);

    // The completion list's display texts of a macro function and of an SQL function.
    static QString MacroDisplayText(const QString& hint, const QString& caption,
        const QString& textColor, const QString& kindColor);
    static QString SqlDisplayText(
        const QString& line, const QString& textColor, const QString& kindColor);

    // The names in the order the completion list's executable-name checks expect: letter
    // case ignored, ties in ordinal order.
    static void SortNames(QStringList& names);

private:
    // The lines of one file, or false with error set.
    static bool readLines(const QString& fileName, QStringList& lines, QString& error);

    TExpressionBuilSync* m_catalogue; // not owned; outlives the task (its destructor waits)
    QString m_macroFile;
    QString m_canExecuteFile;
    QString m_functionFile;
    QString m_textColor;
    QString m_kindColor;
    quint64 m_generation;
};
