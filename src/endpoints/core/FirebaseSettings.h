#pragma once
// The Firebase settings text an endpoint keeps (ConfigFirebase): API key, database URL, root
// node, e-mail, the password sealed by the project's row cipher, and an optional depth,
// each followed by U+0004. The settings and selection windows read and write it only here.

#include <QString>

#include <optional>

class ProjectLink;

struct FirebaseSettings {
    QString apiKey;
    QString databaseUrl;
    QString root = QStringLiteral("users");
    QString email;
    QString password; // in the clear, for the connection only; never shown in a field
    // The password as stored (sealed); kept when no new password is given.
    QString sealedPassword;
    std::optional<int> depth;
    // How many fields the text held (reading stops at the first missing one).
    int fieldsRead = 0;

    // Splits a text; fields missing from its end keep their defaults. The password is
    // unsealed through the project (without one it stays empty).
    static FirebaseSettings parse(const QString& text, ProjectLink* project);
    // The text of these settings; a new password is sealed through the project (without one
    // it is stored empty, never in the clear), else the sealed one is kept. The depth is
    // written when set.
    QString text(ProjectLink* project) const;
};
