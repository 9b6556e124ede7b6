/*
 * Keeps a ticked list of key fields and converts it from and to a ";"-joined text. Load builds the
 * rows that KeyText and Find read; StoreAsRule is static and works only on the text it is handed,
 * not on the ticks.
 */
#include "widgets/core/TWebkeysCore.h"

#include "platform/rtl/Colors.h"
#include "project/core/RuleKind.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"

TWebkeysCore::TWebkeysCore(QObject* parent)
    : plat::CheckedNameList(parent)
{
}

TWebkeysCore::~TWebkeysCore() = default;

void TWebkeysCore::Load(const QStringList& fieldNames, const QString& keyText)
{
    // Both sides are put in upper case before they are compared: fields Id and Name with the text
    // "name;" give ID unticked and NAME ticked.
    QStringList keys;
    for (const QString& piece : keyText.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        keys << piece.toUpper();
    beginResetModel();
    m_items.clear();
    bool any = false;
    for (const QString& field : fieldNames) {
        const QString name = field.toUpper();
        const bool key = keys.contains(name);
        any = any || key;
        m_items.push_back({ name, key });
    }
    // Key names that match no field count as no choice, so the first field is ticked then too.
    if (!any && !m_items.empty())
        m_items.front().checked = true;
    endResetModel();
}

QString TWebkeysCore::KeyText() const
{
    QStringList names;
    for (const Item& item : m_items)
        if (item.checked)
            names << item.name;
    return names.join(QLatin1Char(';'));
}

int TWebkeysCore::Find(const QString& text) const
{
    if (text.isEmpty())
        return -1;
    const QString wanted = text.toUpper();
    for (int i = 0; i < Count(); ++i)
        if (m_items[size_t(i)].name.startsWith(wanted))
            return i;
    return -1;
}

void TWebkeysCore::StoreAsRule(TImportManager& project, const QString& keyText)
{
    const TTipoRegola kind = kindNumber(RuleKind::RestKeyFields);
    for (auto& [number, rule] : project.MapRegole) {
        Q_UNUSED(number);
        if (rule.Tipo == kind) {
            rule.Origine = keyText;
            project.SetStato(spModified);
            if (RuleListModel* list = project.ListBoxRegole())
                list->Invalidate();
            // Stops at the first match, so a further rule of the same kind keeps its text.
            return;
        }
    }
    project.AddRegolaAvanzata(
        kind, keyText, QStringLiteral(" "), QStringLiteral(" "), plat::clWindowText, 0);
}
