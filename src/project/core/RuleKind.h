#pragma once
// The rule kinds by name. The numbers are what project files, rule files and the clipboard
// store in a rule's kind field, so they never change; RuleKinds describes each of them
// (when it acts, who creates and applies it). Code names a kind here instead of writing
// its number.

#include <QtGlobal>

enum class RuleKind : qint32 {
    CopyFields = 1, // copy origin field(s) into a destination field, with the copy options
    Unused2 = 2,
    Renumber = 3, // renumber a counter field after the import
    ContentCondition = 4, // write a value when the origin field meets a condition
    EmptyDestination = 5, // empty the destination table before the import
    ExtraRecord = 6, // add a further destination record for the origin record
    MixedText = 7, // numbers, characters, series, file name or path of the origin
    AutoIncrement = 8, // auto-increment value
    Increment = 9, // increment by a value
    FixedValue = 10, // fixed value
    DiscardExisting = 11, // discard the record when its value is already in the destination
    Conversion = 12, // case conversion of the whole value
    AcceptOrigin = 13, // accept the record only when a condition on an origin field holds
    AcceptDestination = 14, // save the record only when a condition on a destination field holds
    CopyPart = 15, // copy a part of the text into another position
    Substring = 16, // substring between delimiters
    Lookup = 17, // read a value from a lookup table by key (head of a lookup group)
    LookupField = 18, // a further field returned by a lookup
    AddField = 19, // add a field to the destination table
    Formula = 20, // arithmetic formula
    DeleteDuplicatesAtEnd = 21, // delete duplicate destination records after the import
    Replace = 22, // replace text
    Formats = 23, // date, time and number formats of the origin
    DeleteChars = 24, // delete characters
    CutText = 25, // cut the text at a position
    Demo = 26, // demo setting of a field
    LookupReplace = 27, // replace text inside a lookup
    LookupDeleteChars = 28, // delete characters inside a lookup
    LookupCutText = 29, // cut text inside a lookup
    ExtractBetween = 30, // extract the text between two markers
    LookupExtractBetween = 31, // extract the text between two markers inside a lookup
    OriginFilter = 32, // filter the origin records
    KeyUpdate = 33, // update or delete destination records by key fields
    JsonFile = 34, // write the destination as a JSON file (and send it by FTP)
    DecimalSeparator = 35, // decimal separator of the origin
    CopyFromNext = 36, // copy a value from a following origin record
    CopyIntoFollowing = 37, // copy a value into following origin records by condition
    StartQuery = 38, // query run at the start of the import
    EndQuery = 39, // query run at the end of the import
    PadText = 40, // complete the text to a length on the left or right
    InitialFilter = 41, // initial filter of the origin grid
    GridFilter = 42, // the data grid's filter kind, found only inside initial-filter parameters
    QueryBeforePost = 43, // query run before each destination record is posted or deleted
    QueryAfterPost = 44, // query run after each destination record is posted or deleted
    FormatValue = 45, // format a value with a format specifier
    ColorAlert = 46, // colour alert in the origin or destination grid
    TableName = 47, // write the origin table name into a destination field
    EmptyDestinationMulti = 48, // empty the destination when a multi-phase/multi-file run starts
    DeleteOriginFile = 49, // delete the origin file after the import
    ChangeOriginExtension = 50, // change the extension of the origin file after the import
    MoveOriginFile = 51, // move the origin file after the import
    RestKeyFields = 52, // key fields for updates of a remote or REST destination
    ShownFields = 53, // fields shown or hidden in the origin and destination field lists
    RestProfiles = 54, // REST profile of the origin and of the destination
    ApplyRestUpdates = 55, // apply the pending changes of a REST destination after the import
    LetterCase = 56, // lower case, upper case or capitalised
    QueryParam = 57, // value of a query or stored-procedure parameter
    Unused58 = 58,
    Unused59 = 59,
    Unused60 = 60,
    AskOriginDatabase = 61, // ask for the origin database file when the phase is loaded
    SaveAsText = 62, // save the result as a delimited text file after the import
    Analysis = 63, // the phase is a data-analysis project
    StoredProcScript = 64, // script run before or after a stored procedure (query editor)
    RecordViewNames = 65, // field-name mapping of the record view
    Series = 66, // extract a series
    SaveOriginChanges = 67, // save the changes of the origin after the import
    LookupAccept = 68, // accept or discard the record by a lookup (head of a lookup group)
    Expression = 69, // expression rule
    Unused70 = 70,
    RepeatLast = 71, // when the origin field is empty, repeat the last value written
    DestinationScript = 72, // script run on the destination instead of the record loop
    ScriptParam = 73, // value of a named parameter of the destination script
};

// The stored number of a kind.
constexpr qint32 kindNumber(RuleKind kind)
{
    return static_cast<qint32>(kind);
}

// A rule's stored kind number compared with a named kind (either order, == and !=).
constexpr bool operator==(qint32 tipo, RuleKind kind)
{
    return tipo == static_cast<qint32>(kind);
}
