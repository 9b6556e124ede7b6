#pragma once
// What the window "Importa file in lista" holds, without the window: the data files of a
// fixed-layout origin in the order the origin lists them, each with a tick (all ticked at
// first), and whether the user asked for the destination to be emptied before the first file.
// The run itself is TImportManager::ImportaAllFile's, over the files ticked here, in this
// order. The window binds its check list to this model (DisplayRole: the file name,
// CheckStateRole: the tick).

#include <QAbstractListModel>
#include <QStringList>
#include <vector>

class TMultiImportFileCore : public QAbstractListModel {
    Q_OBJECT

public:
    explicit TMultiImportFileCore(QObject* parent = nullptr);
    ~TMultiImportFileCore() override;

    // The list replaced by files, every one ticked.
    void SetFiles(const QStringList& files);
    int Count() const { return int(m_files.size()); }
    QString Name(int index) const;
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    // "+" (true) and "-" (false).
    void CheckAll(bool checked);
    // The ticked files, in list order.
    QStringList Ticked() const;
    // "Pulisci destinazione": the destination is emptied before the first file, inside the
    // run's transaction, so that leaving the window changes nothing.
    bool DestCleared = false;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QStringList m_files;
    std::vector<bool> m_checked;
};
