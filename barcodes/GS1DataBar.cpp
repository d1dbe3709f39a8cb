/*
 * Draws a GS1 DataBar element in any of its six kinds. Regenerate runs the whole chain.
 * PrepareData turns the typed data into m_expandedData: escapes are read, and the fixed kinds are
 * cut to the 13 GTIN digits. EncoderInput then puts that into the encoder's form, CSymbolMatrix
 * encodes it, and PlaceModules draws the modules at the x-dimension and height factor. The
 * human-readable line comes from the encoder input, or for Expanded from a linked GS1 data source.
 * Setting the type, loading, and linking to GS1 data found by name all regenerate, so m_type,
 * m_setting and the data must be set first.
 */
#include "GS1DataBar.h"

#include "AppContext.h"
#include "Archive.h"
#include "Codec1252.h"
#include "GS1AIInfo.h"
#include "Helpers.h"
#include "Messages.h"
#include "SymbolMatrix.h"
#include "TextExport.h"
#include "UccEanData.h"

#include <algorithm>
#include <cmath>
#include <new>

IMPLEMENT_PERSISTENT(CGS1DataBar, CBarcode, 1)

namespace {

// The largest height factor in modules; Regenerate and Serialize both clamp the factor to 1..50.
constexpr int kMaxHeightFactor = 50;
// The most segments an Expanded symbol has: a row this wide is never stacked.
constexpr DWORD kSegmentsInOneRow = 22;

// A stored type outside the named kinds draws as Omnidirectional.
SymbolKind KindOf(int type)
{
    switch (type) {
    case CGS1DataBar::kTruncated:
        return SymbolKind::DataBarTruncated;
    case CGS1DataBar::kStacked:
        return SymbolKind::DataBarStacked;
    case CGS1DataBar::kStackedOmnidirectional:
        return SymbolKind::DataBarStackedOmni;
    case CGS1DataBar::kLimited:
        return SymbolKind::DataBarLimited;
    case CGS1DataBar::kExpanded:
        return SymbolKind::DataBarExpanded;
    default:
        return SymbolKind::DataBarOmni;
    }
}

// Module pixels of an x-dimension in inches, as every barcode scales its
// lengths: hundred-thousandths of an inch truncated, then rounded to pixels.
int ModulePixels(float inches, int resolution)
{
    // Trace: 0.25 inch at 300 dpi gives 25000, then (300 × 25000 + 49999) / 100000 = 75 pixels. A
    // negative or NaN width fails the test and counts as zero, a width over an inch counts as one
    // inch, and the result is never below one pixel.
    double t = double(inches) * 100000.0;
    if (!(t > 0.0))
        t = 0.0;
    t = std::min(t, 100000.0);
    const long long pixels =
        (static_cast<long long>(resolution) * static_cast<long long>(t) + 49999) / 100000;
    return static_cast<int>(std::max<long long>(1, pixels));
}

// Copies the barcode when it is of class T; null when it is of another class.
template <class T> CBarcode* CopyAs(const CBarcode& barcode)
{
    const T* same = dynamic_cast<const T*>(&barcode);
    return same ? new T(*same) : nullptr;
}

// The encoder's form of the data: the GTIN of the fixed kinds as its 13
// digits, Expanded's element strings with their identifiers in brackets.
// Expanded data written without brackets is taken when it is a GTIN alone
// ("01" and up to 14 digits, "#" free); empty when it cannot be read.
QByteArray EncoderInput(int type, const QString& prepared)
{
    // The fixed kinds arrive from PrepareData as 13 digits, which the encoder takes as they are.
    if (type != CGS1DataBar::kExpanded)
        return prepared.toLatin1();
    QString text = prepared.trimmed();
    // A GTIN alone may be given without its identifier's brackets.
    if (text.size() >= 3 && text.size() <= 16 && text.startsWith(QStringLiteral("01")) &&
        !text.contains(u'#')) {
        // Trace: "0112345678" leaves "12345678", padded to "0000012345678". Its digits, weighted 3
        // and 1 from the right, sum to 76, so the check digit is 4 and the input is
        // "[01]00000123456784", the constructor's human-readable text. A 14-digit GTIN loses its
        // last digit, which is computed again here.
        QString gtin = text.mid(2);
        for (QChar c : gtin) {
            if (c < u'0' || c > u'9')
                return {};
        }
        if (gtin.size() == 14)
            gtin.chop(1);
        gtin = gtin.rightJustified(13, u'0');
        return ("[01]" + gtin + QString::number(CGS1DataBar::CheckDigit(gtin))).toLatin1();
    }
    QString bracketed;
    // Bracketed text goes to an element string and back, so the same routines check its
    // identifiers and field rules as for an element string.
    if (text.startsWith(u'(')) {
        QString element;
        if (!GS1BracketedToElementString(text, element, nullptr) ||
            !GS1ElementStringToBracketed(element, bracketed))
            return {};
    } else {
        // An element string; "#" marks each function 1.
        text.replace(u'#', QStringLiteral("%1"));
        if (!GS1ElementStringToBracketed(text, bracketed))
            return {};
    }
    // The encoder takes identifiers in square brackets, while the bracketed text uses round ones.
    for (QChar& c : bracketed) {
        if (c == u'(')
            c = u'[';
        else if (c == u')')
            c = u']';
    }
    return bracketed.toLatin1();
}

} // namespace

