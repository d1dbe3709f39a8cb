/*
 * Encodes Code 128 symbols: PrepareData converts the data to Windows-1252, expands the percent
 * escapes into private function characters, takes the code set from the symbology id or from
 * ChooseCodeSets, and turns the text into codewords with Encode, ending with the modulo-103 check
 * codeword. BuildPattern then turns each codeword into module widths from kSymbols and appends the
 * stop pattern. The EAN-128 classes and the GS1 class put a function 1 escape in front of the data
 * before the shared path runs; the GS1 class also converts bracketed identifiers and shows them in
 * the readable text. Copy functions are registered per symbology id.
 */
#include "Code128.h"

#include "GS1AIInfo.h"
#include "UccEanData.h"

#include "Codec1252.h"

#include <array>
#include <cstring>

IMPLEMENT_RUNTIME(CCode128, CBarcode, 1)
IMPLEMENT_PERSISTENT(CCode128A, CCode128, 1)
IMPLEMENT_PERSISTENT(CCode128B, CCode128, 1)
IMPLEMENT_PERSISTENT(CCode128C, CCode128, 1)
IMPLEMENT_PERSISTENT(CCode128Auto, CCode128, 1)
IMPLEMENT_PERSISTENT(CEan128, CCode128, 1)
IMPLEMENT_PERSISTENT(CEan128A, CEan128, 1)
IMPLEMENT_PERSISTENT(CEan128B, CEan128, 1)
IMPLEMENT_PERSISTENT(CEan128C, CEan128, 1)
IMPLEMENT_PERSISTENT(CUccEan128, CCode128Auto, 1)

namespace {

// Module widths of the symbol characters 0..105, bar first.
constexpr std::array<const char*, 106> kSymbols = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232",
};
// Seven widths, one more bar than a symbol character; BuildPattern appends it after the check
// codeword.
constexpr const char* kStop = "2331112";

// Evaluated at compile time, so a mistyped entry breaks the build: each entry must be exactly six
// width digits summing to 11.
constexpr bool EveryCharacterIsElevenModules()
{
    for (const char* widths : kSymbols) {
        int sum = 0;
        for (int i = 0; i < 6; ++i)
            sum += widths[i] - '0';
        if (sum != 11 || widths[6] != '\0')
            return false;
    }
    return true;
}
static_assert(EveryCharacterIsElevenModules(), "a Code 128 symbol character of the wrong width");

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
bool IsControl(char16_t c)
{
    // Values below 32 are what EncodeA takes and EncodeB does not.
    return c < 32;
}
bool IsLowerCase(char16_t c)
{
    // Values 96 to 127 are what EncodeB takes and EncodeA does not; this is the pair of tests that
    // steers the choice between sets A and B.
    return c >= 96 && c <= 127;
}

// Consecutive decimal digits from position i.
qsizetype DigitRun(const QString& s, qsizetype i)
{
    qsizetype n = 0;
    while (i + n < s.size() && IsDigit(s[i + n].unicode()))
        ++n;
    return n;
}

// The digits from i that set C carries in whole pairs, a function 1 between
// two stretches of digits included (set C has a function 1 of its own): the
// first stretch less its odd digit, which goes first in the set before, then
// each stretch after a function 1 while the stretch before it ended on a
// whole pair.
qsizetype CarriedDigits(const QString& s, qsizetype i)
{
    // Example: "12345", function 1, "67" gives 4 from the first stretch (its odd digit goes before
    // set C) plus 2, so 6 digits are carried.
    const qsizetype first = DigitRun(s, i);
    qsizetype carried = first - first % 2;
    qsizetype j = i + first;
    bool whole = true; // the first stretch's odd digit does not stop the run
    while (whole && j < s.size() && s[j] == QChar(C128_FNC1)) {
        const qsizetype run = DigitRun(s, j + 1);
        if (run == 0)
            break;
        carried += run - run % 2;
        // An odd stretch after a function 1 leaves a digit set C cannot take, so the run ends
        // after it.
        whole = run % 2 == 0;
        j += 1 + run;
    }
    return carried;
}

