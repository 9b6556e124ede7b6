#pragma once
// The reading options of a delimited-text endpoint ("CSV Params"), without their window: the
// values the window shows, read from and given back as the inputs and outputs of the dialog
// "TParamImp" (keyed as TImporter::EditParams keys them), and the check of what the user
// typed. The window TParamImp applies only options that pass the check and says what is
// wrong otherwise.

#include <QString>
#include <QVariantMap>

struct TParamImpCore {
    static constexpr int MinFieldSize = 50;
    static constexpr int MaxFieldSize = 4000;

    QString TextFilter = QStringLiteral("*.run;*.dat"); // "Edit3": masks besides *.txt
    bool Tab = false; // "VK_TAB": the separator is the TAB character
    QString Separator = QStringLiteral(";"); // "Edit1", used while Tab is off
    QString Delimiter = QStringLiteral("\""); // "Edit2": the text delimiter; empty for none
    bool WithFieldNames = true; // "1 riga nomi campi"
    QString LineFilter; // "EFiltroCSV": lines that begin with (or contain) this text
    bool Contains = false; // "oppure che contengono il testo"
    bool DisableOptimize = false; // "disabilita ottimizzazione"
    int FieldSize = 255; // "LS1": the field size while optimisation is off
    bool Correggi = false; // "Correggi il file con lo stesso num. di speratori"

    // The options the endpoint hands over; a key it does not give keeps the design value
    // (so a TAB endpoint shows ";" once "VK_TAB" is unticked).
    static TParamImpCore fromInputs(const QVariantMap& inputs);
    // The options as the endpoint takes them back.
    QVariantMap toOutputs() const;
    // Empty when the options can be applied; otherwise what is wrong: a separator that is not
    // one character (or TAB), a line break as separator, a delimiter longer than one
    // character or equal to the separator, a field size outside 50..4000.
    QString Check() const;
};
