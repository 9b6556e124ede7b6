/*
 * Keeps the field list of one side of a mapping and turns drags between lists into rules. Names
 * come from an open dataset or from an endpoint, collect in m_full, and pass through
 * MyChangeFilter into m_items, which the Qt model shows. A drop first looks up the rule already
 * writing the destination field, which also loads ParametriRegola, then lets the user order and
 * join the entries in a dialog, and finally adds a rule or rewrites the found one through the
 * import manager. ParametriRegola is shared state across these steps, so the lookup has to come
 * before the rule is built.
 */
#include "widgets/core/TListBoxField.h"

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/FieldTypeText.h"
#include "platform/rtl/TextMarks.h"
#include "platform/ui/Ui.h"
#include "project/core/JoinedRuleEdit.h"
#include "project/core/LoadRuleParams.h"
#include "project/core/LookupRuleParams.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "web/core/RemoteTableFields.h"
#include "widgets/core/TListBoxLookup.h"

#include <QVariant>

namespace {

// Ends every piece of a joined origin text and every part of a destination text built here, so
// building and splitting must use the same character.
constexpr QChar kJoin = plat::marks::JoinMark;
// Opens an origin entry that reads a destination field: dragging CODE inside the destination list
// gives "dest.(CODE)". FitListaCampi recognises such entries by this text.
const QString kDestEntry = QStringLiteral("dest.(");

// The hidden change-tracking fields of remote tables are never listed.
bool trackingField(const QString& name)
{
    return remotetable::isChangeTracking(name);
}

// The destination field a kind-1 destination text names: the text up to its first U+0005.
QString destinationField(const QString& text)
{
    // A text without the mark is the bare field name, so "CODE" and "CODE", U+0005, "0", U+0005
    // both name CODE.
    const qsizetype at = text.indexOf(kJoin);
    return at < 0 ? text : text.left(at);
}

plat::DataSet* openDataSet(const DataSourceLink* source)
{
    // A missing link, a missing dataset and a closed one all come back as null, so callers need a
    // single test before reading fields.
    plat::DataSet* ds = source ? source->dataSet() : nullptr;
    return ds && ds->Active() ? ds : nullptr;
}

plat::DataSet* originDataSet(const TImportManager* manager)
{
    // The origin is reached through the manager and not through a list's own DataSource, because a
    // destination list also has to check origin field names.
    TImporter* org = manager ? manager->GetImporterOrg() : nullptr;
    return org ? openDataSet(org->DataSource) : nullptr;
}

// The origin text of a joined rule: every entry followed by U+0005, a non-empty joiner
// (itself followed by U+0005) between two entries.
QString joinedOrigin(const QStringList& entries, const QString& separator)
{
    // Entries A and B with joiner "-" give A, U+0005, "-", U+0005, B, U+0005; with an empty joiner
    // they give A, U+0005, B, U+0005. No entries give an empty text.
    QString out;
    for (int i = 0; i < entries.size(); ++i) {
        if (i > 0 && !separator.isEmpty())
            out += separator + kJoin;
        out += entries[i] + kJoin;
    }
    return out;
}

} // namespace

// The endpoints reach their field list through these hooks.
static void bindFieldListHooks()
{
    // The hooks belong to the class and not to one list, so the first list constructed installs
    // them and later ones leave them alone. The lambdas capture nothing and work on the list
    // passed in, so they outlive the list that installed them.
    if (!TImporter::ReFitFieldHook)
        TImporter::ReFitFieldHook = [](TListBoxField& list) { list.ReFitField(); };
    if (!TImporter::SetKeyFieldsHook)
        TImporter::SetKeyFieldsHook = [](TListBoxField& list, const QStringList& keys) {
            // Assigned and sorted in place; the shown items stay as they are and are only
            // repainted, since the key mark is worked out in item().
            list.KeyList = keys;
            list.KeyList.sort();
            list.Invalidate();
        };
    if (!TImporter::SetFieldItemsHook)
        TImporter::SetFieldItemsHook
            = [](TListBoxField& list, const QStringList& names) { list.SetFieldNames(names); };
}

TListBoxField::TListBoxField(QObject* parent)
    : TListBoxFieldBase(tlOrigine, parent)
{
    bindFieldListHooks();
}

TListBoxField::~TListBoxField() = default;

