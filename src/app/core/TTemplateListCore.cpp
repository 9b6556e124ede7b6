/*
 * Decides whether a template, an origin and a destination go together, and runs the dialogs that
 * fill them in. TemplateFile is the shared state: templateChosen() tests it and readPhase() reads
 * the endpoint kind from it. browse() turns that kind into a folder or file dialog, while
 * checkSelection() turns it into a test of the text. confirm(), quickConfirm() and external() tidy
 * the fields and leave the verdict to decide(), differing in how strictly it judges. Nothing read
 * from the template is cached, so a new TemplateFile takes effect at the next call.
 */
#include "app/core/TTemplateListCore.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/DataSetStream.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/TImportManager.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The fixed texts of the window, in the language of the moment.
QString noTemplateText()
{
    return plat::txt("TTemplateList_NoTemplate", "Selezionare un template");
}

QString originText(bool valid)
{
    return valid ? plat::txt("TTemplateList_OriginValid",
               "Selezionare il database Origine\no la cartella con i file "
               "orgine di importazione validi")
                 : plat::txt("TTemplateList_Origin",
                     "Selezionare il database Origine\no la cartella con i file "
                     "orgine di importazione");
}

QString destinationText(bool valid)
{
    return valid ? plat::txt("TTemplateList_DestinationValid",
               "Selezionare il database destinazione\no la cartella "
               "destinazione validi")
                 : plat::txt("TTemplateList_Destination",
                     "Selezionare il database destinazione\no la cartella "
                     "destinazione");
}

bool drivesFiles(const TTemplateListCore::Phase& p)
{
    // The driver text counts only when the kind is empty; an endpoint with a kind is judged by
    // isFolderKind() and isFileKind() alone.
    return p.kind.isEmpty() && p.driver.contains(QLatin1String("*."));
}

} // namespace

TTemplateListCore::TTemplateListCore(TImportManager& manager)
    : Folder(plat::Folders::templateDir())
    , m_manager(manager)
{
}

QStringList TTemplateListCore::templateNames() const
{
    QStringList out;
    const QDir dir(Folder);
    if (Folder.isEmpty() || !dir.exists())
        return out;
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files, QDir::Name))
        if (f.suffix().toUpper() == QLatin1String("TTD"))
            out << f.fileName();
    return out;
}

QString TTemplateListCore::fullPathOf(const QString& name) const
{
    return name.isEmpty() ? QString() : plat::joinPath(Folder, name);
}

QString TTemplateListCore::GetTemplateFileName(const QString& selectedName) const
{
    // An explicitly chosen file outranks the list's selection; once it no longer exists, the
    // selection is used again.
    if (templateChosen())
        return TemplateFile;
    return fullPathOf(selectedName);
}

bool TTemplateListCore::templateChosen() const
{
    // The disk is asked on each call, so a template deleted after it was chosen counts as not
    // chosen.
    return !TemplateFile.isEmpty() && QFileInfo(TemplateFile).isFile();
}

bool TTemplateListCore::isFolderKind(const QString& kind)
{
    static const QStringList kinds = { QStringLiteral("ALDER"), QStringLiteral("BRC"),
        QStringLiteral("CDQ"), QStringLiteral("DGX"), QStringLiteral("ELX"), QStringLiteral("CSV"),
        QStringLiteral("TXT"), QStringLiteral("TRC"), QStringLiteral("BIN"),
        QStringLiteral("CDC") };
    return kinds.contains(kind);
}

bool TTemplateListCore::isFileKind(const QString& kind)
{
    // Database files and the Firebase settings file: a folder would not open.
    static const QStringList kinds = { QStringLiteral("mdb"), QStringLiteral("FB"),
        QStringLiteral("FDB"), QStringLiteral("IB"), QStringLiteral("*"), QStringLiteral("FBC") };
    return kinds.contains(kind);
}

