#pragma once
// TMappingsave ("Mapping"): the mapping-file editor. It shows one mapping set, chosen from the
// "Driver_SQL" names of lotrax.ini: the type map and the AutoInc sequence, AutoInc trigger
// and index templates, loaded by the DDL generator. A name without a type map (and no
// "vuoto.txt") gets an empty one in the user's mapping folder. "Salva modifiche" writes the
// type map and the four templates into the user's mapping folder, which the mapping lookup
// reads first; the program's folder is never written. Opened by name ("TMappingsave") from
// TSQLConvert::Mapping.

#include <QDialog>

class QComboBox;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class TSynMemoSQL;

namespace dbobjects {
class TSQLConvert;
}

class TMappingsave : public QDialog {
    Q_OBJECT

public:
    explicit TMappingsave(QWidget* parent = nullptr);
    ~TMappingsave() override;

    QComboBox* cboMapping = nullptr;
    QPushButton* Button1 = nullptr; // "Salva modifiche"
    QTabWidget* PageControl1 = nullptr;
    QTableView* ValueListEditor1 = nullptr;
    QStandardItemModel* TypeMap = nullptr; // the grid's rows: type name, SQL type
    TSynMemoSQL* MAutoInc = nullptr;
    TSynMemoSQL* TriggerAutoInc = nullptr;
    TSynMemoSQL* Index = nullptr;
    TSynMemoSQL* IndexAuto = nullptr;

    void FormShow();
    void cboMappingChange();
    // Writes the shown set into the user's mapping folder; false (after telling why) when it
    // cannot.
    bool Button1Click();

private:
    dbobjects::TSQLConvert* SQLConvert1 = nullptr;
    QStringList m_otherLines; // type-map lines without "=", written back as they were
    void showSet();
};
