// The colours the rule list, the field lists and the table tree draw text in, measured on the
// painted pixels of the real main window: every rule colour the program stores or offers
// (the project defaults, both styles, the palette's pale colours a user may choose) stays
// readable against the list's background.
#include "app/core/StyleColours.h"
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "engine/core/SampleProject.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/rtl/Colors.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/widgets/ReadableInk.h"
#include "project/core/TImportManager.h"
#include "rules/ui/TSeparator_DLG.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxRegole.h"
#include "widgets/ui/FieldListView.h"
#include "widgets/ui/ImportLists.h"
#include "widgets/ui/RuleListView.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace readablecolourstest {

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The highest contrast of any pixel inside `area` against `background`: the ink of the
// text painted there (its glyphs' stems are painted in the full colour).
double inkContrast(const QImage& image, const QRect& area, const QColor& background)
{
    double best = 1;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            best = std::max(best, plat::contrastRatio(image.pixelColor(x, y), background));
    return best;
}

// Every colour a rule may be drawn in: the project's defaults, what both styles and the
// form's own settings put, the colours the rule dialogs store, and the pale ones of the
// colour box.
std::vector<std::pair<QString, plat::TColor>> ruleColours()
{
    std::vector<std::pair<QString, plat::TColor>> out;
    auto add = [&](const QString& from, const TImportManager& m) {
        out.push_back({ from + s(" ColorFontDestinazione"), m.ColorFontDestinazione });
        out.push_back({ from + s(" ColorRegoleAvanz"), m.ColorRegoleAvanz });
        out.push_back({ from + s(" ColorFisso"), m.ColorFisso });
        out.push_back({ from + s(" ColorAccetta"), m.ColorAccetta });
        out.push_back({ from + s(" ColorMacroRegole"), m.ColorMacroRegole });
        out.push_back({ from + s(" ColorLabelInfo"), m.ColorLabelInfo });
        out.push_back({ from + s(" lookup"), m.GetColorRegolaLookup() });
    };
    {
        TImportManager m;
        add(s("defaults"), m);
        StyleColours::applyForm(m);
        add(s("form"), m);
        StyleColours::apply(m, false, plat::clHighlight);
        add(s("light style"), m);
        StyleColours::apply(m, true, plat::clHighlight);
        add(s("dark style"), m);
    }
    for (const char* name : { "clYellow", "clWhite", "clAqua", "clLime", "clSilver", "clCream",
             "clMoneyGreen", "clSkyBlue", "clInfoBk", "clBtnFace" })
        out.push_back({ s(name), plat::StringToColor(s(name)) });
    return out;
}

struct Sample {
    QTemporaryDir dir;
    QString project;
    Sample()
    {
        plat::installSqliteFilterEvaluator();
        project = SampleProject::write(dir.path(), 8);
    }
};

} // namespace

