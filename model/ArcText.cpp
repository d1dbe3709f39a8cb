/*
 * Lays a text out along a circle, renders it into a picture at printer resolution, and handles the
 * element's editing, file storage and XML export. The square, the centre and radius, the font and
 * the displayed text are shared state: Layout turns them, with per-character widths, into glyph
 * points and turns; Render draws each glyph turned into an image DC and keeps the result as a
 * picture with its ink box; Draw stretches that picture over the square and GetPrintedRect maps
 * the ink box back onto it. Every change to the text, font, colour or size re-renders, since the
 * picture is never stored but rebuilt, including after loading.
 */
#include "ArcText.h"

#include "AppContext.h"
#include "Archive.h"
#include "DC.h"
#include "ElementDefaults.h"
#include "Helpers.h"
#include "PictureBitmap.h"
#include "ResourceIds.h"
#include "Rounding.h"
#include "Strings.h"
#include "TextBase.h"
#include "TextExport.h"
#include "UndoHistory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

IMPLEMENT_PERSISTENT(CArcText, CElement, 1)

namespace {

constexpr double kDegreesPerRadian = 57.29577951307855;
constexpr double kRadiansPerDegree = 0.017453292519944444;
// Resolution used when no printer is installed.
constexpr double kStandInDpi = 600.0;

CPoint SnapPoint(int x, int y)
{
    // Without a snap seam the point passes through unchanged.
    const CSnapSeam* snap = App().snap;
    return snap ? snap->SnapPoint(x, y) : CPoint(x, y);
}

int ClampLength(qint64 value, qint64 low)
{
    // The 64-bit clamp keeps the value in low..kMaxStoredLength before it is narrowed back to int.
    return int(std::clamp<qint64>(value, low, CArcText::kMaxStoredLength));
}

// The glyph's turn: whole degrees of the angle plus the quarter turn that
// stands the character on the circle; never exactly a multiple of 90, so no
// glyph is drawn by a device's special upright or sideways path.
int GlyphRotation(double thetaRadians, int quarter)
{
    // Example: theta 0.5 rad gives 28.65, rounded to 29, plus a quarter of 90 gives 119; theta 0
    // with quarter 90 gives 90, which is moved to 91.
    int r = RoundHalfAway(thetaRadians * kDegreesPerRadian) + quarter;
    // C++ remainder keeps the sign, so -90 and -180 are also caught here.
    if (r % 90 == 0)
        r += 1;
    return r;
}

double PrinterDpi()
{
    // Only the horizontal resolution is used, for both axes; a missing device or a zero DPI falls
    // back to 600.
    if (App().printerDC) {
        if (const CDC* dc = App().printerDC(); dc && dc->GetDeviceDpiX() > 0)
            return dc->GetDeviceDpiX();
    }
    return kStandInDpi;
}

} // namespace

// --- construction ------------------------------------------------------------

CArcText::CArcText()
{
    const CTextDefaults& text = CTextDefaults::Current();
    m_font = text.font;
    m_colour = text.colour;
    // Sample and displayed text start as the same string.
    m_sampleText = m_displayedText = LoadStringId(IDS_DEFAULT_SAMPLE_TEXT);
}

CArcText::CArcText(const CArcText& other) = default;
CArcText& CArcText::operator=(const CArcText& other) = default;
CArcText::~CArcText() = default;

CElement* CopyArcTextElement(const CElement& element)
{
    const auto* arc = dynamic_cast<const CArcText*>(&element);
    // Returns null for any element that is not arc text; the caller owns the new copy.
    return arc ? new CArcText(*arc) : nullptr;
}

// --- layout ------------------------------------------------------------------

