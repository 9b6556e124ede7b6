#pragma once
// TProfili_Rest_dlg: "Profili Rest ", the REST profiles the remote-table server keeps, for
// the origin or the destination endpoint of a remote-table connection. "Conferma" tells the
// server the chosen profile (when the rule button shows), "Conferma come regola" also keeps
// it as the project's REST-profile rule; a server that refuses says so in the window, which
// stays open. The work is restprofilechoice's.

#include <QDialog>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class TImporter;

class TProfili_Rest_dlg : public QDialog {
    Q_OBJECT
public:
    explicit TProfili_Rest_dlg(QWidget* parent = nullptr);

    TImporter* Importer = nullptr;
    // The server to ask in place of the endpoint's own connection (the selection dialog's
    // page, not yet confirmed); empty for the endpoint's.
    QString Connection;
    // Rebuilds the endpoint's branch of the table tree (set by the program).
    std::function<void(TImporter&)> RebuildBranch;

    void setRuleButtonVisible(bool visible);
    // The selected profile; empty when none is selected.
    QString profile() const;

    QLabel* Label1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLabel* LabelError = nullptr;
    QPushButton* Button1 = nullptr; // "Conferma"
    QPushButton* Button2 = nullptr; // "Annulla"
    QPushButton* Button3 = nullptr; // "Conferma come regola"

    // Lists the server's profiles (the show step); a failure is shown in the window.
    void FormShow();
    void Button1Click();
    void Button3Click();

private:
    void showError(const QString& text);
    bool m_ruleButton = true;
};
