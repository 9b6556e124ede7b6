// The rule model of the current phase: adding, changing, moving and deleting rules, lookup
// groups, and the queries that tell the field lists whether a rule uses a field.

#include "platform/ui/LangText.h"
#include "project/core/RunRuleParams.h"
#include "project/core/TImportManager.h"

#include "endpoints/core/ChoiceList.h"
#include "platform/rtl/Tokens.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "project/core/CommandButton.h"
#include "project/core/FieldList.h"
#include "project/core/RuleKinds.h"
#include "project/core/RuleLine.h"
#include "project/core/RuleListModel.h"

#include <QVariant>
#include <algorithm>

namespace {

// Keeps the rules of the current phase in step with the list box that shows them. MapRegole holds
// the content of a rule under its number, the list holds the order, and a row finds its rule
// through the number at the start of its text. New rules go through NewRegola, which fills both
// sides; the methods that change rules then refresh what depends on them, such as callbacks, field
// lists or the caption of the start button. A positive Collegamento joins a lookup to its
// sub-rules, so deleting or moving the lookup has to take the whole group along.
const QString kFont = QStringLiteral("Tahoma");
// New rules are drawn in the window-text colour of the style in use.
constexpr plat::TColor kDefaultColour = plat::clWindowText;

QString fieldsNotSelected()
{
    return plat::Lang::tr(QStringLiteral("IDS_IM4"), QStringLiteral("Seleziona i campi"));
}

QString confirmCaption()
{
    return plat::Lang::tr(QStringLiteral("IDS_IM3"), QStringLiteral("Conferma"));
}

} // namespace

void ProjectEditor::SetListBoxRegole(RuleListModel* list)
{
    m_listBoxRegole = list;
    if (list)
        list->SetImportManager(&manager());
}

int ProjectDocument::GetIndexRegola(const QString& itemText)
{
    // Only the leading digits count: "12@ " and "12" U+0004 ... both are rule 12.
    qint64 value = 0;
    for (QChar c : itemText) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - u'0');
        // Testing after each digit keeps value far below the 64-bit limit. "2147483648" is one too
        // large for an int and gives 0, the same result as a text that does not start with a
        // digit.
        if (value > 0x7FFFFFFF)
            return 0;
    }
    return int(value);
}

int ProjectEditor::GetIndexRegola(int position) const
{
    if (!m_listBoxRegole)
        return 0;
    return GetIndexRegola(m_listBoxRegole->ItemText(position));
}

tRegola* ProjectEditor::RegolaAt(int position)
{
    auto it = MapRegole.find(GetIndexRegola(position));
    return it == MapRegole.end() ? nullptr : &it->second;
}

void ProjectEditor::NotifyRegole()
{
    // Importazione_hide holds back OnStateChange alone; OnListaRegoleChange is called in both
    // cases.
    if (!Importazione_hide() && OnStateChange)
        OnStateChange(this);
    if (OnListaRegoleChange)
        OnListaRegoleChange(this);
}

void ProjectEditor::RefreshFieldList(FieldList* list)
{
    if (!list)
        return;
    // A rule change can alter which fields pass the filter, so a filtered list has its filter
    // applied again; for the others a repaint is enough.
    if (list->GetFiltroNonCollegati())
        list->FiltroNonCollegati(true);
    else
        list->Invalidate();
}

void ProjectEditor::RefreshFieldLists()
{
    RefreshFieldList(ListBoxFieldOrg);
    RefreshFieldList(ListBoxFieldDest);
}

int ProjectEditor::NewRegola(tRegola rule, const QString& itemSuffix, bool select)
{
    const int number = GetIDRegola();
    const TTipoRegola kind = rule.Tipo;
    const bool active = rule.Attiva;
    MapRegole.emplace(number, std::move(rule));
    if (m_listBoxRegole)
        m_listBoxRegole->Add(QString::number(number) + itemSuffix, kind, select, active, true);
    return number;
}

