#include "TypedAmount.h"

#include "Helpers.h"

#include <QByteArray>
#include <QLocale>
#include <QStringList>

#include <charconv>
#include <cmath>

namespace {

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsSeparator(QChar c)
{
    return c == u'.' || c == u',';
}

// Characters that only ever group digits, in every locale that uses them:
// the spaces and apostrophes between thousands.
bool IsGroupingOnly(QChar c)
{
    return c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009) || c == u'\'' ||
           c == QChar(0x2019);
}

// Exactly three digits from at, and no fourth.
bool ThreeDigitsFollow(const QString& text, qsizetype at)
{
    if (at + 3 > text.size())
        return false;
    for (qsizetype k = at; k < at + 3; ++k) {
        if (!IsDigit(text[k]))
            return false;
    }
    return at + 3 == text.size() || !IsDigit(text[at + 3]);
}

// A separator open to both readings, as the reading takes it.
bool ReadsAsDecimal(QChar c, const CAmountReading& reading)
{
    if (c == u'.' && reading.pointAlwaysDecimal)
        return true;
    if (reading.decimal == QString(c))
        return true;
    if (reading.grouping == QString(c))
        return false;
    return c == u'.';
}

// A run's digit groups and the separators between them.
struct CRun
{
    QStringList groups{QString()};
    QString separators;
};

// Where the decimal separator is among the run's separators (-1: none), and
// how many groups the number takes.
struct CSplit
{
    qsizetype decimal = -1;
    qsizetype groups = 0;
};

CSplit SplitRun(const CRun& run, const CAmountReading& reading)
{
    const QStringList& g = run.groups;
    const QString& s = run.separators;
    const qsizetype n = s.size();
    CSplit split{-1, g.size()};
    if (n == 0)
        return split;
    const QChar last = s.back();
    const bool oneKind = s.count(last) == n;
    if (oneKind && n == 1) {
        const qsizetype before = g[0].size();
        const qsizetype after = g[1].size();
        const bool open = after == 3 && before >= 1 && before <= 3 && g[0][0] != u'0';
        if (!open || ReadsAsDecimal(last, reading))
            split.decimal = 0;
        return split;
    }
    if (oneKind) {
        bool grouped = g[0].size() >= 1 && g[0].size() <= 3;
        for (qsizetype i = 1; i < g.size(); ++i)
            grouped = grouped && g[i].size() == 3;
        if (grouped)
            return split;
    } else if (s.count(last) == 1) {
        split.decimal = n - 1;
        return split;
    }
    // Not a number as anyone writes one: each separator as the reading takes
    // it, the number ending at a second decimal separator.
    for (qsizetype i = 0; i < n; ++i) {
        if (!ReadsAsDecimal(s[i], reading))
            continue;
        if (split.decimal >= 0) {
            split.groups = i + 1;
            break;
        }
        split.decimal = i;
    }
    return split;
}

double ValueOf(const QString& number)
{
    const QByteArray bytes = number.toLatin1();
    double value = 0.0;
    const auto result = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (result.ec != std::errc() || result.ptr != bytes.constData() + bytes.size() ||
        !std::isfinite(value))
        return std::nan("");
    return value;
}

} // namespace

CAmountReading CAmountReading::UserPrices()
{
    return {GetLocaleString(LOCALE_SMONDECIMALSEP), GetLocaleString(LOCALE_SMONTHOUSANDSEP), false};
}

CAmountReading CAmountReading::UserNumbers()
{
    return {GetLocaleString(LOCALE_SDECIMAL), GetLocaleString(LOCALE_STHOUSAND), false};
}

