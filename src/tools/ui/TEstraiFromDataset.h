#pragma once
// TEstraiFromDataset, "Estrai dal risultato..": saves a document carried in a REST reply. With
// a selected piece of the reply (SelectedText) that text is decoded from Base64; otherwise
// the member of the reply's top-level object chosen in the field list (ResultFields, the
// result table's fields) is decoded from Base64 ("Converti Base64ToBytes") or written as
// UTF-8 text. The file is written without execute permission and opened with the desktop's
// handler only when it is a document (restextract::IsDocument); otherwise the user is told
// where it was saved. What the work does is restextract's.

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QListWidget;
class QPushButton;

class TEstraiFromDataset : public QDialog {
    Q_OBJECT
public:
    explicit TEstraiFromDataset(QWidget* parent = nullptr);

    QListWidget* ListBox1 = nullptr;
    QPushButton* EstraiPDF = nullptr;
    QCheckBox* CheckBox1 = nullptr; // "Converti Base64ToBytes"

    QString SelectedText;
    QString ResponseText;
    QStringList ResultFields;

    // The file last written; empty before.
    QString Written() const { return m_written; }
    bool Opened() const { return m_opened; }

    void EstraiPDFClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void save(const QByteArray& bytes);
    QString m_written;
    bool m_opened = false;
};
