/*
 * Encodes EAN-13, EAN-8, UPC-A and UPC-E (number systems 0 and 1), and the 2- or 5-digit add-on
 * that EAN-13 and UPC-A may carry. PrepareData checks the typed digits and replaces the check
 * digit, filling m_expandedData; BuildPattern turns that into pattern codes (a bar of n modules as
 * n - 1, a space as n + 3); LayoutBars draws the codes with long guard bars and stores digit-group
 * centres in tenths of a millimetre; LayoutHumanReadable hangs the digit groups below the bars at
 * those places. Each step reads what the step before it stored. The add-on, held in m_addOn, has
 * its own PrepareData, BuildPattern, LayoutBars, Rotate, PlaceBars, LayoutHumanReadable and Draw,
 * and the owner calls each one from its own step.
 */
#include "EanUpc.h"

#include "DC.h"
#include "Rounding.h"

#include <algorithm>
#include <cstdlib>

// CEanUpc gets runtime type information only; the five concrete symbols are the ones declared
// persistent.
IMPLEMENT_RUNTIME(CEanUpc, CBarcode, 1)
IMPLEMENT_PERSISTENT(CEan13, CEanUpc, 1)
IMPLEMENT_PERSISTENT(CEan8, CEanUpc, 1)
IMPLEMENT_PERSISTENT(CUpcA, CEanUpc, 1)
IMPLEMENT_PERSISTENT(CUpcE, CEanUpc, 1)
IMPLEMENT_PERSISTENT(CUpcESys1, CEanUpc, 1)

