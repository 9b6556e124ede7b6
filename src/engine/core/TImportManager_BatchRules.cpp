// The rules of a batch run as mapping items, and the batch writers of the field copy, the
// fixed value, the counters and the expression. Each writer gives the value the record
// loop's writer of the same kind stores: it runs that writer on the record the batch move
// composes (the writer's dataset, in insert or edit state) and returns what the field then
// holds, so the two paths cannot drift apart.

#include "engine/core/SingleFieldRule.h"
#include "engine/core/TFDBatchMoveDataSetWriterQV.h"
#include "engine/core/TFDBatchMoveMappingItemQV.h"
#include "engine/core/TypeConversion.h"
#include "project/core/TImportManager.h"

#include "platform/db/BatchMove.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/TextMarks.h"
#include "platform/rtl/Tokens.h"
#include "platform/ui/Ui.h"
#include "project/core/FieldList.h"
#include "project/core/RuleListModel.h"

namespace {

// kSep splits the parameters of the fixed-value and string-edit rules. kJoin splits those of a
// field copy, and also its list of origin fields and the tail of its destination. The two are not
// interchangeable.
constexpr QChar kSep = plat::marks::TokenEnd;
constexpr QChar kJoin = plat::marks::JoinMark;

// A missing field and a null one both come back as an invalid QVariant, so the writers below can
// return the result directly and test it with isNull alone.
QVariant current(const plat::Field* f)
{
    if (!f || f->IsNull())
        return QVariant();
    return f->Value();
}

} // namespace

