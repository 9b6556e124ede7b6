#pragma once
// TConfigDB1: the window "Configurazione connessione" of a remote database profile: the
// connection's parameters through the parameter editor ("Configura Connessione"), shown in
// a memo with every secret masked, and the server's two keys, typed masked and never shown
// (an empty box keeps the key the profile has). "Salve e attiva profilo" writes the active
// profile and closes; "Salva come profilo" writes a named profile ("<name>.prf", a plain file
// name only) and stays. What is written, and how secrets are sealed, is TRemoteDBConfig's.
// Opened through TRemoteDBConfig::Config1 as "TConfigDB1".

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TRemoteDBConfig;

namespace plat {
class Connection;
}

class TConfigDB1 : public QDialog {
    Q_OBJECT

public:
    TConfigDB1(TRemoteDBConfig& config, plat::Connection* connection, QWidget* parent = nullptr);
    ~TConfigDB1() override;

    QPushButton* Button1 = nullptr; // "Configura Connessione"
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Label1 = nullptr; // "ApyKey Read/write"
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr; // "ApyKey Read"
    QLineEdit* Edit2 = nullptr;
    QPushButton* Button2 = nullptr; // "Salva come profilo"
    QPushButton* Button3 = nullptr; // "Salve e attiva profilo"
    QPushButton* Button4 = nullptr; // "Cancel"

    // The working lines (secrets open, keys out).
    const QStringList& Lines() const { return m_lines; }
    void setLines(const QStringList& lines);
    // The keys the window holds: typed, else the profile's.
    QString KeyWrite() const;
    QString KeyRead() const;

    void Button1Click();
    void Button2Click();
    void Button3Click();

private:
    void reload();
    void showLines();
    void showKeyState();
    bool save(const QString& path);

    TRemoteDBConfig& m_config;
    plat::Connection* m_connection;
    QStringList m_lines;
    QString m_keyWrite;
    QString m_keyRead;
};