namespace {

// Module widths of the digits in number set A, space first. Set B is the
// same read backwards; set C is set A bar first.
constexpr const char* kSetA[10] = {"3211", "2221", "2122", "1411", "1132",
                                   "1231", "1114", "1312", "1213", "3112"};

// EAN-13: the sets of digits 2-7 by the first digit ('B' where set B).
constexpr const char* kEan13Parity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                          "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};

// UPC-E, number system 0: the sets of the six digits by the check digit.
constexpr const char* kUpcEParity[10] = {"BBBAAA", "BBABAA", "BBAABA", "BBAAAB", "BABBAA",
                                         "BAABBA", "BAAABB", "BABABA", "BABAAB", "BAABAB"};

// The 5-digit add-on: the sets by the weighted sum of its digits.
constexpr const char* kAddOn5Parity[10] = {"BBAAA", "BABAA", "BAABA", "BAAAB", "ABBAA",
                                           "AABBA", "AAABB", "ABABA", "ABAAB", "AABAB"};

bool AllDigits(const QString& text)
{
    // An empty string passes, so callers check the length separately.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

int DigitAt(const QString& text, qsizetype i)
{
    // No range or digit check is made; every caller has passed the text through AllDigits first,
    // and the result indexes the ten-entry tables.
    return text[i].unicode() - u'0';
}

// Pattern codes: a bar of n modules is n - 1, a space n + 3.
void AddElements(std::vector<BYTE>& pattern, const char* widths, bool barFirst)
{
    // Example: "3211" with barFirst false gives a 3-module space (6), a 2-module bar (1), a
    // 1-module space (4) and a 1-module bar (0).
    bool bar = barFirst;
    for (int i = 0; widths[i]; ++i) {
        const int modules = widths[i] - '0';
        pattern.push_back(BYTE(bar ? modules - 1 : modules + 3));
        bar = !bar;
    }
}

// One digit: set A and B start with a space, set C with a bar.
void AddDigit(std::vector<BYTE>& pattern, int digit, char set)
{
    const char* a = kSetA[digit];
    if (set == 'B') {
        // Set B is set A's widths reversed, still space first: digit 0, "3211", becomes "1123".
        const char reversed[5] = {a[3], a[2], a[1], a[0], '\0'};
        AddElements(pattern, reversed, false);
    } else {
        AddElements(pattern, a, set != 'C');
    }
}

template <class T> CBarcode* CopyAs(const CBarcode& barcode)
{
    // Returns null when the barcode is not a T, so a copier registered for the wrong id yields
    // nothing instead of a sliced copy.
    const T* same = dynamic_cast<const T*>(&barcode);
    return same ? new T(*same) : nullptr;
}

void SetPartRotation(CTextBase& part, int orientation)
{
    // Escapement is in tenths of a degree and runs the other way round: orientation 90 gives 2700.
    // SetRotation is called only when the part's font does not already have that escapement.
    const LONG escapement = orientation == 0 ? 0 : (360 - orientation) * 10;
    if (part.GetFont().GetLogFont().lfEscapement != escapement)
        part.SetRotation(orientation);
}

int FontHeight(const CLogFont& font)
{
    // A non-positive logical height falls back to the measured text-metric height.
    return font.GetHeight() > 0 ? font.GetHeight() : font.GetTextMetrics().tmHeight;
}

} // namespace

// --- the add-on --------------------------------------------------------------------

CBarcodeAddOn::CBarcodeAddOn(int digits) : m_digits(digits)
{
    // Each text part gets its own font created from the preference font.
    const CLogFont font(CBarcodePreferences::Current().DefaultFont());
    for (CTextBase& part : m_texts)
        part.CreateOwnFont(&font);
}

CBarcodeAddOn::~CBarcodeAddOn() = default;

BOOL CBarcodeAddOn::PrepareData(const QString& text)
{
    if (text.size() != m_digits || !AllDigits(text))
        return FALSE;
    m_text = text;
    return TRUE;
}

std::vector<bool> CBarcodeAddOn::Parities(const QString& digits)
{
    std::vector<bool> setB;
    // Two digits: the value mod 4 picks the sets, 0 AA, 1 AB, 2 BA, 3 BB; for 34, 34 % 4 = 2 gives
    // B then A. Five digits: weights 3 and 9 alternate from the left; "52495" sums 15+18+12+81+15
    // = 141, so entry 1, "BABAA". Any other length gives an empty vector.
    if (digits.size() == 2) {
        const int value = DigitAt(digits, 0) * 10 + DigitAt(digits, 1);
        setB = {(value % 4) >= 2, (value % 2) == 1};
    } else if (digits.size() == 5) {
        int sum = 0;
        for (qsizetype i = 0; i < 5; ++i)
            sum += DigitAt(digits, i) * (i % 2 ? 9 : 3);
        const char* parity = kAddOn5Parity[sum % 10];
        for (int i = 0; i < 5; ++i)
            setB.push_back(parity[i] == 'B');
    }
    return setB;
}

void CBarcodeAddOn::BuildPattern()
{
    m_pattern.clear();
    if (m_text.size() != m_digits || !AllDigits(m_text))
        return;
    const std::vector<bool> setB = Parities(m_text);
    // The guard ends with a bar and each digit in set A or B starts with a space, so the bars and
    // spaces keep alternating. The same holds after each "01" separator.
    AddElements(m_pattern, "112", true); // guard 1011
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        if (i > 0)
            AddElements(m_pattern, "11", false); // separator 01
        AddDigit(m_pattern, DigitAt(m_text, i), setB[std::size_t(i)] ? 'B' : 'A');
    }
}

void CBarcodeAddOn::LayoutBars(int heightPixels,
                               const std::array<WORD, CBarcode::kWidthClasses>& widths,
                               int gapModules)
{
    m_bitmap = QImage();
    m_bitmapWidth = m_bitmapHeight = 0;
    if (m_text.isEmpty() || m_pattern.empty())
        return;
    // widths[4] is the width of a one-module space (code 4 = 1 + 3) and serves as the module
    // width.
    const int module = widths[4];
    long long total = 0;
    for (BYTE value : m_pattern)
        total += value < CBarcode::kWidthClasses ? widths[value] : 0;
    // The gap before the bars, the bars, and five modules after them. The sum is kept in long long
    // so an oversized width is refused instead of wrapping.
    const long long width = static_cast<long long>(gapModules) * module + total + 5LL * module;
    if (width > CBarcode::kMaxBitmapSide)
        return;
    m_bitmap = CBarcode::NewMonoImage(static_cast<int>(width), heightPixels);
    if (m_bitmap.isNull())
        return;
    m_bitmapWidth = m_bitmap.width();
    m_bitmapHeight = m_bitmap.height();
    const int start = gapModules * module;
    int x = start;
    // The pattern begins with the guard's bar, so the even-numbered codes are bars.
    bool bar = true;
    for (BYTE value : m_pattern) {
        const int w = value < CBarcode::kWidthClasses ? widths[value] : 0;
        if (bar)
            CBarcode::FillBlack(m_bitmap, x, 0, w, heightPixels);
        x += w;
        bar = !bar;
    }
    // The centre of the bars, in pixels, used to centre the digits above them.
    m_digitsCentrePixels = (x - start) / 2 + start;
}

