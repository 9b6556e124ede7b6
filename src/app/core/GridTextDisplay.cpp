/*
 * Wraps the text handlers of a table's fields so that the grid shows dots or asterisks.
 * setShowSpaces and mask record a choice and call apply, which rebuilds every field's handler from
 * its original one. The handlers share a Live flag with this object, through which reset silences
 * them without touching the fields.
 */
#include "app/core/GridTextDisplay.h"

#include "endpoints/core/ProjectLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

QString GridTextDisplay::dotted(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char(' '), QLatin1Char('.'));
    return out;
}

QString GridTextDisplay::masked(const QString& text)
{
    QString out = text;
    // Index 2 is the third character: "ABCDEFG" becomes "AB*DE*G".
    for (qsizetype i = 2; i < out.size(); i += 3)
        out[i] = QLatin1Char('*');
    return out;
}

void GridTextDisplay::setShowSpaces(plat::DataSet& ds, bool on)
{
    m_spaces = on;
    apply(ds);
}

void GridTextDisplay::mask(plat::DataSet& ds, const QString& field)
{
    m_masked.insert(field.toUpper());
    apply(ds);
}

void GridTextDisplay::reset()
{
    // Switch off the flag the old handlers hold before replacing it; later handlers get the new
    // one.
    m_live->on = false;
    m_live = std::make_shared<Live>();
    m_spaces = false;
    m_masked.clear();
    m_ds = nullptr;
    m_base.clear();
}

void GridTextDisplay::apply(plat::DataSet& ds)
{
    if (m_ds != &ds) {
        m_ds = &ds;
        m_base.clear();
    }
    for (plat::Field* f : ds.Fields()) {
        auto it = m_base.find(f);
        // The original is recorded only once per field, so repeated calls never wrap a wrapper.
        if (it == m_base.end())
            it = m_base.emplace(f, f->OnGetText).first;
        const Handler base = it->second;
        const bool dots = m_spaces && ProjectLink::GetTipoCampo(*f) == 0;
        const bool hide = m_masked.contains(f->FieldName().toUpper());
        if (!dots && !hide) {
            f->OnGetText = base;
            continue;
        }
        f->OnGetText = [base, dots, hide, live = m_live](plat::Field& field, bool displayText) {
            QString text = base ? base(field, displayText) : field.AsString();
            // The editors start from the stored text: only what is shown changes.
            if (!displayText || !live->on)
                return text;
            if (dots)
                text = dotted(text);
            // Masking comes after the dots: "a b c" becomes "a.b.c", then "a.*.c".
            if (hide)
                text = masked(text);
            return text;
        };
    }
}
