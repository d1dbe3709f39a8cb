#include "RecordFilter.h"

#include "DataStore.h"
#include "DatabaseLink.h"
#include "TypedAmount.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace {

constexpr int kTypeBoolean = 11;

bool IsPlainNumber(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    return number.match(text).hasMatch();
}

// The text inside quotes the user typed around a value: 'x', "x" or, with
// a date, the link's date delimiters; an opening quote alone is dropped.
// Quotes doubled inside stand for one.
QString Unquoted(const QString& typed, QChar dateOpen = QChar(), QChar dateClose = QChar())
{
    if (typed.isEmpty())
        return typed;
    const QChar first = typed.front();
    QChar close;
    if (first == u'\'' || first == u'"')
        close = first;
    else if (!dateOpen.isNull() && first == dateOpen)
        close = dateClose;
    if (close.isNull())
        return typed;
    QString inner =
        typed.size() >= 2 && typed.back() == close ? typed.mid(1, typed.size() - 2) : typed.mid(1);
    inner.replace(QString(2, close), QString(close));
    return inner;
}

// A date format of the locale read more loosely: a day or a month of one
// digit as well as two, a year of four digits where the format writes two.
QString LooseDateFormat(QString format)
{
    static const QRegularExpression day(QStringLiteral("(?<!d)dd(?!d)"));
    static const QRegularExpression month(QStringLiteral("(?<!M)MM(?!M)"));
    static const QRegularExpression year(QStringLiteral("(?<!y)yy(?!y)"));
    format.replace(day, QStringLiteral("d"));
    format.replace(month, QStringLiteral("M"));
    format.replace(year, QStringLiteral("yyyy"));
    return format;
}

// A date format of the locale with a day or a month of one digit as well
// as two, its year as it writes it ("3.4.24" as "dd.MM.yy" writes it).
QString LooseDayAndMonth(QString format)
{
    static const QRegularExpression day(QStringLiteral("(?<!d)dd(?!d)"));
    static const QRegularExpression month(QStringLiteral("(?<!M)MM(?!M)"));
    format.replace(day, QStringLiteral("d"));
    format.replace(month, QStringLiteral("M"));
    return format;
}

// A long date format without its weekday ("dddd, d. MMMM yyyy" read as
// "d. MMMM yyyy").
QString WithoutWeekday(QString format)
{
    static const QRegularExpression weekday(QStringLiteral("d{3,4}[,.]?\\s*"));
    return format.remove(weekday).trimmed();
}

bool IsCompound(const QString& condition)
{
    return CRecordFilter::FindTopLevelKeyword(condition, QStringLiteral("OR")) >= 0;
}

QString Grouped(const QString& condition)
{
    return IsCompound(condition) ? u'(' + condition + u')' : condition;
}

} // namespace

CRecordFilter::CRecordFilter(const QString& current) : m_base(current.trimmed()) {}

void CRecordFilter::SelectRecords(const QStringList& equalConditions)
{
    m_base.clear();
    m_excluded.clear();
    m_selected.clear();
    m_none = false;
    for (const QString& condition : equalConditions) {
        if (!m_selected.contains(condition))
            m_selected << condition;
    }
}

void CRecordFilter::ExcludeRecord(const QString& equalCondition, const QString& differsCondition)
{
    if (m_none)
        return;
    if (m_selected.removeAll(equalCondition) > 0) {
        if (m_selected.isEmpty())
            m_none = true;
        return;
    }
    if (!m_excluded.contains(differsCondition))
        m_excluded << differsCondition;
}

void CRecordFilter::Clear()
{
    m_base.clear();
    m_selected.clear();
    m_excluded.clear();
    m_none = false;
}

QString CRecordFilter::Text() const
{
    if (m_none)
        return QStringLiteral("1 = 0");
    QStringList parts;
    const bool several = (!m_base.isEmpty()) + (!m_selected.isEmpty()) + m_excluded.size() > 1;
    if (!m_base.isEmpty())
        parts << (several ? Grouped(m_base) : m_base);
    if (!m_selected.isEmpty()) {
        const QString any = m_selected.join(QStringLiteral(" OR "));
        parts << (several && m_selected.size() > 1 ? u'(' + any + u')' : any);
    }
    parts << m_excluded;
    return parts.join(QStringLiteral(" AND "));
}

// --- values -----------------------------------------------------------------------------------

bool CRecordFilter::IsTextType(int type)
{
    switch (type) {
    case 8:
    case 129:
    case 130:
    case 200:
    case 201:
    case 202:
    case 203:
        return true;
    default:
        return false;
    }
}

