// What the table window's controls and field menu do to the window's state and the query
// model, the texts its field list draws, the field notes and constraints, and the window's
// foreign-key script.

#include "query/core/TTableFieldsDlgCore.h"

#include "dbobjects/core/TImportInfo.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypeText.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "query/core/QuerySqlNames.h"
#include "query/core/TQueryManagerQV.h"

#include <algorithm>

using QuerySql::IsFieldKey;
using QuerySql::SameName;

// ---- Texts ----

QString TTableFieldsDlgCore::FixName(const QString& name)
{
    // A name that already holds a single quote comes back as it is, so applying this twice does
    // not quote twice: Data Nascita becomes 'Data Nascita', which then stays unchanged.
    const bool spaced = name.contains(QLatin1Char('.')) || name.contains(QLatin1Char(' '));
    if (spaced && !name.contains(QLatin1Char('\'')))
        return QLatin1Char('\'') + name + QLatin1Char('\'');
    return name;
}

QString TTableFieldsDlgCore::FixSave(const QString& text)
{
    // Only the pair "\r\n" is replaced; a lone "\n" stays in the stored text.
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    return out;
}

QString TTableFieldsDlgCore::ReadSave(const QString& text, bool oneLine)
{
    QString out = text;
    // The oneLine form loses the line breaks for good, so it must not be stored back. The other
    // form undoes FixSave, though a "<br>" typed by the user also comes back as a line break.
    out.replace(QStringLiteral("<br>"), oneLine ? QStringLiteral(" ") : QStringLiteral("\r\n"));
    return out;
}

QString TTableFieldsDlgCore::TypeText(const plat::Field& field)
{
    QString text = plat::fieldTypeText(field, plat::TypeTextForm::TableWindow);
    if (field.Required())
        text += QStringLiteral(" not null");
    return text;
}

QString TTableFieldsDlgCore::TypeToStr(const plat::Field& field)
{
    return plat::fieldTypeName(field.DataType());
}

// The result is a place in KeyFields, which ReadKeyFields sorts by name, so it does not tell the
// order of the columns inside the key.
int TTableFieldsDlgCore::InKey(const QString& name) const
{
    const QString upper = name.toUpper();
    for (qsizetype i = 0; i < KeyFields.size(); ++i)
        if (KeyFields.at(i).toUpper() == upper)
            return int(i);
    return -1;
}

namespace {

// Whether the rule's own end is the field of the table, however its names are quoted.
bool onField(const tRuleQuery& r, const QString& table, const QString& field)
{
    // The rule's key is tried first; a rule whose key does not match still counts when its Table
    // and Field do. An empty Table is ruled out before the names are compared.
    if (IsFieldKey(r.Key, table, field))
        return true;
    return !r.Table.isEmpty() && SameName(r.Table, table) && SameName(r.Field, field);
}

} // namespace

std::vector<FieldRuleTag> TTableFieldsDlgCore::TagsOf(const QString& field) const
{
    std::vector<FieldRuleTag> tags;
    // Without a model there are no rules to look through, so the field simply has no tags.
    if (!Manager)
        return tags;
    for (const auto& [key, r] : Manager->Rules) {
        Q_UNUSED(key);
        if (!onField(r, TableName, field))
            continue;
        switch (r.Kind) {
        case trqCalcField:
            tags.push_back({ QStringLiteral("(Formula)") });
            break;
        case trqWhere:
            tags.push_back({ QStringLiteral("(Where)") });
            break;
        case trqCast:
            tags.push_back({ QStringLiteral("(cast)") });
            break;
        case trqIn:
            tags.push_back({ QStringLiteral("(IN)") });
            break;
        case trqAggregate:
            // An aggregate shows its Op and is the one kind drawn red: Op "SUM" gives "(SUM)". A
            // HAVING rule below shows its Fn instead.
            tags.push_back({ QLatin1Char('(') + r.Op + QLatin1Char(')'), true });
            break;
        case trqHaving:
            tags.push_back({ QStringLiteral("(HAVING ") + r.Fn + QLatin1Char(')') });
            break;
        case trqAlias:
            // The two flags are Red, then Small: an alias with Expr "Totale" gives a small "(AS
            // Totale)" that is not red.
            tags.push_back({ QStringLiteral("(AS ") + r.Expr + QLatin1Char(')'), false, true });
            break;
        // A rule of another kind on the field is passed over and draws no tag.
        default:
            break;
        }
    }
    return tags;
}

