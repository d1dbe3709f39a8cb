/*
 * Measures text for a font held as LOGFONT fields: widths of the 256 Windows-1252 byte characters,
 * kerning between them, text metrics, the heights a bitmap face allows, and lookups for other
 * characters. After each change to its record, CLogFont runs BuildMetrics, which asks the current
 * CFontMetricsProvider for fresh measures. CPrinterFontMetrics selects the font on the printer's
 * or a virtual printer's context and measures advances in whole device pixels. It scales the
 * face's 'kern' or GPOS kerning by measured over design advances. Answers are kept process-wide,
 * keyed by the selected font and resolution.
 */
#include "LogFont.h"

#include "AppContext.h"
#include "Archive.h"
#include "Codec1252.h"
#include "FontFallback.h"
#include "Rounding.h"
#include "TextExport.h"
#include "TypedAmount.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QRawFont>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <map>
#include <unordered_map>

IMPLEMENT_PERSISTENT(CLogFont, CObject, 1)

namespace {

// A tenth of a millimetre is 1/254 inch and a point 1/72 inch; heights are in tenths, and these
// convert between the two.
constexpr double kPointsPerTenth = 0.28346456692913385; // 72 / 254
constexpr double kTenthsPerPoint = 3.5277777777777777;  // 254 / 72

// The fallback faces, in order of preference, for a face that is not installed.
constexpr const char* kFallbackFaces[] = {"Liberation Sans", "DejaVu Sans"};

// LOGFONT pitch and family values.
enum : BYTE
{
    FIXED_PITCH = 0x01,
    VARIABLE_PITCH = 0x02,
    FF_DONTCARE = 0x00,
    FF_ROMAN = 0x10,
    FF_SWISS = 0x20,
    FF_MODERN = 0x30,
    FF_SCRIPT = 0x40,
    FF_DECORATIVE = 0x50,
};

// Text-metric pitch and family bits. TMPF_FIXED_PITCH set means variable pitch.
enum : BYTE
{
    TMPF_FIXED_PITCH = 0x01,
    TMPF_VECTOR = 0x02,
    TMPF_TRUETYPE = 0x04,
};

constexpr BYTE SYMBOL_CHARSET = 2;

// The 256 byte characters, one UTF-16 unit each.
const QString& ByteCharacters()
{
    // Built once: byte i decoded as Windows-1252 sits at index i, so glyph lookups and device
    // advances on this string come back in byte order.
    static const QString chars = [] {
        QByteArray bytes(256, '\0');
        for (int i = 0; i < 256; ++i)
            bytes[i] = static_cast<char>(i);
        return FromWindows1252(bytes);
    }();
    return chars;
}

// The byte a character has in Windows-1252, or -1 when it has none.
int ByteOf(char32_t c)
{
    // Characters above U+FFFF have no byte. The codec answers '?' for a character it cannot map,
    // so '?' counts as a byte only for '?' itself: U+00E9 gives 0xE9, while a CJK character gives
    // -1.
    if (c > 0xFFFF)
        return -1;
    const QChar ch(static_cast<char16_t>(c));
    const char byte = ToWindows1252Char(ch);
    return byte != '?' || ch == u'?' ? int(static_cast<BYTE>(byte)) : -1;
}

quint16 PairKey(BYTE first, BYTE second)
{
    // Puts the first byte in the high half and the second in the low, so ordering by key orders
    // pairs by first then second character. Both SortedPairs and the binary search in GetKerning
    // rely on this.
    return static_cast<quint16>((first << 8) | second);
}

bool GuiAvailable()
{
    // Font databases and raw fonts need a QGuiApplication; a plain QCoreApplication gives false.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Sorts the pairs by key and keeps the first of each key.
std::vector<CKerningPair> SortedPairs(std::vector<CKerningPair> pairs)
{
    // Stable sorting keeps pairs with equal keys in the order read, so std::unique, which keeps
    // the first of each run, keeps the first pair the table gave.
    std::stable_sort(pairs.begin(), pairs.end(), [](const CKerningPair& a, const CKerningPair& b) {
        return PairKey(a.first, a.second) < PairKey(b.first, b.second);
    });
    pairs.erase(std::unique(pairs.begin(), pairs.end(),
                            [](const CKerningPair& a, const CKerningPair& b) {
                                return a.first == b.first && a.second == b.second;
                            }),
                pairs.end());
    return pairs;
}

// The number a size text begins with, written as the user writes numbers; 0
// when there is none.
double LeadingNumber(const QString& text)
{
    const CTypedAmount number = ReadTypedAmount(text, CAmountReading::UserNumbers());
    return number.found ? number.value : 0.0;
}

// --- font tables ----------------------------------------------------------------

// Big-endian reads that give 0 outside the table.
class TableReader
{
public:
    // Holds a reference, so the byte array must outlive the reader; callers pass arrays that live
    // for the whole call or full expression.
    explicit TableReader(const QByteArray& data) : m_data(data) {}

    qsizetype Size() const { return m_data.size(); }
    bool Has(qsizetype offset, qsizetype bytes) const
    {
        // Rejects negative offsets and sizes, so a damaged offset reads as 0 instead of reaching
        // outside the data.
        return offset >= 0 && bytes >= 0 && offset + bytes <= m_data.size();
    }
    quint32 U16(qsizetype offset) const
    {
        return Has(offset, 2) ? qFromBigEndian<quint16>(m_data.constData() + offset) : 0;
    }
    int S16(qsizetype offset) const
    {
        return Has(offset, 2) ? qFromBigEndian<qint16>(m_data.constData() + offset) : 0;
    }
    quint32 U32(qsizetype offset) const
    {
        return Has(offset, 4) ? qFromBigEndian<quint32>(m_data.constData() + offset) : 0;
    }
    // How many records of that size fit from offset on, at most count.
    qsizetype Fit(qsizetype offset, qsizetype count, qsizetype recordSize) const
    {
        // Caps a count the table claims by the bytes it actually has: with 100 bytes, offset 8,
        // count 20 and records of 6, it gives min(20, 92 / 6) = 15.
        if (offset < 0 || offset > m_data.size() || recordSize <= 0)
            return 0;
        return std::min(count, (m_data.size() - offset) / recordSize);
    }

private:
    const QByteArray& m_data;
};

// A kerning pair by glyph index, with the amount in font units.
struct GlyphPair
{
    quint32 left;
    quint32 right;
    int amount;
};

// Pairs of a format 0 'kern' subtable.
void ReadKernFormat0(const TableReader& t, qsizetype offset, std::vector<GlyphPair>& out)
{
    // Offset points past the subtable header. A format 0 body holds the pair count and three
    // search fields, then six-byte records of left glyph, right glyph and signed amount.
    const qsizetype pairs = t.Fit(offset + 8, t.U16(offset), 6);
    for (qsizetype i = 0; i < pairs; ++i) {
        const qsizetype p = offset + 8 + i * 6;
        out.push_back({t.U16(p), t.U16(p + 2), t.S16(p + 4)});
    }
}

// The first horizontal format 0 subtable of a 'kern' table, in the Windows
// or the Apple layout.
std::vector<GlyphPair> ReadKernTable(const QByteArray& table)
{
    std::vector<GlyphPair> pairs;
    const TableReader t(table);
    if (t.Size() < 4)
        return pairs;
    // Version 0 is the Windows layout: a u16 count of subtables, each with a six-byte header of
    // version, length and coverage. Only the first qualifying subtable is read.
    if (t.U16(0) == 0) {
        const quint32 count = t.U16(2);
        qsizetype offset = 4;
        for (quint32 i = 0; i < count && t.Has(offset, 6); ++i) {
            const quint32 length = t.U16(offset + 2);
            const quint32 coverage = t.U16(offset + 4);
            // Horizontal, neither minimum values nor cross-stream.
            if ((coverage >> 8) == 0 && (coverage & 0x7) == 0x1) {
                ReadKernFormat0(t, offset + 6, pairs);
                break;
            }
            // A length shorter than the header would not move the walk forward, so it ends there.
            if (length < 6)
                break;
            offset += length;
        }
    } else if (t.U32(0) == 0x00010000) {
        // A 32-bit version of 1.0 is the Apple layout: a u32 count and eight-byte headers of u32
        // length, u16 coverage and u16 tuple index. Coverage must hold format 0 in its low byte,
        // with its vertical, cross-stream and variation bits clear.
        const quint32 count = t.U32(4);
        qsizetype offset = 8;
        for (quint32 i = 0; i < count && t.Has(offset, 8); ++i) {
            const quint32 length = t.U32(offset);
            const quint32 coverage = t.U16(offset + 4);
            if ((coverage & 0xFF) == 0 && (coverage & 0xE000) == 0) {
                ReadKernFormat0(t, offset + 8, pairs);
                break;
            }
            if (length < 8)
                break;
            offset += length;
        }
    }
    return pairs;
}

// OpenType coverage. Format 1 lists glyphs, and the index is the glyph's position; format 2 lists
// ranges with the index of their first glyph. Example: range 10..20 starting at index 5 gives
// glyph 13 index 8. Returns -1 when the glyph is not covered.
int CoverageIndex(const TableReader& t, qsizetype offset, quint32 glyph)
{
    const quint32 format = t.U16(offset);
    if (format == 1) {
        const qsizetype count = t.Fit(offset + 4, t.U16(offset + 2), 2);
        for (qsizetype i = 0; i < count; ++i) {
            if (t.U16(offset + 4 + i * 2) == glyph)
                return static_cast<int>(i);
        }
    } else if (format == 2) {
        const qsizetype count = t.Fit(offset + 4, t.U16(offset + 2), 6);
        for (qsizetype i = 0; i < count; ++i) {
            const qsizetype r = offset + 4 + i * 6;
            if (glyph >= t.U16(r) && glyph <= t.U16(r + 2))
                return static_cast<int>(t.U16(r + 4) + glyph - t.U16(r));
        }
    }
    return -1;
}

// OpenType class definition: format 1 gives classes for a run of glyphs from a start glyph, and
// format 2 gives them by ranges. Any glyph not listed is class 0.
quint32 GlyphClass(const TableReader& t, qsizetype offset, quint32 glyph)
{
    const quint32 format = t.U16(offset);
    if (format == 1) {
        const quint32 start = t.U16(offset + 2);
        const quint32 count = t.U16(offset + 4);
        if (glyph >= start && glyph - start < count)
            return t.U16(offset + 6 + (glyph - start) * 2);
    } else if (format == 2) {
        const qsizetype count = t.Fit(offset + 4, t.U16(offset + 2), 6);
        for (qsizetype i = 0; i < count; ++i) {
            const qsizetype r = offset + 4 + i * 6;
            if (glyph >= t.U16(r) && glyph <= t.U16(r + 2))
                return t.U16(r + 4);
        }
    }
    return 0;
}

// Size of a value record and the place of its x advance (-1: none).
qsizetype ValueRecordSize(quint32 format)
{
    // Each set bit of the low byte is one 16-bit field, and x advance (0x4) follows x placement
    // (0x1) and y placement (0x2). Example: format 0x5 has size 4 with x advance at offset 2; a
    // format without 0x4 gives -1.
    return std::popcount(format & 0xFFu) * 2;
}
qsizetype XAdvanceOffset(quint32 format)
{
    return (format & 0x4) ? std::popcount(format & 0x3u) * 2 : -1;
}

// One pair adjustment subtable, for the given glyphs.
void ReadPairPos(const TableReader& t, qsizetype sub, const std::vector<quint32>& glyphs,
                 std::vector<GlyphPair>& out)
{
    // Only the first glyph's x advance counts; a subtable whose first value record has none adds
    // nothing.
    const quint32 format = t.U16(sub);
    const qsizetype coverage = sub + t.U16(sub + 2);
    const quint32 format1 = t.U16(sub + 4);
    const quint32 format2 = t.U16(sub + 6);
    const qsizetype xAdvance = XAdvanceOffset(format1);
    if (xAdvance < 0)
        return;
    const qsizetype size1 = ValueRecordSize(format1);
    const qsizetype size2 = ValueRecordSize(format2);
    if (format == 1) {
        // Format 1: each covered first glyph has a pair set of records, each holding the second
        // glyph and both value records. A second glyph is kept only when it is in glyphs, which
        // must be sorted for the binary search.
        const quint32 setCount = t.U16(sub + 8);
        const qsizetype record = 2 + size1 + size2;
        for (quint32 left : glyphs) {
            const int index = CoverageIndex(t, coverage, left);
            if (index < 0 || quint32(index) >= setCount)
                continue;
            const qsizetype set = sub + t.U16(sub + 10 + index * 2);
            const qsizetype count = t.Fit(set + 2, t.U16(set), record);
            for (qsizetype i = 0; i < count; ++i) {
                const qsizetype r = set + 2 + i * record;
                const quint32 right = t.U16(r);
                if (std::binary_search(glyphs.begin(), glyphs.end(), right))
                    out.push_back({left, right, t.S16(r + 2 + xAdvance)});
            }
        }
    } else if (format == 2) {
        // Format 2: a class1-by-class2 matrix of value-record pairs. The whole matrix must fit or
        // the subtable is skipped; every pair of the given glyphs is looked up, and zero amounts
        // are dropped.
        const qsizetype classDef1 = sub + t.U16(sub + 8);
        const qsizetype classDef2 = sub + t.U16(sub + 10);
        const quint32 class1Count = t.U16(sub + 12);
        const quint32 class2Count = t.U16(sub + 14);
        const qsizetype record = size1 + size2;
        const qsizetype base = sub + 16;
        if (!t.Has(base, qsizetype(class1Count) * class2Count * record))
            return;
        for (quint32 left : glyphs) {
            if (CoverageIndex(t, coverage, left) < 0)
                continue;
            const quint32 class1 = GlyphClass(t, classDef1, left);
            if (class1 >= class1Count)
                continue;
            for (quint32 right : glyphs) {
                const quint32 class2 = GlyphClass(t, classDef2, right);
                if (class2 >= class2Count)
                    continue;
                const int amount =
                    t.S16(base + (qsizetype(class1) * class2Count + class2) * record + xAdvance);
                if (amount != 0)
                    out.push_back({left, right, amount});
            }
        }
    }
}

// Pair adjustments of the lookups of every 'kern' feature, for the given
// glyphs (sorted).
std::vector<GlyphPair> ReadGposKerning(const QByteArray& table, const std::vector<quint32>& glyphs)
{
    std::vector<GlyphPair> pairs;
    const TableReader t(table);
    // Only GPOS major version 1 is read; the feature list and lookup list offsets sit at bytes 6
    // and 8 of the header.
    if (t.Size() < 10 || t.U16(0) != 1)
        return pairs;
    const qsizetype featureList = t.U16(6);
    const qsizetype lookupList = t.U16(8);

    std::vector<quint32> lookups;
    const qsizetype features = t.Fit(featureList + 2, t.U16(featureList), 6);
    // Lookups of every feature tagged 'kern' are gathered, whatever script or language points at
    // them, then merged so each is read once.
    for (qsizetype i = 0; i < features; ++i) {
        const qsizetype r = featureList + 2 + i * 6;
        if (!t.Has(r, 6) || table.mid(r, 4) != "kern")
            continue;
        const qsizetype feature = featureList + t.U16(r + 4);
        const qsizetype count = t.Fit(feature + 4, t.U16(feature + 2), 2);
        for (qsizetype k = 0; k < count; ++k)
            lookups.push_back(t.U16(feature + 4 + k * 2));
    }
    std::sort(lookups.begin(), lookups.end());
    lookups.erase(std::unique(lookups.begin(), lookups.end()), lookups.end());

    const quint32 lookupCount = t.U16(lookupList);
    for (quint32 index : lookups) {
        if (index >= lookupCount)
            continue;
        const qsizetype lookup = lookupList + t.U16(lookupList + 2 + index * 2);
        const quint32 type = t.U16(lookup);
        const qsizetype subtables = t.Fit(lookup + 6, t.U16(lookup + 4), 2);
        for (qsizetype s = 0; s < subtables; ++s) {
            qsizetype sub = lookup + t.U16(lookup + 6 + s * 2);
            quint32 subType = type;
            // An extension lookup (type 9, format 1) names the real type and gives a 32-bit offset
            // to the real subtable. Only pair adjustment (type 2) is read.
            if (type == 9 && t.U16(sub) == 1) {
                subType = t.U16(sub + 2);
                sub += t.U32(sub + 4);
            }
            if (subType == 2)
                ReadPairPos(t, sub, glyphs, pairs);
        }
    }
    return pairs;
}

// The family nibble of a face from its PANOSE classification.
BYTE FamilyOf(const QByteArray& os2, bool fixedPitch)
{
    // PANOSE starts at byte 32 of the OS/2 table, with family kind then serif style. Kind 2 is
    // Latin text: fixed pitch makes it modern, and the sans-serif styles 11 to 13 make it swiss.
    // Kind 3 is handwritten, and kinds 4 and 5 are decorative and pictorial. Without PANOSE only
    // the pitch decides.
    const TableReader t(os2);
    if (!t.Has(32, 2))
        return fixedPitch ? FF_MODERN : FF_DONTCARE;
    const int kind = static_cast<BYTE>(os2[32]);
    const int serif = static_cast<BYTE>(os2[33]);
    switch (kind) {
    case 2:
        if (fixedPitch)
            return FF_MODERN;
        return (serif >= 11 && serif <= 13) ? FF_SWISS : FF_ROMAN;
    case 3:
        return FF_SCRIPT;
    case 4:
    case 5:
        return FF_DECORATIVE;
    default:
        return fixedPitch ? FF_MODERN : FF_DONTCARE;
    }
}

// Symbol faces carry a (3, 0) character map.
bool IsSymbolFace(const QByteArray& cmap)
{
    // Encoding records are eight bytes after a four-byte header; platform 3 with encoding 0 is the
    // Windows symbol map.
    const TableReader t(cmap);
    const qsizetype count = t.Fit(4, t.U16(2), 8);
    for (qsizetype i = 0; i < count; ++i) {
        if (t.U16(4 + i * 8) == 3 && t.U16(6 + i * 8) == 0)
            return true;
    }
    return false;
}


int ToDevice(LONG tenths, double dpi)
{
    if (tenths == 0)
        return 0;
    const int px = RoundHalfAway(tenths * dpi / 254.0);
    return px != 0 ? px : (tenths > 0 ? 1 : -1);
}

int PxToTenths(int px, double dpi)
{
    // Negative pixel counts count as 0. Example: 50 pixels at 600 dpi is 50 * 254 / 600 = 21.2, so
    // 21 tenths.
    return RoundHalfUp(std::max(px, 0) * 254.0 / dpi);
}

} // namespace

// --- providers --------------------------------------------------------------------

namespace {

struct ProviderSlot
{
    std::unique_ptr<CFontMetricsProvider> provider;
};

} // namespace

CFontHooks& FontHooks()
{
    static CFontHooks hooks;
    return hooks;
}

// The provider lives in the application context and is made on first use; the printer provider
// serves until Install puts another in its place.
CFontMetricsProvider& CFontMetricsProvider::Current()
{
    ProviderSlot& slot = App().Get<ProviderSlot>();
    if (!slot.provider)
        slot.provider = std::make_unique<CPrinterFontMetrics>();
    return *slot.provider;
}

// Records measured earlier keep what they measured; only later BuildMetrics calls use the new
// provider.
void CFontMetricsProvider::Install(std::unique_ptr<CFontMetricsProvider> provider)
{
    App().Get<ProviderSlot>().provider = std::move(provider);
}

// What the printer provider keeps of one face (family, weight and slant):
// its advances and kerning in font units.
struct CPrinterFontMetrics::FaceData
{
    std::array<double, 256> unitAdvances{};
    std::vector<CKerningPair> kerning; // font units
    // For the other characters: the face at one pixel per font unit, the
    // glyph pairs of its 'kern' table (the first of a pair counts) or, when
    // it has none, its GPOS table to read pairs from as they are met.
    QRawFont raw;
    std::unordered_map<quint64, int> glyphKerning;
    QByteArray gpos;
    // The faces that draw what this one lacks, and this face's units per em
    // to scale their advances by.
    CFontFallback* fallback = nullptr;
    double unitsPerEm = 1000;
};

// The other characters of one face at one size: their advances in font
// units scaled to whole device pixels, as the byte characters are, kept as
// they are met.
class CPrinterFontMetrics::OtherChars : public CCharMeasures
{
public:
    OtherChars(std::shared_ptr<const FaceData> face, double pxPerUnit, double dpiX)
        : m_face(std::move(face)), m_pxPerUnit(pxPerUnit), m_dpiX(dpiX)
    {
    }

