#pragma once
// The renumbering of one field of the destination ("Utility", page "Rinumera"), without its
// window: every record, from the first, receives a running number that starts at the value
// the user gives. Offered for the export files of the five sibling tax products, whose
// dataset the endpoint hands over (TImporter::Utility); the window TUtilityDlg reads its
// field box and its start box into Rinumera and shows the outcome's message.
//
// Only text, integer and decimal fields take numbers. A field of another category is told
// to the user and no record is touched, rather than walked and reported as done.

#include <QString>
#include <QStringList>

class ProgressSink;

namespace plat {
class DataSet;
}

class TUtilityDlgCore {
public:
    enum class Result {
        Done, // every record numbered
        NotCovered, // the field is neither text nor a number: nothing changed
        BadStart, // the start box holds no integer: nothing changed
        NoField, // no such field, or no open dataset: nothing changed
    };
    struct Outcome {
        Result result = Result::NoField;
        int records = 0; // records numbered
        QString message; // what the window tells
    };

    explicit TUtilityDlgCore(plat::DataSet* dataSet);

    // The endpoint kinds the renumbering is for: "ALDER", "BRC", "CDQ", "DGX", "ELX".
    static bool CoversKind(const QString& kind);
    // The field categories that take numbers: 0 text, 1 integer, 5 decimal.
    static bool CoversCategory(int category);

    // The dataset's field names in field order (the field box).
    QStringList FieldNames() const;
    // Numbers field from start (a whole number, blanks around it allowed) in dataset order,
    // moving bar by one per record and letting the window repaint. A failure while walking
    // throws, with the records already posted keeping their numbers; the dataset's controls
    // are enabled again and the bar back at 0 on every path.
    Outcome Rinumera(const QString& field, const QString& start, ProgressSink* bar = nullptr);

private:
    plat::DataSet* m_dataSet;
};
