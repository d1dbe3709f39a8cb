/*
 * Finds, for a character the selected face lacks, the face Qt's text layout falls back to, with
 * the glyph and the design advance that face gives it. For hands out one finder per family, weight
 * and italic on each thread. Find lays the character out alone with an unhinted 100-pixel font and
 * takes the first run that holds a real glyph. It records that run's face once in a list that is
 * only appended to, so a face number Find returns stays valid, and it caches the answer per
 * character.
 */
#include "FontFallback.h"

#include <QFont>
#include <QGlyphRun>
#include <QTextLayout>
#include <QtEndian>

#include <algorithm>
#include <map>
#include <memory>

namespace {

// Enough for every character of a script, bounded for hostile text.
constexpr qsizetype kMaxKept = 65536;

double UnitsPerEmOf(const QRawFont& font)
{
    // The OpenType head table keeps unitsPerEm as a big-endian 16-bit value at byte 18, so a table
    // shorter than 20 bytes, or a zero there, gives 1000.
    const QByteArray head = font.fontTable("head");
    if (head.size() >= 20) {
        const int upem = qFromBigEndian<quint16>(head.constData() + 18);
        if (upem > 0)
            return upem;
    }
    return 1000;
}

} // namespace

CFontFallback& CFontFallback::For(const QString& family, int weight, bool italic)
{
    // Kept until the process ends, never destroyed: the fonts they hold
    // must not be released after the application object has taken the
    // font database with it.
    using Known = std::map<QString, std::unique_ptr<CFontFallback>>;
    // Allocated once per thread and never freed, so the returned reference outlives every caller;
    // threads never share a finder.
    thread_local Known* known = new Known;
    // Weights below zero share the key of weight 0: For("Sans", -1, true) and For("Sans", 0, true)
    // both key "Sans|0|1".
    const QString key =
        QStringLiteral("%1|%2|%3").arg(family).arg(std::max(weight, 0)).arg(italic ? 1 : 0);
    auto it = known->find(key);
    if (it == known->end())
        it = known->emplace(key, std::unique_ptr<CFontFallback>(
                                     new CFontFallback(family, weight, italic)))
                 .first;
    return *it->second;
}

CFontFallback::CFontFallback(const QString& family, int weight, bool italic)
    : m_family(family), m_weight(weight), m_italic(italic)
{
}

bool CFontFallback::Wanted(char32_t c)
{
    // C0 controls, DEL and C1 controls are refused (0x85 is refused, 0xA0 accepted), as are
    // surrogate values and anything past the Unicode range.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return false;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c <= 0x10FFFF;
}

char32_t CodePointAt(const QString& text, qsizetype i, qsizetype& units)
{
    const QChar c = text.at(i);
    // A high surrogate followed by a low one is one code point of two units; an unpaired surrogate
    // comes back as itself, one unit.
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    units = 1;
    return c.unicode();
}

QFont MeasuringFont(const QString& family, int weight, bool italic)
{
    QFont font(family);
    // A fixed size, with no hinting and no kerning, so advances are design values; a weight of 0
    // or below keeps the font's default weight.
    font.setPixelSize(100);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    font.setKerning(false);
    if (weight > 0)
        font.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    font.setItalic(italic);
    return font;
}

CFontFallback::Glyph CFontFallback::Find(char32_t c)
{
    const auto known = m_glyphs.constFind(c);
    if (known != m_glyphs.constEnd())
        return *known;

    Glyph glyph;
    if (Wanted(c)) {
        // The face the text layout takes for the character: the fonts the
        // configuration offers for this family and the character's script.
        const QFont font = MeasuringFont(m_family, m_weight, m_italic);
        const QString text = QString::fromUcs4(&c, 1);
        QTextLayout layout(text, font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = line.isValid() ? line.glyphRuns() : QList<QGlyphRun>();
        for (const QGlyphRun& run : runs) {
            const QRawFont raw = run.rawFont();
            // Glyph index 0 is the missing-glyph shape, so such a run, or one without a valid raw
            // font, is passed over for the next.
            if (!raw.isValid() || run.glyphIndexes().value(0) == 0)
                continue;
            const QString key = raw.familyName() + u'|' + raw.styleName();
            auto face = std::find_if(m_faces.begin(), m_faces.end(),
                                     [&key](const FallbackFace& f) { return f.key == key; });
            if (face == m_faces.end()) {
                FallbackFace added;
                added.key = key;
                added.design = raw;
                added.unitsPerEm = UnitsPerEmOf(raw);
                // Setting the pixel size to units per em makes the advances read below come out in
                // font units: a 2048-unit face is set to 2048 pixels.
                added.design.setPixelSize(added.unitsPerEm);
                face = m_faces.insert(m_faces.end(), added);
            }
            const QList<quint32> indexes = face->design.glyphIndexesForString(text);
            // The glyph is looked up again in the kept face; if that gives anything but one real
            // glyph, the next run is tried.
            if (indexes.size() != 1 || indexes.first() == 0)
                continue;
            const QList<QPointF> advances =
                face->design.advancesForGlyphIndexes(indexes, QRawFont::UseDesignMetrics);
            glyph.face = int(face - m_faces.begin());
            glyph.index = indexes.first();
            glyph.advance = advances.value(0).x();
            break;
        }
    }
    // Past kMaxKept characters, answers are still returned but no longer kept, so they are worked
    // out again on each call.
    if (m_glyphs.size() < kMaxKept)
        m_glyphs.insert(c, glyph);
    return glyph;
}
