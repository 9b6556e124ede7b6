#pragma once
// The main window of the workbench. For now it only carries the program's title; the
// components it owns arrive with the shell.
#include <QMainWindow>

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};