    // Widths already met come from the map. A character the face lacks (glyph 0) takes the advance
    // of the fallback face that draws it, rescaled to this face's units per em. Otherwise the
    // face's design advance is used, which is in font units because the raw font is set to one
    // pixel per unit.
    int Width(char32_t c) const override
    {
        const auto it = m_widths.find(c);
        if (it != m_widths.end())
            return it->second;
        double units = 0;
        const quint32 glyph = Glyph(c);
        const CFontFallback::Glyph other = glyph == 0 && m_face->fallback
                                               ? m_face->fallback->Find(c)
                                               : CFontFallback::Glyph();
        if (other.face >= 0) {
            // Drawn by the face the installed fonts fall back to, at its
            // advance in this face's units.
            units = other.advance * m_face->unitsPerEm / m_face->fallback->UnitsPerEm(other.face);
        } else {
            const QList<QPointF> advances = m_face->raw.advancesForGlyphIndexes(
                QList<quint32>{glyph}, QRawFont::UseDesignMetrics);
            if (!advances.isEmpty())
                units = advances.first().x();
        }
        // As with byte characters, the width is rounded to whole device pixels first, then
        // converted to hundredths of a millimetre. Example: 500 units at 0.05 pixels per unit is
        // 25 pixels, and at 600 dpi 25 * 2540 / 600 = 105.8, so 106. Past kMaxKept the width is
        // still returned but not kept.
        const int px = RoundHalfUp(std::max(units * m_pxPerUnit, 0.0));
        const int width = RoundHalfUp(px * 2540.0 / m_dpiX);
        if (m_widths.size() < kMaxKept)
            m_widths.emplace(c, width);
        return width;
    }

