/*
 * Lets the program's readers run unattended in a fuzz process, and turns a broken round trip into
 * an abort that the fuzzer can see. A target that needs Qt calls ensureApplication first, which
 * also installs a user interface that answers without a person. The input then goes either as
 * bytes into datasetRoundTrip or through writeFile to a reader that takes a path. The application,
 * the user interface and the temporary folder are static, so all inputs of a run share them.
 */
#include "FuzzSupport.h"

#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Ui.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

namespace {

// The user of a fuzz run: declines every question, accepts every dialog as it stands, and keeps
// nothing (a recording one would grow with every input).
class QuietUi : public plat::Ui {
public:
    Answer confirm(const QString&, Answer, const QString&) override { return Answer::No; }
    Answer confirmCancel(const QString&, Answer, const QString&) override { return Answer::Cancel; }
    void inform(const QString&, const QString&) override { }
    void warn(const QString&, const QString&) override { }
    void error(const QString&, const QString&) override { }
    // No value means that the input was given up, which a caller can tell from an empty text.
    std::optional<QString> inputText(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> inputPassword(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QString chooseFile(const FileRequest&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    // A dialog is accepted as it stands, so that a reader goes on past it.
    DialogResult runDialog(const QString&, const QVariantMap&) override { return { true, {} }; }
    QString clipboardText() const override { return {}; }
    void setClipboardText(const QString&) override { }
};

} // namespace

void ensureApplication()
{
    // QCoreApplication refers to argc and argv for as long as it lives, so they are static like
    // the application itself.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = { name, nullptr };
    static QCoreApplication* app
        = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    // The initializer of a static runs once, so later inputs keep the user interface installed by
    // the first.
    static const bool quiet = [] {
        plat::Ui::install(std::make_unique<QuietUi>());
        return true;
    }();
    (void)quiet;
}

QByteArray bytesOf(const uint8_t* data, size_t size)
{
    // The array borrows the caller's buffer and must not be used after it is gone.
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

QString writeFile(const QString& name, const QByteArray& bytes)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile f(path);
    // Truncating keeps the tail of a longer earlier input out of this one. A short write aborts,
    // since the reader would otherwise be tested on bytes the fuzzer did not give.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

namespace {

using Format = plat::MemTable::StorageFormat;

Format formatOf(int form)
{
    switch (form) {
    case 1:
        return Format::sfXML;
    case 2:
        return Format::sfJSON;
    default:
        return Format::sfBinary;
    }
}

[[noreturn]] void fail(const char* what, const plat::Error* e)
{
    std::fprintf(stderr, "fuzz: %s%s%s\n", what, e ? ": " : "",
        e ? e->message().toLocal8Bit().constData() : "");
    std::abort();
}

} // namespace

void datasetRoundTrip(const QByteArray& bytes, int form)
{
    plat::MemTable table;
    {
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        try {
            table.LoadFromStream(in, formatOf(form));
        } catch (const plat::Error&) {
            return;
        }
    }
    // Taken once from the first load, this count is what each of the three forms has to give back.
    const int records = table.RecordCount();
    for (int to = 0; to < 3; ++to) {
        QByteArray written;
        {
            QBuffer out(&written);
            out.open(QIODevice::WriteOnly);
            try {
                table.SaveToStream(out, formatOf(to));
            } catch (const plat::DataSetError&) {
                // A value that the form cannot hold (a field name with control characters
                // in XML) is refused before anything is written.
                continue;
            }
        }
        plat::MemTable again;
        // The writing buffer has left its scope by now, so written holds the whole output before
        // it is read.
        QBuffer in(&written);
        in.open(QIODevice::ReadOnly);
        try {
            again.LoadFromStream(in, formatOf(to));
        } catch (const plat::Error& e) {
            fail("our own output does not read back", &e);
        }
        if (again.RecordCount() != records)
            fail("our own output reads back with another number of records", nullptr);
    }
}

} // namespace fuzz
