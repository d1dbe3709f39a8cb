#include "DriverText.h"

#include <QSysInfo>

#include <iconv.h>
#include <langinfo.h>

#include <initializer_list>

namespace {

bool IsHigh(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

bool IsLow(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

// The character at i, a pair read whole; *units says how many code units
// it takes. A lone surrogate is returned as it is.
char32_t CharacterAt(QStringView text, qsizetype i, qsizetype* units)
{
    const char16_t u = text[i].unicode();
    if (IsHigh(u) && i + 1 < text.size() && IsLow(text[i + 1].unicode())) {
        *units = 2;
        return QChar::surrogateToUcs4(u, text[i + 1].unicode());
    }
    *units = 1;
    return u;
}

bool IsLoneSurrogateAt(QStringView text, qsizetype i)
{
    const char16_t u = text[i].unicode();
    if (IsHigh(u))
        return i + 1 >= text.size() || !IsLow(text[i + 1].unicode());
    if (IsLow(u))
        return i == 0 || !IsHigh(text[i - 1].unicode());
    return false;
}

bool ShowsNothing(char32_t c)
{
    if (c == 0x20)
        return false;
    if (c >= 0xD800 && c <= 0xDFFF)
        return true;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Separator_Space:
        return true;
    default:
        break;
    }
    // Letters and marks that are drawn as nothing: fillers, the grapheme
    // joiner, variation selectors, the blank braille pattern.
    return c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 ||
           (c >= 0x180B && c <= 0x180F) || c == 0x2800 || c == 0x3164 || c == 0xFFA0 ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) ||
           (c >= 0x1D173 && c <= 0x1D17A);
}

QString CodeOf(char32_t c)
{
    return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

// How a byte a driver reads in place of a character shows in a message.
QString ByteName(uchar byte)
{
    if (byte < 0x20 || byte == 0x7F)
        return QStringLiteral("the control character %1").arg(CodeOf(byte));
    if (byte >= 0x80)
        return QStringLiteral("another character");
    return u'"' + QString(QChar(byte)) + u'"';
}

// The conversion the ODBC driver manager makes for a driver of 8-bit text:
// the first pair of encodings that opens, in the order it tries them.
iconv_t OpenAsDriverManager()
{
    const char* ascii[] = {nl_langinfo(CODESET), "char", "ISO8859-1", "ISO-8859-1", "8859-1",
                           "iso8859_1",          "ASCII"};
    const bool big = QSysInfo::ByteOrder == QSysInfo::BigEndian;
    const std::initializer_list<const char*> little = {"UCS-2-INTERNAL", "UCS-2LE"};
    const std::initializer_list<const char*> bigOnes = {"UCS-2-INTERNAL", "UCS-2BE", "UCS-2",
                                                        "ucs2"};
    for (const char* unicode : big ? bigOnes : little) {
        for (const char* to : ascii) {
            if (!to || !*to)
                continue;
            const iconv_t cd = iconv_open(to, unicode);
            if (cd != iconv_t(-1))
                return cd;
        }
    }
    return iconv_t(-1);
}

// The statement as an 8-bit driver receives it; *failedAt is where the
// conversion stopped (-1 when it did not).
QByteArray EightBit(QStringView text, bool* whole, qsizetype* failedAt)
{
    *failedAt = -1;
    *whole = true;
    const iconv_t cd = OpenAsDriverManager();
    if (cd != iconv_t(-1)) {
        // As the driver manager gives it room: four bytes a code unit.
        QByteArray out(text.size() * 4, '\0');
        char* in = const_cast<char*>(reinterpret_cast<const char*>(text.utf16()));
        const char* start = in;
        size_t inLeft = size_t(text.size()) * 2;
        char* to = out.data();
        size_t outLeft = size_t(out.size());
        const size_t done = iconv(cd, &in, &inLeft, &to, &outLeft);
        iconv_close(cd);
        if (done != size_t(-1)) {
            out.resize(to - out.data());
            return out;
        }
        *failedAt = (in - start) / 2;
    } else {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].unicode() >= 0x80) {
                *failedAt = i;
                break;
            }
        }
        if (*failedAt < 0) {
            QByteArray out;
            for (const QChar c : text)
                out += char(c.unicode());
            return out;
        }
    }
    *whole = false;
    QByteArray low;
    low.reserve(text.size());
    for (const QChar c : text)
        low += char(c.unicode() & 0xFF);
    return low;
}

