/*
 * Builds barcode elements: it turns data into a one-bit bitmap of bars at printer resolution, lays
 * out human-readable text and an optional add-on in the symbol's own frame of tenths of a
 * millimetre, turns everything by quarter turns and maps it onto the page. ComputeLayout derives
 * the pixel widths of the element classes from the style and the resolution. Regenerate then runs
 * PrepareData, BuildPattern, LayoutBars (DrawRun into m_bitmap) and LayoutHumanReadable, or
 * ShowInvalid when the data is refused; FinishSymbol, ApplyOverhang and PlaceAll then produce the
 * page rectangles that RecalcPosition unites. ComputeLayout must run again before Regenerate
 * whenever the style, the printer resolution or the orientation changes. The element also loads
 * and stores itself across file versions, exports a tagged text block and a packed record for
 * printer drivers, and is copied through functions registered per symbology.
 */
#include "Barcode.h"

#include "AppContext.h"
#include "Archive.h"
#include "Codec1252.h"
#include "DC.h"
#include "EanUpc.h"
#include "Helpers.h"
#include "Messages.h"
#include "Printer.h"
#include "Rounding.h"
#include "SymbolMatrix.h"
#include "TextExport.h"
#include "UndoHistory.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

IMPLEMENT_RUNTIME(CBarcode, CElement, 1)

namespace {

// Used by both resolution getters when the printer reports no positive resolution, and so by every
// pixel size derived from them.
constexpr int kFallbackDpi = 600;
// Element widths in pixels when no style is set, in the slot order ComputeLayout fills: slots 0-3
// are one to four modules, and slots 4-7 are the same plus print gain. They equal what the
// FAMILY_CODE128 / FAMILY_EAN_UPC branch gives for a 4-pixel module and 1 pixel of gain.
constexpr std::array<WORD, CBarcode::kWidthClasses> kWidthsWithoutStyle = {4, 8, 12, 16,
                                                                           5, 9, 13, 17};

// One copy function per symbology id, filled by RegisterCopy and read by CopyElement. A
// function-local static is built on first use, so registration works even from other static
// initialisers, and every slot is null until it is registered.
std::array<BarcodeCopyFunction, kSymbologyCount>& CopyFunctions()
{
    static std::array<BarcodeCopyFunction, kSymbologyCount> functions{};
    return functions;
}

// Reduces any angle to a quarter turn in 0..270, rounding down within the quarter: -90 gives 270,
// 135 gives 90 and 450 gives 90. The double modulo keeps negative input non-negative.
int NormaliseOrientation(long long degrees)
{
    int turn = static_cast<int>(((degrees % 360) + 360) % 360);
    return turn - turn % 90;
}

// Pixels of a length in inches at a resolution, as the layout computes them:
// the single-precision inches widened, in hundred-thousandths truncated.
long long ScaledPixels(int resolution, float inches)
{
    double t = double(inches) * 100000.0;
    if (!(t > 0.0))
        t = 0.0;               // also NaN from a damaged file
    t = std::min(t, 100000.0); // nothing is wider than an inch
    // Worked: at 600 dpi, t truncated to 2000 gives (1,200,000 + 49,999) / 100,000 = 12. The added
    // 49,999 rounds the quotient to nearest, with an exact half going down.
    return (static_cast<long long>(resolution) * static_cast<long long>(t) + 49999) / 100000;
}

WORD ToWord(long long value)
{
    // Saturates a pixel count into a 16-bit width slot: negatives become 0 and anything above
    // 65535 becomes 65535, rather than wrapping.
    return static_cast<WORD>(std::clamp<long long>(value, 0, 0xFFFF));
}

// Value of one hexadecimal digit in either case, or -1 for any other character, which
// HexEscapeValue treats as no escape.
int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The bytes a printer driver receives for a text: one byte per character,
// the encoders' internal function values as their single-byte codes.
QByteArray DriverBytes(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Latin-1 characters pass through unchanged, 0x180-0x1FF are folded onto 0x80-0xFF, and
        // anything else becomes a question mark, so the byte count equals the character count.
        if (u < 0x100)
            bytes.append(static_cast<char>(u));
        else if (u >= 0x180 && u < 0x200)
            bytes.append(static_cast<char>(u - 0x100));
        else
            bytes.append('?');
    }
    return bytes;
}

