#pragma once
// TDBSynMemoSQL: an SQL editor that shows the text of one field (FiedlName) of the current
// record of a dataset, through its data link TSynMemoSQLNet. Any key pressed in it puts a
// browsing dataset into edit state; while the dataset is edited the user's text stays. The
// editor never writes the field: its window copies the text into the field before posting.

#include "sql/core/TSynMemoSQLNet.h"
#include "sql/ui/TSynMemoSQL.h"

class TDBSynMemoSQL : public TSynMemoSQL {
    Q_OBJECT

public:
    explicit TDBSynMemoSQL(QWidget* parent = nullptr);
    ~TDBSynMemoSQL() override;

    plat::DataSet* DataSource() const { return m_link.DataSource(); }
    void SetDataSource(plat::DataSet* dataSet) { m_link.SetDataSource(dataSet); }
    QString FiedlName() const { return m_link.FiedlName; }
    void SetFiedlName(const QString& name);
    void DataSetChanged() { m_link.DataSetChanged(); }
    TSynMemoSQLNet& Link() { return m_link; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TSynMemoSQLNet m_link;
    bool m_destroying = false;
};