    int Kerning(char32_t first, char32_t second) const override
    {
        const quint64 key = (quint64(first) << 32) | second;
        const auto it = m_kerning.find(key);
        if (it != m_kerning.end())
            return it->second;
        // A pair with a missing glyph has no kerning. The face's 'kern' pairs answer first. GPOS
        // is read for just these two glyphs, only when the face had no 'kern' pairs; the glyph
        // list is sorted and free of duplicates as ReadPairPos needs.
        const quint32 left = Glyph(first), right = Glyph(second);
        int units = 0;
        if (left != 0 && right != 0) {
            const auto pair = m_face->glyphKerning.find((quint64(left) << 32) | right);
            if (pair != m_face->glyphKerning.end()) {
                units = pair->second;
            } else if (m_face->glyphKerning.empty() && !m_face->gpos.isEmpty()) {
                std::vector<quint32> glyphs{std::min(left, right), std::max(left, right)};
                glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
                for (const GlyphPair& p : ReadGposKerning(m_face->gpos, glyphs)) {
                    if (p.left == left && p.right == right) {
                        units = p.amount;
                        break;
                    }
                }
            }
        }
        // Rounding half away from zero treats negative (tightening) amounts the same way as
        // positive ones.
        const int amountPx = RoundHalfAway(units * m_pxPerUnit);
        const int amount = RoundHalfAway(amountPx * 2540.0 / m_dpiX);
        if (m_kerning.size() < kMaxKept)
            m_kerning.emplace(key, amount);
        return amount;
    }

private:
    // Enough for every character of a script, bounded for hostile text.
    static constexpr size_t kMaxKept = 65536;

