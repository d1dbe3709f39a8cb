/*
 * Splits SQL text into tokens the way one server dialect reads it. CReader walks the text once,
 * left to right: each Next call takes the token starting at a position and returns where the
 * following one starts, handing comments and quoted spans to helpers. During the walk it marks
 * text that ends inside a comment, literal or quoted name, and keeps only the first place where
 * servers would read the text differently. After the walk, codeEnd is set from the tokens. The
 * free functions choose readings from driver names and search a finished token list.
 */
#include "SqlText.h"

namespace SqlText {

namespace {

bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Every server here takes any character beyond ASCII as part of a name.
bool IsNameStart(QChar c)
{
    return IsAsciiLetter(c) || c == u'_' || c.unicode() >= 0x80;
}

bool IsNamePart(QChar c)
{
    return IsNameStart(c) || IsDigit(c) || c == u'$';
}

// The blanks of every server here: ASCII's white space only.
bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

bool IsPostgres(Dialect d)
{
    return d == Dialect::PostgreSQL || d == Dialect::PostgreSQLEscapes;
}

class CReader
{
public:
    CReader(QStringView sql, Dialect dialect) : m_sql(sql), m_n(sql.size()), m_dialect(dialect)
    {
        m_reading.dialect = dialect;
    }

    CReading Read()
    {
        // Every branch of Next returns a position past i, so this loop always reaches m_n.
        qsizetype i = 0;
        while (i < m_n)
            i = Next(i);
        // codeEnd stays 0 when the text holds only comments and blanks; unlike StatementEnd, a
        // trailing ';' counts here.
        for (const CToken& t : m_reading.tokens)
            if (t.kind != Kind::Comment && t.kind != Kind::Blank)
                m_reading.codeEnd = t.at + t.size;
        return std::move(m_reading);
    }

private:
    // Reading past the end yields a null QChar, so one- or two-character lookahead needs no bounds
    // check.
    QChar At(qsizetype i) const { return i < m_n ? m_sql[i] : QChar(); }

    void Add(Kind kind, qsizetype at, qsizetype end, QString text = QString(), bool escaped = false)
    {
        CToken t;
        t.kind = kind;
        t.at = at;
        t.size = end - at;
        t.escaped = escaped;
        // A Name token, or an escaped one, keeps the text inside its quotes with doubled quotes
        // folded: "a""b" gives a"b. Every other token copies its source span.
        t.text = kind == Kind::Name || escaped ? text : m_sql.mid(at, end - at).toString();
        m_reading.tokens.push_back(std::move(t));
    }

    void Unclear(qsizetype at, const QString& why)
    {
        // Only the first call records, so a later difference never overwrites the earlier one.
        if (m_reading.unclearAt < 0) {
            m_reading.unclearAt = at;
            m_reading.unclearWhy = why;
        }
    }

    // Past a quoted token opening at i; a doubled closing quote stays
    // inside, and with backslash a backslash takes the character after it.
    qsizetype PastQuoted(qsizetype i, QChar close, bool doubled, bool backslash, QString* inner)
    {
        // On 'it''s' starting at the first quote, inner collects it's and the return value is the
        // index just past the last quote. A text that ends first returns m_n and sets unclosed.
        qsizetype j = i + 1;
        while (j < m_n) {
            const QChar c = m_sql[j];
            // A backslash as the last character moves j past m_n; the loop then stops and the
            // token counts as unclosed.
            if (backslash && c == u'\\') {
                if (inner && j + 1 < m_n)
                    *inner += m_sql[j + 1];
                j += 2;
            } else if (c == close) {
                if (doubled && j + 1 < m_n && m_sql[j + 1] == close) {
                    if (inner)
                        *inner += close;
                    j += 2;
                } else {
                    return j + 1;
                }
            } else {
                if (inner)
                    *inner += c;
                ++j;
            }
        }
        m_reading.unclosed = true;
        return m_n;
    }

