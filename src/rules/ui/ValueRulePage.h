#pragma once
// What the value rules' pages of the advanced rule window share: the window and its project,
// the fields selected in the main window's lists, the rule a page stores (with the colour
// of the window) and the refresh of the window's information line. addValueRulePages puts
// the pages of the counter and increment, fixed value, substring, mixed text, conversion
// and series rules into the window.

#include "project/core/tRegola.h"

#include <QWidget>
#include <optional>

class TImportManager;
class TListBoxField;
class TRegoleAvDlg;
class QLabel;
class QCheckBox;
class QLineEdit;

class ValueRulePage : public QWidget {
    Q_OBJECT

public:
    ValueRulePage(TRegoleAvDlg& dlg, TImportManager& pm, const QString& name);

protected:
    TListBoxField* originList() const;
    TListBoxField* destinationList() const;
    QString originField() const;
    QString destinationField() const;
    // The category of a field of the destination (0 when there is none of that name).
    int destinationCategory(const QString& field) const;
    // False (after "Seleziona i campi" unless quiet) when a field the rule needs is not
    // selected.
    bool fieldsChosen(bool needOrigin, bool quiet) const;
    tRegola rule(
        int kind, const QString& origin, const QString& destination, const QString& params) const;
    // The window's information line says what the page would store now.
    void changed();
    // Runs the kind's writer on the current records of the two sides without writing, for
    // the sample previews; empty when the writer cannot (no table open, a field gone).
    QString previewResult(int kind, const QString& origin, const QString& params) const;
    // The sample of a preview: the current value of an origin (or destination) field;
    // "Samples" when it is null or there is no record.
    QString sampleOf(const QString& field, bool destination) const;

    static QLabel* label(const QString& text, QWidget* parent);
    static QLabel* heading(const QString& text, QWidget* parent);
    static QLineEdit* lineEdit(const QString& name, const QString& text, QWidget* parent);
    static QCheckBox* checkBox(const QString& name, const QString& caption, QWidget* parent);

    TRegoleAvDlg& m_dlg;
    TImportManager& m_pm;
};

// Adds the value rules' pages to the window.
void addValueRulePages(TRegoleAvDlg& dlg, TImportManager& pm);
