#pragma once
// TTableParamDLG: "Query variabili", asked when a saved query with a variable table opens as
// an origin: the table of the origin that takes the place of the query's table. TableName is
// the saved table on entry (preselected when the origin lists it) and the chosen one after
// "Conferma".

#include <QDialog>

class QListWidget;

class TTableParamDLG : public QDialog {
    Q_OBJECT
public:
    TTableParamDLG(const QStringList& tables, const QString& tableName, QWidget* parent = nullptr);

    // Takes the selected table and closes; with none selected it does nothing.
    void Button1Click();

    QString TableName;
    QListWidget* ListBox1 = nullptr;
};