// Each text part gets its own 6-point copy of the preferences' default font. The sample is a short
// GTIN that is padded to 13 digits on regeneration.
CGS1DataBar::CGS1DataBar() : CBarcode(SYM_GS1_DATABAR)
{
    CLogFont font(CBarcodePreferences::Current().DefaultFont());
    font.SetHeight(font.PointsToHeight(6));
    for (CTextBase& part : m_texts)
        part.CreateOwnFont(&font);
    m_showHumanReadable = TRUE;
    m_data = m_sampleData = QStringLiteral("0112345678");
    m_humanReadable = QStringLiteral("(01)00000123456784");
    Regenerate();
    RecalcPosition(nullptr);
}

BOOL CGS1DataBar::IsHandleEnabled(int) const
{
    return FALSE;
}

int CGS1DataBar::CheckDigit(const QString& digits)
{
    int sum = 0;
    int weight = 3;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const int d = digits[i].digitValue();
        if (d < 0)
            continue;
        sum += d * weight;
        weight = weight == 3 ? 1 : 3;
    }
    return (10 - sum % 10) % 10;
}

void CGS1DataBar::SetDataBarType(int index)
{
    // The index counts from zero and the stored type from one; an out-of-range index is clamped to
    // 1..6. Both stacked kinds switch the human-readable text off and the others switch it on,
    // overriding an earlier choice.
    m_type = std::clamp(index + 1, 1, 6);
    m_showHumanReadable = m_type == kStacked || m_type == kStackedOmnidirectional ? FALSE : TRUE;
    Regenerate();
    RecalcPosition(nullptr);
}

BOOL CGS1DataBar::PrepareData()
{
    QString text;
    text.reserve(m_data.size());
    // "%%" becomes "%" and "%1" becomes "#", the function 1 mark EncoderInput reads; a "%" before
    // any other character, or at the end, is kept.
    for (qsizetype i = 0; i < m_data.size(); ++i) {
        const QChar c = m_data[i];
        if (c == u'%' && i + 1 < m_data.size()) {
            if (m_data[i + 1] == u'%') {
                text += u'%';
                ++i;
                continue;
            }
            if (m_data[i + 1] == u'1') {
                text += u'#';
                ++i;
                continue;
            }
        }
        text += c;
    }
    // Only digits and "#" pass for the fixed kinds. "0109501101530003" becomes "0950110153000":
    // zeros pad a short GTIN on the left, and a 14th digit is cut. Data of just "01" keeps both
    // digits.
    if (m_type != kExpanded) {
        for (QChar c : text) {
            if (!(c.unicode() >= '0' && c.unicode() <= '9') && c != u'#')
                return RefuseCharacter(c);
        }
        // Only the identifier of a GTIN is dropped, never two digits of it.
        if (text.size() >= 3 && text.startsWith(QStringLiteral("01")))
            text.remove(0, 2);
        text = text.rightJustified(13, u'0').left(13);
    }
    m_expandedData = text;
    return TRUE;
}

void CGS1DataBar::Regenerate()
{
    // Every path out sets m_symbolValid and lays out the human-readable text, so a failed symbol
    // clears the text of the one before.
    m_invalid = FALSE;
    m_refusal.clear();
    if (!PrepareData()) {
        m_symbolValid = FALSE;
        ShowInvalid();
        LayoutHumanReadable();
        return;
    }
    m_symbolValid = TRUE;
    m_bitmap = QImage();
    try {
        QString text = m_expandedData;
        // Escapes are expanded on a copy, so m_expandedData keeps them as typed.
        ExpandEscapes(text);
        const QByteArray input = EncoderInput(m_type, text);
        // Expanded with fewer segments per row than a symbol can hold is
        // drawn stacked, that many segments to a row.
        SymbolKind kind = KindOf(m_type);
        SymbolOptions options;
        // m_setting from 2 to 21 picks the stacked form with that many segments per row; 0, 1, and
        // 22 or more keep one row.
        if (m_type == kExpanded && m_setting >= 2 && m_setting < kSegmentsInOneRow) {
            kind = SymbolKind::DataBarExpandedStacked;
            options.dataBarSegments = static_cast<int>(m_setting);
        }
        CSymbolMatrix grid;
        // Empty input means EncoderInput could not read the data; otherwise the encoder's reason
        // for a refusal lands in m_refusal.
        if (input.isEmpty() || !grid.Encode(kind, input, options, &m_refusal)) {
            m_symbolValid = FALSE;
            ShowInvalid();
            LayoutHumanReadable();
            return;
        }
        // The height factor multiplies the module's pixel width: a 4-pixel module at factor 33
        // asks for 132 pixels.
        const int m = ModulePixels(m_xDimension, ResolutionAlong());
        if (!PlaceModules(grid, m, m * std::clamp(m_heightFactor, 1, kMaxHeightFactor))) {
            m_symbolValid = FALSE;
            LayoutHumanReadable();
            return;
        }
        // The human-readable text: the element string in brackets, the
        // GTIN with its check digit.
        if (m_type == kExpanded) {
            QString hr = QString::fromLatin1(input);
            hr.replace(u'[', u'(').replace(u']', u')');
            m_humanReadable = hr;
        } else {
            const QString gtin = QString::fromLatin1(input);
            m_humanReadable = QStringLiteral("(01)") + gtin + QString::number(CheckDigit(gtin));
        }
    } catch (const std::bad_alloc&) {
        AppMessageBoxId(IDS_INSUFFICIENT_MEMORY);
        m_symbolValid = FALSE;
        ShowInvalid();
        LayoutHumanReadable();
        return;
    }
    // The stored height is in 254ths of an inch, so a 300-pixel bitmap at 300 dpi gives 254. It is
    // at least 1, and a zero resolution is read as one so there is no division by zero.
    m_height = std::max(1, static_cast<int>(std::lround(m_bitmapSize.cy * 254.0 /
                                                        std::max(1, ResolutionAcross()))));
    LayoutHumanReadable();
}

