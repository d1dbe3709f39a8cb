#include "Refusals.h"

#include "DriverText.h"
#include "MessageBox.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

using Subject = CRefusedText::Subject;
using ReadOnlySql::Refusal;

// The most characters of a text a refusal quotes.
constexpr qsizetype kQuotedChars = 60;
// The characters shown on each side of a refused character.
constexpr qsizetype kAroundChars = 20;

// A text as a refusal quotes it: in double quotes, with what shows nothing
// made visible, its middle left out when it is long, on one line.
QString Quoted(const QString& text)
{
    QString line = text;
    for (QChar& c : line)
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    return u'"' + ElideMiddle(DriverText::Visible(line), kQuotedChars) + u'"';
}

// Where a place in a text is, as a person counts it: "at character 14", or
// "on line 2 at character 1" in a text of several lines. A character
// written with two code units counts once.
QString PlaceIn(const QString& text, qsizetype at)
{
    qsizetype line = 1;
    qsizetype column = 1;
    for (qsizetype i = 0; i < at && i < text.size(); ++i) {
        if (text[i] == u'\n') {
            ++line;
            column = 1;
        } else if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())) {
            ++column;
        }
    }
    return text.contains(u'\n') ? QStringLiteral("on line %1 at character %2").arg(line).arg(column)
                                : QStringLiteral("at character %1").arg(column);
}

// The text around a place, as a refusal quotes it: a few characters on
// each side, a character pair kept whole.
QString Around(const QString& text, qsizetype at)
{
    qsizetype from = std::max<qsizetype>(0, at - kAroundChars);
    qsizetype to = std::min(text.size(), at + kAroundChars + 1);
    if (from > 0 && text[from].isLowSurrogate() && text[from - 1].isHighSurrogate())
        --from;
    if (to < text.size() && text[to - 1].isHighSurrogate() && text[to].isLowSurrogate())
        ++to;
    QString part = text.mid(from, to - from);
    for (QChar& c : part)
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    const QString ellipsis(QChar(0x2026));
    return u'"' + (from > 0 ? ellipsis : QString()) + DriverText::Visible(part) +
           (to < text.size() ? ellipsis : QString()) + u'"';
}

// Where a place is and the text around it, as a refusal names it after
// what it found there: " at character 14 (in "...")"; empty for no place.
QString WhereIn(const QString& text, qsizetype at)
{
    if (at < 0)
        return QString();
    return u' ' + PlaceIn(text, at) + QStringLiteral(" (in ") + Around(text, at) + u')';
}

// "The custom view "Clearance"", "The search for "ab" in "Name"".
QString SubjectWords(const CRefusedText& refused)
{
    const QString named = refused.name.isEmpty() ? QString() : u' ' + Quoted(refused.name);
    switch (refused.subject) {
    case Subject::View:
        return QStringLiteral("The custom view") + named;
    case Subject::Filter:
        return QStringLiteral("The filter") + named;
    case Subject::Search:
        return QStringLiteral("The search for ") + Quoted(refused.text) +
               (refused.name.isEmpty() ? QString() : QStringLiteral(" in") + named);
    case Subject::Table:
        return QStringLiteral("The table ") + Quoted(refused.text);
    }
    return QString();
}

// What a view or a filter may be, the first words of the advice.
QString MayOnlyRead(Subject subject)
{
    return subject == Subject::View ? QStringLiteral("A custom view may only read data.")
                                    : QStringLiteral("A filter may only read data.");
}

// How a view or a filter that only reads is written.
QString OneQuery(Subject subject)
{
    return subject == Subject::View
               ? QStringLiteral("Write one SELECT statement (or WITH ... SELECT) that reads the "
                                "records the sign needs")
               : QStringLiteral("Write one SELECT statement with its condition after WHERE, as "
                                "the Filter page writes it, or the condition alone");
}

