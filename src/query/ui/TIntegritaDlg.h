#pragma once
// The foreign-key designer "Integrità referenziale": the referential integrity of one
// connection as a diagram, a table window for every table that has or is the target of a
// foreign key and a coloured line, captioned with its clause, for every column pair of every
// key. The user adds tables, moves and zooms, draws a new key by dragging a field onto another
// table's key field (of the kind the three buttons choose), prints the diagram, and keeps the
// arrangement of the origin's and of the destination's diagram in the project. On show the saved
// arrangement comes first and the keys are read on top of it.

#include "query/ui/DiagramWindow.h"

class QToolButton;

class TIntegritaDlg : public DiagramWindow {
    Q_OBJECT

public:
    TIntegritaDlg(QWidget* parent, TImporter* importer);
    ~TIntegritaDlg() override;

    QToolButton* SpeedButton1; // "Foreign Key" (tag 0: kind 11)
    QToolButton* SpeedButton2; // "Delete ON CASCATE" (tag 1: kind 12)
    QToolButton* SpeedButton3; // "Update ON CASCATE" (tag 2: kind 13)
    QAction* ToolButton2; // "Mostra"

    // Reads the connection's foreign keys and draws them; a driver that cannot list them is
    // said in the window. With responsive, the window keeps painting meanwhile ("Mostra"; the
    // read on show runs before the window takes events). False when nothing could be read.
    bool ReadForeignKeys(bool responsive = false);

protected:
    void FormShow() override;
    int AddAllHeight() const override { return 100; }

private:
    void activeChanged();
    bool m_relayout = false;
};