void AppendWord(QByteArray& out, long long value)
{
    // Appends the low 16 bits, least significant byte first; values outside 0..65535 keep only
    // their low 16 bits.
    const quint16 v = static_cast<quint16>(value);
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

void AppendDWord(QByteArray& out, quint32 value)
{
    // Four bytes, least significant first, matching AppendWord's order.
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

// --- construction ------------------------------------------------------------

CBarcode::CBarcode(int symbologyId) : m_symbology(&GetSymbology(symbologyId))
{
    // Four quiet-zone margins in pixels, zero until set. Indices 0 and 1 are left and right along
    // the bars, and 2 and 3 are top and bottom across them, as SymbolWidthPixels, LayoutBars and
    // PrintedBarsRect read them.
    m_margins.assign(4, 0);
    const CBarcodePreferences& prefs = CBarcodePreferences::Current();
    const CLogFont font(prefs.DefaultFont());
    // Each text part is given a font built from the preferences' default face.
    for (CTextBase& part : m_texts)
        part.CreateOwnFont(&font);
    // Out-of-range preference values are clamped. Horizontal is 0 left, 1 centre, 2 right;
    // vertical 1 puts text above the bars and 0 below, as LayoutHumanReadable reads them.
    m_hJustify = std::clamp(prefs.horzJustify, 0, 2);
    m_vJustify = std::clamp(prefs.vertJustify, 0, 1);
}

// Member-wise copy except for the owned pieces. The style pointer is copied as is, so both symbols
// refer to the same style entry, while the add-on and the frame box are duplicated below.
CBarcode::CBarcode(const CBarcode& other)
    : CElement(other), m_symbology(other.m_symbology), m_data(other.m_data),
      m_expandedData(other.m_expandedData), m_encodedText(other.m_encodedText),
      m_checkChars(other.m_checkChars), m_sampleData(other.m_sampleData),
      m_margins(other.m_margins), m_elementWidths(other.m_elementWidths),
      m_pattern(other.m_pattern), m_height(other.m_height), m_origin(other.m_origin),
      m_barRect(other.m_barRect), m_bitmap(other.m_bitmap),
      m_humanReadable(other.m_humanReadable), m_texts(other.m_texts), m_textRect(other.m_textRect),
      m_hJustify(other.m_hJustify), m_vJustify(other.m_vJustify), m_style(other.m_style),
      m_styleName(other.m_styleName), m_calculateCheck(other.m_calculateCheck),
      m_showCheck(other.m_showCheck), m_showHumanReadable(other.m_showHumanReadable),
      m_barLocal(other.m_barLocal), m_textLocal(other.m_textLocal),
      m_localShift(other.m_localShift), m_bitmapSize(other.m_bitmapSize),
      m_invalid(other.m_invalid), m_bitmapDpi(other.m_bitmapDpi), m_refusal(other.m_refusal)
{
    // Deep copies: a unique_ptr cannot be shared, and each symbol must own its own add-on and
    // frame box.
    if (other.m_addOn)
        m_addOn = std::make_unique<CBarcodeAddOn>(*other.m_addOn);
    if (other.m_frameBox)
        m_frameBox.reset(CloneElement(other.m_frameBox.get()));
}

CBarcode::~CBarcode() = default;

// Sets a new symbol up from the symbology's defaults, overridden by the saved preferences only
// when they were saved for this same symbology id.
void CBarcode::InitFromPreferences(const QString& defaultData, BOOL calculateCheck, BOOL showCheck,
                                   BOOL showHumanReadable)
{
    const CBarcodePreferences& prefs = CBarcodePreferences::Current();
    QString styleName =
        m_symbology->defaultStyle ? QString::fromLatin1(m_symbology->defaultStyle) : QString();
    m_height = m_symbology->defaultHeight;
    m_calculateCheck = calculateCheck;
    m_showCheck = showCheck;
    m_showHumanReadable = showHumanReadable;
    if (prefs.type == m_symbology->id) {
        // A negative tri-state preference means unset and leaves the argument's value in place; a
        // stored height below kMinHeight is ignored.
        if (!prefs.style.isEmpty())
            styleName = prefs.style;
        if (prefs.height >= kMinHeight)
            m_height = prefs.height;
        if (prefs.calcChecksum >= 0)
            m_calculateCheck = prefs.calcChecksum != 0;
        if (prefs.showHuman >= 0)
            m_showHumanReadable = prefs.showHuman != 0;
        if (prefs.showChecksum >= 0)
            m_showCheck = prefs.showChecksum != 0;
    }
    // The data and the sample data start out equal.
    m_data = m_sampleData = defaultData;
    // Symbologies of FAMILY_NONE keep a null style, which sends ComputeLayout to the fixed widths.
    if (m_symbology->family != FAMILY_NONE)
        SetStyle(TheBarcodeStyleList().Find(styleName, m_symbology->family));
    // Order matters: the widths must exist before Regenerate draws bars with them, and the page
    // rectangles must exist before RecalcPosition unites them.
    ComputeLayout();
    Regenerate();
    RecalcPosition(nullptr);
}

void CBarcode::SetStyle(CBarcodeStyle* style)
{
    // The name is kept next to the pointer so that Serialize can store it and find the style again
    // on load; a null style stores an empty name.
    m_style = style;
    m_styleName = style ? style->name : QString();
}

// --- copies ------------------------------------------------------------------

void CBarcode::RegisterCopy(int symbologyId, BarcodeCopyFunction copy)
{
    // Ids outside the table are ignored, and registering the same id again replaces the earlier
    // function.
    if (symbologyId >= 0 && symbologyId < kSymbologyCount)
        CopyFunctions()[std::size_t(symbologyId)] = copy;
}

CElement* CBarcode::CopyElement(const CElement& element)
{
    // Copies through the function registered for the symbol's own symbology, so the copy has that
    // function's type. A non-barcode element or an unregistered symbology gives null.
    const auto* barcode = dynamic_cast<const CBarcode*>(&element);
    if (!barcode)
        return nullptr;
    const BarcodeCopyFunction copy = CopyFunctions()[std::size_t(barcode->GetSymbologyId())];
    return copy ? copy(*barcode) : nullptr;
}

// --- add-on ------------------------------------------------------------------

BOOL CBarcode::SetAddOnDigits(int digits)
{
    // Zero removes any add-on and always succeeds.
    if (digits == 0) {
        m_addOn.reset();
        return TRUE;
    }
    // Only 2 or 5 digits are accepted, and only where AllowsAddOn says yes; otherwise nothing
    // changes.
    if ((digits != 2 && digits != 5) || !AllowsAddOn())
        return FALSE;
    // Asking again for the same digit count keeps the existing add-on and its state; a different
    // count replaces it.
    if (!m_addOn || m_addOn->m_digits != digits)
        m_addOn = std::make_unique<CBarcodeAddOn>(digits);
    return TRUE;
}

int CBarcode::GetAddOnDigits() const
{
    return m_addOn ? m_addOn->m_digits : 0;
}

// --- resolution and sizes ------------------------------------------------------

namespace {

// A per-application setting kept in the app context, so every barcode sees the same override; 0
// means none.
struct ResolutionOverride
{
    int dpi = 0;
};

} // namespace

void CBarcode::SetResolutionOverride(int dpi)
{
    // Negative values are ignored; 0 clears the override and restores the printer's resolutions.
    if (dpi >= 0)
        App().Get<ResolutionOverride>().dpi = dpi;
}

int CBarcode::GetResolutionOverride()
{
    return App().Get<ResolutionOverride>().dpi;
}

int CBarcode::ResolutionAlong() const
{
    // Pixels per inch along the bars, the direction in which modules are laid out. This is the
    // printer's horizontal resolution when upright and its vertical one after a quarter turn. An
    // override wins over both, and a printer that reports nothing gives 600.
    if (const int dpi = GetResolutionOverride(); dpi > 0)
        return dpi;
    const CPrinter& printer = ThePrinter();
    const int dpi = (m_orientation == 90 || m_orientation == 270) ? printer.GetPixelsPerInchY()
                                                                  : printer.GetPixelsPerInchX();
    return dpi > 0 ? dpi : kFallbackDpi;
}

int CBarcode::ResolutionAcross() const
{
    // Resolution across the bars, the direction in which bar height is measured; the printer's
    // axes are swapped relative to ResolutionAlong.
    if (const int dpi = GetResolutionOverride(); dpi > 0)
        return dpi;
    const CPrinter& printer = ThePrinter();
    const int dpi = (m_orientation == 90 || m_orientation == 270) ? printer.GetPixelsPerInchX()
                                                                  : printer.GetPixelsPerInchY();
    return dpi > 0 ? dpi : kFallbackDpi;
}

int CBarcode::BarHeightPixels() const
{
    // m_height is in tenths of a millimetre, 254 to the inch: 150 at 300 dpi gives (45,000 + 0.5)
    // / 254 = 177 after truncation. The clamp keeps the cast in range, and a result past
    // kMaxBitmapSide is then refused when the bitmap is made.
    const double pixels = (double(ResolutionAcross()) * m_height + 0.5) / 254.0;
    return static_cast<int>(std::clamp(pixels, -1.0, double(kMaxBitmapSide) + 1.0));
}

long long CBarcode::SymbolWidthPixels() const
{
    // Summed in long long: both side margins plus the width of every pattern element. A huge
    // symbol is measured without overflow and then refused by CreateSymbolBitmap. Pattern values
    // that are not width classes count as zero, as in DrawRun.
    long long width = 0;
    if (m_margins.size() >= 2)
        width += m_margins[0] + m_margins[1];
    for (BYTE value : m_pattern) {
        if (value < kWidthClasses)
            width += m_elementWidths[value];
    }
    return width;
}

void CBarcode::ComputeLayout()
{
    CPrinter& printer = ThePrinter();
    // When the resolution is unknown, the printer object is asked to EnsurePrinter before any
    // width is derived from it.
    if (printer.GetPixelsPerInchX() <= 0 || printer.GetPixelsPerInchY() <= 0)
        printer.EnsurePrinter();
    if (!m_style) {
        // Without a style the fixed table is used, and the resolution plays no part.
        m_elementWidths = kWidthsWithoutStyle;
        return;
    }
    const int resolution = ResolutionAlong();
    // n is the narrow module and g the print gain, both in pixels along the bars.
    long long n = ScaledPixels(resolution, m_style->xDimension);
    const long long g = ScaledPixels(resolution, m_style->printGain);
    const int family = m_symbology->family;
    // A module of no width would make an empty symbol.
    if (family >= FAMILY_RATIO && n < 1)
        n = 1;
    auto& w = m_elementWidths;
    // Module-based families: slots 0-3 hold one to four modules, and slots 4-7 the same plus the
    // gain. With n = 4 and g = 1 this gives 4, 8, 12, 16 and 5, 9, 13, 17.
    if (family == FAMILY_CODE128 || family == FAMILY_EAN_UPC) {
        for (int i = 0; i < 4; ++i) {
            w[std::size_t(i)] = ToWord(n * (i + 1));
            w[std::size_t(i + 4)] = ToWord(g + n * (i + 1));
        }
        return;
    }
    // Ratio families: ratio is in hundredths of the narrow width, clamped to 0..10000, and wide =
    // ratio × n / 100 rounded half up. Ratio 250 with n = 4 gives (1000 + 50) / 100 = 10.
    const long long ratio = std::clamp(m_style->ratio, 0, 10000);
    const long long wide = (ratio * n + 50) / 100;
    // Slots here are 0 narrow, 2 wide, 3 twice wide, 4 narrow plus gain and 6 wide plus gain;
    // slots 1, 5 and 7 are zero in these families.
    w = {ToWord(n), 0, ToWord(wide), ToWord(2 * wide), ToWord(g + n), 0, ToWord(g + wide), 0};
}

// --- 1-bit bitmaps -------------------------------------------------------------

QImage CBarcode::NewMonoImage(int width, int height)
{
    // Zero, negative or over-kMaxBitmapSide sizes give a null image, which callers treat as
    // failure.
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide)
        return QImage();
    QImage image(width, height, QImage::Format_Mono);
    if (image.isNull())
        return image;
    // Index 0 is white and 1 is black, so a set bit is a black pixel and the zero fill starts the
    // image all white. FillSpan and RotateImage rely on this.
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    return image;
}

namespace {

// Sets pixels left..right-1 of a 1-bit row (most significant bit first):
// the bytes between the two ends whole, the ends by mask.
void FillSpan(uchar* line, int left, int right)
{
    // Example: left 3 and right 13 touch bytes 0 and 1. headMask 0x1F sets pixels 3-7, tailMask
    // 0xF8 sets pixels 8-12, and no whole byte lies between. Pixels are only set, never cleared.
    if (right <= left)
        return;
    const int firstByte = left >> 3;
    const int lastByte = (right - 1) >> 3;
    const uchar headMask = uchar(0xFF >> (left & 7));
    const uchar tailMask = uchar(0xFF << (7 - ((right - 1) & 7)));
    if (firstByte == lastByte) {
        // Both ends in one byte: only the bits both masks share are set.
        line[firstByte] |= uchar(headMask & tailMask);
        return;
    }
    line[firstByte] |= headMask;
    if (lastByte > firstByte + 1)
        std::memset(line + firstByte + 1, 0xFF, size_t(lastByte - firstByte - 1));
    line[lastByte] |= tailMask;
}

// ORs the bytes of one row into rows top..bottom-1 of a 1-bit image, eight
// bytes at a time.
void OrRowInto(QImage& image, const std::vector<uchar>& row, int firstByte, int lastByte, int top,
               int bottom)
{
    // Precondition: firstByte..lastByte lie within both the row and the image line, and
    // top..bottom lie within the image height. The 8-byte memcpy avoids unaligned access, and OR
    // works byte by byte whatever the host byte order.
    uchar* base = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const uchar* from = row.data() + firstByte;
    const size_t count = size_t(lastByte - firstByte + 1);
    for (int y = top; y < bottom; ++y) {
        uchar* line = base + y * stride + firstByte;
        size_t b = 0;
        for (; b + 8 <= count; b += 8) {
            quint64 to = 0;
            quint64 bits = 0;
            std::memcpy(&to, line + b, 8);
            std::memcpy(&bits, from + b, 8);
            to |= bits;
            std::memcpy(line + b, &to, 8);
        }
        // The leftover bytes, fewer than eight, are done one at a time.
        for (; b < count; ++b)
            line[b] |= from[b];
    }
}

} // namespace

void CBarcode::FillBlack(QImage& image, int x, int y, int width, int height)
{
    // Clips the rectangle to the image. The sums are formed in long long so a huge width cannot
    // overflow int, and an empty clipped area does nothing.
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min<long long>(static_cast<long long>(x) + width, image.width());
    const int bottom = std::min<long long>(static_cast<long long>(y) + height, image.height());
    if (right <= left || bottom <= top)
        return;
    for (int row = top; row < bottom; ++row)
        FillSpan(image.scanLine(row), left, right);
}

QImage CBarcode::RotateImage(const QImage& image, int degrees)
{
    // Turns clockwise by whole quarters. Any angle is first brought down to 0, 90, 180 or 270, and
    // a turn of 0 or a null image returns the input unchanged.
    const int turn = NormaliseOrientation(degrees);
    if (turn == 0 || image.isNull())
        return image;
    const int w = image.width();
    const int h = image.height();
    // A quarter turn swaps width and height. The new image comes from NewMonoImage, so an
    // oversized result is null and is returned as such.
    QImage out = (turn == 180) ? NewMonoImage(w, h) : NewMonoImage(h, w);
    if (out.isNull())
        return out;
    // Bit test for pixel x of a 1-bit row, most significant bit first, matching FillSpan.
    const auto black = [](const uchar* line, int x) {
        return (line[x >> 3] & (0x80 >> (x & 7))) != 0;
    };
    if (turn == 180) {
        // Each row reversed into the mirrored row, a run of black at a time.
        for (int y = 0; y < h; ++y) {
            const uchar* line = image.constScanLine(y);
            uchar* target = out.scanLine(h - 1 - y);
            for (int x = 0; x < w;) {
                if (!black(line, x)) {
                    ++x;
                    continue;
                }
                int end = x + 1;
                while (end < w && black(line, end))
                    ++end;
                // A run x..end-1 lands at w-end..w-x-1 of the mirrored row: with w = 10, pixels
                // 2..4 become 5..7.
                FillSpan(target, w - end, w - x);
                x = end;
            }
        }
        return out;
    }
    // A quarter turn: each source column becomes a row; runs of black down
    // a column become spans of that row.
    for (int x = 0; x < w; ++x) {
        // At 90 degrees column x becomes row x; at 270 it becomes row w-1-x.
        uchar* target = out.scanLine(turn == 90 ? x : w - 1 - x);
        for (int y = 0; y < h;) {
            if (!black(image.constScanLine(y), x)) {
                ++y;
                continue;
            }
            // With h = 10, a run down rows 2..4 becomes columns 5..7 at 90 degrees and columns
            // 2..4 at 270.
            int end = y + 1;
            while (end < h && black(image.constScanLine(end), x))
                ++end;
            if (turn == 90) // clockwise: row y goes to column h - 1 - y
                FillSpan(target, h - end, h - y);
            else
                FillSpan(target, y, end);
            y = end;
        }
    }
    return out;
}

// --- escapes -------------------------------------------------------------------

int CBarcode::DecimalEscapeValue(const QString& text, qsizetype letter)
{
    // letter is the index of the D, and three digits must follow it, so index letter+3 must exist.
    // %D065 gives 65, %D300 is rejected as over 255, and %D6 or %D0x5 give -1.
    if (letter + 3 >= text.size())
        return -1;
    int value = 0;
    for (qsizetype i = letter + 1; i <= letter + 3; ++i) {
        const char16_t u = text[i].unicode();
        if (u < u'0' || u > u'9')
            return -1;
        value = value * 10 + (u - u'0');
    }
    // A byte is what the escape stands for.
    return value <= 255 ? value : -1;
}

qsizetype CBarcode::AppendNumericEscape(const QString& text, qsizetype percent, QString& out)
{
    // Called for a percent sign followed by a letter other than another percent; returns how many
    // characters were consumed. %Dnnn takes 5 characters and %Hxx takes 4, counting the percent
    // sign.
    const QChar letter = text[percent + 1];
    int value = -1;
    qsizetype length = 0;
    if (letter == u'D' || letter == u'd') {
        value = DecimalEscapeValue(text, percent + 1);
        length = 5;
    } else if (letter == u'H' || letter == u'h') {
        value = HexEscapeValue(text, percent + 1);
        length = 4;
    }
    if (value >= 0) {
        // The value becomes a single character of that code, 0 to 255.
        out += QChar(char16_t(value));
        return length;
    }
    // Not an escape: the percent sign stays and the letter is read as an
    // ordinary character.
    out += u'%';
    return 1;
}

int CBarcode::HexEscapeValue(const QString& text, qsizetype letter)
{
    // Two hex digits follow the H, in either case: %H4a gives 4 × 16 + 10 = 74. A missing or
    // non-hex digit gives -1.
    if (letter + 2 >= text.size())
        return -1;
    const int high = HexValue(text[letter + 1]);
    const int low = HexValue(text[letter + 2]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

int CBarcode::ExpandEscapes(QString& text)
{
    // Rewrites the text in place and returns its new length. Trace of A%%B%D065%Hzz: A, then %%
    // becomes %, then B, then %D065 becomes character 65. %Hzz is no escape, so % is kept and H,
    // z, z follow as plain characters.
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // A percent sign as the last character has nothing after it and is kept as is.
        if (c != u'%' || i + 1 >= text.size()) {
            out += c;
            ++i;
            continue;
        }
        const QChar letter = text[i + 1];
        if (letter == u'%') {
            out += u'%';
            i += 2;
            continue;
        }
        i += AppendNumericEscape(text, i, out);
    }
    text = out;
    return static_cast<int>(text.size());
}

// --- the regenerate template -------------------------------------------------------

void CBarcode::Regenerate()
{
    // Both are reset first so that a reason from an earlier attempt cannot outlive the data it was
    // about.
    m_invalid = FALSE;
    m_refusal.clear();
    // PrepareData decides whether the data can be encoded. On success the pattern, bars and text
    // are built in that order, each using the results of the one before. LayoutBars can still fall
    // back to ShowInvalid when the bitmap cannot be made.
    if (PrepareData()) {
        BuildPattern();
        LayoutBars();
        LayoutHumanReadable();
    } else {
        ShowInvalid();
    }
    // Called on both paths, after valid and invalid results alike.
    OnRegenerated();
}

BOOL CBarcode::PrepareData()
{
    // Without an override no data is accepted, so Regenerate shows the invalid placeholder.
    return FALSE;
}

BOOL CBarcode::Refuse(const QString& reason)
{
    // Returns FALSE so a data check can record its reason and fail in one statement, as in return
    // Refuse(...).
    m_refusal = reason;
    return FALSE;
}

BOOL CBarcode::RefuseCharacter(QChar c)
{
    // Printable non-space characters are quoted; spaces and control characters are named by their
    // code, since they would not show between quotes.
    const QString shown = c.isPrint() && !c.isSpace()
                              ? QStringLiteral("\"%1\"").arg(c)
                              : QStringLiteral("The character of code %1").arg(c.unicode());
    return Refuse(QStringLiteral("%1 cannot be encoded in %2.")
                      .arg(shown, QString::fromLatin1(m_symbology->name)));
}

BOOL CBarcode::RefuseLength(const QString& lengths, qsizetype given)
{
    // lengths is free text naming the allowed lengths, giving for example: <name> takes <lengths>;
    // the data has 7.
    return Refuse(QStringLiteral("%1 takes %2; the data has %3.")
                      .arg(QString::fromLatin1(m_symbology->name), lengths)
                      .arg(given));
}

QString CBarcode::InvalidReason() const
{
    // Empty while the symbol is valid. Otherwise a recorded refusal wins, then a message for empty
    // data, then a generic message naming the symbology.
    if (!m_invalid)
        return QString();
    if (!m_refusal.isEmpty())
        return m_refusal;
    if (m_data.isEmpty())
        return QStringLiteral("There is no data to encode.");
    return QStringLiteral("The data cannot be encoded in %1.")
        .arg(QString::fromLatin1(m_symbology->name));
}

// Empty here. Regenerate calls BuildPattern only after PrepareData succeeds, and calls
// OnRegenerated after every regeneration.
void CBarcode::BuildPattern() {}

void CBarcode::OnRegenerated() {}

BOOL CBarcode::CreateSymbolBitmap(long long width, long long height)
{
    // The old bitmap is dropped first, so on failure m_bitmap is null rather than a stale symbol.
    // The long long arguments let callers pass products that exceed int; those are refused before
    // the narrowing casts.
    m_bitmap = QImage();
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide)
        return FALSE;
    m_bitmap = NewMonoImage(static_cast<int>(width), static_cast<int>(height));
    return m_bitmap.isNull() ? FALSE : TRUE;
}

// Draws pattern elements first..last from pixel x, alternating bar and space starting with
// barFirst, over height rows from y. Returns the x after the last element, so a caller can
// continue with the next run. Elements outside the image still advance x, and values that are not
// width classes have zero width but still flip bar and space.
int CBarcode::DrawRun(int x, int y, int first, int last, BOOL barFirst, int height)
{
    // The run's bars are the same on every row: they are set in one row,
    // span by span, and that row is laid over each row of the run.
    const int imageWidth = m_bitmap.width();
    // One packed 1-bit row as wide as the bitmap. firstByte and lastByte track the bytes touched
    // and start inverted, so a run of spaces draws nothing.
    std::vector<uchar> row(size_t((imageWidth + 7) / 8), 0);
    int firstByte = int(row.size());
    int lastByte = -1;
    bool bar = barFirst != 0;
    for (int i = first; i <= last && i < static_cast<int>(m_pattern.size()); ++i) {
        const BYTE value = m_pattern[std::size_t(i)];
        const int width = value < kWidthClasses ? m_elementWidths[value] : 0;
        if (bar) {
            const int left = std::max(x, 0);
            const int right =
                int(std::min<long long>(static_cast<long long>(x) + width, imageWidth));
            if (right > left) {
                FillSpan(row.data(), left, right);
                firstByte = std::min(firstByte, left >> 3);
                lastByte = std::max(lastByte, (right - 1) >> 3);
            }
        }
        x += width;
        bar = !bar;
    }
    if (lastByte >= firstByte) {
        // Rows are clipped to the image before the row is ORed in, as OrRowInto requires.
        const int top = std::max(y, 0);
        const int bottom =
            int(std::min<long long>(static_cast<long long>(y) + height, m_bitmap.height()));
        OrRowInto(m_bitmap, row, firstByte, lastByte, top, bottom);
    }
    return x;
}

void CBarcode::LayoutBars()
{
    // The bitmap is the bar height plus the top and bottom margins high, and SymbolWidthPixels
    // wide; the bars start at the left and top margins. m_margins has four entries after
    // construction and after loading.
    const int barHeight = BarHeightPixels();
    const long long height = static_cast<long long>(barHeight) + m_margins[2] + m_margins[3];
    if (!CreateSymbolBitmap(SymbolWidthPixels(), height)) {
        // The refusal is recorded before ShowInvalid so that InvalidReason can report it;
        // ShowInvalid does not clear m_refusal.
        Refuse(QStringLiteral("The symbol would be too large to draw."));
        ShowInvalid();
        return;
    }
    DrawRun(m_margins[0], m_margins[2], 0, static_cast<int>(m_pattern.size()) - 1, TRUE, barHeight);
    FinishSymbol();
}

void CBarcode::FinishSymbol()
{
    // Size and resolutions are recorded before the rotation. m_barLocal stays in the symbol's
    // unturned frame, in tenths of a millimetre (900 pixels at 600 dpi is 381). m_bitmapDpi is
    // swapped for quarter turns to match the turned image's x and y.
    const int along = ResolutionAlong();
    const int across = ResolutionAcross();
    m_bitmapSize = CSize(m_bitmap.width(), m_bitmap.height());
    const bool upright = m_orientation == 0 || m_orientation == 180;
    m_bitmapDpi = upright ? CSize(along, across) : CSize(across, along);
    m_barLocal = CRect(0, 0, RoundHalfUp(m_bitmapSize.cx * 254.0 / along),
                       RoundHalfUp(m_bitmapSize.cy * 254.0 / across));
    // Only now is the image itself turned; LocalToPage turns the local rectangles the same way.
    m_bitmap = RotateImage(m_bitmap, m_orientation);
    // The overhang shift starts at zero; ApplyOverhang may set it once the text is placed.
    m_localShift = CPoint();
    if (m_addOn) {
        m_addOn->Rotate(m_orientation, along);
        m_addOn->PlaceBars(m_barLocal, along, across);
    }
    // Places the bars on the page now; LayoutHumanReadable runs PlaceAll again once the text is
    // laid out.
    PlaceAll();
}

void CBarcode::DrawInvalidBitmap(int width, int height)
{
    // Draws the invalid placeholder into a new bitmap of the given pixel size: a frame and the
    // message, both black. A size that NewMonoImage refuses leaves m_bitmap null.
    m_bitmap = NewMonoImage(width, height);
    if (m_bitmap.isNull())
        return;
    // A one-pixel frame inside the edge.
    FillBlack(m_bitmap, 1, 1, width - 2, 1);
    FillBlack(m_bitmap, 1, height - 2, width - 2, 1);
    FillBlack(m_bitmap, 1, 1, 1, height - 2);
    FillBlack(m_bitmap, width - 2, 1, 1, height - 2);

    // The message in the barcode font, centred, at the printer's resolution.
    const int along = ResolutionAlong();
    const int across = ResolutionAcross();
    LogFontFields font = CLogFont(CBarcodePreferences::Current().DefaultFont()).GetDrawingFont();
    // Escapement is removed: the message is drawn upright, and FinishSymbol turns it later with
    // the bitmap.
    font.lfEscapement = font.lfOrientation = 0;
    const int sign = font.lfHeight < 0 ? -1 : 1;
    // Font sizes are in tenths of a millimetre and become pixels here. A height of 35 at 300 dpi
    // gives 35 × 300 / 254 = 41.3, so 41, keeping the height's sign and never going below 1.
    font.lfHeight = sign * std::max(1, RoundHalfUp(std::abs(font.lfHeight) * across / 254.0));
    font.lfWidth = RoundHalfUp(std::abs(font.lfWidth) * along / 254.0);
    const QString text = LoadStringId(IDS_BARCODE_DATA_INVALID);

    CDC measure;
    measure.SetDeviceCaps(along, across, CSize(width, height));
    measure.SelectFont(font);
    CSize extent = measure.GetTextExtent(text);
    // A message that cannot be measured leaves only the frame.
    if (extent.cx <= 0 || extent.cy <= 0)
        return;
    // The whole message inside the frame: a face too wide for it is made
    // smaller until the message fits, with a pixel of air at each side.
    const int room = width - 6;
    const int rows = height - 4;
    // At most eight tries. Each shrinks by the tighter of the two fits, capped at 0.98 so that
    // every try shrinks by at least two percent. An extent 600 wide in a room of 450 gives a scale
    // of 0.75.
    for (int tries = 0; tries < 8 && (extent.cx > room || extent.cy > rows); ++tries) {
        const double scale = std::min(room > 0 ? double(room) / extent.cx : 0.0,
                                      rows > 0 ? double(rows) / extent.cy : 0.0);
        const int smaller = int(std::abs(font.lfHeight) * std::min(scale, 0.98));
        // A font shrunk below one unit ends the attempt with only the frame drawn.
        if (smaller < 1)
            return;
        font.lfHeight = sign * smaller;
        font.lfWidth = int(font.lfWidth * std::min(scale, 0.98));
        measure.SelectFont(font);
        extent = measure.GetTextExtent(text);
        if (extent.cx <= 0 || extent.cy <= 0)
            return;
    }
    if (extent.cy > kMaxBitmapSide)
        return;
    // The text is drawn on a separate surface one text height tall and then copied in. With
    // antialiasing off, each pixel is clearly dark or light, and pixels with grey below 128 become
    // black, centred vertically in the placeholder.
    CImageDC dc(width, extent.cy, along, across);
    dc.SetTextAntialiasing(false);
    dc.SelectFont(font);
    dc.SetTextColor(0);
    dc.TextOut((width - extent.cx) / 2, 0, text);
    const QImage& drawn = dc.Image();
    const int top = (height - extent.cy) / 2;
    for (int y = 0; y < drawn.height(); ++y) {
        const int row = top + y;
        // Rows that fall outside the placeholder are skipped.
        if (row < 0 || row >= height)
            continue;
        const auto* pixels = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            if (qGray(pixels[x]) < 128)
                FillBlack(m_bitmap, x, row, 1, 1);
        }
    }
}