bool CRecordFilter::IsDateType(int type)
{
    // A date, a date as a database keeps it, and a date with its time.
    return type == 7 || type == 133 || type == 135;
}

QString CRecordFilter::ValueLiteral(const CDatabaseLink& link, int type, const QVariant& value)
{
    if (IsDateType(type)) {
        QString text;
        if (value.metaType().id() == QMetaType::QDate)
            text = value.toDate().toString(Qt::ISODate);
        else if (value.metaType().id() == QMetaType::QDateTime)
            text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        else
            text = value.toString();
        return link.QuoteDate(text);
    }
    if (IsTextType(type))
        return link.QuoteString(value.toString());
    if (type == kTypeBoolean || value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    // A column of one type may hold values of another (SQLite does not
    // enforce its types): only a plain number goes in as it is.
    const QString text = value.toString();
    return IsPlainNumber(text) ? text : link.QuoteString(text);
}

QString CRecordFilter::EqualCondition(const CDatabaseLink& link, const QString& field, int type,
                                      const QVariant& value)
{
    if (value.isNull())
        return link.QuoteName(field) + QStringLiteral(" IS NULL");
    return QStringLiteral("%1 = %2").arg(link.QuoteName(field), ValueLiteral(link, type, value));
}

QString CRecordFilter::DiffersCondition(const CDatabaseLink& link, const QString& field, int type,
                                        const QVariant& value)
{
    if (value.isNull())
        return link.QuoteName(field) + QStringLiteral(" IS NOT NULL");
    return QStringLiteral("%1 <> %2").arg(link.QuoteName(field), ValueLiteral(link, type, value));
}

QDateTime CRecordFilter::ReadTypedDate(const QString& typed, bool* withTime)
{
    const QString text = typed.simplified();
    const QLocale locale;
    *withTime = false;
    if (text.isEmpty())
        return QDateTime();
    // Dates first, as the locale writes them in each length, then with a
    // time; the ISO forms last.
    QStringList dates;
    for (const QLocale::FormatType length :
         {QLocale::ShortFormat, QLocale::LongFormat, QLocale::NarrowFormat}) {
        const QString format = locale.dateFormat(length);
        dates << format << LooseDayAndMonth(format) << LooseDateFormat(format)
              << WithoutWeekday(format);
    }
    dates << QStringLiteral("yyyy-MM-dd") << QStringLiteral("yyyy-M-d");
    dates.removeDuplicates();
    for (const QString& format : std::as_const(dates)) {
        QDate date = locale.toDate(text, format);
        if (!date.isValid())
            continue;
        // A year of two digits: the century that puts it nearest today.
        if (!format.contains(QLatin1String("yyyy")) && format.contains(QLatin1String("yy")))
            date = date.addYears(date.year() < 1950 ? 100 : 0);
        return QDateTime(date, QTime(0, 0));
    }
    QStringList stamps;
    for (const QLocale::FormatType length : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QString format = locale.dateTimeFormat(length);
        stamps << format << LooseDateFormat(format);
    }
    stamps << QStringLiteral("yyyy-MM-dd HH:mm:ss") << QStringLiteral("yyyy-MM-dd HH:mm")
           << QStringLiteral("yyyy-MM-ddTHH:mm:ss");
    stamps.removeDuplicates();
    for (const QString& format : std::as_const(stamps)) {
        QDateTime stamp = locale.toDateTime(text, format);
        if (stamp.isValid()) {
            *withTime = true;
            // A year of two digits, as for a date alone.
            if (!format.contains(QLatin1String("yyyy")) && format.contains(QLatin1String("yy")) &&
                stamp.date().year() < 1950)
                stamp = stamp.addYears(100);
            return stamp;
        }
    }
    return QDateTime();
}

QString CRecordFilter::TypedLiteral(const CDatabaseLink& link, int type, const QString& typed,
                                    QString* refusal)
{
    if (IsDateType(type)) {
        // Read as the user writes dates, sent in the one form every
        // database reads whatever order of day and month it takes.
        const QString inner = Unquoted(typed.trimmed(), QChar::fromLatin1(link.m_dateDelimiters[0]),
                                       QChar::fromLatin1(link.m_dateDelimiters[1]));
        bool withTime = false;
        const QDateTime stamp = ReadTypedDate(inner, &withTime);
        if (!stamp.isValid()) {
            if (refusal) {
                const QDate example(2024, 12, 31);
                *refusal = QObject::tr("\"%1\" is not a date. Type a date as %2 or %3.")
                               .arg(inner, QLocale().toString(example, QLocale::ShortFormat),
                                    example.toString(Qt::ISODate));
            }
            return QString();
        }
        // A field of dates with their times (a file's dates among them)
        // compares a date typed alone as its midnight.
        constexpr int kDateAndTime = 135;
        return link.QuoteDate(withTime || type == kDateAndTime
                                  ? stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                  : stamp.date().toString(Qt::ISODate));
    }
    if (IsTextType(type))
        return link.QuoteString(Unquoted(typed));
    const QString trimmed = typed.trimmed();
    // A number as the user writes one (either decimal separator, groupings)
    // goes in as a plain number with a point.
    if (const CTypedAmount amount = ReadTypedAmount(trimmed, CAmountReading::UserNumbers());
        amount.found && amount.whole && IsPlainNumber(amount.kept)) {
        // The 0 that keeps "1.125" from reading as a grouping is no part of
        // a number in SQL, where it changes nothing.
        return amount.kept;
    }
    if (IsPlainNumber(trimmed) ||
        trimmed.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
        trimmed.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return trimmed;
    return link.QuoteString(Unquoted(trimmed));
}

// --- statements ---------------------------------------------------------------------------------

QChar CRecordFilter::ClosingQuote(QChar c)
{
    switch (c.unicode()) {
    case u'\'':
        return u'\'';
    case u'"':
        return u'"';
    case u'`':
        return u'`';
    case u'[':
        return u']';
    default:
        return QChar();
    }
}

std::pair<qsizetype, qsizetype> CRecordFilter::FindKeyword(const QString& text,
                                                           const QString& keyword, bool topLevel,
                                                           SqlText::Dialect dialect)
{
    using SqlText::Kind;
    const QStringList words = keyword.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {-1, 0};
    const SqlText::CReading reading = SqlText::Read(text, dialect);
    const QVector<SqlText::CToken>& t = reading.tokens;
    int depth = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i].kind == Kind::Symbol && t[i].text == QLatin1String("(")) {
            ++depth;
            continue;
        }
        if (t[i].kind == Kind::Symbol && t[i].text == QLatin1String(")")) {
            if (depth > 0)
                --depth;
            continue;
        }
        if ((topLevel && depth > 0) || t[i].kind != Kind::Word ||
            t[i].text.compare(words[0], Qt::CaseInsensitive) != 0)
            continue;
        // The further words, with blanks or comments between.
        qsizetype j = i;
        bool match = true;
        for (qsizetype w = 1; w < words.size() && match; ++w) {
            const qsizetype next = SqlText::NextCode(t, j + 1);
            match = next > j + 1 && next < t.size() && t[next].kind == Kind::Word &&
                    t[next].text.compare(words[w], Qt::CaseInsensitive) == 0;
            j = next;
        }
        if (match)
            return {t[i].at, t[j].at + t[j].size - t[i].at};
    }
    return {-1, 0};
}