// How to read a table whose name a link cannot send.
QString TableAdvice()
{
    return QStringLiteral("Read the table under a name of plain letters, digits and underscores: "
                          "rename it on the server, or make a view of it under such a name and "
                          "link the sign to that.");
}

// A search or a table's name that would reach a server as SQL of its own:
// only the delimiters of the sign's SQL format, between which it is
// written, can make it so.
QString QuotedMessage(const CRefusedText& refused)
{
    if (refused.subject == Subject::Search)
        return SubjectWords(refused) +
               QStringLiteral(" was not run: written between the String Delimiters of the sign's "
                              "SQL format, what is searched for would reach the server as SQL of "
                              "its own.\n\nSet the String Delimiters to a pair the server reads, "
                              "such as ' and ', in the SQL Format dialog (Database > "
                              "Properties..., Advanced...), and search again.");
    return SubjectWords(refused) +
           QStringLiteral(" was not read: written between the Name Delimiters of the sign's SQL "
                          "format, its name would not make one query that only reads.\n\n") +
           TableAdvice() +
           QStringLiteral(" Keep the Name Delimiters (Database > Properties..., Advanced...) a "
                          "pair the server reads, such as \" and \".");
}

// The first character of the text that would not reach the driver as
// written, by the rule that refused it.
DriverText::CFault TextFault(const CRefusedText& refused)
{
    if (refused.boundValues) {
        if (const DriverText::CFault fault = DriverText::ValueFault(refused.text))
            return fault;
        if (refused.subject == Subject::Search)
            return {};
    }
    return DriverText::StatementFault(refused.text, refused.driver);
}

QString TextMessage(const CRefusedText& refused)
{
    const DriverText::CFault fault = TextFault(refused);
    const bool table = refused.subject == Subject::Table;
    QString text = SubjectWords(refused) +
                   (table ? QStringLiteral(" was not read: ") : QStringLiteral(" was not sent: "));
    if (fault)
        text += PlaceIn(refused.text, fault.at) + QStringLiteral(" (in ") +
                Around(refused.text, fault.at) + QStringLiteral(") ");
    text += (table ? QStringLiteral("its name holds ") : QStringLiteral("it holds ")) +
            (fault                      ? fault.why
             : refused.detail.isEmpty() ? QStringLiteral("a character its driver would not "
                                                         "receive as written")
                                        : refused.detail);
    text += QStringLiteral(".\n\n");

    const QString& written = refused.text;
    const qsizetype at = fault.at;
    const char16_t unit = fault ? written[at].unicode() : 0;
    // Half of a character pair without its other half.
    const bool half = fault && (QChar::isHighSurrogate(unit)
                                    ? at + 1 >= written.size() || !written[at + 1].isLowSurrogate()
                                    : QChar::isLowSurrogate(unit) &&
                                          (at == 0 || !written[at - 1].isHighSurrogate()));
    const bool control = fault && !half && (unit < 0x20 || unit == 0x7F);
    if (half) {
        text += refused.subject == Subject::Search
                    ? QStringLiteral("Delete that character from what you typed (it is half of a "
                                     "letter written with two code units, cut apart), and search "
                                     "again.")
                    : QStringLiteral("Delete that character: it is half of a letter written with "
                                     "two code units, cut apart (as copying a part of a text can "
                                     "do). Type the letter again whole if it is needed.");
    } else if (control) {
        text += QStringLiteral("Delete that character.");
    } else if (table) {
        text += TableAdvice() +
                QStringLiteral(" A PostgreSQL server linked through its own link "
                               "(Provider=QPSQL;Host=...;Database=...) receives every letter as "
                               "written.");
    } else {
        // Through ODBC, to a driver of 8-bit text.
        text += QStringLiteral("Write it without that character: plain ASCII always reaches the "
                               "driver as written");
        if (fault) {
            const uint code = QChar::isHighSurrogate(unit)
                                  ? QChar::surrogateToUcs4(unit, written[at + 1].unicode())
                                  : uint(unit);
            text += QStringLiteral(", and a server takes other letters by their numbers "
                                   "(PostgreSQL: chr(%1))")
                        .arg(code);
        }
        text += QStringLiteral(". A PostgreSQL server linked through its own link "
                               "(Provider=QPSQL;Host=...;Database=...) receives every letter as "
                               "written.");
    }
    return text;
}