void TListBoxField::SetOnlyKey(bool value)
{
    m_onlyKey = value;
    // Refilling with link set also runs the same-name linking, so switching this filter can add
    // rules as well as change the items.
    FitField(true, true);
}

plat::DataSet* TListBoxField::dataSet() const
{
    return openDataSet(DataSource);
}

void TListBoxField::setShown(const QStringList& names)
{
    // Items, selection flags and current index change together inside one model reset. m_selected
    // must stay as long as m_items because both are read by the same row, and old positions mean
    // nothing in the new list, so nothing is current or selected afterwards. Callers that want a
    // current item set it after this.
    beginResetModel();
    m_items = names;
    m_selected.assign(std::size_t(m_items.size()), false);
    m_itemIndex = -1;
    endResetModel();
}

void TListBoxField::fill(bool visibleOnly)
{
    // Without an open dataset the names already held stay, which keeps a list filled through
    // SetFieldNames intact.
    plat::DataSet* ds = dataSet();
    if (!ds)
        return;
    BeginUpdate();
    m_full.clear();
    for (plat::Field* f : ds->Fields()) {
        const QString& name = f->FieldName();
        if (m_onlyKey && !KeyList.contains(name))
            continue;
        if (visibleOnly && !f->Visible())
            continue;
        if (trackingField(name))
            continue;
        m_full.append(name);
    }
    // m_full now holds every candidate name; the search text and the only-unlinked filter are
    // applied from it, so changing them later needs no dataset.
    MyChangeFilter();
    EndUpdate();
}

void TListBoxField::FitField(bool visibleOnly, bool link)
{
    // The first item becomes current only after a refill that left something to show. A
    // multi-selection list also needs its flag set, since there the current index alone does not
    // count as selected.
    if (dataSet()) {
        fill(visibleOnly);
        if (!m_items.isEmpty()) {
            SetItemIndex(0);
            if (MultiSelect())
                SetSelected(0, true);
        }
    }
    if (link)
        linkSameNames();
}

void TListBoxField::linkSameNames()
{
    // Both lists must have their data open: names left over from a closed dataset on the other
    // side create no rules.
    if (!ImportManager || !ListaCollgata || !ListaCollgata->dataSet())
        return;
    RuleListModel* rules = ImportManager->ListBoxRegole();
    // The paint state is read before it is switched off, so that a rule list whose painting was
    // already off is not switched on at the end.
    const bool painting = rules ? rules->PaintEnabled() : true;
    if (rules) {
        rules->BeginUpdate();
        rules->EnablePaint(false);
    }
    // Undoes BeginUpdate and the paint switch on leaving the function, after the last Invalidate
    // below. The update ends before painting resumes.
    struct Restore {
        RuleListModel* rules;
        bool painting;
        ~Restore()
        {
            if (!rules)
                return;
            rules->EndUpdate(false);
            if (painting)
                rules->EnablePaint(true);
        }
    } restore { rules, painting };
    const QStringList others = ListaCollgata->items();
    for (const QString& own : m_items) {
        const QString wanted = own.toUpper();
        for (const QString& other : others) {
            if (other.toUpper() != wanted)
                continue;
            // Rules are stored as origin then destination whichever list runs the linking, so the
            // pair is swapped when this list is not the origin. Each name keeps the spelling of
            // its own side.
            const QString& org = m_tipo == tlOrigine ? own : other;
            const QString& dest = m_tipo == tlOrigine ? other : own;
            // Looks for a field-to-field rule with exactly this pair, so that linking again after
            // a refill does not add the same rule twice.
            bool linked = false;
            for (const auto& [number, rule] : ImportManager->MapRegole)
                if (rule.Tipo == RuleKind::CopyFields && rule.Origine == org
                    && rule.Destinazione == dest)
                    linked = true;
            if (!linked)
                ImportManager->AddRegola(org, dest, ParametriRegola, false);
            // Only the first match counts: if the other side holds both "Code" and "CODE", the own
            // field "code" is linked to whichever is listed first.
            break;
        }
    }
    ListaCollgata->Invalidate();
}

void TListBoxField::ReFitField()
{
    // Saved before the refill, which resets the index to -1. The position is kept and not the
    // name, so if the fields changed, another field may become current; a position beyond the new
    // end leaves nothing current.
    const int keep = m_itemIndex;
    if (!dataSet())
        return;
    fill(true);
    if (keep >= 0 && keep < m_items.size()) {
        SetItemIndex(keep);
        SetSelected(keep, true);
    }
}

