// Project variables beyond the substitution: storing them with the project, the variables
// dialog, and the substitution into SQL texts.

#include "project/core/TImportManager.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/ui/Ui.h"

#include <QVariant>

// Turns each substitution into one "name=value" line, with the value as the map holds it, so a
// variable A with the value 10 is stored as "A=10". An empty map still writes an empty list, which
// replaces the lines passed on before.
void ProjectDocument::WriteVar(plat::DataSet& dataSet)
{
    QStringList lines;
    for (const auto& [name, value] : m_mapVarSost)
        lines.append(name + QLatin1Char('=') + value);
    SaveToStream(lines, dataSet, QStringLiteral("SOSTITUZIONI"));
}

// Returns the dialog's "Key" output and an empty string on cancel; confirmed is what tells the two
// apart. Nothing in the variables or the record is changed before the dialog has been accepted.
QString ProjectSession::SetVarPrg(bool& confirmed)
{
    confirmed = false;
    CreateProjectTables();
    // An empty table has no current record to read, so show stays null and the dialog starts with
    // the box off.
    const plat::Field* show
        = tblProject->IsEmpty() ? nullptr : tblProject->FindField(QStringLiteral("ShowParamStart"));
    QStringList lines;
    for (const auto& [name, value] : m_mapVarSost)
        lines.append(name + QLatin1Char('=') + value);
    const plat::Ui::DialogResult result = plat::Ui::instance().runDialog(QStringLiteral("TVarPrg"),
        { { QStringLiteral("Variables"), lines },
            { QStringLiteral("ShowParamStart"), show && !show->IsNull() && show->AsBoolean() } });
    if (!result.accepted)
        return {};

    confirmed = true;
    const QString key
        = result.outputs.value(QStringLiteral("Key"), QStringLiteral("Key")).toString();
    // Emptied first, so that a variable deleted in the dialog does not survive among the ones
    // added back.
    m_mapVarSost.clear();
    AddVarSost(result.outputs.value(QStringLiteral("Variables")).toStringList());

    // A project without a file is saved first. If that save does not succeed, ShowParamStart is
    // not written, but the new variables stay in memory and the steps after the block still run.
    bool saved = true;
    if (m_projectFileName.isEmpty())
        saved = Save(false, false);
    if (saved) {
        // A field can be set only in edit or insert state; a record already in one of them keeps
        // its pending changes.
        if (tblProject->IsEmpty())
            tblProject->Append();
        else if (tblProject->State() != plat::dsEdit && tblProject->State() != plat::dsInsert)
            tblProject->Edit();
        tblProject->FieldByName(QStringLiteral("ShowParamStart"))
            ->setAsBoolean(result.outputs.value(QStringLiteral("ShowParamStart")).toBool());
        tblProject->Post();
    }
    ChangeInEditMode();
    if (result.outputs.value(QStringLiteral("ModalResult")).toInt() == 12)
        Refresh();
    return key;
}

// Variables are applied one after another, each on the result of the one before, so a later name
// found inside an earlier value is substituted too.
QString ProjectSession::FixVarSostSQL(const QString& sql) const
{
    // The substitution of FixVarSost, with one difference: where an occurrence lies inside
    // an apostrophe literal its value's apostrophes are doubled, so that a value never ends
    // the literal it was put into.
    const auto insideLiteral = [](const QString& text, qsizetype at) {
        // The parity of the apostrophes before the position decides; a doubled apostrophe flips it
        // twice and leaves the state as it was.
        bool inside = false;
        for (qsizetype i = 0; i < at; ++i)
            if (text.at(i) == QLatin1Char('\''))
                inside = !inside;
        return inside;
    };
    QString out = sql;
    for (const auto& [name, stored] : m_mapVarSost) {
        const QString value = VarValue(stored);
        // An empty name would not move the search forward, and a value equal to its name changes
        // nothing.
        if (name.isEmpty() || name == value)
            continue;
        QString escaped = value;
        escaped.replace(QLatin1String("'"), QLatin1String("''"));
        QString next;
        qsizetype from = 0;
        // The search runs over out while the result grows in next, so a value containing its own
        // name is not expanded again and positions stay valid. With X = O'N, the text f='X'
        // becomes f='O''N'.
        for (qsizetype at = IndexOfVarName(out, name); at >= 0;
             at = IndexOfVarName(out, name, from)) {
            next += QStringView(out).mid(from, at - from);
            next += insideLiteral(out, at) ? escaped : value;
            from = at + name.size();
        }
        next += QStringView(out).mid(from);
        out = next;
    }
    return out;
}
