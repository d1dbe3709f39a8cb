/*
 * Implements the text base, whose font record is either owned (m_ownedFont, with m_font pointing
 * at it) or borrowed (m_font pointing at another object's record), with an optional drawn font
 * that overrides either one for measuring and drawing. Font changes rebuild the LOGFONT that Draw
 * selects (MakeGdiFont) and the per-character advances (RecalcKerning); text changes rebuild only
 * the advances. MeasureText draws the text upright into an offscreen image to find its inked rows.
 * Serialize writes the font and colour only for an owned font, and loading keeps a borrowed font
 * as it is.
 */
#include "TextBase.h"

#include "Archive.h"
#include "DC.h"

#include <climits>

IMPLEMENT_PERSISTENT(CTextBase, CObject, 1)

CTextBase::CTextBase()
{
    CreateOwnFont();
    m_colour = CTextDefaults::Current().colour;
}

CTextBase::CTextBase(const CLogFont* font, const QString& text)
{
    if (font) {
        m_ownsFont = FALSE;
        m_font = font;
    } else {
        CreateOwnFont();
    }
    m_text = text;
    m_colour = CTextDefaults::Current().colour;
    // The borrowed branch leaves m_gdiFont unbuilt; Draw selects it only for an owned or drawn
    // font.
    RecalcKerning();
}

// A copy draws in a copy of the same font (or borrows the same record), so
// the other's drawing font and advances are its own: nothing is measured
// again.
CTextBase::CTextBase(const CTextBase& other)
    : CObject(other), m_ownsFont(other.m_ownsFont), m_font(other.m_font),
      m_gdiFont(other.m_gdiFont), m_text(other.m_text), m_x(other.m_x), m_y(other.m_y),
      m_advances(other.m_advances), m_colour(other.m_colour)
{
    if (other.m_ownedFont) {
        m_ownedFont = std::make_unique<CLogFont>(*other.m_ownedFont);
        // The member initialisers copied the other's pointer; when it pointed at the other's owned
        // record it must point at this object's copy, or it would dangle once the other is
        // destroyed.
        if (other.m_font == other.m_ownedFont.get())
            m_font = m_ownedFont.get();
    }
    if (other.m_drawnFont)
        m_drawnFont = std::make_unique<CLogFont>(*other.m_drawnFont);
}

CTextBase& CTextBase::operator=(const CTextBase& other)
{
    if (this == &other)
        return *this;
    m_ownedFont.reset();
    m_ownsFont = other.m_ownsFont;
    m_font = other.m_font;
    if (other.m_ownedFont) {
        m_ownedFont = std::make_unique<CLogFont>(*other.m_ownedFont);
        // Same repointing as the copy constructor; a borrowed m_font keeps pointing at the shared
        // record.
        if (other.m_font == other.m_ownedFont.get())
            m_font = m_ownedFont.get();
    }
    m_drawnFont.reset();
    if (other.m_drawnFont)
        m_drawnFont = std::make_unique<CLogFont>(*other.m_drawnFont);
    m_text = other.m_text;
    m_x = other.m_x;
    m_y = other.m_y;
    m_colour = other.m_colour;
    m_gdiFont = other.m_gdiFont;
    m_advances = other.m_advances;
    return *this;
}

CTextBase::~CTextBase() = default;

void CTextBase::MakeGdiFont()
{
    // A borrowed font without a drawn font gets empty fields, since Draw leaves the caller's font
    // selected in that case.
    m_gdiFont = m_ownsFont || m_drawnFont ? GetDrawnFont().GetDrawingFont() : LogFontFields();
}

void CTextBase::CreateOwnFont(const CLogFont* font)
{
    // Taking an own font also drops any drawn font, so the text is measured in the new record.
    m_ownedFont = std::make_unique<CLogFont>(font ? *font : CTextDefaults::Current().font);
    m_font = m_ownedFont.get();
    m_ownsFont = TRUE;
    m_drawnFont.reset();
    MakeGdiFont();
}