    qsizetype LineComment(qsizetype i, qsizetype from)
    {
        const bool postgres = IsPostgres(m_dialect);
        qsizetype j = from;
        // PostgreSQL also stops at a lone carriage return. The other dialects go on to the line
        // feed and flag every lone carriage return they pass.
        while (j < m_n && m_sql[j] != u'\n' && !(postgres && m_sql[j] == u'\r')) {
            // A carriage return alone ends the comment for PostgreSQL, not
            // for SQLite or MySQL.
            if (m_sql[j] == u'\r' && At(j + 1) != u'\n')
                Unclear(j, QStringLiteral("a carriage return without a line feed in a -- comment, "
                                          "where PostgreSQL ends the comment and other servers "
                                          "do not"));
            ++j;
        }
        // The carriage return that ended a PostgreSQL comment is flagged here, because the loop
        // above stopped before checking it.
        if (postgres && j < m_n && m_sql[j] == u'\r' && At(j + 1) != u'\n')
            Unclear(j, QStringLiteral("a carriage return without a line feed in a -- comment, "
                                      "where PostgreSQL ends the comment and other servers do "
                                      "not"));
        Add(Kind::Comment, i, j);
        return j;
    }

    qsizetype BlockComment(qsizetype i)
    {
        const QString nested =
            QStringLiteral("a /* inside a comment, where PostgreSQL opens a comment within the "
                           "comment and other servers do not");
        if (m_dialect == Dialect::MySQL && At(i + 2) == u'!') {
            // MySQL runs what stands in /*! */ (after an optional version).
            Unclear(i, QStringLiteral("/*!, whose content MySQL runs as SQL"));
            qsizetype j = i + 3;
            while (j < m_n && IsDigit(m_sql[j]))
                ++j;
            Add(Kind::Comment, i, j);
            m_executable = true;
            return j;
        }
        qsizetype depth = 1;
        qsizetype j = i + 2;
        while (j < m_n && depth > 0) {
            if (m_sql[j] == u'*' && At(j + 1) == u'/') {
                --depth;
                j += 2;
            } else if (m_sql[j] == u'/' && At(j + 1) == u'*') {
                Unclear(j, nested);
                if (IsPostgres(m_dialect))
                    ++depth;
                j += 2;
            } else {
                ++j;
            }
        }
        if (depth > 0)
            m_reading.unclosed = true;
        Add(Kind::Comment, i, j);
        return j;
    }

