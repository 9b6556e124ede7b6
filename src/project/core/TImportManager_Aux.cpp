// Auxiliary tables (whole tables kept in the project and loaded on first use) and the
// registry of child windows with its arrangements.

#include "project/core/TImportManager.h"

#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/ui/Ui.h"

#include <QVariant>
#include <algorithm>

using plat::FieldType;

// ---- Auxiliary tables ----

plat::MemTable* ProjectDocument::GetAuxName(const QString& name)
{
    // Names are kept in upper case and looked up ignoring case, so one table has one cache
    // entry whatever case a rule writes its name in.
    const QString key = name.toUpper();
    if (const auto it = m_auxCache.find(key); it != m_auxCache.end())
        return it->second.get();
    // A missing table is not cached, so a later call looks for it again. Locate also moves the
    // current row of tblAusiliari, and the load below reads from that row.
    if (!tblAusiliari || !tblAusiliari->Active()
        || !tblAusiliari->Locate(QStringLiteral("NOME"), name, plat::loCaseInsensitive))
        return nullptr;
    OwnedTable table(new plat::MemTable);
    LoadFromStream(*table, *tblAusiliari, QStringLiteral("TABELLA"));
    // The raw pointer is taken before the move empties the owner. The cache keeps ownership:
    // callers must not delete the table, nor use it after DeleteListaAux.
    plat::MemTable* out = table.get();
    m_auxCache.emplace(key, std::move(table));
    return out;
}

void ProjectSession::ShowAusiliari(const QString& name)
{
    if (!tblAusiliari || !tblAusiliari->Active()
        || !tblAusiliari->Locate(QStringLiteral("NOME"), name, plat::loCaseInsensitive))
        return;
    // The window gets a separate copy, not the cached table, and nothing here writes it back to
    // the project. The copy lives on the stack and travels as a bare pointer, so it is gone once
    // this method returns.
    plat::MemTable table;
    LoadFromStream(table, *tblAusiliari, QStringLiteral("TABELLA"));
    plat::Ui::instance().runDialog(QStringLiteral("TExploreTable_Dlg"),
        { { QStringLiteral("dataSet"), QVariant::fromValue(static_cast<void*>(&table)) },
            { QStringLiteral("caption"), name } });
}

void ProjectSession::SaveAusiliariToFile(const QString& name)
{
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Save;
    request.defaultExt = QStringLiteral("bin");
    request.filter = QStringLiteral("MemTable (*.bin)|*.BIN|MemTable files (*.bin)|*.BIN");
    request.fileName = name;
    const QString fileName = plat::Ui::instance().chooseFile(request);
    // An empty name means the user cancelled. The table is looked up only after the choice, so an
    // unknown name ends without a file and without a message.
    if (fileName.isEmpty())
        return;
    if (!tblAusiliari || !tblAusiliari->Active()
        || !tblAusiliari->Locate(QStringLiteral("NOME"), name, plat::loCaseInsensitive))
        return;
    plat::MemTable table;
    LoadFromStream(table, *tblAusiliari, QStringLiteral("TABELLA"));
    table.SaveToFile(fileName);
}

void ProjectSession::SaveAuxTable(
    const QString& name, plat::DataSet& table, const QString& subProgetto)
{
    // Creates tblAusiliari when the project has none yet, which is why the pointer is used below
    // without a test.
    CreateProjectTables();
    const QString upper = name.toUpper();
    if (!tblAusiliari->Locate(QStringLiteral("NOME"), upper, plat::loCaseInsensitive)) {
        tblAusiliari->Append();
        tblAusiliari->FieldByName(QStringLiteral("NOME"))->setAsString(upper);
    } else {
        tblAusiliari->Edit();
    }
    tblAusiliari->FieldByName(QStringLiteral("SUBPROGETTO"))->setAsString(subProgetto);
    // SaveToStream posts the row as its last step, so NOME and SUBPROGETTO must be set before it.
    SaveToStream(table, *tblAusiliari, QStringLiteral("TABELLA"));
    UpdateAux();
    SetStato(spModified);
}

// Reports the names with an empty list too, so that the host can clear its display. The walk
// leaves tblAusiliari on its first row: callers must finish with their current row before calling.
void ProjectSession::UpdateAux()
{
    QStringList names;
    if (tblAusiliari && tblAusiliari->Active() && !tblAusiliari->IsEmpty()) {
        for (tblAusiliari->First(); !tblAusiliari->Eof(); tblAusiliari->Next())
            names.append(tblAusiliari->FieldByName(QStringLiteral("NOME"))->AsString());
        tblAusiliari->First();
    }
    if (OnUpdateAux)
        OnUpdateAux(names);
}

// Destroys the cached tables, so every pointer GetAuxName handed out becomes invalid. Open and
// closeUnopened call it because the cache belongs to the project being replaced.
void ProjectDocument::DeleteListaAux()
{
    m_auxCache.clear();
}