int CTextBase::SetHeight(int height)
{
    if (!m_ownsFont)
        return height;
    // Rebuilds only on a real change; the returned height is the stored one, which may differ from
    // the argument once the record snaps it.
    if (height != m_ownedFont->GetHeight()) {
        m_ownedFont->SetHeight(height);
        m_drawnFont.reset();
        MakeGdiFont();
        RecalcKerning();
    }
    return m_ownedFont->GetHeight();
}

int CTextBase::SetPointSize(double points)
{
    if (!m_ownsFont)
        return m_font->GetHeight();
    // Unlike SetHeight, this rebuilds even when the height comes out unchanged.
    m_ownedFont->SetHeight(m_ownedFont->PointsToHeight(points));
    m_drawnFont.reset();
    MakeGdiFont();
    RecalcKerning();
    return m_ownedFont->GetHeight();
}

void CTextBase::SetRotation(int degrees)
{
    if (!m_ownsFont)
        return;
    m_ownedFont->SetRotation(degrees);
    m_drawnFont.reset();
    MakeGdiFont();
    RecalcKerning();
}

void CTextBase::SetFont(const CLogFont* font)
{
    if (!font)
        return;
    m_drawnFont.reset();
    if (m_ownsFont) {
        // Passing the owned record itself skips the self-copy.
        if (font != m_ownedFont.get())
            *m_ownedFont = *font;
    } else {
        m_font = font;
        // Drops a leftover owned record, such as the placeholder a load kept, once another record
        // is borrowed.
        if (m_ownedFont && font != m_ownedFont.get())
            m_ownedFont.reset();
    }
    MakeGdiFont();
    RecalcKerning();
}

void CTextBase::SetLogFont(const LogFontFields& lf)
{
    if (!m_ownsFont)
        return;
    m_ownedFont->SetLogFont(lf);
    m_drawnFont.reset();
    MakeGdiFont();
    RecalcKerning();
}

void CTextBase::BorrowEqualFont(const CLogFont* font)
{
    // The advances are not measured again: the caller promises the record is an equal copy.
    if (!m_ownsFont && font)
        m_font = font;
}

void CTextBase::SetDrawnFont(const CLogFont* font)
{
    // Nothing to clear and nothing to set: the font and advances stay.
    if (!font && !m_drawnFont)
        return;
    if (font)
        m_drawnFont = std::make_unique<CLogFont>(*font);
    else
        m_drawnFont.reset();
    MakeGdiFont();
    RecalcKerning();
}

void CTextBase::RecalcKerning()
{
    m_advances = GetDrawnFont().GetCharAdvances(m_text);
}

int CTextBase::SetText(const QString& text)
{
    if (text != m_text) {
        m_text = text;
        RecalcKerning();
    }
    return GetLength();
}

void CTextBase::InsertChar(QChar c, int position)
{
    if (position < 0 || position > GetLength())
        m_text += c;
    else
        m_text.insert(position, c);
    RecalcKerning();
}

BOOL CTextBase::StripLeadingZeros()
{
    qsizetype zeros = 0;
    // Counts the leading zeros, e.g. "007" drops two to give "7"; "000" becomes empty.
    while (zeros < m_text.size() && m_text.at(zeros) == u'0')
        ++zeros;
    if (zeros == 0)
        return FALSE;
    m_text.remove(0, zeros);
    RecalcKerning();
    return TRUE;
}

BOOL CTextBase::KeepDigitsOnly()
{
    QString digits;
    for (QChar c : m_text) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    if (digits == m_text)
        return FALSE;
    m_text = digits;
    RecalcKerning();
    return TRUE;
}

int CTextBase::GetNumber() const
{
    long long value = 0;
    for (QChar c : m_text) {
        if (c >= u'0' && c <= u'9')
            value = std::min<long long>(value * 10 + (c.unicode() - u'0'), INT_MAX);
    }
    return static_cast<int>(value);
}

int CTextBase::GetTextWidth(int count) const
{
    const CLogFont& font = GetDrawnFont();
    // -1 or any count reaching the length measures the whole text.
    if (count < 0 || count >= GetLength())
        return font.GetTextWidth(m_text);
    return font.GetTextWidth(m_text.left(count));
}