// Returns the number of the new rule, -1 when a field is not chosen on both sides, or 0 when the
// separator window gives back no fields.
int ProjectEditor::AddRegola(bool ctrl)
{
    FieldList* org = ListBoxFieldOrg;
    FieldList* dest = ListBoxFieldDest;
    if (!org || !dest || !(org->selCount() > 0 || org->itemIndex() >= 0) || dest->itemIndex() < 0) {
        plat::Ui::instance().inform(fieldsNotSelected());
        return -1;
    }
    SetStato(spModified);

    QStringList chosen;
    const QStringList items = org->items();
    for (int i = 0; i < items.size(); ++i)
        if (org->selected(i))
            chosen.append(items[i]);

    QString origine;
    if (chosen.size() < 2) {
        origine = org->currentItem();
        if (origine.isEmpty() && chosen.size() == 1)
            origine = chosen.first();
    } else {
        // The user puts the fields in order and gives the text that goes between them.
        const plat::Ui::DialogResult answer = plat::Ui::instance().runDialog(
            QStringLiteral("TSeparator_DLG"), { { QStringLiteral("items"), chosen } });
        // A missing separator output falls back to "-", while an empty one is kept and means that
        // the fields are joined with nothing between them.
        const QString separator = answer.outputs.contains(QStringLiteral("separator"))
            ? answer.outputs.value(QStringLiteral("separator")).toString()
            : QStringLiteral("-");
        const QStringList order = answer.outputs.value(QStringLiteral("items")).toStringList();
        if (order.isEmpty())
            return 0;
        // Writing | for JoinMark, fields A and B with separator "-" become "A|-|B|". With an empty
        // separator they become "A|B|".
        for (int i = 0; i < order.size(); ++i) {
            if (i > 0 && !separator.isEmpty())
                origine += separator + RuleLine::JoinMark;
            origine += order[i] + RuleLine::JoinMark;
        }
    }
    // The ctrl flag follows the field name as a second segment, so NAME with ctrl is stored as
    // "NAME|1|". Code that looks for the field must compare the first segment, not the whole text.
    const QString destinazione = dest->currentItem() + RuleLine::JoinMark
        + (ctrl ? QStringLiteral("1") : QStringLiteral("0")) + RuleLine::JoinMark;
    return AddRegola(origine, destinazione, QStringLiteral("0"), true);
}

// The default below applies only to empty parametri; AddRegola(bool) passes "0" and so does not
// get it. Its literal is written in pieces because a digit right after \x05 would be read as part
// of the hex escape.
int ProjectEditor::AddRegola(
    const QString& origine, const QString& destinazione, const QString& parametri, bool select)
{
    // No format, trim on, only-if-empty off.
    const QString params = parametri.isEmpty() ? QStringLiteral("0\x05"
                                                                "1\x05"
                                                                "0\x05")
                                               : parametri;
    const int number = NewRegola(
        tRegola(RuleKind::CopyFields, origine, destinazione, params, kDefaultColour, kFont, true),
        {}, select);
    SetStato(spModified);
    NotifyRegole();
    RefreshFieldLists();
    return number;
}

int ProjectEditor::AddRegolaNomeTabella([[maybe_unused]] const QString& unused)
{
    if (!ListBoxFieldDest || ListBoxFieldDest->itemIndex() < 0) {
        plat::Ui::instance().inform(fieldsNotSelected());
        return -1;
    }
    SetStato(spModified);
    const int number = NewRegola(
        tRegola(RuleKind::TableName, QStringLiteral("NULL"), ListBoxFieldDest->currentItem(),
            QStringLiteral("NULL"), kDefaultColour, kFont, true),
        {}, true);
    NotifyRegole();
    RefreshFieldList(ListBoxFieldDest);
    return number;
}

int ProjectEditor::AddRegolaAvanz(int page, QPoint position)
{
    FieldList* org = ListBoxFieldOrg;
    FieldList* dest = ListBoxFieldDest;
    if (!org || !dest || !(org->selCount() > 0 || org->itemIndex() >= 0) || dest->itemIndex() < 0) {
        plat::Ui::instance().inform(fieldsNotSelected());
        return -1;
    }
    // The advanced-rule window stays open beside the main window and adds its rules through
    // AddRegolaAvanzata, which marks the project modified; opened and cancelled, it changes
    // nothing.
    plat::Ui::instance().runDialog(QStringLiteral("TRegoleAvDlg"),
        { { QStringLiteral("manager"), QVariant::fromValue<QObject*>(this) },
            { QStringLiteral("page"), page }, { QStringLiteral("left"), position.x() },
            { QStringLiteral("top"), position.y() }, { QStringLiteral("newRule"), true } });
    return 1;
}

int ProjectEditor::AddRegolaAvanzata(TTipoRegola tipo, const QString& origine,
    const QString& destinazione, const QString& parametri, plat::TColor colore, int collegamento)
{
    tRegola rule(tipo, origine, destinazione, parametri, colore, kFont, true);
    rule.Collegamento = collegamento;
    // The "@ " after a lookup's number does not disturb the way back to the rule, since
    // GetIndexRegola stops at the first character that is not a digit.
    const int number = NewRegola(
        std::move(rule), tipo == RuleKind::Lookup ? QStringLiteral("@ ") : QString(), true);
    SetStato(spModified);
    NotifyRegole();
    RefreshFieldLists();
    UpdateCaptionAvvio();
    return number;
}

