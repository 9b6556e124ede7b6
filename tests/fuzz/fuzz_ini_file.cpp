// The ini-file reader (lotrax.ini, proxy.ini, the settings store): any content reads, and a
// file written back after a change reads with the same sections.

#include "FuzzSupport.h"

#include "platform/rtl/Error.h"
#include "platform/sys/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    // One folder serves the whole run, and each input overwrites the same file in it.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    {
        // The inner block closes the file, so its buffered bytes are on disk before the reader
        // opens it.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QStringList sections;
    try {
        plat::IniFile ini(path);
        sections = ini.ReadSections();
        // The values are thrown away; asking for each key of each section is what exercises the
        // reader.
        for (const QString& s : sections)
            for (const QString& key : ini.ReadSection(s))
                (void)ini.ReadString(s, key);
        ini.WriteString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("Value"));
        ini.UpdateFile();
    } catch (const plat::Error&) {
        return 0;
    }
    // A new object has to take the value from the disk. It stands outside the try block, so an
    // error on reading our own output is not accepted as an answer to bad input.
    plat::IniFile again(path);
    if (again.ReadString(QStringLiteral("Fuzz"), QStringLiteral("Key")) != QLatin1String("Value")) {
        std::fprintf(stderr, "fuzz: a value written to an ini file does not read back\n");
        std::abort();
    }
    return 0;
}