// Whether set C pays from i: four digits at least in one stretch, or in
// whole pairs across function 1 characters.
bool WorthSetC(const QString& s, qsizetype i)
{
    const qsizetype first = DigitRun(s, i);
    // An odd first stretch of under four does not pay: "12", function 1, "34" gives 2 + 2 = 4 and
    // pays, while "123", function 1, "45" fails the even test.
    return first >= 4 || (first % 2 == 0 && CarriedDigits(s, i) >= 4);
}

// Whether a control character comes before any lower-case one from i.
bool ControlComesFirst(const QString& s, qsizetype i)
{
    // Decides set A over set B by the first character only one of them carries; with neither ahead
    // the answer is false and set B is kept.
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (IsControl(c))
            return true;
        if (IsLowerCase(c))
            return false;
    }
    return false;
}

// The encoders of the three sets: each takes the character at i (two digits
// in set C), appends its codeword and returns the next state (0 for no
// change), or -1 when the set cannot carry it.
constexpr int kShiftToB = 5; // B for one character, then A
// Encode returns from a shift with state & 3, so 5 gives 1 and 6 gives 2; set A and set B must
// have those values for the shift to land back in the set it came from.
constexpr int kShiftToA = 6; // A for one character, then B

// Shared by sets A and B because function 1 to 3 have the same codeword in both; function 4
// differs between them and is handled by each caller.
int EncodeFunction(char16_t c, QByteArray& out)
{
    switch (c) {
    case C128_FNC1:
        out.append(char(102));
        return 0;
    case C128_FNC2:
        out.append(char(97));
        return 0;
    case C128_FNC3:
        out.append(char(96));
        return 0;
    default:
        return -1;
    }
}

// i always advances by one. Example: 'A' (65) becomes codeword 33 and a carriage return (13)
// becomes 77.
int EncodeA(const QString& s, qsizetype& i, QByteArray& out)
{
    const char16_t c = s[i++].unicode();
    if (c < 32) {
        out.append(char(c + 64));
        return 0;
    }
    if (c <= 95) {
        out.append(char(c - 32));
        return 0;
    }
    switch (c) {
    case C128_CODE_B:
        out.append(char(100));
        return C128_SET_B;
    case C128_CODE_C:
        out.append(char(99));
        return C128_SET_C;
    case C128_SHIFT:
        out.append(char(98));
        return kShiftToB;
    case C128_FNC4:
        out.append(char(101));
        return 0;
    default:
        return EncodeFunction(c, out);
    }
}

// Example: 'a' (97) becomes codeword 65; function 4 here is 100, where set A uses 101.
int EncodeB(const QString& s, qsizetype& i, QByteArray& out)
{
    const char16_t c = s[i++].unicode();
    if (c >= 32 && c <= 127) {
        out.append(char(c - 32));
        return 0;
    }
    switch (c) {
    case C128_CODE_A:
        out.append(char(101));
        return C128_SET_A;
    case C128_CODE_C:
        out.append(char(99));
        return C128_SET_C;
    case C128_SHIFT:
        out.append(char(98));
        return kShiftToA;
    case C128_FNC4:
        out.append(char(100));
        return 0;
    default:
        return EncodeFunction(c, out);
    }
}

// A lone digit fails without moving i, so Encode's failedAt points at that digit and PrepareData
// gives the pairs message. Example: "42" becomes codeword 42.
int EncodeC(const QString& s, qsizetype& i, QByteArray& out)
{
    const char16_t c = s[i].unicode();
    if (IsDigit(c)) {
        if (i + 1 >= s.size() || !IsDigit(s[i + 1].unicode()))
            return -1;
        out.append(char((c - u'0') * 10 + (s[i + 1].unicode() - u'0')));
        i += 2;
        return 0;
    }
    ++i;
    switch (c) {
    case C128_CODE_A:
        out.append(char(101));
        return C128_SET_A;
    case C128_CODE_B:
        out.append(char(100));
        return C128_SET_B;
    case C128_FNC1:
        out.append(char(102));
        return 0;
    default:
        return -1;
    }
}

