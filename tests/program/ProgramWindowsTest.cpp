// The starts of the program that wait for the user in a window, on a real X display (a
// private Xvfb server): a folder on the command line shows the project chooser with the
// folder's projects, "TEMPLATE" the template window, and the program waits in them instead
// of ending. The windows are found on the server by their titles. Without Xvfb and xwininfo
// on the machine there is no display to start on, and the test says so and skips.

#include "ProgramProcess.h"
#include "common/TestSupport.h"

#include "engine/core/SampleProject.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

// A namespace of its own: the program tests compile in unity batches.
namespace programwindowstest {

namespace {

QString qs(const char* s)
{
    return QString::fromUtf8(s);
}

// A private X server on the first free display; stopped with the object.
class Xvfb {
public:
    explicit Xvfb(const QString& program)
    {
        // -displayfd 1: the server picks a free display and writes its number when ready.
        m_process.start(program,
            { qs("-displayfd"), qs("1"), qs("-nolisten"), qs("tcp"), qs("-screen"), qs("0"),
                qs("1280x800x24") });
        QDeadlineTimer deadline(30000);
        QByteArray out;
        while (!deadline.hasExpired() && !out.contains('\n')
            && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(500);
            out += m_process.readAllStandardOutput();
        }
        if (out.contains('\n'))
            m_display = qs(":") + QString::fromLatin1(out.trimmed());
    }
    ~Xvfb() { stop(); }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

// The titles of the windows on display.
QString windowTree(const QString& xwininfo, const QString& display)
{
    QProcess p;
    p.start(xwininfo, { qs("-display"), display, qs("-root"), qs("-tree") });
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Start {
    const char* name;
    const char* argument; // {D}: the folder of the test's projects
    const char* title; // of the window the program waits in
};

const Start kStarts[] = {
    { "FolderShowsTheChooser", "{D}", "\"Seleziona progetto\"" },
    { "TemplateShowsTheTemplateWindow", "TEMPLATE", "\"Crea progetto su template\"" },
};

class ProgramWindows : public ::testing::TestWithParam<Start> { };

TEST_P(ProgramWindows, TheProgramWaitsInTheWindow)
{
    const QString xvfb = QStandardPaths::findExecutable(qs("Xvfb"));
    const QString xwininfo = QStandardPaths::findExecutable(qs("xwininfo"));
    if (xvfb.isEmpty() || xwininfo.isEmpty())
        GTEST_SKIP() << "Xvfb and xwininfo are needed for a display";
    Xvfb server(xvfb);
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";

    testsupport::ScopedFolders folders;
    const QString d = folders.root() + qs("/progetti");
    SampleProject::write(d, 3);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(qs("QT_QPA_PLATFORM"));
    env.remove(qs("WAYLAND_DISPLAY"));
    env.insert(qs("DISPLAY"), server.display());
    QTemporaryDir runtime;
    QFile::setPermissions(
        runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(qs("XDG_RUNTIME_DIR"), runtime.path());
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(programtest::programFile(), { qs(GetParam().argument).replace(qs("{D}"), d) });
    ASSERT_TRUE(program.waitForStarted(30000));

    QString tree;
    bool shown = false;
    QDeadlineTimer deadline(60000);
    while (!shown && !deadline.hasExpired() && program.state() == QProcess::Running) {
        program.waitForFinished(250);
        tree = windowTree(xwininfo, server.display());
        shown = tree.contains(qs(GetParam().title));
    }
    const bool waiting = program.state() == QProcess::Running;
    // The display goes: the program ends with it.
    server.stop();
    if (!program.waitForFinished(30000)) {
        program.kill();
        program.waitForFinished(10000);
    }
    EXPECT_TRUE(shown) << tree.toStdString() << "\n--- err\n"
                       << program.readAllStandardError().toStdString();
    EXPECT_TRUE(waiting) << "exit " << program.exitCode() << "\n"
                         << program.readAllStandardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Starts, ProgramWindows, ::testing::ValuesIn(kStarts),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace programwindowstest
