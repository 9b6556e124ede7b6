#pragma once
// The column fill without its window: writes one field of a dataset record by record, from
// the current record on, to the end of the table or for a number of records. The value is
// an integer, decimal, date or time series (start and step), a Boolean constant, a text
// (constant, or a series or Boolean turned into text), or a per-record expression of the
// dataset's expression engine. "Solo se vuoto" writes only null fields; a skipped record
// counts toward the number of records and does not advance the series.
//
// The fill drops the dataset's sort order first and then walks its natural order from the
// current record, so the records counted are the records written. It stops at the last
// record: a count larger than the records left writes each of them once. Decimal series are
// held in double precision. The dataset's controls are off during the walk; afterwards,
// also after an error, the dataset is back on the record number it started from.
//
// Where the program shows long work (plat::LongTask) the fill keeps the window live with
// progress and Cancel, behind a modal progress window, so no row it writes is edited meanwhile.
// A cancel puts back every value it wrote (a record that had no change of its own before is
// left with none) and throws Abort.

#include <QDate>
#include <QString>
#include <QTime>

namespace plat {
class DataSet;
class PagedTable;
}

struct CompletaOptions {
    // The value panel that is shown: what is written.
    enum class Panel { None, Num, Float, Date, Time, Bool, String, Expression };

    QString FieldName;
    bool ToEnd = true; // "Fino alla fine tabella"; false: "Completa N.Righe"
    int Rows = 1;
    bool OnlyEmpty = false; // "Solo se vuoto"
    Panel Shown = Panel::None;
    int NumStart = 1;
    int NumStep = 1;
    QString FloatStart = QStringLiteral("1.5");
    QString FloatStep = QStringLiteral("1.5");
    QDate DateStart = QDate(2021, 8, 4);
    int DateStep = 1;
    QTime TimeStart = QTime(14, 0, 32);
    int TimeStep = 1;
    // "Converti come": 0 "True", 1 "False", -1 nothing chosen.
    int BoolChoice = -1;
    QString Text;
    QString Expression;
};

class TCompletaCore {
public:
    // The panel shown for a field of a type class (TDBGridImportCore::GetTipoCampo).
    static CompletaOptions::Panel PanelForClass(int fieldClass);
    // The panel a conversion of a text field shows: 0 "Converti in Date", 1 "Converti in
    // numero", 2 "Converti in Time", 3 "Converti in boolean", 4 "Float".
    static CompletaOptions::Panel PanelForConversion(int choice);
    // The key filter of the decimal boxes: a comma or a point becomes a point; digits and a
    // minus pass; any other key gives a null QChar (refused).
    static QChar DecimalKey(QChar typed);
    // A decimal box's text read with a point as the separator; ConvertError when it is none.
    static double ReadDecimal(const QString& text);
    // The text of a decimal written into a text field: general form, 15 significant
    // digits, a point.
    static QString DecimalText(double value);

    // Performs the fill on dataSet; returns the number of records written. A field that is
    // not there throws DataSetError; a value the field refuses, a post refused or an
    // expression that does not compile ends the fill with its error (the records posted
    // before stay written).
    static int Fill(plat::DataSet& dataSet, const CompletaOptions& options);
    // The same fill on a table browsed a block at a time, from its row (of the current order):
    // kept as one fill rule of the table (PagedTable::addFill) that gives each record the value
    // Fill would write there, the series reckoned alike. Returns the row the record holds in
    // the table's order, which the fill leaves the table in. Errors as Fill's, before
    // anything is kept.
    static int FillPaged(plat::PagedTable& table, int row, const CompletaOptions& options);
};