void TListBoxField::ClearAll()
{
    m_full.clear();
    KeyList.clear();
    setShown({});
}

void TListBoxField::SetFieldNames(const QStringList& names)
{
    // Replaces the names without asking the dataset. The only-key filter is not applied on this
    // path, since fill() is where it is tested.
    m_full.clear();
    for (const QString& name : names)
        if (!trackingField(name))
            m_full.append(name);
    MyChangeFilter();
}

void TListBoxField::ActiveField(const QString& name)
{
    const QString wanted = name.toUpper();
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].toUpper() == wanted) {
            // Searches the shown items only, so a name hidden by a filter leaves the current item
            // unchanged.
            SetItemIndex(i);
            return;
        }
}

void TListBoxField::FiltroNonCollegati(bool on)
{
    m_onlyUnlinked = on;
    MyChangeFilter();
}

void TListBoxField::SetSearchText(const QString& text)
{
    m_search = text;
    MyChangeFilter();
}

void TListBoxField::MyChangeFilter()
{
    // Rebuilds the shown names from m_full in their order. A search text takes precedence over the
    // only-unlinked filter, and without a manager that filter lets every name through because
    // there are no rules to ask. The reset in setShown drops the current item and the selection,
    // even when the names come out the same.
    BeginUpdate();
    QStringList shown;
    const QString search = m_search.toUpper();
    plat::TColor colour = 0;
    QString font;
    for (const QString& name : m_full) {
        if (!search.isEmpty()) {
            if (name.toUpper().contains(search))
                shown.append(name);
        } else if (!m_onlyUnlinked || !ImportManager) {
            shown.append(name);
        } else {
            // The kind is the answer needed here, 0 meaning that no rule uses the field; colour
            // and font are filled by the call and ignored.
            const int kind = m_tipo == tlOrigine
                ? ImportManager->CampoOrigineInRegole(name, colour, font)
                : ImportManager->CampoDestinazioneInRegole(name, colour, font);
            if (kind == 0)
                shown.append(name);
        }
    }
    setShown(shown);
    EndUpdate();
    raiseStateChange();
}

int TListBoxField::selCount() const
{
    // Zero on a single-selection list even when an item is current, which sends AddRegola down its
    // one-field path for destination and lookup lists.
    if (!MultiSelect())
        return 0;
    int n = 0;
    for (bool s : m_selected)
        n += s ? 1 : 0;
    return n;
}

bool TListBoxField::selected(int index) const
{
    if (index < 0 || index >= int(m_selected.size()))
        return false;
    // A multi-selection list answers from its flags, the others from the current index, so on
    // those a flag set through SetSelected has no effect here.
    return MultiSelect() ? bool(m_selected[std::size_t(index)]) : index == m_itemIndex;
}

void TListBoxField::Invalidate()
{
    if (!m_items.isEmpty())
        emit dataChanged(index(0), index(int(m_items.size()) - 1));
}

void TListBoxField::SetItemIndex(int i)
{
    // An index outside the items means "no current item", so passing the -1 of a drop beside the
    // items clears the current one.
    m_itemIndex = i >= 0 && i < m_items.size() ? i : -1;
    emit selectionSet();
    raiseStateChange();
}

void TListBoxField::SetSelected(int i, bool on)
{
    if (i >= 0 && i < int(m_selected.size())) {
        m_selected[std::size_t(i)] = on;
        emit selectionSet();
    }
}

void TListBoxField::ClearSelection()
{
    // Clears the flags only; the current index stays, so the two can differ until the next
    // SetSelected.
    m_selected.assign(m_selected.size(), false);
    emit selectionSet();
}

void TListBoxField::raiseStateChange()
{
    if (OnStateChange)
        OnStateChange(this);
}

QString TListBoxField::TypeLabel(const plat::Field& f)
{
    return plat::fieldTypeText(f, plat::TypeTextForm::FieldList);
}

QString TListBoxField::ValueText(const plat::Field& f)
{
    // Tested before the text is read, so a null shows as "NULL" while an empty string shows as
    // nothing. A blank becomes a dot to make it visible: "a b" shows as "a.b".
    if (f.IsNull())
        return QStringLiteral("NULL");
    QString v = f.AsString();
    v.replace(u' ', u'.');
    return v;
}