BOOL CTextBase::MeasureText(CRect& rect, const QString* text) const
{
    const CLogFont& font = GetDrawnFont();
    const QString measured = text ? *text : m_text;
    const std::vector<int> advances = text ? font.GetCharAdvances(measured) : m_advances;
    // Hundredths rounded to tenths: 1234 gives 123, 1235 gives 124. The rect is inclusive, hence
    // width - 1.
    const int width = (font.GetTextWidth(measured) + 5) / 10;
    const int height = font.GetHeight();
    rect = CRect(0, 0, width - 1, height - 1);
    // On FALSE the rect still holds the full cell.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return FALSE;

    // One pixel per tenth of a millimetre, a row of whole 16-pixel words.
    CImageDC dc((width + 15) / 16 * 16, height);
    dc.SetTextAntialiasing(false);
    LogFontFields upright = font.GetDrawingFont();
    // Escapement and orientation are zeroed so the rows measured are those of the upright text.
    upright.lfEscapement = upright.lfOrientation = 0;
    dc.SelectFont(upright);
    dc.SetTextColor(0);
    dc.ExtTextOut(0, 0, 0, nullptr, measured, advances);

    const QImage& image = dc.Image();
    const auto inked = [&image](int row) {
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(row));
        for (int x = 0; x < image.width(); ++x) {
            // Only the RGB bits are compared; the alpha byte is masked off.
            if ((pixels[x] & 0xFFFFFF) != 0xFFFFFF)
                return true;
        }
        return false;
    };
    int top = 0;
    while (top < image.height() && !inked(top))
        ++top;
    // With no inked row the rect keeps the full cell's top and bottom and the result is still
    // TRUE.
    if (top < image.height()) {
        int bottom = image.height() - 1;
        while (bottom > top && !inked(bottom))
            --bottom;
        rect.top = top;
        rect.bottom = bottom;
    }
    return TRUE;
}

void CTextBase::Draw(CDC* dc) const
{
    if (!dc || m_text.isEmpty())
        return;
    LogFontFields oldFont;
    COLORREF oldColour = 0;
    // A drawn font is selected over a borrowed one too; the colour stays
    // the caller's.
    const bool selects = m_ownsFont || m_drawnFont;
    if (selects)
        oldFont = dc->SelectFont(m_gdiFont);
    if (m_ownsFont)
        oldColour = dc->SetTextColor(m_colour);
    // A transparent mode lets the element's background show between the glyphs.
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    dc->ExtTextOut(m_x, m_y, 0, nullptr, m_text, m_advances);
    dc->SetBkMode(oldMode);
    if (selects)
        dc->SelectFont(oldFont);
    if (m_ownsFont)
        dc->SetTextColor(oldColour);
}

void CTextBase::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The load branch reads this same order: the owns flag, text, origin, then the font record
        // and colour only for an owned font.
        ar << int(m_ownsFont) << m_text << m_x << m_y;
        if (m_ownsFont) {
            m_ownedFont->Serialize(ar);
            ar << DWORD(m_colour);
        }
    } else {
        const BOOL owns = ar.ReadInt() != 0 ? TRUE : FALSE;
        m_text = ar.ReadString();
        m_x = ar.ReadInt();
        m_y = ar.ReadInt();
        if (owns) {
            // With no owned record yet, one is copied from the current font as a base that the
            // stored record then overwrites.
            if (!m_ownedFont)
                m_ownedFont = std::make_unique<CLogFont>(*m_font);
            m_ownedFont->Serialize(ar);
            m_font = m_ownedFont.get();
            m_colour = ar.ReadDWord();
        }
        // Borrowed: the font stays as it is until the owner sets it.
        m_ownsFont = owns;
        m_drawnFont.reset();
        MakeGdiFont();
        RecalcKerning();
    }
    // Steps the progress once per text base, on storing and on loading alike.
    App().StepProgress();
}
