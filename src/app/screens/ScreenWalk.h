// Builds every registered window the way the screens tool shows it (the workbench with the
// sample project open, each dialog on the sample's endpoints) and hands each one over while
// it is alive: the screens tool saves a picture of it, a test reads its texts.
//
// The windows are one table (rows()): a row names the windows it pictures and the function
// that builds them in the states and with the sample they need. A new window is pictured
// by adding its row; a test fails for a registered window that no row names.
#pragma once

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace screenwalk {

// Called once for each window (a top-level widget, or a panel of the main window) with the
// name of its picture. A top-level window is not shown yet: the visitor shows it.
using Visit = std::function<void(QWidget& window, const QString& name)>;

// sampleDir holds the sample project (sample.tsp, its files); scratchDir takes the profile
// files one window writes. Throws plat::Error when the sample cannot be opened.
void walk(const QString& sampleDir, const QString& scratchDir, const Visit& visit);

// What a row's windows stand on: the workbench on its home page, the workbench with the
// sample project open, or nothing (the window builds its own sample). The walk takes the
// scenes in this order and each scene's rows in the order of the table: a row sees what
// the rows before it in its scene left (a run of the sample, phases added).
enum class Scene { Home, Project, Alone };

struct Stage;

struct Row {
    // The class names of the windows the row pictures, separated by blanks; each picture
    // is named by its window's class, or by the class, "_" or "-" and the state shown.
    const char* windows;
    Scene scene;
    void (*show)(Stage&);
    // Why a window of the row may give no picture (null: each one gives one at least); a
    // row without a function names a registered name that is no window of its own.
    const char* unpictured = nullptr;
};

// The rows, in the order of the walk.
const std::vector<Row>& rows();

} // namespace screenwalk