TEST(ReadableColours, EveryRuleColourAndFieldNumberIsDrawnReadable)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    Sample sample;
    MainWindow w;
    w.resize(1200, 800);
    w.show();
    ui->answerFile(sample.project);
    w.action(s("open"))->trigger();
    ASSERT_EQ(w.ImportManager1->GetProjectFileName(), sample.project);
    TImportManager& pm = *w.ImportManager1;
    // A counter rule, made as its dialog makes it, beside the sample's rules.
    pm.AddRegolaAvanzata(
        kindNumber(RuleKind::AutoIncrement), s(" "), s("ID"), s("0"), pm.ColorRegoleAvanz, 0);
    ImportLists& lists = *w.Lists;
    TListBoxRegole* model = lists.ListRegole();
    RuleListView* view = lists.ruleView();
    view->setCurrentIndex(QModelIndex());
    model->SetItemIndex(-1);
    ASSERT_GE(model->rowCount(), 6);
    // The window's layout settles over several rounds of posted events (its panes are sized
    // after the project opens; on a loaded machine it takes more rounds); the text positions
    // below are measured on the settled list, once its width stays the same for a few rounds.
    for (int i = 0, same = 0, width = -1; i < 200 && same < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        const int now = view->viewport()->width();
        same = now == width && i >= 5 ? same + 1 : 0;
        width = now;
    }
    const QColor base = view->palette().base().color();
    QFont bold = view->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);

    for (const auto& [name, colour] : ruleColours()) {
        SCOPED_TRACE(name.toStdString());
        for (auto& [n, rule] : pm.MapRegole)
            rule.Colore = colour;
        pm.ColorFontDestinazione = colour;
        view->viewport()->update();
        const QImage image = view->viewport()->grab().toImage();
        int measured = 0;
        for (int row = 0; row < model->rowCount(); ++row) {
            const TListBoxRegole::Drawing d = model->drawing(row);
            const QRect r = view->visualRect(model->index(row, 0));
            if (!r.isValid() || r.bottom() > image.height())
                continue;
            const int width = fm.horizontalAdvance(d.main);
            const int textLeft = r.left() + 30 + d.indent + 2;
            if (!d.main.trimmed().isEmpty()) {
                EXPECT_GE(inkContrast(image, QRect(textLeft, r.top(), width, r.height()), base),
                    plat::kReadableContrast)
                    << "rule " << row << ": " << d.main.toStdString();
                ++measured;
            }
            // The destination words after them, where the list's width shows them.
            const QRect second = QRect(r.left() + 30 + width + d.indent + 18, r.top(),
                fm.horizontalAdvance(d.second), r.height())
                                     .intersected(image.rect());
            if (!d.second.trimmed().isEmpty() && second.width() >= 2 * fm.averageCharWidth()) {
                EXPECT_GE(inkContrast(image, second, base), plat::kReadableContrast)
                    << "rule " << row << ": " << d.second.toStdString();
            }
        }
        EXPECT_GE(measured, 3);
    }

    // The field numbers of both field lists (drawn before each field's mark), and the types
    // the lists show after the names.
    int typesMeasured = 0;
    for (FieldListView* fields : { lists.originView(), lists.destinationView() }) {
        auto* fieldModel = static_cast<TListBoxField*>(fields->model());
        fieldModel->MostraCampi = true;
        fields->setCurrentIndex(QModelIndex());
        fields->clearSelection();
        fields->viewport()->update();
        const QImage image = fields->viewport()->grab().toImage();
        const QColor background = fields->palette().base().color();
        ASSERT_GE(fields->model()->rowCount(), 3);
        for (int row = 0; row < fields->model()->rowCount(); ++row) {
            const QRect r = fields->visualRect(fields->model()->index(row, 0));
            EXPECT_GE(inkContrast(image, QRect(r.left(), r.top(), 11, r.height()), background),
                plat::kReadableContrast)
                << "field number " << row + 1;
            const TListBoxField::Item it = fieldModel->item(row);
            if (!it.info)
                continue; // no open table to read the field's type from
            ++typesMeasured;
            QFont italic = fields->font();
            italic.setItalic(true);
            const int typeLeft = r.left() + 34 + fm.horizontalAdvance(s("  ") + it.name);
            const QRect type(typeLeft, r.top(),
                QFontMetrics(italic).horizontalAdvance(it.typeLabel), r.height());
            EXPECT_GE(inkContrast(image, type, background), plat::kReadableContrast)
                << "type of field " << row + 1 << ": " << it.typeLabel.toStdString();
        }
        fieldModel->MostraCampi = false;
    }
    EXPECT_GE(typesMeasured, 3);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join("\n").toStdString();
}

