#pragma once
// A test's texts in one language read from the tables the program ships (the source tree's
// data/lang), whatever program folder the test has set; the language and the folder are put
// back at the end of the scope.

#include "common/TestSupport.h"
#include "platform/ui/Lang.h"

#include <QDir>

namespace testsupport {

class ShippedLanguage {
public:
    explicit ShippedLanguage(const char* code)
        : m_hadProgram(qEnvironmentVariableIsSet("CALPURNA_PROGRAM_DIR"))
        , m_program(qgetenv("CALPURNA_PROGRAM_DIR"))
        , m_language(plat::Lang::language())
    {
        qputenv("CALPURNA_PROGRAM_DIR",
            QDir::cleanPath(fixturePath(QStringLiteral("app"), QStringLiteral("x"))
                + QStringLiteral("/../../../../data"))
                .toUtf8());
        plat::Lang::setLanguage(QString::fromLatin1(code));
    }
    ~ShippedLanguage()
    {
        plat::Lang::setLanguage(m_language);
        if (m_hadProgram)
            qputenv("CALPURNA_PROGRAM_DIR", m_program);
        else
            qunsetenv("CALPURNA_PROGRAM_DIR");
    }
    ShippedLanguage(const ShippedLanguage&) = delete;
    ShippedLanguage& operator=(const ShippedLanguage&) = delete;

private:
    bool m_hadProgram;
    QByteArray m_program;
    QString m_language;
};

} // namespace testsupport
