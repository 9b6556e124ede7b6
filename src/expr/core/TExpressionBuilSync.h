#pragma once
// The expression catalogue: the functions that the expression dialog and the query editor
// add to their editors' completion lists, with a caption and a description for each.
//
// The content comes from three text files (macro functions, further executable names, SQL
// functions) that one background task reads. Readers run on the main thread while the task
// runs on the task pool, so the content is never changed in place: the task fills a new
// Content of its own and swaps it in under the catalogue's lock when it has finished.
// Every reader takes the lock and gets a consistent copy (the lists are implicitly shared,
// so a copy is cheap). Readers that come while a load runs find the catalogue empty, as a
// load starts by emptying it.

#include "expr/core/tExpressionSync.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <map>
#include <vector>

class TTaskExpressionBuilSync;

class TExpressionBuilSync {
public:
    // Keys compare exactly, case included.
    using EntryMap = std::map<QString, tExpressionSync>;

    // Everything one load produces.
    struct Content {
        EntryMap Entries; // one entry per distinct function text of the macro file
        QStringList DisplayList; // display text of every item, in load order
        QStringList InsertList; // insert text of every item, parallel to DisplayList
        QStringList CanExecuteList; // function names, sorted once the load ends
        QStringList LoadErrors; // one text per file that could not be read
    };

    TExpressionBuilSync();
    // Waits for a running load; a load still queued is dropped, one that runs stops early.
    virtual ~TExpressionBuilSync();

    TExpressionBuilSync(const TExpressionBuilSync&) = delete;
    TExpressionBuilSync& operator=(const TExpressionBuilSync&) = delete;

    // Colour names (in the completion list's notation, "clOlive" or "$00C08000") of the names
    // and of the kind words in display texts; a load uses the values set when it starts.
    QString TextColor() const;
    void SetTextColor(const QString& color);
    QString KindColor() const;
    void SetKindColor(const QString& color);

    // When the macro file exists, starts one background load of the three files and returns
    // true at once; otherwise does nothing (the content stays) and returns false. A later
    // call supersedes an earlier load that has not finished.
    bool LoadFiles(
        const QString& macroFile, const QString& canExecuteFile, const QString& functionFile);

    // True while a load started here has not finished.
    bool IsLoading() const;
    // Waits until no load runs, at most timeoutMs milliseconds (-1: no limit). True when no
    // load runs on return.
    bool WaitForLoad(int timeoutMs = -1) const;

    // The Description / Caption of the entry whose function text equals functionText exactly;
    // empty when there is none.
    QString GetDescription(const QString& functionText) const;
    QString GetCaption(const QString& functionText) const;

    QStringList DisplayList() const;
    QStringList InsertList() const;
    QStringList CanExecuteList() const;
    EntryMap Entries() const;
    // The files the last finished load could not read, one text each ("file: reason").
    QStringList LoadErrors() const;
    // All of the content at once, from one moment.
    Content Snapshot() const;

    // The three catalogue files in the program's macro folder, in the order macro,
    // can-execute, function; a file whose name differs only in letter case is found too.
    // The macro file, whose captions and descriptions the user reads, is the interface
    // language's ("en_macro.txt": Lang::helpFileCode and "_macro.txt") when it ships, else
    // "macro.txt", the Italian one.
    static QString DefaultMacroFile();
    // The same for a language number (1..7; any other gives "macro.txt").
    static QString MacroFileFor(int languageNumber);
    static QString DefaultCanExecuteFile();
    static QString DefaultFunctionFile();

private:
    friend class TTaskExpressionBuilSync;

    // Called by the load task. beginLoad empties the content and tells whether the load
    // should go on; publish swaps the result in when the load is still the latest one;
    // endLoad marks the task as finished. loadWanted is polled between lines.
    bool beginLoad(TTaskExpressionBuilSync* task, quint64 generation);
    bool loadWanted(quint64 generation) const;
    void publish(quint64 generation, Content&& content);
    void endLoad();

    mutable QMutex m_mutex;
    mutable QWaitCondition m_idle;
    Content m_content;
    QString m_textColor;
    QString m_kindColor;
    quint64 m_generation = 0; // of the latest LoadFiles
    int m_running = 0; // tasks started and not yet finished
    std::vector<TTaskExpressionBuilSync*> m_queued; // started, not yet running
    bool m_closing = false;
};