bool ProjectDocument::AsSize(FieldType type)
{
    // Types with a length of their own; ftSingle is a fixed-size number and has none.
    switch (type) {
    case FieldType::ftString:
    case FieldType::ftBCD:
    case FieldType::ftVarBytes:
    case FieldType::ftBlob:
    case FieldType::ftMemo:
    case FieldType::ftGraphic:
    case FieldType::ftFmtMemo:
    case FieldType::ftParadoxOle:
    case FieldType::ftDBaseOle:
    case FieldType::ftTypedBinary:
    case FieldType::ftWideString:
    case FieldType::ftADT:
    case FieldType::ftArray:
    case FieldType::ftOraBlob:
    case FieldType::ftOraClob:
    case FieldType::ftFMTBcd:
    case FieldType::ftWideMemo:
    case FieldType::ftStream:
        return true;
    default:
        return false;
    }
}

bool ProjectDocument::AsPrecision(FieldType type)
{
    return type == FieldType::ftBCD || type == FieldType::ftFMTBcd;
}

QString ProjectDocument::TypeToStr(const plat::Field& field)
{
    // The one table of type names, the restructure window's too (TRecstructure::TypeToStr).
    return plat::fieldTypeName(field.DataType());
}

// ---- Child windows ----

void ProjectSession::AddFormW(QObject* form)
{
    if (!form)
        return;
    const int key = m_childFormCounter++;
    // The key travels with the window, so RemoveForm finds the entry without searching the map.
    form->setProperty("Tag", key);
    m_childForms[key] = form;
}

void ProjectSession::RemoveForm(QObject* form)
{
    if (!form)
        return;
    const QVariant tag = form->property("Tag");
    if (!tag.isValid())
        return;
    const auto it = m_childForms.find(tag.toInt());
    // DeleteChildForm restarts the numbering, so an old Tag may now belong to another window; the
    // pointer comparison keeps that entry.
    if (it != m_childForms.end() && it->second == form)
        m_childForms.erase(it);
}

void ProjectSession::DeleteChildForm()
{
    std::map<int, QPointer<QObject>> forms;
    // The map is emptied before the windows are deleted, so a RemoveForm called during a deletion
    // finds nothing and cannot disturb this loop. A window already destroyed leaves a null
    // QPointer, and deleting null does nothing.
    forms.swap(m_childForms);
    for (auto& [key, form] : forms)
        delete form.data();
    m_childFormCounter = 0;
}

// The rectangles start at 0,0; ArrangeForms moves them to the desktop's corner. Sizes are
// whole-number divisions, so a remainder stays unused: three rows in a height of 1000 take 333
// each and end at 999.
std::vector<QRect> ProjectSession::ArrangeRects(int mode, int n, int w, int h)
{
    std::vector<QRect> rects;
    if (n < 1 || w <= 0 || h <= 0)
        return rects;
    if (mode == 0) {
        const int rowH = h / n;
        for (int i = 0; i < n; ++i)
            rects.emplace_back(0, i * rowH, w, rowH);
    } else if (mode == 1) {
        const int colW = w / n;
        for (int i = 0; i < n; ++i)
            rects.emplace_back(i * colW, 0, colW, h);
    } else {
        // Enough rows for every window, so that none starts below the screen.
        const int cols = std::max(1, n / 2);
        // The division rounds up: 5 windows give 2 columns and (5 + 1) / 2 = 3 rows, and the last
        // window (i = 4) stands in column 0, row 2.
        const int rows = (n + cols - 1) / cols;
        const int colW = w / cols;
        const int rowH = h / rows;
        for (int i = 0; i < n; ++i)
            rects.emplace_back((i % cols) * colW, (i / cols) * rowH, colW, rowH);
    }
    return rects;
}

void ProjectSession::ArrangeForms(int mode)
{
    if (m_childForms.size() < 2 || !DesktopRect || !OnPlaceForm)
        return;
    const QRect desk = DesktopRect();
    const std::vector<QRect> rects
        = ArrangeRects(mode, int(m_childForms.size()), desk.width(), desk.height());
    std::size_t i = 0;
    for (const auto& [key, form] : m_childForms) {
        if (i >= rects.size())
            break;
        // The index advances only for a window that still exists, so the living windows take the
        // first rectangles in the order they were registered.
        if (form)
            OnPlaceForm(form, rects[i++].translated(desk.topLeft()));
    }
}

// Full-width bands one below the other, with no overlap.
void ProjectSession::Cascate()
{
    ArrangeForms(0);
}

// Full-height columns side by side.
void ProjectSession::Tile()
{
    ArrangeForms(1);
}

void ProjectSession::TileCascate()
{
    ArrangeForms(2);
}
