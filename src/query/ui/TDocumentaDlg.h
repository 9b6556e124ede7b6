#pragma once
// The schema documentation window "Documenta": the object tree of the origin's or the
// destination's database and a diagram on which the user places table windows and draws
// documentation relations between their fields, one to one ("[1>1]") or one to many
// ("[1>many]"), by dragging or through TDocumManuale. The diagram of each side is kept in the
// project and reopens as it was left.

#include "query/ui/DiagramWindow.h"

class QToolButton;

class TDocumentaDlg : public DiagramWindow {
    Q_OBJECT

public:
    TDocumentaDlg(QWidget* parent, TImporter* importer);

    QToolButton* SpeedButton1; // "1 : 1" (tag 0: kind 14)
    QToolButton* SpeedButton2; // "1 : many" (tag 1: kind 15)
    QAction* ToolButton7; // "Crea relazione"

    // "Crea relazione": the relation dialog over the active window; nothing without one.
    void CreaRelazione();

protected:
    void FormShow() override;
    int AddAllHeight() const override { return 500; }
};
