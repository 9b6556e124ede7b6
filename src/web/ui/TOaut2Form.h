#pragma once
// TOaut2Form: the sign-in parameters of a cloud source ("OAuth 2.0 or APIKey Config"): an
// OAuth 2.0 client (id, secret, redirect address) or an API key. A confirming button writes
// the lines of oauth2params::confirmLines into the importer's connection and, line for line,
// into the caller's list, and closes with OK. "PARAMS" opens the parameter grid on the
// connection's lines with the page's lines added; a confirmed grid edit is what a later
// confirm starts from. Nothing changes on the connection or in the list until a confirm:
// "Annulla" leaves both as they were. The secret and the key are typed masked and never
// prefilled.

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TImporter;

class TOaut2Form : public QDialog {
    Q_OBJECT
public:
    explicit TOaut2Form(QWidget* parent = nullptr);

    TImporter* Importer = nullptr;
    QStringList* ParamList = nullptr;
    int SchemeKind = 0;
    // Edits parameter lines in the system's grid; true when the user confirmed it. Without
    // one the "PARAMS" buttons are disabled.
    std::function<bool(QStringList&)> ParamEditor;

    // The caller shows the API-key page for the sources that offer one.
    void showApiKeyPage(bool visible);
    bool oauthPageActive() const;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* APIKEY = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* eAPIKey = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;

    void Button1Click();
    void Button3Click();
    void Button5Click();
    void Button6Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void confirm(bool apiKeyPage);
    void editParams(bool apiKeyPage);
    QStringList connectionLines() const;

    std::optional<QStringList> m_gridEdit;
};