TTemplateListCore::Phase TTemplateListCore::readPhase(Side side) const
{
    // The template nests its data: the project record's IMPORTAZIONI field holds a whole phase
    // table as bytes, and that table's ORIGINE or DESTINAZIONE field holds the settings block of
    // one side.
    const TImportManager::TemplateContent c = TImportManager::ReadTemplate(TemplateFile);
    plat::MemTable phases;
    phases.FieldDefs().Clear();
    plat::DataSetStream::fromBytes(
        phases, c.project->FieldByName(QStringLiteral("IMPORTAZIONI"))->AsBytes());
    // The order must be set before First(), so that the current record is the phase with the
    // lowest Ordine and not the first one stored.
    phases.setIndexFieldNames(QStringLiteral("Ordine"));
    phases.First();
    QStringList block;
    m_manager.LoadFromStream(
        block, phases, side == Origin ? QStringLiteral("ORIGINE") : QStringLiteral("DESTINAZIONE"));
    // At least six lines are required, which also keeps the block.at(4) below in range.
    if (block.size() <= 5)
        throw plat::FileError(TemplateFile,
            TemplateFile + QStringLiteral(": ")
                + plat::txt("TTemplateList_Incomplete",
                    "il blocco delle impostazioni della prima fase è incompleto"));

    // A scratch endpoint of that side reads the block without connecting: the project's
    // own endpoints are not disturbed.
    QObject owner;
    // Declared after owner and therefore destroyed before it; keep this order, since scratch lives
    // on the stack and must not outlast or be deleted by its owner.
    TImporter scratch(&owner);
    scratch.SetName(
        side == Origin ? QStringLiteral("TemplateOrg") : QStringLiteral("TemplateDest"));
    scratch.SetTipoLista(side == Origin ? tlOrigine : tlDestinazione);
    scratch.ImportManager = &m_manager;
    scratch.SetParamsSave(block, true, false, false);
    Phase p;
    // Kind and filter are what the endpoint made of the block, so they can be read only after
    // SetParamsSave(); the driver name is taken straight from the block.
    p.kind = scratch.TipoFile;
    p.filter = scratch.FiltroFile;
    p.driver = block.at(4);
    scratch.SetActive(false);
    return p;
}

TTemplateListCore::Fit TTemplateListCore::checkSelection(Side side, const QString& text) const
{
    const Phase p = readPhase(side);
    const QFileInfo f(text);
    // The kinds are tried from the most definite to the least: folder, then file or driver
    // pattern. A kind in neither group gives Unknown, whatever the text holds.
    if (isFolderKind(p.kind))
        return !text.isEmpty() && f.isDir() ? Fit::Fits : Fit::Unfit;
    if (isFileKind(p.kind) || drivesFiles(p))
        return !text.isEmpty() && f.isFile() ? Fit::Fits : Fit::Unfit;
    return Fit::Unknown;
}

QString TTemplateListCore::startFolder(const QString& text) const
{
    // An existing folder is used as it is and an existing file gives its folder. Text that names
    // nothing on disk falls through to the last project folder, or to an empty path if that is
    // gone too.
    if (!text.isEmpty()) {
        const QFileInfo f(text);
        if (f.isDir())
            return text;
        if (f.isFile())
            return f.absolutePath();
    }
    return QFileInfo(m_manager.LastProjectFolder).isDir() ? m_manager.LastProjectFolder : QString();
}

bool TTemplateListCore::browse(Side side, Fields& fields)
{
    plat::Ui& ui = plat::Ui::instance();
    // Must come before readPhase(), which reads TemplateFile without testing it.
    if (!templateChosen()) {
        ui.inform(noTemplateText());
        return false;
    }
    Phase p;
    try {
        p = readPhase(side);
    } catch (const plat::Error& e) {
        ui.error(e.message());
        return false;
    }
    // A reference to the chosen side's text, so the assignments below write into the caller's
    // fields. They happen only after a choice was made; a cancelled dialog leaves the fields and
    // LastProjectFolder as they were.
    QString& field = side == Origin ? fields.origin : fields.destination;
    if (isFolderKind(p.kind)) {
        const QString folder = ui.chooseFolder(QString(), startFolder(field));
        if (folder.isEmpty())
            return false;
        field = folder;
        // Works in one direction only: choosing a destination folder does not fill an empty
        // origin.
        if (side == Origin && fields.destination.isEmpty())
            fields.destination = folder;
        m_manager.LastProjectFolder = folder;
        return true;
    }
    if (!isFileKind(p.kind) && !drivesFiles(p))
        return false;
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Open;
    request.folder = startFolder(field);
    if (QFileInfo(field).isFile())
        request.fileName = field;
    if (drivesFiles(p)) {
        request.filter = filterOf(p.driver);
        request.defaultExt = defaultExtOf(p.driver);
    } else {
        // Without a filter of its own the kind shows all files. The kind also serves as the
        // default extension, "mdb" for example, except "*", which is a wildcard and no extension.
        request.filter = p.filter.isEmpty() ? QStringLiteral("*.*|*.*") : p.filter;
        if (p.kind != QLatin1String("*"))
            request.defaultExt = p.kind;
    }
    const QString file = ui.chooseFile(request);
    if (file.isEmpty())
        return false;
    field = file;
    m_manager.LastProjectFolder = QFileInfo(file).absolutePath();
    return true;
}

