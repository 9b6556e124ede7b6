// Builds every registered window the way the screens tool shows it (the workbench with the
// sample project open, each dialog on the sample's endpoints) and hands each one over while
// it is alive: the screens tool saves a picture of it, a test reads its texts.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace screenwalk {

// Called once for each window (a top-level widget, or a panel of the main window) with the
// name of its picture. A top-level window is not shown yet: the visitor shows it.
using Visit = std::function<void(QWidget& window, const QString& name)>;

// sampleDir holds the sample project (sample.tsp, its files); scratchDir takes the profile
// files one window writes. Throws plat::Error when the sample cannot be opened.
void walk(const QString& sampleDir, const QString& scratchDir, const Visit& visit);

} // namespace screenwalk
