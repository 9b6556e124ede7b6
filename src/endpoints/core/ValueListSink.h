#pragma once
// A name=value list control: the type-mapping file of the kind is loaded into it and read
// back from it.

#include <QStringList>

class ValueListSink {
public:
    virtual ~ValueListSink() = default;
    // Lines of the form name=value, in order.
    virtual QStringList lines() const = 0;
    virtual void setLines(const QStringList& lines) = 0;
};
