#pragma once
// What the query model needs of its schema canvas (TScrollBoxSQL, the scroll box the table
// windows sit on and the rule lines are drawn on): its size, a view for every new table
// window, the zoom it scales new windows to, and the drawing of the rule lines. The canvas
// implements it; a model without a canvas places its windows without wrapping or clipping.

class QString;
class TTableFieldsDlgCore;

class SchemaCanvas {
public:
    virtual ~SchemaCanvas() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // A table window's state was made: the canvas binds a window to it.
    virtual void AddWindow(TTableFieldsDlgCore& window) = 0;
    // Scales a new window to the canvas's zoom.
    virtual void FitZoom(TTableFieldsDlgCore& window) = 0;
    // Rebuilds every rule line from the model's rule map.
    virtual void CreateRules() = 0;
    // Erases the drawn rule lines (they are rebuilt by CreateRules).
    virtual void HideRules() = 0;
    // Deletes the drawn lines and repaints (the model was emptied).
    virtual void DeleteLines() = 0;
    // The rule (its map key) drawn selected when the lines are next rebuilt.
    virtual void SetFocusRules(const QString& key) { (void)key; }
};