qsizetype CRecordFilter::FindTopLevelKeyword(const QString& text, const QString& keyword,
                                             SqlText::Dialect dialect)
{
    return FindKeyword(text, keyword, true, dialect).first;
}

QString CRecordFilter::InsertToken(const QString& whole, const QString& token,
                                   SqlText::Dialect dialect)
{
    // A comment at the end would take in what follows it.
    const QString statement = WithoutTrailingComments(whole, dialect);
    const bool hasWhere = FindTopLevelKeyword(statement, QStringLiteral("WHERE"), dialect) >= 0;
    const qsizetype order = FindTopLevelKeyword(statement, QStringLiteral("ORDER BY"), dialect);
    QString insert;
    if (!hasWhere)
        insert = QStringLiteral("WHERE ");
    insert += token + u' ';
    if (order >= 0) {
        QString result = statement;
        QString before = result.left(order);
        if (!before.isEmpty() && !before.endsWith(u' '))
            insert.prepend(u' ');
        result.insert(order, insert);
        return result;
    }
    QString result = statement;
    if (!result.isEmpty() && !result.endsWith(u' '))
        result += u' ';
    return result + insert;
}

bool CRecordFilter::IsNumberType(int type)
{
    switch (type) {
    case 2:   // small integer
    case 3:   // integer
    case 4:   // single
    case 5:   // double
    case 6:   // currency
    case 14:  // decimal
    case 16:  // tiny integer
    case 17:  // unsigned tiny integer
    case 18:  // unsigned small integer
    case 19:  // unsigned integer
    case 20:  // big integer
    case 21:  // unsigned big integer
    case 131: // numeric
    case 139: // variable numeric
        return true;
    default:
        return false;
    }
}

