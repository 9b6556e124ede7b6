#pragma once
// What the origin grid shows in place of the stored values, without changing them: the blanks
// of text fields as dots ("Mostra spazi campi testo") and the masked columns of "Demo Campo"
// (every third character, counted from 1, as "*", within each value's length, for fields of
// every type). Both live on the fields' display handlers; the stored values, the editors'
// texts, exports and runs are untouched.
//
// The display handlers belong to the fields of one open table: reset() ends them when the
// table changes or the phase changes (a field that outlives the reset shows its own text
// again; the handlers never touch a field after it).

#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <memory>

namespace plat {
class DataSet;
class Field;
} // namespace plat

class GridTextDisplay {
public:
    // Blanks (U+0020) as ".".
    static QString dotted(const QString& text);
    // The characters at positions 3, 6, 9, ... (from 1) as "*".
    static QString masked(const QString& text);

    bool showSpaces() const { return m_spaces; }
    // Sets whether text fields show their blanks as dots, on the fields of ds.
    void setShowSpaces(plat::DataSet& ds, bool on);
    // Masks what the grid shows of field (by name, any case) of ds from now on.
    void mask(plat::DataSet& ds, const QString& field);
    bool isMasked(const QString& field) const { return m_masked.contains(field.toUpper()); }
    // Both displays off; the handlers of the table's fields are left to go with them.
    void reset();

private:
    using Handler = std::function<QString(plat::Field&, bool)>;
    void apply(plat::DataSet& ds);

    bool m_spaces = false;
    QSet<QString> m_masked; // upper-case field names
    struct Live {
        bool on = true;
    };
    std::shared_ptr<Live> m_live = std::make_shared<Live>(); // ended by reset()
    const plat::DataSet* m_ds = nullptr;
    std::map<const plat::Field*, Handler> m_base; // each field's own handler before ours
};
