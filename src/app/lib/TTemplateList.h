#pragma once
// TTemplateList "Crea progetto su template": the template (from the program's TEMPLATE
// folder, or any file through "Carica template esterno.."), the origin database or folder
// and the destination database or folder of a new project. The window only binds its
// controls to TTemplateListCore; the project is built by the project manager after OK.
//
// Registered as "TTemplateList": inputs "manager" and "templateFile" (a preset: the list and
// its title are hidden and that template is chosen); outputs "templateFile", "origin" and
// "destination".

#include "app/core/TTemplateListCore.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TImportManager;

class TTemplateList : public QDialog {
    Q_OBJECT
public:
    explicit TTemplateList(TImportManager& manager, QWidget* parent = nullptr);

    // Chooses a template given by its full path: the list is hidden.
    void presetTemplate(const QString& file);
    QString GetTemplateFileName() const;
    // Lists the templates of core().Folder again (the constructor lists them once).
    void fillList();
    TTemplateListCore& core() { return m_core; }

    QLabel* Label1 = nullptr;
    QListWidget* FileListBox1 = nullptr;
    QLabel* LTemplate = nullptr; // the chosen template's name
    QLabel* Label2 = nullptr;
    QLineEdit* EDBase = nullptr;
    QPushButton* BSelect = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* EDest = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    void FileListBox1Change();
    void BSelectClick();
    void Button4Click();
    void Button3Click();
    void Button2Click();
    void FileListBox1DblClick();

private:
    TTemplateListCore::Fields fields() const;
    void display(const TTemplateListCore::Fields& f);
    void apply(const TTemplateListCore::Fields& f, const TTemplateListCore::Outcome& o);
    void showTemplate();
    QString selectedName() const;

    TTemplateListCore m_core;
};
