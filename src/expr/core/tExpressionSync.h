#pragma once
// One function of the expression catalogue: what the completion list shows for it and what
// the expression dialog tells about it.

#include <QString>

#include <utility>

struct tExpressionSync {
    QString Caption; // shown in bold in the completion list, and beside the destination field
    QString FunctionText; // inserted into the editor; the key of the entry
    QString Hint; // shown before the caption, after the kind word
    QString Description; // shown under the expression editor

    tExpressionSync() = default;
    tExpressionSync(QString caption, QString functionText, QString hint, QString description)
        : Caption(std::move(caption))
        , FunctionText(std::move(functionText))
        , Hint(std::move(hint))
        , Description(std::move(description))
    {
    }

    friend bool operator==(const tExpressionSync&, const tExpressionSync&) = default;
};