// Null when the barcode is not a T, so a copy function registered under the wrong id yields
// nothing.
template <class T> CBarcode* CopyAs(const CBarcode& barcode)
{
    const T* same = dynamic_cast<const T*>(&barcode);
    return same ? new T(*same) : nullptr;
}

} // namespace

// --- the shared encoder -----------------------------------------------------------

CCode128::CCode128(int symbologyId) : CBarcode(symbologyId) {}

// SYM_CODE128_AUTO and SYM_EAN128 choose their own sets, so their set-change and shift escapes are
// not expanded.
BOOL CCode128::AllowsExplicitSets() const
{
    const int id = GetSymbologyId();
    return id != SYM_CODE128_AUTO && id != SYM_EAN128 ? TRUE : FALSE;
}

// "%%" gives one percent sign and "%1" to "%4" the function characters; a percent sign at the very
// end is kept as typed. Any other letter goes to AppendNumericEscape, whose return value is how
// far to advance; the result is the new length.
int CCode128::ExpandEscapes(QString& text)
{
    const bool sets = AllowsExplicitSets();
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != u'%' || i + 1 >= text.size()) {
            out += c;
            ++i;
            continue;
        }
        const char16_t letter = text[i + 1].unicode();
        char16_t function = 0;
        switch (letter) {
        case u'%':
            function = u'%';
            break;
        case u'1':
            function = C128_FNC1;
            break;
        case u'2':
            function = C128_FNC2;
            break;
        case u'3':
            function = C128_FNC3;
            break;
        case u'4':
            function = C128_FNC4;
            break;
        case u'A':
        case u'a':
            // 0 sends the escape on to AppendNumericEscape below rather than turning it into a set
            // change.
            function = sets ? C128_CODE_A : 0;
            break;
        case u'B':
        case u'b':
            function = sets ? C128_CODE_B : 0;
            break;
        case u'C':
        case u'c':
            function = sets ? C128_CODE_C : 0;
            break;
        case u'S':
        case u's':
            function = sets ? C128_SHIFT : 0;
            break;
        default:
            break;
        }
        if (function != 0) {
            out += QChar(function);
            i += 2;
            continue;
        }
        i += AppendNumericEscape(text, i, out);
    }
    text = out;
    return static_cast<int>(text.size());
}

// Rewrites s with explicit set changes and shifts, so Encode only follows them, and returns the
// start set. Example: "AB1234" starts in set B, copies "A" and "B", then inserts a change to set C
// before "12" and "34".
int CCode128::ChooseCodeSets(QString& s)
{
    int start = C128_SET_B;
    // Data starting with function 1 starts in set C when the digits after it pay, since set C
    // carries function 1 itself.
    if (WorthSetC(s, 0) || (!s.isEmpty() && s[0] == QChar(C128_FNC1) && WorthSetC(s, 1)))
        start = C128_SET_C;
    else if (ControlComesFirst(s, 0))
        start = C128_SET_A;

    QString out;
    out.reserve(s.size() + 8);
    int set = start;
    qsizetype i = 0;
    while (i < s.size()) {
        const char16_t c = s[i].unicode();
        if (set == C128_SET_C) {
            if (IsDigit(c) && i + 1 < s.size() && IsDigit(s[i + 1].unicode())) {
                out += s.mid(i, 2);
                i += 2;
            } else if (c == C128_FNC1) {
                out += s[i++];
            } else if (ControlComesFirst(s, i)) {
                out += QChar(C128_CODE_A);
                set = C128_SET_A;
            } else {
                out += QChar(C128_CODE_B);
                set = C128_SET_B;
            }
            continue;
        }
        const qsizetype digits = DigitRun(s, i);
        // An odd run puts its first digit out in the current set so set C starts on a whole pair:
        // "12345" gives "1", the change, "23", "45".
        if (digits >= 4 || (digits > 0 && CarriedDigits(s, i) >= 4)) {
            if (digits % 2)
                out += s[i++];
            out += QChar(C128_CODE_C);
            set = C128_SET_C;
            continue;
        }
        const bool next = i + 1 < s.size();
        if (set == C128_SET_A && IsLowerCase(c)) {
            // A lower-case character followed by a control is shifted, so set A stays in force for
            // the control.
            if (next && IsControl(s[i + 1].unicode())) {
                out += QChar(C128_SHIFT);
                out += s[i++];
            } else {
                out += QChar(C128_CODE_B);
                set = C128_SET_B;
            }
            continue;
        }
        if (set == C128_SET_B && IsControl(c)) {
            // The mirror case: a control followed by a lower-case character is shifted and set B
            // stays.
            if (next && IsLowerCase(s[i + 1].unicode())) {
                out += QChar(C128_SHIFT);
                out += s[i++];
            } else {
                out += QChar(C128_CODE_A);
                set = C128_SET_A;
            }
            continue;
        }
        out += s[i++];
    }
    s = out;
    return start;
}

