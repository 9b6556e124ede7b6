#pragma once
// How a block cipher call treats the last block of its input.

namespace plat {

enum class CipherPadding {
    // PKCS#7: encryption always appends 1..blocksize bytes of value n; decryption checks and
    // removes them, and fails when they are malformed (often a wrong key).
    Pkcs7,
    // No padding: the input must be a whole number of blocks; framing is the caller's.
    None,
};

} // namespace plat