CArcLayout CArcText::Layout(const QString& text, const std::vector<int>& widths, int radius,
                            int height, int startAngle, int alignment, int direction)
{
    CArcLayout layout;
    height = std::max(height, 0);
    // The characters stand between the circle and one font height inside
    // it: that inner circle must have room, or every step would divide by
    // zero or turn backwards.
    layout.radius = std::max(radius, height + 1);
    // Example: radius 100 and height 30 leave an inner radius of 70, over which every angle below
    // is measured.
    const double inner = double(layout.radius) - height;
    // Surplus characters or widths are ignored.
    const qsizetype count = std::min<qsizetype>(text.size(), qsizetype(widths.size()));
    const auto width = [&widths](qsizetype i) { return double(std::max(widths[i], 0)); };

    int a = startAngle;
    // Each character's whole width is taken as an arc over the inner circle. Example: three widths
    // of 10 over inner 70 give 3 × atan(0.143) ≈ 0.426 rad, 24 degrees; centred, the start moves
    // by 12 degrees, forward for anticlockwise text and back for clockwise.
    if (alignment == ARC_ALIGN_CENTRE || alignment == ARC_ALIGN_END) {
        double sweep = 0;
        for (qsizetype i = 0; i < count; ++i)
            sweep += std::atan(width(i) / inner);
        layout.sweepDegrees = RoundHalfUp(sweep * kDegreesPerRadian);
        const int part =
            alignment == ARC_ALIGN_CENTRE ? layout.sweepDegrees / 2 : layout.sweepDegrees;
        a = direction == ARC_ANTICLOCKWISE ? startAngle + part : startAngle - part;
    }
    layout.startAngle = a;

    // Theta grows clockwise on the page, since y points down in Render.
    double theta = (a - 2) * kRadiansPerDegree;
    const bool clockwise = direction != ARC_ANTICLOCKWISE;
    // With the text aligned to its top, clockwise glyphs hang inward from the circle and are
    // turned 90; anticlockwise glyphs stand on the inner circle turned 270, reaching out to the
    // circle.
    const double pointRadius = clockwise ? layout.radius : inner;
    layout.glyphs.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        CArcGlyph glyph;
        glyph.character = text.at(i);
        glyph.point = CPoint(RoundHalfAway(std::cos(theta) * pointRadius),
                             RoundHalfAway(std::sin(theta) * pointRadius));
        glyph.rotation = GlyphRotation(theta, clockwise ? 90 : 270);
        layout.glyphs.push_back(glyph);
        if (i + 1 < count) {
            // Consecutive centres are half of each neighbouring width apart; widths 10 and 14 over
            // inner 70 give atan(12/70) ≈ 0.170 rad, about 9.7 degrees.
            const double step = std::atan((width(i) + width(i + 1)) * 0.5 / inner);
            theta += clockwise ? step : -step;
        }
    }
    return layout;
}

CArcLayout CArcText::CurrentLayout() const
{
    const QString& text = m_displayedText;
    std::vector<int> widths;
    widths.reserve(size_t(text.size()));
    for (QChar c : text)
        widths.push_back((m_font.GetCharWidth(c.unicode()) + 5) / 10);
    return Layout(text, widths, m_radius, m_font.GetHeight(), m_startAngle, m_alignment,
                  m_direction);
}

// --- rendering ---------------------------------------------------------------

namespace {

// The letters drawn in the colour on white, as a picture of the colour
// whose opacity is the letters' coverage: what lies under the square shows
// between the letters, and their smoothed edges blend into it instead of
// keeping a light rim of the white they were drawn on. White letters are
// all white: white is then the transparent colour, as a picture element's
// transparency has it.
QImage LettersOnly(const QImage& drawn, COLORREF colour)
{
    const int c[3] = {int(GetRValue(colour)), int(GetGValue(colour)), int(GetBValue(colour))};
    // The channel that differs most from white measures the coverage best.
    const int channel = int(std::min_element(c, c + 3) - c);
    const int span = 255 - c[channel];
    const QImage rgb = drawn.convertToFormat(QImage::Format_RGB32);
    // A zero span means the colour is white in all three channels.
    if (span == 0) {
        CPictureBitmap picture;
        picture.SetImage(rgb);
        // If transparency cannot be set, the opaque drawing is returned instead.
        return picture.SetTransparentColour(MakeRGB(255, 255, 255)) == PICTURE_OK ? picture.Image()
                                                                                   : rgb;
    }
    QImage out(rgb.size(), QImage::Format_ARGB32);
    // A picture that could not be allocated leaves the opaque drawing.
    if (out.isNull())
        return rgb;
    // The resolution is carried over so the picture keeps its size in the document.
    out.setDotsPerMeterX(rgb.dotsPerMeterX());
    out.setDotsPerMeterY(rgb.dotsPerMeterY());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const int p[3] = {qRed(in[x]), qGreen(in[x]), qBlue(in[x])};
            // Example: colour (200, 30, 60) measures on green with span 225; a pixel with green
            // 142 gives (113 × 255) / 225 = 128. The clamp catches pixels darker than the colour
            // in that channel.
            const int alpha = std::clamp((255 - p[channel]) * 255 / span, 0, 255);
            line[x] = qRgba(c[0], c[1], c[2], alpha);
        }
    }
    return out;
}

