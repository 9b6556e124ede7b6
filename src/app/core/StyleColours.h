#pragma once
// The colours the project document draws with, as the form sets them and as the dark and
// light styles replace them. The highlight colour is the active style's (the window passes
// its palette's); the light style uses blue instead.

#include "platform/rtl/Colors.h"

class TImportManager;

class StyleColours {
public:
    // The colours the main window gives its project document when it is created.
    static void applyForm(TImportManager& manager);
    // The colours of the dark or the light style.
    static void apply(TImportManager& manager, bool dark, plat::TColor highlight);
};
