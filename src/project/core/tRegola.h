#pragma once
// One rule of a phase: what it reads, where it writes, its kind and its kind's parameters.
// Rules live in TImportManager::MapRegole under their running number; the rule list shows
// one item per rule in the order the user sees.

#include "platform/rtl/Colors.h"
#include "project/core/RuleKind.h"

#include <QString>

// The rule kind, 1 to 73. The numbers are stored in project and rule files; RuleKind names
// them and RuleKinds describes each of them.
using TTipoRegola = qint32;

struct tRegola {
    tRegola() = default;
    // The link number starts at 0; lookup rules and their sub-rules set it afterwards.
    tRegola(TTipoRegola tipo, QString origine, QString destinazione, QString parametri,
        plat::TColor colore, QString font, bool attiva)
        : Origine(std::move(origine))
        , Destinazione(std::move(destinazione))
        , Tipo(tipo)
        , Colore(colore)
        , Font(std::move(font))
        , Parametri(std::move(parametri))
        , Attiva(attiva)
    {
    }
    tRegola(RuleKind kind, QString origine, QString destinazione, QString parametri,
        plat::TColor colore, QString font, bool attiva)
        : tRegola(kindNumber(kind), std::move(origine), std::move(destinazione),
            std::move(parametri), colore, std::move(font), attiva)
    {
    }

    // Origin text: a field, several fields joined (each followed by U+0005, a non-empty
    // separator text between two of them followed by U+0005 too), a caption, a constant,
    // or " " / "NULL" when the kind needs none.
    QString Origine;
    // Destination text: a field, optionally followed by flags; " " / "NULL" when unused.
    QString Destinazione;
    TTipoRegola Tipo = 0;
    plat::TColor Colore = plat::clWindowText;
    QString Font = QStringLiteral("Tahoma");
    // Kind-specific parameters (see RuleKinds for who defines them).
    QString Parametri;
    // 0 for an ordinary rule; the lookup group's number for a lookup (kinds 17 and 68) and
    // its sub-rules.
    qint32 Collegamento = 0;
    bool Attiva = true;
};