void CBarcode::ShowFixedPlaceholder()
{
    // Draws a placeholder of fixed size, 1.5 by 0.75 inch at the current resolutions (900 by 450
    // pixels at 600 dpi). Unlike ShowInvalid, it leaves m_refusal and the add-on alone.
    m_invalid = TRUE;
    DrawInvalidBitmap(3 * ResolutionAlong() / 2, 3 * ResolutionAcross() / 4);
    ClearText();
    FinishSymbol();
}

BOOL CBarcode::PlaceModules(const CSymbolMatrix& grid, int mw, int mh)
{
    // Each module is mw pixels wide and row r is grid.RowHeight(r) × mh pixels high, so rows can
    // differ in height. The bitmap is Columns × mw by TotalHeight × mh, and each run of dark
    // modules in a row is filled as one rectangle.
    if (!CreateSymbolBitmap(static_cast<long long>(grid.Columns()) * mw,
                            static_cast<long long>(grid.TotalHeight()) * mh)) {
        Refuse(QStringLiteral("The symbol would be too large to draw."));
        ShowInvalid();
        return FALSE;
    }
    int y = 0;
    for (int r = 0; r < grid.Rows(); ++r) {
        const int height = grid.RowHeight(r) * mh;
        for (int c = 0; c < grid.Columns();) {
            if (!grid.IsDark(r, c)) {
                ++c;
                continue;
            }
            int end = c + 1;
            while (end < grid.Columns() && grid.IsDark(r, end))
                ++end;
            FillBlack(m_bitmap, c * mw, y, (end - c) * mw, height);
            c = end;
        }
        y += height;
    }
    // No human-readable text is laid out for a module grid; the bitmap is then finished as in
    // LayoutBars.
    ClearText();
    FinishSymbol();
    return TRUE;
}

