#pragma once
// TCheckJSONDlg, "JSON" ("Check JSON FILE"): a JSON file of an array of objects shown as a
// table, to check that it has the shape a JSON origin expects. What does not (no array of
// objects, an element lacking a member of the first, a value that does not fit) is said.

#include <QDialog>
#include <memory>

class QPushButton;
class TCheckJSONDlgCore;
class TDBGridImport;

namespace plat {
class MemTable;
}

class TCheckJSONDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCheckJSONDlg(QWidget* parent = nullptr);
    ~TCheckJSONDlg() override;

    QPushButton* Button1 = nullptr; // "Apri JSON"
    TDBGridImport* DBGrid1 = nullptr;
    QPushButton* Button2 = nullptr; // "Chiudi"

    plat::MemTable& FDMemTable1() const { return *m_table; }
    TCheckJSONDlgCore& Core() const { return *m_core; }

    // Asks for a file and loads it.
    void Button1Click();
    // Loads the file; false when it could not be read or has not the expected shape.
    bool Load(const QString& fileName);

private:
    std::unique_ptr<plat::MemTable> m_table;
    std::unique_ptr<TCheckJSONDlgCore> m_core;
};
