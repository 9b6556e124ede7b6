// The project's variable-assignment rules as the endpoints' scripts read them.

#include "project/core/TImportManager.h"

QList<QPair<QString, QString>> ProjectEditor::ScriptVariables() const
{
    QList<QPair<QString, QString>> out;
    for (const auto& [number, rule] : MapRegole)
        if (rule.Tipo == RuleKind::ScriptParam)
            // The value is the parameter text up to its first U+0004.
            out.append({ rule.Origine.trimmed(), rule.Parametri.section(QChar(0x0004), 0, 0) });
    return out;
}