TListBoxField::Item TListBoxField::item(int row) const
{
    Item it;
    // A row outside the list gives a default item with number 0, a number no real item has because
    // they count from 1.
    if (row < 0 || row >= m_items.size())
        return it;
    it.number = row + 1;
    it.name = m_items[row];
    if (ImportManager) {
        plat::TColor colour = 0;
        QString font;
        const int kind = m_tipo == tlOrigine
            ? ImportManager->CampoOrigineInRegole(it.name, colour, font)
            : ImportManager->CampoDestinazioneInRegole(it.name, colour, font);
        if (kind != 0) {
            // The same rule kind is marked differently by side: a fixed value or a formula has its
            // own mark only on the destination, an accepted origin only on the origin. Any other
            // kind falls back to the plain link mark.
            if (m_tipo == tlOrigine)
                it.mark = kind == RuleKind::AcceptOrigin ? MarkAccetta
                    : kind == RuleKind::Lookup           ? MarkLookup
                                                         : MarkLink;
            else
                it.mark = kind == RuleKind::FixedValue ? MarkFisso
                    : kind == RuleKind::Lookup         ? MarkLookup
                    : kind == RuleKind::Formula        ? MarkFormula
                                                       : MarkLink;
        }
    }
    it.key = KeyList.contains(it.name);
    if (MostraCampi) {
        // Type and value are added only while the dataset is open and still has the field;
        // otherwise info stays false and the item shows its name and marks alone.
        if (plat::DataSet* ds = dataSet()) {
            if (plat::Field* f = ds->FindField(it.name)) {
                it.info = true;
                it.typeLabel = TypeLabel(*f);
                if (f->Required())
                    it.typeLabel += QStringLiteral(" not null");
                it.value = ValueText(*f);
            }
        }
    }
    return it;
}

QString TListBoxField::GetTracciato(int i) const
{
    plat::DataSet* ds = dataSet();
    if (!ds || i < 0 || i >= m_items.size())
        return {};
    plat::Field* f = ds->FindField(m_items[i]);
    if (!f)
        return {};
    using plat::FieldType;
    QString word;
    bool sized = false;
    switch (f->DataType()) {
    // The text types get their own word and a size. The plain types listed below them take the
    // type's name without its first two characters, and the remaining types keep the whole name
    // and get no size.
    case FieldType::ftString:
        word = QStringLiteral("String");
        sized = true;
        break;
    case FieldType::ftWideString:
        word = QStringLiteral("WideString");
        sized = true;
        break;
    case FieldType::ftMemo:
        word = QStringLiteral("Memo");
        sized = true;
        break;
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftShortint:
    case FieldType::ftWord:
    case FieldType::ftLongWord:
    case FieldType::ftLargeint:
    case FieldType::ftAutoInc:
    case FieldType::ftBCD:
    case FieldType::ftVarBytes:
    case FieldType::ftFMTBcd:
    case FieldType::ftFloat:
    case FieldType::ftCurrency:
    case FieldType::ftBoolean:
    case FieldType::ftDate:
    case FieldType::ftDateTime:
        word = plat::fieldTypeName(f->DataType()).mid(2);
        break;
    default:
        word = plat::fieldTypeName(f->DataType());
        break;
    }
    // A String field CODE of size 30 gives "CODE", TAB, "String ", TAB, "30". An unsized type ends
    // at the last TAB, so the column count stays the same.
    QString line = f->FieldName() + u'\t' + word + QStringLiteral(" \t");
    if (sized)
        line += QString::number(f->Size());
    return line;
}

// ---- Rules made by dropping fields ----