// The pixels that are not left blank: opaque in a picture with an alpha
// channel, other than white in one without.
QRect InkOf(const QImage& picture)
{
    const bool alpha = picture.hasAlphaChannel();
    const QImage image =
        picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Start values that any inked pixel replaces; if none is found, right stays -1 and the box is
    // empty.
    int left = image.width();
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (alpha ? qAlpha(line[x]) == 0 : (line[x] & 0xFFFFFF) == 0xFFFFFF)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            if (top < 0)
                top = y;
            bottom = y;
        }
    }
    // The box's corners are inclusive pixel positions.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

void CArcText::Render()
{
    // Cleared first, so an empty square leaves no picture and Draw shows the dotted outline.
    m_picture = QImage();
    m_pictureDpi = 0;
    m_inkPixels = QRect();
    if (m_square.Width() <= 0 || m_square.Height() <= 0)
        return;

    double dpi = PrinterDpi();
    // Lengths are tenths of a millimetre, 254 to the inch: 500 tenths at 600 DPI is 1181 pixels.
    const auto pixels = [&dpi](int tenths) { return RoundHalfUp(tenths * dpi / 254.0); };
    // A large square is rendered more coarsely rather than into a picture
    // no memory could hold.
    const double area = double(pixels(m_square.Width())) * pixels(m_square.Height());
    if (area > double(kMaxPicturePixels))
        dpi *= std::sqrt(double(kMaxPicturePixels) / area);
    int width = std::max(1, pixels(m_square.Width()));
    int height = std::max(1, pixels(m_square.Height()));
    // Rounding can still overshoot the limit, so the DPI shrinks in steps of half a percent until
    // it fits.
    while (qint64(width) * height > kMaxPicturePixels) {
        dpi *= 0.995;
        width = std::max(1, pixels(m_square.Width()));
        height = std::max(1, pixels(m_square.Height()));
    }

    CImageDC dc(width, height, dpi, dpi);
    // The circle's centre is the logical origin, y down, one logical unit a
    // tenth of a millimetre.
    dc.SetWindowOrg(0, 0);
    dc.SetWindowExt(m_square.Width(), m_square.Height());
    dc.SetViewportExt(width, height);
    // The viewport origin is the picture's centre, so the layout's points, relative to the
    // circle's centre, land in the square.
    dc.SetViewportOrg(width / 2, height / 2);
    dc.SetTextAlign(TA_CENTER | TA_TOP);
    dc.SetTextColor(m_colour);
    dc.SetBkMode(TRANSPARENT);

    LogFontFields lf = m_font.GetDrawingFont();
    const CArcLayout layout = CurrentLayout();
    for (const CArcGlyph& glyph : layout.glyphs) {
        // The turn is brought into 0..359; escapement counts tenths of a degree the other way
        // round, so a turn of 119 becomes 2410 and a turn of -89 (271) becomes 890.
        const int turn = ((glyph.rotation % 360) + 360) % 360;
        lf.lfEscapement = lf.lfOrientation = turn == 0 ? 0 : (360 - turn) * 10;
        dc.SelectFont(lf);
        dc.TextOut(glyph.point.x, glyph.point.y, QString(glyph.character));
    }
    // The DPI and ink box are kept with the picture for GetPrintedRect.
    m_picture = LettersOnly(dc.Image(), m_colour);
    m_pictureDpi = dpi;
    m_inkPixels = InkOf(m_picture);
}

