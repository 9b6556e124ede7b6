// calpurna-screens [--lang CODE] OUTDIR SAMPLEDIR: renders every registered window offscreen
// to OUTDIR/<class>.png (the workbench with the sample project of SAMPLEDIR open) and prints
// the files it wrote; --lang pictures them in that language ("it" unless told; "en" English),
// which it keeps in the settings as the language menu does, since the workbench reads it at
// its start. scripts/screens builds the sample and runs it.
#include "app/core/AppSettings.h"
#include "app/screens/ScreenWalk.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/rtl/Error.h"
#include "platform/ui/HeadlessUi.h"
#include "platform/ui/Lang.h"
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
    QStringList args = app.arguments();
    QString language = QStringLiteral("it");
    if (args.size() > 2 && args[1] == QLatin1String("--lang")) {
        language = args[2];
        args.remove(1, 2);
    }
    if (args.size() < 3
        || plat::Lang::languageCode(plat::Lang::languageNumber(language)) != language) {
        QTextStream(stderr)
            << "usage: calpurna-screens [--lang it|en|de|fr|sp|ru|ci] OUTDIR SAMPLEDIR\n";
        return 2;
    }
    AppSettings::writeLanguage(AppSettings::fileName(), language);
    plat::Lang::setLanguage(language);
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
