#pragma once
// A drop-down list of colours: the standard, extended and system colours, then the custom
// colours chosen so far; each item shows a swatch and the colour's name in the user's
// language, and its data is the colour (TColor), the value a project stores.

#include "platform/rtl/Colors.h"

#include <QComboBox>

class ColourBox : public QComboBox {
    Q_OBJECT
public:
    explicit ColourBox(QWidget* parent = nullptr);
    plat::TColor colour() const;
    // Selects the colour, adding it as a custom item when it is none of the listed ones.
    void setColour(plat::TColor colour);
    // The name a user reads for the colour: a listed colour's own, any other by its RGB.
    static QString colourName(plat::TColor colour);

private:
    void addColour(plat::TColor colour);
};