int ProjectEditor::AddMacroRegola(TTipoRegola tipo, const QString& caption, plat::TColor colore)
{
    // A kind marked rkOncePerPhase is refused with 0 when the phase already has a rule of that
    // kind, whether that rule is active or not.
    if (RuleKinds::has(tipo, rkOncePerPhase)
        && std::any_of(MapRegole.begin(), MapRegole.end(),
            [tipo](const auto& entry) { return entry.second.Tipo == tipo; }))
        return 0;
    const int number = NewRegola(
        tRegola(tipo, caption, QStringLiteral(" "), QStringLiteral(" "), colore, kFont, true), {},
        true);
    if (OnStateChange)
        OnStateChange(this);
    if (OnListaRegoleChange)
        OnListaRegoleChange(this);
    UpdateCaptionAvvio();
    return number;
}

// Rewrites the rule of the selected row in place, so its number, row, Attiva and Collegamento stay
// as they were. The result is 0 in every case and does not tell whether a rule was changed.
int ProjectEditor::UpdateRegolaAvanzata(TTipoRegola tipo, const QString& origine,
    const QString& destinazione, const QString& parametri, plat::TColor colore)
{
    if (!m_listBoxRegole)
        return 0;
    tRegola* rule = RegolaAt(m_listBoxRegole->GetItemIndex());
    if (!rule)
        return 0;
    rule->Tipo = tipo;
    rule->Origine = origine;
    rule->Destinazione = destinazione;
    rule->Colore = colore;
    rule->Parametri = parametri;
    NotifyRegole();
    m_listBoxRegole->Invalidate();
    return 0;
}

void ProjectEditor::DeleteRegola(int position)
{
    const plat::Ui::Answer answer
        = plat::Ui::instance().confirm(plat::Lang::tr(QStringLiteral("IDS_IM5"),
                                           QStringLiteral("Conferma elimina regola attiva?")),
            plat::Ui::Answer::No, confirmCaption());
    if (answer != plat::Ui::Answer::Yes)
        return;
    // Read before the row goes, because afterwards the same position belongs to another row or to
    // none.
    const int number = GetIndexRegola(position);
    if (m_listBoxRegole) {
        m_listBoxRegole->BeginUpdate();
        m_listBoxRegole->Delete(position);
    }
    bool refillOrg = false;
    bool refillDest = false;
    auto it = MapRegole.find(number);
    if (it != MapRegole.end()) {
        const tRegola& rule = it->second;
        if (rule.Tipo == RuleKind::ShownFields) {
            // A single space marks a side the rule does not touch, so only the field lists it did
            // touch are refilled. Both flags are taken now because rule refers into the map and
            // ends with the erase below.
            refillOrg = rule.Origine != QLatin1String(" ");
            refillDest = rule.Destinazione != QLatin1String(" ");
        }
        // The link is kept only for a lookup head, whose sub-rules go with it. Deleting a sub-rule
        // leaves 0 here and removes that one rule.
        const int link = RuleKinds::has(rule.Tipo, rkLookupHead) ? rule.Collegamento : 0;
        MapRegole.erase(it);
        if (link > 0)
            DeleteLookupCollegati(link);
    }
    if (m_listBoxRegole)
        m_listBoxRegole->EndUpdate(false);
    if (refillOrg && ListBoxFieldOrg)
        ListBoxFieldOrg->FitField(false, true);
    if (refillDest && ListBoxFieldDest)
        ListBoxFieldDest->FitField(false, true);
    RefreshFieldLists();
    UpdateCaptionAvvio();
}

void ProjectEditor::DeleteAllRegole()
{
    const plat::Ui::Answer answer
        = plat::Ui::instance().confirm(plat::Lang::tr(QStringLiteral("IDS_IM6"),
                                           QStringLiteral("Conferma elimina regole impostate?")),
            plat::Ui::Answer::No, confirmCaption());
    if (answer != plat::Ui::Answer::Yes)
        return;
    bool refillOrg = false;
    bool refillDest = false;
    for (const auto& [number, rule] : MapRegole) {
        if (rule.Tipo != RuleKind::ShownFields)
            continue;
        refillOrg = refillOrg || rule.Origine != QLatin1String(" ");
        refillDest = refillDest || rule.Destinazione != QLatin1String(" ");
    }
    if (refillOrg && ListBoxFieldOrg)
        ListBoxFieldOrg->FitField(false, true);
    if (refillDest && ListBoxFieldDest)
        ListBoxFieldDest->FitField(false, true);
    if (m_listBoxRegole)
        m_listBoxRegole->Clear(false);
    MapRegole.clear();
    if (m_listBoxRegole)
        m_listBoxRegole->Invalidate();
    RefreshFieldLists();
    UpdateCaptionAvvio();
}

