#pragma once
// The record script: a template repeated for every record of a dataset, each field named
// between "#" characters ("#NOME#") replaced by the record's value. Every placeholder of a
// line is filled and the text around them kept; a name the dataset has no field for is left
// out. A value is written as the inside of an SQL literal of the target's rules: its single
// quotes doubled and, where a backslash escapes inside a literal (MariaDB/MySQL), its
// backslashes too, so that a value cannot end the literal the template put it in.

#include "platform/db/SqlIdentifier.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace plat {
class DataSet;
}

namespace dbobjects {

// The text of a value for the inside of a string literal.
QString literalText(const QString& value, const plat::SqlSyntax& syntax);

// One template line with its placeholders filled by lookup(name): a null QString when there
// is no such field. A "#" without a partner stays text.
QString expandTemplateLine(const QString& line,
    const std::function<QString(const QString& name)>& lookup, const plat::SqlSyntax& syntax);

// The template for every record of the dataset from its first, appended to out;
// step(record) runs after each record (progress, pending events). The dataset is left at
// its end.
void expandRecordScript(const QStringList& templateLines, plat::DataSet& dataSet,
    const plat::SqlSyntax& syntax, QStringList& out,
    const std::function<void(int record)>& step = {});

} // namespace dbobjects