void CBarcodeAddOn::Rotate(int orientation, int resolutionAlong)
{
    m_orientation = orientation;
    if (m_text.isEmpty())
        return;
    // The centre is converted to tenths of a millimetre along the bars before the bitmap is
    // turned, so it must follow LayoutBars.
    m_digitsCentre = RoundHalfUp(m_digitsCentrePixels * 254.0 / resolutionAlong);
    m_bitmap = CBarcode::RotateImage(m_bitmap, orientation);
}

void CBarcodeAddOn::PlaceBars(const CRect& owner, int resolutionAlong, int resolutionAcross)
{
    if (m_text.isEmpty() || m_bitmap.isNull()) {
        m_barLocal = CRect();
        return;
    }
    const int width = RoundHalfUp(m_bitmapWidth * 254.0 / resolutionAlong);
    const int height = RoundHalfUp(m_bitmapHeight * 254.0 / resolutionAcross);
    // The add-on sits just right of the owner's rectangle with its bottom on the owner's bottom;
    // its size comes from the bitmap's unturned pixel size.
    m_barLocal = CRect(owner.right, owner.bottom - height, owner.right + width, owner.bottom);
}

void CBarcodeAddOn::LayoutHumanReadable(const CTextBase* fontSource, int orientation)
{
    for (CTextBase& part : m_texts)
        part.SetText(QString());
    m_textLocal = {};
    m_textRect = CRect();
    if (!fontSource || m_text.isEmpty() || m_barLocal.IsEmpty())
        return;
    // Part 0 is the digits, centred above the bars; part 1 is ">", which ends at the bars' right
    // edge.
    const QString texts[2] = {m_text, QStringLiteral(">")};
    for (int i = 0; i < 2; ++i) {
        CTextBase& part = m_texts[std::size_t(i)];
        part.SetFont(&fontSource->GetDrawnFont());
        SetPartRotation(part, orientation);
        part.SetText(texts[i]);
        // The text width is in hundredths of a millimetre; adding 5 and dividing by 10 rounds it
        // to tenths.
        const int w = (part.GetTextWidth() + 5) / 10;
        const int h = FontHeight(part.GetFont());
        // The digits stand above the add-on bars.
        const int u = i == 0 ? m_barLocal.left + m_digitsCentre - w / 2 : m_barLocal.right - w;
        m_textLocal[std::size_t(i)] = CRect(u, m_barLocal.top - h, u + w, m_barLocal.top);
    }
}

void CBarcodeAddOn::ShowInvalid()
{
    // With the text empty, Draw, Rotate and the layout steps all do nothing until PrepareData
    // succeeds again.
    m_text.clear();
    m_bitmap = QImage();
    m_barRect = m_textRect = m_barLocal = CRect();
    m_textLocal = {};
    for (CTextBase& part : m_texts)
        part.SetText(QString());
}

void CBarcodeAddOn::Draw(CDC* dc, CSize bitmapDpi) const
{
    if (m_text.isEmpty())
        return;
    if (!m_bitmap.isNull())
        dc->DrawImageAt(m_bitmap, m_barRect.TopLeft(), bitmapDpi.cx, bitmapDpi.cy);
    for (const CTextBase& part : m_texts)
        part.Draw(dc);
}

