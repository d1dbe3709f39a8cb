// What a sign or the user wrote that the link would not send: a connection
// string, a custom view, a filter, a value searched for, the name of a
// table. Each is told in a box of its own, under a title that names it,
// saying what was refused and where in it, why, and what to write instead;
// the report of a database error, whose advice is about tables that
// changed, is kept for the errors of the database itself.
#pragma once

#include "ReadOnlySql.h"

#include <QString>

// The help ids of AppMessageBox for those boxes.
constexpr int kRefusedConnectionBox = 9001;
constexpr int kRefusedViewBox = 9002;
constexpr int kRefusedFilterBox = 9003;
constexpr int kRefusedSearchBox = 9004;
constexpr int kRefusedTableBox = 9005;

// The title of a refusal's box ("Custom View Refused"); empty for any other
// help id.
QString RefusalBoxTitle(int helpId);

// A text from a sign or the user refused before it was sent.
struct CRefusedText
{
    enum class Subject
    {
        View,   // a custom view
        Filter, // a filter: a condition, or a statement of its own
        Search, // a value searched for in the record navigator
        Table,  // the name of the table the link reads
    };
    Subject subject = Subject::Filter;
    // What it goes by: the view's or the filter's name, or the field
    // searched; empty when it has none.
    QString name;
    // What was written: the view's or the filter's text, the value searched
    // for, the table's name.
    QString text;
    // The Qt driver it was bound for ("QSQLITE", "QPSQL", "QODBC").
    QString driver;
    // Its quoted values go to the driver as bound values (through ODBC),
    // which only a lone surrogate or U+0000 makes into other values.
    bool boundValues = false;
    ReadOnlySql::Refusal why = ReadOnlySql::Refusal::None;
    // The function it calls (Function), or the character and why (Text),
    // as the check found them.
    QString detail;
};

// The help id of the box that tells a refusal of that subject.
int RefusalBox(CRefusedText::Subject subject);

// What that box says: what was refused and where in it, why, and what to
// write instead.
QString RefusalMessage(const CRefusedText& refused);