void CBarcode::WriteOwnBlockHead(CTextExportFile& file)
{
    // Opening lines of a <barcode> export block: the common element part, the type, the position
    // in tenths of a millimetre and the orientation. WriteOwnBlockTail adds the sample data and
    // the closing tag, and lines written between the two calls fall inside the block.
    file.WriteString(QStringLiteral("<barcode>\n"));
    CElement::WriteXml(file);
    file.WriteString(QStringLiteral("<type=\"%1\"/>\n").arg(GetSymbologyId()));
    file.WriteString(
        QStringLiteral("<position units=\"TMM\" x=\"%1\" y=\"%2\"/>\n").arg(m_origin.x).arg(m_origin.y));
    file.WriteString(QStringLiteral("<orientation=\"%1\"/>\n").arg(m_orientation));
}

void CBarcode::WriteOwnBlockTail(CTextExportFile& file)
{
    file.WriteString(
        QStringLiteral("<sample-data>%1</sample-data>\n").arg(HtmlEscape(m_sampleData)));
    file.WriteString(QStringLiteral("</barcode>\n"));
}

int CBarcode::QuarterTurn(long long degrees)
{
    // The same quarter-turn reduction as NormaliseOrientation, for use outside this file.
    return NormaliseOrientation(degrees);
}

CPoint CBarcode::ClampedOrigin(int x, int y)
{
    // Keeps each coordinate within ±kMaxCoordinate, as loading does for a stored origin.
    return CPoint(std::clamp(x, -kMaxCoordinate, kMaxCoordinate),
                  std::clamp(y, -kMaxCoordinate, kMaxCoordinate));
}

