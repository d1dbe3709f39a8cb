/*
 * Converts between text and Windows-1252 bytes using one 32-entry table for the bytes 0x80 to
 * 0x9F. Every other byte maps to the Latin-1 code point of the same number. Encoding, listing the
 * characters the encoding lacks, and byte-order comparison all go through ToWindows1252Char.
 */
#include "Codec1252.h"

#include <algorithm>
#include <array>

namespace {

// Code points of the bytes 0x80 to 0x9F; the rest equal their Latin-1 value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char ToWindows1252Char(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<char>(u);
    // The table maps five bytes to their own control characters, so those characters encode back
    // to the same bytes.
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == u)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

QByteArray ToWindows1252(const QString& text)
{
    QByteArray out;
    // Each UTF-16 unit gives one byte, so a surrogate pair becomes two '?' bytes.
    out.resize(text.size());
    char* p = out.data();
    for (QChar c : text)
        *p++ = ToWindows1252Char(c);
    return out;
}

QString FromWindows1252(const char* data, qsizetype size)
{
    // Exactly as long as the bytes: texts made field by field hold no spare room.
    QString out(size, Qt::Uninitialized);
    QChar* p = out.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        p[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}

QString CharactersWindows1252Lacks(const QString& text)
{
    QString lacking;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A literal '?' encodes as itself. Only a '?' returned for any other character marks a
        // character the encoding lacks.
        if (ToWindows1252Char(c) != '?' || c == u'?')
            continue;
        // The high surrogate alone fails the lookup, so the whole pair is taken and its low half
        // skipped.
        const bool pair =
            c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const QString lost = text.mid(i, pair ? 2 : 1);
        if (pair)
            ++i;
        if (!lacking.contains(lost))
            lacking += lost;
    }
    return lacking;
}

namespace {
unsigned Windows1252SortKey(QChar c)
{
    const char byte = ToWindows1252Char(c);
    if (byte != '?' || c == u'?')
        return static_cast<unsigned char>(byte);
    // Lacking characters sort from 0x100 upward by their UTF-16 unit, past every byte. For
    // example, U+0100 gets the key 0x200.
    return 0x100u + c.unicode();
}
} // namespace

bool Windows1252Less(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned ka = Windows1252SortKey(a.at(i));
        const unsigned kb = Windows1252SortKey(b.at(i));
        if (ka != kb)
            return ka < kb;
    }
    // When one string is a prefix of the other, the shorter one sorts first.
    return a.size() < b.size();
}