    quint32 Glyph(char32_t c) const
    {
        // Glyph 0 stands for a character the face cannot draw.
        const QList<quint32> glyphs = m_face->raw.glyphIndexesForString(QString::fromUcs4(&c, 1));
        return glyphs.isEmpty() ? 0 : glyphs.first();
    }

    std::shared_ptr<const FaceData> m_face;
    double m_pxPerUnit;
    double m_dpiX;
    mutable std::unordered_map<char32_t, int> m_widths;
    mutable std::unordered_map<quint64, int> m_kerning;
};

CPrinterFontMetrics::CPrinterFontMetrics()
{
    // A4 at the virtual printer's resolution.
    m_virtualPrinter.SetDeviceCaps(kVirtualPrinterDpi, kVirtualPrinterDpi, CSize(4961, 7016));
}

CPrinterFontMetrics::~CPrinterFontMetrics() = default;

CDC* CPrinterFontMetrics::MeasuringDC()
{
    // Without a GUI nothing can be measured: returns null, with one warning per process.
    if (!GuiAvailable()) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            qWarning("Fonts cannot be measured without a GUI application");
        }
        return nullptr;
    }
    // Uses the application's printer context when the hook gives one, so widths follow the
    // printer's resolution; otherwise the virtual printer.
    if (App().printerDC) {
        if (CDC* dc = App().printerDC())
            return dc;
    }
    return &m_virtualPrinter;
}

// Whether a family is installed. Asking the font database runs a fontconfig
// match each time, and every font record read asks; the answers are kept
// (up to a bound, as a damaged sign can name any number of faces).
static bool FamilyInstalled(const QString& family)
{
    static QHash<QString, bool> known;
    const auto it = known.constFind(family);
    if (it != known.constEnd())
        return *it;
    const bool installed = QFontDatabase::hasFamily(family);
    // Past 4096 families, answers are still given but no longer kept.
    if (known.size() < 4096)
        known.insert(family, installed);
    return installed;
}

QString CPrinterFontMetrics::ResolveFace(const QString& face)
{
    // An installed name, after substitution, is used as it is. Otherwise the first installed
    // fallback face is used in its place, or the first fallback name when none is installed. Each
    // missing name is warned of once.
    const QString name = CDC::SubstituteFaceName(face.trimmed());
    if (!name.isEmpty() && FamilyInstalled(name))
        return name;
    QString fallback = QString::fromLatin1(kFallbackFaces[0]);
    for (const char* candidate : kFallbackFaces) {
        if (FamilyInstalled(QString::fromLatin1(candidate))) {
            fallback = QString::fromLatin1(candidate);
            break;
        }
    }
    static QSet<QString> warned;
    if (!warned.contains(name)) {
        warned.insert(name);
        qWarning("Font \"%s\" is not installed; \"%s\" stands in for it", qPrintable(name),
                 qPrintable(fallback));
    }
    return fallback;
}

std::vector<CKerningPair> CPrinterFontMetrics::ReadKerningPairs(const QRawFont& font)
{
    std::vector<CKerningPair> result;
    if (!font.isValid())
        return result;
    // Which byte characters each glyph stands for (glyph 0 is "missing").
    const QList<quint32> indexes = font.glyphIndexesForString(ByteCharacters());
    // Several bytes can map to one glyph, so each glyph keeps the list of bytes it draws.
    std::map<quint32, std::vector<BYTE>> bytesOf;
    for (qsizetype i = 0; i < indexes.size() && i < 256; ++i) {
        if (indexes[i] != 0)
            bytesOf[indexes[i]].push_back(static_cast<BYTE>(i));
    }

    // The 'kern' table is preferred. GPOS is read only when 'kern' yields no pairs, and only for
    // glyphs of byte characters.
    std::vector<GlyphPair> pairs = ReadKernTable(font.fontTable("kern"));
    if (pairs.empty()) {
        std::vector<quint32> glyphs;
        for (const auto& entry : bytesOf)
            glyphs.push_back(entry.first); // ascending
        pairs = ReadGposKerning(font.fontTable("GPOS"), glyphs);
    }
    for (const GlyphPair& p : pairs) {
        const auto left = bytesOf.find(p.left);
        const auto right = bytesOf.find(p.right);
        if (left == bytesOf.end() || right == bytesOf.end() || p.amount == 0)
            continue;
        // A glyph pair becomes one byte pair for every combination of their bytes; amounts stay in
        // font units until Measure scales them.
        for (BYTE first : left->second) {
            for (BYTE second : right->second)
                result.push_back({first, second, p.amount});
        }
    }
    return SortedPairs(std::move(result));
}

std::shared_ptr<CPrinterFontMetrics::FaceData>
CPrinterFontMetrics::Face(const LogFontFields& deviceFont)
{
    const bool italic = deviceFont.lfItalic != 0;
    // Faces are kept by name, weight and slant only: everything they hold is in font units, so one
    // entry serves every size.
    const QString key = QStringLiteral("%1|%2|%3")
                            .arg(deviceFont.lfFaceName)
                            .arg(deviceFont.lfWeight)
                            .arg(italic ? 1 : 0);
    auto it = m_faces.find(key);
    if (it != m_faces.end())
        return it->second;

    auto data = std::make_shared<FaceData>();
    QRawFont raw = QRawFont::fromFont(MeasuringFont(deviceFont.lfFaceName, int(deviceFont.lfWeight), italic));
    if (raw.isValid()) {
        // Units per em sits at byte 18 of the head table, and 1000 is used when it reads 0.
        // Setting the pixel size to it makes advances come out in font units.
        const int unitsPerEm = static_cast<int>(TableReader(raw.fontTable("head")).U16(18));
        data->unitsPerEm = unitsPerEm > 0 ? unitsPerEm : 1000;
        raw.setPixelSize(data->unitsPerEm);
        const QList<quint32> glyphs = raw.glyphIndexesForString(ByteCharacters());
        const QList<QPointF> advances =
            raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
        // A character the face lacks is drawn by another face: its advance
        // says nothing of this face's scale.
        for (qsizetype i = 0; i < advances.size() && i < 256; ++i) {
            if (glyphs.value(i) != 0 || !CFontFallback::Wanted(ByteCharacters().at(i).unicode()))
                data->unitAdvances[size_t(i)] = advances[i].x();
        }
        data->fallback =
            &CFontFallback::For(raw.familyName(), int(deviceFont.lfWeight), italic);
        data->kerning = ReadKerningPairs(raw);
        // Glyph pairs of the 'kern' table serve characters outside the bytes; a face without them
        // keeps its GPOS table, read as pairs are asked for.
        for (const GlyphPair& p : ReadKernTable(raw.fontTable("kern"))) {
            if (p.amount != 0)
                data->glyphKerning.emplace((quint64(p.left) << 32) | p.right, p.amount);
        }
        if (data->glyphKerning.empty())
            data->gpos = raw.fontTable("GPOS");
        data->raw = raw;
    }
    // A face that cannot be opened is kept too, with empty data; Measure then finds no units and
    // gives no kerning and no OtherChars.
    return m_faces.emplace(key, std::move(data)).first->second;
}

