#include "endpoints/core/TChangeDBNameCore.h"

#include "endpoints/core/TImporter.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"

QStringList TChangeDBNameCore::filtered(const QStringList& names, const QString& filter)
{
    const QString wanted = filter.toUpper();
    if (wanted.isEmpty())
        return names;
    QStringList out;
    for (const QString& n : names)
        if (n.toUpper().contains(wanted))
            out << n;
    return out;
}

QString TChangeDBNameCore::missingField(
    const QStringList& ruleFields, const QStringList& tableFields)
{
    for (const QString& field : ruleFields)
        if (!tableFields.contains(field, Qt::CaseInsensitive))
            return field;
    return {};
}

bool TChangeDBNameCore::accept(const QString& name, bool force) const
{
    if (name.isEmpty())
        return false;
    if (force || m_ruleFields.isEmpty() || !m_endpoint)
        return true;
    const QString kind = m_endpoint->TipoFile;
    if (kind == QLatin1String("CSV") || kind == QLatin1String("TXT"))
        return true;
    QString missing;
    try {
        missing = missingField(m_ruleFields, m_endpoint->TableFieldNames(name));
    } catch (const plat::Error& e) {
        // A table that cannot be read fits no rule: the user learns why it was not read.
        missing = e.message();
    }
    if (missing.isEmpty())
        return true;
    plat::Ui::instance().warn(plat::Lang::tr(QStringLiteral("IDF_1"),
                                  QStringLiteral("Tabella non compatibile con regole importate"))
        + QStringLiteral(": ") + missing);
    return false;
}