namespace {

// The fields of a date as its ISO text writes them ("yyyy-MM-dd HH:mm:ss"),
// each of '_' where nothing typed says what it is.
struct CIsoFields
{
    QString year = QStringLiteral("____");
    QString month = QStringLiteral("__");
    QString day = QStringLiteral("__");
    QString hour = QStringLiteral("__");
    QString minute = QStringLiteral("__");
    QString second = QStringLiteral("__");

    // The ISO text up to its last field known.
    QString Prefix() const
    {
        QString iso = year + u'-' + month + u'-' + day + u' ' + hour + u':' + minute + u':' + second;
        while (!iso.isEmpty() && QStringView(u"_-: ").contains(iso.back()))
            iso.chop(1);
        return iso;
    }
};

// One piece of a date format: a run of one pattern letter, or a literal.
struct CFormatPiece
{
    QChar letter; // null for a literal
    int count = 0;
    QString literal;
};

QVector<CFormatPiece> FormatPieces(const QString& format)
{
    static const QString letters = QStringLiteral("dMyHhmszapAPt");
    QVector<CFormatPiece> pieces;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            // Quoted text, '' for a quote.
            QString text;
            qsizetype j = i + 1;
            while (j < format.size()) {
                if (format[j] == u'\'') {
                    if (j + 1 < format.size() && format[j + 1] == u'\'') {
                        text += u'\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += format[j++];
            }
            pieces.push_back({QChar(), 0, j == i + 1 && j < format.size() ? QStringLiteral("'") : text});
            i = j + 1;
            continue;
        }
        if (!letters.contains(c)) {
            pieces.push_back({QChar(), 0, QString(c)});
            ++i;
            continue;
        }
        if ((c == u'a' || c == u'A') && i + 1 < format.size() &&
            (format[i + 1] == u'p' || format[i + 1] == u'P')) {
            pieces.push_back({u'a', 2, QString()});
            i += 2;
            continue;
        }
        qsizetype j = i;
        while (j < format.size() && format[j] == c)
            ++j;
        pieces.push_back({c == u'A' ? QChar(u'a') : c, int(j - i), QString()});
        i = j;
    }
    return pieces;
}

QString TwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// What the dates shown in the form (a QLocale date format of numbers) that
// start with the text are as ISO text: LIKE patterns of their first
// characters, '_' for a character not known. None when no date shown so
// starts with it.
QStringList ShownFormPatterns(const QString& text, const QString& form)
{
    const QVector<CFormatPiece> pieces = FormatPieces(form);
    bool clock12 = false;
    for (const CFormatPiece& piece : pieces)
        clock12 = clock12 || piece.letter == u'a';
    CIsoFields fields;
    // The hours of a clock of twelve typed (1 to 12), and whether after
    // noon (-1 not typed).
    QVector<int> clockHours;
    int afternoon = -1;
    // A field typed in part: where it goes and what it may be.
    QString CIsoFields::*partialField = nullptr;
    QStringList partial;
    qsizetype at = 0;
    for (const CFormatPiece& piece : pieces) {
        if (at == text.size())
            break;
        if (piece.letter.isNull()) {
            for (const QChar c : piece.literal) {
                if (at == text.size())
                    break;
                const QChar typed = text[at];
                if (typed.toCaseFolded() != c.toCaseFolded() && !(typed.isSpace() && c.isSpace()))
                    return {};
                ++at;
            }
            continue;
        }
        if (piece.letter == u'a') {
            // The locale's words for before and after noon, or their start.
            const QString rest = text.mid(at);
            const QString words[2] = {QLocale().amText(), QLocale().pmText()};
            int begun = 0;
            int which = -1;
            for (int w = 0; w < 2; ++w) {
                if (words[w].isEmpty())
                    continue;
                if (rest.startsWith(words[w], Qt::CaseInsensitive)) {
                    afternoon = w;
                    at += words[w].size();
                    which = -2;
                    break;
                }
                if (words[w].startsWith(rest, Qt::CaseInsensitive)) {
                    ++begun;
                    which = w;
                }
            }
            if (which == -2)
                continue;
            if (begun == 0)
                return {};
            if (begun == 1)
                afternoon = which;
            at = text.size();
            continue;
        }
        // A field of numbers.
        QString CIsoFields::*field = nullptr;
        int lowest = 0;
        int highest = 99;
        const QChar letter = piece.letter;
        const bool year = letter == u'y';
        if (year && piece.count != 2 && piece.count != 4)
            return {};
        if (!year && piece.count > 2)
            return {}; // a name of a day or month, which no date of numbers shows
        const int most = year ? piece.count : 2;
        if (letter == u'd') {
            field = &CIsoFields::day;
            lowest = 1;
            highest = 31;
        } else if (letter == u'M') {
            field = &CIsoFields::month;
            lowest = 1;
            highest = 12;
        } else if (letter == u'H' || (letter == u'h' && !clock12)) {
            field = &CIsoFields::hour;
            highest = 23;
        } else if (letter == u'h') {
            lowest = 1;
            highest = 12;
        } else if (letter == u'm') {
            field = &CIsoFields::minute;
            highest = 59;
        } else if (letter == u's') {
            field = &CIsoFields::second;
            highest = 59;
        } else if (year) {
            field = &CIsoFields::year;
        } else {
            return {}; // milliseconds, a time zone: not a date of numbers
        }
        QString digits;
        while (at < text.size() && digits.size() < most && text[at] >= u'0' && text[at] <= u'9')
            digits += text[at++];
        if (digits.isEmpty())
            return {};
        const bool padded = piece.count >= 2;
        const bool whole = at < text.size() || digits.size() == most;
        if (whole) {
            // A year has all its digits; a day or a month may be typed
            // without its leading zero.
            if (year && digits.size() != most)
                return {};
            const int value = digits.toInt();
            if (!year && (value < lowest || value > highest))
                return {};
            if (year)
                fields.*field = most == 2 ? QStringLiteral("__") + digits : digits;
            else if (field)
                fields.*field = TwoDigits(value);
            else
                clockHours = {value};
            continue;
        }
        // The last field typed, in part.
        if (year) {
            fields.*field = most == 2 ? QStringLiteral("__") + digits + u'_'
                                      : digits + QString(most - digits.size(), u'_');
            continue;
        }
        if (!field) {
            for (int value = lowest; value <= highest; ++value) {
                if ((padded ? TwoDigits(value) : QString::number(value)).startsWith(digits))
                    clockHours << value;
            }
            if (clockHours.isEmpty())
                return {};
            continue;
        }
        // One digit: shown with its zero, that digit; else the tens of
        // the values it starts.
        const int first = digits.toInt();
        partialField = field;
        if (padded) {
            partial = {digits + u'_'};
        } else {
            if (first >= lowest && first <= highest)
                partial << TwoDigits(first);
            if (first >= 1 && first * 10 <= highest)
                partial << digits + u'_';
            if (partial.isEmpty())
                return {};
        }
    }
    if (at < text.size())
        return {};
    // The hours of a clock of twelve on the clock of the ISO text, before
    // and after noon where it was not said which.
    QStringList hours;
    for (const int hour : std::as_const(clockHours)) {
        for (int pm = 0; pm < 2; ++pm) {
            if (afternoon < 0 || afternoon == pm)
                hours << TwoDigits(hour % 12 + 12 * pm);
        }
    }
    if (hours.isEmpty())
        hours << fields.hour;
    if (!partialField)
        partial = {QString()};
    QStringList patterns;
    for (const QString& hour : std::as_const(hours)) {
        for (const QString& part : std::as_const(partial)) {
            CIsoFields each = fields;
            each.hour = hour;
            if (partialField)
                each.*partialField = part;
            patterns << each.Prefix();
        }
    }
    patterns.removeAll(QString());
    return patterns;
}

// The number written with decimals digits after a point.
QString WithDecimals(qint64 digits, qsizetype decimals)
{
    QString text = QString::number(digits).rightJustified(decimals + 1, u'0');
    if (decimals > 0)
        text.insert(text.size() - decimals, u'.');
    return text;
}

} // namespace