namespace {

// The font as the device selects it: the installed face, sizes in device
// pixels, upright (advances run along the baseline whatever the angle).
LogFontFields DeviceFont(const LogFontFields& lf, const QString& face, double dpiX, double dpiY)
{
    LogFontFields device = lf;
    device.lfFaceName = face;
    device.lfHeight = ToDevice(lf.lfHeight, dpiY);
    device.lfWidth = ToDevice(lf.lfWidth, dpiX);
    device.lfEscapement = 0;
    device.lfOrientation = 0;
    return device;
}

// One device pixel per logical unit, from the origin.
void PixelMapping(CDC& dc)
{
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
    dc.SetWindowExt(1, 1);
    dc.SetViewportExt(1, 1);
}

CTextMetrics MetricsToTenths(const CTextMetrics& px, double dpiX, double dpiY)
{
    // Height is the sum of the converted ascent and descent, not a separate rounding of the pixel
    // height, so the three always agree. Fields other than these sizes are copied as measured.
    CTextMetrics tm = px;
    tm.tmAscent = PxToTenths(px.tmAscent, dpiY);
    tm.tmDescent = PxToTenths(px.tmDescent, dpiY);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = PxToTenths(px.tmInternalLeading, dpiY);
    tm.tmExternalLeading = PxToTenths(px.tmExternalLeading, dpiY);
    tm.tmAveCharWidth = PxToTenths(px.tmAveCharWidth, dpiX);
    tm.tmMaxCharWidth = PxToTenths(px.tmMaxCharWidth, dpiX);
    return tm;
}

// What a font measures depends on nothing but the font as the device
// selects it, the device's resolution and the installed faces, which the
// process reads once: the answers are kept for the whole process, so that a
// font met again (the next text in the same face and size, a copy of an
// element) is not read from the face again. A damaged sign can name any
// number of fonts: the memory is bounded, and emptied when it is full.
constexpr int kMaxKeptFonts = 2048;
constexpr int kMaxKeptFaces = 4096;

// Count fonts actually read from a face, not those answered from the memory; FacesEnumerated and
// FontsMeasured return them.
qint64 g_facesEnumerated = 0;
qint64 g_fontsMeasured = 0;

// Every field of the font and the resolution, as UTF-16 units: built
// without formatting numbers, as it is built for every font record made.
QString FontKey(const LogFontFields& device, double dpiX, double dpiY)
{
    // Each 32-bit field takes two units, each byte one, and each double its bit pattern in four.
    // The face name comes last, so every key has the same fixed-length prefix and two different
    // fonts cannot give the same key.
    QString key;
    key.reserve(device.lfFaceName.size() + 32);
    const auto add32 = [&key](quint32 v) {
        key += QChar(char16_t(v >> 16));
        key += QChar(char16_t(v & 0xFFFF));
    };
    const auto addDouble = [&add32](double v) {
        const auto bits = std::bit_cast<quint64>(v);
        add32(quint32(bits >> 32));
        add32(quint32(bits));
    };
    add32(quint32(device.lfHeight));
    add32(quint32(device.lfWidth));
    add32(quint32(device.lfWeight));
    for (const BYTE b : {device.lfItalic, device.lfUnderline, device.lfStrikeOut, device.lfCharSet,
                         device.lfOutPrecision, device.lfClipPrecision, device.lfQuality,
                         device.lfPitchAndFamily})
        key += QChar(char16_t(b));
    addDouble(dpiX);
    addDouble(dpiY);
    key += device.lfFaceName;
    return key;
}

template <class T> void Keep(QHash<QString, T>& kept, const QString& key, const T& value, int bound)
{
    // A full memory is emptied entirely before the new entry goes in, so it never holds more than
    // bound entries.
    if (kept.size() >= bound)
        kept.clear();
    kept.insert(key, value);
}

QHash<QString, CFontMeasures>& KeptMeasures()
{
    static QHash<QString, CFontMeasures> kept;
    return kept;
}

QHash<QString, CTextMetrics>& KeptTextMetrics()
{
    static QHash<QString, CTextMetrics> kept;
    return kept;
}

QHash<QString, CFaceInfo>& KeptFaces()
{
    static QHash<QString, CFaceInfo> kept;
    return kept;
}

} // namespace

qint64 CPrinterFontMetrics::FacesEnumerated()
{
    return g_facesEnumerated;
}

qint64 CPrinterFontMetrics::FontsMeasured()
{
    return g_fontsMeasured;
}

bool CPrinterFontMetrics::GetTextMetrics(const LogFontFields& lf, CTextMetrics& out)
{
    CDC* dc = MeasuringDC();
    if (!dc)
        return false;
    const double dpiX = dc->GetDeviceDpiX();
    const double dpiY = dc->GetDeviceDpiY();
    const LogFontFields device = DeviceFont(lf, ResolveFace(lf.lfFaceName), dpiX, dpiY);
    const QString key = FontKey(device, dpiX, dpiY);
    const auto it = KeptTextMetrics().constFind(key);
    if (it != KeptTextMetrics().constEnd()) {
        out = *it;
        return true;
    }
    // Mapping and font changes are made inside a saved state, so the printer context is left as it
    // was.
    const int saved = dc->SaveDC();
    PixelMapping(*dc);
    dc->SelectFont(device);
    out = MetricsToTenths(dc->GetTextMetrics(), dpiX, dpiY);
    dc->RestoreDC(saved);
    Keep(KeptTextMetrics(), key, out, kMaxKeptFonts);
    return true;
}

bool CPrinterFontMetrics::Measure(const LogFontFields& lf, CFontMeasures& out)
{
    CDC* dc = MeasuringDC();
    if (!dc)
        return false;
    const double dpiX = dc->GetDeviceDpiX();
    const double dpiY = dc->GetDeviceDpiY();
    const LogFontFields device = DeviceFont(lf, ResolveFace(lf.lfFaceName), dpiX, dpiY);
    const QString key = FontKey(device, dpiX, dpiY);
    const auto kept = KeptMeasures().constFind(key);
    if (kept != KeptMeasures().constEnd()) {
        out = *kept;
        return true;
    }
    ++g_fontsMeasured;

    const int saved = dc->SaveDC();
    PixelMapping(*dc);
    dc->SelectFont(device);
    const CTextMetrics px = dc->GetTextMetrics();
    const std::vector<double> advances = dc->GetCharAdvances(ByteCharacters());
    dc->RestoreDC(saved);

    out.tm = MetricsToTenths(px, dpiX, dpiY);
    out.face = device.lfFaceName;
    // Whole device pixels, as the printer sets the characters.
    for (size_t i = 0; i < out.widths.size(); ++i) {
        // Advances the device did not give count as 0. Widths are in hundredths of a millimetre,
        // unlike the metrics, which are in tenths.
        const int widthPx = i < advances.size() ? RoundHalfUp(std::max(advances[i], 0.0)) : 0;
        out.widths[i] = RoundHalfUp(widthPx * 2540.0 / dpiX);
    }

    // Font units to device pixels: the ratio of the advances measured here to
    // the advances in font units, which also carries any stretch from lfWidth.
    const std::shared_ptr<FaceData> face = Face(device);
    // Example: byte advances summing to 5000 pixels against 100000 font units give 0.05 pixels per
    // unit. Characters with no advance on either side are left out of both sums.
    double measured = 0, units = 0;
    for (size_t i = 0; i < advances.size() && i < 256; ++i) {
        if (face->unitAdvances[i] > 0 && advances[i] > 0) {
            measured += advances[i];
            units += face->unitAdvances[i];
        }
    }
    out.kerning.clear();
    out.others.reset();
    if (units > 0) {
        const double scale = measured / units;
        if (face->raw.isValid())
            out.others = std::make_shared<OtherChars>(face, scale, dpiX);
        // A pair of -80 units at that scale is -4 pixels, and at 600 dpi -4 * 2540 / 600 = -16.9,
        // so -17; pairs that round to 0 are dropped.
        for (const CKerningPair& pair : face->kerning) {
            const int amountPx = RoundHalfAway(pair.amount * scale);
            const int amount = RoundHalfAway(amountPx * 2540.0 / dpiX);
            if (amount != 0)
                out.kerning.push_back({pair.first, pair.second, amount});
        }
    }
    // The kept measures hold one shared OtherChars, so every record of this font shares its cache
    // of other characters.
    Keep(KeptMeasures(), key, out, kMaxKeptFonts);
    return true;
}

