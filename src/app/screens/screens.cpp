// calpurna-screens OUTDIR SAMPLEDIR: renders every registered window offscreen to
// OUTDIR/<class>.png (the workbench with the sample project of SAMPLEDIR open) and prints
// the files it wrote. scripts/screens builds the sample and runs it.
#include "app/screens/ScreenWalk.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/rtl/Error.h"
#include "platform/ui/HeadlessUi.h"
#include "platform/ui/Ui.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTextStream>
#include <QWidget>

namespace {

QTextStream out(stdout);

void render(QWidget& w, const QString& folder, const QString& name)
{
    // A panel of the main window is pictured where it stands; a window is shown for its
    // picture and hidden after.
    const bool window = w.isWindow();
    if (window)
        w.show();
    QCoreApplication::processEvents();
    const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (w.grab().save(file))
        out << file << "\n";
    else
        QTextStream(stderr) << "not written: " << file << "\n";
    if (window)
        w.hide();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        QTextStream(stderr) << "usage: calpurna-screens OUTDIR SAMPLEDIR\n";
        return 2;
    }
    const QString folder = args[1];
    QDir().mkpath(folder);
    plat::installSqliteFilterEvaluator();
    // Nobody answers: every question takes its default and is printed.
    plat::Ui::install(std::make_unique<plat::HeadlessUi>(
        [](const QString& line) { QTextStream(stderr) << line << "\n"; }));
    try {
        screenwalk::walk(args[2], folder,
            [&folder](QWidget& w, const QString& name) { render(w, folder, name); });
    } catch (const plat::Error& e) {
        QTextStream(stderr) << e.message() << "\n";
        return 1;
    }
    return 0;
}
