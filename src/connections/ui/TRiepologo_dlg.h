#pragma once
// TRiepologo_dlg: the window "Reporting" with the summary lines a run collected, one a row,
// and "Close". Opened through the Ui port as "TRiepologo_dlg" (input "lines").

#include <QDialog>

class QListView;
class QPushButton;
class QStringListModel;

class TRiepologo_dlg : public QDialog {
    Q_OBJECT

public:
    explicit TRiepologo_dlg(const QStringList& lines, QWidget* parent = nullptr);

    QListView* ListBox1 = nullptr;
    QPushButton* Chiudi = nullptr;
    QStringListModel* Lines = nullptr;
};