// --- what the retail symbols share ------------------------------------------------------

CEanUpc::CEanUpc(int symbologyId) : CBarcode(symbologyId) {}

BOOL CEanUpc::AllowsAddOn() const
{
    // Only these two take the add-on digits off the data; for the others the add-on is neither
    // prepared nor laid out.
    const int id = GetSymbologyId();
    return id == SYM_EAN13 || id == SYM_UPCA ? TRUE : FALSE;
}

int CEanUpc::CheckDigit(const QString& digits)
{
    // Weights run 3, 1, 3, ... from the rightmost digit. Example: "501234567890" sums to 90, so
    // the check digit is (10 - 0) % 10 = 0.
    int sum = 0;
    int weight = 3;
    for (qsizetype i = digits.size(); i-- > 0;) {
        sum += DigitAt(digits, i) * weight;
        weight = 4 - weight;
    }
    return (10 - sum % 10) % 10;
}

QString CEanUpc::ExpandUpcE(const QString& six, QChar numberSystem)
{
    // Example: "012345" ends in 5, so the first five digits, four zeros and the 5 give
    // "0123400005"; with number system '0' the result is "00123400005", from which the check digit
    // is taken.
    if (six.size() != 6)
        return QString();
    const QString d = six;
    QString body;
    switch (six[5].unicode()) {
    case u'0':
    case u'1':
    case u'2':
        body = d.mid(0, 2) + d[5] + QStringLiteral("0000") + d.mid(2, 3);
        break;
    case u'3':
        body = d.mid(0, 3) + QStringLiteral("00000") + d.mid(3, 2);
        break;
    case u'4':
        body = d.mid(0, 4) + QStringLiteral("00000") + d[4];
        break;
    default:
        body = d.mid(0, 5) + QStringLiteral("0000") + d[5];
        break;
    }
    return numberSystem + body;
}

BOOL CEanUpc::PrepareData()
{
    // Everything is cleared first, so a refused number leaves no earlier result behind.
    m_expandedData.clear();
    m_encodedText.clear();
    m_checkChars.clear();
    m_humanReadable.clear();

    QString work = m_data;
    // The add-on digits are taken off the end before the main number's length is judged.
    if (m_addOn && AllowsAddOn()) {
        const int n = m_addOn->m_digits;
        if (work.size() < n || !m_addOn->PrepareData(work.right(n)))
            return Refuse(
                QStringLiteral("The data must end in the %1 digits of the add-on.").arg(n));
        work.chop(n);
    }

    // shortest and longest bound the length, checked is how many leading characters must be
    // digits, and kept is how many digits the symbol keeps without its check digit. The 13th
    // character of an EAN-13 or the 12th of a UPC-A is not checked because it is dropped; EAN-8
    // checks every character.
    qsizetype shortest = 0, longest = 0, checked = 0, kept = 0;
    switch (GetSymbologyId()) {
    case SYM_EAN13:
        shortest = 12, longest = 13, checked = 12, kept = 12;
        break;
    case SYM_EAN8:
        shortest = 7, longest = 8, checked = work.size(), kept = 7;
        break;
    case SYM_UPCA:
        shortest = 11, longest = 12, checked = 11, kept = 11;
        break;
    default: // UPC-E of either number system
        shortest = longest = checked = kept = 6;
        break;
    }
    // Letters are named first: a count of the characters would not say
    // that they can never be encoded.
    if (!AllDigits(work.left(checked)))
        return Refuse(
            QStringLiteral("%1 takes digits only.").arg(QString::fromLatin1(Symbology().name)));
    if (work.size() < shortest || work.size() > longest) {
        const QString lengths = shortest == longest
                                    ? QStringLiteral("%1 digits").arg(shortest)
                                    : QStringLiteral("%1 or %2 digits").arg(shortest).arg(longest);
        return RefuseLength(m_addOn ? lengths + QStringLiteral(" before the add-on") : lengths,
                            work.size());
    }
    // A typed check digit is never trusted: it is replaced.
    const QString digits = work.left(kept);
    QString number = digits;
    if (GetSymbologyId() == SYM_UPCE)
        number = ExpandUpcE(digits, u'0');
    else if (GetSymbologyId() == SYM_UPCE_SYS1)
        number = ExpandUpcE(digits, u'1');
    const QChar check = QChar(char16_t(u'0' + CheckDigit(number)));

    // For UPC-E, m_expandedData is the six digits plus the check digit; BuildPattern reads the
    // check digit at index 6 to choose the sets.
    m_encodedText = digits;
    m_checkChars = QString(check);
    m_expandedData = digits + check;
    m_humanReadable = m_expandedData;
    return TRUE;
}