void CBarcode::ShowInvalid()
{
    // The placeholder is 1.5 inches wide, 900 pixels at 600 dpi, and as tall as the valid symbol
    // would be, so the element keeps roughly its size.
    m_invalid = TRUE;
    const int width = 3 * ResolutionAlong() / 2;
    long long height = static_cast<long long>(BarHeightPixels()) + m_margins[2] + m_margins[3];
    if (height < 8)
        height = ResolutionAcross() / 2; // a symbol of no height still shows the message
    // The height is capped at kMaxBitmapSide, so a very tall design still gets a placeholder.
    DrawInvalidBitmap(width, static_cast<int>(std::min<long long>(height, kMaxBitmapSide)));
    // Every part, not only the first: the digit groups of a retail symbol
    // must not stay beside the placeholder.
    ClearText();
    if (m_addOn)
        m_addOn->ShowInvalid();
    FinishSymbol();
}

// --- text parts -------------------------------------------------------------------

void CBarcode::ClearText()
{
    // Every text part is emptied and given an empty local rectangle, which PlaceAll and
    // ApplyOverhang skip.
    for (int i = 0; i < kTextCount; ++i) {
        m_texts[std::size_t(i)].SetText(QString());
        m_textLocal[std::size_t(i)] = CRect();
    }
    m_textRect = CRect();
    if (m_addOn)
        m_addOn->LayoutHumanReadable(nullptr, m_orientation);
}

int CBarcode::TextHeight(int index) const
{
    // Height of a part's drawn font: its own height when positive, otherwise the height from the
    // font's metrics.
    const CLogFont& font = m_texts[std::size_t(index)].GetDrawnFont();
    if (font.GetHeight() > 0)
        return font.GetHeight();
    return font.GetTextMetrics().tmHeight;
}

CSize CBarcode::PrepText(int index, const QString& text, const CLogFont* font,
                         const CLogFont* drawn)
{
    // Gives the part a font if it has none, or replaces it with font when one is given. It then
    // turns the part to the symbol's orientation, chooses the drawn font and sets the text,
    // returning the size in local units for PutText.
    CTextBase& part = m_texts[std::size_t(index)];
    if (!part.OwnsFont())
        part.CreateOwnFont(font);
    else if (font)
        part.SetFont(font);
    // Escapement runs counter-clockwise in tenths of a degree, while m_orientation turns
    // clockwise: 90 gives 2700 and 270 gives 900. A font already at that escapement is left alone.
    const LONG escapement = m_orientation == 0 ? 0 : (360 - m_orientation) * 10;
    if (part.GetFont().GetLogFont().lfEscapement != escapement)
        part.SetRotation(m_orientation);
    // A drawn font at the wrong angle is copied and turned, so the caller's font is not changed.
    std::optional<CLogFont> turned;
    if (drawn && drawn->GetLogFont().lfEscapement != escapement) {
        turned.emplace(*drawn);
        turned->SetRotation(m_orientation);
        drawn = &*turned;
    }
    // Drawn in its own font where that is the one.
    if (drawn && drawn->GetLogFont() == part.GetFont().GetLogFont())
        drawn = nullptr;
    part.SetDrawnFont(drawn);
    part.SetText(text);
    // The text width comes in units ten times finer than the local frame and is rounded to
    // nearest: 1234 becomes 123.
    return CSize((part.GetTextWidth() + 5) / 10, TextHeight(index));
}

void CBarcode::PutText(int index, int u, int v, CSize size)
{
    m_textLocal[std::size_t(index)] = CRect(u, v, u + size.cx, v + size.cy);
}

void CBarcode::LayoutHumanReadable()
{
    ClearText();
    // With no text to show, the page rectangles are still refreshed, so the cleared text drops out
    // of m_textRect.
    if (m_invalid || !m_symbology->humanReadable || !m_showHumanReadable) {
        PlaceAll();
        return;
    }
    const CSize size = PrepText(0, m_humanReadable);
    int u = 0;
    // Example: bars 0..254 and text 100 wide give u = 0 at left, 77 centred and 154 at right.
    switch (m_hJustify) {
    case 1:
        u = (m_barLocal.left + m_barLocal.right - size.cx) / 2;
        break;
    case 2:
        u = m_barLocal.right - size.cx;
        break;
    default:
        u = m_barLocal.left;
        break;
    }
    // Vertical 1 puts the text above the bars, ending at their top; any other value puts it below,
    // starting at their bottom.
    const int v = m_vJustify == 1 ? m_barLocal.top - size.cy : m_barLocal.bottom;
    PutText(0, u, v, size);
    ApplyOverhang();
}

void CBarcode::ApplyOverhang()
{
    // Text or add-on parts can reach left of or above the bars; centred text wider than the bars
    // gives a negative u. The frame is shifted so the smallest coordinate becomes 0, so a text at
    // u = -23 gives a shift of 23. The minimums start at 0, so the shift is never negative.
    int minU = 0, minV = 0;
    auto take = [&minU, &minV](const CRect& r) {
        if (r.IsEmpty())
            return;
        minU = std::min(minU, r.left);
        minV = std::min(minV, r.top);
    };
    for (const CRect& r : m_textLocal)
        take(r);
    if (m_addOn) {
        take(m_addOn->m_barLocal);
        for (const CRect& r : m_addOn->m_textLocal)
            take(r);
    }
    m_localShift = CPoint(-minU, -minV);
    PlaceAll();
}