// Writes the start codeword, then one codeword per character, or per digit pair in set C,
// following the set changes and shifts in the text. failedAt is set before each step, so on
// failure it holds the position of the character that failed.
BOOL CCode128::Encode(const QString& expanded, int startSet, QByteArray& codewords,
                      qsizetype* failedAt)
{
    codewords.clear();
    if (startSet < C128_SET_A || startSet > C128_SET_C)
        return FALSE;
    // The set constants are used as consecutive values from C128_SET_A, one start codeword for
    // each set.
    codewords.append(char(kStartA + startSet - 1));
    int state = startSet;
    qsizetype i = 0;
    while (i < expanded.size()) {
        if (failedAt)
            *failedAt = i;
        int next = -1;
        switch (state) {
        case C128_SET_A:
        case kShiftToA:
            next = EncodeA(expanded, i, codewords);
            break;
        case C128_SET_B:
        case kShiftToB:
            next = EncodeB(expanded, i, codewords);
            break;
        default:
            next = EncodeC(expanded, i, codewords);
            break;
        }
        if (next < 0)
            return FALSE;
        if (state == kShiftToA || state == kShiftToB) {
            // A shift carries one character; a change of set or another
            // shift in its place would make an unreadable symbol.
            if (next != 0)
                return FALSE;
            // Drops the shift and resumes the set it came from.
            state &= 3;
        } else if (next != 0) {
            state = next;
        }
    }
    return TRUE;
}

// The start codeword has weight 1 and each later codeword the weight of its position. Example:
// 104, 33, 34 gives 104 + 33 + 68 = 205, and 205 % 103 = 102.
int CCode128::CheckCodeword(const QByteArray& codewords)
{
    if (codewords.isEmpty())
        return 0;
    long long sum = static_cast<unsigned char>(codewords[0]);
    for (qsizetype i = 1; i < codewords.size(); ++i)
        sum += static_cast<long long>(static_cast<unsigned char>(codewords[i])) * i;
    return static_cast<int>(sum % 103);
}

// Null outside 0..105; BuildPattern skips such values.
const char* CCode128::SymbolWidths(int codeword)
{
    return codeword >= 0 && codeword < int(kSymbols.size()) ? kSymbols[std::size_t(codeword)]
                                                            : nullptr;
}

const char* CCode128::StopWidths()
{
    return kStop;
}