CRect CArcText::GetPrintedRect() const
{
    // Nothing rendered, no ink or no text gives an empty rectangle.
    if (m_picture.isNull() || m_inkPixels.isEmpty() || IsEmpty())
        return CRect();
    // The picture is stretched over the square as Draw shows it: a pixel's
    // edges are where its share of the square begins and ends.
    CRect square = m_square;
    square.NormalizeRect();
    // Left and top edges round down and right and bottom edges round up, so every partly covered
    // unit is included. Example: a 1000-wide square over 2362 pixels maps ink column 100 to 42 and
    // the edge after column 2000 to 848.
    const auto across = [](int from, int length, int pixels, int edge) {
        return from + int(std::floor(double(length) * edge / pixels));
    };
    const auto up = [](int from, int length, int pixels, int edge) {
        return from + int(std::ceil(double(length) * edge / pixels));
    };
    const int w = m_picture.width();
    const int h = m_picture.height();
    return CRect(across(square.left, square.Width(), w, m_inkPixels.left()),
                 across(square.top, square.Height(), h, m_inkPixels.top()),
                 up(square.left, square.Width(), w, m_inkPixels.right() + 1),
                 up(square.top, square.Height(), h, m_inkPixels.bottom() + 1));
}

// --- archive -----------------------------------------------------------------

void CArcText::Serialize(CArchive& ar)
{
    // Storing and loading must keep the same field order, after the base element's fields.
    CElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_centreX << m_centreY << m_radius << m_startAngle << m_square << m_displayedText;
        m_font.Serialize(ar);
        ar << DWORD(m_alignment) << DWORD(m_direction) << m_sampleText << DWORD(m_colour)
           << DWORD(m_forceSpellCheck);
        return;
    }

    const int centreX = ar.ReadInt();
    const int centreY = ar.ReadInt();
    const int radius = ar.ReadInt();
    const int startAngle = ar.ReadInt();
    CRect square;
    ar >> square;
    const QString displayed = ar.ReadString();
    CLogFont font;
    font.Serialize(ar);
    const int alignment = ar.ReadInt();
    const int direction = ar.ReadInt();
    const QString sample = ar.ReadString();
    const COLORREF colour = ar.ReadDWord();
    // The flag is read as an integer and normalised below to TRUE or FALSE.
    const BOOL forceSpellCheck = ar.ReadInt();

    // Whatever the file holds is brought into what the element can show.
    m_centreX = ClampLength(centreX, -kMaxStoredLength);
    m_centreY = ClampLength(centreY, -kMaxStoredLength);
    m_radius = ClampLength(radius, 0);
    // Start angle normalised to 0..359: -30 becomes 330.
    m_startAngle = ((startAngle % 360) + 360) % 360;
    square.left = ClampLength(square.left, -kMaxStoredLength);
    square.top = ClampLength(square.top, -kMaxStoredLength);
    square.right = ClampLength(square.right, -kMaxStoredLength);
    square.bottom = ClampLength(square.bottom, -kMaxStoredLength);
    square.NormalizeRect();
    m_square = square;
    m_displayedText = displayed;
    m_font = font;
    // Out-of-range alignment and direction are pulled to the nearest valid value.
    m_alignment = std::clamp(alignment, 0, 2);
    m_direction = std::clamp(direction, 0, 1);
    m_sampleText = sample;
    // Only the low three bytes of the colour are kept.
    m_colour = colour & 0xFFFFFF;
    m_forceSpellCheck = forceSpellCheck ? TRUE : FALSE;
    // The picture is not stored, so it is rebuilt before the bounds are taken from the square.
    Render();
    RecalcPosition(nullptr);
}

// --- geometry ----------------------------------------------------------------

void CArcText::SquareFromCircle()
{
    m_square = CRect(m_centreX - m_radius, m_centreY - m_radius, m_centreX + m_radius,
                     m_centreY + m_radius);
}

void CArcText::CircleFromSquare()
{
    // Integer halves; a non-square rectangle takes its smaller side, and the font height becomes a
    // fifth of the radius: radius 250 gives height 50.
    m_centreX = m_square.left + m_square.Width() / 2;
    m_centreY = m_square.top + m_square.Height() / 2;
    m_radius = std::min(m_square.Width(), m_square.Height()) / 2;
    m_font.SetHeight(RoundHalfUp(m_radius * 0.2));
}