QString MultipleMessage(const CRefusedText& refused)
{
    if (refused.subject == Subject::Search || refused.subject == Subject::Table)
        return QuotedMessage(refused);
    QString text = SubjectWords(refused) + QStringLiteral(" was not run: ");
    text += QStringLiteral("it holds more than one statement");
    if (const qsizetype at = ReadOnlySql::SecondStatementAt(refused.text, refused.driver);
        at >= 0) {
        QString second = refused.text.mid(at);
        if (const qsizetype end = second.indexOf(u';'); end >= 0)
            second.truncate(end);
        text += QStringLiteral(", and a second one begins %1: %2")
                    .arg(PlaceIn(refused.text, at), Quoted(second.trimmed()));
    }
    text += QStringLiteral(".\n\n") +
            (refused.subject == Subject::View
                 ? QStringLiteral("A custom view is one query that only reads data")
                 : QStringLiteral("A filter is one condition, or one query, that only reads "
                                  "data")) +
            QStringLiteral(": leave out the \";\" and what follows it. ") +
            OneQuery(refused.subject) + u'.';
    return text;
}

QString FunctionMessage(const CRefusedText& refused, const QString& called, qsizetype at)
{
    const QString function = called.isEmpty() ? QStringLiteral("a function") : called;
    if (refused.subject == Subject::Search || refused.subject == Subject::Table)
        return QuotedMessage(refused);
    QString text = SubjectWords(refused) + QStringLiteral(" was not run: ");
    text += QStringLiteral("it calls %1").arg(function);
    if (at >= 0)
        text += u' ' + PlaceIn(refused.text, at);
    text +=
        QStringLiteral(", a function that acts outside the data (on the server's files or "
                       "settings, other sessions, further servers, or code it loads).\n\n") +
        MayOnlyRead(refused.subject) +
        QStringLiteral(" Write it without %1, reading only the data of its tables.").arg(function);
    return text;
}

QString WritesMessage(const CRefusedText& refused)
{
    // A function that reaches files, which SQLite's guard refuses as a
    // write, is named as a function.
    qsizetype at = -1;
    if (const QString function = ReadOnlySql::OutsideFunction(refused.text, &at);
        !function.isEmpty())
        return FunctionMessage(refused, function, at);
    if (refused.subject == Subject::Search || refused.subject == Subject::Table)
        return QuotedMessage(refused);
    QString text = SubjectWords(refused) + QStringLiteral(" was not run: ");
    text += QStringLiteral("it would change data, settings or files");
    if (const QString word = ReadOnlySql::FirstWord(refused.text);
        !word.isEmpty() && word != QLatin1String("SELECT") && word != QLatin1String("WITH"))
        text += (refused.text.trimmed().startsWith(QLatin1String("WITH"), Qt::CaseInsensitive)
                     ? QStringLiteral(" (after WITH comes %1, not a query)")
                     : QStringLiteral(" (it begins with %1)"))
                    .arg(word);
    text += QStringLiteral(".\n\n") + MayOnlyRead(refused.subject) + u' ' +
            OneQuery(refused.subject) +
            (refused.subject == Subject::View
                 ? QStringLiteral("; data is changed with the database's own tools, not through "
                                  "a sign.")
                 : QStringLiteral("."));
    return text;
}

