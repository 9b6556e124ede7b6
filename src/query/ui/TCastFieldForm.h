#pragma once
// The CAST dialog ("SQL Cast Field Type"): the text that replaces a field of the query, a
// CAST of the field to a type chosen from a menu or any expression typed in. The caller keeps
// the text as the field's CAST rule.

#include <QDialog>
#include <QStringList>

class QMenu;
class QPushButton;
class TBarraSQL;
class TSynMemoSQL;

class TCastFieldForm : public QDialog {
    Q_OBJECT
public:
    explicit TCastFieldForm(QWidget* parent = nullptr);

    // The field, and what qualifies it and how its name is written in the query's SQL.
    QString TableName;
    QString FieldName;
    QString Qualifier;
    QString QuotedField;
    QString Open = QStringLiteral("CAST (");
    // The menu's type texts by Tag for the dialect (QueryFieldRules::CastTypeTexts); empty:
    // the menu's own.
    QStringList TypeTexts;

    // The first proposal into the editor.
    void Start();
    // A type of the menu by Tag: the editor's text becomes the CAST to it.
    void ChooseType(int tag);
    QString Text() const;

    QPushButton* Button1; // "Conver from TYPE"
    QMenu* PopupMenu1;
    TBarraSQL* BarraSQL1;
    TSynMemoSQL* SynMemo1;
    QPushButton* ButtonCancel;
    QPushButton* ButtonApply;
};
