#pragma once
// The relation dialog of the documentation window ("Documenta"): a ticked field of the active
// table window, a table of the diagram and one of its fields, and the kind (one to one or one
// to many). "Crea" closes it only with a field chosen on both sides; "Annulla" cancels.

#include <QDialog>

#include <functional>

class QLabel;
class QListView;
class QPushButton;
class QStringListModel;
class QToolButton;

class TDocumManuale : public QDialog {
    Q_OBJECT

public:
    explicit TDocumManuale(QWidget* parent = nullptr);

    // The fields of a table of the diagram (the third list, when the table is clicked).
    std::function<QStringList(const QString& table)> FieldsOf;

    // The first list: the active window's ticked fields.
    void SetActiveFields(const QStringList& fields);
    // The second list: the tables of the diagram; the first is selected (its fields shown).
    void SetTables(const QStringList& tables);
    // Chooses a row of a list as a click does (list 1, 2 or 3).
    void Select(int list, int row);

    QString ActiveField() const;
    QString Table() const;
    QString TableField() const;
    bool OneToOne() const;

    QLabel* Label1; // "Campi Tabella attiva"
    QListView* ListBox1;
    QLabel* Label2; // "Tabelle nello schema"
    QListView* ListBox2;
    QLabel* Label3; // "Campi tabella relaziona"
    QListView* ListBox3;
    QToolButton* SpeedButton1; // "1 : 1"
    QToolButton* SpeedButton2; // "1 : many"
    QPushButton* Button1; // "Crea"
    QPushButton* Button2; // "Annulla"

private:
    void tableClicked();
    void crea();
    static QString chosen(const QListView* view);

    QStringListModel* m_active;
    QStringListModel* m_tables;
    QStringListModel* m_fields;
};
