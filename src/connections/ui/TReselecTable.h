#pragma once
// "Seleziona tabella non trovata": the table a project stored for an endpoint is not among
// its tables; the user picks another one or changes the endpoint's path. Nothing is chosen
// without the user: the dialog never confirms by itself.

#include <QDialog>

class QLabel;
class QListWidget;
class TImporter;

class TReselecTable : public QDialog {
public:
    TReselecTable(TImporter* importer, const QStringList& tables, const QString& missing,
        QWidget* parent = nullptr);

    TImporter* Importer = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLabel* Ltable = nullptr;

    // "Riseleziona": true when a table was selected and the dialog closed.
    bool Button1Click();
    // "Modifica percorso database origine..".
    void Button2Click();
};