QString TTableFieldsDlgCore::CurrentField() const
{
    // ItemIndex is a public field that can be -1 or point past a list that was rebuilt shorter, so
    // both ends are checked before the row is read.
    return ItemIndex >= 0 && ItemIndex < int(CheckListBox1.size())
        ? CheckListBox1[size_t(ItemIndex)].Name
        : QString();
}

int TTableFieldsDlgCore::SelCount() const
{
    // In single selection the current row is the selection and the Selected flags are not read; in
    // multiple selection only the flags count and ItemIndex is ignored.
    if (!MultiSelect)
        return ItemIndex >= 0 ? 1 : 0;
    return int(std::count_if(CheckListBox1.begin(), CheckListBox1.end(),
        [](const FieldCheck& f) { return f.Selected; }));
}

void TTableFieldsDlgCore::SetShowType(clbShowType type)
{
    ShowTypeField = type;
    Changed();
}

// ---- Controls ----

void TTableFieldsDlgCore::ReadKeyFields()
{
    // Set before the early returns, so the window counts as shown even when no key fields can be
    // read.
    Shown = true;
    if (DesignTable || !Importer || !Importer->ImportInfo)
        return;
    // The names are read into a local list, so a refusal or an error leaves KeyFields as it was.
    QStringList keys;
    try {
        if (!Importer->ImportInfo->GetKeyFieldNames(TableName, keys))
            return;
    } catch (const plat::Error& e) {
        // The window stands without key marks; the user learns why.
        plat::Ui::instance().warn(plat::txt("TTableFieldsDlg_KeysNotRead",
            "Le chiavi primarie della tabella %1 non sono state lette: %2")
                                      .arg(TableName, e.message()));
        return;
    }
    keys.sort();
    KeyFields = keys;
    Changed();
}

namespace {

// An aggregate rule of the table uses the field.
bool aggregated(const TQueryManagerQV* m, const QString& table, const QString& field)
{
    // Without a model no rule can hold a field back, so every tick is allowed.
    if (!m)
        return false;
    for (const auto& [key, r] : m->Rules) {
        Q_UNUSED(key);
        if (r.Kind == trqAggregate && SameName(r.Table, table) && SameName(r.Field, field))
            return true;
    }
    return false;
}

} // namespace

bool TTableFieldsDlgCore::ClickCheck(int row, bool checked)
{
    if (row < 0 || row >= int(CheckListBox1.size()))
        return false;
    // The clicked row becomes the current field even when the tick is refused below.
    ItemIndex = row;
    FieldCheck& f = CheckListBox1[size_t(row)];
    // Only ticking is refused; unticking an aggregated field goes through. The view is told on
    // refusal as well, so that it can show the unticked state again.
    if (checked && aggregated(Manager, TableName, f.Name)) {
        f.Checked = false;
        Changed();
        return false;
    }
    f.Checked = checked;
    Changed();
    if (Manager) {
        Manager->UpdateSchema(true);
        Manager->EditSchema(true);
    }
    return true;
}

// All rows are set first and the model is told once at the end, instead of once per field as
// repeated calls of ClickCheck would do. Without a model the ticks still change.
void TTableFieldsDlgCore::CheckAll(bool checked)
{
    // The tick-all button leaves aggregated fields unticked too.
    for (FieldCheck& f : CheckListBox1)
        f.Checked = checked && !aggregated(Manager, TableName, f.Name);
    Changed();
    if (!Manager)
        return;
    Manager->SetActiveWin(TableName);
    Manager->UpdateSchema(true);
    Manager->EditSchema(true);
}