// The lone surrogate or control character first in the text, if any.
DriverText::CFault UnreadableFault(QStringView text, bool statement, bool odbc)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (IsLoneSurrogateAt(text, i)) {
            QString why = CodeOf(u) + QStringLiteral(", half of a character pair without its other "
                                                     "half: no driver reads it as written");
            if (odbc)
                why += QStringLiteral(" (the ODBC driver manager would read it as %1)")
                           .arg(ByteName(uchar(u & 0xFF)));
            return {i, why};
        }
        // A statement may hold any character but the one that ends a C
        // string (which would cut it short); a connection value holds none
        // of the control characters.
        const bool control = statement ? u == 0 : u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F);
        if (control)
            return {i, QStringLiteral("the control character %1").arg(CodeOf(u))};
    }
    return {};
}

} // namespace

namespace DriverText {

CFault ValueFault(QStringView value)
{
    return UnreadableFault(value, true, false);
}

QByteArray EightBitStatement(QStringView text, bool* whole)
{
    qsizetype failedAt = -1;
    bool converted = true;
    const QByteArray bytes = EightBit(text, &converted, &failedAt);
    if (whole)
        *whole = converted;
    return bytes;
}

CFault StatementFault(QStringView text, const QString& qtDriver)
{
    const bool odbc = qtDriver == QLatin1String("QODBC");
    if (CFault fault = UnreadableFault(text, true, odbc))
        return fault;
    if (!odbc)
        return {};
    bool whole = true;
    qsizetype failedAt = -1;
    EightBit(text, &whole, &failedAt);
    if (whole)
        return {};
    qsizetype units = 1;
    const char32_t failed = CharacterAt(text, std::max<qsizetype>(failedAt, 0), &units);
    QString why = CharacterName(failed) +
                  QStringLiteral(", which the ODBC driver manager cannot pass as written to a "
                                 "driver that takes 8-bit text: it would pass every character of "
                                 "the text cut to 8 bits instead");
    // What that would make of a letter, for one.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u >= 0x80 && (u & 0xFF) < 0x80 && !IsHigh(u) && !IsLow(u)) {
            why += QStringLiteral(", so that %1 would arrive as %2")
                       .arg(CharacterName(u), ByteName(uchar(u & 0xFF)));
            break;
        }
    }
    return {std::max<qsizetype>(failedAt, 0), why};
}

CFault ConnectionValueFault(QStringView value, const QString& qtDriver)
{
    const bool odbc = qtDriver == QLatin1String("QODBC");
    if (CFault fault = UnreadableFault(value, false, odbc))
        return fault;
    if (!odbc)
        return {};
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t u = value[i].unicode();
        if (u >= 0x20 && u < 0x7F)
            continue;
        qsizetype units = 1;
        return {i, CharacterName(CharacterAt(value, i, &units)) +
                       QStringLiteral(": the ODBC driver manager reads a connection string 8 "
                                      "bits a character, and would read this one as %1")
                           .arg(ByteName(uchar(u & 0xFF)))};
    }
    return {};
}

QString CharacterName(char32_t character)
{
    if (ShowsNothing(character))
        return CodeOf(character);
    return u'"' + QString::fromUcs4(&character, 1) + QStringLiteral("\" (") + CodeOf(character) +
           u')';
}

QString Visible(QStringView text)
{
    QString shown;
    shown.reserve(text.size());
    // Marks drawn on the letter before them, since it.
    int marks = 0;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype units = 1;
        const char32_t c = CharacterAt(text, i, &units);
        const QChar::Category category = QChar::category(c);
        const bool mark =
            category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining;
        // A mark stacked on others, or one that encloses, is drawn over the
        // lines around it: a letter takes two marks at most.
        const bool overlaid = category == QChar::Mark_Enclosing || (mark && marks >= 2);
        if (ShowsNothing(c) || overlaid)
            shown += u'<' + CodeOf(c) + u'>';
        else
            shown += text.mid(i, units);
        marks = mark ? marks + 1 : 0;
        i += units;
    }
    return shown;
}

qsizetype InvisibleCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype units = 1;
        if (ShowsNothing(CharacterAt(text, i, &units)))
            ++count;
        i += units;
    }
    return count;
}

} // namespace DriverText