CBarcode::DataFault CEanUpc::FaultOfData() const
{
    // Nothing is reported while the symbol is invalid, empty or not yet prepared.
    if (m_invalid || m_data.isEmpty() || m_checkChars.isEmpty())
        return {};
    QString work = m_data;
    if (m_addOn && AllowsAddOn())
        work.chop(m_addOn->m_digits);
    // The lengths that hold a typed check digit; UPC-E takes none.
    qsizetype whole = 0;
    switch (GetSymbologyId()) {
    case SYM_EAN13:
        whole = 13;
        break;
    case SYM_EAN8:
        whole = 8;
        break;
    case SYM_UPCA:
        whole = 12;
        break;
    default:
        return {};
    }
    // A fault arises only when the data is long enough to hold a typed check digit and that digit
    // differs from the computed one. For "5012345678901" the computed digit is 0, and the message
    // says the label would scan as 5012345678900.
    if (work.size() != whole || work[whole - 1] == m_checkChars[0])
        return {};
    return {m_data,
            QStringLiteral("%1 has the check digit %2, where its first %3 digits give %4; the "
                           "label would scan as %5.")
                .arg(QString::fromLatin1(Symbology().name), QString(work[whole - 1]))
                .arg(whole - 1)
                .arg(m_checkChars, m_expandedData),
            DataFault::CheckDigit};
}

void CEanUpc::BuildPattern()
{
    // The guards are "111" bar first (101), the centre "11111" space first (01010) and the UPC-E
    // end "111111" (010101). EAN-13 thus has 3 + 24 + 5 + 24 + 3 = 59 elements, and UPC-E has 33,
    // the indices LayoutBars draws.
    m_pattern.clear();
    const QString& d = m_expandedData;
    auto guard = [this](const char* widths, bool barFirst) {
        AddElements(m_pattern, widths, barFirst);
    };
    switch (GetSymbologyId()) {
    case SYM_EAN13: {
        // The first EAN-13 digit has no bars of its own; it only chooses the sets of digits 2 to
        // 7.
        const char* parity = kEan13Parity[DigitAt(d, 0)];
        guard("111", true);
        for (int i = 0; i < 6; ++i)
            AddDigit(m_pattern, DigitAt(d, i + 1), parity[i]);
        guard("11111", false);
        for (int i = 0; i < 6; ++i)
            AddDigit(m_pattern, DigitAt(d, i + 7), 'C');
        guard("111", true);
        break;
    }
    case SYM_EAN8:
        guard("111", true);
        for (int i = 0; i < 4; ++i)
            AddDigit(m_pattern, DigitAt(d, i), 'A');
        guard("11111", false);
        for (int i = 0; i < 4; ++i)
            AddDigit(m_pattern, DigitAt(d, i + 4), 'C');
        guard("111", true);
        break;
    case SYM_UPCA:
        guard("111", true);
        for (int i = 0; i < 6; ++i)
            AddDigit(m_pattern, DigitAt(d, i), 'A');
        guard("11111", false);
        for (int i = 0; i < 6; ++i)
            AddDigit(m_pattern, DigitAt(d, i + 6), 'C');
        guard("111", true);
        break;
    default: {
        // Number system 1 takes the complement of number system 0's sets.
        const char* parity = kUpcEParity[DigitAt(d, 6)];
        const bool system1 = GetSymbologyId() == SYM_UPCE_SYS1;
        guard("111", true);
        for (int i = 0; i < 6; ++i) {
            // The comparison with system1 flips each set for number system 1.
            const bool setB = (parity[i] == 'B') != system1;
            AddDigit(m_pattern, DigitAt(d, i), setB ? 'B' : 'A');
        }
        guard("111111", false);
        break;
    }
    }
    if (m_addOn)
        m_addOn->BuildPattern();
}

