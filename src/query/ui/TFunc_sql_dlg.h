#pragma once
// The aggregate dialog ("Funzioni SQL"): a function over an expression under a new name, kept
// live as an aggregate rule of the query (which then groups). The logic is
// TFunc_sql_dlgCore's; this window shows and collects.

#include "query/core/QueryFieldRuleCores.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class TSynMemoSQL;

class TFunc_sql_dlg : public QDialog {
    Q_OBJECT
public:
    explicit TFunc_sql_dlg(TQueryManagerQV& manager, QWidget* parent = nullptr);

    TFunc_sql_dlgCore& core() { return m_core; }
    // Shows the core's expression and the proposed name; nothing is stored yet.
    void Start();
    // Shows the aggregate stored under key (the rule list); false when there is none.
    bool StartFromRule(const QString& key);

    TSynMemoSQL* SynMemoSQL1;
    QComboBox* ComboBox1; // the function, editable
    QLineEdit* Edit1; // the new field name
    QPushButton* ButtonTest;
    QPushButton* ButtonCancel;
    QPushButton* ButtonConfirm;

protected:
    void done(int result) override;

private:
    void store();
    TFunc_sql_dlgCore m_core;
    bool m_closed = false;
    bool m_starting = true;
};
