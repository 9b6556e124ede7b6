#pragma once
// A Firebase call that could not be made or did not complete: the service could not be
// reached, it did not answer in time, or the call's input (a node path, a JSON body) is not
// something that can be sent. Answers of the service itself, error answers included, are
// not exceptions; the client's members report them through their result and ok flag.
//
// The message never holds the request's address with its query (which carries the ID token
// and the API key), nor any other secret.

#include "platform/rtl/Error.h"

class FirebaseError : public plat::Error {
public:
    enum class Kind { Transport, Timeout, InvalidInput };

    FirebaseError(Kind kind, const QString& message)
        : plat::Error(message)
        , m_kind(kind)
    {
    }
    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};