// A refused call ends with no codewords and no readable text from this call, since both are
// cleared first and filled only on success.
BOOL CCode128::PrepareData()
{
    m_codewords.clear();
    m_humanReadable.clear();
    if (m_data.isEmpty())
        return Refuse(QStringLiteral("There is no data to encode."));
    // fromLatin1 turns each byte into one QChar of the same value, so the encoders see values 0 to
    // 255.
    m_expandedData = QString::fromLatin1(ToWindows1252(m_data));
    m_encodedText.clear();
    m_checkChars.clear();
    ExpandEscapes(m_expandedData);
    // Holds the escapes expanded but not the set characters ChooseCodeSets may add next.
    m_encodedText = m_expandedData;

    int start = 0;
    switch (GetSymbologyId()) {
    case SYM_CODE128_A:
    case SYM_EAN128_A:
        start = C128_SET_A;
        break;
    case SYM_CODE128_B:
    case SYM_EAN128_B:
        start = C128_SET_B;
        break;
    case SYM_CODE128_C:
    case SYM_EAN128_C:
        start = C128_SET_C;
        break;
    default:
        start = ChooseCodeSets(m_expandedData);
        break;
    }
    qsizetype failedAt = 0;
    if (!Encode(m_expandedData, start, m_codewords, &failedAt)) {
        m_codewords.clear();
        // Encode also fails before its loop for a start set out of range, leaving failedAt at 0.
        const QChar c = failedAt < m_expandedData.size() ? m_expandedData[failedAt] : QChar();
        if (IsDigit(c.unicode()))
            return Refuse(QStringLiteral("Code128 Set C takes digits in pairs."));
        // The escape results lie in the range C128_CODE_A to C128_FNC4 and get their own message.
        if (c.unicode() >= C128_CODE_A && c.unicode() <= C128_FNC4)
            return Refuse(QStringLiteral("A set change, shift or function escape stands where "
                                         "Code128 cannot encode it."));
        return RefuseCharacter(c);
    }
    const int check = CheckCodeword(m_codewords);
    m_codewords.append(char(check));
    // The check is kept as the codeword number in one QChar, not as a printable character.
    m_checkChars = QString(QChar(char16_t(check)));
    // Only printable ASCII goes into the readable text, so function and set characters never show.
    for (QChar c : m_expandedData) {
        if (c.unicode() >= 32 && c.unicode() <= 126)
            m_humanReadable += c;
    }
    return TRUE;
}

void CCode128::BuildPattern()
{
    m_pattern.clear();
    m_pattern.reserve(std::size_t(m_codewords.size()) * 6 + 7);
    auto add = [this](const char* widths) {
        for (int i = 0; widths[i]; ++i) {
            const int modules = widths[i] - '0';
            m_pattern.push_back(BYTE(modules - 1 + (i % 2 ? 4 : 0)));
        }
    };
    for (char codeword : m_codewords) {
        if (const char* widths = SymbolWidths(static_cast<unsigned char>(codeword)))
            add(widths);
    }
    add(kStop);
}

// --- the classes ------------------------------------------------------------------

CCode128A::CCode128A() : CCode128(SYM_CODE128_A)
{
    InitFromPreferences(QStringLiteral("CODE128 A"), TRUE, FALSE, TRUE);
}

CCode128B::CCode128B() : CCode128(SYM_CODE128_B)
{
    InitFromPreferences(QStringLiteral("CODE128 B"), TRUE, FALSE, TRUE);
}

CCode128C::CCode128C() : CCode128(SYM_CODE128_C)
{
    InitFromPreferences(QStringLiteral("012345"), TRUE, FALSE, TRUE);
}

CCode128Auto::CCode128Auto(int symbologyId) : CCode128(symbologyId) {}

CCode128Auto::CCode128Auto() : CCode128(SYM_CODE128_AUTO)
{
    InitFromPreferences(QStringLiteral("Code128 Auto"), TRUE, FALSE, TRUE);
}

CEan128::CEan128(int symbologyId) : CCode128(symbologyId) {}

CEan128::CEan128() : CCode128(SYM_EAN128)
{
    InitFromPreferences(QStringLiteral("EAN128"), TRUE, FALSE, TRUE);
}

BOOL CEan128::PrepareData()
{
    // Empty data stays empty: an empty element draws nothing.
    if (!m_data.isEmpty() && !m_data.startsWith(QStringLiteral("%1")))
        m_data.prepend(QStringLiteral("%1"));
    // The prefix is added to m_data itself, so it stays after the call; the startsWith test keeps
    // a second call from adding it again.
    return CCode128::PrepareData();
}

CEan128A::CEan128A() : CEan128(SYM_EAN128_A)
{
    InitFromPreferences(QStringLiteral("EAN128A"), TRUE, FALSE, TRUE);
}

CEan128B::CEan128B() : CEan128(SYM_EAN128_B)
{
    InitFromPreferences(QStringLiteral("Ean128B"), TRUE, FALSE, TRUE);
}