TTemplateListCore::Outcome TTemplateListCore::decide(
    Fields& fields, bool strict, bool withValid) const
{
    plat::Ui& ui = plat::Ui::instance();
    Outcome out;
    // Unknown means the template's kind gives no way to judge the text; strict refuses it,
    // otherwise it passes. Unfit is refused in both cases.
    auto fits = [&](Side side, const QString& text) {
        const Fit f = checkSelection(side, text);
        return f == Fit::Fits || (!strict && f == Fit::Unknown);
    };
    // The first failed test ends the run, so the user gets one message at a time, the origin's
    // before the destination's. withValid selects the wording for an empty field only; a text that
    // does not fit gets the "valid" wording in both modes.
    try {
        if (fields.origin.isEmpty()) {
            ui.inform(originText(withValid));
            out.focus = Focus::Origin;
            return out;
        }
        // Has to precede fits(), which reads the template. No focus is set, because neither text
        // field is at fault.
        if (!templateChosen()) {
            ui.inform(noTemplateText());
            return out;
        }
        if (!fits(Origin, fields.origin)) {
            ui.inform(originText(true));
            out.focus = Focus::Origin;
            return out;
        }
        if (fields.destination.isEmpty()) {
            ui.inform(destinationText(withValid));
            out.focus = Focus::Destination;
            return out;
        }
        if (!fits(Destination, fields.destination)) {
            ui.inform(destinationText(true));
            out.focus = Focus::Destination;
            return out;
        }
    } catch (const plat::Error& e) {
        // Reading the template failed: the outcome is still a refusal without focus, so the window
        // stays open.
        ui.error(e.message());
        return out;
    }
    out.accept = true;
    return out;
}

TTemplateListCore::Outcome TTemplateListCore::confirm(Fields& fields) const
{
    fields.origin = trimSeparator(fields.origin);
    fields.destination = trimSeparator(fields.destination);
    return decide(fields, true, true);
}

TTemplateListCore::Outcome TTemplateListCore::quickConfirm(Fields& fields) const
{
    fields.origin = trimSeparator(fields.origin);
    return decide(fields, false, false);
}

TTemplateListCore::Outcome TTemplateListCore::external(Fields& fields)
{
    fields.origin = trimSeparator(fields.origin);
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Open;
    request.filter = QStringLiteral("File tracciato|*.TTD");
    request.defaultExt = QStringLiteral("TTD");
    const QString file = plat::Ui::instance().chooseFile(request);
    if (file.isEmpty())
        return {};
    // Set before decide(), which reads the member, and kept when decide() refuses: the user can
    // correct the fields without choosing the file again.
    TemplateFile = file;
    return decide(fields, false, false);
}

QString TTemplateListCore::trimSeparator(const QString& text)
{
    // A single character is kept, so "/" stays. One separator goes at most: "/data/" gives
    // "/data", "/data//" gives "/data/".
    if (text.size() > 1 && (text.endsWith(QLatin1Char('\\')) || text.endsWith(QLatin1Char('/'))))
        return text.left(text.size() - 1);
    return text;
}

QString TTemplateListCore::defaultExtOf(const QString& driver)
{
    const int at = driver.indexOf(QLatin1String("*."));
    if (at < 0)
        return {};
    const QString rest = driver.mid(at + 2);
    int end = -1;
    // The nearer of the two delimiters wins. For "Foo Driver (*.ab, *.cd)" the rest is "ab,
    // *.cd)", with the comma at 2 and the bracket at 8, so the result is "ab".
    for (const QChar c : { QLatin1Char(','), QLatin1Char(')') }) {
        const int i = rest.indexOf(c);
        if (i >= 0 && (end < 0 || i < end))
            end = i;
    }
    return end < 0 ? rest : rest.left(end);
}

QString TTemplateListCore::filterOf(const QString& driver)
{
    const int open = driver.indexOf(QLatin1Char('('));
    if (open < 0)
        return driver;
    const QString head = driver.left(open);
    QString rest = driver.mid(open + 1);
    QStringList items;
    while (!rest.isEmpty()) {
        const int comma = rest.indexOf(QLatin1Char(','));
        const int close = rest.indexOf(QLatin1Char(')'));
        // A comma separates items only before the closing bracket. With "*.ab, *.cd)" the comma at
        // 4 comes before the bracket at 10, giving "*.ab" and leaving "*.cd)", whose bracket ends
        // the list.
        if (comma >= 0 && (close < 0 || comma < close)) {
            items << rest.left(comma).trimmed();
            // The comma and the blank of ", " go with the item.
            rest = rest.mid(comma + 2);
            continue;
        }
        // The last item; without a closing bracket it takes all the remaining text.
        items << (close >= 0 ? rest.left(close) : rest).trimmed();
        break;
    }
    QStringList parts;
    // Each item becomes a description and a mask, so the joined text alternates between the two;
    // head goes in front of the first description only.
    for (const QString& item : items)
        parts << QStringLiteral("(") + item + QStringLiteral(")|") + item.toUpper();
    return head + parts.join(QLatin1Char('|'));
}
