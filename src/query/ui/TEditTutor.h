#pragma once
// TEditTutor ("EditTutor"): the classification of one example of the SQL library, its kind
// ("Tipo Query", 1 "SQL Query" to 6 "SQL Script"), its search keys ("Chiavi") and its driver
// (the driver list, or a text typed by hand). The library window fills it from the current
// row, and on "Change" stores the three values into the private row of that ID; "Annulla"
// changes nothing. The dialog itself neither reads nor writes the library.

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class RadioGroup;
class TutorClassification;

class TEditTutor : public QDialog {
    Q_OBJECT

public:
    explicit TEditTutor(QWidget* parent = nullptr);
    ~TEditTutor() override;

    RadioGroup* DBRadioGroup1 = nullptr;
    QLineEdit* DBEdit1 = nullptr;
    QComboBox* DBComboBox1 = nullptr;
    QPushButton* Button1 = nullptr; // "Change"
    QPushButton* Button2 = nullptr; // "Annulla"

    // tipo 1 to 6; another value selects the first kind.
    void SetValues(int tipo, const QString& keys, const QString& driver);
    // 1 to 6.
    int Tipo() const;
    QString Keys() const;
    QString Driver() const;

private:
    std::unique_ptr<TutorClassification> m_classes;
};
