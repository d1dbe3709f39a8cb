/*
 * Draws a price as a row of text parts: the primary and secondary amounts, their symbols and a
 * decimal separator, laid out by a price format that is looked up by name in the shared format
 * list. SplitPrice divides a price into units and hundredths, taken either from the sample kept in
 * m_units and m_hundredths or from data delivered during a run. The format's rules in ApplyFormat
 * then decide which parts show. Any change must be followed by RecalcLayout, which sizes the parts
 * from the primary amount's height, measures and justifies the row, aligns each part to the ink of
 * a "0", and then places the optional cross-out strokes. Serialize reads every value into locals
 * before any member changes.
 */
#include "PriceField.h"

#include "AppContext.h"
#include "DC.h"
#include "ElementDefaults.h"
#include "ElementList.h"
#include "Helpers.h"
#include "MessageBox.h"
#include "PriceFormat.h"
#include "PriceFormatList.h"
#include "PricePreferences.h"
#include "Rounding.h"
#include "TextExport.h"
#include "TypedAmount.h"
#include "UndoHistory.h"
#include "WaitCursor.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>

IMPLEMENT_PERSISTENT(CPriceField, CElement, 1)

namespace {

using P = CPriceFormat;

// Ink is measured on fonts of at most this height (tenths of a millimetre),
// this many distinct characters at a time.
constexpr int kMaxInkHeight = 600;
constexpr qsizetype kInkChunk = 16;

// Sums of widths and positions are kept in 64 bits and brought back into int range at the extremes
// rather than wrapping.
int ClampToInt(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

int ClampToInt(double value)
{
    // The negated comparisons send a NaN to INT_MIN, along with values below the range.
    if (!(value > double(INT_MIN)))
        return INT_MIN;
    if (!(value < double(INT_MAX)))
        return INT_MAX;
    return static_cast<int>(value);
}

CPoint SnapPoint(int x, int y)
{
    const CSnapSeam* snap = App().snap;
    // Without a snap seam installed, the point is used as given.
    return snap ? snap->SnapPoint(x, y) : CPoint(x, y);
}

int Normalized(int degrees)
{
    // The angle is widened before the remainder so any int works: -90 gives 270 and 450 gives 90.
    return int((qint64(degrees) % 360 + 360) % 360);
}

// The smallest rectangle around the rectangle's corners turned clockwise by
// the angle about the centre.
CRect TurnedBounds(const CRect& r, CPoint centre, int degrees)
{
    CPoint corners[4] = {
        {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    // The bounds start inverted so that the first turned corner sets all four sides.
    CRect bounds(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (CPoint& p : corners) {
        RotatePoint(p, centre.x, centre.y, degrees);
        bounds.left = std::min(bounds.left, p.x);
        bounds.top = std::min(bounds.top, p.y);
        bounds.right = std::max(bounds.right, p.x);
        bounds.bottom = std::max(bounds.bottom, p.y);
    }
    return bounds;
}

// A height scaled by a format ratio: the product plus 0.5, truncated.
int ScaledHeight(int height, double ratio)
{
    // A height of 400 with a ratio of 0.6 gives 240.5, cut to 240; the result is never below 1.
    return std::max(ClampToInt(height * ratio + 0.5), 1);
}

// The ink rows of a text in its part's font, drawn upright: top and bottom
// (inclusive), both 0 when nothing could be measured.
struct CInk
{
    int top = 0;
    int bottom = 0;
    int Height() const { return bottom - top + 1; }
};

CInk InkOf(const CTextBase& part, const QString& text)
{
    if (text.isEmpty())
        return {};
    // Which rows hold ink depends neither on the order of the characters
    // nor on repeats: each distinct character is measured once, a few at a
    // time, and a large font on a smaller copy, so that measuring stays
    // small whatever the text and the size.
    QString distinct;
    for (QChar c : text) {
        if (!distinct.contains(c))
            distinct += c;
    }
    const int height = part.GetFont().GetHeight();
    const CTextBase* measured = &part;
    std::optional<CTextBase> smaller;
    double scale = 1.0;
    if (height > kMaxInkHeight) {
        smaller.emplace(part);
        smaller->SetHeight(kMaxInkHeight);
        // A font 1200 high is measured at 600; if the copy reports 600, the scale is 2 and the
        // measured rows are doubled.
        scale = double(height) / std::max(smaller->GetFont().GetHeight(), 1);
        measured = &*smaller;
    }
    int top = INT_MAX;
    int bottom = INT_MIN;
    for (qsizetype at = 0; at < distinct.size(); at += kInkChunk) {
        const QString chunk = distinct.mid(at, kInkChunk);
        CRect r;
        // A chunk that cannot be measured adds nothing to the rows.
        if (!measured->MeasureText(r, &chunk))
            continue;
        top = std::min(top, r.top);
        bottom = std::max(bottom, r.bottom);
    }
    // When nothing was measured, top stays above bottom and the zero ink is returned.
    if (top > bottom)
        return {};
    return {ClampToInt(top * scale), ClampToInt(bottom * scale)};
}

} // namespace

// --- construction ------------------------------------------------------------

CPriceField::CPriceField()
{
    // A new price takes its fonts, colours, cross-out line and format from the current
    // preferences, and each part gets a font of its own.
    const CPricePreferences& d = CPricePreferences::Current();
    for (int i = 0; i < kPartCount; ++i) {
        const CLogFont font(CLogFont::BoundRecord(d.partFonts[size_t(i)]));
        m_parts[size_t(i)].CreateOwnFont(&font);
        m_parts[size_t(i)].SetColour(d.textColour);
    }
    m_colouredBackground = d.colouredBackground;
    m_backgroundColour = d.backgroundColour;
    // Values from the preferences are held to the ranges used elsewhere: pattern 0 to 2, end style
    // 0 to 3, and a thickness that is not negative.
    m_crossOutPattern = std::clamp(d.crossOutPattern, 0, 2);
    for (CLine& stroke : m_strokes) {
        stroke.m_colour = d.crossOutColour;
        stroke.m_thickness = std::max(d.crossOutThickness, 0);
        stroke.m_endStyle = std::clamp(d.crossOutEndStyle, 0, 3);
    }
    const CPriceFormatList& formats = ThePriceFormatList();
    // A preferred format that is no longer in the list gives way to the standard one.
    m_formatName = formats.FindFormat(d.format) ? d.format : CPriceFormatList::StandardFormatName();
    // The sample amounts go into the parts first, so that ApplyFormat and the layout work on them.
    ShowSampleAmounts();
    ApplyFormat();
    RecalcLayout(nullptr);
}

CPriceField::~CPriceField() = default;

CElement* CopyPriceElement(const CElement& element)
{
    // Any other kind of element gives nullptr; a price is copied whole through the copy
    // constructor.
    if (!element.IsKindOf(RUNTIME_CLASS(CPriceField)))
        return nullptr;
    return new CPriceField(static_cast<const CPriceField&>(element));
}

void RegisterPriceElement()
{
    RegisterElementCopy(TYPE_PRICE, &CopyPriceElement);
    // The format list asks through this hook whether any price on the element list uses a format.
    // A price whose named format is gone compares under the standard format's name, because
    // GetFormat falls back to it.
    CPriceFormatList::s_isFormatUsed = [](const QString& name) {
        const CElementList& elements = TheElementList();
        for (int i = 0; i < elements.GetCount(); ++i) {
            const auto* price = dynamic_cast<const CPriceField*>(elements.GetAt(i));
            if (price && price->GetFormat().m_name == name)
                return true;
        }
        return false;
    };
}

// --- the format ----------------------------------------------------------------

const CPriceFormat& CPriceField::GetFormat() const
{
    // A working format, when one is set, takes precedence over the name; a name not in the list
    // gives the standard format.
    if (m_workingFormat)
        return *m_workingFormat;
    const CPriceFormatList& formats = ThePriceFormatList();
    if (const CPriceFormat* format = formats.FindFormat(m_formatName))
        return *format;
    return *formats.GetStandardFormat();
}

void CPriceField::SetFormat(CView* view, const CPriceFormat* format)
{
    Invalidate(view, TRUE);
    m_formatName = format ? format->m_name : CPriceFormatList::StandardFormatName();
    ApplyFormat();
    RecalcLayout(view);
}

QString CPriceField::DecimalSeparator() const
{
    const QString separator = GetFormat().GetPartText(P::PART_DECIMAL_SEPARATOR);
    // An empty separator in the format falls back to the locale's monetary decimal separator.
    return separator.isEmpty() ? GetLocaleString(LOCALE_SMONDECIMALSEP) : separator;
}

// --- splitting and the format rules ---------------------------------------------

QString CPriceField::DigitsOf(const QString& text)
{
    QString digits;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return digits;
}

// Empty text, "000" and text with no digits all read as zero.
bool CPriceField::ReadsAsZero(const QString& text)
{
    for (QChar c : text) {
        if (c >= u'1' && c <= u'9')
            return false;
    }
    return true;
}

bool CPriceField::SplitPrice(const QString& text, const QString& separator, QString& units,
                             QString& hundredths)
{
    units.clear();
    hundredths.clear();
    // A price typed as a person writes one, in a point or a comma format:
    // split where its own decimal separator stands, whichever character it
    // is ("9,99" where the format writes "9.99").
    const QString decimal =
        separator.isEmpty() ? GetLocaleString(LOCALE_SMONDECIMALSEP) : separator;
    // This first way applies only to a point or comma separator. It returns true only when
    // ReadTypedAmount finds a whole amount that is not negative and has no exponent.
    if (decimal == QLatin1String(".") || decimal == QLatin1String(",")) {
        const CAmountReading reading{decimal, decimal == QLatin1String(".") ? QStringLiteral(",")
                                                                            : QStringLiteral(".")};
        const CTypedAmount amount = ReadTypedAmount(text, reading);
        const QString& kept = amount.kept;
        if (amount.found && amount.whole && !kept.startsWith(u'-') && !kept.contains(u'e')) {
            const qsizetype point = kept.indexOf(u'.');
            // Units are cut to kMaxUnitsDigits, a third decimal is dropped and a single decimal is
            // padded, so a kept "12.5" gives "12" and "50".
            units = kept.left(point < 0 ? kept.size() : point).left(kMaxUnitsDigits);
            if (point >= 0)
                hundredths = kept.mid(point + 1, 2);
            if (hundredths.size() == 1)
                hundredths += u'0';
            return true;
        }
    }
    // Otherwise the text is split at the format's separator, else at the locale's, else at a point
    // as files keep one.
    qsizetype split = -1;
    if (!separator.isEmpty())
        split = text.indexOf(separator);
    if (split < 0) {
        const QString system = GetLocaleString(LOCALE_SMONDECIMALSEP);
        if (!system.isEmpty())
            split = text.indexOf(system);
    }
    if (split < 0) {
        // A price as files keep it: a point before the last one or two
        // digits, not a thousands point.
        const qsizetype point = text.lastIndexOf(u'.');
        const qsizetype after = text.size() - point - 1;
        const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
        // "12.5" and "12.50" split at the point, but "1.234" has three digits after the point and
        // is read as units 1234.
        if (point >= 0 && (after == 1 || after == 2) && digit(text[point + 1]) &&
            digit(text.back()))
            split = point;
    }
    // When no separator is found, every digit is a unit and the hundredths stay empty.
    if (split < 0)
        split = text.size();
    // Only digits are taken on each side, so "EUR 2" gives units "2".
    for (qsizetype i = 0; i < split && units.size() < kMaxUnitsDigits; ++i) {
        if (text[i] >= u'0' && text[i] <= u'9')
            units += text[i];
    }
    for (qsizetype i = split; i < text.size() && hundredths.size() < 2; ++i) {
        if (text[i] >= u'0' && text[i] <= u'9')
            hundredths += text[i];
    }
    if (hundredths.size() == 1)
        hundredths += u'0';
    // This path returns false even when it found digits, which SetDataText uses to refuse typed
    // text.
    return false;
}

bool CPriceField::SplitPrice(const QString& text, QString& units, QString& hundredths) const
{
    return SplitPrice(text, GetFormat().GetPartText(P::PART_DECIMAL_SEPARATOR), units, hundredths);
}

void CPriceField::ApplyFormat()
{
    const CPriceFormat& format = GetFormat();
    CTextBase& secondary = m_parts[P::PART_SECONDARY_AMOUNT];
    const auto zero = [&secondary] { return ReadsAsZero(secondary.GetText()); };
    // A format that never shows the secondary amount empties it.
    if (format.m_secondaryNeverShow)
        secondary.SetText(QString());
    else if (zero() && secondary.GetText().isEmpty())
        secondary.SetText(QStringLiteral("00"));
    if (format.m_secondaryAlwaysShow && secondary.GetText().isEmpty())
        secondary.SetText(QStringLiteral("00"));
    // A zero secondary, including a "00" just filled in, is dropped here unless the format shows
    // zero secondaries.
    if (zero() && !format.m_showZeroSecondary) {
        secondary.SetText(QString());
        return;
    }
    if (format.m_showZeroSecondary && zero() && secondary.GetText().isEmpty() &&
        !format.m_secondaryNeverShow)
        secondary.SetText(QStringLiteral("00"));
}

void CPriceField::ShowSampleAmounts()
{
    // The sample amounts replace whatever amounts the parts hold, delivered data included.
    m_parts[P::PART_PRIMARY_AMOUNT].SetText(m_units);
    m_parts[P::PART_SECONDARY_AMOUNT].SetText(m_hundredths);
}

// --- layout ----------------------------------------------------------------------

void CPriceField::SizeParts()
{
    const CPriceFormat& format = GetFormat();
    std::array<CTextBase, kPartCount>& part = m_parts;
    // Every other part's height is derived from the primary amount's height h and the format's
    // ratio for that part.
    const int h = m_parts[P::PART_PRIMARY_AMOUNT].GetFont().GetHeight();
    const auto sized = [&](int index, const QString& text, double ratio) {
        part[size_t(index)].SetText(text);
        part[size_t(index)].SetHeight(ScaledHeight(h, ratio));
    };
    const QString symbol = format.GetPartText(P::PART_PRIMARY_SYMBOL);
    const QString separator = format.GetPartText(P::PART_DECIMAL_SEPARATOR);
    const QString secondarySymbol = format.GetPartText(P::PART_SECONDARY_SYMBOL);
    CTextBase& secondary = part[P::PART_SECONDARY_AMOUNT];

    // There are three cases: units that are not zero; a zero price with a secondary symbol, shown
    // as its hundredths and that symbol; and a zero price without one.
    if (!ReadsAsZero(part[P::PART_PRIMARY_AMOUNT].GetText())) {
        sized(P::PART_PRIMARY_SYMBOL, symbol, format.GetPartRatio(P::PART_PRIMARY_SYMBOL));
        GroupUnits();
        if (!secondary.GetText().isEmpty()) {
            sized(P::PART_DECIMAL_SEPARATOR, separator,
                  format.GetPartRatio(P::PART_DECIMAL_SEPARATOR));
            // The secondary amount keeps its text and is only resized; the primary amount keeps
            // height h.
            secondary.SetHeight(ScaledHeight(h, format.GetPartRatio(P::PART_SECONDARY_AMOUNT)));
        } else {
            part[P::PART_DECIMAL_SEPARATOR].SetText(QString());
        }
        part[P::PART_SECONDARY_SYMBOL].SetText(QString());
        return;
    }

    if (!secondarySymbol.isEmpty()) {
        // A price below one unit shown in the secondary unit: 99 and its symbol.
        sized(P::PART_SECONDARY_SYMBOL, secondarySymbol,
              format.GetPartRatio(P::PART_SECONDARY_SYMBOL));
        if (secondary.GetText().isEmpty())
            secondary.SetText(QStringLiteral("0"));
        // Parts 0 to 2 are emptied, leaving the secondary amount and its symbol.
        for (int index : {0, 1, 2})
            part[size_t(index)].SetText(QString());
        // A secondary of "05" is shown as "5"; a zero such as "00" keeps its text.
        if (!ReadsAsZero(secondary.GetText()))
            secondary.StripLeadingZeros();
        if (!secondary.GetText().isEmpty())
            secondary.SetHeight(h);
        return;
    }

    // Without a secondary symbol, a zero price shows "0" and the primary symbol only when the
    // format shows the primary amount.
    if (format.m_showPrimaryAmount) {
        sized(P::PART_PRIMARY_SYMBOL, symbol, format.GetPartRatio(P::PART_PRIMARY_SYMBOL));
        part[P::PART_PRIMARY_AMOUNT].SetText(QStringLiteral("0"));
    } else {
        part[P::PART_PRIMARY_SYMBOL].SetText(QString());
        part[P::PART_PRIMARY_AMOUNT].SetText(QString());
    }
    part[P::PART_SECONDARY_SYMBOL].SetText(QString());
    if (!secondary.GetText().isEmpty()) {
        if (format.m_showPrimaryAmount) {
            sized(P::PART_DECIMAL_SEPARATOR, separator,
                  format.GetPartRatio(P::PART_DECIMAL_SEPARATOR));
            secondary.SetHeight(ScaledHeight(h, format.GetPartRatio(P::PART_SECONDARY_AMOUNT)));
        } else {
            // With no primary amount, the separator and the hundredths are drawn at full height,
            // as in ".50".
            sized(P::PART_DECIMAL_SEPARATOR, separator, 1.0);
            secondary.SetHeight(h);
        }
    } else {
        part[P::PART_DECIMAL_SEPARATOR].SetText(QString());
    }
}

void CPriceField::GroupUnits()
{
    CTextBase& units = m_parts[P::PART_PRIMARY_AMOUNT];
    const QString digits = DigitsOf(units.GetText());
    const QString separator = GetFormat().m_thousandsSeparator;
    if (separator.isEmpty()) {
        units.SetText(digits);
        return;
    }
    QString grouped;
    // first is the size of the leading group. "1234567" gives first 1 and "1,234,567"; "123456"
    // gives first 3 and "123,456". Non-digits are dropped even when there is no separator.
    const qsizetype first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (i - first) % 3 == 0)
            grouped += separator;
        grouped += digits[i];
    }
    units.SetText(grouped);
}

void CPriceField::MeasureLayout()
{
    qint64 width = 0;
    // The part widths are summed, then divided by ten and rounded half up: a total of 1235 gives
    // 124. The height is that of the primary amount.
    for (const CTextBase& part : m_parts)
        width += part.GetTextWidth();
    const int h = m_parts[P::PART_PRIMARY_AMOUNT].GetFont().GetHeight();
    m_layoutRect =
        CRect(m_position.x, m_position.y, ClampToInt(qint64(m_position.x) + (width + 5) / 10),
              ClampToInt(qint64(m_position.y) + h));
}

CRect CPriceField::GetPlacedFormatRect() const
{
    // The format rectangle's size, placed at the element's position.
    return CRect(m_position.x, m_position.y,
                 ClampToInt(qint64(m_position.x) + m_formatRect.Width()),
                 ClampToInt(qint64(m_position.y) + m_formatRect.Height()));
}

void CPriceField::JustifyLayout()
{
    CRect w = GetPlacedFormatRect();
    const int width = m_layoutRect.Width();
    const int height = m_layoutRect.Height();
    // Without copy fit, centring widens or narrows w by d on each side to the layout's width about
    // the same centre and moves the layout to w's left, so the offset below comes to 0 or 1. Right
    // justification moves the layout so its right edge meets the format's, and the offset below is
    // then 0.
    if (!m_copyFit) {
        if (m_horzJustify == 1) {
            const int d = (width - w.Width()) / 2;
            w.left -= d;
            w.right += d;
            m_layoutRect.OffsetRect(w.left - m_layoutRect.left, 0);
        } else if (m_horzJustify == 2) {
            w.left = w.right - width;
            m_layoutRect.OffsetRect(w.left - m_layoutRect.left, 0);
        }
    }
    // Under copy fit the layout still starts at the position, so this offset centres it: a format
    // 1000 wide and a layout 600 wide move by (400 + 1) * 0.5, cut to 200.
    if (m_horzJustify == 1)
        m_layoutRect.OffsetRect(ClampToInt((double(w.Width()) - width + 1.0) * 0.5), 0);
    else if (m_horzJustify == 2)
        m_layoutRect.OffsetRect(w.Width() - width, 0);
    // Vertical justification applies only under copy fit.
    if (m_copyFit) {
        if (m_vertJustify == 1)
            m_layoutRect.OffsetRect(0, ClampToInt((double(w.Height()) - height + 1.0) * 0.5));
        else if (m_vertJustify == 2)
            m_layoutRect.OffsetRect(0, w.Height() - height);
    }
}

namespace {

// What the ink of a text depends on: the font as drawn, its height and the
// text's width in it (which follows the metrics in use), and the text.
struct CInkKey
{
    int height, width, weight, style, quality, fontHeight, textWidth;
    QString face, text;
    bool operator==(const CInkKey&) const = default;
};

size_t qHash(const CInkKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.height, key.width, key.weight, key.style, key.quality,
                      key.fontHeight, key.textWidth, key.face, key.text);
}

} // namespace

std::pair<int, int> CPriceField::InkRows(const CTextBase& part, const QString& text) const
{
    // One table for every price: a copy, a pasted or duplicated price and
    // the next label of a run find what was measured for another, and a run
    // of labels changes the amounts, not the fonts.
    thread_local QHash<CInkKey, std::pair<int, int>> inkRows;
    const CLogFont& font = part.GetFont();
    const LogFontFields f = font.GetDrawingFont();
    // Italic, underline, strike-out and character set share one int, and quality and
    // pitch-and-family share another.
    CInkKey key{f.lfHeight,
                f.lfWidth,
                f.lfWeight,
                int(f.lfItalic) | int(f.lfUnderline) << 1 | int(f.lfStrikeOut) << 2 |
                    int(f.lfCharSet) << 8,
                int(f.lfQuality) | int(f.lfPitchAndFamily) << 8,
                font.GetHeight(),
                font.GetTextWidth(text),
                f.lfFaceName,
                text};
    // A miss is measured with InkOf and counted in s_inkMeasured. The table is emptied whole once
    // it holds 512 entries, so its size stays bounded.
    if (const auto found = inkRows.constFind(key); found != inkRows.cend())
        return *found;
    const CInk ink = InkOf(part, text);
    ++s_inkMeasured;
    // A few hundred fonts and texts are plenty for any sign.
    if (inkRows.size() >= 512)
        inkRows.clear();
    return inkRows[std::move(key)] = {ink.top, ink.bottom};
}

void CPriceField::PlaceParts()
{
    const CPriceFormat& format = GetFormat();
    const bool after = format.m_symbolAfterAmount != 0;
    // The order the parts follow each other in.
    const int order[kPartCount] = {after ? 1 : 0, after ? 2 : 1, after ? 3 : 2, after ? 0 : 3, 4};
    std::array<qint64, kPartCount> offset{};
    qint64 sum = 0;
    for (int index : order) {
        offset[size_t(index)] = sum;
        // The secondary symbol follows the amounts, never the trailing symbol.
        if (!(after && index == P::PART_PRIMARY_SYMBOL))
            sum += m_parts[size_t(index)].GetTextWidth();
    }
    // The trailing symbol adds no width to the sum and takes the secondary symbol's place,
    // straight after the hundredths.
    if (after)
        offset[P::PART_PRIMARY_SYMBOL] = offset[P::PART_SECONDARY_SYMBOL];

    const CTextBase& primary = m_parts[P::PART_PRIMARY_AMOUNT];
    const QString zero = QStringLiteral("0");
    const auto inkOf = [this](const CTextBase& part, const QString& text) {
        const auto [top, bottom] = InkRows(part, text);
        return CInk{top, bottom};
    };
    // The ink of a "0" in the primary amount is the reference that the other parts are aligned to.
    const CInk reference = inkOf(primary, zero);
    const int referenceAscent = primary.GetFont().GetTextMetrics().tmAscent;
    for (int i = 0; i < kPartCount; ++i) {
        CTextBase& part = m_parts[size_t(i)];
        // Offsets are in the same tenths as the widths and are rounded the same way.
        const int x = ClampToInt(qint64(m_layoutRect.left) + (offset[size_t(i)] + 5) / 10);
        int y = m_layoutRect.top;
        if (i != P::PART_PRIMARY_AMOUNT && !part.GetText().isEmpty()) {
            const bool symbol = i == P::PART_PRIMARY_SYMBOL || i == P::PART_SECONDARY_SYMBOL;
            // Symbols align by the ink of their own text; the separator and the hundredths align
            // by a "0" in their own font, so they sit as that font's digits would.
            const CInk ink = inkOf(part, symbol ? part.GetText() : zero);
            switch (format.GetPartAlignment(i)) {
            case P::ALIGN_TOP:
                // With reference ink from 20 to 300 and a smaller "0" inked from 10 to 150, top
                // alignment adds 10, bottom alignment adds 150, and centring adds 10 + (281 - 141)
                // / 2 = 80.
                y += reference.top - ink.top;
                break;
            case P::ALIGN_CENTRE:
                y += reference.top - ink.top + (reference.Height() - ink.Height()) / 2;
                break;
            case P::ALIGN_BOTTOM:
                y += reference.bottom - ink.bottom;
                break;
            default:
                // Any other alignment lines up the baselines by the difference in ascent.
                y += referenceAscent - part.GetFont().GetTextMetrics().tmAscent;
                break;
            }
        }
        CPoint origin(x, y);
        // Origins are laid out upright and then turned about the position.
        if (m_angle != 0)
            RotatePoint(origin, m_position.x, m_position.y, m_angle);
        part.SetOrigin(origin.x, origin.y);
    }
}

void CPriceField::PlaceStrokes()
{
    if (!m_crossOut)
        return;
    const int half = m_strokes[0].m_thickness / 2;
    CRect r = m_layoutRect;
    // The rectangle is inset by half the thickness so that a thick stroke's ends stay within the
    // layout; the corners are then turned with the price.
    r.InflateRect(-half, -half, -half, -half);
    CPoint corners[4] = {
        {r.left, r.bottom}, {r.right, r.top}, {r.left, r.top}, {r.right, r.bottom}};
    for (CPoint& p : corners)
        RotatePoint(p, m_position.x, m_position.y, m_angle);
    // The first stroke rises from the bottom-left, the second falls from
    // the top-left.
    m_strokes[0].SetPoints(nullptr, corners[0], corners[1]);
    m_strokes[1].SetPoints(nullptr, corners[2], corners[3]);
}

void CPriceField::RecalcLayout(CView* view)
{
    // The order matters: parts are sized before they are measured, justified before they are
    // placed, and the strokes follow the final layout.
    CWaitCursor wait;
    Invalidate(view, TRUE);
    SizeParts();
    MeasureLayout();
    if (m_copyFit) {
        const CRect format = GetPlacedFormatRect();
        const int width = m_layoutRect.Width();
        const int height = m_layoutRect.Height();
        // An empty layout or format rectangle leaves the sizes as they are.
        if (width > 0 && height > 0 && format.Width() > 0 && format.Height() > 0) {
            // Copy fit scales the primary amount by the smaller ratio, then sizes again because
            // the other parts follow it: a 2000 by 500 format and a 1000 by 400 layout give min(2,
            // 1.25) = 1.25.
            const double factor =
                std::min(double(format.Width()) / width, double(format.Height()) / height);
            CTextBase& primary = m_parts[P::PART_PRIMARY_AMOUNT];
            primary.SetHeight(ClampToInt(primary.GetFont().GetHeight() * factor));
            SizeParts();
            MeasureLayout();
        }
    }
    JustifyLayout();
    PlaceParts();
    PlaceStrokes();
    UpdateRects(view);
    Invalidate(view, FALSE);
}

void CPriceField::RecalcPosition(CView* view)
{
    CRect r = m_layoutRect;
    // With copy fit or horizontal justification, the format rectangle is part of the bounds.
    if (m_copyFit || m_horzJustify != 0)
        r = CRect::Union(r, GetPlacedFormatRect());
    r.NormalizeRect();
    // The orientation is the angle cut down to a quarter turn: 135 gives 90.
    m_orientation = m_angle / 90 * 90;
    if (m_angle != 0)
        r = TurnedBounds(r, m_position, m_angle);
    m_bounds = r;
    if (m_crossOut) {
        for (CLine& stroke : m_strokes)
            stroke.RecalcPosition(view);
    }
}

CRect CPriceField::GetPrintedRect() const
{
    // A price fed by data that holds no amount prints nothing.
    if (m_dataSource != SOURCE_FIXED && IsEmpty())
        return CRect();
    CRect r = m_layoutRect;
    r.NormalizeRect();
    return m_angle != 0 ? TurnedBounds(r, m_position, m_angle) : r;
}

BOOL CPriceField::HasUniformTypeface() const
{
    const CLogFont& first = m_parts[0].GetFont();
    for (int i = 1; i < kPartCount; ++i) {
        const CLogFont& font = m_parts[size_t(i)].GetFont();
        // Face names compare without regard to case; the style index must match exactly.
        if (font.GetFaceName().compare(first.GetFaceName(), Qt::CaseInsensitive) != 0 ||
            font.GetStyleIndex() != first.GetStyleIndex())
            return FALSE;
    }
    return TRUE;
}

// --- drawing -------------------------------------------------------------------

void CPriceField::DrawBackground(CDC* dc) const
{
    CPoint corners[4] = {{m_layoutRect.left, m_layoutRect.top},
                         {m_layoutRect.right, m_layoutRect.top},
                         {m_layoutRect.right, m_layoutRect.bottom},
                         {m_layoutRect.left, m_layoutRect.bottom}};
    for (CPoint& p : corners)
        RotatePoint(p, m_position.x, m_position.y, m_angle);
    // The device context's state is saved and restored so that the background pen and brush do not
    // stay selected.
    const int saved = dc->SaveDC();
    dc->SelectPen(CPen(PS_SOLID, 0, m_backgroundColour));
    dc->SelectBrush(CBrush::Solid(m_backgroundColour));
    dc->Polygon(corners, 4);
    dc->RestoreDC(saved);
}

void CPriceField::Draw(CDC* dc, const CRect& clip)
{
    if (!IsVisibleIn(dc, clip))
        return;
    if (IsTracking(dc)) {
        DrawTracker(dc);
        return;
    }
    // A data-fed price with no amount draws only its tracker, matching the empty rectangle from
    // GetPrintedRect.
    if (m_dataSource != SOURCE_FIXED && IsEmpty()) {
        DrawTracker(dc);
        return;
    }
    if (m_colouredBackground)
        DrawBackground(dc);
    for (const CTextBase& part : m_parts)
        part.Draw(dc);
    if (m_crossOut) {
        // The downward pattern skips the rising stroke and the upward pattern skips the falling
        // one; the remaining pattern draws both.
        if (m_crossOutPattern != CROSS_OUT_DOWNWARD)
            m_strokes[0].Draw(dc, clip);
        if (m_crossOutPattern != CROSS_OUT_UPWARD)
            m_strokes[1].Draw(dc, clip);
    }
    DrawTracker(dc);
}

// --- creation, moving, resizing and turning ----------------------------------------

void CPriceField::BeginCreate(CView* view, int x, int y)
{
    m_position = SnapPoint(x, y);
    // The symbol goes in before the first layout, so the new price has a size while it is being
    // placed.
    m_parts[P::PART_PRIMARY_SYMBOL].SetText(GetFormat().GetPartText(P::PART_PRIMARY_SYMBOL));
    RecalcLayout(view);
}

BOOL CPriceField::KeepsAspectRatio() const
{
    // Only a data-fed price that fits its copy may be stretched freely.
    return (m_dataSource != SOURCE_FIXED && m_copyFit) ? FALSE : TRUE;
}

BOOL CPriceField::IsHandleEnabled(int handle) const
{
    switch (handle) {
    case HANDLE_TOP_LEFT:
    case HANDLE_TOP_RIGHT:
    case HANDLE_BOTTOM_RIGHT:
    case HANDLE_BOTTOM_LEFT:
        return TRUE;
    default:
        break;
    }
    // Side handles are all on under copy fit. With justification, only the two along the price's
    // reading direction are on, and only at quarter turns; otherwise none are.
    if (m_copyFit)
        return TRUE;
    if (m_horzJustify == 0)
        return FALSE;
    if (m_angle == 0 || m_angle == 180)
        return handle == HANDLE_RIGHT || handle == HANDLE_LEFT;
    if (m_angle == 90 || m_angle == 270)
        return handle == HANDLE_TOP || handle == HANDLE_BOTTOM;
    return FALSE;
}

void CPriceField::ApplyTrackRect(CView* view)
{
    CRect track = m_trackRect;
    CRect start = m_startRect;
    track.NormalizeRect();
    start.NormalizeRect();
    // An unchanged or empty start rectangle changes nothing.
    if (track == start || start.Width() == 0 || start.Height() == 0)
        return;
    // A start 100 wide dragged to 150 gives sx = 1.5, so a position 40 from the old left lands 60
    // from the new left.
    const double sx = double(track.Width()) / start.Width();
    const double sy = double(track.Height()) / start.Height();
    // The position keeps its place in the bounds.
    m_position = CPoint(RoundHalfAway((m_position.x - start.left) * sx) + track.left,
                        RoundHalfAway((m_position.y - start.top) * sy) + track.top);
    // On its side the price's width runs along y, so the two factors are swapped.
    const bool sideways = m_angle == 90 || m_angle == 270;
    const double fx = sideways ? sy : sx;
    const double fy = sideways ? sx : sy;
    if (fx != 1.0 || fy != 1.0) {
        const int width = ClampToInt(m_formatRect.Width() * fx + 0.5);
        const int height = ClampToInt(m_formatRect.Height() * fy + 0.5);
        m_formatRect = CRect(m_position.x, m_position.y, ClampToInt(qint64(m_position.x) + width),
                             ClampToInt(qint64(m_position.y) + height));
        // Without copy fit the fonts are scaled by the height factor; under copy fit RecalcLayout
        // refits them to the new rectangle.
        if (!m_copyFit) {
            for (CTextBase& part : m_parts)
                part.SetHeight(ClampToInt(part.GetFont().GetHeight() * fy + 0.5));
        }
    }
    RecalcLayout(view);
}

void CPriceField::SetAngle(CView* view, int degrees)
{
    Invalidate(view, TRUE);
    // Each part turns with the element before the layout is rebuilt.
    m_angle = Normalized(degrees);
    for (CTextBase& part : m_parts)
        part.SetRotation(m_angle);
    RecalcLayout(view);
}

void CPriceField::Rotate(CView* view)
{
    // A turn to the left is negative: it rounds as a turn to the right does.
    const double step = App().general.rotationAngle * 57.29577951307855;
    SetAngle(view, m_angle + RoundHalfAway(step));
}

void CPriceField::RotateAbout(CView* view, CPoint centre)
{
    // The position moves about the centre by the same angle in radians, and then the price turns.
    RotatePointRadians(m_position, centre.x, centre.y, App().general.rotationAngle);
    Rotate(view);
}

void CPriceField::SetBounds(CView* view, const CRect& bounds)
{
    CRect r = bounds;
    r.NormalizeRect();
    // Setting bounds switches copy fit on and cuts the angle to a quarter turn, so 100 becomes 90.
    m_copyFit = TRUE;
    m_formatRect = r;
    m_angle = m_angle / 90 * 90;
    for (CTextBase& part : m_parts)
        part.SetRotation(m_angle);
    // The position is the corner that QuarterTurnCorner picks for the angle.
    m_position = QuarterTurnCorner(r, m_angle);
    // On its side the price is laid out in its own axes.
    if (m_angle == 90 || m_angle == 270)
        m_formatRect = CRect(r.left, r.top, r.left + r.Height(), r.top + r.Width());
    RecalcLayout(view);
}

// --- element queries -------------------------------------------------------------

int CPriceField::GetTypeCode() const
{
    return TYPE_PRICE;
}

QString CPriceField::GetTypeName() const
{
    return QStringLiteral("Price");
}

int CPriceField::GetProgressWeight() const
{
    return 8;
}

QString CPriceField::GetText() const
{
    return PriceText(DecimalSeparator());
}

QString CPriceField::PriceText(const QString& separator) const
{
    // Grouping separators and other non-digits are dropped, and empty units read as "0". A
    // one-digit secondary, as StripLeadingZeros leaves "05", is padded back: "5" gives "05".
    QString units = DigitsOf(m_parts[P::PART_PRIMARY_AMOUNT].GetText());
    if (units.isEmpty())
        units = QStringLiteral("0");
    const QString hundredths = m_parts[P::PART_SECONDARY_AMOUNT].GetText();
    QString text = units + separator;
    if (hundredths.isEmpty())
        text += QStringLiteral("00");
    else if (hundredths.size() == 1)
        text += u'0' + hundredths;
    else
        text += hundredths;
    return text;
}

QString CPriceField::GetSampleData() const
{
    // Without sample hundredths the sample is the units alone; a single digit is padded, so "7"
    // gives "07".
    QString text = DigitsOf(m_units);
    if (text.isEmpty())
        text = QStringLiteral("0");
    if (!m_hundredths.isEmpty()) {
        text += DecimalSeparator();
        if (m_hundredths.size() == 1)
            text += u'0';
        text += m_hundredths;
    }
    return text;
}

QString CPriceField::GetEnteredData() const
{
    return GetText();
}

QString CPriceField::GetStoredData() const
{
    // With a point, which SplitPrice takes whatever the user's separator.
    return PriceText(QStringLiteral("."));
}

QString CPriceField::StoredToShown(const QString& stored) const
{
    QString units;
    QString hundredths;
    SplitPrice(stored, units, hundredths);
    // Text with no digits comes back as it is; "12.5" is shown as "12", the separator and "50".
    if (units.isEmpty() && hundredths.isEmpty())
        return stored;
    // As GetText writes the price once it holds the stored one.
    return (units.isEmpty() ? QStringLiteral("0") : units) + DecimalSeparator() +
           hundredths.leftJustified(2, u'0');
}

QString CPriceField::TypedToStored(const QString& typed) const
{
    const QString separator = DecimalSeparator();
    QString stored = typed;
    // Only the first separator is replaced: "1,50" becomes "1.50" when the format writes a comma.
    const qsizetype at = separator.isEmpty() ? -1 : stored.indexOf(separator);
    if (at >= 0)
        stored.replace(at, separator.size(), QStringLiteral("."));
    return stored;
}

BOOL CPriceField::IsEmpty() const
{
    // "0" and "00" together count as empty, which Draw and GetPrintedRect use to skip a data-fed
    // price.
    return ReadsAsZero(DigitsOf(m_parts[P::PART_PRIMARY_AMOUNT].GetText())) &&
                   ReadsAsZero(DigitsOf(m_parts[P::PART_SECONDARY_AMOUNT].GetText()))
               ? TRUE
               : FALSE;
}

// --- fonts and colours -------------------------------------------------------------

BOOL CPriceField::GetFont(CLogFont& font) const
{
    font = m_parts[P::PART_PRIMARY_AMOUNT].GetFont();
    return TRUE;
}

void CPriceField::SetFont(CView* view, const CLogFont& font)
{
    Invalidate(view, TRUE);
    for (CTextBase& part : m_parts) {
        part.SetFont(&font);
        part.SetRotation(m_angle);
    }
    RecalcLayout(view);
}

BOOL CPriceField::GetColour(COLORREF& colour) const
{
    colour = m_parts[P::PART_PRIMARY_AMOUNT].GetColour();
    return TRUE;
}

BOOL CPriceField::GetFill(COLORREF& colour) const
{
    colour = m_backgroundColour;
    // The colour is set either way; the return tells whether the background is coloured.
    return m_colouredBackground;
}

BOOL CPriceField::GetCrossOutColour(COLORREF& colour) const
{
    colour = m_strokes[0].m_colour;
    return m_crossOut;
}

void CPriceField::SetTextColour(CView* view, COLORREF colour)
{
    Redraw(view, [this, colour] {
        for (CTextBase& part : m_parts)
            part.SetColour(colour);
    });
}

void CPriceField::SetCrossOutColour(CView* view, COLORREF colour)
{
    Redraw(view, [this, colour] {
        for (CLine& stroke : m_strokes)
            stroke.m_colour = colour;
    });
}

void CPriceField::SetCrossOutLine(CView* view, int thickness, int endStyle)
{
    Invalidate(view, TRUE);
    for (CLine& stroke : m_strokes) {
        // These are the same limits the constructor applies to the preferences.
        stroke.m_thickness = std::max(thickness, 0);
        stroke.m_endStyle = std::clamp(endStyle, 0, 3);
    }
    RecalcLayout(view);
}

void CPriceField::CopyColoursFrom(const CElement* element)
{
    if (!element)
        return;
    COLORREF colour = 0;
    if (element->GetColour(colour)) {
        for (CTextBase& part : m_parts)
            part.SetColour(colour);
    }
    // The other element's fill is taken only when this price already has a coloured background.
    if (m_colouredBackground && element->GetFill(colour))
        m_backgroundColour = colour;
    if (element->GetCrossOutColour(colour)) {
        for (CLine& stroke : m_strokes)
            stroke.m_colour = colour;
    }
    RecalcLayout(CurrentView());
}

// --- sample and data ----------------------------------------------------------------

void CPriceField::Refresh()
{
    CView* view = CurrentView();
    Invalidate(view, TRUE);
    // The sample amounts replace any data the parts held.
    ShowSampleAmounts();
    ApplyFormat();
    RecalcLayout(view);
}

void CPriceField::SetSampleData(CView* view, const QString& text)
{
    Invalidate(view, TRUE);
    // The sample is split even when it does not read as a whole amount, and the digits found are
    // kept.
    SplitPrice(text, m_units, m_hundredths);
    ShowSampleAmounts();
    ApplyFormat();
    RecalcLayout(view);
}

void CPriceField::SetDataText(const QString& text, int, const QString&, BOOL)
{
    // When KeepsStartOnlyData() is true, the delivered text is ignored.
    if (KeepsStartOnlyData())
        return;
    CView* view = CurrentView();
    Invalidate(view, TRUE);
    QString units;
    QString hundredths;
    const bool amount = SplitPrice(text, units, hundredths);
    // A person types an amount as he writes one; a field may bring one with
    // words around it ("EUR 2,49"), but not words alone.
    const bool price = m_dataSource == SOURCE_KEYBOARD
                           ? amount
                           : std::any_of(text.begin(), text.end(),
                                         [](QChar c) { return c >= u'0' && c <= u'9'; });
    // A field's "EUR 2,49" holds digits and passes, while its "n/a" is kept in m_notAPrice; typed
    // text passes only when SplitPrice reads it as an amount. Empty text is never flagged, but it
    // sets m_noData.
    m_notAPrice = text.trimmed().isEmpty() || price ? QString() : text;
    m_noData = text.trimmed().isEmpty();
    // The parts take whatever digits were found, even from text that is not a price.
    m_parts[P::PART_PRIMARY_AMOUNT].SetText(units);
    m_parts[P::PART_SECONDARY_AMOUNT].SetText(hundredths);
    ApplyFormat();
    RecalcLayout(view);
    // A table that holds this price is told that its data changed.
    if (m_ownerTable)
        m_ownerTable->OnCellDataChanged();
}

BOOL CPriceField::ValidateData()
{
    if (!CElement::ValidateData())
        return FALSE;
    // Only what the person typed is refused here, to be typed again: data
    // from a field or another element is named with the record before
    // anything prints, and prints as it reads once the person agreed.
    if (m_dataSource != SOURCE_KEYBOARD || m_notAPrice.isEmpty())
        return TRUE;
    AppMessageBox(QObject::tr("Data for %1 is not a price: \"%2\".").arg(m_name, m_notAPrice),
                  MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

void CPriceField::BeginDataEntry()
{
    TakeUpEntryData(TRUE, true);
    CElement::BeginDataEntry();
}

void CPriceField::EndDataEntry()
{
    // The run's flags are cleared, and a data-fed price returns to its sample amounts.
    m_notAPrice.clear();
    m_noData = false;
    if (m_dataSource != SOURCE_FIXED) {
        ShowSampleAmounts();
        ApplyFormat();
        RecalcLayout(CurrentView());
    }
    CElement::EndDataEntry();
}

// --- archive -----------------------------------------------------------------

void CPriceField::Serialize(CArchive& ar)
{
    CElement::Serialize(ar);
    // Fields are written in the order the loading branch reads them.
    if (ar.IsStoring()) {
        ar << StoredPoint(m_position);
        for (CTextBase& part : m_parts)
            part.Serialize(ar);
        ar << DWORD(m_colouredBackground) << DWORD(m_backgroundColour) << DWORD(m_angle)
           << DWORD(m_crossOut) << DWORD(m_crossOutPattern);
        for (CLine& stroke : m_strokes)
            stroke.Serialize(ar);
        ar << m_units << m_hundredths;
        ar << DWORD(m_horzJustify) << DWORD(m_vertJustify) << DWORD(m_copyFit);
        ar << StoredRect(m_formatRect);
        ar << m_formatName;
        return;
    }

    const int version = App().fileVersion;
    // A place beyond what a sign file holds is brought to its edge, as the
    // writer brings it; signs saved before may keep one past it.
    CPoint position;
    ar >> position;
    position = StoredPoint(position);
    // Every value is read into a local and checked first; the members change together only after
    // the last read.
    std::array<CTextBase, kPartCount> parts = m_parts;
    for (CTextBase& part : parts) {
        part.Serialize(ar);
        // A part always draws with a font of its own.
        if (!part.OwnsFont()) {
            const CLogFont font = part.GetFont();
            part.CreateOwnFont(&font);
        }
    }
    const BOOL colouredBackground = ar.ReadInt() != 0;
    const COLORREF backgroundColour = ar.ReadDWord();
    // Files before version 260 hold no angle and load upright.
    const int angle = version >= 260 ? Normalized(ar.ReadInt()) : 0;
    const BOOL crossOut = ar.ReadInt() != 0;
    const int pattern = std::clamp(ar.ReadInt(), 0, 2);
    std::array<CLine, 2> strokes;
    for (CLine& stroke : strokes)
        stroke.Serialize(ar);
    // Stored amounts are cut to their digits, then to kMaxUnitsDigits and to two digits.
    const QString units = DigitsOf(ar.ReadString()).left(kMaxUnitsDigits);
    const QString hundredths = DigitsOf(ar.ReadString()).left(2);
    const int horzJustify = std::clamp(ar.ReadInt(), 0, 2);
    const int vertJustify = std::clamp(ar.ReadInt(), 0, 2);
    const BOOL copyFit = ar.ReadInt() != 0;
    CRect formatRect;
    ar >> formatRect;
    formatRect = StoredRect(formatRect);
    formatRect.NormalizeRect();
    const QString formatName = ar.ReadString();

    m_position = position;
    m_parts = parts;
    m_colouredBackground = colouredBackground;
    m_backgroundColour = backgroundColour;
    m_angle = angle;
    m_crossOut = crossOut;
    m_crossOutPattern = pattern;
    m_strokes = strokes;
    m_units = units;
    m_hundredths = hundredths;
    m_horzJustify = horzJustify;
    m_vertJustify = vertJustify;
    m_copyFit = copyFit;
    m_formatRect = formatRect;
    // A format name that is no longer in the list loads as the standard format.
    m_formatName = ThePriceFormatList().FindFormat(formatName)
                       ? formatName
                       : CPriceFormatList::StandardFormatName();
    // Each part takes the element's angle, and the whole layout is rebuilt from the loaded values.
    for (CTextBase& part : m_parts)
        part.SetRotation(m_angle);
    RecalcLayout(nullptr);
}

// --- text export -------------------------------------------------------------

void CPriceField::WriteXml(CTextExportFile& file)
{
    file.WriteString(QStringLiteral("  <price>\n\n"));
    CElement::WriteXml(file);
    file.WriteString(QString::asprintf("    <position units=\"TMM\" x=\"%d\" y=\"%d\"/>\n",
                                       m_position.x, m_position.y));
    file.WriteString(ExportLine(4, "angle", m_angle));
    file.WriteString(ExportLine(4, "text-colour", ColourToHtml(m_parts[0].GetColour())));
    file.WriteString(ExportLine(4, "coloured-background", m_colouredBackground));
    file.WriteString(ExportLine(4, "background-colour", ColourToHtml(m_backgroundColour)));
    file.WriteString(ExportLine(4, "copy-fit", m_copyFit));
    file.WriteString(
        QString::asprintf("    <format-rectangle units=\"TMM\" width=\"%d\" height=\"%d\"/>\n",
                          m_formatRect.Width(), m_formatRect.Height()));
    file.WriteString(QString::asprintf("    <justification horizontal=\"%d\" vertical=\"%d\"/>\n",
                                       m_horzJustify, m_vertJustify));
    file.WriteString(QStringLiteral("\n"));
    for (const CTextBase& part : m_parts)
        part.GetFont().WriteXml(file);
    // The cross-out block is written only when the price is crossed out, with the first stroke's
    // thickness, end style and colour standing for both strokes.
    if (m_crossOut) {
        file.WriteString(QStringLiteral("    <cross-out>\n\n"));
        file.WriteString(ExportLine(8, "pattern", m_crossOutPattern));
        file.WriteString(QString::asprintf("        <thickness units=\"TMM\" value=\"%d\"/>\n",
                                           m_strokes[0].m_thickness));
        file.WriteString(ExportLine(8, "end-style", m_strokes[0].m_endStyle));
        file.WriteString(ExportLine(8, "colour", ColourToHtml(m_strokes[0].m_colour)));
        file.WriteString(QStringLiteral("\n    </cross-out>\n\n"));
    }
    ThePriceFormatList().WriteXml(file, GetFormat());
    // The sample is written with a point between units and hundredths, whatever the locale.
    file.WriteString(QStringLiteral("    <sample-data>") + m_units + u'.' + m_hundredths +
                     QStringLiteral("</sample-data>\n"));
    file.WriteString(QStringLiteral("\n  </price>\n\n"));
}