void CArcText::RecalcPosition(CView*)
{
    // The element's bounds are its square, not its ink.
    m_bounds = m_square;
}

void CArcText::BeginCreate(CView* view, int x, int y)
{
    const CPoint p = SnapPoint(x, y);
    // Creation starts from a zero-size square at the snapped point.
    Redraw(view, [this, p] { m_square = CRect(p.x, p.y, p.x, p.y); });
}

void CArcText::TrackCreate(CView* view, int x, int y, BOOL)
{
    const CPoint p = SnapPoint(x, y);
    Redraw(view, [this, p] {
        CRect r = m_square;
        // Each side moves toward the point, then the shorter side is lengthened to make a square:
        // left 0, top 0, right 40, bottom 100 becomes right 100.
        if (p.x < r.left)
            r.left = p.x;
        else
            r.right = p.x;
        if (p.y < r.top)
            r.top = p.y;
        else
            r.bottom = p.y;
        if (r.Width() <= r.Height())
            r.right = r.left + r.Height();
        else
            r.bottom = r.top + r.Width();
        m_square = r;
    });
}

void CArcText::EndCreate(CView* view, unsigned)
{
    Redraw(view, [this] {
        // Dragging up or left can leave the square inverted, so it is normalised before the circle
        // is derived.
        m_square.NormalizeRect();
        CircleFromSquare();
        Render();
    });
}

void CArcText::SetBounds(CView* view, const CRect& bounds)
{
    Redraw(view, [this, bounds] {
        m_square = bounds;
        m_square.NormalizeRect();
        CircleFromSquare();
        Render();
        // Track and start rectangles are set equal, so ApplyTrackRect sees no pending change.
        m_trackRect = m_square;
        m_startRect = m_trackRect;
    });
}

BOOL CArcText::KeepsAspectRatio() const
{
    return TRUE;
}

void CArcText::ApplyTrackRect(CView*)
{
    CRect r = m_trackRect;
    r.NormalizeRect();
    CRect start = m_startRect;
    start.NormalizeRect();
    // An unchanged rectangle changes nothing.
    if (r == start)
        return;
    m_square = r;
    m_centreX = r.left + r.Width() / 2;
    m_centreY = r.top + r.Height() / 2;
    // A move keeps radius, font and picture: the picture is stretched over whatever square it is
    // drawn into.
    if (r.Width() == start.Width() && r.Height() == start.Height())
        return;
    const int oldRadius = m_radius;
    m_radius = std::min(r.Width(), r.Height()) / 2;
    // The font height scales with the radius, truncated: old radius 100, new 150 and height 40
    // give 60. A zero old radius leaves the font as it is.
    if (oldRadius > 0)
        m_font.SetHeight(int(double(m_radius) / double(oldRadius) * double(m_font.GetHeight())));
    Render();
}

BOOL CArcText::IsHandleEnabled(int handle) const
{
    // Only corner handles, matching the fixed aspect ratio.
    return handle == HANDLE_TOP_LEFT || handle == HANDLE_TOP_RIGHT ||
           handle == HANDLE_BOTTOM_RIGHT || handle == HANDLE_BOTTOM_LEFT;
}

void CArcText::Refresh()
{
    Redraw(CurrentView(), [this] {
        // The displayed text goes back to the sample and the square is rebuilt from the stored
        // circle before rendering.
        m_displayedText = m_sampleText;
        SquareFromCircle();
        Render();
    });
}

// --- drawing -----------------------------------------------------------------

void CArcText::Draw(CDC* dc, const CRect& clip)
{
    if (!IsVisibleIn(dc, clip))
        return;
    // With no picture (empty square), a dotted outline of the circle marks the element.
    if (m_picture.isNull()) {
        const int saved = dc->SaveDC();
        dc->SelectPen(CPen(PS_DOT, 0, 0));
        dc->SelectBrush(CBrush::Null());
        dc->Ellipse(m_square);
        dc->RestoreDC(saved);
    } else if (!(dc->IsPrinting() && m_notPrinted)) {
        const int saved = dc->SaveDC();
        // Smoothing applies only on screen; printed output is drawn unsmoothed.
        dc->SetSmoothImages(!dc->IsPrinting());
        dc->DrawImage(m_picture, m_square);
        dc->RestoreDC(saved);
    }
    DrawTracker(dc);
}