CPoint CBarcode::LocalToPage(CPoint local) const
{
    // Turns a local point clockwise about the origin after the overhang shift. At 90 degrees,
    // local (10, 5) lands at origin + (-5, 10).
    const int u = local.x + m_localShift.x;
    const int v = local.y + m_localShift.y;
    switch (m_orientation) {
    case 90:
        return CPoint(m_origin.x - v, m_origin.y + u);
    case 180:
        return CPoint(m_origin.x - u, m_origin.y - v);
    case 270:
        return CPoint(m_origin.x + v, m_origin.y - u);
    default:
        return CPoint(m_origin.x + u, m_origin.y + v);
    }
}

CRect CBarcode::LocalToPage(const CRect& local) const
{
    // The corners are turned and the rectangle normalised, since after a turn the local top-left
    // need not be the page top-left. An empty rectangle stays empty.
    if (local.IsEmpty())
        return CRect();
    CRect r(LocalToPage(local.TopLeft()), LocalToPage(local.BottomRight()));
    r.NormalizeRect();
    return r;
}

void CBarcode::PlaceAll()
{
    // Maps each local rectangle to the page: the bars, each text part and any add-on's bars and
    // text. m_textRect becomes the union of all text, add-on text included, which RecalcPosition
    // and DrawnTopLeft read.
    m_barRect = LocalToPage(m_barLocal);
    m_textRect = CRect();
    for (int i = 0; i < kTextCount; ++i) {
        const CRect& local = m_textLocal[std::size_t(i)];
        if (local.IsEmpty())
            continue;
        // A part's origin is its turned local top-left, not the corner of the normalised
        // rectangle.
        const CPoint at = LocalToPage(local.TopLeft());
        m_texts[std::size_t(i)].SetOrigin(at.x, at.y);
        m_textRect = CRect::Union(m_textRect, LocalToPage(local));
    }
    if (m_addOn) {
        CBarcodeAddOn& addOn = *m_addOn;
        addOn.m_barRect = LocalToPage(addOn.m_barLocal);
        addOn.m_textRect = CRect();
        for (std::size_t i = 0; i < addOn.m_texts.size(); ++i) {
            const CRect& local = addOn.m_textLocal[i];
            if (local.IsEmpty())
                continue;
            const CPoint at = LocalToPage(local.TopLeft());
            addOn.m_texts[i].SetOrigin(at.x, at.y);
            addOn.m_textRect = CRect::Union(addOn.m_textRect, LocalToPage(local));
        }
        m_textRect = CRect::Union(m_textRect, addOn.m_textRect);
    }
}

void CBarcode::MoveBy(int dx, int dy)
{
    // A move changes only the origin, and the page rectangles are rebuilt from the local ones. The
    // frame box keeps its own bounds, so it is moved separately.
    if (dx == 0 && dy == 0)
        return;
    m_origin.x += dx;
    m_origin.y += dy;
    PlaceAll();
    if (m_frameBox) {
        CRect r = m_frameBox->m_bounds;
        r.OffsetRect(dx, dy);
        m_frameBox->SetBounds(nullptr, r);
    }
}

// --- element operations ------------------------------------------------------------

void CBarcode::RecalcPosition(CView* view)
{
    // m_bounds covers the bars, text, add-on and frame box; the frame box is recalculated first so
    // that its bounds are current.
    CRect r = CRect::Union(m_barRect, m_textRect);
    if (m_addOn)
        r = CRect::Union(r, CRect::Union(m_addOn->m_barRect, m_addOn->m_textRect));
    if (m_frameBox) {
        m_frameBox->RecalcPosition(view);
        r = CRect::Union(r, m_frameBox->m_bounds);
    }
    m_bounds = r;
}

CRect CBarcode::PrintedBarsRect() const
{
    // Empty when invalid, undrawn or without four margins; otherwise the bars' page rectangle less
    // the quiet zones.
    if (m_invalid || m_bitmap.isNull() || m_margins.size() < 4)
        return CRect();
    // The quiet zones in tenths of a millimetre, in the symbol's own frame
    // (left and right along the symbol, top and bottom across it).
    const auto tenths = [](int pixels, int dpi) {
        // Pixels at a resolution converted to tenths of a millimetre, rounded: 60 pixels at 600
        // dpi is 25.4, so 25.
        return dpi > 0 ? RoundHalfUp(pixels * 254.0 / dpi) : 0;
    };
    const int along = ResolutionAlong();
    const int across = ResolutionAcross();
    const int left = tenths(m_margins[0], along);
    const int right = tenths(m_margins[1], along);
    const int top = tenths(m_margins[2], across);
    const int bottom = tenths(m_margins[3], across);
    // The frame turned clockwise: its sides go round with it.
    CRect bars = m_barRect;
    bars.NormalizeRect();
    // At 90 degrees the symbol's bottom faces the page's left, its left the page's top, its top
    // the page's right and its right the page's bottom, as LocalToPage maps them.
    switch (((m_orientation % 360) + 360) % 360) {
    case 90:
        bars.InflateRect(-bottom, -left, -top, -right);
        break;
    case 180:
        bars.InflateRect(-right, -bottom, -left, -top);
        break;
    case 270:
        bars.InflateRect(-top, -right, -bottom, -left);
        break;
    default:
        bars.InflateRect(-left, -top, -right, -bottom);
        break;
    }
    // Margins wider than the symbol leave an empty rectangle, which is returned as a plain empty
    // one.
    return bars.IsEmpty() ? CRect() : bars;
}

CPoint CBarcode::DrawnTopLeft() const
{
    // Top-left of what is drawn, add-on bars included; falls back to the origin when nothing has a
    // rectangle.
    CRect drawn = CRect::Union(m_barRect, m_textRect);
    if (m_addOn)
        drawn = CRect::Union(drawn, m_addOn->m_barRect);
    return drawn.IsEmpty() ? m_origin : drawn.TopLeft();
}

CRect CBarcode::GetPrintedRect() const
{
    // The printed extent is the bars alone, without quiet zones or text.
    return PrintedBarsRect();
}

void CBarcode::BeginCreate(CView* view, int x, int y)
{
    // Snaps the click when a snap helper is set, then moves the origin there inside Redraw.
    const CPoint p = App().snap ? App().snap->SnapPoint(x, y) : CPoint(x, y);
    Redraw(view, [this, p] { MoveBy(p.x - m_origin.x, p.y - m_origin.y); });
}

void CBarcode::ApplyTrackRect(CView* view)
{
    // Applies a finished drag or resize. If the extent across the bars is unchanged, the rectangle
    // is taken as moved, even if its length along them changed.
    if (m_trackRect == m_startRect)
        return;
    const CRect& track = m_trackRect;
    const CRect& start = m_startRect;
    const bool upright = m_orientation == 0 || m_orientation == 180;
    const int startAcross = upright ? start.Height() : start.Width();
    const int trackAcross = upright ? track.Height() : track.Width();
    if (startAcross == trackAcross) {
        MoveBy(track.left - start.left, track.top - start.top);
        return;
    }
    // A change across the bars becomes a new height in page units: 300 across growing to 340 adds
    // 40 to m_height, never below kMinHeight.
    m_height = std::max(kMinHeight, m_height + (trackAcross - startAcross));
    Regenerate();
    RecalcPosition(view);
    // The edge that was not dragged stays where it was.
    const CRect now = m_bounds;
    int dx = track.left - now.left;
    int dy = track.top - now.top;
    // Upright, a changed top means the top was dragged, so the bottom is kept; turned, a changed
    // left means the right is kept. Otherwise the top-left is kept.
    if (upright && track.top != start.top)
        dy = track.bottom - now.bottom;
    if (!upright && track.left != start.left)
        dx = track.right - now.right;
    MoveBy(dx, dy);
}

// A new paper type: the symbol's width follows its style and its
// human-readable text keeps its font, so of its size only the bars' height
// is a design length that scales (and only where the symbology lets it
// change). Charging the whole change of the element's rectangle to the bars,
// as a resize does, would leave a line no reader can scan under text of full
// size. The symbol keeps its top-left corner's place on the scaled sign.
void CBarcode::ScaleToPaper(CView* view, double factor)
{
    RecalcPosition(view);
    // The new corner is computed from the bounds before any change, so regeneration cannot move
    // it.
    const CPoint corner(RoundHalfAway(m_bounds.left * factor),
                        RoundHalfAway(m_bounds.top * factor));
    Redraw(view, [this, view, factor, corner] {
        if (m_symbology->heightAdjustable && factor > 0.0) {
            // A height of 300 scaled by 0.5 becomes 150, never below kMinHeight.
            m_height = std::max(kMinHeight, RoundHalfUp(m_height * factor));
            Regenerate();
        }
        RecalcPosition(view);
        MoveBy(corner.x - m_bounds.left, corner.y - m_bounds.top);
    });
    // After the paper change the element leaves the selected, primary and tracking states.
    m_state &= ~DWORD(STATE_SELECTED | STATE_PRIMARY | STATE_TRACKING);
    UpdateRects(view);
}

