/*
 * Writes fixed colours into the manager's fields in two layers: applyForm() sets nine, apply()
 * replaces six of them for a style. ActiveTable, ColorFisso and ColorAccetta keep what applyForm()
 * gave them, so it has to run first.
 */
#include "app/core/StyleColours.h"

#include "project/core/TImportManager.h"

void StyleColours::applyForm(TImportManager& manager)
{
    // 4227327 is 4080FF in hexadecimal, the digits of the light style's string for this field in
    // apply().
    manager.ColorFontDestinazione = 4227327;
    manager.ActiveTable = plat::clGreen;
    manager.ColorFontBaseNode = plat::clRed;
    manager.ColorFontNodeOrigine = plat::clWhite;
    manager.ColorRegoleAvanz = plat::clAqua;
    manager.ColorFisso = plat::clTeal;
    manager.ColorAccetta = plat::clRed;
    manager.ColorMacroRegole = 14671871;
    manager.ColorLabelInfo = plat::clRed;
}

void StyleColours::apply(TImportManager& manager, bool dark, plat::TColor highlight)
{
    manager.ColorFontDestinazione
        = plat::StringToColor(dark ? QStringLiteral("$00BCE0FF") : QStringLiteral("$004080FF"));
    manager.ColorMacroRegole = plat::StringToColor(QStringLiteral("$00A4FFFF"));
    manager.ColorRegoleAvanz = plat::StringToColor(QStringLiteral("$00A4FFFF"));
    manager.ColorLabelInfo = plat::StringToColor(QStringLiteral("$009D9DFF"));
    manager.ColorFontNodeOrigine = dark ? highlight : plat::clBlue;
    manager.ColorFontBaseNode
        = dark ? plat::StringToColor(QStringLiteral("$009393FF")) : plat::clRed;
}
