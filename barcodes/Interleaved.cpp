/*
 * Encodes Interleaved 2 of 5, and ITF-14 derived from it. PrepareData checks the digits, makes
 * their count even and adds the check digit to m_expandedData and, if shown, to m_humanReadable.
 * BuildPattern reads m_expandedData two digits at a time into width codes in m_pattern. ITF-14
 * narrows the input to a 13-digit GTIN, always adds the check digit and draws a bearer frame. Draw
 * lays that frame over in grey when the element is marked not printed.
 */
#include "Interleaved.h"

#include "DC.h"
#include "Rounding.h"

IMPLEMENT_PERSISTENT(CInterleaved2of5, CBarcode, 1)
IMPLEMENT_PERSISTENT(CITF14, CInterleaved2of5, 1)

namespace {

// The five elements of each digit, '1' where wide.
constexpr const char* kDigitPatterns[10] = {"00110", "10001", "01001", "11000", "00101",
                                            "10100", "01100", "00011", "10010", "01010"};

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

template <class T> CBarcode* CopyAs(const CBarcode& barcode)
{
    const T* same = dynamic_cast<const T*>(&barcode);
    return same ? new T(*same) : nullptr;
}

} // namespace

// --- Interleaved 2 of 5 -------------------------------------------------------------

CInterleaved2of5::CInterleaved2of5(int symbologyId) : CBarcode(symbologyId) {}

CInterleaved2of5::CInterleaved2of5() : CBarcode(SYM_INTERLEAVED_2OF5)
{
    InitFromPreferences(QStringLiteral("12345"), TRUE, TRUE, TRUE);
}

// Weights 3 and 1 alternate from the rightmost digit, since 4 - 3 = 1 and 4 - 1 = 3; the text must
// be digits only. "12345" sums 15 + 4 + 9 + 2 + 3 = 33, giving 7.
int CInterleaved2of5::CheckDigit(const QString& digits)
{
    int sum = 0;
    int weight = 3;
    for (qsizetype i = digits.size(); i-- > 0;) {
        sum += (digits[i].unicode() - u'0') * weight;
        weight = 4 - weight;
    }
    return (10 - sum % 10) % 10;
}

BOOL CInterleaved2of5::PrepareDigits(const QString& text)
{
    m_expandedData.clear();
    m_humanReadable.clear();
    m_encodedText.clear();
    m_checkChars.clear();
    QString digits;
    digits.reserve(text.size() + 2);
    for (QChar c : text) {
        if (c == u'\r' || c == u'\t' || c == u' ')
            continue;
        if (!IsDigit(c))
            return RefuseCharacter(c);
        digits += c;
    }
    // The symbol carries an even number of digits, check digit included.
    const bool even = digits.size() % 2 == 0;
    // A zero goes in front exactly when the count, check digit included, would be odd. "12345"
    // with a check digit becomes "123457", and without one "012345".
    if (even == bool(m_calculateCheck))
        digits.prepend(u'0');
    // m_encodedText never holds the check digit; m_humanReadable holds it only when it is shown.
    m_expandedData = m_humanReadable = m_encodedText = digits;
    if (!m_calculateCheck)
        return TRUE;
    const QChar check(char16_t(u'0' + CheckDigit(digits)));
    m_expandedData += check;
    m_checkChars = QString(check);
    if (m_showCheck)
        m_humanReadable += check;
    return TRUE;
}

BOOL CInterleaved2of5::PrepareData()
{
    return PrepareDigits(m_data);
}

void CInterleaved2of5::BuildPattern()
{
    m_pattern.clear();
    m_pattern.reserve(std::size_t(m_expandedData.size()) * 5 + 8);
    // Each pair gives ten elements: the first digit sets the five bars and the second the five
    // spaces between them. 0 and 2 are a narrow and a wide bar, 4 and 6 a narrow and a wide space.
    // An odd count would lose its last digit, which PrepareDigits's even count avoids.
    m_pattern.insert(m_pattern.end(), {0, 4, 0, 4}); // start
    for (qsizetype i = 0; i + 1 < m_expandedData.size(); i += 2) {
        const char* bars = kDigitPatterns[m_expandedData[i].unicode() - u'0'];
        const char* spaces = kDigitPatterns[m_expandedData[i + 1].unicode() - u'0'];
        for (int k = 0; k < 5; ++k) {
            m_pattern.push_back(bars[k] == '1' ? 2 : 0);
            m_pattern.push_back(spaces[k] == '1' ? 6 : 4);
        }
    }
    m_pattern.insert(m_pattern.end(), {2, 4, 0, 4}); // stop
}