int CEanUpc::LeftQuietModules() const
{
    switch (GetSymbologyId()) {
    case SYM_EAN13:
        return 11;
    case SYM_EAN8:
        return 7;
    default:
        return 9;
    }
}

int CEanUpc::RightQuietModules() const
{
    switch (GetSymbologyId()) {
    case SYM_EAN13:
        // With an add-on the right quiet zone is dropped, and the add-on's own gap follows the
        // bars.
        return m_addOn ? 0 : 7;
    case SYM_UPCA:
        return m_addOn ? 0 : 9;
    default:
        return 7;
    }
}

void CEanUpc::LayoutBars()
{
    const int module = m_elementWidths[4];
    const int across = ResolutionAcross();
    const int along = ResolutionAlong();
    const int id = GetSymbologyId();
    const bool ean = id == SYM_EAN13 || id == SYM_EAN8;
    const int barHeight = BarHeightPixels();
    // The guard bars reach below the other bars by this extension; EAN and UPC use different
    // constants.
    const int extension = RoundHalfUp(across * (ean ? kEanGuardExtension : kUpcGuardExtension));
    const int left = LeftQuietModules() * module;
    const long long width = SymbolWidthPixels() + left + RightQuietModules() * module;
    const long long height =
        static_cast<long long>(barHeight) + extension + m_margins[2] + m_margins[3];
    // A zero bar height or a bitmap that cannot be made marks the symbol invalid.
    if (barHeight < 1 || !CreateSymbolBitmap(width, height)) {
        ShowInvalid();
        return;
    }
    const int longBars = barHeight + extension;
    const int y = m_margins[2];
    int x = m_margins[0] + left;
    auto tenths = [along](int pixels) { return RoundHalfUp(pixels * 254.0 / along); };
    auto centre = [](int from, int to) { return (to - from) / 2 + from; };

    if (id == SYM_EAN13 || id == SYM_UPCA || id == SYM_EAN8) {
        // Element indices: 0-2 start guard, 3 to leftEnd the left digits, the next five the centre
        // guard, rightStart to rightEnd the right digits, then three for the end guard. For EAN-13
        // these are 0-2, 3-26, 27-31, 32-55 and 56-58. The flag passed to each run follows its
        // first element: a bar for the guards at the ends and the set C digits, a space for the
        // left digits and the centre guard.
        const int digitElements = id == SYM_EAN8 ? 16 : 24;
        const int leftEnd = 2 + digitElements; // 26 or 18
        const int rightStart = leftEnd + 6;    // 32 or 24
        const int rightEnd = rightStart + digitElements - 1;
        x = DrawRun(x, y, 0, 2, TRUE, longBars);
        const int leftFrom = x;
        x = DrawRun(x, y, 3, leftEnd, FALSE, barHeight);
        const int leftTo = x;
        x = DrawRun(x, y, leftEnd + 1, leftEnd + 5, FALSE, longBars);
        const int rightFrom = x;
        x = DrawRun(x, y, rightStart, rightEnd, TRUE, barHeight);
        const int rightTo = x;
        x = DrawRun(x, y, rightEnd + 1, rightEnd + 3, TRUE, longBars);
        m_leftCentre = tenths(centre(leftFrom, leftTo));
        m_rightCentre = tenths(centre(rightFrom, rightTo));
        // UPC-A ends its small check digit here, nine modules past the end guard.
        m_rightDigitPosition = tenths(x + 9 * module);
        // The width of the left digit run less two modules, in tenths of a millimetre; DigitFont
        // fits the widest group into it.
        m_groupPlace = tenths(leftTo - leftFrom - 2 * module);
    } else {
        // UPC-E: start guard 0-2, six digits 3-26, and a long end guard 27-32.
        x = DrawRun(x, y, 0, 2, TRUE, longBars);
        const int from = x;
        x = DrawRun(x, y, 3, 26, FALSE, barHeight);
        m_leftCentre = tenths(centre(from, x));
        m_rightCentre = m_leftCentre;
        m_groupPlace = tenths(x - from - 2 * module);
        x = DrawRun(x, y, 27, 32, FALSE, longBars);
        m_rightDigitPosition = tenths(x);
    }
    // The add-on bars are 86% of the long bar height.
    if (m_addOn && AllowsAddOn())
        m_addOn->LayoutBars(RoundHalfUp(0.86 * longBars), m_elementWidths,
                            id == SYM_UPCA ? kUpcAddOnGap : kEanAddOnGap);
    FinishSymbol();
}

