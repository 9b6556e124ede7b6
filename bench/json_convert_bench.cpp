// The JSON converters on a large generated file of records (200 MiB unless the first argument
// gives MiB; "1024" for a gigabyte): each way runs as a process of its own, so that its peak
// memory is its own, and prints its wall time and peak beside the others:
//   stream   TJsonToMemDataSet::LoadFromFile, as the JSON origin reads a file;
//   window   what "JSON in Dataset" does with a large file (the expansion and the grid's copy);
//   tree     the whole text decoded and parsed as one tree, as the converters read before
//            (text and tree only: the table the old converters built on top is not counted);
//   python3  json.load of the same file, the reference;
//   xml      what "XML in Dataset" does with a large XML file of records of about the same
//            size: its head for the editor and the whole file converted from disk.
// The file is written to the temporary folder once and kept (its name gives its size). Above
// 256 MiB the tree and python3 are not run: they need many times the file in memory (about
// 18 GB for the tree of a gigabyte), more than a shared machine should be asked for.

#include "BenchSupport.h"

#include "platform/db/MemTable.h"
#include "platform/rtl/TextCodec.h"
#include "tools/core/TJSON_CCore.h"
#include "tools/core/TXML_CCore.h"
#include "web/core/JsonTree.h"
#include "web/core/TJsonToMemDataSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

QString generated(int mib)
{
    QString path = QDir::temp().filePath(QStringLiteral("calpurna_json_bench_%1.json").arg(mib));
    if (QFileInfo(path).size() >= qint64(mib) * 1024 * 1024)
        return path;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    const qint64 size = qint64(mib) * 1024 * 1024;
    f.write("[\n");
    qint64 written = 2;
    for (qint64 i = 0; written < size; ++i) {
        QByteArray r = i ? ",\n" : "";
        r += "{\"id\": " + QByteArray::number(i) + ", \"name\": \"record " + QByteArray::number(i)
            + "\", \"value\": " + QByteArray::number(i) + ".5, \"city\": \"Città "
            + QByteArray::number(i % 97) + "\", \"tags\": [\"a\", \"b\"], \"ok\": true}";
        written += f.write(r);
    }
    f.write("\n]\n");
    return path;
}

QString generatedXml(int mib)
{
    QString path = QDir::temp().filePath(QStringLiteral("calpurna_xml_bench_%1.xml").arg(mib));
    if (QFileInfo(path).size() >= qint64(mib) * 1024 * 1024)
        return path;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    const qint64 size = qint64(mib) * 1024 * 1024;
    qint64 written = f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<records>\n");
    for (qint64 i = 0; written < size; ++i)
        written += f.write("  <r><id>" + QByteArray::number(i) + "</id><name>record "
            + QByteArray::number(i) + "</name><value>" + QByteArray::number(i)
            + ".5</value><city>Città " + QByteArray::number(i % 97) + "</city><ok>true</ok></r>\n");
    f.write("</records>\n");
    return path;
}

int convert(const QString& path, const QByteArray& mode)
{
    qint64 rows = 0;
    try {
        if (mode == "stream") {
            TJsonToMemDataSet converter;
            converter.LoadFromFile(path, QString());
            rows = converter.GetTable() ? converter.GetTable()->RecordCount() : 0;
        } else if (mode == "window") {
            TJSON_CCore core;
            core.ConvertFile(path, QString(), true);
            rows = core.FDMemTable1().RecordCount();
        } else if (mode == "xml") {
            if (TXML_CCore::ReadHead(path, 1024 * 1024).isEmpty())
                return 1;
            TXML_CCore core;
            core.ConvertFile(path);
            rows = core.FDMemTable1().RecordCount();
        } else if (mode == "tree") {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                return 1;
            const QString text = plat::decodeText(f.readAll());
            const JsonNode document = parseJson(text);
            rows = qint64(document.items.size());
        } else {
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", mode.constData(), e.what());
        return 1;
    }
    std::fprintf(stderr, "%s: %lld rows\n", mode.constData(), static_cast<long long>(rows));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 3 && QByteArray(argv[1]) == "convert")
        return convert(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]));
    const int mib = argc > 1 ? std::atoi(argv[1]) : 200;
    const QString path = generated(mib);
    if (path.isEmpty()) {
        std::fprintf(stderr, "json_convert_bench: the file could not be written\n");
        return 1;
    }
    std::printf("JSON file of records: %.0f MiB (%s)\n",
        double(QFileInfo(path).size()) / (1024.0 * 1024.0), qPrintable(path));
    std::printf("%-8s %10s %12s %10s\n", "way", "seconds", "peak MiB", "x file");
    const double fileMiB = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    const QString self = QCoreApplication::applicationFilePath();
    const auto row = [&](const char* name, const bench::Usage& u) {
        if (!u.ok) {
            std::printf("%-8s %10s\n", name, "failed");
            return;
        }
        std::printf("%-8s %10.2f %12.0f %10.1f\n", name, u.seconds, u.peakMiB, u.peakMiB / fileMiB);
        std::fflush(stdout);
    };
    const bool whole = mib <= 256;
    for (const char* mode : { "stream", "window", "tree" }) {
        if (!whole && QByteArray(mode) == "tree")
            continue;
        row(mode,
            bench::runMeasured(
                self, { QStringLiteral("convert"), path, QString::fromLatin1(mode) }, true));
    }
    if (whole)
        row("python3",
            bench::runMeasured(QStringLiteral("python3"),
                { QStringLiteral("-c"),
                    QStringLiteral("import json,sys; json.load(open(sys.argv[1]))"), path }));
    const QString xml = generatedXml(mib);
    if (xml.isEmpty())
        return 1;
    std::printf("XML file of records: %.0f MiB (%s)\n",
        double(QFileInfo(xml).size()) / (1024.0 * 1024.0), qPrintable(xml));
    const double xmlMiB = double(QFileInfo(xml).size()) / (1024.0 * 1024.0);
    const bench::Usage u
        = bench::runMeasured(self, { QStringLiteral("convert"), xml, QStringLiteral("xml") }, true);
    if (u.ok)
        std::printf("%-8s %10.2f %12.0f %10.1f\n", "xml", u.seconds, u.peakMiB, u.peakMiB / xmlMiB);
    else
        std::printf("%-8s %10s\n", "xml", "failed");
    return 0;
}