// --- types -------------------------------------------------------------------

int CArcText::GetContextMenuId() const
{
    return kElementContextMenu;
}

int CArcText::GetTypeCode() const
{
    return TYPE_ARC_TEXT;
}

QString CArcText::GetTypeName() const
{
    return QStringLiteral("Text");
}

// --- data --------------------------------------------------------------------

void CArcText::SetDataText(const QString& text, int, const QString&, BOOL final)
{
    // While the element keeps only its starting data, incoming text is ignored.
    if (KeepsStartOnlyData())
        return;
    m_displayedText = text;
    // Non-final updates change only the text; the picture is rebuilt on the final one.
    if (final)
        Redraw(CurrentView(), [this] { Render(); });
}

void CArcText::BeginDataEntry()
{
    TakeUpEntryData(TRUE, false);
    CElement::BeginDataEntry();
}

void CArcText::EndDataEntry()
{
    // After entry, text from any source other than a fixed one reverts to the sample text.
    if (m_dataSource != SOURCE_FIXED) {
        m_displayedText = m_sampleText;
        Redraw(CurrentView(), [this] { Render(); });
    }
    CElement::EndDataEntry();
}

void CArcText::OnPrinterChanged(CPrinter*)
{
    // The font measures on the new printer too.
    m_font.BuildMetrics();
    // The picture's resolution comes from the printer, so it is rebuilt too.
    Render();
}

BOOL CArcText::GetFont(CLogFont& font) const
{
    font = m_font;
    return TRUE;
}

void CArcText::SetFont(CView* view, const CLogFont& font)
{
    Redraw(view, [this, &font] {
        m_font = font;
        Render();
    });
}

void CArcText::Reformat()
{
    Render();
}

QString CArcText::GetText() const
{
    return m_displayedText;
}

QString CArcText::GetSampleData() const
{
    return m_sampleText;
}

void CArcText::SetSampleData(CView* view, const QString& text)
{
    Redraw(view, [this, &text] {
        m_sampleText = m_displayedText = text;
        Render();
    });
}

BOOL CArcText::IsEmpty() const
{
    return m_displayedText.isEmpty();
}

BOOL CArcText::IsSpellCheckForced() const
{
    return m_forceSpellCheck;
}

BOOL CArcText::GetColour(COLORREF& colour) const
{
    colour = m_colour;
    return TRUE;
}

void CArcText::CopyColoursFrom(const CElement* element)
{
    COLORREF colour = 0;
    if (!element || !element->GetColour(colour))
        return;
    Redraw(CurrentView(), [this, colour] {
        m_colour = colour;
        Render();
    });
}

// --- text export -------------------------------------------------------------

void CArcText::WriteXml(CTextExportFile& file)
{
    // Centre and radius are written in tenths of a millimetre; the displayed text is not exported,
    // only the escaped sample text.
    file.WriteString(QStringLiteral("  <arc-text>\n\n"));
    CElement::WriteXml(file);
    file.WriteString(
        QString::asprintf("    <centre units=\"TMM\" x=\"%d\" y=\"%d\"/>\n", m_centreX, m_centreY));
    file.WriteString(QString::asprintf("    <radius units=\"TMM\" value=\"%d\"/>\n", m_radius));
    file.WriteString(ExportLine(4, "start-angle", m_startAngle));
    file.WriteString(ExportLine(4, "alignment", m_alignment));
    file.WriteString(ExportLine(4, "direction", m_direction));
    file.WriteString(ExportLine(4, "text-colour", ColourToHtml(m_colour)));
    file.WriteString(ExportLine(4, "force-spell-check", m_forceSpellCheck));
    file.WriteString(QStringLiteral("\n"));
    m_font.WriteXml(file);
    file.WriteString(QStringLiteral("    <sample-data>") + HtmlEscape(m_sampleText) +
                     QStringLiteral("</sample-data>\n"));
    file.WriteString(QStringLiteral("\n  </arc-text>\n\n"));
}