QStringList CRecordFilter::DateStartPatterns(const QString& typed, const QString& shownForm)
{
    const QString text = typed.trimmed();
    QStringList patterns;
    if (text.isEmpty())
        return patterns;
    if (!shownForm.isEmpty()) {
        // The form as shown, and with a year of two digits typed in four.
        QStringList forms{shownForm};
        static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
        if (QString wide = shownForm; wide.contains(twoDigitYear))
            forms << wide.replace(twoDigitYear, QStringLiteral("yyyy"));
        for (const QString& form : std::as_const(forms))
            patterns << ShownFormPatterns(text, form);
    }
    // A whole date as the user writes one in any length, or in ISO form:
    // that day, or that moment.
    bool withTime = false;
    if (const QDateTime stamp = ReadTypedDate(text, &withTime); stamp.isValid()) {
        QString iso = stamp.date().toString(Qt::ISODate);
        if (withTime) {
            iso += stamp.time().toString(QStringLiteral(" HH:mm"));
            if (stamp.time().second() != 0)
                iso += stamp.time().toString(QStringLiteral(":ss"));
        }
        patterns << iso;
    }
    patterns.removeDuplicates();
    return patterns;
}

bool CRecordFilter::DecimalStartRange(const QString& typed, QString* from, QString* below,
                                      bool* negative)
{
    QString text = typed.trimmed();
    *negative = text.startsWith(u'-');
    if (*negative)
        text = text.mid(1);
    const QString point = QLocale().decimalPoint();
    const qsizetype at = text.indexOf(point);
    if (point.isEmpty() || at < 0)
        return false;
    const QString whole = text.left(at);
    const QString fraction = text.mid(at + point.size());
    const QString digits = whole + fraction;
    constexpr qsizetype kMostDigits = 17;
    if (digits.isEmpty() || digits.size() > kMostDigits)
        return false;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return false;
    }
    const qint64 value = digits.toLongLong();
    *from = WithDecimals(value, fraction.size());
    *below = WithDecimals(value + 1, fraction.size());
    return true;
}