    qsizetype Next(qsizetype i)
    {
        const QChar c = m_sql[i];
        const bool postgres = IsPostgres(m_dialect);
        const bool mysql = m_dialect == Dialect::MySQL;
        if (IsBlank(c)) {
            qsizetype j = i + 1;
            while (j < m_n && IsBlank(m_sql[j]))
                ++j;
            Add(Kind::Blank, i, j);
            return j;
        }
        // MySQL treats "--" as a comment only when a blank, a control character or the end of the
        // text follows. In "a--b" both dashes become Symbol tokens.
        if (c == u'-' && At(i + 1) == u'-' &&
            (!mysql || i + 2 >= m_n || IsBlank(m_sql[i + 2]) || m_sql[i + 2].unicode() < 0x20))
            return LineComment(i, i + 2);
        if (mysql && c == u'#')
            return LineComment(i, i + 1);
        if (c == u'/' && At(i + 1) == u'*')
            return BlockComment(i);
        if (m_executable && c == u'*' && At(i + 1) == u'/') {
            m_executable = false;
            Add(Kind::Comment, i, i + 2);
            return i + 2;
        }
        if (c == u'\'') {
            // A backslash escapes the next character only for MySQL and for PostgreSQL with
            // standard_conforming_strings off.
            const bool backslash = mysql || m_dialect == Dialect::PostgreSQLEscapes;
            const qsizetype j = PastQuoted(i, u'\'', true, backslash, nullptr);
            Add(Kind::String, i, j);
            return j;
        }
        if (c == u'"') {
            // MySQL reads double quotes as a string literal, not as a quoted name.
            if (mysql) {
                const qsizetype j = PastQuoted(i, u'"', true, true, nullptr);
                Add(Kind::String, i, j);
                return j;
            }
            QString inner;
            const qsizetype j = PastQuoted(i, u'"', true, false, &inner);
            Add(Kind::Name, i, j, inner);
            return j;
        }
        // Backticks quote a name in every dialect except the two PostgreSQL ones.
        if (!postgres && c == u'`') {
            QString inner;
            const qsizetype j = PastQuoted(i, u'`', true, false, &inner);
            Add(Kind::Name, i, j, inner);
            return j;
        }
        if ((m_dialect == Dialect::SQLite || m_dialect == Dialect::Common) && c == u'[') {
            // To the first ']': SQLite doubles nothing in brackets.
            QString inner;
            const qsizetype j = PastQuoted(i, u']', false, false, &inner);
            Add(Kind::Name, i, j, inner);
            return j;
        }
        if (postgres && c == u'$') {
            // A dollar quote: $$ or $tag$, to the same tag.
            qsizetype j = i + 1;
            // A dollar quote is $$ or $tag$. The tag stops at the next '$' even though IsNamePart
            // accepts '$'. When no '$' closes the tag, as in "$1", this branch takes nothing and
            // later branches read the characters.
            if (j < m_n && IsNameStart(m_sql[j])) {
                while (j < m_n && IsNamePart(m_sql[j]) && m_sql[j] != u'$')
                    ++j;
            }
            if (j < m_n && m_sql[j] == u'$') {
                const QStringView tag = m_sql.mid(i, j - i + 1);
                // The closing delimiter must be the same text, both dollars included; "$a$x$b$"
                // does not close "$a$".
                const qsizetype end = m_sql.indexOf(tag, j + 1);
                if (end < 0)
                    m_reading.unclosed = true;
                const qsizetype past = end < 0 ? m_n : end + tag.size();
                Add(Kind::String, i, past);
                return past;
            }
        }
        if ((m_dialect == Dialect::SQLite || m_dialect == Dialect::Common) &&
            (c == u'$' || c == u'@' || c == u':' || c == u'#')) {
            // SQLite's named parameter: the name, pieces joined by "::",
            // and a part in parentheses that ends at a blank or at the first
            // ')', whatever it holds ("$a(')" is one parameter).
            qsizetype j = i + 1;
            // Counts the name characters. A sigil with none after it falls through to later
            // branches; a lone '#', for example, becomes a Symbol.
            qsizetype named = 0;
            while (j < m_n) {
                const QChar d = m_sql[j];
                if (IsNamePart(d)) {
                    ++named;
                    ++j;
                } else if (d == u'(' && named > 0) {
                    ++j;
                    while (j < m_n && !IsBlank(m_sql[j]) && m_sql[j] != u')')
                        ++j;
                    if (j < m_n && m_sql[j] == u')')
                        ++j;
                    break;
                } else if (d == u':' && At(j + 1) == u':') {
                    j += 2;
                } else {
                    break;
                }
            }
            if (named > 0) {
                Add(Kind::Word, i, j);
                return j;
            }
        }
        // A Number is digits only: "3.14" becomes a Number, a Symbol and a Number.
        if (IsDigit(c)) {
            qsizetype j = i + 1;
            while (j < m_n && IsDigit(m_sql[j]))
                ++j;
            Add(Kind::Number, i, j);
            return j;
        }
        if (IsNameStart(c)) {
            qsizetype j = i + 1;
            while (j < m_n && IsNamePart(m_sql[j]))
                ++j;
            const QStringView word = m_sql.mid(i, j - i);
            // A one-letter prefix such as E, B, X or N directly before a quote makes a literal.
            // Only E turns on backslash escapes. A longer word followed by a quote stays a Word.
            if (postgres && j < m_n && m_sql[j] == u'\'' && word.size() == 1) {
                // E'...' takes backslashes; B'', X'', N'' are plain.
                const bool escapes = word.compare(u"e", Qt::CaseInsensitive) == 0;
                const qsizetype past = PastQuoted(j, u'\'', true, escapes, nullptr);
                Add(Kind::String, i, past);
                return past;
            }
            // For U&"...", the quote-stripped text is kept, and escaped marks that the name holds
            // escape sequences that were not decoded.
            if (postgres && word.compare(u"u", Qt::CaseInsensitive) == 0 && At(j) == u'&' &&
                (At(j + 1) == u'\'' || At(j + 1) == u'"')) {
                // A literal or a name written with escapes: a name is not
                // read, and stands for what it is written as.
                const QChar quote = m_sql[j + 1];
                QString inner;
                const qsizetype past = PastQuoted(j + 1, quote, true, false, &inner);
                if (quote == u'\'')
                    Add(Kind::String, i, past);
                else
                    Add(Kind::Name, i, past, inner, true);
                return past;
            }
            // x'..' is read as a literal, with backslashes taking the next character under MySQL.
            if ((m_dialect == Dialect::SQLite || m_dialect == Dialect::Common || mysql) &&
                j < m_n && m_sql[j] == u'\'' && word.size() == 1 &&
                word.compare(u"x", Qt::CaseInsensitive) == 0) {
                const qsizetype past = PastQuoted(j, u'\'', true, mysql, nullptr);
                Add(Kind::String, i, past);
                return past;
            }
            Add(Kind::Word, i, j);
            return j;
        }
        // Any other character becomes a one-character Symbol.
        Add(Kind::Symbol, i, i + 1);
        return i + 1;
    }