void TListBoxField::DropOn(TListBoxField& target, int row)
{
    // Parameters left from an earlier drop must not leak into this rule.
    // GetPresenzaCampoDestinazione fills them again below when a rule for the destination field
    // exists.
    ParametriRegola.clear();
    if (!ListaCollgata)
        return;
    if (&target == ListaCollgata) {
        // The drop point decides the target's current item, and a row of -1 leaves none, so the
        // itemIndex tests below then make no rule.
        target.SetItemIndex(row);
        if (target.MultiSelect() && row >= 0) {
            // An origin list used as the target is reduced to the row under the drop point, so
            // earlier selected rows do not stay selected beside it.
            target.ClearSelection();
            target.SetSelected(row, true);
        }
        switch (m_tipo) {
        // Dragged from the origin, the field under the drop point is the destination. In the next
        // two cases the dragged field is the destination and the row dropped on supplies the
        // origin.
        case tlOrigine:
            if (target.itemIndex() >= 0)
                AddRegola(false, GetPresenzaCampoDestinazione(target.currentItem()));
            break;
        case tlDestinazione:
            if (target.itemIndex() >= 0 && itemIndex() >= 0)
                AddRegola(true, GetPresenzaCampoDestinazione(currentItem()));
            break;
        case tlLookup:
            // A lookup list passes no existing origin, so its drop always adds a new rule and
            // never extends one.
            if (target.itemIndex() >= 0)
                AddRegola(true, QString());
            break;
        }
    } else if (&target == this && m_tipo == tlDestinazione && itemIndex() >= 0) {
        // Both fields belong to this list here: the current item is the one copied and the row
        // under the drop point receives it. The current index is left alone because it still names
        // the dragged field.
        if (row >= 0 && row < m_items.size()) {
            const QString onto = m_items[row];
            AddRegolaDD(onto, GetPresenzaCampoDestinazione(onto));
        }
    }
}

void TListBoxField::DropOnLookup(TListBoxLookup& target, int row)
{
    ParametriRegola.clear();
    if (itemIndex() < 0 || row < 0 || row >= target.rowCount())
        return;
    target.SetItemIndex(row);
    AddRegolaLookupFieldChild(currentItem(), target.currentItem(), target.ExtraText,
        target.Collegamento, target.TipoOrigine, target.TableName);
}

QString TListBoxField::destinationText(const QString& field) const
{
    // For CODE with Ctrl held the text is CODE, U+0005, "1", U+0005; without Ctrl the digit is
    // "0". destinationField() cuts the text back to CODE.
    return field + kJoin + (ctrl() ? QStringLiteral("1") : QStringLiteral("0")) + kJoin;
}

// The separator dialog over the entries. presetParams (a kind-1 parameter text) fills the
// format box and the option boxes; trimOnly starts with only the trim box ticked. On
// confirmation the entries and the joiner come back in the user's order and
// ParametriRegola holds the dialog's parameters (formatOnly: the format text alone).
bool TListBoxField::runSeparator(QStringList& entries, QString& separator,
    const QString& presetParams, bool presetAll, bool trimOnly, bool formatOnly)
{
    // Starts from default options, and the stored ones are decoded only with presetAll. A format
    // of one blank stands for no format and is emptied so that the box does not open with a stray
    // blank.
    ruleparams::CopyFieldsParams preset;
    if (presetAll)
        preset = ruleparams::CopyFieldsParams::decode(presetParams);
    if (preset.format == QStringLiteral(" "))
        preset.format.clear();
    if (trimOnly)
        preset.trim = true;
    QVariantMap in {
        { QStringLiteral("manager"), QVariant::fromValue<QObject*>(ImportManager) },
        { QStringLiteral("items"), entries },
        { QStringLiteral("separator"), separator },
    };
    joinedrule::putOptions(in, preset);
    const plat::Ui::DialogResult answer
        = plat::Ui::instance().runDialog(QStringLiteral("TSeparator_DLG"), in);
    // On cancel neither the entries, the separator nor ParametriRegola has been touched, and
    // callers stop without making a rule.
    if (!answer.accepted)
        return false;
    const QVariantMap& out = answer.outputs;
    // The values passed in are the fallback, so a dialog that returns no items or separator leaves
    // them as they were.
    entries = out.value(QStringLiteral("items"), entries).toStringList();
    separator = out.value(QStringLiteral("separator"), separator).toString();
    ParametriRegola = formatOnly ? out.value(QStringLiteral("format")).toString()
                                 : joinedrule::optionsOf(out).encode();
    return true;
}

// The joiner a joined origin text uses: its first piece that is not a field entry.
static QString joinerOf(const QString& origin, const QStringList& entries)
{
    // For A, "-", B with entries A and B the answer is "-". Two entries with nothing between them
    // give an empty joiner, which is kept, while a single entry has no joiner to read and gets "-"
    // as the starting proposal.
    for (const QString& piece : origin.split(kJoin, Qt::SkipEmptyParts))
        if (!entries.contains(piece) && piece != QStringLiteral(" "))
            return piece;
    return entries.size() > 1 ? QString() : QStringLiteral("-");
}

