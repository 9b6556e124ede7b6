#pragma once
// The reconnection dialog: shown when an endpoint's database connection cannot be opened
// (from TImporter::SetParams). It shows the kind (fixed), the database, login and other
// parameters, lets the user correct, test and browse them, and hands them back to the
// endpoint; only a confirmed and working connection ends it with OK.

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class ChoiceList;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TImporter;

class TReSelectDB_DLG : public QDialog {
public:
    TReSelectDB_DLG(TImporter* importer, bool isDest, QWidget* parent = nullptr);
    ~TReSelectDB_DLG() override;

    TImporter* Importer = nullptr;
    int IsDest = 0;

    // Fills the dialog from the failed endpoint.
    void SelectDriver(const QString& kindCode, const QString& mappingName,
        const QStringList& connectionParams, const QStringList& paramLines,
        const QString& odbcDriver);
    void ChangeDriver();
    bool Button3Click(); // "Test"
    bool Button1Click(); // "Conferma"

protected:
    void done(int result) override;

private:
    QStringList fillConnectionParams() const;
    void BSelectClick();
    void Button4Click();
    void detach();

    std::unique_ptr<ChoiceList> m_kindBinding;
    std::unique_ptr<ChoiceList> m_odbcBinding;
    // What the endpoint was bound to before (a selection dialog may be open beneath).
    ChoiceList* m_prevKinds = nullptr;
    ChoiceList* m_prevOdbc = nullptr;
    std::function<void(QObject*)> m_prevChange;
    bool m_attached = false;

    QComboBox* m_cboOrg = nullptr;
    QLabel* m_odbcLabel = nullptr;
    QComboBox* m_cboODBC = nullptr;
    QLabel* m_dbLabel = nullptr;
    QLineEdit* m_EDBase = nullptr;
    QPushButton* m_BSelect = nullptr;
    QWidget* m_panel = nullptr;
    QLineEdit* m_EUser = nullptr;
    QLineEdit* m_EPass = nullptr;
    QPlainTextEdit* m_Params = nullptr;
    QListWidget* m_ListBox1 = nullptr;
    QPlainTextEdit* m_help = nullptr;
};
