#pragma once
// The highlighter colours that suit the visual style in use. The main window holds one,
// named "ColorManager1", and sets it whenever it applies the dark or the light style; every
// window with an SQL, JSON or XML highlighter reads it when it is shown (ApplyColorManager of
// the editor control). Colours are run-time library colours (plat::TColor).

#include "platform/rtl/Colors.h"

#include <QObject>

class TColorManager : public QObject {
    Q_OBJECT

public:
    explicit TColorManager(QObject* owner = nullptr);

    // Identifiers (SQL), attribute names (JSON, XML).
    plat::TColor StyleIdentifierAttriForeground = plat::clBlack;
    // Symbols.
    plat::TColor StyleSymbolAttributeForeground = plat::clBlack;
    // Strings (SQL), reserved words (JSON), elements (XML).
    plat::TColor StyleStringAttriForeground = plat::clBlack;
    bool Dark = false;

    // The values of the dark or the light style: identifiers aqua (dark) or blue (light),
    // symbols red, strings in the style's window-text colour.
    void ApplyStyle(bool dark, plat::TColor windowText);

    // The owner's "ColorManager1" (made when it has none), set to the dark or the light
    // style: what the main window does whenever it applies a style.
    static TColorManager* Install(QObject* owner, bool dark, plat::TColor windowText);

    // An instance named "ColorManager1" among the application object's children; nullptr
    // when there is none.
    static TColorManager* Find();
};