void ProjectEditor::DeleteLookupCollegati(int collegamento)
{
    // Link 0 means that a rule belongs to no group; without this test a call with 0 would match
    // the unlinked rules of the sub-rule kinds.
    if (collegamento <= 0)
        return;
    const auto isSubRule = [collegamento](const tRegola& r) {
        return r.Collegamento == collegamento && RuleKinds::has(r.Tipo, rkLookupSubRule);
    };
    // Every member of the group goes, not only the returned fields (kind 18): a text
    // transformation left behind would belong to no lookup.
    if (m_listBoxRegole) {
        // Going from the last row to the first keeps a deletion from shifting rows that are still
        // to be visited. The row goes before the map entry, which is needed to recognise it.
        for (int i = m_listBoxRegole->Count() - 1; i >= 0; --i) {
            auto it = MapRegole.find(GetIndexRegola(i));
            if (it != MapRegole.end() && isSubRule(it->second)) {
                m_listBoxRegole->Delete(i);
                MapRegole.erase(it);
            }
        }
    }
    // Takes the members that have no row, which is all of them when there is no list box.
    for (auto it = MapRegole.begin(); it != MapRegole.end();)
        it = isSubRule(it->second) ? MapRegole.erase(it) : std::next(it);
}

void ProjectEditor::MoveLookupCollegati(int collegamento, int target, [[maybe_unused]] bool down)
{
    if (!m_listBoxRegole || collegamento <= 0)
        return;
    RuleListModel& list = *m_listBoxRegole;
    const auto isSubRule = [&](int position) {
        auto it = MapRegole.find(GetIndexRegola(position));
        return it != MapRegole.end() && it->second.Collegamento == collegamento
            && RuleKinds::has(it->second.Tipo, rkLookupSubRule);
    };
    // Rows are remembered by their text because each move shifts positions. target must be the row
    // where the lookup stands now, since its text is read from there.
    const QString headText = list.ItemText(target);
    QStringList members;
    for (int i = 0; i < list.Count(); ++i)
        if (isSubRule(i))
            members.append(list.ItemText(i));
    // The group's members go right behind the lookup, in the order they had.
    const auto positionOf = [&](const QString& text) { return int(list.Items().indexOf(text)); };
    for (int k = 0; k < members.size(); ++k) {
        const int head = positionOf(headText);
        const int at = positionOf(members[k]);
        if (head < 0 || at < 0)
            continue;
        // A member above the lookup pulls it up one row on leaving, hence head + k instead of head
        // + 1 + k. With the lookup at 3 and members at 0 and 1, the first goes to 3 and the lookup
        // drops to 2; the second, now at 0, also goes to 3 and ends behind the first.
        list.Move(at, at < head ? head + k : head + 1 + k);
    }
    list.SetItemIndex(positionOf(headText));
}

// A rule with a positive link may go in at a row of either sort, an unlinked one only at an
// unlinked row. If either rule is not found the answer is false, whereas CheckMove answers true.
bool ProjectEditor::CheckInsert(const QString& itemText, int position) const
{
    const auto added = MapRegole.find(GetIndexRegola(itemText));
    const auto at = MapRegole.find(GetIndexRegola(position));
    if (added == MapRegole.end() || at == MapRegole.end())
        return false;
    return added->second.Collegamento > 0
        || (added->second.Collegamento == 0 && at->second.Collegamento == 0);
}

bool ProjectEditor::CheckMove(int from, int to, int& collegamento, bool& isLookup) const
{
    const auto moved = MapRegole.find(GetIndexRegola(from));
    const auto onto = MapRegole.find(GetIndexRegola(to));
    // collegamento and isLookup are not written on this path, so the caller must set them
    // beforehand.
    if (moved == MapRegole.end() || onto == MapRegole.end())
        return true;
    const tRegola& m = moved->second;
    const tRegola& t = onto->second;
    const bool movedHead = RuleKinds::has(m.Tipo, rkLookupHead);
    const bool ontoHead = RuleKinds::has(t.Tipo, rkLookupHead);
    isLookup = movedHead;
    collegamento = m.Collegamento;
    // A lookup cannot be dropped on a linked row, not even on one of its own group; that would put
    // it in the middle of a group.
    if (movedHead && t.Collegamento > 0)
        return false;
    if (m.Collegamento > 0 && ontoHead)
        return false;
    // A sub-rule has to stay among linked rows, and the next test keeps unlinked rules out of
    // them.
    if (m.Collegamento > 0 && !movedHead && t.Collegamento == 0)
        return false;
    if (m.Collegamento == 0 && t.Collegamento > 0)
        return false;
    return true;
}