// The titles of both grids: a field the rules use has its title in the destination colour,
// which must read against the title's background whatever that colour is.
TEST(ReadableColours, GridTitlesInARuleColourAreDrawnReadable)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    Sample sample;
    MainWindow w;
    w.resize(1200, 800);
    w.show();
    ui->answerFile(sample.project);
    w.action(s("open"))->trigger();
    ASSERT_EQ(w.ImportManager1->GetProjectFileName(), sample.project);
    TImportManager& pm = *w.ImportManager1;
    int measured = 0;
    for (TDBGridImport* grid : { w.GridOrg, w.DBGridDest }) {
        ASSERT_NE(grid, nullptr);
        if (!grid->model() || grid->model()->columnCount() == 0)
            continue;
        // Its page in front, so that the titles are painted.
        for (QWidget* page = grid; page; page = page->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(
                    page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr))
                tabs->setCurrentWidget(page);
        QApplication::processEvents();
        QHeaderView* header = grid->horizontalHeader();
        for (const auto& [name, colour] : ruleColours()) {
            SCOPED_TRACE(name.toStdString());
            pm.ColorFontDestinazione = colour;
            header->viewport()->update();
            const QImage image = header->viewport()->grab().toImage();
            for (int column = 0; column < grid->model()->columnCount(); ++column) {
                plat::TColor font
                    = plat::RgbToColor(header->palette().color(QPalette::WindowText).rgba());
                plat::TColor back
                    = plat::RgbToColor(header->palette().color(QPalette::Button).rgba());
                int asked = column;
                grid->OnGetTitleCellColor(grid, font, back, asked);
                if (font != colour)
                    continue; // a title the rules do not use keeps the style's ink
                const QRect r(header->sectionViewportPosition(column) + 3, 1,
                    std::max(0, header->sectionSize(column) - 20), header->height() - 2);
                if (r.width() < 8)
                    continue;
                EXPECT_GE(inkContrast(image, r, QColor::fromRgba(plat::ColorToRgb(back))),
                    plat::kReadableContrast)
                    << "column " << column;
                ++measured;
            }
        }
    }
    EXPECT_GT(measured, 0);
}

// The joined-fields window lists origin fields with their types and destination entries in
// the destination colour: each stays readable on the list, whatever that colour is.
TEST(ReadableColours, TheSeparatorWindowsEntriesAreDrawnReadable)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    Sample sample;
    MainWindow w;
    w.show();
    ui->answerFile(sample.project);
    w.action(s("open"))->trigger();
    ASSERT_EQ(w.ImportManager1->GetProjectFileName(), sample.project);
    TImportManager& pm = *w.ImportManager1;
    TSeparator_DLG dlg;
    dlg.ImportManager = &pm;
    const QStringList items = { s("ID"), s("NOME"), s("dest.(ID)") };
    dlg.SetItems(items);
    dlg.show();
    dlg.ListBox1->setCurrentRow(-1);
    dlg.ListBox1->clearSelection();
    const QColor base = dlg.ListBox1->palette().base().color();
    for (const auto& [name, colour] : ruleColours()) {
        SCOPED_TRACE(name.toStdString());
        pm.ColorFontDestinazione = colour;
        dlg.ListBox1->viewport()->update();
        const QImage image = dlg.ListBox1->viewport()->grab().toImage();
        for (int row = 0; row < items.size(); ++row) {
            const QRect r = dlg.ListBox1->visualItemRect(dlg.ListBox1->item(row));
            // The entry's own words, then (for an origin field) its type after them.
            const int words = QFontMetrics(dlg.ListBox1->font()).horizontalAdvance(items[row]);
            EXPECT_GE(inkContrast(image, QRect(r.left() + 2, r.top(), words, r.height()), base),
                plat::kReadableContrast)
                << items[row].toStdString();
            if (row < 2) {
                EXPECT_GE(inkContrast(image,
                              QRect(r.left() + 2 + words + 34, r.top(), 40, r.height()), base),
                    plat::kReadableContrast)
                    << "type of " << items[row].toStdString();
            }
        }
    }
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join("\n").toStdString();
}

} // namespace readablecolourstest
