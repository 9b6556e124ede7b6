#pragma once
// TConfigDB: the window "DB Config" of a remote database profile for Firebird, InterBase,
// Oracle or MS SQL Server: the kind, the database, the user, the password (typed masked,
// never shown: an empty box keeps the profile's), further parameters, "Test" (connects and
// lists the tables), the parameter editor (".." "Avanzato..") and "Applica", which alone
// writes the profile; a change of kind only shows that kind's fields (the profile's when it
// names that kind, else the kind's defaults). What is written is TRemoteDBConfig's, the
// key lines of the profile kept. Opened through TRemoteDBConfig::Config as "TConfigDB".

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QStringListModel;
class QToolButton;
class TRemoteDBConfig;

namespace plat {
class Connection;
}

class TConfigDB : public QDialog {
    Q_OBJECT

public:
    TConfigDB(TRemoteDBConfig& config, QWidget* parent = nullptr);
    ~TConfigDB() override;

    QComboBox* ComboBox1 = nullptr; // "Tipo Database"
    QLabel* LabelHint = nullptr;
    QLineEdit* EditDatabase = nullptr; // "DatabaseName"
    QLineEdit* EditUser = nullptr; // "User Name"
    QLineEdit* EditPassword = nullptr; // "Password"
    QPlainTextEdit* Memo1 = nullptr; // "Altri parametri"
    QToolButton* ButtonBrowse = nullptr; // ".."
    QToolButton* ButtonAdvanced = nullptr; // ".." "Avanzato.."
    QPushButton* ButtonTest = nullptr; // "Test"
    QListView* GridTables = nullptr;
    QStringListModel* Tables = nullptr;
    QPushButton* ButtonApply = nullptr; // "Applica"
    QPushButton* ButtonCancel = nullptr; // "Annulla"

    // The kind shown (-1: none).
    int Kind() const;
    // Shows the fields of the selected kind.
    void ShowKind();
    void TestClick();
    void AdvancedClick();
    void BrowseClick();
    void ApplyClick();

private:
    // The fields as typed, the profile's password when none was typed.
    QStringList connectionLines() const;
    void showFields(const QString& database, const QString& user, const QStringList& params);

    TRemoteDBConfig& m_config;
    std::unique_ptr<plat::Connection> m_connection;
    QString m_storedPassword;
    bool m_filling = false;
};