    QStringView m_sql;
    qsizetype m_n;
    Dialect m_dialect;
    CReading m_reading;
    bool m_executable = false;
};

} // namespace

CReading Read(QStringView sql, Dialect dialect)
{
    return CReader(sql, dialect).Read();
}

QVector<Dialect> ReadingsFor(const QString& qtDriver, const QString& server)
{
    // The server string goes to DialectOf as its ODBC driver name. DialectOf never returns MySQL,
    // so a MySQL or unrecognised server falls through and gets all four readings.
    switch (DialectOf(qtDriver, server)) {
    case Dialect::PostgreSQL:
        return {Dialect::PostgreSQL, Dialect::PostgreSQLEscapes};
    case Dialect::SQLite:
        return {Dialect::SQLite};
    default:
        break;
    }
    return {Dialect::PostgreSQL, Dialect::PostgreSQLEscapes, Dialect::SQLite, Dialect::MySQL};
}

Dialect DialectOf(const QString& qtDriver, const QString& odbcDriver)
{
    // The Qt driver name is checked first, then the ODBC name by substring, PostgreSQL before
    // SQLite. A name containing both words therefore reads as PostgreSQL.
    if (qtDriver == QLatin1String("QPSQL"))
        return Dialect::PostgreSQL;
    if (qtDriver == QLatin1String("QSQLITE"))
        return Dialect::SQLite;
    if (odbcDriver.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
        return Dialect::PostgreSQL;
    if (odbcDriver.contains(QLatin1String("SQLite"), Qt::CaseInsensitive))
        return Dialect::SQLite;
    return Dialect::Common;
}

qsizetype NextCode(const QVector<CToken>& tokens, qsizetype i)
{
    // Returns tokens.size() when only comments and blanks remain after i.
    while (i < tokens.size() && (tokens[i].kind == Kind::Comment || tokens[i].kind == Kind::Blank))
        ++i;
    return i;
}

qsizetype StatementEnd(const CReading& reading)
{
    // For "select 1; -- x" the result is the end of "1". Text of only blanks, comments and
    // semicolons gives 0.
    qsizetype end = 0;
    for (const CToken& t : reading.tokens) {
        if (t.kind == Kind::Comment || t.kind == Kind::Blank ||
            (t.kind == Kind::Symbol && t.text == QLatin1String(";")))
            continue;
        end = t.at + t.size;
    }
    return end;
}

} // namespace SqlText
