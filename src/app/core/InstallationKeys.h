#pragma once
// The two keys of the workbench's AES component (the key and the certificate key, 32
// characters each). They are installation settings, never built in: the first program to
// need them creates each with 32 random letters and digits in the settings store, under the
// same key path as the row pass phrase, so every program of the installation shares them.
// Whatever writes the REST-connector settings file must use the certificate key read here.

#include <QString>

class InstallationKeys {
public:
    static QString aesKey();
    static QString aesCertKey();

    static QString aesKeyName() { return QStringLiteral("AesKey"); }
    static QString aesCertKeyName() { return QStringLiteral("AesCertKey"); }

    // 32 random letters and digits.
    static QString newKey();

private:
    static QString readOrCreate(const QString& name);
};
