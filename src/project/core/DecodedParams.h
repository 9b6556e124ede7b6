#pragma once
// A rule kind's parameters decoded once per text on each thread (decodedParams).

#include <QString>
#include <array>
#include <optional>

namespace ruleparams {

// A kind's parameters decoded from text, for the writers called once per value: the last few
// texts of the kind decoded on this thread are kept with what they decoded to, so a run decodes
// each rule's text once instead of once per record. Decoding reads the text alone.
template <class Params> Params decodedParams(const QString& text)
{
    struct Decoded {
        QString text;
        Params params;
    };
    constexpr size_t kKept = 4;
    thread_local std::array<std::optional<Decoded>, kKept> kept;
    thread_local size_t next = 0;
    for (const auto& d : kept)
        if (d && d->text == text)
            return d->params;
    Params params = Params::decode(text);
    kept[next] = Decoded { text, params };
    next = (next + 1) % kKept;
    return params;
}

} // namespace ruleparams