void CBarcode::Rotate(CView* view)
{
    // The configured angle is in radians, so 1.5708 rounds to 90 degrees. The sum is reduced to a
    // quarter turn, and the widths are recomputed because along and across swap printer axes.
    const int delta = RoundHalfAway(App().general.rotationAngle * 180.0 / M_PI);
    Redraw(view, [this, delta] {
        m_orientation = NormaliseOrientation(static_cast<long long>(m_orientation) + delta);
        ComputeLayout();
        Regenerate();
    });
}

void CBarcode::RotateAbout(CView* view, CPoint centre)
{
    const int delta = RoundHalfAway(App().general.rotationAngle * 180.0 / M_PI);
    Redraw(view, [this, delta, centre] {
        const int before = m_orientation;
        m_orientation = NormaliseOrientation(static_cast<long long>(m_orientation) + delta);
        // The origin turns with the symbol, clockwise, by the same quarter turns.
        const int turns = NormaliseOrientation(m_orientation - before) / 90;
        for (int i = 0; i < turns; ++i) {
            const CPoint rel = m_origin - centre;
            m_origin = CPoint(centre.x - rel.y, centre.y + rel.x);
        }
        ComputeLayout();
        Regenerate();
    });
}

BOOL CBarcode::IsHandleEnabled(int handle) const
{
    // Only symbologies whose height can change are resizable, and only by the two handles across
    // the bars: top and bottom when upright, left and right when turned.
    if (!m_symbology->heightAdjustable)
        return FALSE;
    if (m_orientation == 0 || m_orientation == 180)
        return handle == HANDLE_TOP || handle == HANDLE_BOTTOM ? TRUE : FALSE;
    return handle == HANDLE_RIGHT || handle == HANDLE_LEFT ? TRUE : FALSE;
}

int CBarcode::GetContextMenuId() const
{
    return kContextMenu;
}

int CBarcode::GetTypeCode() const
{
    return TYPE_BARCODE;
}

QString CBarcode::GetTypeName() const
{
    return QStringLiteral("Barcode");
}

int CBarcode::GetProgressWeight() const
{
    return 5;
}

QString CBarcode::GetText() const
{
    return m_data;
}

QString CBarcode::GetSampleData() const
{
    return m_sampleData;
}

BOOL CBarcode::IsEmpty() const
{
    return m_data.isEmpty() ? TRUE : FALSE;
}

void CBarcode::SetDataText(const QString& text, int, const QString&, BOOL)
{
    // While the printer's label position is above 0, an element marked start-data-only keeps its
    // symbol unless its source is the incrementing one. The source, name and flag arguments are
    // unused here.
    if (ThePrinter().m_labelPosition > 0 && m_startDataOnly && m_dataSource != SOURCE_INCREMENTING)
        return;
    CView* view = CurrentView();
    // Empty text clears the data without regenerating; Draw then shows only the tracker, because
    // it checks m_data before the bitmap.
    if (text.isEmpty()) {
        Invalidate(view, TRUE);
        m_data.clear();
        return;
    }
    QString formatted = text;
    // The text is formatted before the comparison, so data already made is recognised in its
    // formatted form.
    FormatDataText(formatted);
    // The same data again (the next copy of a label, say) keeps the symbol
    // that is already made for it.
    if (IsMadeFor(formatted))
        return;
    Redraw(view, [this, &formatted] {
        m_data = formatted;
        Regenerate();
    });
    // A table that owns the barcode is told its cell changed, after the redraw.
    if (m_ownedByTable && m_ownerTable)
        m_ownerTable->OnCellDataChanged();
}

BOOL CBarcode::IsMadeFor(const QString& data) const
{
    // True only if the data matches, a bitmap exists and it was made at the current resolutions,
    // oriented as FinishSymbol stores them. A printer or override change therefore forces a
    // rebuild.
    if (data != m_data || m_bitmap.isNull())
        return FALSE;
    const bool upright = m_orientation == 0 || m_orientation == 180;
    const CSize dpi = upright ? CSize(ResolutionAlong(), ResolutionAcross())
                              : CSize(ResolutionAcross(), ResolutionAlong());
    return dpi == m_bitmapDpi ? TRUE : FALSE;
}

void CBarcode::BeginDataEntry()
{
    // Keyboard and database sources load their current data text before entry starts.
    if (m_dataSource == SOURCE_KEYBOARD || m_dataSource == SOURCE_DATABASE)
        SetDataText(GetDataText(FALSE), m_dataSource, m_sourceName, FALSE);
    CElement::BeginDataEntry();
}

void CBarcode::EndDataEntry()
{
    // Every source except the fixed one returns to the sample data when entry ends, rebuilt only
    // if the symbol is not already made for it.
    if (m_dataSource != SOURCE_FIXED) {
        QString text = m_sampleData;
        FormatDataText(text);
        if (!IsMadeFor(text)) {
            Redraw(CurrentView(), [this, &text] {
                m_data = text;
                Regenerate();
            });
        }
    }
    CElement::EndDataEntry();
}

void CBarcode::SetSampleData(CView* view, const QString& text)
{
    Redraw(view, [this, &text] {
        m_sampleData = text;
        Regenerate();
    });
}

void CBarcode::OnPrinterChanged(CPrinter*)
{
    // The widths depend on the printer's resolution, so they are derived again before
    // regenerating.
    Redraw(CurrentView(), [this] {
        ComputeLayout();
        Regenerate();
    });
}

void CBarcode::Refresh()
{
    RegenerateAndRedraw();
}

void CBarcode::RegenerateAndRedraw()
{
    Redraw(CurrentView(), [this] { Regenerate(); });
}

// --- drawing -------------------------------------------------------------------

BOOL CBarcode::CanPrintNatively(const CDC* dc) const
{
    // Requires printing, native printing enabled, no add-on, and a printer that supports both the
    // symbology and the rotation index 0..3.
    if (!dc || !dc->IsPrinting() || !m_nativePrint || m_addOn)
        return FALSE;
    const CPrinter& printer = ThePrinter();
    return printer.IsNativeBarcodeSupported(GetSymbologyId()) &&
                   printer.IsNativeRotationSupported(m_orientation / 90)
               ? TRUE
               : FALSE;
}

QByteArray CBarcode::NativeRecord(CPoint labelOrigin) const
{
    // Packs a little-endian record: position, id, the eight widths, height, a zero dword, a
    // rotation bit, the unturned width, another zero dword, two flag bytes, the check and text
    // lengths and a zero word. That makes 44 bytes, followed by the text and then the check bytes.
    const CRect area = CRect::Union(m_barRect, m_textRect);
    const QByteArray text = DriverBytes(m_encodedText);
    const QByteArray check = DriverBytes(m_checkChars);
    QByteArray out;
    // The area is offset by the label origin, and AppendWord keeps the low 16 bits.
    AppendWord(out, area.left + labelOrigin.x);
    AppendWord(out, area.top + labelOrigin.y);
    AppendWord(out, GetSymbologyId());
    for (WORD w : m_elementWidths)
        AppendWord(out, w);
    AppendWord(out, m_height);
    AppendDWord(out, 0);
    // One bit per quarter turn: 1, 2, 4 or 8 for 0, 90, 180 or 270 degrees.
    AppendWord(out, 1 << (m_orientation / 90));
    AppendWord(out, m_bitmapSize.cx); // along the bars whatever the turn
    AppendDWord(out, 0);
    out.append(static_cast<char>(m_showHumanReadable ? 1 : 0));
    out.append(static_cast<char>(m_calculateCheck ? 1 : 0));
    // Byte counts, which equal the character counts because DriverBytes writes one byte per
    // character.
    AppendWord(out, check.size());
    AppendWord(out, text.size());
    AppendWord(out, 0);
    out.append(text);
    out.append(check);
    return out;
}

void CBarcode::Draw(CDC* dc, const CRect& clip)
{
    if (!IsVisibleIn(dc, clip))
        return;
    // While tracking, or with no data, only the tracker is drawn, whatever bitmap remains.
    if (IsTracking(dc) || m_data.isEmpty()) {
        DrawTracker(dc);
        return;
    }
    // A printer that draws the symbology itself would be handed NativeRecord
    // here; no printer on this platform takes it, so the bitmap is always
    // drawn and what is printed is what the screen shows.
    if (!m_bitmap.isNull())
        dc->DrawImageAt(m_bitmap, m_barRect.TopLeft(), m_bitmapDpi.cx, m_bitmapDpi.cy);
    // Order: bitmap, text parts, add-on and frame box, with the tracker last so it lies above
    // them.
    for (const CTextBase& part : m_texts)
        part.Draw(dc);
    if (m_addOn)
        m_addOn->Draw(dc, m_bitmapDpi);
    if (m_frameBox)
        m_frameBox->Draw(dc, clip);
    DrawTracker(dc);
}

