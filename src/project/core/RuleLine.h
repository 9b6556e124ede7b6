#pragma once
// The rule line, the exchange form of one rule in phase rows, rule files (*.rts) and the
// clipboard: the eight fields origin, destination, kind, colour, parameters, font, link
// number and active flag, each followed by U+0007. The running number is not stored.
//
// Readers treat a run of U+0007 as one separator, so a field can never be empty: the writer
// puts the blank " " (the mark rules keep in fields their kind does not use) for an empty
// text, and a line break inside a field as U+0003 (the mark of a line break kept in one
// field), so that one line always holds one rule.

#include "platform/rtl/TextMarks.h"
#include "project/core/tRegola.h"

#include <QString>
#include <QStringList>

class RuleLine {
public:
    static constexpr QChar FieldEnd = plat::marks::FieldEnd;
    static constexpr QChar TokenEnd = plat::marks::TokenEnd; // parameter tokens of most kinds
    static constexpr QChar JoinMark = plat::marks::JoinMark; // joined texts and copy options
    static constexpr QChar LineBreak = plat::marks::LineBreak; // a line break kept in one field

    // The line of a rule; the active flag is passed in (the rule list's check mark or the
    // rule's own flag, as the caller says).
    static QString Write(const tRegola& rule, bool active);
    static QString Write(const tRegola& rule) { return Write(rule, rule.Attiva); }

    // Reads one line into rule. False (rule unchanged) for a line that holds no rule: fewer
    // than six fields, or a kind that reads as 0. A colour text that is neither a colour
    // name nor a number throws plat::ConvertError. A missing link number reads as 0, a
    // missing active flag as active.
    static bool Read(const QString& line, tRegola& rule);

    // The lines of a text (CR LF, LF or CR separated), empty lines left out.
    static QStringList SplitLines(const QString& text);
    // Every line followed by CR LF, as files and the clipboard hold them.
    static QString JoinLines(const QStringList& lines);
};
