#pragma once
// The REST-connector settings dialog ("Crea certificato per ServerRest"): the server's URL,
// port and API key and the stream key of the exchanged tables, written for every user of
// the machine into "restclient.cfg" under the certificate key of the program's remote-table
// cipher, and its copy "rest.cfg" for the server (TDefFormCore). The fields start empty;
// the keys are masked, each with a button that shows it.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TAES256;

class TDefForm : public QDialog {
public:
    // cipher: the running program's remote-table cipher (its certificate key encrypts the
    // file; its main key becomes the stream key). settingsIni: lotrax.ini, for the default
    // API key.
    TDefForm(TAES256& cipher, const QString& settingsIni, QWidget* parent = nullptr);

    QLineEdit* URL = nullptr;
    QLineEdit* PORT = nullptr;
    QLineEdit* APYKEY = nullptr;
    QLineEdit* Edit1 = nullptr; // the stream key
    QCheckBox* CheckBox1 = nullptr; // "Cripta ?query=": hidden, ticked
    QCheckBox* CheckBox2 = nullptr; // "Mask IP"
    QPushButton* Button1 = nullptr; // "Annulla"
    QPushButton* Button2 = nullptr; // "Registra certificato"
    QPushButton* Button3 = nullptr; // "Elimina certificato.."
    QPushButton* Button5 = nullptr; // "default"
    QPushButton* Button6 = nullptr; // "Salva certificato per server"
    QPushButton* Button7 = nullptr; // "Genera.."

    void Button2Click();
    void Button3Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();

private:
    TAES256& m_cipher;
    QString m_settingsIni;
};