CFaceInfo CPrinterFontMetrics::EnumerateFace(const QString& face)
{
    CFaceInfo info;
    // Without a GUI the face reads as not found. The memory is keyed by the name as given, before
    // trimming or substitution.
    if (!GuiAvailable())
        return info;
    const auto kept = KeptFaces().constFind(face);
    if (kept != KeptFaces().constEnd())
        return *kept;
    ++g_facesEnumerated;
    info = ReadFace(face);
    Keep(KeptFaces(), face, info, kMaxKeptFaces);
    return info;
}

CFaceInfo CPrinterFontMetrics::ReadFace(const QString& face)
{
    CFaceInfo info;
    const QString family = CDC::SubstituteFaceName(face.trimmed());
    if (family.isEmpty() || !FamilyInstalled(family))
        return info;
    info.found = true;
    // Pitch and scalability come from the font database, the family bits from PANOSE, and the
    // symbol character set from the character map.
    const bool fixedPitch = QFontDatabase::isFixedPitch(family);
    const bool scalable = QFontDatabase::isScalable(family);
    const QRawFont raw = QRawFont::fromFont(MeasuringFont(family, 400, false));
    // Outlines of either kind, TrueType ("glyf") or PostScript ("CFF ",
    // "CFF2"), draw alike on the screen and the printer.
    const bool outline =
        raw.isValid() && (!raw.fontTable("glyf").isEmpty() || !raw.fontTable("CFF ").isEmpty() ||
                          !raw.fontTable("CFF2").isEmpty());
    const BYTE familyBits =
        FamilyOf(raw.isValid() ? raw.fontTable("OS/2") : QByteArray(), fixedPitch);
    info.charSet = raw.isValid() && IsSymbolFace(raw.fontTable("cmap")) ? SYMBOL_CHARSET : 0;
    info.pitchAndFamily = familyBits | (fixedPitch ? FIXED_PITCH : VARIABLE_PITCH);
    info.tmPitchAndFamily = familyBits | (fixedPitch ? 0 : TMPF_FIXED_PITCH) |
                            (scalable ? TMPF_VECTOR : 0) | (outline ? TMPF_TRUETYPE : 0);
    if (!scalable) {
        // Each style of a bitmap family has sizes of its own.
        for (const QString& style : QFontDatabase::styles(family)) {
            CFaceVariant variant;
            variant.face = face;
            variant.kind = CFaceVariant::Raster;
            variant.weight = QFontDatabase::weight(family, style);
            variant.italic = QFontDatabase::italic(family, style);
            for (int points : QFontDatabase::pointSizes(family, style)) {
                // Point sizes become tenths: 10 points is 35.28, so 35.
                variant.height = RoundHalfUp(points * kTenthsPerPoint);
                info.variants.push_back(variant);
            }
        }
    }
    return info;
}

// --- the record ---------------------------------------------------------------------

LogFontFields CLogFont::DefaultLogFont()
{
    LogFontFields lf;
    lf.lfHeight = kDefaultHeight;
    lf.lfWeight = 400;
    lf.lfOutPrecision = 4;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    lf.lfFaceName = QStringLiteral("Arial");
    return lf;
}

CLogFont::CLogFont() : m_lf(DefaultLogFont())
{
    BuildMetrics();
}

CLogFont::CLogFont(const LogFontFields& lf) : m_lf(lf)
{
    // Only the face name is cut to fit; the other fields are used as given, whereas records read
    // from an archive pass through BoundRecord.
    m_lf.lfFaceName = FitFaceName(lf.lfFaceName);
    BuildMetrics();
}

// A copy carries the measures with it: they belong to the same LOGFONT.
CLogFont::CLogFont(const CLogFont& other) = default;
CLogFont& CLogFont::operator=(const CLogFont& other) = default;
CLogFont::~CLogFont() = default;

QString CLogFont::FitFaceName(const QString& name)
{
    // Longer names are cut to kMaxFaceLength UTF-16 units. When the last unit kept would be the
    // high half of a surrogate pair it goes too, so no half character remains.
    if (name.size() <= kMaxFaceLength)
        return name;
    qsizetype length = kMaxFaceLength;
    if (name.at(length - 1).isHighSurrogate())
        --length;
    return name.left(length);
}

int CLogFont::GetCharWidth(char32_t c) const
{
    // Byte characters read the measured table. Other characters ask OtherChars, or take the width
    // of '?' when the face gave none. Widths are in hundredths of a millimetre.
    const int byte = ByteOf(c);
    if (byte >= 0)
        return m_measured->widths[size_t(byte)];
    return m_others ? m_others->Width(c) : m_measured->widths[size_t('?')];
}

int CLogFont::GetKerning(char32_t first, char32_t second) const
{
    // When either character is outside the bytes, the per-face lookup answers, or 0. When both are
    // bytes, a binary search runs over the pairs, which BuildMetrics keeps sorted by PairKey.
    const int a = ByteOf(first), b = ByteOf(second);
    if (a < 0 || b < 0)
        return m_others ? m_others->Kerning(first, second) : 0;
    const std::vector<CKerningPair>& kerning = m_measured->kerning;
    if (kerning.empty())
        return 0;
    const quint16 key = PairKey(BYTE(a), BYTE(b));
    const auto it = std::lower_bound(
        kerning.begin(), kerning.end(), key,
        [](const CKerningPair& p, quint16 k) { return PairKey(p.first, p.second) < k; });
    if (it == kerning.end() || PairKey(it->first, it->second) != key)
        return 0;
    return it->amount;
}

LogFontFields CLogFont::GetDrawingFont() const
{
    LogFontFields lf = m_lf;
    // Uses the face that was actually measured, which may have been used in place of the named
    // one, so drawing uses the face the widths came from.
    if (!m_measuredFace.isEmpty())
        lf.lfFaceName = m_measuredFace;
    return lf;
}

void CLogFont::SetLogFont(const LogFontFields& lf)
{
    m_lf = lf;
    m_lf.lfFaceName = FitFaceName(lf.lfFaceName);
    BuildMetrics();
}

void CLogFont::BuildMetrics()
{
    // When the provider cannot measure (no GUI), the record keeps the measures it had before.
    CFontMetricsProvider& provider = CFontMetricsProvider::Current();
    CFontMeasures measures;
    if (!provider.Measure(m_lf, measures))
        return;
    auto tables = std::make_shared<CMeasuredTables>();
    m_tm = measures.tm;
    tables->widths = measures.widths;
    // Sorted again because an installed provider may give pairs in any order, and GetKerning needs
    // PairKey order.
    tables->kerning = SortedPairs(std::move(measures.kerning));
    m_others = std::move(measures.others);
    m_measuredFace = measures.face;

    // Scalability from the face, or from the face that stood in for it.
    CFaceInfo info = provider.EnumerateFace(m_lf.lfFaceName);
    if (!info.found && !m_measuredFace.isEmpty())
        info = provider.EnumerateFace(m_measuredFace);
    m_tmPitchAndFamily = info.found ? info.tmPitchAndFamily : BYTE(TMPF_VECTOR);

    // The cell ratio does not depend on the size; a large one keeps it exact.
    LogFontFields probe = m_lf;
    probe.lfHeight = 1000;
    probe.lfWidth = 0;
    CTextMetrics tm;
    // The ratio is kept from before when the probe fails. Example: a cell of 1000 with 130
    // internal leading gives 1000 / 870 = 1.149, the factor between cell height and character
    // height.
    if (provider.GetTextMetrics(probe, tm) && tm.tmHeight > tm.tmInternalLeading && tm.tmHeight > 0)
        m_cellRatio = double(tm.tmHeight) / double(tm.tmHeight - tm.tmInternalLeading);

    // Allowed heights of a fixed-size face: the sizes the size callback
    // keeps of its fonts, as cell heights.
    std::vector<int>& heights = tables->allowedHeights;
    // Only faces without vector outlines get allowed heights. The callback adds character heights,
    // which the cell ratio turns into cell heights, sorted for SnapHeight. The tables start empty
    // on every call.
    if (!(m_tmPitchAndFamily & TMPF_VECTOR)) {
        if (const auto& enumSize = FontHooks().enumSize) {
            for (const CFaceVariant& variant : info.variants)
                enumSize(variant, heights);
        }
        for (int& height : heights)
            height = RoundHalfUp(m_cellRatio * height);
        std::sort(heights.begin(), heights.end());
    }
    m_measured = std::move(tables);
}

