#pragma once
// "Change DB": another table (or saved query) for an endpoint. The list follows the filter
// box 20 ms after the last keystroke; "Applica" takes the selected name when it has every
// field the phase's rules name on the endpoint's side, or at once with "Forza cambio.."
// ticked.

#include "endpoints/core/TChangeDBNameCore.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

class TChangeDBNameDlg : public QDialog {
    Q_OBJECT

public:
    TChangeDBNameDlg(TImporter* endpoint, const QStringList& names, QWidget* parent = nullptr);

    // The name accepted; empty before.
    QString Chosen;

    QListWidget* ListBox1 = nullptr;
    QLineEdit* SearchDest = nullptr;
    QTimer* Timer1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button1 = nullptr; // "Applica"
    QPushButton* Button2 = nullptr; // "Annulla"

    void Button1Click();
    void Timer1Timer();

private:
    TChangeDBNameCore m_core;
    QStringList m_names;
};
