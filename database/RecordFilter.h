// A restriction of the linked records, kept as a list of conditions rather
// than as one text, so that taking a record out of a filter removes exactly
// its own condition ("[Id] = 3" never touches "[Id] = 30").
//
// The text it gives the link is: a condition made elsewhere, the selected
// records' conditions joined by OR, and every excluded record's condition,
// all joined by AND (each group in parentheses when it holds an OR).
//
// Also the SQL text helpers of the filter dialogs: values written by their
// field's type, the statement editor's token insertion and conditions added
// to a statement. Every value, whether read from the database or typed by
// the user, goes into SQL through the link's quoting, never pasted.
#pragma once

#include "SqlText.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <utility>

class CDatabaseLink;

class CRecordFilter
{
public:
    // Starts from the link's filter text, kept whole as one condition.
    explicit CRecordFilter(const QString& current = QString());

    // Filter By Selection: exactly the records whose conditions are given
    // (each "[Key] = value"); replaces whatever the filter was.
    void SelectRecords(const QStringList& equalConditions);
    // Filter Excluding Selection, for one record: its "[Key] = value"
    // condition leaves the selected records when it is one of them;
    // otherwise "[Key] <> value" is added. Taking out the last selected
    // record leaves a filter that no record passes.
    void ExcludeRecord(const QString& equalCondition, const QString& differsCondition);
    void Clear();

    QString Text() const;
    bool IsEmpty() const { return Text().isEmpty(); }
    const QStringList& Selected() const { return m_selected; }
    const QStringList& Excluded() const { return m_excluded; }

    // The condition that the field equals, or differs from, a value read
    // from the database, written by the field's type code. A null value is
    // compared with IS NULL / IS NOT NULL.
    static QString EqualCondition(const CDatabaseLink& link, const QString& field, int type,
                                  const QVariant& value);
    static QString DiffersCondition(const CDatabaseLink& link, const QString& field, int type,
                                    const QVariant& value);
    // A value read from the database as SQL: date types (7, 133) in the
    // link's date delimiters, text types in its string delimiters, numbers
    // and Booleans as they are; anything else that is not a plain number is
    // written as a string.
    static QString ValueLiteral(const CDatabaseLink& link, int type, const QVariant& value);
    // A value typed by the user for a field of the type: a text type in the
    // link's string delimiters (quotes the user typed around it are taken
    // off first, and an opening quote alone is closed), a date type in its
    // date delimiters, any other type as typed when it is a plain number or
    // TRUE/FALSE, else as a string. Never the typed text pasted. A date is
    // read as the user's locale writes one (short or long, the day and
    // month with or without a leading zero) or in ISO form, and written in
    // ISO form; a text that is no date gives an empty literal, and the
    // refusal says why. A number is read as people write one (either
    // decimal separator, groupings) and written with a point.
    static QString TypedLiteral(const CDatabaseLink& link, int type, const QString& typed,
                                QString* refusal = nullptr);
    // A date, or a date and time (withTime), as the user's locale writes
    // it or in ISO form; invalid when the text is neither.
    static QDateTime ReadTypedDate(const QString& typed, bool* withTime);
    static bool IsTextType(int type);
    static bool IsDateType(int type);
    static bool IsNumberType(int type);

    // The statement editor's insertion: the token goes in front of a
    // top-level ORDER BY, else at the end after a blank; "WHERE " first when
    // the statement has none; a blank after the token. Keywords count where
    // the server (dialect) reads code, never in a comment or a literal, and
    // comments at the end are left out.
    static QString InsertToken(const QString& statement, const QString& token,
                               SqlText::Dialect dialect = SqlText::Dialect::Common);
    // The conditions that each field starts with its text (fields paired
    // with texts; empty texts left out), joined by AND, each as the link's
    // StartsAsShownCondition makes it: a field of dates or numbers is
    // sought as its values are shown. Where the link reads the sign's data
    // store (store, by default the link itself), a column is sought as the
    // store keeps its values, a price's also by its amount.
    static QString StartsWithAll(const CDatabaseLink& link,
                                 const QVector<std::pair<QString, QString>>& fieldTexts,
                                 const CDatabaseLink* store = nullptr);
    // The dates that start with a typed text, as their ISO text
    // ("yyyy-MM-dd HH:mm:ss") begins: LIKE patterns without the wildcard at
    // the end, '_' for each character the text does not say. The text is
    // read as the first characters of a date shown in shownForm (a QLocale
    // format of numbers; none where the dates are shown as the database
    // holds them), also with a year of four digits where the form writes
    // two; and a whole date (and time) as the user writes one in any length
    // or in ISO form is that day (that moment).
    static QStringList DateStartPatterns(const QString& typed, const QString& shownForm);
    // The numbers whose text, as the user's locale writes them, starts
    // with a typed text holding the locale's decimal separator: from *from
    // up to *below (or, negative, from -*below up to -*from), both written
    // with a point. False when the text is no such start of a number.
    static bool DecimalStartRange(const QString& typed, QString* from, QString* below,
                                  bool* negative);
    // The statement restricted further by the condition: a plain
    // SELECT ... FROM ... [WHERE ...] takes it with WHERE or AND (the old
    // condition in parentheses); any other statement (a custom view, a
    // grouped or joined query) is wrapped as a sub-query. A trailing ORDER BY
    // stays the sort at the end.
    // Comments and ';' at the end of the statement are left out.
    static QString AddCondition(const QString& statement, const QString& condition,
                                SqlText::Dialect dialect = SqlText::Dialect::Common);
    // The statement without the comments at its end (a blank at its very
    // end kept).
    static QString WithoutTrailingComments(const QString& statement, SqlText::Dialect dialect);
    // The position of a keyword outside quotes, comments and parentheses,
    // or -1.
    static qsizetype FindTopLevelKeyword(const QString& text, const QString& keyword,
                                         SqlText::Dialect dialect = SqlText::Dialect::Common);
    // Where a keyword stands in an SQL text as a word of its own, as the
    // server (dialect) reads it: outside every comment, quoted name and
    // literal, and with topLevel outside parentheses too: its position and
    // length (the words of "ORDER BY" may have any blanks and comments
    // between them). {-1, 0} when absent.
    static std::pair<qsizetype, qsizetype>
    FindKeyword(const QString& text, const QString& keyword, bool topLevel,
                SqlText::Dialect dialect = SqlText::Dialect::Common);
    // The closing quote of an opening quote character of SQL (' " ` [), or
    // a null character.
    static QChar ClosingQuote(QChar c);

private:
    QString m_base;
    QStringList m_selected;
    QStringList m_excluded;
    bool m_none = false;
};