const std::shared_ptr<const CLogFont::CMeasuredTables>& CLogFont::NoTables()
{
    // Shared empty tables, made once, for a record that has nothing measured.
    static const std::shared_ptr<const CMeasuredTables> none =
        std::make_shared<const CMeasuredTables>();
    return none;
}

LONG CLogFont::SetHeight(int height)
{
    // Returns the height used, which for a bitmap face can differ from the one asked for.
    m_lf.lfHeight = SnapHeight(height);
    BuildMetrics();
    return m_lf.lfHeight;
}

BOOL CLogFont::FitLineHeight(int lineHeight)
{
    const int line = m_tm.tmHeight + m_tm.tmExternalLeading;
    if (line <= 0)
        return FALSE;
    // Keeps the height's share of the line: height 90 with leading 10 makes a line of 100, so a
    // line of 200 asks for 180 before snapping. The division is truncated. Returns FALSE when the
    // font has no line height or the height would not change.
    const int height = SnapHeight(static_cast<int>(double(m_tm.tmHeight) / line * lineHeight));
    if (height == m_lf.lfHeight)
        return FALSE;
    m_lf.lfHeight = height;
    BuildMetrics();
    return TRUE;
}

void CLogFont::SetRotation(int degrees)
{
    // Degrees are folded into 0..359 and stored in tenths, turned the other way: 90 gives 2700,
    // -90 gives 900, and 0 stays 0.
    const int turn = ((degrees % 360) + 360) % 360;
    m_lf.lfEscapement = m_lf.lfOrientation = turn == 0 ? 0 : (360 - turn) * 10;
    BuildMetrics();
}

void CLogFont::SetBold(int flag)
{
    // Only flag 1 sets bold (700); any other value sets weight 0. The flags of the setters below
    // work the same way.
    m_lf.lfWeight = flag == 1 ? 700 : 0;
    BuildMetrics();
}

void CLogFont::SetItalic(int flag)
{
    m_lf.lfItalic = flag == 1 ? 1 : 0;
    BuildMetrics();
}

void CLogFont::SetUnderline(int flag)
{
    m_lf.lfUnderline = flag == 1 ? 1 : 0;
    BuildMetrics();
}

void CLogFont::SetStrikeOut(int flag)
{
    m_lf.lfStrikeOut = flag == 1 ? 1 : 0;
    BuildMetrics();
}

void CLogFont::SetFaceName(const QString& name)
{
    m_lf.lfFaceName = FitFaceName(name);
    const CFaceInfo info = CFontMetricsProvider::Current().EnumerateFace(m_lf.lfFaceName);
    // A found face brings its own character set and its pitch and family.
    if (info.found) {
        m_lf.lfCharSet = info.charSet;
        m_lf.lfPitchAndFamily = info.pitchAndFamily;
    }
    BuildMetrics();
    // A bitmap face allows only its own heights, which are known only after measuring it. So the
    // height is snapped afterwards, and the font measured a second time if it changed.
    const int snapped = SnapHeight(m_lf.lfHeight);
    if (snapped != m_lf.lfHeight) {
        m_lf.lfHeight = snapped;
        BuildMetrics();
    }
}

void CLogFont::SetFaceBytesFrom(DWORD data)
{
    // Unpacks what EnumerateFace packs: character set from bits 16 to 23, pitch and family from
    // bits 8 to 15. The low byte is not used here.
    m_lf.lfCharSet = static_cast<BYTE>((data >> 16) & 0xFF);
    m_lf.lfPitchAndFamily = static_cast<BYTE>((data >> 8) & 0xFF);
}

void CLogFont::SetFaceFromList(const QString& itemText, DWORD itemData)
{
    m_lf.lfFaceName = FitFaceName(itemText);
    SetFaceBytesFrom(itemData);
    BuildMetrics();
}

DWORD CLogFont::EnumerateFace(const QString& face)
{
    const CFaceInfo info = CFontMetricsProvider::Current().EnumerateFace(face);
    if (!info.found)
        return 0;
    // Packs character set, pitch and family, and text-metric pitch and family, from the high byte
    // down; returns 0 for a face not found.
    return (DWORD(info.charSet) << 16) | (DWORD(info.pitchAndFamily) << 8) |
           DWORD(info.tmPitchAndFamily);
}

double CLogFont::HeightToPoints(int height) const
{
    // A height of 0 means the record's own. Cell height over the cell ratio gives the character
    // height, in points: 100 tenths with a ratio of 1.149 is 87 tenths, or 24.7 points.
    if (height == 0)
        height = m_lf.lfHeight;
    return height / m_cellRatio * kPointsPerTenth;
}

int CLogFont::PointsToHeight(double points) const
{
    // Example: 12 points with a ratio of 1.149 is 1.149 * 12 * 3.528 = 48.6, so 49 tenths.
    return RoundHalfUp(m_cellRatio * points * kTenthsPerPoint);
}

QString CLogFont::FormatPointSize(int height) const
{
    // Rounds to the nearest half point. 10.3 gives 10.55 * 10 = 105, kept as 105 and shown as
    // 10.5. 10.2 gives 104, which becomes 100 and is shown as 10 without a decimal.
    int tenths = static_cast<int>((HeightToPoints(height) + 0.25) * 10);
    tenths = tenths / 5 * 5;
    if (tenths % 10 != 0)
        return UserNumberText(tenths / 10.0, 1);
    return UserNumberText(tenths / 10, 0);
}

int CLogFont::SnapHeight(int height) const
{
    const std::vector<int>& h = m_measured->allowedHeights;
    if (h.empty()) {
        // Without allowed heights only the range is kept: anything under a point, zero and
        // negative heights included, becomes kMinHeight, and anything over 1000 points becomes
        // kMaxHeight.
        const double points = height * kPointsPerTenth;
        if (points < 1.0)
            return kMinHeight;
        if (points > 1000.0)
            return kMaxHeight;
        return height;
    }
    if (h.size() == 1 || height <= h.front())
        return h.front();
    // Otherwise the nearest allowed height wins, with ties going to the larger. With 100, 120 and
    // 150 allowed: 110 gives 120, 130 gives 120, 40 gives 100, and 200 gives 150.
    for (size_t i = 0; i + 1 < h.size(); ++i) {
        if (height >= h[i] && height < h[i + 1])
            return (h[i + 1] - height <= height - h[i]) ? h[i + 1] : h[i];
    }
    return h.back();
}

int CLogFont::GetStyleIndex() const
{
    // Bold counts only at weight 700. Value 2 is bold and value 1 italic, the same bits
    // ReadFontControls reads.
    return (m_lf.lfWeight == 700 ? 2 : 0) + (m_lf.lfItalic ? 1 : 0);
}

int CLogFont::GetTextWidth(const QString& text) const
{
    int width = 0;
    qsizetype units = 1, nextUnits = 1;
    for (qsizetype i = 0; i < text.size(); i += units) {
        // Walks by code point, so a surrogate pair is measured once, and adds the kerning to the
        // next code point after every character but the last. The result is in hundredths of a
        // millimetre.
        const char32_t c = CodePointAt(text, i, units);
        width += GetCharWidth(c);
        if (i + units < text.size())
            width += GetKerning(c, CodePointAt(text, i + units, nextUnits));
    }
    return width;
}