void CBarcode::RenderPreview(CDC* dc, const CRect& rect)
{
    if (!dc)
        return;
    RecalcPosition(nullptr);
    const CRect bounds = m_bounds;
    // The image is enlarged by the frame's thickness on each side.
    const int inset = m_frameBox ? std::max(0, m_frameBox->GetThickness()) : 0;
    const int width = bounds.Width() + 2 * inset;
    const int height = bounds.Height() + 2 * inset;
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
        rect.Width() <= 0 || rect.Height() <= 0)
        return;
    // One pixel per tenth of a millimetre.
    CImageDC image(width, height, 254, 254);
    // The window origin puts the bounds' top-left, less the inset, at pixel 0.
    image.SetWindowOrg(bounds.left - inset, bounds.top - inset);
    Draw(&image, bounds);
    // Fits without distortion and centres: bounds of 500 × 200 in a 100 × 100 rect give a scale of
    // 0.2, an image 100 × 40 drawn 30 down.
    const double scale = std::min(double(rect.Width()) / width, double(rect.Height()) / height);
    const int w = std::max(1, RoundHalfUp(width * scale));
    const int h = std::max(1, RoundHalfUp(height * scale));
    const int left = rect.left + (rect.Width() - w) / 2;
    const int top = rect.top + (rect.Height() - h) / 2;
    dc->DrawImage(image.Image(), CRect(left, top, left + w, top + h));
}

// --- archive and export --------------------------------------------------------------

void CBarcode::EnsureTextFonts()
{
    // After loading, parts without a font get the preferences' default, faces are replaced by
    // usable ones, impossible widths become 0, and zero or out-of-range heights are snapped.
    const LogFontFields fallback = CBarcodePreferences::Current().DefaultFont();
    for (CTextBase& part : m_texts) {
        if (!part.OwnsFont()) {
            const CLogFont font(fallback);
            part.CreateOwnFont(&font);
            continue;
        }
        LogFontFields lf = part.GetFont().GetLogFont();
        const QString face = CBarcodePreferences::UsableFace(lf.lfFaceName);
        // A character width beyond any font's height is no width a font has.
        const bool oddWidth = std::llabs(static_cast<long long>(lf.lfWidth)) > CLogFont::kMaxHeight;
        if (face != lf.lfFaceName || oddWidth) {
            lf.lfFaceName = face;
            if (oddWidth)
                lf.lfWidth = 0;
            part.SetLogFont(lf);
        }
        // Every font height passes through the font's snapping; a file may
        // hold one that no font has.
        const long long height = lf.lfHeight;
        if (height == 0 || std::llabs(height) > CLogFont::kMaxHeight)
            part.SetHeight(part.GetFont().SnapHeight(height > 0 ? CLogFont::kMaxHeight : 0));
    }
}

void CBarcode::Serialize(CArchive& ar)
{
    // The base element's fields come first in both directions.
    CElement::Serialize(ar);
    CBarcodeStyleList& styles = TheBarcodeStyleList();
    if (ar.IsStoring()) {
        // Storing writes the load order of the current format, version 250 and later: data,
        // sample, height, origin, three flags, style name, margins, orientation, text parts,
        // justification, add-on digits and style.
        ar << m_data << m_sampleData << DWORD(m_height) << m_origin.x << m_origin.y
           << DWORD(m_calculateCheck) << DWORD(m_showHumanReadable) << DWORD(m_showCheck)
           << m_styleName;
        ar.WritePlainArray(m_margins);
        ar << DWORD(m_orientation);
        for (CTextBase& part : m_texts)
            part.Serialize(ar);
        ar << DWORD(m_hJustify) << DWORD(m_vJustify) << DWORD(GetAddOnDigits());
        styles.SerializeStyle(ar, m_style, m_symbology->family);
        return;
    }

    // Loading follows the file's version: older formats hold fields that are read and dropped, or
    // mapped onto newer ones.
    const int version = App().fileVersion;
    ar >> m_data >> m_sampleData;
    m_height = ar.ReadInt();
    // Before 250 a rectangle is stored here; before 200 it also supplies the origin.
    if (version < 250) {
        CRect old;
        ar >> old;
        if (version < 200)
            m_origin = old.TopLeft();
    }
    if (version >= 200) {
        m_origin.x = ar.ReadInt();
        m_origin.y = ar.ReadInt();
    }
    // Beyond any sign; the placement arithmetic must not overflow.
    m_origin.x = std::clamp(m_origin.x, -kMaxCoordinate, kMaxCoordinate);
    m_origin.y = std::clamp(m_origin.y, -kMaxCoordinate, kMaxCoordinate);
    // Before 250 a dword follows here and another after the flags; both are read and discarded.
    if (version < 250)
        ar.ReadDWord();
    m_calculateCheck = ar.ReadInt() != 0 ? TRUE : FALSE;
    m_showHumanReadable = ar.ReadInt() != 0 ? TRUE : FALSE;
    m_showCheck = ar.ReadInt() != 0 ? TRUE : FALSE;
    if (version < 250)
        ar.ReadDWord();
    ar >> m_styleName;
    ar.ReadPlainArray(m_margins);
    // The margin count becomes four, padding with zeros or dropping extras, since the layout reads
    // indices 0 to 3.
    m_margins.resize(4, 0);
    // A stored angle is reduced to a quarter turn.
    m_orientation = NormaliseOrientation(ar.ReadInt());
    if (version < 110) {
        m_filterType = ar.ReadInt();
        m_caseCoercion = ar.ReadInt();
    }
    if (version >= 250) {
        for (CTextBase& part : m_texts)
            part.Serialize(ar);
        m_hJustify = ar.ReadInt();
        m_vJustify = ar.ReadInt();
        const int digits = ar.ReadInt();
        // An add-on size other than 0, 2 or 5 aborts loading with an archive exception. A valid
        // size goes through SetAddOnDigits, which may still refuse it for this symbology.
        if (digits != 0 && digits != 2 && digits != 5)
            throw CArchiveException(CArchiveException::generic, "barcode: bad add-on size");
        SetAddOnDigits(digits);
    } else {
        // Before 250 one font is stored, and every text part is given it.
        CLogFont font;
        font.Serialize(ar);
        for (CTextBase& part : m_texts)
            part.CreateOwnFont(&font);
    }
    if (version >= 230)
        styles.SerializeStyle(ar, nullptr, m_symbology->family);

    // Rebuilt in the same order as InitFromPreferences: fonts repaired, style found, widths,
    // symbol, bounds.
    EnsureTextFonts();
    if (m_symbology->family != FAMILY_NONE)
        SetStyle(styles.Find(m_styleName, m_symbology->family));
    ComputeLayout();
    Regenerate();
    RecalcPosition(nullptr);
}

void CBarcode::WriteXml(CTextExportFile& file)
{
    // The indented full export block: height, checksum and human-readable flags, font,
    // justification, the add-on's digit count when present and the style when set. BOOL flags are
    // written as their integer values.
    file.WriteString(QStringLiteral("  <barcode>\n\n"));
    CElement::WriteXml(file);
    file.WriteString(QStringLiteral("    <type=\"%1\"/>\n").arg(GetSymbologyId()));
    file.WriteString(QStringLiteral("    <position units=\"TMM\" x=\"%1\" y=\"%2\"/>\n")
                         .arg(m_origin.x)
                         .arg(m_origin.y));
    file.WriteString(QStringLiteral("    <height units=\"TMM\" value=\"%1\"/>\n").arg(m_height));
    file.WriteString(QStringLiteral("    <orientation=\"%1\"/>\n").arg(m_orientation));
    file.WriteString(QStringLiteral("    <checksum generate=\"%1\" show=\"%2\"/>\n")
                         .arg(m_calculateCheck)
                         .arg(m_showCheck));
    file.WriteString(QStringLiteral("    <human-readable=\"%1\"/>\n").arg(m_showHumanReadable));
    file.WriteString(QStringLiteral("\n"));
    // Only the first text part's font is exported.
    m_texts[0].GetFont().WriteXml(file);
    file.WriteString(QStringLiteral("    <justification horizontal=\"%1\" vertical=\"%2\"/>\n")
                         .arg(m_hJustify)
                         .arg(m_vJustify));
    if (m_addOn)
        file.WriteString(QStringLiteral("    <add-on=\"%1\"/>\n").arg(m_addOn->m_digits));
    if (m_style)
        m_style->WriteXml(file);
    file.WriteString(
        QStringLiteral("    <sample-data>%1</sample-data>\n").arg(HtmlEscape(m_sampleData)));
    file.WriteString(QStringLiteral("\n  </barcode>\n\n"));
}
