#pragma once
// TParamReplaceDLG: "Sostituisci", asked when a saved query with a variable text opens as an
// origin: the text as saved ("Valore corrente") and what replaces it ("Sostituisci con").

#include <QDialog>

class QLineEdit;

class TParamReplaceDLG : public QDialog {
    Q_OBJECT
public:
    explicit TParamReplaceDLG(const QString& current, QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
};
