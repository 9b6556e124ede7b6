#pragma once
// The completion list of the SQL editor: a title and the items of one CompletionProposal,
// drawn in their pretty-text notation in two columns, limited to the items whose insert text
// starts with what the user has typed. It never takes the focus: the editor keeps it and
// passes the list's keys (arrows, pages, Enter, Tab, Escape) here.

#include "sql/core/TSynMemoSQLCore.h"

#include <QFrame>

class QLabel;
class QListView;
class QStringListModel;

class CompletionPopup : public QFrame {
    Q_OBJECT

public:
    // host is the window the list floats in (above its other children).
    explicit CompletionPopup(QWidget* host);

    // Shows the proposal with its top left corner at pos (host coordinates), width pixels
    // wide (0: the default width).
    void Open(const CompletionProposal& proposal, const QPoint& pos, int width);
    // Limits the items to those whose insert text starts with prefix (letter case ignored);
    // returns how many remain.
    int SetFilter(const QString& prefix);
    void MoveSelection(int delta);
    // The highlighted item's insert text; false when the list is empty.
    bool CurrentInsert(QString& insert) const;
    int VisibleCount() const;
    QStringList VisibleInserts() const;
    QString Title() const;

signals:
    void itemActivated();

private:
    QLabel* m_title;
    QListView* m_view;
    QStringListModel* m_model;
    CompletionProposal m_proposal;
    QVector<int> m_visible; // proposal positions of the shown rows
};