// Rebuilds the mapping items and the rule lists from MapRegole and returns how many key items and
// value rules it made. Record tests, string edits and repeat-last rules are set up but not
// counted, so a phase holding only those returns 0.
int TImportManager::BatchMoveSetRules(plat::BatchMove* bm, bool update)
{
    bm->MappingItems().clear();
    int counted = 0;

    // The list box order wins when there is a list; otherwise the rules run in the order MapRegole
    // iterates. This order decides both the order of the items and each rule's position.
    RuleOrder.clear();
    if (RuleListModel* list = ListBoxRegole()) {
        for (int i = 0; i < list->Count(); ++i)
            RuleOrder.push_back(GetIndexRegola(list->ItemText(i)));
    } else {
        for (const auto& [number, rule] : MapRegole) {
            Q_UNUSED(rule);
            RuleOrder.push_back(number);
        }
    }
    // The closing 0 is an end mark, not a rule. The loop below and the one in
    // BatchPrepareRecordSteps stop one entry early because of it, so without it both would miss
    // the last rule.
    RuleOrder.push_back(0);

    if (update) {
        // Key items come first. Each counts, so that an update run whose only rule is the
        // key update still runs (a delete by a composite key deletes as the record loop
        // does).
        const QStringList orgKeys = OriginKeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const QStringList destKeys = DestKeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (int j = 0; j < destKeys.size(); ++j) {
            auto* item = new TFDBatchMoveMappingItemQV(*bm);
            // Keys pair up by place after empty parts are dropped, and a destination key with no
            // partner reads an origin field of its own name. Origin "ID" with destination
            // "CODE;YEAR" gives ID to CODE and YEAR to YEAR; surplus origin keys are ignored.
            item->SourceFieldName = orgKeys.value(j, destKeys[j]).trimmed();
            item->SourceExpression = QStringLiteral("1");
            item->DestinationFieldName = destKeys[j].trimmed();
            item->SetIndex(j);
            item->RulePosition = j;
            ++counted;
        }
    }

    // These lists are appended to below, so they must be emptied first or a second call would add
    // the same rules again.
    RecordRules.clear();
    CopyFromDestFields.clear();
    OrgSubRules.clear();
    DestSubRules.clear();
    bool recordEvents = false;
    for (size_t i = 0; i + 1 < RuleOrder.size(); ++i) {
        const int number = RuleOrder[i];
        auto it = MapRegole.find(number);
        if (it == MapRegole.end() || !it->second.Attiva)
            continue;
        const tRegola& r = it->second;
        // The position counts from 1 over the whole order, inactive rules included: with the
        // second of three rules inactive, the others get 1 and 3. BatchPrepareRecordSteps numbers
        // its steps the same way and CheckSubRegole compares positions, so the two formulas must
        // stay equal.
        const int position = int(i) + 1;
        switch (::RuleKind(r.Tipo)) {
        case ::RuleKind::CopyFields:
            WriteRegolaSingleBatchMove(
                position, number, bm, r.Origine, r.Destinazione, r.Parametri, update);
            ++counted;
            break;
        case ::RuleKind::ContentCondition:
        case ::RuleKind::MixedText:
        case ::RuleKind::AutoIncrement:
        case ::RuleKind::Increment:
        case ::RuleKind::Substring:
        case ::RuleKind::Lookup:
        case ::RuleKind::Series:
        case ::RuleKind::Expression:
            WriteRegolaBatchMove(
                position, r.Tipo, number, bm, r.Origine, r.Destinazione, r.Parametri);
            ++counted;
            break;
        case ::RuleKind::FixedValue:
            WriteRegolaFissoBatchMove(position, number, bm, r.Origine, r.Destinazione, r.Parametri);
            ++counted;
            break;
        case ::RuleKind::DiscardExisting:
        case ::RuleKind::AcceptOrigin:
        case ::RuleKind::LookupAccept:
            // These kinds make no mapping item; they are kept by number and switch on the record
            // event below. LookupAccept is also taken up by BatchPrepareRecordSteps, which has it
            // tested at its place among the value items.
            RecordRules[number] = tRegola(r.Tipo, r.Origine, r.Destinazione, r.Parametri, r.Colore,
                QStringLiteral("Tahoma"), true);
            recordEvents = true;
            break;
        case ::RuleKind::Replace:
        case ::RuleKind::DeleteChars:
        case ::RuleKind::CutText:
        case ::RuleKind::ExtractBetween:
        case ::RuleKind::PadText:
        case ::RuleKind::LetterCase: {
            // Only a side of 1 picks the destination. Text that is not a number converts to 0 and
            // so goes to the origin.
            const int side = plat::tokenAt(r.Parametri, kSep, 1).trimmed().toInt();
            tOtherRules& entry = (side == 1 ? DestSubRules : OrgSubRules)[r.Origine];
            // Edits of one field share an entry whose Tipo is that of the first rule met. Numbers
            // and Positions grow together, so the same index in both means the same rule.
            if (entry.Numbers.empty())
                entry.Tipo = r.Tipo;
            entry.Numbers.push_back(number);
            entry.Positions.push_back(position);
            break;
        }
        case ::RuleKind::RepeatLast:
            // Several rules add up: each one's fields repeat their previous value.
            for (const QString& f : r.Origine.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                if (!plat::Trim(f).isEmpty())
                    CopyFromDestFields << plat::Trim(f);
            break;
        default:
            break;
        }
    }
    // The action is changed only for a skip; otherwise the one the batch move passed in stands.
    // Both handlers capture this, so the manager must outlive their use by the batch move.
    if (recordEvents)
        bm->OnWriteRecord = [this](plat::BatchMove& move, plat::BatchMoveAction& action) {
            bool skip = false;
            FDBatchMove1WriteRecord(move, skip);
            if (skip)
                action = plat::BatchMoveAction::paSkip;
        };
    // The static_cast is unchecked. It holds because the items are built in this file as
    // TFDBatchMoveMappingItemQV; an item of another type added to this batch move would break it.
    bm->OnWriteValue
        = [this](plat::BatchMove& move, plat::BatchMoveMappingItem& item, QVariant& value) {
              FDBatchMove1WriteValue(move, static_cast<TFDBatchMoveMappingItemQV*>(&item), value);
          };
    return counted;
}

void TImportManager::WriteRegolaSingleBatchMove(int position, int number, plat::BatchMove* bm,
    const QString& origine, const QString& destinazione, const QString& parametri, bool update)
{
    auto* item = new TFDBatchMoveMappingItemQV(*bm);
    item->RuleNumber = number;
    item->RulePosition = position;
    item->RuleKind = 1;
    item->UpdateProject = update;
    item->Parameters = parametri;
    const QStringList tok = plat::tokens(parametri, kJoin);
    // Flags are numbered from 1, so flag(2) reads tok[1], and a token beyond the end of a short
    // list counts as off. The first token is the format, where "0" means none.
    auto flag = [&](int n) { return tok.size() >= n && plat::tokenFlag(tok[n - 1]); };
    item->FormatText = tok.isEmpty() || tok[0] == QLatin1String("0") ? QString() : tok[0];
    item->TrimValue = flag(2);
    item->OnlyIfEmpty = flag(3);
    item->IgnoreInUpdate = flag(5);
    item->AppendValue = flag(6);
    item->PrependValue = flag(7);
    const qsizetype mark = destinazione.indexOf(kJoin);
    item->DestinationFieldName = mark < 0 ? destinazione : destinazione.left(mark);

    // A single mark at the very end does not make a multi-field copy. Writing the mark as |, "A|"
    // becomes the plain field A, while "A|B" is split. In "A|B|" the first mark is not the last
    // character, so nothing is chopped and the split yields an empty third part.
    QString o = origine;
    const qsizetype first = o.indexOf(kJoin);
    if (first >= 0 && first == o.size() - 1)
        o.chop(1);
    item->MultiField = o.contains(kJoin);
    if (!item->MultiField) {
        item->SourceFieldName = o;
        return;
    }
    // With a format of one blank, a part that is no origin field is the text put between the
    // values: "NAME|, |CITY" gives the names NAME and CITY and the join text ", ". If several
    // parts match no field, the last one wins. RunOrgDataSet must be set before this runs, since
    // without it no part is recognised as a field. With other formats each part is taken as a
    // name.
    auto names = std::make_unique<QStringList>();
    plat::DataSet* org = RunOrgDataSet;
    for (const QString& part : o.split(kJoin)) {
        if (item->FormatText == QLatin1String(" ") && !(org && org->FindField(part)))
            item->JoinText = part;
        else
            *names << part;
    }
    // The first name has to be read before the list is moved into the item, which leaves names
    // empty.
    item->SourceFieldName = names->value(0);
    item->SourceFields = std::move(names);
}

void TImportManager::WriteRegolaSingleBatchMove(
    plat::BatchMove* bm, int, const QString& source, const QString& destination)
{
    auto* item = new TFDBatchMoveMappingItemQV(*bm);
    item->SourceFieldName = source;
    item->DestinationFieldName = destination;
}

void TImportManager::WriteRegolaFissoBatchMove(int position, int number, plat::BatchMove* bm,
    const QString&, const QString& destinazione, const QString& parametri)
{
    auto* item = new TFDBatchMoveMappingItemQV(*bm);
    // The fixed-value writer decides what is stored; the constant is only a start value
    // (never parsed as an expression, so a variable's text cannot change anything).
    QString value = plat::tokenAt(parametri, kSep, 1);
    // Quotes are doubled so that the text stays one string literal: O'Neil becomes 'O''Neil'.
    value.replace(QLatin1Char('\''), QStringLiteral("''"));
    item->SourceExpression = QLatin1Char('\'') + value + QLatin1Char('\'');
    item->DestinationFieldName = destinazione;
    item->RuleNumber = number;
    item->RulePosition = position;
    item->RuleKind = 10;
}

// The item keeps only the rule's number, kind and destination. The writers fetch origin and
// parameters from MapRegole by that number for each record, so the rules must stay in the map
// during the run. The expression "1" is a placeholder, as those writers ignore the incoming value.
void TImportManager::WriteRegolaBatchMove(int position, TTipoRegola kind, int number,
    plat::BatchMove* bm, const QString&, const QString& destinazione, const QString&)
{
    auto* item = new TFDBatchMoveMappingItemQV(*bm);
    item->RuleNumber = number;
    item->RulePosition = position;
    item->RuleKind = kind;
    item->DestinationFieldName = destinazione;
    item->SourceExpression = QStringLiteral("1");
}

// Returns what the field is to hold, by one of three routes: a direct item passes on the batch
// move's own value, an ordinary copy runs WriteRegolaSingle and reads the field back, and a
// repeating copy may reuse the previous record's value.
QVariant TImportManager::WriteBatchMoveSingleRules(
    TFDBatchMoveMappingItemQV* item, const QVariant& value)
{
    plat::Field* target = item->Target;
    // A key update that fills only empty fields leaves a field that holds a value.
    if (KeyUpdateOnlyEmpty && target && !target->IsNull())
        return current(target);
    if (item->Direct) {
        // A null origin value does not clear the field; what the composed record already holds is
        // returned.
        if (!value.isValid() || value.isNull())
            return current(target);
        // A text longer than its field is cut as the field copy cuts it.
        if (plat::isSizedTextType(target->DataType()) && target->Size() > 0) {
            // Length is counted in QString characters. Seven characters for a field of size 5 are
            // logged in full and cut to 5, while a text that fits is returned in its original
            // type. A size of 0 sets no limit.
            const QString text = value.toString();
            if (text.size() > target->Size()) {
                LogValueLine(QStringLiteral("[E54]"),
                    target->FieldName() + QStringLiteral(": ") + text, QStringLiteral("IDS_TXTCUT"),
                    QStringLiteral("Testo troncato alla dimensione del campo"));
                return TypeConversion::Cut(text, target->Size(), false);
            }
        }
        return value;
    }
    if (!item->Single)
        return current(target);
    const SingleFieldRule& single = *item->Single;
    if (!item->RepeatPrevious) {
        WriteRegolaSingle(single);
        return current(single.target ? single.target : target);
    }
    // Kind 71: an empty origin value (null, or an empty text as a delimited file gives it)
    // repeats what the copy wrote for the previous record.
    const QString key = single.target->FieldName().toUpper();
    if (single.source->IsNull() || single.source->AsString().isEmpty()) {
        // With nothing remembered yet, an empty value falls through to the normal copy. Origin
        // values A, empty, empty, B therefore store A, A, A, B.
        const auto previous = DestinationCopy.find(key);
        if (previous != DestinationCopy.end()) {
            // Into the composed record too, where the writer takes it from.
            single.target->setValue(previous->second);
            return previous->second;
        }
    }
    WriteRegolaSingle(single);
    QVariant stored = current(single.target);
    // A null result is not remembered, so it cannot wipe out the value that later empty records
    // repeat.
    if (!stored.isNull())
        DestinationCopy[key] = stored;
    return stored;
}

QVariant TImportManager::WriteBatchMoveFissoRules(TFDBatchMoveMappingItemQV* item, const QVariant&)
{
    auto it = MapRegole.find(item->RuleNumber);
    // The number alone is not enough: if it is gone from MapRegole or now belongs to another kind,
    // nothing is written and the field's present value is returned. The three writers below follow
    // the same rule.
    if (it != MapRegole.end() && it->second.Tipo == ::RuleKind::FixedValue)
        WriteRegolaFisso(it->second.Origine, it->second.Destinazione, it->second.Parametri);
    return current(item->Target);
}

QVariant TImportManager::WriteBatchMoveAutoIncRules(
    TFDBatchMoveMappingItemQV* item, const QVariant&)
{
    auto it = MapRegole.find(item->RuleNumber);
    if (it != MapRegole.end() && it->second.Tipo == ::RuleKind::AutoIncrement)
        WriteRegolaAutoInc(it->second.Origine, it->second.Destinazione, it->second.Parametri);
    return current(item->Target);
}

QVariant TImportManager::WriteBatchIncrementaRules(TFDBatchMoveMappingItemQV* item, const QVariant&)
{
    auto it = MapRegole.find(item->RuleNumber);
    if (it != MapRegole.end() && it->second.Tipo == ::RuleKind::Increment)
        WriteRegolaIncrementa(it->second.Origine, it->second.Destinazione, it->second.Parametri);
    return current(item->Target);
}

QVariant TImportManager::WriteBatchMoveExpressionRules(
    TFDBatchMoveMappingItemQV* item, const QVariant&)
{
    auto it = MapRegole.find(item->RuleNumber);
    if (it != MapRegole.end() && it->second.Tipo == ::RuleKind::Expression)
        WriteRegolaExpression(it->second.Origine, it->second.Destinazione, it->second.Parametri);
    return current(item->Target);
}

// With returnText the edited text goes back to the caller and no rule changes; otherwise the text
// is stored as the selected field's expression rule and the result is empty. An empty result also
// means no field was selected or the dialog was cancelled.
QString TImportManager::ExpressionDlg(bool returnText, const QString& text)
{
    FieldList* list = ListBoxFieldDest;
    if (!list || list->itemIndex() < 0)
        return QString();
    const QString field = list->currentItem();
    const plat::Ui::DialogResult answer
        = plat::Ui::instance().runDialog(QStringLiteral("TExpressin_dlg"),
            { { QStringLiteral("field"), field }, { QStringLiteral("text"), text },
                { QStringLiteral("returnText"), returnText } });
    if (!answer.accepted)
        return QString();
    const QString expression = answer.outputs.value(QStringLiteral("text")).toString();
    if (returnText)
        return expression;
    const QString origine = answer.outputs.value(QStringLiteral("useDestination")).toBool()
        ? QStringLiteral("2")
        : QStringLiteral(" ");
    bool found = false;
    for (auto& [number, rule] : MapRegole) {
        Q_UNUSED(number);
        // The match is on kind and destination, whether or not the rule is active. Only the first
        // match is updated, and its active state is left alone.
        if (rule.Tipo == ::RuleKind::Expression && rule.Destinazione == field) {
            rule.Origine = origine;
            rule.Parametri = expression;
            found = true;
            break;
        }
    }
    if (!found)
        NewRegola(tRegola(69, origine, field, expression, plat::clWindowText,
                      QStringLiteral("Tahoma"), true),
            {}, true);
    // Reached after every accepted dialog that stores a rule, even if the text is unchanged; a
    // cancelled one has returned earlier and leaves the project state as it was.
    SetStato(spModified);
    NotifyRegole();
    return QString();
}
