#pragma once
// TBanner_dlg: the splash window shown while the main window starts: borderless, on top,
// 560 by 386 pixels, centred, one picture with "Caricamento.." near its lower left corner.
// It closes itself after 50 seconds at the latest; the main window removes it as soon as the
// start-up is done.

#include <QDialog>

class QLabel;

class TBanner_dlg : public QDialog {
public:
    explicit TBanner_dlg(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