void CGS1DataBar::ShowInvalid()
{
    ShowFixedPlaceholder();
}

void CGS1DataBar::LayoutHumanReadable()
{
    if (!m_symbolValid) {
        m_humanReadable.clear();
        ClearText();
        PlaceAll();
        return;
    }
    // Expanded shows the GS1 data's own line, the current values in it.
    if (m_type == kExpanded) {
        // The linked data's own line replaces the one built from the input. When no such data is
        // found, the encoder's line stays.
        if (const CUccEanData* data = FindGS1Data(m_dataSource, m_sourceName))
            m_humanReadable = data->GetHumanReadable();
    }
    CBarcode::LayoutHumanReadable();
}

void CGS1DataBar::SetDataSource(int kind, const QString& sourceName)
{
    CElement::SetDataSource(kind, sourceName);
    // Only a source that resolves to GS1 data replaces the data and sample and regenerates; any
    // other source leaves the symbol as it is.
    if (const CUccEanData* data = FindGS1Data(kind, sourceName)) {
        m_data = m_sampleData = data->GetBarcodeData();
        Regenerate();
    }
}

void CGS1DataBar::EndDataEntry()
{
    if (CUccEanData* data = FindGS1Data(m_dataSource, m_sourceName))
        data->EndPrintRun();
    CBarcode::EndDataEntry();
}

void CGS1DataBar::Serialize(CArchive& ar)
{
    CElement::Serialize(ar);
    // Loading reads the fields in exactly the order storing writes them, so both lists must change
    // together.
    if (ar.IsStoring()) {
        ar << m_data << m_sampleData << m_origin.x << m_origin.y << DWORD(m_orientation)
           << DWORD(m_showHumanReadable);
        for (CTextBase& part : m_texts)
            part.Serialize(ar);
        ar << DWORD(m_hJustify) << DWORD(m_vJustify) << DWORD(m_type) << m_xDimension
           << DWORD(m_heightFactor) << m_setting;
        return;
    }
    // Each value read is brought into range. The origin is clamped, and the orientation becomes a
    // quarter turn. Justification is limited to 0..2 and 0..1, and an unknown type becomes
    // Omnidirectional. A bad x-dimension becomes 0.015 inch, one over an inch becomes 1, and the
    // height factor is limited to 1..50. m_setting is kept as read, and Regenerate acts on it only
    // within 2..21.
    ar >> m_data >> m_sampleData;
    const int x = ar.ReadInt();
    const int y = ar.ReadInt();
    m_origin = ClampedOrigin(x, y);
    m_orientation = QuarterTurn(ar.ReadInt());
    m_showHumanReadable = ar.ReadInt() != 0 ? TRUE : FALSE;
    for (CTextBase& part : m_texts)
        part.Serialize(ar);
    m_hJustify = std::clamp(ar.ReadInt(), 0, 2);
    m_vJustify = std::clamp(ar.ReadInt(), 0, 1);
    m_type = ar.ReadInt();
    if (m_type < kOmnidirectional || m_type > kExpanded)
        m_type = kOmnidirectional;
    float width = 0;
    ar >> width;
    m_xDimension = std::isfinite(width) && width > 0 ? std::min(width, 1.0f) : 0.015f;
    m_heightFactor = std::clamp(ar.ReadInt(), 1, kMaxHeightFactor);
    m_setting = ar.ReadDWord();
    // No bitmap is stored, so the symbol is rebuilt from the loaded values.
    EnsureTextFonts();
    Regenerate();
    RecalcPosition(nullptr);
}

void CGS1DataBar::WriteXml(CTextExportFile& file)
{
    // Nothing is written between the element's own block head and tail.
    WriteOwnBlockHead(file);
    WriteOwnBlockTail(file);
}

void RegisterDataBarCopies()
{
    CBarcode::RegisterCopy(SYM_GS1_DATABAR, &CopyAs<CGS1DataBar>);
}