// A text that servers read differently: what one takes for a comment or a
// literal, another may run.
QString UnclearMessage(const CRefusedText& refused)
{
    if (refused.subject == Subject::Search || refused.subject == Subject::Table)
        return QuotedMessage(refused);
    QString why = refused.detail;
    const qsizetype at = ReadOnlySql::UnclearAt(refused.text, refused.driver, &why);
    QString text = SubjectWords(refused) + QStringLiteral(" was not run: it holds ") + why;
    text += WhereIn(refused.text, at);
    text += QStringLiteral(". What one server takes for a comment there, another runs.\n\n"
                           "Close each /* comment with */ before writing another, and end each "
                           "-- comment with a line break (a line feed), or leave the comments "
                           "out.");
    return text;
}

// A brace that an ODBC driver reads as an escape clause: it rewrites the
// text before the server reads it, and the words around the clause join.
QString EscapeMessage(const CRefusedText& refused)
{
    const qsizetype at = ReadOnlySql::EscapeAt(refused.text, refused.driver);
    const bool table = refused.subject == Subject::Table;
    QString text = SubjectWords(refused) +
                   (table ? QStringLiteral(" was not read: its name holds a brace \"{\"")
                          : QStringLiteral(" was not run: it holds a brace \"{\""));
    text += WhereIn(refused.text, at);
    text += QStringLiteral(", which the ODBC driver reads as the start of an escape clause "
                           "({fn ...}, {call ...}) and rewrites before the server reads the "
                           "statement, joining the words around it into others than those "
                           "written.\n\n");
    if (table)
        return text + TableAdvice();
    return text + QStringLiteral("Write it without braces: call a function by its own name, "
                                 "and put a brace that is data between single quotes ('{').");
}

// A statement that ran and gave no records: it did something else than
// read, which a read-only link undoes where its driver can.
QString RanMessage(const CRefusedText& refused)
{
    QString text = SubjectWords(refused) +
                   QStringLiteral(" ran, but gave no records: a statement that gives none "
                                  "does something else than read, and may have changed data. "
                                  "What it did was rolled back where the driver keeps "
                                  "transactions; check the database.\n\n");
    if (refused.subject == Subject::Search || refused.subject == Subject::Table)
        return text.trimmed();
    return text + MayOnlyRead(refused.subject) + u' ' + OneQuery(refused.subject) + u'.';
}

} // namespace

QString RefusalBoxTitle(int helpId)
{
    switch (helpId) {
    case kRefusedConnectionBox:
        return QCoreApplication::translate("Refusals", "Connection String Refused");
    case kRefusedViewBox:
        return QCoreApplication::translate("Refusals", "Custom View Refused");
    case kRefusedFilterBox:
        return QCoreApplication::translate("Refusals", "Filter Refused");
    case kRefusedSearchBox:
        return QCoreApplication::translate("Refusals", "Search Refused");
    case kRefusedTableBox:
        return QCoreApplication::translate("Refusals", "Table Name Refused");
    default:
        return QString();
    }
}

int RefusalBox(CRefusedText::Subject subject)
{
    switch (subject) {
    case Subject::View:
        return kRefusedViewBox;
    case Subject::Filter:
        return kRefusedFilterBox;
    case Subject::Search:
        return kRefusedSearchBox;
    case Subject::Table:
        return kRefusedTableBox;
    }
    return kRefusedFilterBox;
}

QString RefusalMessage(const CRefusedText& refused)
{
    switch (refused.why) {
    case Refusal::Text:
        return TextMessage(refused);
    case Refusal::Multiple:
        return MultipleMessage(refused);
    case Refusal::Function: {
        qsizetype at = -1;
        const QString found = ReadOnlySql::OutsideFunction(refused.text, &at);
        return FunctionMessage(refused, refused.detail.isEmpty() ? found : refused.detail,
                               found.compare(refused.detail, Qt::CaseInsensitive) == 0 ? at : -1);
    }
    case Refusal::Unclear:
        return UnclearMessage(refused);
    case Refusal::Ran:
        return RanMessage(refused);
    case Refusal::Escape:
        return EscapeMessage(refused);
    case Refusal::Writes:
    case Refusal::None:
        break;
    }
    return WritesMessage(refused);
}
