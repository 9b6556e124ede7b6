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

bool TChangeDBNameCore::accept(const QString& name, bool force) const
{
    if (name.isEmpty())
        return false;
    if (force)
        return true;
    bool compatible = false;
    try {
        compatible = m_endpoint && m_endpoint->CheckValidTable(name);
    } catch (const plat::Error&) {
        compatible = false; // a table that cannot be read is no compatible one
    }
    if (!compatible)
        plat::Ui::instance().warn(plat::Lang::tr(QStringLiteral("IDF_1"),
            QStringLiteral("Tabella non compatibile con regole importate")));
    return compatible;
}
