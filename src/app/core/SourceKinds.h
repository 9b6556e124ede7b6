#pragma once
// The source kinds offered for a new project on the home page, in the order they are listed.
// Index is the number the list reports when a row is chosen (and the row's picture). The
// texts are shown as they stand, trailing blanks included; title() gives the phrases among
// them in the user's language. They name databases and formats, never a connector library.
// Link says what kind of page the row's link leads to; the addresses are the installation's.

#include <QString>
#include <vector>

struct SourceKind {
    enum class Link { None, Documentation, Vendor, Article };
    int Index;
    QString Title;
    QString Driver;
    QString Kind;
    Link LinkKind;

    // The caption shown for Title.
    QString title() const;
};

class SourceKinds {
public:
    static const std::vector<SourceKind>& rows();
};