void TTableFieldsDlgCore::MoveField(bool up)
{
    // Taken before SetActiveWin is called, so the row that moves is the one that was current when
    // the command came.
    const int i = ItemIndex;
    if (Manager)
        Manager->SetActiveWin(TableName);
    const int n = int(CheckListBox1.size());
    if (i < 0 || i >= n || (up && i == 0))
        return;
    // Moving down stops at the last row: with 5 fields and i = 4, min(5, 4) gives 4, so nothing is
    // swapped, yet the view and the model are still told. Moving up from row 0 has already
    // returned.
    const int to = up ? i - 1 : std::min(i + 1, n - 1);
    // The model's dataset for this table is preferred; the window's own DataSet serves when there
    // is no model or it gives none.
    plat::DataSet* ds = Manager ? Manager->GetActiveDataSet(TableName) : DataSet;
    if (!ds)
        ds = DataSet;
    if (to != i) {
        // The dataset field takes the place of the field it changes places with, so that
        // the dataset's order follows the list also when it holds hidden fields.
        plat::Field* moved = ds ? ds->FindField(CheckListBox1[size_t(i)].Name) : nullptr;
        // Both dataset fields are looked up by name before the swap, because afterwards rows i and
        // to hold each other's names.
        plat::Field* other = ds ? ds->FindField(CheckListBox1[size_t(to)].Name) : nullptr;
        std::swap(CheckListBox1[size_t(i)], CheckListBox1[size_t(to)]);
        ItemIndex = to;
        // The index passed is the other field's place in the dataset, not its row in the list.
        // With dataset fields A, H, B and a list of A, B, moving A down uses the dataset place of
        // B, not row 1. If either field is missing from the dataset, only the list changes.
        if (moved && other)
            ds->setFieldIndex(*moved, other->Index());
    }
    Changed();
    if (Manager) {
        Manager->UpdateSchema(true);
        Manager->EditSchema(true);
    }
}

int TTableFieldsDlgCore::SearchField(const QString& text)
{
    // Cleared first, so a search without a match leaves no current field instead of the previous
    // one. The empty text is tested separately because every name starts with it and the first row
    // would match.
    ItemIndex = -1;
    if (!text.isEmpty()) {
        const QString upper = text.toUpper();
        for (size_t i = 0; i < CheckListBox1.size(); ++i)
            if (CheckListBox1[i].Name.toUpper().startsWith(upper)) {
                ItemIndex = int(i);
                break;
            }
    }
    Changed();
    return ItemIndex;
}

bool TTableFieldsDlgCore::HideWindow()
{
    TQueryManagerQV* m = Manager;
    if (!m)
        return false;
    bool hasRules = false;
    for (const auto& [key, r] : m->Rules) {
        Q_UNUSED(key);
        // Both ends are compared, so a join that starts at another table and ends at this one also
        // leads to the question.
        if (SameName(r.Table, TableName) || SameName(r.Table2, TableName)) {
            hasRules = true;
            break;
        }
    }
    // The table's rules go with it and cannot be brought back: a window that carries some
    // asks first.
    if (hasRules
        && plat::Ui::instance().confirm(
               plat::txt("TTableFieldsDlg_CloseWithRules",
                   "La tabella %1 ha regole nella query. Toglierla dalla query con le sue regole?")
                   .arg(TableName),
               plat::Ui::Answer::No)
            != plat::Ui::Answer::Yes)
        return false;
    // A copy, not the member itself: RemoveTable frees this object while it still works with the
    // name. From here on only the locals m and table may be used, which is why Manager was copied
    // too.
    const QString table = TableName;
    m->RemoveTable(table); // frees this state
    m->CreateRules(true);
    m->EditSchema(true);
    return true;
}

void TTableFieldsDlgCore::MoveTop(int delta)
{
    // The delta counts from the first remembered place and does not add up over calls: with Top at
    // 40, MoveTop(-10) gives 30 and a following MoveTop(-25) gives 15, not 5.
    if (OrigTop == kUnset)
        OrigTop = Top;
    Top = OrigTop + delta;
    Changed();
}

void TTableFieldsDlgCore::MoveLeft(int delta)
{
    // Left has its own remembered start, so moving along one axis does not fix the origin of the
    // other.
    if (OrigLeft == kUnset)
        OrigLeft = Left;
    Left = OrigLeft + delta;
    Changed();
}