CEan128C::CEan128C() : CEan128(SYM_EAN128_C)
{
    InitFromPreferences(QStringLiteral("0128"), TRUE, FALSE, TRUE);
}

CUccEan128::CUccEan128() : CCode128Auto(SYM_GS1_128)
{
    InitFromPreferences(QStringLiteral("%10109501101020917"), TRUE, FALSE, TRUE);
}

BOOL CUccEan128::PrepareData()
{
    // Data typed with its identifiers in brackets is encoded as the element
    // string it stands for, never with the brackets; the data stays as typed.
    const QString typed = m_data;
    // Leading blanks do not stop the data from counting as bracketed.
    const bool bracketed = typed.trimmed().startsWith(u'(');
    if (bracketed) {
        QString element;
        QString error;
        if (!GS1BracketedToElementString(typed, element, &error)) {
            m_humanReadable.clear();
            return Refuse(error);
        }
        // The element string stands in m_data only while the shared path runs; the typed text is
        // put back afterwards.
        m_data = element;
    }
    // Unbracketed data keeps the added prefix in m_data, as in CEan128.
    if (!m_data.isEmpty() && !m_data.startsWith(QStringLiteral("%1")))
        m_data.prepend(QStringLiteral("%1"));
    const QString elementString = m_data;
    const BOOL ok = CCode128::PrepareData();
    if (bracketed)
        m_data = typed;
    // People read the identifiers in brackets.
    QString readable;
    // When the conversion fails, the printable text built by CCode128::PrepareData stays.
    if (ok && GS1ElementStringToBracketed(elementString, readable))
        m_humanReadable = readable;
    return ok;
}

void CUccEan128::LayoutHumanReadable()
{
    // A GS1 data source's own readable text replaces it, but only for a symbol that is not
    // invalid.
    if (const CUccEanData* data = FindGS1Data(m_dataSource, m_sourceName); data && !m_invalid)
        m_humanReadable = data->GetHumanReadable();
    CCode128Auto::LayoutHumanReadable();
}

void CUccEan128::SetDataSource(int kind, const QString& sourceName)
{
    CElement::SetDataSource(kind, sourceName);
    // Choosing a GS1 source replaces both the data and the sample with the source's barcode data
    // and redraws; any other source leaves the data as it was.
    if (const CUccEanData* data = FindGS1Data(kind, sourceName)) {
        m_data = m_sampleData = data->GetBarcodeData();
        Regenerate();
    }
}

CBarcode::DataFault CUccEan128::FaultOfData() const
{
    // An invalid or empty symbol yields an empty fault here.
    if (m_invalid || m_data.isEmpty())
        return {};
    return GS1SymbolFault(m_dataSource, m_sourceName, m_data);
}

void CUccEan128::EndDataEntry()
{
    // The source's print run is ended before the base class ends data entry.
    if (CUccEanData* data = FindGS1Data(m_dataSource, m_sourceName))
        data->EndPrintRun();
    CCode128Auto::EndDataEntry();
}

void RegisterCode128Copies()
{
    // One copy function per symbology id, each copying only a barcode of its own class.
    CBarcode::RegisterCopy(SYM_CODE128_A, &CopyAs<CCode128A>);
    CBarcode::RegisterCopy(SYM_CODE128_B, &CopyAs<CCode128B>);
    CBarcode::RegisterCopy(SYM_CODE128_C, &CopyAs<CCode128C>);
    CBarcode::RegisterCopy(SYM_CODE128_AUTO, &CopyAs<CCode128Auto>);
    CBarcode::RegisterCopy(SYM_EAN128, &CopyAs<CEan128>);
    CBarcode::RegisterCopy(SYM_EAN128_A, &CopyAs<CEan128A>);
    CBarcode::RegisterCopy(SYM_EAN128_B, &CopyAs<CEan128B>);
    CBarcode::RegisterCopy(SYM_EAN128_C, &CopyAs<CEan128C>);
    CBarcode::RegisterCopy(SYM_GS1_128, &CopyAs<CUccEan128>);
}
