#pragma once
// Handling of byte buffers that hold secrets: wiping them before release and comparing them
// without leaking, through timing, where they first differ.

#include <QByteArray>

namespace plat {

class SecureBytes {
public:
    // Overwrites the buffer's bytes with zeros (in a way the compiler cannot drop) and empties
    // it. A buffer shared with other QByteArray copies is detached first, so only this copy's
    // storage is wiped: callers wipe the buffers they own.
    static void wipe(QByteArray& buffer);

    // True when both hold the same bytes. The time taken depends only on the length, never
    // on the contents; a length difference returns false at once (lengths are not secret).
    static bool equal(const QByteArray& a, const QByteArray& b);
};

} // namespace plat