void TTableFieldsDlgCore::DoubleClick()
{
    const QString field = CurrentField();
    if (!Manager || field.isEmpty())
        return;
    // The editors may change the map: what to open is gathered first.
    struct Open {
        int kind; // -1 the join list
        QString key;
    };
    // Rules are gathered in two passes: first those whose own end is this field, then the joins
    // that reach it at their second end. The editors open in that order.
    std::vector<Open> opens;
    for (const auto& [key, r] : Manager->Rules) {
        if (!IsFieldKey(r.Key, TableName, field))
            continue;
        if (isJoinRule(r.Kind))
            opens.push_back({ -1, key });
        else if (r.Kind == trqCalcField || r.Kind == trqWhere)
            opens.push_back({ int(r.Kind), key });
    }
    for (const auto& [key, r] : Manager->Rules)
        if (isJoinRule(r.Kind) && IsFieldKey(r.Key2, TableName, field))
            opens.push_back({ -1, key });
    // The model, table and alias are copied before the first editor opens, so the loop below reads
    // nothing from this object while the editors change the query.
    TQueryManagerQV* m = Manager;
    const QString table = GetTableName();
    const QString alias = GetAliasName();
    for (const Open& o : opens) {
        // ShowLink takes no key, so a join needs only the mark -1; the other editors open the rule
        // by its copied key.
        if (o.kind < 0)
            m->ShowLink();
        else if (o.kind == trqCalcField)
            m->EditCalcField(o.key);
        else
            m->EditWhere(o.key, table, field, alias);
    }
}

void TTableFieldsDlgCore::DropOn(TTableFieldsDlgCore& target, int row)
{
    // A drop on the window's own list is ignored, since a field is only linked to a field of
    // another window.
    if (!Manager || &target == this)
        return;
    // A drop outside the rows leaves the target without a current field. No rule event fires then,
    // but the rules are still redrawn below.
    target.ItemIndex = row >= 0 && row < int(target.CheckListBox1.size()) ? row : -1;
    target.Changed();
    const QString field = CurrentField();
    if (target.ItemIndex >= 0 && !field.isEmpty() && OnEndDragRegola)
        OnEndDragRegola(target, TableName, target.GetTableName(), field, target.CurrentField());
    Manager->CreateRules(false);
    Manager->EditSchema(true);
}

void TTableFieldsDlgCore::DropOnTreeField(const QString& table, const QString& nodeText)
{
    if (!Manager || table.isEmpty())
        return;
    TQueryManagerQV* m = Manager;
    // The table is added before the event fires, so that the handler finds it in the query.
    m->CheckAddTable(table);
    const qsizetype bracket = nodeText.indexOf(QLatin1Char('['));
    // The node text carries the type after the name: "Codice [String (20)]" gives "Codice". A text
    // without a bracket is taken whole, trimmed.
    const QString field = (bracket < 0 ? nodeText : nodeText.left(bracket)).trimmed();
    if (OnEndDragRegola)
        OnEndDragRegola(*this, TableName, table, CurrentField(), field);
    m->CreateRules(true);
    m->EditSchema(true);
}

// ---- Field menu ----

FieldMenuState TTableFieldsDlgCore::PopupMenuState() const
{
    FieldMenuState s;
    s.MultiSelezioneChecked = MultiSelect;
    // A window without a model shows its menu as a query window does.
    const QTRules mode = Manager ? Manager->DisegnoSchema : qtQuery;
    s.NotesVisible = mode == qtDocumenta;
    s.NotesChecked = ShowTypeField == stNote;
    s.ConstraintsChecked = ShowTypeField == stConstrains;
    s.TypesChecked = ShowTypeField == stField;
    s.QueryItemsVisible = mode == qtQuery;
    // In the other modes these marks keep the defaults of FieldMenuState, as their items are
    // hidden.
    if (s.QueryItemsVisible) {
        s.PrincipaleChecked = Principale;
        s.HavingEnabled = Manager && Manager->AsGroupByRules();
        s.SupportChecked = IsSupport;
        // The support item is disabled in one case only: the model has a root model and that root
        // has an OrigineConnection. Without a model or without a root it stays enabled.
        s.SupportEnabled
            = !(Manager && Manager->RootManager) || !Manager->RootManager->OrigineConnection;
    }
    return s;
}

void TTableFieldsDlgCore::tell() const
{
    if (Manager && Manager->OnEnableSchema)
        Manager->OnEnableSchema(Manager);
}

