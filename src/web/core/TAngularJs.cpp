/*
 * Builds an AngularJS project from template folders and converts dataset rows to and from JSON.
 * Crea runs the kinds of file in turn; for each, CopiaTipo makes the folders and has CopiaFile
 * fill the project root and the build folders, copying a file and then filling in the markers of
 * the copy. The page table tblConfigPageSource, when set, decides which templates are copied and
 * which routes and controllers are written; these walks move its current record. Paths, names,
 * host, port and modules are read during the run, so they must be set before Crea. The JSON
 * methods use none of that state.
 */
#include "web/core/TAngularJs.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "platform/sys/AtomicSave.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <cmath>

namespace {

using plat::FieldType;

// The start page gets neither a route nor a controller: forEachPage passes over this name,
// compared with its case.
const QString kIndex = QStringLiteral("index.html");

// Gives the lines without their ends. CR LF counts as LF and the empty piece after a final line
// end is dropped, so a file of two ended lines gives two entries, and an empty file gives none.
QStringList readLines(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw plat::FileError(fileName, fileName + QStringLiteral(": ") + f.errorString());
    QString text = plat::decodeText(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// Ends every line with LF, the last one too, whatever the template used. readLines drops that
// final end again, so rewriting a file twice adds no blank line.
void writeLines(const QString& fileName, const QStringList& lines)
{
    QString text;
    for (const QString& l : lines)
        text += l + QLatin1Char('\n');
    const QByteArray bytes = plat::encodeText(text);
    plat::saveFileAtomically(
        fileName, [&bytes](QIODevice& out) { out.write(bytes); }, QStringLiteral("text file"));
}

JsonNode stringNode(const QString& text)
{
    JsonNode n;
    n.kind = JsonNode::Kind::String;
    n.text = text;
    return n;
}

JsonNode numberNode(const QString& text)
{
    JsonNode n;
    n.kind = JsonNode::Kind::Number;
    n.text = text;
    return n;
}

// JSON cannot express NaN or infinity, so these give a default-made node. Other values get the
// shortest digits that read back as the same double: 0.1 stays 0.1 and does not grow a tail of
// digits.
JsonNode doubleNode(double d)
{
    if (!std::isfinite(d))
        return JsonNode {};
    return numberNode(QString::number(d, 'g', QLocale::FloatingPointShortest));
}

bool isSmallInteger(FieldType t)
{
    return t == FieldType::ftSmallint || t == FieldType::ftInteger || t == FieldType::ftWord
        || t == FieldType::ftLongWord || t == FieldType::ftShortint;
}

// ftVarBytes counts as a whole number here; rowToJson reads its text as a 64-bit integer.
bool isWideInteger(FieldType t)
{
    return t == FieldType::ftAutoInc || t == FieldType::ftLargeint || t == FieldType::ftVarBytes;
}

bool isDecimal(FieldType t)
{
    return t == FieldType::ftBCD || t == FieldType::ftFMTBcd;
}

} // namespace

TAngularJs::TAngularJs(QObject* owner)
    : QObject(owner)
{
}

// Reports each step through the callbacks that are set. CopiaTipo passes on no result, so a kind
// whose copy failed, which the user has been told, does not stop the kinds after it; a folder that
// cannot be made throws and ends the run.
void TAngularJs::Crea()
{
    struct Step {
        const char* id;
        const char* text;
        const char* kind;
    };
    static const Step steps[] = { { "TAngularJs_Css", "Copia file ccs in corso", "css" },
        { "TAngularJs_Fonts", "Copia file fonts in corso", "fonts" },
        { "TAngularJs_Js", "Copia file js in corso", "js" },
        { "TAngularJs_Html", "Copia file html in corso", "templates" } };
    const int count = int(std::size(steps));
    if (ProgressBar)
        ProgressBar(0, count);
    int position = 0;
    for (const Step& s : steps) {
        // Counted up before the copy: the bar shows 1 of 4 while css is being copied, and is
        // already full while the templates are.
        ++position;
        if (ProgressBar)
            ProgressBar(position, count);
        if (LabelInfo)
            LabelInfo(plat::txt(s.id, s.text));
        CopiaTipo(QString::fromLatin1(s.kind));
    }
}

// Copies one kind to five places: the project root and the Release and Debug folders of Win32 and
// Win64. For css they run from css under PathRadice to Win64/Release/css. The folders are made
// first, because CopiaFile does not create its target folder.
void TAngularJs::CopiaTipo(const QString& kind)
{
    const QString source
        = plat::joinPath(SourceRoot.isEmpty() ? plat::Folders::programDir() : SourceRoot, kind);
    CreaRadici(kind);
    // The empty entry stands for the project root, whose path has no build part.
    static const char* const builds[]
        = { "", "Win32/Release", "Win32/Debug", "Win64/Debug", "Win64/Release" };
    for (const char* b : builds) {
        const QString build = QString::fromLatin1(b);
        const QString target = build.isEmpty() ? plat::joinPath(PathRadice, kind)
                                               : plat::joinPath(PathRadice, build, kind);
        CopiaFile(source, target, kind);
    }
}

void TAngularJs::CreaRadici(const QString& kind)
{
    // Parents stand before their children, since mkdir makes a single level: with
    // Win32/Release/css ahead of Win32/Release it would fail in a fresh project.
    const QStringList folders = { kind, QStringLiteral("Win32"), QStringLiteral("Win32/Release"),
        QStringLiteral("Win32/Release/") + kind, QStringLiteral("Win32/Debug"),
        QStringLiteral("Win32/Debug/") + kind, QStringLiteral("Win64"),
        QStringLiteral("Win64/Debug"), QStringLiteral("Win64/Debug/") + kind,
        QStringLiteral("Win64/Release"), QStringLiteral("Win64/Release/") + kind };
    for (const QString& f : folders) {
        const QString path = plat::joinPath(PathRadice, f);
        if (QDir(path).exists())
            continue;
        // One level at a time: the root itself is the user's, never made here.
        if (!QDir().mkdir(path))
            throw plat::FileError(path,
                plat::txt("TAngularJs_NoFolder", "Impossibile creare la cartella %1").arg(path));
    }
}

// Copies the files lying directly in sourceFolder, in name order, and rewrites each copy in place,
// so the templates themselves stay unchanged. The first plat::Error ends the work on this folder,
// is shown to the user and gives false; files copied before it stay.
bool TAngularJs::CopiaFile(
    const QString& sourceFolder, const QString& targetFolder, const QString& kind)
{
    // The file being handled, so that the error message can name it. It is still empty while the
    // source folder is checked.
    QString failing;
    try {
        const QDir source(sourceFolder);
        if (!source.exists())
            throw plat::FileError(sourceFolder,
                plat::txt("TAngularJs_NoSource", "Cartella dei modelli mancante: %1")
                    .arg(sourceFolder));
        const QStringList files = source.entryList(QDir::Files, QDir::Name);
        for (const QString& name : files) {
            failing = name;
            bool accept = true;
            // For templates the page table, when set, decides alone: the first row whose PAGINA
            // matches the name, ignoring case, gives its CREA value, and a file without a row is
            // not copied. Otherwise OnAccettaFile may refuse the file, and without that callback
            // it is accepted.
            if (kind == QLatin1String("templates") && tblConfigPageSource) {
                accept = false;
                plat::DataSet& t = *tblConfigPageSource;
                for (t.First(); !t.Eof(); t.Next())
                    if (t.FieldByName(QStringLiteral("PAGINA"))
                            ->AsString()
                            .compare(name, Qt::CaseInsensitive)
                        == 0) {
                        accept = t.FieldByName(QStringLiteral("CREA"))->AsBoolean();
                        break;
                    }
            } else if (OnAccettaFile) {
                OnAccettaFile(name, kind, accept);
            }
            if (!accept)
                continue;
            const QString target = plat::joinPath(targetFolder, name);
            plat::copyFileAtomically(
                source.filePath(name), target, QStringLiteral("template file"));
            // The js names are compared with their case. OnProcessFile gets just the files that
            // none of the built-in rewriters takes, and no templates.
            if (kind == QLatin1String("templates"))
                ProcessaFileHTML(target);
            else if (kind == QLatin1String("js") && name == QLatin1String("main.js"))
                ProcessaFileMainJS(target);
            else if (kind == QLatin1String("js") && name == QLatin1String("controllers.js"))
                ProcessaFileControllersJS(target);
            else if (kind == QLatin1String("js") && name == QLatin1String("services.js"))
                ProcessaFileServicesJS(target);
            else if (OnProcessFile)
                OnProcessFile(target, kind);
        }
    } catch (const plat::Error& e) {
        QString detail = e.message();
        // The name goes in front only when the message lacks it, so an error that already holds
        // the file's path does not name it twice.
        if (!failing.isEmpty() && !detail.contains(failing))
            detail = failing + QStringLiteral(": ") + detail;
        plat::Ui::instance().error(
            plat::txt("TAngularJs_Fail", "Impossibile procedere") + QStringLiteral("\n") + detail,
            plat::txt("TAngularJs_FailCaption", "Attenzione"));
        return false;
    }
    return true;
}

// Appends a row to the page table for each HTML file of folder, marked for creation and with a
// controller named after the file: logon.html gives logonCtrl, a name that controllerLines treats
// specially. Rows already there are neither removed nor compared, so the caller starts from an
// empty table to have each page once. After an error the rows posted so far stay.
void TAngularJs::FitTable(const QString& folder)
{
    if (!tblConfigPageSource)
        return;
    plat::DataSet& t = *tblConfigPageSource;
    try {
        const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
        for (const QString& name : files) {
            // Compared in upper case, and the shorter ending covers both .htm and .html.
            if (!name.toUpper().contains(QLatin1String(".HTM")))
                continue;
            t.Append();
            t.FieldByName(QStringLiteral("CREA"))->setAsBoolean(true);
            t.FieldByName(QStringLiteral("PAGINA"))->setAsString(name);
            t.FieldByName(QStringLiteral("Controller"))
                ->setAsString(plat::ChangeFileExt(name, QString()) + QStringLiteral("Ctrl"));
            t.Post();
        }
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(plat::txt("TAngularJs_Fail", "Impossibile procedere")
                + QStringLiteral("\n") + e.message(),
            plat::txt("TAngularJs_FailCaption", "Attenzione"));
    }
}

// The lines that take the place of a ~SCRIPT~ marker. angular.min.js comes first because the route
// module and the application's scripts need the angular object it defines. The ng-table pair is
// added only when Moduli holds exactly that name.
QStringList TAngularJs::scriptBlock() const
{
    QStringList b { QStringLiteral("<script src=\"js/angular.min.js\"></script>"),
        QStringLiteral("<script src=\"js/angular-route.min.js\"></script>") };
    if (Moduli.contains(QLatin1String("ng-table")))
        b << QStringLiteral("<script src=\"js/ng-table.js\"></script>")
          << QStringLiteral("<link href=\"css/ng-table.css\" rel=\"stylesheet\">");
    // The serverfunctionsjs tag goes out as written; no method here replaces it.
    b << QStringLiteral("<script src=\"js/ServerFunctions.js\"></script>")
      << QStringLiteral(
             "<link rel=\"stylesheet\" type=\"text/css\" href=\"css/ServerFunctionInvoker.css\" />")
      << QStringLiteral("<script type=\"text/javascript\" src=\"js/base64.js\"></script>")
      << QStringLiteral("<script type=\"text/javascript\" src=\"js/json2.js\"></script>")
      << QStringLiteral(
             "<script type=\"text/javascript\" src=\"js/serverfunctionexecutor.js\"></script>")
      << QStringLiteral("<script type=\"text/javascript\" src=\"js/connection.js\"></script>")
      << QStringLiteral("<script type=\"text/javascript\" src=\"<#serverfunctionsjs>\"></script>")
      << QStringLiteral("<script src=\"js/main.js\"></script>")
      << QStringLiteral("<script src=\"js/controllers.js\"></script>")
      << QStringLiteral("<script src=\"js/bootstrap.min.js\"></script>")
      << QStringLiteral("<link href=\"css/bootstrap.min.css\" rel=\"stylesheet\">")
      << QStringLiteral("<link href=\"css/signin.css\" rel=\"stylesheet\">");
    for (QString& l : b)
        l.prepend(QStringLiteral("    "));
    return b;
}

void TAngularJs::ProcessaFileHTML(const QString& fileName)
{
    QStringList out;
    const QString marker = QStringLiteral("~SCRIPT~");
    for (QString line : readLines(fileName)) {
        line.replace(QStringLiteral("~APP~"), NomeAppAJs);
        line.replace(QStringLiteral("~TITOLO~"), Titolo);
        // The whole line gives way to the block, once for each marker on it, so the marker belongs
        // on a line of its own.
        const qsizetype n = line.count(marker);
        if (n == 0) {
            out << line;
            continue;
        }
        for (qsizetype i = 0; i < n; ++i)
            out << scriptBlock();
    }
    writeLines(fileName, out);
}

// Works on its own copy of the line, so a caller must assign the result, as the rewriters of
// main.js and services.js do.
QString TAngularJs::replaceCommon(QString line) const
{
    line.replace(QStringLiteral("~PORT~"), Port);
    line.replace(QStringLiteral("~HOST~"), Host);
    line.replace(QStringLiteral("~CLASSNAME~"), ClassName);
    return line;
}

// Calls f for each row whose CREA is true, except the start page, in table order; without a table
// it does nothing. The walk moves the current record and leaves the table at its end. The field
// given to f belongs to the record of that moment, so f must read it at once and must not move the
// table.
void TAngularJs::forEachPage(
    const std::function<void(const QString& page, const plat::Field& controller)>& f) const
{
    if (!tblConfigPageSource)
        return;
    plat::DataSet& t = *tblConfigPageSource;
    for (t.First(); !t.Eof(); t.Next()) {
        const QString page = t.FieldByName(QStringLiteral("PAGINA"))->AsString();
        if (t.FieldByName(QStringLiteral("CREA"))->AsBoolean() && page != kIndex)
            f(page, *t.FieldByName(QStringLiteral("Controller")));
    }
}

// Builds the calls to be chained onto the route provider. The row about.html with aboutCtrl gives
// .when('/about', {templateUrl: 'templates/about.html',controller: 'aboutCtrl'}). The route is the
// name up to its first point, and a null controller leaves the controller part out.
QString TAngularJs::routeChain() const
{
    QString chain;
    forEachPage([&chain](const QString& page, const plat::Field& ctrl) {
        chain += QStringLiteral(".when('/") + page.section(QLatin1Char('.'), 0, 0)
            + QStringLiteral("', {templateUrl: 'templates/") + page + QStringLiteral("'");
        chain += ctrl.IsNull()
            ? QStringLiteral("})")
            : QStringLiteral(",controller: '") + ctrl.AsString() + QStringLiteral("'})");
    });
    return chain;
}

void TAngularJs::ProcessaFileMainJS(const QString& fileName)
{
    QString modules;
    if (!Moduli.isEmpty()) {
        QStringList quoted;
        for (const QString& m : Moduli)
            quoted << QLatin1Char('\'') + m + QLatin1Char('\'');
        // The leading comma lets the list follow an entry standing before the marker: the modules
        // a and b give ,'a','b'. With no modules the marker simply disappears.
        modules = QLatin1Char(',') + quoted.join(QLatin1Char(','));
    }
    QStringList lines = readLines(fileName);
    for (QString& line : lines) {
        line.replace(QStringLiteral("~APP~"), NomeAppAJs);
        line.replace(QStringLiteral("~MODULE~"), modules);
        // The chain is built only for a line that needs it, since each call walks the whole page
        // table.
        if (line.contains(QLatin1String("~CONTROLLERS~")))
            line.replace(QStringLiteral("~CONTROLLERS~"), routeChain());
        line = replaceCommon(line);
    }
    writeLines(fileName, lines);
}

// Writes one controller per page as JavaScript lines. The names logonCtrl and registerCtrl,
// compared exactly, also get an empty sample record in the scope; the others get the message and
// InvertString alone.
QStringList TAngularJs::controllerLines() const
{
    QStringList out;
    forEachPage([&out](const QString&, const plat::Field& controller) {
        const QString ctrl = controller.AsString();
        // AngularJS injects by the quoted names, so these must stand in the same order as the
        // function's parameters.
        out << QStringLiteral("mainApp.controller('") + ctrl
                + QStringLiteral("',['$scope','datasnap', function($scope,datasnap) {")
            << QStringLiteral("$scope.message = 'Apri la lista dei logon demo.';");
        if (ctrl == QLatin1String("logonCtrl"))
            out << QStringLiteral("$scope.logons = [{username: '', password:''}];");
        else if (ctrl == QLatin1String("registerCtrl"))
            out << QStringLiteral("$scope.reg = [{nome: '',username:'',email:'',password:''}];");
        out << QStringLiteral("$scope.InvertString = function(string) {")
            << QStringLiteral("$scope.message = datasnap.ReverseString(string).result;")
            << QStringLiteral("};") << QStringLiteral("}]);");
    });
    return out;
}

void TAngularJs::ProcessaFileControllersJS(const QString& fileName)
{
    QStringList out;
    for (const QString& line : readLines(fileName))
        if (line.contains(QLatin1String("~CONTROLLERS~")))
            out << controllerLines();
    writeLines(fileName, out);
}

void TAngularJs::ProcessaFileServicesJS(const QString& fileName)
{
    QStringList lines = readLines(fileName);
    for (QString& line : lines) {
        line.replace(QStringLiteral("~APP~"), NomeAppAJs);
        line = replaceCommon(line);
    }
    writeLines(fileName, lines);
}

// Adds one member per accepted field of the current record, in field order. A null never reads the
// field's value: text and dates give a single blank, and the number branches give 0. With
// upperNames the member names are upper-cased, and wide integers and decimals go out as strings
// instead of numbers.
void TAngularJs::rowToJson(plat::DataSet& tbl, JsonNode& o, int tag, bool upperNames)
{
    o.kind = JsonNode::Kind::Object;
    for (plat::Field* f : tbl.Fields()) {
        bool accept = true;
        if (OnAcceptFieldInJSON)
            OnAcceptFieldInJSON(tag, tbl, f->FieldName(), o, accept);
        if (!accept)
            continue;
        const FieldType t = f->DataType();
        const bool null = f->IsNull();
        JsonNode v;
        if (t == FieldType::ftString || t == FieldType::ftMemo || t == FieldType::ftWideString) {
            v = stringNode(null ? QStringLiteral(" ") : f->AsString());
        } else if (isSmallInteger(t) || (!upperNames && (isWideInteger(t) || isDecimal(t)))) {
            // Whole numbers go as their exact digits and decimals as their exact text: a
            // 64-bit key or a BCD amount never passes through a 32-bit integer.
            if (null)
                v = numberNode(QStringLiteral("0"));
            else if (isDecimal(t))
                v = numberNode(f->AsString());
            else if (t == FieldType::ftVarBytes)
                v = numberNode(QString::number(f->AsString().toLongLong()));
            else
                v = numberNode(QString::number(f->AsLargeInt()));
        } else if (t == FieldType::ftFloat || t == FieldType::ftCurrency) {
            v = null ? numberNode(QStringLiteral("0")) : doubleNode(f->AsFloat());
        } else if (t == FieldType::ftBoolean) {
            // A null Boolean is a blank in the upper-case form and "false" in the other; a set one
            // goes as the field's own text, in quotes.
            v = stringNode(null ? (upperNames ? QStringLiteral(" ") : QStringLiteral("false"))
                                : f->AsString());
        } else if (t == FieldType::ftDate || t == FieldType::ftDateTime) {
            v = stringNode(null ? QStringLiteral(" ") : FormatDate(f->AsDate()));
        } else {
            // Takes the types not named above and, with upperNames, the wide integers and decimals
            // as well.
            v = stringNode(null ? QStringLiteral(" ") : f->AsString());
        }
        o.members.emplace_back(upperNames ? f->FieldName().toUpper() : f->FieldName(), v);
    }
}

JsonNode TAngularJs::TableRowToJSONObject(plat::DataSet& tbl, int tag)
{
    JsonNode o;
    rowToJson(tbl, o, tag, false);
    return o;
}

// The upper-case form, written into the caller's object. Members already in it are kept, since
// rowToJson only appends.
void TAngularJs::TableRowToJSON(plat::DataSet& tbl, JsonNode& o, int tag)
{
    rowToJson(tbl, o, tag, true);
}

// Derives the columns from one object: v itself or, for an array, its first element, so a member
// that appears only in later elements gets no column. Numbers become ftFloat, true and false
// ftBoolean, and the rest, null included, strings of 250 characters: {"id":7,"name":"x"} gives a
// float id and a string name. An empty array or a value that is no object leaves the table without
// columns, and the result is still true.
bool TAngularJs::JSONObjectBuildTable(const JsonNode& v, plat::MemTable& table)
{
    table.Close();
    table.FieldDefs().Clear();
    const JsonNode* o = &v;
    if (v.isArray())
        o = v.items.empty() ? nullptr : &v.items.front();
    if (o && o->isObject())
        for (const JsonMember& m : o->members) {
            if (m.second.kind == JsonNode::Kind::Number)
                table.FieldDefs().Add(m.first, FieldType::ftFloat);
            else if (m.second.kind == JsonNode::Kind::Bool)
                table.FieldDefs().Add(m.first, FieldType::ftBoolean);
            else
                table.FieldDefs().Add(m.first, FieldType::ftString, 250);
        }
    return true;
}

// Writes the members into the current record. Neither editing nor posting is done here, so the
// caller does both. A field without a member keeps its value. A value that does not convert
// throws, and the fields set before it stay set.
void TAngularJs::JSONObjectToTableRow(const JsonNode& o, plat::DataSet& tbl)
{
    for (plat::Field* f : tbl.Fields()) {
        const JsonNode* v = o.member(f->FieldName());
        if (!v)
            continue;
        const FieldType t = f->DataType();
        const auto refuse = [&] {
            throw plat::ConvertError(
                plat::txt("TAngularJs_BadValue", "Campo %1: valore non valido \"%2\"")
                    .arg(f->FieldName(), v->text));
        };
        if (t == FieldType::ftString || t == FieldType::ftMemo || t == FieldType::ftWideString) {
            // A nested object or array is kept as its JSON text.
            f->setAsString(v->isObject() || v->isArray() ? v->toJson() : v->text);
        } else if (isSmallInteger(t) || t == FieldType::ftBCD || t == FieldType::ftLargeint) {
            if (v->isNull()) {
                f->setAsVariant(QVariant());
                continue;
            }
            bool ok = false;
            // The whole-number reading comes first. The text 12.50 fails it, which refuses an
            // integer field, while a BCD field is read again as a double, and ok then tells how
            // that second reading went.
            const qint64 n = v->text.trimmed().toLongLong(&ok);
            if (ok && t != FieldType::ftBCD)
                f->setAsLargeInt(n);
            else if (t == FieldType::ftBCD) {
                const double d = v->text.trimmed().toDouble(&ok);
                if (!ok)
                    refuse();
                f->setAsCurrency(d);
            } else
                refuse();
        } else if (t == FieldType::ftFloat || t == FieldType::ftCurrency) {
            if (v->isNull()) {
                f->setAsVariant(QVariant());
                continue;
            }
            bool ok = false;
            const double d = v->text.trimmed().toDouble(&ok);
            if (!ok)
                refuse();
            f->setAsFloat(d);
        } else if (t == FieldType::ftBoolean) {
            // Takes true, false, 1 and 0 in any letter case. A null leaves the field as it was,
            // whereas the number branches clear it.
            const QString b = v->text.trimmed().toLower();
            if (b == QLatin1String("true") || b == QLatin1String("1"))
                f->setAsBoolean(true);
            else if (b == QLatin1String("false") || b == QLatin1String("0"))
                f->setAsBoolean(false);
            else if (!v->isNull())
                refuse();
        }
    }
}

// Looks at the characters alone, not at their arrangement: "1.234,50" passes, "-5" does not, and
// an empty text passes, so a true result does not promise that the text converts.
bool TAngularJs::IsNumeric(const QString& s)
{
    for (const QChar c : s)
        if (!c.isDigit() && c != QLatin1Char(',') && c != QLatin1Char('.'))
            return false;
    return true;
}

bool TAngularJs::IsDate(const QString&)
{
    return false;
}

// Year first and filled with zeros, month 3 and day 5 giving 03 and 05, so the texts sort in date
// order.
QString TAngularJs::FormatDate(const QDate& d)
{
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// Gives path relative to root, with forward slashes: C:\proj\data\a.json under C:\proj gives
// data/a.json. The root may come with or without its final separator, as one left in front is
// dropped. It is searched for with its exact case; when it is not found, the user is warned and
// the result is empty.
QString TAngularJs::GetRifPath(const QString& path, const QString& root)
{
    const qsizetype at = path.indexOf(root);
    if (at < 0) {
        plat::Ui::instance().warn(plat::txt(
            "TAngularJs_NotInRoot", "I File JSON devono essere in una sottocartella del progetto"));
        return {};
    }
    QString rel = path;
    rel.remove(at, root.size());
    if (rel.startsWith(QLatin1Char('\\')) || rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return rel;
}