void CEanUpc::LayoutHumanReadable()
{
    ClearText();
    if (m_invalid || !m_showHumanReadable || m_humanReadable.isEmpty()) {
        PlaceAll();
        return;
    }
    const QString& d = m_humanReadable;
    const int id = GetSymbologyId();
    // The group that must fit within m_groupPlace: the six left digits of EAN-13, the four of
    // EAN-8, the five inner digits of UPC-A, the six of UPC-E.
    const QString widest = id == SYM_EAN13  ? d.mid(1, 6)
                           : id == SYM_EAN8 ? d.left(4)
                           : id == SYM_UPCA ? d.mid(1, 5)
                                            : d.left(6);
    // The parts keep the font chosen for the digits; under a narrow symbol
    // they are drawn in a smaller one.
    const CLogFont given = m_texts[1].GetFont();
    const CLogFont group = DigitFont(given, widest);
    const int groupHeight = FontHeight(group);
    // The font a part keeps and the one it is drawn in.
    struct Fonts
    {
        CLogFont kept, drawn;
    };
    // The smaller digits outside the bars of UPC-A and UPC-E; measuring a
    // font is work an EAN does not need done for every new number.
    const auto smallFonts = [&] {
        CLogFont small = given;
        small.SetHeight(FontHeight(given) * 3 / 4);
        // When the group font was not shrunk, one small font serves both as the kept font and the
        // drawn one.
        if (group.GetLogFont() == given.GetLogFont())
            return Fonts{small, small};
        CLogFont drawn = group;
        drawn.SetHeight(groupHeight * 3 / 4);
        return Fonts{small, drawn};
    };

    const int left = m_barLocal.left;
    const int right = m_barLocal.right;
    const int top = m_barLocal.bottom; // every part hangs below the bars
    const Fonts digits{given, group};
    const auto prep = [&](int i, const QString& text, const Fonts& fonts) {
        return PrepText(i, text, &fonts.kept, &fonts.drawn);
    };
    auto atLeft = [&](int i, const QString& text, const Fonts& fonts) {
        const CSize size = prep(i, text, fonts);
        // atLeft and endingAt align a part's bottom with the bottom of the group line, so smaller
        // digits share the baseline of the groups.
        PutText(i, left, top + groupHeight - size.cy, size);
    };
    auto endingAt = [&](int i, const QString& text, const Fonts& fonts, int edge) {
        const CSize size = prep(i, text, fonts);
        PutText(i, edge - size.cx, top + groupHeight - size.cy, size);
    };
    auto centredOn = [&](int i, const QString& text, int centre) {
        const CSize size = prep(i, text, digits);
        PutText(i, centre - size.cx / 2, top, size);
    };

    switch (GetSymbologyId()) {
    case SYM_EAN13:
        atLeft(0, d.left(1), digits);
        centredOn(1, d.mid(1, 6), m_leftCentre);
        centredOn(2, d.mid(7, 6), m_rightCentre);
        // With an add-on, the ">" is drawn by the add-on after its own bars.
        if (!m_addOn)
            endingAt(3, QStringLiteral(">"), digits, right);
        break;
    case SYM_EAN8:
        atLeft(0, QStringLiteral("<"), digits);
        centredOn(1, d.left(4), m_leftCentre);
        centredOn(2, d.mid(4, 4), m_rightCentre);
        endingAt(3, QStringLiteral(">"), digits, right);
        break;
    case SYM_UPCA: {
        const Fonts small = smallFonts();
        atLeft(0, d.left(1), small);
        centredOn(1, d.mid(1, 5), m_leftCentre);
        centredOn(2, d.mid(6, 5), m_rightCentre);
        endingAt(3, d.mid(11, 1), small, m_rightDigitPosition);
        break;
    }
    default: {
        const Fonts small = smallFonts();
        // The number system digit comes from the symbology, not from the data.
        atLeft(0, GetSymbologyId() == SYM_UPCE_SYS1 ? QStringLiteral("1") : QStringLiteral("0"),
               small);
        centredOn(1, d.left(6), m_leftCentre);
        endingAt(2, d.mid(6, 1), small, right);
        break;
    }
    }
    if (m_addOn)
        m_addOn->LayoutHumanReadable(&m_texts[1], m_orientation);
    ApplyOverhang();
}

