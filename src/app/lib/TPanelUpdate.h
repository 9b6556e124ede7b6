#pragma once
// TPanelUpdate: the hidden strip at the top of the main window that tells the user when a
// newer version is published. It runs UpdateCheck in the background; when a newer version
// is found it shows "Disponibile aggiornamento..", where to get the new version, "Aggiorna"
// and "Annulla". Nothing is downloaded or started: "Aggiorna" opens the address of the new
// setup in the user's browser (http and https addresses only), or, for a version to install
// by hand, says so. "Annulla" hides the strip.

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;
class UpdateCheck;

class TPanelUpdate : public QFrame {
    Q_OBJECT

public:
    explicit TPanelUpdate(QWidget* parent = nullptr);
    ~TPanelUpdate() override;

    UpdateCheck& check() const { return *m_check; }
    // The running program's version (the about box shows it).
    QString CurVersion() const;
    void setCurVersion(const QString& version);
    void setFileVersionHttp(const QString& address);

    // Starts one background check.
    void CheckUpdate();
    // Re-reads the texts of the language now active.
    void ChangeLinguage();

    QLabel* Label() const { return m_label; }
    QLabel* Where() const { return m_where; }
    QPushButton* UpdateButton() const { return m_update; }
    QPushButton* CancelButton() const { return m_cancel; }

    // "Aggiorna": the text it shows for a version to install by hand, else the address it
    // opens (empty when the address is not http or https).
    void Avvio();
    // "Annulla".
    void Annulla();

signals:
    // Progress and error texts of the check; the main window adds them to its log.
    void OnMessage(const QString& text);

private:
    void offer();

    UpdateCheck* m_check;
    QLabel* m_label;
    QLabel* m_where;
    QPushButton* m_update;
    QPushButton* m_cancel;
};
