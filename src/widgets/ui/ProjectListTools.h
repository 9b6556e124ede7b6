#pragma once
// What the windows over a list of projects or files share (the group of projects, the run
// of chosen phases, the import of a list of files): the list with its small tools beside it,
// the order arrows above the add and remove signs, in one row.

#include <QString>

#include <initializer_list>

class QHBoxLayout;
class QListView;
class QToolButton;
class QWidget;

namespace projectlist {

// A flat tool button of the list's column, named name; an arrow (up or down) or a sign
// ("+" or "-") on it. The tip may be empty.
QToolButton* arrowTool(QWidget* parent, const char* name, bool up, const QString& tip = {});
QToolButton* signTool(
    QWidget* parent, const char* name, const QString& sign, const QString& tip = {});

// The list named "ListBox1" over nothing yet: one row chosen at a time, never edited in place.
QListView* list(QWidget* parent);

// The list and, right of it, the order tools, a gap, the sign tools, then the free room.
QHBoxLayout* listRow(QWidget* list, std::initializer_list<QWidget*> orderTools,
    std::initializer_list<QWidget*> signTools);

} // namespace projectlist