// --- ITF-14 ---------------------------------------------------------------------------

CITF14::CITF14() : CInterleaved2of5(SYM_ITF14)
{
    InitFromPreferences(QStringLiteral("1234567890123"), TRUE, TRUE, TRUE);
}

QString CITF14::GtinDigits(const QString& data)
{
    QString digits;
    digits.reserve(14);
    for (QChar c : data) {
        if (c.isSpace() || c == u'-')
            continue;
        if (!IsDigit(c) || digits.size() == 14)
            return QString();
        digits += c;
    }
    return digits.size() >= 13 ? digits.left(13) : QString();
}

BOOL CITF14::PrepareData()
{
    const QString digits = GtinDigits(m_data);
    if (digits.isEmpty()) {
        m_expandedData.clear();
        m_humanReadable.clear();
        m_encodedText.clear();
        m_checkChars.clear();
        return Refuse(QStringLiteral("ITF-14 takes 13 or 14 digits (spaces and dashes aside)."));
    }
    // The check digit is part of every ITF-14 symbol.
    const BOOL calculate = m_calculateCheck;
    m_calculateCheck = TRUE;
    const BOOL ok = PrepareDigits(digits);
    m_calculateCheck = calculate;
    return ok;
}

void CITF14::LayoutBars()
{
    // Quiet zones are 12 and bearers 2 times the first element width, clamped to a WORD. The
    // bitmap is the bar height plus a bearer above and below, with bars drawn from the quiet
    // zone's edge and one bearer down.
    const int n = m_elementWidths[0];
    const WORD quiet = WORD(std::min(12 * n, 0xFFFF));
    const WORD bearer = WORD(std::min(2 * n, 0xFFFF));
    m_margins = {quiet, quiet, bearer, bearer};
    const int barHeight = BarHeightPixels();
    const long long height = static_cast<long long>(barHeight) + 2LL * bearer;
    if (barHeight < 1 || !CreateSymbolBitmap(SymbolWidthPixels(), height)) {
        ShowInvalid();
        return;
    }
    DrawRun(quiet, bearer, 0, static_cast<int>(m_pattern.size()) - 1, TRUE, barHeight);
    const int w = m_bitmap.width();
    const int h = m_bitmap.height();
    // The frame covers the bitmap's outer edge on all four sides, so the side bearers lie outside
    // the quiet zones.
    FillBlack(m_bitmap, 0, 0, w, bearer);
    FillBlack(m_bitmap, 0, h - bearer, w, bearer);
    FillBlack(m_bitmap, 0, 0, bearer, h);
    FillBlack(m_bitmap, w - bearer, 0, bearer, h);
    FinishSymbol();
}

void CITF14::Draw(CDC* dc, const CRect& clip)
{
    CBarcode::Draw(dc, clip);
    // The grey frame is drawn over the base drawing only for a valid, visible element marked not
    // printed, and not while it is tracked.
    if (!m_notPrinted || m_invalid || m_bitmap.isNull() || m_data.isEmpty() || !dc ||
        !IsVisibleIn(dc, clip) || IsTracking(dc) || m_margins.size() < 4)
        return;
    // The bearer frame over the black one, in light grey: the element is
    // seen but marks nothing that will be printed.
    const int across = ResolutionAcross();
    // The bearer thickness in pixels becomes 254ths of an inch: 8 pixels at 300 dpi give 6.77,
    // rounded to 7, and at least 1.
    const int t = std::max(1, RoundHalfUp(m_margins[2] * 254.0 / across));
    const CRect& r = m_barRect;
    const COLORREF grey = 0x00C0C0C0;
    dc->FillSolidRect(CRect(r.left, r.top, r.right, r.top + t), grey);
    dc->FillSolidRect(CRect(r.left, r.bottom - t, r.right, r.bottom), grey);
    dc->FillSolidRect(CRect(r.left, r.top, r.left + t, r.bottom), grey);
    dc->FillSolidRect(CRect(r.right - t, r.top, r.right, r.bottom), grey);
}

void RegisterInterleavedCopies()
{
    CBarcode::RegisterCopy(SYM_INTERLEAVED_2OF5, &CopyAs<CInterleaved2of5>);
    CBarcode::RegisterCopy(SYM_ITF14, &CopyAs<CITF14>);
}