QString CRecordFilter::StartsWithAll(const CDatabaseLink& link,
                                     const QVector<std::pair<QString, QString>>& fieldTexts,
                                     const CDatabaseLink* store)
{
    QStringList conditions;
    for (const auto& [field, text] : fieldTexts) {
        if (!field.isEmpty() && !text.isEmpty()) {
            const CDataStore::CLookup sought =
                CDataStore::Lookup(store ? *store : link, field, text);
            conditions << link.StartsAsShownCondition(field, sought.start, sought.sameValues);
        }
    }
    return conditions.join(QStringLiteral(" AND "));
}

QString CRecordFilter::WithoutTrailingComments(const QString& statement, SqlText::Dialect dialect)
{
    const SqlText::CReading reading = SqlText::Read(statement, dialect);
    // What follows the last code is blanks and comments, or more.
    QString kept = statement.left(reading.codeEnd);
    if (kept.size() < statement.size() && statement.mid(kept.size()).endsWith(u' '))
        kept += u' ';
    return kept;
}

QString CRecordFilter::AddCondition(const QString& statement, const QString& condition,
                                    SqlText::Dialect dialect)
{
    QString head =
        statement.left(SqlText::StatementEnd(SqlText::Read(statement, dialect))).trimmed();
    if (condition.trimmed().isEmpty())
        return head;
    QString tail;
    const qsizetype order = FindTopLevelKeyword(head, QStringLiteral("ORDER BY"), dialect);
    if (order >= 0) {
        tail = u' ' + head.mid(order).trimmed();
        head = head.left(SqlText::StatementEnd(SqlText::Read(head.left(order), dialect))).trimmed();
    }
    // Only a statement of whole rows takes the condition in its own WHERE:
    // a list of columns may rename them, and the condition names the
    // columns as the records show them.
    static const QRegularExpression wholeRows(QStringLiteral("^SELECT\\s+\\*\\s+FROM\\s"),
                                              QRegularExpression::CaseInsensitiveOption);
    bool plain = wholeRows.match(head).hasMatch();
    for (const char* clause : {"GROUP BY", "HAVING", "UNION", "EXCEPT", "INTERSECT", "LIMIT",
                               "OFFSET", "FETCH", "WINDOW"}) {
        if (plain && FindTopLevelKeyword(head, QString::fromLatin1(clause), dialect) >= 0)
            plain = false;
    }
    if (!plain) {
        return QStringLiteral("SELECT * FROM (%1) AS tabrel_filtered WHERE %2%3")
            .arg(head, condition, tail);
    }
    const qsizetype where = FindTopLevelKeyword(head, QStringLiteral("WHERE"), dialect);
    if (where < 0)
        return QStringLiteral("%1 WHERE %2%3").arg(head, condition, tail);
    const QString existing = head.mid(where + 5).trimmed();
    return QStringLiteral("%1 WHERE %2 AND %3%4")
        .arg(head.left(where).trimmed(), Grouped(existing), Grouped(condition), tail);
}