CLogFont CEanUpc::DigitFont(const CLogFont& given, const QString& widestGroup) const
{
    // Widths are in hundredths of a millimetre, the place in tenths.
    const auto width = [&widestGroup](const CLogFont& f) {
        return CTextBase(&f, widestGroup).GetTextWidth();
    };
    // m_groupPlace is in tenths of a millimetre and text widths in hundredths, hence the factor
    // 10.
    const long long place = 10LL * m_groupPlace;
    CLogFont font = given;
    for (int tries = 0; tries < 8 && place > 0; ++tries) {
        const int wide = width(font);
        const LONG height = font.GetHeight();
        const int size = int(std::abs(height));
        if (wide <= place || size <= 10) // never below 1 mm
            break;
        // The height is scaled by place / width and clamped so each try shrinks it by at least one
        // and never below 10. Example: height 40, width 2500, place 2000 gives 32. At most eight
        // tries are made, and the sign of the height is kept.
        int next = int(size * place / wide);
        next = std::clamp(next, 10, size - 1);
        font.SetHeight(height < 0 ? -next : next);
    }
    return font;
}

// --- the classes ------------------------------------------------------------------

CEan13::CEan13() : CEanUpc(SYM_EAN13)
{
    // The default has no check digit; PrepareData computes it (0 for these twelve digits).
    InitFromPreferences(QStringLiteral("501234567890"), TRUE, TRUE, TRUE);
}

CEan8::CEan8() : CEanUpc(SYM_EAN8)
{
    InitFromPreferences(QStringLiteral("01234567"), TRUE, TRUE, TRUE);
}

CUpcA::CUpcA() : CEanUpc(SYM_UPCA)
{
    InitFromPreferences(QStringLiteral("01234567890"), TRUE, TRUE, TRUE);
}

CUpcE::CUpcE() : CEanUpc(SYM_UPCE)
{
    InitFromPreferences(QStringLiteral("012345"), TRUE, TRUE, TRUE);
}

CUpcESys1::CUpcESys1() : CEanUpc(SYM_UPCE_SYS1)
{
    InitFromPreferences(QStringLiteral("012345"), TRUE, TRUE, TRUE);
}

void RegisterEanUpcCopies()
{
    // The copy for each symbology id makes an object of its own class.
    CBarcode::RegisterCopy(SYM_EAN13, &CopyAs<CEan13>);
    CBarcode::RegisterCopy(SYM_EAN8, &CopyAs<CEan8>);
    CBarcode::RegisterCopy(SYM_UPCA, &CopyAs<CUpcA>);
    CBarcode::RegisterCopy(SYM_UPCE, &CopyAs<CUpcE>);
    CBarcode::RegisterCopy(SYM_UPCE_SYS1, &CopyAs<CUpcESys1>);
}