std::vector<int> CLogFont::GetCharAdvances(const QString& text) const
{
    std::vector<int> advances(size_t(text.size()), 0);
    qsizetype units = 1, nextUnits = 1;
    for (qsizetype i = 0; i < text.size(); i += units) {
        const char32_t c = CodePointAt(text, i, units);
        int value = GetCharWidth(c);
        if (i + units < text.size())
            value += GetKerning(c, CodePointAt(text, i + units, nextUnits));
        // One entry per UTF-16 unit: the advance, kerning included, goes at the first unit of its
        // character, and the second unit of a pair keeps 0. Hundredths become tenths, rounding
        // half up.
        advances[size_t(i)] = (value + 5) / 10;
    }
    return advances;
}

QStringList CLogFont::GetSizeListItems() const
{
    QStringList items;
    // Scalable faces, and bitmap faces without known heights, offer the fixed list of point sizes;
    // other faces offer their allowed heights as points.
    if (IsScalable() || m_measured->allowedHeights.empty()) {
        static constexpr int kPoints[] = {2,  4,  6,  8,  9,  10, 11, 12,  14,  16,  18,  20,
                                          22, 24, 26, 28, 36, 48, 72, 108, 144, 192, 288, 432};
        for (int points : kPoints)
            items << QString::number(points);
    } else {
        for (int height : m_measured->allowedHeights)
            items << FormatPointSize(height);
    }
    return items;
}

void CLogFont::ReadFontControls(const CFontControlValues& values)
{
    // A style index outside 0..3 leaves weight and slant as they were.
    if (values.styleIndex >= 0 && values.styleIndex <= 3) {
        m_lf.lfWeight = (values.styleIndex & 2) ? 700 : 0;
        m_lf.lfItalic = (values.styleIndex & 1) ? 1 : 0;
    }
    // A size text without a number reads as 0 points, which SnapHeight lifts to the smallest
    // height it allows. The snap uses the heights of the face measured last, before any new face
    // set below.
    m_lf.lfHeight = SnapHeight(PointsToHeight(LeadingNumber(values.sizeText)));
    m_lf.lfUnderline = values.underline ? 1 : 0;
    m_lf.lfStrikeOut = values.strikeOut ? 1 : 0;
    if (values.faceSelected) {
        m_lf.lfFaceName = FitFaceName(values.faceText);
        SetFaceBytesFrom(values.faceData);
    }
    BuildMetrics();
}

// --- archive and export ---------------------------------------------------------------

void CLogFont::Serialize(CArchive& ar)
{
    // Store and load must keep the same order: five ints, eight bytes, then the face name.
    if (ar.IsStoring()) {
        ar << int(m_lf.lfHeight) << int(m_lf.lfWidth) << int(m_lf.lfEscapement)
           << int(m_lf.lfOrientation) << int(m_lf.lfWeight);
        ar << m_lf.lfItalic << m_lf.lfUnderline << m_lf.lfStrikeOut << m_lf.lfCharSet
           << m_lf.lfOutPrecision << m_lf.lfClipPrecision << m_lf.lfQuality
           << m_lf.lfPitchAndFamily;
        ar << m_lf.lfFaceName;
        return;
    }
    LogFontFields lf;
    lf.lfHeight = ar.ReadInt();
    lf.lfWidth = ar.ReadInt();
    lf.lfEscapement = ar.ReadInt();
    lf.lfOrientation = ar.ReadInt();
    lf.lfWeight = ar.ReadInt();
    ar >> lf.lfItalic >> lf.lfUnderline >> lf.lfStrikeOut >> lf.lfCharSet >> lf.lfOutPrecision >>
        lf.lfClipPrecision >> lf.lfQuality >> lf.lfPitchAndFamily;
    // A loaded record is cut and bounded before it is measured, so damaged values cannot reach the
    // device.
    lf.lfFaceName = FitFaceName(ar.ReadString());
    m_lf = BoundRecord(lf);
    BuildMetrics();
}

LogFontFields CLogFont::BoundRecord(const LogFontFields& lf)
{
    LogFontFields bounded = lf;
    const qint64 height = lf.lfHeight;
    // Height 0 becomes the default. Any other height has its size clamped to
    // kMinHeight..kMaxHeight with its sign kept, computed in 64 bits so the absolute value of the
    // most negative LONG cannot overflow.
    const qint64 size =
        height == 0 ? kDefaultHeight : std::clamp<qint64>(std::abs(height), kMinHeight, kMaxHeight);
    bounded.lfHeight = LONG(height < 0 ? -size : size);
    // Width is limited to kMaxWidthRatio times the height and never exceeds kMaxHeight. Angles are
    // reduced below a full turn of 3600 tenths, keeping their sign, and weight is kept to 0..1000.
    const qint64 widest = std::min<qint64>(kMaxHeight, size * kMaxWidthRatio);
    bounded.lfWidth = LONG(std::clamp<qint64>(lf.lfWidth, -widest, widest));
    bounded.lfEscapement = lf.lfEscapement % 3600;
    bounded.lfOrientation = lf.lfOrientation % 3600;
    bounded.lfWeight = std::clamp<LONG>(lf.lfWeight, 0, 1000);
    return bounded;
}

void CLogFont::WriteRawLogFont(CArchive& ar, const LogFontFields& lf)
{
    ar << int(lf.lfHeight) << int(lf.lfWidth) << int(lf.lfEscapement) << int(lf.lfOrientation)
       << int(lf.lfWeight);
    ar << lf.lfItalic << lf.lfUnderline << lf.lfStrikeOut << lf.lfCharSet << lf.lfOutPrecision
       << lf.lfClipPrecision << lf.lfQuality << lf.lfPitchAndFamily;
    // The raw layout has a fixed face field: the name in Windows-1252, cut to kMaxFaceLength bytes
    // and padded with NULs to one byte more, so it always ends in at least one NUL.
    QByteArray face = ToWindows1252(FitFaceName(lf.lfFaceName)).left(kMaxFaceLength);
    face.append(QByteArray(kMaxFaceLength + 1 - face.size(), '\0'));
    ar.Write(face.constData(), face.size());
}

LogFontFields CLogFont::ReadRawLogFont(CArchive& ar)
{
    LogFontFields lf;
    // The whole raw record is checked for before any field is read.
    ar.EnsureRemaining(LogFontFields::kRawSize);
    lf.lfHeight = ar.ReadInt();
    lf.lfWidth = ar.ReadInt();
    lf.lfEscapement = ar.ReadInt();
    lf.lfOrientation = ar.ReadInt();
    lf.lfWeight = ar.ReadInt();
    ar >> lf.lfItalic >> lf.lfUnderline >> lf.lfStrikeOut >> lf.lfCharSet >> lf.lfOutPrecision >>
        lf.lfClipPrecision >> lf.lfQuality >> lf.lfPitchAndFamily;
    const QByteArray face = ar.ReadBytes(kMaxFaceLength + 1);
    // The name ends at the first NUL, and is at most kMaxFaceLength bytes even when there is no
    // NUL.
    const qsizetype end = face.indexOf('\0');
    lf.lfFaceName = FromWindows1252(
        face.left(end < 0 ? kMaxFaceLength : std::min<qsizetype>(end, kMaxFaceLength)));
    return BoundRecord(lf);
}

void CLogFont::WriteXml(CTextExportFile& file) const
{
    file.WriteString(QStringLiteral("    <font>\n\n"));
    file.WriteString(ExportLine(8, "name", m_lf.lfFaceName));
    // The point size is written with one decimal, from the record's own height.
    file.WriteString(QStringLiteral("        <point-size=\"%1\"/>\n")
                         .arg(QString::number(HeightToPoints(), 'f', 1)));
    file.WriteString(ExportLine(8, "orientation", int(m_lf.lfOrientation)));
    file.WriteString(ExportLine(8, "weight", int(m_lf.lfWeight)));
    file.WriteString(ExportLine(8, "italic", int(m_lf.lfItalic)));
    file.WriteString(ExportLine(8, "underline", int(m_lf.lfUnderline)));
    file.WriteString(ExportLine(8, "strike-out", int(m_lf.lfStrikeOut)));
    file.WriteString(QStringLiteral("\n    </font>\n\n"));
}
