/*
 * Turns the drop of one field on another into a rule of the query model. Drop picks the path by
 * the kind of schema: a join asked for in a dialog, a foreign key made on a live database or
 * described in a dialog, or a documentation relation made without asking. Each path builds a Made,
 * the rule with its key, and inserts it in model.Rules, where the key decides whether the rule is
 * new. The Outcome that comes back tells Drop whether to refresh the schema and what to return.
 */
#include "query/core/JoinDrop.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/DriverInfo.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "query/core/QueryRuleMap.h"
#include "query/core/SchemaCanvas.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTCFireignCore.h"
#include "query/core/TTableFieldsDlgCore.h"

#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <array>

namespace joindrop {

plat::TColor ProposedColor(int ruleCount)
{
    static constexpr std::array<plat::TColor, 7> kPalette { plat::clRed, plat::clYellow,
        plat::clBlue, plat::clAqua, plat::clLime, plat::clPurple, plat::clOlive };
    // The palette does not wrap around: 6 rules give olive, while 7, 8 or more all give red again,
    // as a negative count does.
    return kPalette[ruleCount >= 0 && ruleCount < 7 ? ruleCount : 0];
}

// The switch gives black to every kind it does not list, join kinds included; a join takes its
// colour from the dialog instead.
plat::TColor KindColor(TTypeRuleQuery kind)
{
    switch (kind) {
    case trqForeignKey:
    case trqRelation1To1:
        return plat::clGreen;
    case trqForeignKeyDelete:
    case trqRelation1ToMany:
        return plat::clRed;
    case trqForeignKeyUpdate:
        return plat::clYellow;
    case trqForeignKeyCascade:
        return kForeignKeyCascadeColor;
    default:
        return plat::clBlack;
    }
}

JoinOffer Offer(const QueryRuleMap& rules, const QString& origine, const QString& destinazione,
    bool localSql, bool noFullOuter)
{
    JoinOffer offer;
    offer.color = ProposedColor(rules.Count());
    // Just a rule drawn in the same direction counts, whatever its kind: with a rule from A to B,
    // a drop from A to B offers the connector and one from B to A does not.
    for (const auto& [key, rule] : rules)
        if (rule.Table == origine && rule.Table2 == destinazione)
            offer.connector = true;
    offer.fullOuter = !localSql && !noFullOuter;
    offer.right = !localSql;
    return offer;
}

namespace {

Made twoEnded(const QString& key, TTypeRuleQuery kind, const QString& origine,
    const QString& fieldOrigine, const QString& destinazione, const QString& fieldDestinazione,
    plat::TColor color, int pos)
{
    Made made;
    made.key = key;
    tRuleQuery& r = made.rule;
    // Key and Key2 are built from the field names exactly as passed, so the caller decides whether
    // they are quoted.
    r.Key = origine + QLatin1Char('.') + fieldOrigine;
    r.Key2 = destinazione + QLatin1Char('.') + fieldDestinazione;
    r.Table = origine;
    r.Table2 = destinazione;
    r.Field = fieldOrigine;
    r.Field2 = fieldDestinazione;
    r.Kind = kind;
    r.Color = color;
    r.Pos = pos;
    return made;
}

// A two-ended rule keyed by the quoted names, holding the dragged ones as its fields.
Made quotedEnds(const QString& key, TTypeRuleQuery kind, const QString& origine,
    const QString& fieldOrigine, const QString& destinazione, const QString& fieldDestinazione,
    plat::TColor color, int pos, const Quote& quote)
{
    // The quoted names go in first so that Key and Key2 are built from them, then Field and Field2
    // are set back to the plain ones. If quote turns Order Id into "Order Id" with its quotes, Key
    // becomes Orders."Order Id" while Field stays Order Id.
    Made made = twoEnded(key, kind, origine, quote(fieldOrigine), destinazione,
        quote(fieldDestinazione), color, pos);
    made.rule.Field = fieldOrigine;
    made.rule.Field2 = fieldDestinazione;
    return made;
}

} // namespace

Made Join(const QString& origine, const QString& fieldOrigine, const QString& destinazione,
    const QString& fieldDestinazione, TTypeRuleQuery kind, const QString& op, plat::TColor color,
    int pos, const Quote& quote)
{
    // The key carries the direction: ID of A dropped on IDA of B gives A.ID.B.IDA when no quoting
    // is needed, and the opposite drag gives B.IDA.A.ID. dropJoin builds the same key by itself to
    // look for an existing join, so the two must change together.
    const QString key = origine + QLatin1Char('.') + quote(fieldOrigine) + QLatin1Char('.')
        + destinazione + QLatin1Char('.') + quote(fieldDestinazione);
    Made made = quotedEnds(
        key, kind, origine, fieldOrigine, destinazione, fieldDestinazione, color, pos, quote);
    made.rule.Op = op;
    return made;
}

Made Relation(int relationKind, const QString& origine, const QString& fieldOrigine,
    const QString& destinazione, const QString& fieldDestinazione, int pos, const Quote& quote)
{
    // Any value other than trqRelation1To1 is taken as one to many. The kind is also part of the
    // key, so the same two fields can hold one relation of each kind.
    const TTypeRuleQuery kind
        = relationKind == trqRelation1To1 ? trqRelation1To1 : trqRelation1ToMany;
    const QString key
        = (kind == trqRelation1To1 ? QStringLiteral("[1>1]:") : QStringLiteral("[1>many]:"))
        + origine + QLatin1Char('.') + quote(fieldOrigine) + QStringLiteral(" - ") + destinazione
        + QLatin1Char('.') + quote(fieldDestinazione);
    return quotedEnds(key, kind, origine, fieldOrigine, destinazione, fieldDestinazione,
        KindColor(kind), pos, quote);
}

Made ForeignKey(TTypeRuleQuery kind, const QString& fn, const QString& own,
    const QString& referenced, const QString& constraint, const QString& origine,
    const QString& fieldOrigine, const QString& destinazione, const QString& fieldDestinazione,
    int pos)
{
    // With a constraint name the key is that name alone. Without one it is the four texts run
    // together with no separator: own IDC, referenced ID, origin Ord and destination Cli give
    // IDCIDOrdCli. The dragged field names are not part of it.
    const QString key
        = constraint.isEmpty() ? own + referenced + origine + destinazione : constraint;
    Made made = twoEnded(
        key, kind, origine, fieldOrigine, destinazione, fieldDestinazione, KindColor(kind), pos);
    made.rule.Fn = fn;
    return made;
}

namespace {

bool noFullOuterJoin(const TQueryManagerQV& model)
{
    // Local SQL is ruled out separately in Offer, so here the answer concerns just the origin's
    // driver.
    if (model.UseLocalSQL || !model.OrigineConnection)
        return false;
    // MySQL has no FULL OUTER JOIN. A driver that findDriver does not know counts as having it.
    const plat::DriverInfo* info = plat::findDriver(model.OrigineConnection->DriverName());
    return info && info->kind == plat::DriverKind::MySQL;
}

} // namespace

JoinOffer ModelOffer(
    const TQueryManagerQV& model, const QString& origine, const QString& destinazione)
{
    return Offer(model.Rules, origine, destinazione, model.UseLocalSQL, noFullOuterJoin(model));
}

std::optional<JoinChoice> AskJoin(const JoinOffer& offer, const QString& op, int current)
{
    const plat::Ui::DialogResult answer
        = plat::Ui::instance().runDialog(QString::fromLatin1(kJoinDialog),
            { { QStringLiteral("connector"), offer.connector },
                { QStringLiteral("color"), int(offer.color) },
                { QStringLiteral("fullOuter"), offer.fullOuter },
                { QStringLiteral("right"), offer.right }, { QStringLiteral("op"), op },
                { QStringLiteral("kind"), current } });
    if (!answer.accepted)
        return std::nullopt;
    JoinChoice choice;
    const int kind = answer.outputs.value(QStringLiteral("kind"), 0).toInt();
    // A kind the origin cannot run is never stored, whatever the dialog answered.
    if (kind > trqLeftJoin && kind <= trqRightJoin && (kind != trqFullOuterJoin || offer.fullOuter)
        && (kind != trqRightJoin || offer.right))
        choice.kind = TTypeRuleQuery(kind);
    const QString chosen = answer.outputs.value(QStringLiteral("op")).toString();
    if (!chosen.isEmpty())
        choice.op = chosen;
    // A dialog that returns no colour leaves the proposed one.
    choice.color
        = plat::TColor(answer.outputs.value(QStringLiteral("color"), int(offer.color)).toInt());
    return choice;
}

namespace {

Quote quoter(const TQueryManagerQV& model)
{
    // The model is captured by reference, so the returned function must not outlive it; here it is
    // used within a single drop.
    return [&model](const QString& name) { return model.CheckValidFieldName(name); };
}

// How a drop ended: refused or cancelled (nothing refreshed), or done (refreshed), with or
// without a new rule.
enum class Outcome { Ended, Kept, Added };

Outcome dropJoin(TQueryManagerQV& model, const QString& origine, const QString& destinazione,
    const QString& fieldOrigine, const QString& fieldDestinazione)
{
    const std::optional<JoinChoice> choice
        = AskJoin(ModelOffer(model, origine, destinazione), QStringLiteral("AND"));
    if (!choice)
        return Outcome::Ended;
    // Between two tables one join stands: a further condition of the same kind and direction
    // joins it, and one of another kind (or drawn the other way) would change the kind of
    // that join, or repeat it, without the user seeing it.
    const QString key = origine + QLatin1Char('.') + model.CheckValidFieldName(fieldOrigine)
        + QLatin1Char('.') + destinazione + QLatin1Char('.')
        + model.CheckValidFieldName(fieldDestinazione);
    // When the key is already there every rule is skipped, and the drop goes on to the Insert
    // below, which refuses it. Otherwise, with an inner join from A to B in place, another inner
    // condition from A to B passes, a left join from A to B is refused, and any join from B to A
    // is refused.
    for (const auto& [other, r] : model.Rules) {
        // The same two fields again keep their join and are told below.
        if (!isJoinRule(r.Kind) || model.Rules.Find(key))
            continue;
        const bool same = r.Table == origine && r.Table2 == destinazione;
        const bool reversed = r.Table == destinazione && r.Table2 == origine;
        // For a table joined to itself, same and reversed are both true; testing !same leaves just
        // the kind to decide.
        if ((same && r.Kind != choice->kind) || (reversed && !same)) {
            plat::Ui::instance().warn(plat::txt("TJOIN_DLG_OtherKind",
                "Tra %1 e %2 c'è già il join %3: un'altra condizione deve essere dello stesso "
                "tipo e nella stessa direzione")
                                          .arg(origine, destinazione, other));
            return Outcome::Ended;
        }
    }
    // Its place after every rule drawn before, deleted ones or not: the conditions of one
    // join follow it.
    int pos = model.Rules.Count();
    // Two rules left with Pos 0 and 4 give 5 here, where the count alone would give 2 and place
    // the new condition before the second rule.
    for (const auto& [other, r] : model.Rules)
        pos = std::max(pos, r.Pos + 1);
    const Made made = Join(origine, fieldOrigine, destinazione, fieldDestinazione, choice->kind,
        choice->op, choice->color, pos, quoter(model));
    // The new line (or the join that stayed) is drawn selected when the lines are rebuilt.
    if (model.WindowSchema)
        model.WindowSchema->SetFocusRules(made.key);
    // A refused Insert returns Kept rather than Ended, so Drop still refreshes and the join that
    // stayed shows as selected.
    if (!model.Rules.Insert(made.key, made.rule)) {
        plat::Ui::instance().inform(plat::txt("TJOIN_DLG_Exists",
            "Il join tra %1 e %2 esiste già ed è rimasto com'era: per cambiarlo usare "
            "\"Modifica JOIN\" nella lista dei join")
                                        .arg(made.rule.Key, made.rule.Key2));
        return Outcome::Kept;
    }
    return Outcome::Added;
}

Outcome dropForeignKey(TQueryManagerQV& model, TTableFieldsDlgCore& window,
    TTableFieldsDlgCore& sender, const QString& origine, const QString& destinazione,
    const QString& fieldOrigine, const QString& fieldDestinazione)
{
    // The field dropped on must be a key field of sender's table, compared without regard to case.
    // This comes before either path, so a refusal leaves both the database and the rules
    // untouched.
    if (!sender.KeyFields.contains(fieldDestinazione, Qt::CaseInsensitive)) {
        plat::Ui::instance().warn(
            plat::txt("TTableFieldsDlg_NotPrimaryKey", "%1 non è chiave primaria")
                .arg(fieldDestinazione));
        return Outcome::Ended;
    }
    TImporter* importer = window.Importer;
    if (importer && importer->GetMasterDriver() == QLatin1String("CON")
        && importer->GetConnection()) {
        // A live database: the constraint is made at once, after the user has seen the
        // statement and confirmed it; its rule is keyed by the name the catalogue gives it.
        Outcome outcome = Outcome::Kept;
        TTCFireignCore fk(importer->GetConnection());
        // The constraint goes on the origin table; the destination is the table it refers to.
        fk.TableList = { destinazione };
        fk.Table = origine;
        try {
            // When this returns false or throws, outcome stays Kept: no rule is added, but the
            // lines are still rebuilt below and Drop still refreshes.
            if (fk.CreateForeignKey(model.RelationKind, fieldOrigine, fieldDestinazione)) {
                const Quote quote = quoter(model);
                // Delete and update kinds are kept; any other RelationKind is stored as a plain
                // trqForeignKey.
                const TTypeRuleQuery kind = model.RelationKind == trqForeignKeyDelete
                        || model.RelationKind == trqForeignKeyUpdate
                    ? TTypeRuleQuery(model.RelationKind)
                    : trqForeignKey;
                // If no created name was read back, the rule is keyed by the name held in
                // ConstraintName.
                const QString name
                    = fk.CreatedConstraint.isEmpty() ? fk.ConstraintName : fk.CreatedConstraint;
                const Made made = ForeignKey(kind, QString(), QString(), QString(), name, origine,
                    quote(fieldOrigine), destinazione, quote(fieldDestinazione),
                    model.Rules.Count());
                if (model.Rules.Insert(made.key, made.rule))
                    outcome = Outcome::Added;
            }
        } catch (const plat::Error& e) {
            // The database's refusal (SQLite has no ADD CONSTRAINT) is shown; no rule.
            plat::Ui::instance().error(e.message());
        }
        if (model.WindowSchema)
            model.WindowSchema->CreateRules();
        return outcome;
    }
    QStringList own;
    // The dialog offers the fields of window's table as the referencing side and sender's key
    // fields as the referenced side, with the dragged pair proposed.
    for (const FieldCheck& f : window.CheckListBox1)
        own << f.Name;
    const plat::Ui::DialogResult answer = plat::Ui::instance().runDialog(
        QString::fromLatin1(kForeignKeyDialog),
        { { QStringLiteral("table"), origine }, { QStringLiteral("referencedTable"), destinazione },
            { QStringLiteral("ownFields"), own }, { QStringLiteral("ownField"), fieldOrigine },
            { QStringLiteral("referencedFields"), sender.KeyFields },
            { QStringLiteral("referencedField"), fieldDestinazione },
            { QStringLiteral("relationKind"), model.RelationKind } });
    Outcome outcome = Outcome::Kept;
    if (answer.accepted) {
        int kind = answer.outputs.value(QStringLiteral("kind"), int(trqForeignKey)).toInt();
        // An answer that is not a foreign key kind becomes a plain foreign key, so a join or
        // relation kind cannot enter through this dialog.
        if (!isForeignKeyRule(TTypeRuleQuery(kind)))
            kind = trqForeignKey;
        const QString constraint = answer.outputs.value(QStringLiteral("constraint")).toString();
        const Made made = ForeignKey(TTypeRuleQuery(kind),
            answer.outputs.value(QStringLiteral("fn")).toString(),
            answer.outputs.value(QStringLiteral("own")).toString(),
            answer.outputs.value(QStringLiteral("referenced")).toString(), constraint, origine,
            fieldOrigine, destinazione, fieldDestinazione, model.Rules.Count());
        if (model.Rules.Insert(made.key, made.rule))
            outcome = Outcome::Added;
    }
    if (model.WindowSchema)
        model.WindowSchema->CreateRules();
    return outcome;
}

} // namespace

// Returns true just when a new rule was stored; false covers a refusal, a cancelled dialog and a
// rule that was already there.
bool Drop(TQueryManagerQV& model, TTableFieldsDlgCore& window, TTableFieldsDlgCore& sender,
    const QString& origine, const QString& destinazione, const QString& fieldOrigine,
    const QString& fieldDestinazione)
{
    // The handler runs before any dialog or check, so it is also called for drops that end up
    // adding nothing.
    if (model.OnBeforeAddRules)
        model.OnBeforeAddRules(&model, model.DisegnoSchema);
    Outcome outcome = Outcome::Kept;
    switch (model.DisegnoSchema) {
    case qtQuery:
        outcome = dropJoin(model, origine, destinazione, fieldOrigine, fieldDestinazione);
        break;
    case qtIntegra:
        outcome = dropForeignKey(
            model, window, sender, origine, destinazione, fieldOrigine, fieldDestinazione);
        break;
    case qtDocumenta: {
        const Made made = Relation(model.RelationKind, origine, fieldOrigine, destinazione,
            fieldDestinazione, model.Rules.Count(), quoter(model));
        if (model.Rules.Insert(made.key, made.rule))
            outcome = Outcome::Added;
        // The lines are rebuilt even when the relation was already there and Insert refused it.
        model.CreateRules(true);
        break;
    }
    default:
        break;
    }
    // Ended leaves before the two refresh calls, so the schema stays as it was; Kept goes through
    // them and then returns false.
    if (outcome == Outcome::Ended)
        return false;
    model.UpdateSchema(true);
    model.EditSchema(true);
    return outcome == Outcome::Added;
}

} // namespace joindrop
