#pragma once
// The method badge of a REST request file's name (TFileListBoxRest): the first of "DELETE",
// "GET", "POST", "PUT" and "PATCH" found anywhere in the upper-cased name (inside a longer
// word too: TARGET holds GET), its badge colour and whether the text is drawn black.

#include <QString>

namespace restbadge {

struct Badge {
    QString word; // empty: no badge
    unsigned char red = 0, green = 0, blue = 0;
    bool blackText = false; // the name holds PATCH anywhere
};

Badge of(const QString& fileName);

} // namespace restbadge
