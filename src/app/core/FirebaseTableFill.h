#pragma once
// The table of a Firebase node: signs in with the endpoint's e-mail and password, reads the
// node, turns its object of objects into rows (nested members as columns down to depth) and
// copies them, with their structure, into the endpoint's table.

#include <QString>

class TFirebaseDB;
namespace plat {
class MemTable;
}

class FirebaseTableFill {
public:
    // Throws plat::Error with the service's message when the sign-in or the read fails, and
    // the converter's error when the answer is not JSON; dest is then left as it was.
    static void fill(TFirebaseDB& firebase, plat::MemTable& dest, const QString& user,
        const QString& password, const QString& apiKey, const QString& database,
        const QString& root, int depth);
};