CTypedAmount ReadTypedAmount(const QString& original, const CAmountReading& reading)
{
    CTypedAmount amount;
    // Separators other than a point and a comma: the decimal one becomes a
    // point, the grouping one goes.
    QString text = original;
    const auto special = [](const QString& s) {
        return !s.isEmpty() && s != QLatin1String(".") && s != QLatin1String(",");
    };
    if (special(reading.decimal)) {
        const qsizetype at = text.indexOf(reading.decimal);
        if (at >= 0)
            text.replace(at, reading.decimal.size(), QStringLiteral("."));
    }
    if (special(reading.grouping) && reading.grouping != reading.decimal)
        text.remove(reading.grouping);

    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    QString sign;
    if (i < size && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            sign = QStringLiteral("-");
        ++i;
    }
    CRun run;
    bool digits = false;
    for (; i < size; ++i) {
        const QChar c = text[i];
        if (IsDigit(c)) {
            run.groups.back() += c;
            digits = true;
        } else if (IsSeparator(c)) {
            run.separators += c;
            run.groups << QString();
        } else if (IsGroupingOnly(c) && i > 0 && IsDigit(text[i - 1]) && i + 1 < size &&
                   IsDigit(text[i + 1])) {
            continue;
        } else if (c == u' ' && i > 0 && IsDigit(text[i - 1]) && ThreeDigitsFollow(text, i + 1)) {
            // A blank groups digits only before a group of three ("1 234,50"),
            // so that a number followed by another ("2 3") is not one.
            continue;
        } else {
            break;
        }
    }
    if (!digits)
        return amount;
    QString exponent;
    if (i < size && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        QString e = QStringLiteral("e");
        if (j < size && (text[j] == u'+' || text[j] == u'-'))
            e += text[j++];
        const qsizetype first = j;
        while (j < size && IsDigit(text[j]))
            e += text[j++];
        if (j > first) {
            exponent = e;
            i = j;
        }
    }

    const CSplit split = SplitRun(run, reading);
    QString units;
    QString fraction;
    for (qsizetype k = 0; k < split.groups; ++k) {
        if (split.decimal >= 0 && k > split.decimal)
            fraction += run.groups[k];
        else
            units += run.groups[k];
    }
    const double value = ValueOf(sign + (units.isEmpty() ? QStringLiteral("0") : units) +
                                 (fraction.isEmpty() ? QString() : u'.' + fraction) + exponent);
    if (std::isnan(value))
        return amount;
    amount.found = true;
    amount.value = value;
    // A number cut short by a second decimal separator is no whole amount.
    const bool cut = split.groups < run.groups.size();
    while (i < size && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    amount.whole = !cut && i == size;
    amount.kept = sign + units;
    if (!fraction.isEmpty()) {
        amount.kept += u'.' + fraction;
        if (fraction.size() == 3 && units.size() >= 1 && units.size() <= 3 && units[0] != u'0')
            amount.kept += u'0';
    }
    amount.kept += exponent;
    return amount;
}

QString KeptAmountText(const QString& text, const CAmountReading& reading)
{
    const CTypedAmount amount = ReadTypedAmount(text, reading);
    return amount.found && amount.whole ? amount.kept : text;
}

QString ShownAmountText(const QString& kept, const QString& decimal)
{
    QString shown = kept;
    const qsizetype point = shown.indexOf(u'.');
    if (point < 0)
        return shown;
    qsizetype end = point + 1;
    while (end < shown.size() && IsDigit(shown[end]))
        ++end;
    const qsizetype start = shown.startsWith(u'-') ? 1 : 0;
    const qsizetype units = point - start;
    if (end - point - 1 == 4 && shown[end - 1] == u'0' && units >= 1 && units <= 3 &&
        shown[start] != u'0')
        shown.remove(end - 1, 1);
    shown.replace(point, 1, decimal.isEmpty() ? QStringLiteral(".") : decimal);
    return shown;
}

std::optional<double> ReadUserNumber(const QString& text)
{
    const CTypedAmount amount = ReadTypedAmount(text, CAmountReading::UserNumbers());
    if (!amount.found || !amount.whole)
        return std::nullopt;
    return amount.value;
}

QString UserNumberText(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString();
    // A person's number has at most 15 significant digits: a length worked
    // out in inches shows as 1.18110236220472, not with the binary tail.
    if (decimals < 0)
        value = QString::number(value, 'g', 15).toDouble();
    QString text = QString::number(value, 'f', decimals < 0 ? QLocale::FloatingPointShortest : decimals);
    // No "-0" for a value that rounds to nothing.
    bool nonzero = false;
    for (const QChar c : text)
        nonzero = nonzero || (c >= u'1' && c <= u'9');
    if (!nonzero && text.startsWith(u'-'))
        text.remove(0, 1);
    const QString decimal = CAmountReading::UserNumbers().decimal;
    const qsizetype point = text.indexOf(u'.');
    if (point >= 0 && !decimal.isEmpty())
        text.replace(point, 1, decimal);
    return text;
}