void TListBoxField::AddRegola(bool fromDestination, const QString& existing)
{
    if (itemIndex() < 0 || !ListaCollgata || !ImportManager || ListaCollgata->itemIndex() < 0)
        return;
    const QString O = fromDestination ? ListaCollgata->currentItem() : currentItem();
    const QString D = fromDestination ? currentItem() : ListaCollgata->currentItem();
    QString origin;
    // One field is involved, either a single selected origin or the current item of a list without
    // multi-selection. With no existing rule it needs no dialog; otherwise it is appended to that
    // rule's entries.
    if (selCount() < 2) {
        if (existing.isEmpty()) {
            origin = fromDestination ? O + kJoin : O;
        } else {
            // The existing entries keep the user's order, joiner and options.
            QStringList entries = FitListaCampi(existing);
            QString separator = joinerOf(existing, entries);
            entries.append(O);
            if (!runSeparator(entries, separator, ParametriRegola, true, false, false))
                return;
            if (entries.isEmpty())
                return;
            origin = joinedOrigin(entries, separator);
        }
    } else {
        QStringList entries;
        // Selected fields are collected in list order, not in the order they were clicked; the
        // dialog is where the user can reorder them.
        for (int i = 0; i < m_items.size(); ++i)
            if (selected(i))
                entries.append(m_items[i]);
        QString separator = QStringLiteral("-");
        if (!existing.isEmpty()) {
            const QStringList old = FitListaCampi(existing);
            bool shared = false;
            // Old entries are added only when none of them is in the selection. With A and B
            // selected, a rule reading C offers A, B, C, but a rule reading B offers just A and B,
            // so the selection replaces the old origin and no field appears twice.
            for (const QString& e : old)
                shared = shared || entries.contains(e);
            if (!shared) {
                entries += old;
                separator = joinerOf(existing, old);
                if (separator.isEmpty())
                    separator = QStringLiteral("-");
            }
        }
        if (!runSeparator(entries, separator, QString(), false, true, false) || entries.isEmpty())
            return;
        origin = joinedOrigin(entries, separator);
    }
    const QString destination = destinationText(D);
    // A non-empty existing origin means that a rule already writes this field, so it is rewritten
    // in place and no second rule is added for the same destination.
    if (!existing.isEmpty())
        UpdateRegola(existing, origin, destination);
    else
        ImportManager->AddRegola(origin, destination, ParametriRegola, true);
}

void TListBoxField::AddRegolaDD(const QString& target, const QString& existing)
{
    if (itemIndex() < 0 || !ListaCollgata || !ImportManager)
        return;
    const QString entry = kDestEntry + currentItem() + u')';
    if (!existing.isEmpty()) {
        QStringList entries = FitListaCampi(existing);
        QString separator = joinerOf(existing, entries);
        entries.append(entry);
        // GetPresenzaCampoDestinazione has just loaded the rule's parameters; an empty text or a
        // single blank means it has none, so the dialog then opens with default options.
        const bool preset = !ParametriRegola.isEmpty() && ParametriRegola != QStringLiteral(" ");
        if (!runSeparator(entries, separator, ParametriRegola, preset, false, false)
            || entries.isEmpty())
            return;
        UpdateRegola(existing, joinedOrigin(entries, separator), destinationText(target));
        return;
    }
    ImportManager->AddRegola(entry, destinationText(target), ParametriRegola, true);
}

void TListBoxField::AddRegolaLookupFieldChild(const QString& destination,
    const QString& lookupField, const QString& extra, int link, int side, const QString& table)
{
    if (!ImportManager)
        return;
    // The link number goes both into the encoded parameters and to the manager as its own
    // argument; both must carry the same value to tie this field to its lookup.
    ruleparams::LookupFieldParams p;
    p.side = QString::number(side);
    p.table = table;
    p.link = link;
    p.parentItem = extra;
    ImportManager->AddRegolaAvanzata(kindNumber(RuleKind::LookupField), lookupField, destination,
        p.encode(), ImportManager->GetColorRegolaLookup(), link);
}

