#pragma once
// TInfoDLG ("Info"): the about box: "Version " and the running version, the licence terms,
// the notices of the libraries the program uses, and the help on the command line.

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TInfoDLG : public QDialog {
    Q_OBJECT

public:
    // version: the update panel's CurVersion; commandLineHelp: the program's help text.
    TInfoDLG(const QString& version, const QString& commandLineHelp, QWidget* parent = nullptr);

    QLabel* Version;
    QPlainTextEdit* Memo1;
    QPlainTextEdit* Memo2;
    QPlainTextEdit* Memo3;
    QPushButton* Chiudi;
};
