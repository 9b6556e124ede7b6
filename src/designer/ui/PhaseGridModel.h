#pragma once
// A name/value grid of the project editor over phasegrids::Rows (titles "Param"/"Value" or
// "Param DB"/"Value"). The values of secret keys are shown as asterisks and never handed to
// an editor: editing one starts empty and replaces it, an edit left empty keeps it.

#include "designer/core/PhaseGrids.h"

#include <QAbstractTableModel>
#include <functional>

class PhaseGridModel : public QAbstractTableModel {
public:
    PhaseGridModel(const QString& keyTitle, QObject* parent = nullptr);

    void setRows(const phasegrids::Rows& rows);
    const phasegrids::Rows& rows() const { return m_rows; }
    // Called after the user changed a value.
    std::function<void()> onEdited;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString m_keyTitle;
    phasegrids::Rows m_rows;
};
