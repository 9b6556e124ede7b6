#pragma once
// TAddInTutor ("AddInTutor"): the library window's "+": a new example of the user's private
// library written in the dialog's own SQL editor, with its kind, driver, keys and the
// description in the interface language, as TAddToTutorDlg stores them ("Conferma" appends
// and saves PRIVATE.BIN, "Annulla" writes nothing).
//
// Opened through the Ui port as "TAddInTutor": input "file" (PRIVATE.BIN; the library's own
// by default); output "ID", the new example's ID.

#include "query/ui/TAddToTutorDlg.h"

class TSynMemoSQL;

class TAddInTutor : public TAddToTutorDlg {
    Q_OBJECT

public:
    explicit TAddInTutor(QWidget* parent = nullptr);

    TSynMemoSQL* DBMemo1 = nullptr; // "SQL"

protected:
    QString sqlText() const override;
};