// Needs Manager, which MenuClick has checked before it calls. Both commands build the same kind of
// expression but part after it: HAVING unticks fields before its dialog, an aggregate only after
// its rule was added.
void TTableFieldsDlgCore::aggregateCommand(bool having)
{
    const QString field = CurrentField();
    const QString alias = GetAliasName();
    // HAVING takes the field's plain name; an aggregate takes it as the model writes field names.
    // Both put the window's alias in front.
    const auto name = [&](const QString& f) {
        return alias + QLatin1Char('.') + (having ? f : Manager->CheckValidFieldName(f));
    };
    QString expr;
    std::vector<size_t> over; // the fields the aggregate sums
    // With fewer than two fields selected the expression is the current field alone, and over
    // stays empty.
    if (SelCount() < 2) {
        if (field.isEmpty())
            return;
        expr = name(field);
    } else {
        QStringList parts;
        for (size_t i = 0; i < CheckListBox1.size(); ++i)
            if (CheckListBox1[i].Selected) {
                parts << name(CheckListBox1[i].Name);
                over.push_back(i);
            }
        // The selected fields are added up in list order: with alias A and the fields Prezzo and
        // Iva, a HAVING expression reads A.Prezzo+A.Iva.
        expr = parts.join(QLatin1Char('+'));
    }
    if (having) {
        // The HAVING dialog answers nothing back: fields summed into the condition leave the
        // select list as they are named in it, as a grouped query cannot select them bare.
        for (size_t i : over)
            CheckListBox1[i].Checked = false;
        // A HAVING on a single field unticks nothing, so the select list need not be rebuilt.
        if (!over.empty()) {
            Changed();
            Manager->UpdateSchema(true);
        }
        Manager->AddHaving(GetTableName(), field, alias, expr);
        tell();
        return;
    }
    if (!Manager->AddAggregate(GetTableName(), field, alias, expr))
        return; // a cancelled dialog leaves every field as it was
    // The summed fields and the current one leave the select list, only now that the
    // aggregate exists.
    for (size_t i : over)
        CheckListBox1[i].Checked = false;
    // The current field may lie outside the multiple selection, so it is unticked on its own.
    if (ItemIndex >= 0 && ItemIndex < int(CheckListBox1.size()))
        CheckListBox1[size_t(ItemIndex)].Checked = false;
    Changed();
    Manager->UpdateSchema(true);
    tell();
}

void TTableFieldsDlgCore::SetIsSupport(bool support)
{
    IsSupport = support;
    Changed();
}

void TTableFieldsDlgCore::MenuClick(int tag)
{
    // Every command needs the model, even those that only switch what the list shows, because
    // EditSchema runs at the end.
    if (!Manager)
        return;
    TQueryManagerQV* m = Manager;
    const QString alias = GetAliasName();
    const QString table = GetTableName();
    const QString field = CurrentField();
    // Without a current field this ends in a bare dot; the cases that pass it on test the field
    // first.
    const QString qualified = alias + QLatin1Char('.') + field;
    switch (tag) {
    case tagPrincipale:
        if (!Principale)
            m->SetPrincipale(this);
        break;
    case tagCalcField:
        m->SetActiveWin(TableName);
        if (!field.isEmpty())
            m->AddFieldCalc(table, field, alias);
        tell();
        break;
    case tagWhere:
        m->SetActiveWin(TableName);
        if (!field.isEmpty())
            m->AddWhile(table, field, alias);
        tell();
        break;
    case tagAggregate:
    case tagHaving:
        m->SetActiveWin(TableName);
        aggregateCommand(tag == tagHaving);
        break;
    case tagIn:
        m->SetActiveWin(TableName);
        if (!field.isEmpty())
            m->AddIn(table, field, alias, qualified);
        tell();
        break;
    case tagRename: {
        const std::optional<QString> name = plat::Ui::instance().inputText(
            plat::txt("TTableFieldsDlg_NewName", "NewName"), QString(),
            plat::txt("TTableFieldsDlg_NewNameTitle", "Inserisci il nome del campo"));
        // A cancelled box gives no value and an empty answer is treated the same way: no alias
        // rule is added.
        if (name && !name->isEmpty() && !field.isEmpty()) {
            m->AddAs(table, field, *name, alias);
            tell();
        }
        break;
    }
    case tagCast:
        m->SetActiveWin(TableName);
        // A cast applies to one field, so with several selected no cast is added.
        if (SelCount() <= 1 && !field.isEmpty())
            m->AddCasting(table, field, alias, qualified);
        tell();
        break;
    case tagShowTypes:
        // Choosing the text already shown switches it off. ShowTypeField holds a single value, so
        // types, notes and constraints replace one another and are not shown together.
        SetShowType(ShowTypeField == stField ? stNone : stField);
        break;
    case tagShowData:
        m->ShowTable(Importer, table);
        break;
    case tagShowNotes:
        SetShowType(ShowTypeField == stNote ? stNone : stNote);
        break;
    case tagShowConstraints:
        SetShowType(ShowTypeField == stConstrains ? stNone : stConstrains);
        break;
    default:
        break;
    }
    // Reached by every tag, also after a cancelled dialog or an unknown tag; aggregateCommand
    // relies on it, as it does not call EditSchema itself.
    m->EditSchema(true);
}