void TListBoxField::UpdateRegola(
    [[maybe_unused]] const QString& oldOrigin, const QString& newOrigin, const QString& newDest)
{
    if (!ImportManager)
        return;
    const QString field = destinationField(newDest);
    // Matches on the destination field name alone, ignoring the Ctrl digit after it, and stops at
    // the first such rule in map order. The map is walked by reference because the rule is changed
    // in place, and its destination text is left as it is.
    for (auto& [number, rule] : ImportManager->MapRegole) {
        if (rule.Tipo != RuleKind::CopyFields || destinationField(rule.Destinazione) != field)
            continue;
        rule.Origine = newOrigin;
        // A rule without parameters is stored with one blank, the form AddRegolaDD also reads as
        // "no parameters".
        rule.Parametri = ParametriRegola.isEmpty() || ParametriRegola == QStringLiteral(" ")
            ? QStringLiteral(" ")
            : ParametriRegola;
        // The rule is edited directly and not through AddRegola, so the modified state and the
        // repaint of the rule list and both field lists have to be requested here.
        ImportManager->SetStato(spModified);
        if (RuleListModel* rules = ImportManager->ListBoxRegole())
            rules->Invalidate();
        Invalidate();
        if (ListaCollgata)
            ListaCollgata->Invalidate();
        return;
    }
}

QString TListBoxField::GetPresenzaCampoDestinazione(const QString& field)
{
    // Cleared first, so that a field without a rule leaves no parameters behind. Callers rely on
    // this side effect: the text returned and ParametriRegola describe the same rule.
    ParametriRegola.clear();
    QString result;
    if (!ImportManager)
        return result;
    for (const auto& [number, rule] : ImportManager->MapRegole) {
        if (rule.Tipo != RuleKind::CopyFields || destinationField(rule.Destinazione) != field)
            continue;
        result = rule.Origine;
        ParametriRegola = rule.Parametri;
        // A matching rule with an empty origin does not end the search; a later rule for the same
        // field that has an origin takes its place.
        if (!result.isEmpty())
            break;
    }
    return result;
}

QStringList TListBoxField::FitListaCampi(const QString& origin) const
{
    QStringList out;
    plat::DataSet* ds = originDataSet(ImportManager);
    for (const QString& piece : origin.split(kJoin, Qt::SkipEmptyParts)) {
        if (piece == QStringLiteral(" "))
            continue;
        // A piece counts as an entry if it is a "dest.(" text or names a field of the open origin
        // dataset; other pieces are taken as joiners and dropped. From A, "-", B, with A and B
        // being fields, the result is A, B. While the origin is closed, only the "dest.(" pieces
        // can be recognised.
        if (piece.contains(kDestEntry) || (ds && ds->FindField(piece)))
            out.append(piece);
    }
    return out;
}

// ---- Model ----

int TListBoxField::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is an item, and items have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant TListBoxField::data(const QModelIndex& idx, int role) const
{
    if (!idx.isValid() || idx.row() >= m_items.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        if (role == Qt::DisplayRole)
            return m_items[idx.row()];
        // The hint: the name, then the value and the type label while the data is open.
        const QString& name = m_items[idx.row()];
        // The dataset is looked up at each request, so the hint shows the value of the current
        // record and falls back to the bare name once the data is closed.
        plat::DataSet* ds = dataSet();
        plat::Field* f = ds ? ds->FindField(name) : nullptr;
        if (!f)
            return name;
        QString type = TypeLabel(*f);
        if (f->Required())
            type += QStringLiteral(" not null");
        return name + u' ' + ValueText(*f) + u' ' + type;
    }
    return {};
}

Qt::ItemFlags TListBoxField::flags(const QModelIndex& idx) const
{
    // The empty area below the items accepts drops too; such a drop arrives with row -1.
    if (!idx.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

void TListBoxField::ValFisso()
{
    if (!ImportManager || currentItem().isEmpty())
        return;
    // The dialog receives the manager and this list as QObject pointers and makes the rule itself,
    // so its result is not read here.
    plat::Ui::instance().runDialog(QStringLiteral("TSetValFisso_DLG"),
        { { QStringLiteral("manager"), QVariant::fromValue<QObject*>(ImportManager) },
            { QStringLiteral("list"), QVariant::fromValue<QObject*>(this) } });
}