// Returns the kind of the first rule found that uses the field, with its colour and font. With no
// match the result is 0 and colore and font keep the caller's values.
int ProjectDocument::CampoOrigineInRegole(
    const QString& field, plat::TColor& colore, QString& font) const
{
    const QString wanted = field.toUpper();
    for (const auto& [number, rule] : MapRegole) {
        if (RuleKinds::has(rule.Tipo, rkNoFieldUsage))
            continue;
        // A joined origin is compared segment by segment, so CODE is found in "CODE|-|NAME|" but
        // not in "CODE2|-|NAME|", where a plain text search would hit. Upper case on both sides
        // makes letter case irrelevant.
        const QString text = rule.Origine.toUpper();
        const bool match = text.contains(RuleLine::JoinMark)
            ? plat::tokens(text, RuleLine::JoinMark).contains(wanted)
            : text == wanted;
        if (match) {
            colore = rule.Colore;
            font = rule.Font;
            return rule.Tipo;
        }
    }
    return 0;
}

int ProjectDocument::CampoDestinazioneInRegole(
    const QString& field, plat::TColor& colore, QString& font) const
{
    for (const auto& [number, rule] : MapRegole) {
        if (RuleKinds::has(rule.Tipo, rkNoFieldUsage))
            continue;
        // Unlike the origin side, this comparison is case-sensitive: "NAME|1|" matches NAME but
        // not Name.
        if (plat::tokenAt(rule.Destinazione, RuleLine::JoinMark, 1) == field) {
            colore = rule.Colore;
            font = rule.Font;
            return rule.Tipo;
        }
    }
    return 0;
}

bool ProjectDocument::CheckCampoJSONSave(const QString& field) const
{
    // A copy rule keeps flags after its field name; the field is its first segment.
    return std::any_of(MapRegole.begin(), MapRegole.end(), [&field](const auto& entry) {
        const tRegola& r = entry.second;
        return !RuleKinds::has(r.Tipo, rkNotInJsonExport)
            && plat::tokenAt(r.Destinazione, RuleLine::JoinMark, 1) == field;
    });
}

void ProjectEditor::SelectItem(ChoiceList* list, const QString& text)
{
    if (!list)
        return;
    const QString wanted = text.toUpper();
    const QStringList items = list->items();
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].toUpper() == wanted) {
            list->setCurrentIndex(i);
            return;
        }
    }
}

bool ProjectDocument::SoloNumeri(const QString& text)
{
    // Only 0 to 9 count as digits, not those of other scripts. The empty test is needed because
    // all_of is true for an empty text.
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool ProjectDocument::SoloCaratteri(const QString& text)
{
    // The test is that no digit occurs, so spaces and punctuation pass too: "a-b" gives true, "a1"
    // and an empty text give false.
    return !text.isEmpty()
        && std::none_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool ProjectDocument::CaratteriENumeri(const QString& text)
{
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    // "A12" gives true, "12" and "AB" give false; an empty text fails at any_of.
    return std::any_of(text.begin(), text.end(), digit)
        && !std::all_of(text.begin(), text.end(), digit);
}

void ProjectEditor::UpdateCaptionAvvio()
{
    for (const auto& [number, rule] : MapRegole) {
        if (rule.Tipo != RuleKind::KeyUpdate)
            continue;
        // The first key-update rule found decides the caption, and mode 3 is the one that
        // announces a deletion. m_anteprima is switched off even when there is no button, and
        // stays as it was when the phase has no such rule.
        m_anteprima = false;
        const int mode = ruleparams::KeyUpdateParams::decode(rule.Parametri).mode;
        if (Avvio)
            Avvio->setCaption(mode == 3
                    ? plat::txt("TImportManager_StartDelete", "Avvio cancellazione")
                    : plat::txt("TImportManager_StartUpdate", "Avvio aggiornamento"));
        return;
    }
    if (Avvio)
        Avvio->setCaption(
            plat::Lang::tr(QStringLiteral("IDS_IM7"), QStringLiteral("Avvio Importazione")));
}

void ProjectEditor::FindField(const QString& field, bool originSide)
{
    if (m_listBoxRegole)
        m_listBoxRegole->FindField(field, originSide);
}