// ---- Notes and constraints ----

QString TTableFieldsDlgCore::GetNoteField(const QString& field) const
{
    // The map is searched by the exact name, so case matters here, unlike in InKey.
    const auto it = Notes.find(field);
    return it == Notes.end() ? QString() : ReadSave(it->second, false);
}

void TTableFieldsDlgCore::SetNoteField(const QString& field, const QString& note)
{
    // An empty note is stored as an entry of its own; only DeleteNoteField takes the entry away.
    Notes[field] = FixSave(note);
    Changed();
}

void TTableFieldsDlgCore::DeleteNoteField(const QString& field)
{
    // erase returns the number of entries removed, so the view is told only when there was a note.
    if (Notes.erase(field))
        Changed();
}

void TTableFieldsDlgCore::SetConstraintField(const QString& field, const QString& text)
{
    Constraints[field] = FixSave(text);
    Changed();
}

void TTableFieldsDlgCore::DeleteConstraintField(const QString& field)
{
    if (Constraints.erase(field))
        Changed();
}

// ---- Foreign-key script ----

QStringList TTableFieldsDlgCore::CreateConstrains(bool script) const
{
    // Quotes are taken off before the model quotes the name, so a table that a rule already holds
    // quoted is not quoted twice.
    const auto table = [this](const QString& t) {
        return Manager ? Manager->QuoteTableName(QuerySql::BareName(t)) : t;
    };
    // A list of fields, each by the driver's rules whether the rule holds it quoted or not.
    const auto fields = [this](const QString& list) {
        if (!Manager)
            return list;
        QStringList out;
        // A key of several columns is one comma-separated text: "Anno, Numero" is split, each part
        // trimmed, stripped of quotes and quoted anew, then joined by commas without blanks.
        for (const QString& f : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
            out << Manager->CheckValidFieldName(QuerySql::BareName(f.trimmed()));
        return out.join(QLatin1Char(','));
    };
    QStringList lines;
    if (!Manager)
        return lines;
    for (const auto& [key, r] : Manager->Rules) {
        Q_UNUSED(key);
        // Foreign keys that only point to this table are skipped; they belong to the window of the
        // table they start from.
        if (!isForeignKeyRule(r.Kind) || !SameName(r.Table, TableName))
            continue;
        // With Field IdCliente, Table2 Clienti, Field2 Id and Fn "ON DELETE CASCADE", the table
        // Ordini gives, apart from quoting: ALTER TABLE Ordini ADD FOREIGN KEY (IdCliente)
        // REFERENCES Clienti(Id) ON DELETE CASCADE.
        const QString statement = QStringLiteral("ALTER TABLE ") + table(TableName)
            + QStringLiteral(" ADD FOREIGN KEY (") + fields(r.Field)
            + QStringLiteral(") REFERENCES ") + table(r.Table2) + QLatin1Char('(')
            + fields(r.Field2) + QStringLiteral(") ") + r.Fn;
        // The markers are list entries of their own: one foreign key takes three entries in script
        // form and two in the GO form.
        if (script)
            lines << QStringLiteral("<SCRIPT>") << statement << QStringLiteral("</SCRIPT>");
        else
            lines << statement << QStringLiteral("GO");
    }
    return lines;
}
