/*
 * Holds the picture element of a sign and the page-filling background picture derived from it. The
 * picture is always rebuilt from its file: LoadFile reads the pixels, then ApplyAdjustments
 * replays the stored turn, resampling, inversion, greyscale, brightness, contrast, gamma and
 * transparency in a fixed order. Geometry starts at an anchor corner; m_frameRect is the designed
 * box and m_pictureRect the drawn one. During data entry, SetDataText swaps in other files, and
 * EndDataEntry brings back the design file and frame. Serialize writes the fields in one order and
 * reads them back in the same order, gated by the file version.
 */
#include "Image.h"

#include "AppContext.h"
#include "DC.h"
#include "ElementDefaults.h"
#include "FileName.h"
#include "Helpers.h"
#include "Messages.h"
#include "SignApp.h"
#include "SignData.h"
#include "TextExport.h"
#include "WaitCursor.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <utility>

IMPLEMENT_PERSISTENT(CImage, CElement, 1)
IMPLEMENT_PERSISTENT(CBackground, CImage, 1)

namespace {

// Hundredths of a degree per radian.
constexpr double kHundredthsPerRadian = 5729.577951307855;

// Folds any angle in hundredths of a degree into 0..35999; the second modulo makes negatives
// positive, so -9000 becomes 27000 and 36500 becomes 500.
int NormalisedAngle(long long angle)
{
    return int(((angle % 36000) + 36000) % 36000);
}

// Rounds half of v, so Half(5) is 3 and Half(4) is 2; for negatives, Half(-3) is -1 and Half(-4)
// is also -1 because int() truncates -1.5 toward zero.
int Half(int v)
{
    // (v + 1) x 0.5 truncated toward zero.
    return int((v + 1) * 0.5);
}

// Without a snap seam, the raw point is used unchanged.
CPoint SnapPoint(int x, int y)
{
    const CSnapSeam* snap = App().snap;
    return snap ? snap->SnapPoint(x, y) : CPoint(x, y);
}

// A place beyond what a sign file holds is brought to its edge: a picture
// stretched past it, as signs saved before may keep it, still opens.
int ReadCoordinate(CArchive& ar)
{
    return CElement::StoredCoordinate(ar.ReadInt());
}

// Uses the printer's own resolution when the app can give a printer DC and that DC reports between
// 1 and 100000 dots per inch; otherwise it falls back to 600.
double PrinterDpi(bool horizontal)
{
    if (App().printerDC) {
        if (CDC* dc = App().printerDC()) {
            const double dpi = horizontal ? dc->GetDeviceDpiX() : dc->GetDeviceDpiY();
            if (dpi >= 1 && dpi <= 100000)
                return dpi;
        }
    }
    return 600.0;
}

} // namespace

// A function-local static, built on the first call and shared by every caller; hooks left empty
// make the callers skip their step.
CPictureHooks& PictureHooks()
{
    static CPictureHooks hooks;
    return hooks;
}

// --- construction ------------------------------------------------------------

CImage::CImage()
{
    // A new element takes its aspect and fast-print defaults from the current preferences;
    // Serialize keeps these for files too old to store them.
    const CImagePreferences& prefs = CImagePreferences::Current();
    m_maintainAspect = prefs.constrainStretching ? 1 : 0;
    m_fastPrint = prefs.fastPrint ? 1 : 0;
}

CImage::~CImage() = default;

CBackground::CBackground() = default;
CBackground::CBackground(const CImage& image) : CImage(image) {}
CBackground::~CBackground() = default;

CElement* CopyImageElement(const CElement& element)
{
    // CBackground is tested first because it derives from CImage, so testing CImage first would
    // copy a background as a plain picture; any other element gives nullptr.
    if (const auto* background = dynamic_cast<const CBackground*>(&element))
        return new CBackground(*background);
    if (const auto* image = dynamic_cast<const CImage*>(&element))
        return new CImage(*image);
    return nullptr;
}

// --- sizes -------------------------------------------------------------------

double CImage::PrinterDpiX()
{
    return PrinterDpi(true);
}

double CImage::PrinterDpiY()
{
    return PrinterDpi(false);
}

CSize CImage::NaturalSize() const
{
    if (!m_bitmap.IsAllocated())
        return CSize(0, 0);
    // Pixels are divided by dots per inch and multiplied by 254, rounded to nearest: 600 pixels at
    // 600 dpi give 254, and 1200 pixels give 508.
    return CSize(int(m_bitmap.Width() * 254.0 / PrinterDpiX() + 0.5),
                 int(m_bitmap.Height() * 254.0 / PrinterDpiY() + 0.5));
}

// The anchor is the corner the picture grows from: the top-right corner for quarter 1,
// bottom-right for 2, bottom-left for 3, and top-left otherwise.
CRect CImage::OrientedFromAnchor(int width, int height) const
{
    const int x = m_imageAnchor.x;
    const int y = m_imageAnchor.y;
    switch (Quarter()) {
    case 1:
        return CRect(x - width, y, x, y + height);
    case 2:
        return CRect(x - width, y - height, x, y);
    case 3:
        return CRect(x, y - height, x + width, y);
    default:
        return CRect(x, y, x + width, y + height);
    }
}

void CImage::ClampToSign()
{
    const auto& signSize = PictureHooks().signSize;
    // Without a sign-size hook, the rectangle is left as it is.
    if (!signSize)
        return;
    const CSize sign = signSize();
    const int W = sign.cx;
    const int H = sign.cy;
    CRect& r = m_pictureRect;
    // Only the right and bottom edges are checked; a rectangle inside the sign is kept.
    if (r.right <= W && r.bottom <= H)
        return;
    const int width = r.Width();
    const int height = r.Height();
    // A rectangle without width or height has no aspect to keep.
    if (r.left <= W && r.top <= H && width > 0 && height > 0) {
        const double ratio = double(height) / width;
        int w = W - r.left;
        int h = int(w * ratio + 0.5);
        if (r.top + h > H) {
            h = H - r.top;
            w = int(h / ratio + 0.5);
        }
        r.right = r.left + w;
        r.bottom = r.top + h;
        return;
    }
    // Otherwise each side is only capped at the sign's size, keeping the corner where it is.
    r.right = r.left + std::min(width, W);
    r.bottom = r.top + std::min(height, H);
}

// Chooses the drawn rectangle from the natural size and the frame, according to m_sizeConstraint,
// then shifts it within the frame for justification.
CRect CImage::ConstrainedRect() const
{
    const CSize natural = NaturalSize();
    const int fw = m_frameRect.Width();
    const int fh = m_frameRect.Height();
    CRect r;
    switch (m_sizeConstraint) {
    case SIZING_STRETCH:
        r = m_frameRect;
        break;
    // Shrinks only, never enlarges: natural 400x200 in a 200x300 frame becomes 200x100; a picture
    // already smaller keeps its natural size.
    case SIZING_REDUCE_TO_FIT: {
        int w = natural.cx;
        int h = natural.cy;
        if (w > fw && w > 0) {
            h = int(double(h) * fw / w + 0.5);
            w = fw;
        }
        if (h > fh && h > 0) {
            w = int(double(w) * fh / h + 0.5);
            h = fh;
        }
        r = OrientedFromAnchor(w, h);
        break;
    }
    // Fills the frame along the tighter side: natural 400x200 in a 200x300 frame gives rw 0.5 and
    // rh 1.5, so the width is 200 and the height is 100. A picture with no size takes the frame as
    // it is.
    case SIZING_FIT_KEEP_ASPECT: {
        if (natural.cx <= 0 || natural.cy <= 0) {
            r = m_frameRect;
            break;
        }
        const double rw = double(fw) / natural.cx;
        const double rh = double(fh) / natural.cy;
        int w, h;
        if (rw >= rh) {
            h = fh;
            w = int(natural.cx * rh + 0.5);
        } else {
            w = fw;
            h = int(natural.cy * rw + 0.5);
        }
        r = OrientedFromAnchor(w, h);
        break;
    }
    // Any other constraint, SIZING_NATURAL included, draws at natural size.
    default:
        r = OrientedFromAnchor(natural.cx, natural.cy);
        break;
    }
    // Justification 1 centres the picture in the frame's leftover space and 2 pushes it to the far
    // side: a frame 200 wide holding 150 moves by Half(50), which is 25, or by 50. For quarters
    // that grow left or up from the anchor, the shift is reversed so it still points into the
    // frame.
    if (m_horzJustify != 0 || m_vertJustify != 0) {
        const int w = r.Width();
        const int h = r.Height();
        int dx = m_horzJustify == 1 ? Half(fw - w) : m_horzJustify == 2 ? fw - w : 0;
        int dy = m_vertJustify == 1 ? Half(fh - h) : m_vertJustify == 2 ? fh - h : 0;
        const int q = Quarter();
        if (q == 1 || q == 2)
            dx = -dx;
        if (q == 2 || q == 3)
            dy = -dy;
        r.OffsetRect(dx, dy);
    }
    return r;
}

void CImage::FitInRect(CView* view, const CRect& rect)
{
    // An empty or sizeless bitmap would divide by zero in the ratio, so nothing is changed.
    if (!m_bitmap.IsAllocated() || m_bitmap.Width() <= 0 || m_bitmap.Height() <= 0)
        return;
    Redraw(view, [this, rect] {
        // Fits the bitmap's pixel aspect into rect: the full width is tried first, and the height
        // is capped if too tall; the result is centred and the anchor moves to its top-left.
        const double ratio = double(m_bitmap.Height()) / m_bitmap.Width();
        int w = rect.Width();
        int h = int(w * ratio + 0.5);
        if (h > rect.Height()) {
            h = rect.Height();
            w = int(h / ratio);
        }
        const int left = rect.left + (rect.Width() - w) / 2;
        const int top = rect.top + (rect.Height() - h) / 2;
        m_pictureRect = CRect(left, top, left + w, top + h);
        m_imageAnchor = m_pictureRect.TopLeft();
    });
}

// --- loading and processing --------------------------------------------------

namespace {

// Pictures with fewer pixels than this are processed before a window could
// be seen: they show none.
constexpr qint64 kProgressPixels = 1'000'000;

// The progress window of one picture operation, stepped with the percentage
// the operation reports (through the program's progress step, which finds
// the window as the one shown); it cannot be cancelled. While a sign is
// loaded or saved its own window stays the one shown, and the operation
// steps nothing.
class CPictureProgress
{
public:
    CPictureProgress(int captionId, const CPictureBitmap& bitmap)
    {
        // No window is opened when one is already shown (such as a sign's own), when no opener is
        // hooked, or for small pictures.
        if (App().progress || !SignHooks().openProgress ||
            qint64(bitmap.Width()) * bitmap.Height() < kProgressPixels)
            return;
        m_window = SignHooks().openProgress(captionId, 100);
        if (!m_window)
            return;
        // Publishing the window on App() is how the progress step finds it; the previous status
        // callback is saved so the destructor can put it back.
        App().progress = m_window.get();
        if (const PictureStatusCallback& step = PictureHooks().stepProgress) {
            m_previous = CPictureBitmap::SetStatusCallback(step);
            m_stepping = true;
        }
    }
    // Undoes only what the constructor did: the old callback comes back, and App().progress is
    // cleared only if this object set it. The window itself is destroyed after this body runs, as
    // a member.
    ~CPictureProgress()
    {
        if (m_stepping)
            CPictureBitmap::SetStatusCallback(std::move(m_previous));
        if (m_window)
            App().progress = nullptr;
    }
    CPictureProgress(const CPictureProgress&) = delete;
    CPictureProgress& operator=(const CPictureProgress&) = delete;

private:
    std::unique_ptr<CProgressSeam> m_window;
    PictureStatusCallback m_previous;
    bool m_stepping = false;
};

// One step on a picture under the progress window of its caption.
template <class Step> int WithProgress(int captionId, const CPictureBitmap& bitmap, Step step)
{
    // The progress object lives exactly as long as step() runs, so the window closes before the
    // result is checked.
    CPictureProgress progress(captionId, bitmap);
    return step();
}

} // namespace

BOOL CImage::Check(int result, const QString& path) const
{
    // An empty path falls back to the element's own file in the error message.
    if (result == PICTURE_OK)
        return TRUE;
    ShowPictureError(result, path.isEmpty() ? m_filePath : path);
    return FALSE;
}

BOOL CImage::LoadFile(CView*, const QString& path)
{
    CWaitCursor wait;
    // On failure, m_filePath and the old error state are left unchanged and the requested path is
    // named in the error.
    const int result = m_bitmap.Load(path);
    if (result != PICTURE_OK) {
        ShowPictureError(result, path);
        return FALSE;
    }
    m_filePath = path;
    return TRUE;
}

BOOL CImage::ResamplePicture(CView* view)
{
    // The drawn size is turned into printer pixels, so the bitmap holds exactly what the printer
    // will use: a rectangle 254x508 at 600 dpi becomes 600x1200 pixels.
    CRect r = m_pictureRect;
    r.NormalizeRect();
    const int w = int(r.Width() * PrinterDpiX() / 254.0 + 0.5);
    const int h = int(r.Height() * PrinterDpiY() / 254.0 + 0.5);
    CWaitCursor wait;
    int result = PICTURE_OK;
    {
        CPictureProgress progress(IDS_RESAMPLING_PICTURE, m_bitmap);
        result = m_bitmap.Resize(w, h);
    }
    if (!Check(result))
        return FALSE;
    // The flag makes ApplyAdjustments resample again whenever the picture is rebuilt from its
    // file.
    m_resampled = 1;
    Invalidate(view, FALSE);
    return TRUE;
}

BOOL CImage::InvertPicture(CView* view)
{
    CWaitCursor wait;
    int result = PICTURE_OK;
    {
        CPictureProgress progress(IDS_INVERTING_PICTURE, m_bitmap);
        result = m_bitmap.Invert();
    }
    if (!Check(result))
        return FALSE;
    // Each inversion toggles the flag, so two inversions leave the picture and the flag as they
    // were.
    m_inverted = m_inverted ? 0 : 1;
    Invalidate(view, FALSE);
    return TRUE;
}

BOOL CImage::GreyscalePicture(CView* view)
{
    // Returns FALSE without an error when there is no bitmap or it is grey already.
    if (!m_bitmap.IsAllocated() || m_bitmap.IsGrey())
        return FALSE;
    CWaitCursor wait;
    int result = PICTURE_OK;
    {
        CPictureProgress progress(IDS_GREYSCALING_PICTURE, m_bitmap);
        result = m_bitmap.Greyscale();
    }
    if (!Check(result))
        return FALSE;
    m_greyScaled = 1;
    Invalidate(view, FALSE);
    return TRUE;
}

// Replays the stored processing on a freshly loaded bitmap in a fixed order, stopping at the first
// step that fails once Check has shown its error. The turn runs first, so resampling then uses the
// turned picture's frame.
BOOL CImage::ApplyAdjustments(CView* view)
{
    // m_angle is kept in 0..35999, so this skips only the unturned picture.
    if (m_angle > 0 && !Check(WithProgress(IDS_ROTATING_PICTURE, m_bitmap,
                                           [this] { return m_bitmap.Rotate(m_angle); })))
        return FALSE;
    if (m_resampled && !ResamplePicture(view))
        return FALSE;
    if (m_inverted) {
        // The flag says the picture was inverted once: it is inverted again
        // from the freshly loaded file, not toggled back.
        m_inverted = 0;
        if (!InvertPicture(view))
            return FALSE;
    }
    // A picture that is grey already (a file that was grey to start with)
    // has nothing to convert.
    if (m_greyScaled && !m_bitmap.IsGrey() && !GreyscalePicture(view))
        return FALSE;
    if (m_brightness != 0 && !Check(WithProgress(IDS_CHANGING_BRIGHTNESS, m_bitmap, [this] {
            return m_bitmap.Brightness(m_brightness);
        })))
        return FALSE;
    if (m_contrast != 0 && !Check(WithProgress(IDS_CHANGING_CONTRAST, m_bitmap,
                                               [this] { return m_bitmap.Contrast(m_contrast); })))
        return FALSE;
    if (m_gammaCorrection != 100 &&
        !Check(WithProgress(IDS_GAMMA_CORRECTING_PICTURE, m_bitmap,
                            [this] { return m_bitmap.Gamma(m_gammaCorrection); })))
        return FALSE;
    // Transparency comes last, so the colour is matched against the fully processed pixels.
    if (m_transparency && !Check(m_bitmap.SetTransparentColour(m_transparentColour)))
        return FALSE;
    Invalidate(view, FALSE);
    return TRUE;
}

BOOL CImage::Rebuild(CView* view)
{
    // A picture with no file has nothing to rebuild from.
    if (m_filePath.isEmpty())
        return FALSE;
    if (!LoadFile(view, m_filePath))
        return FALSE;
    return ApplyAdjustments(view);
}

// Discards every adjustment and returns the picture to its file at natural size on the same
// anchor; the design file and frame are reset to match.
void CImage::Reload(CView* view)
{
    Invalidate(view, TRUE);
    LoadFile(view, m_filePath);
    m_angle = 0;
    m_orientation = 0;
    m_resampled = 0;
    m_inverted = 0;
    m_greyScaled = 0;
    m_brightness = 0;
    m_contrast = 0;
    m_gammaCorrection = 100;
    m_transparency = 0;
    m_transparentColour = MakeRGB(255, 255, 255);
    const CSize natural = NaturalSize();
    m_pictureRect = CRect(m_imageAnchor.x, m_imageAnchor.y, m_imageAnchor.x + natural.cx,
                          m_imageAnchor.y + natural.cy);
    ClampToSign();
    m_designFilePath = m_filePath;
    m_frameRect = m_pictureRect;
    UpdateRects(view);
    Invalidate(view, FALSE);
}

void CImage::RotateFrame(CView* view, int delta)
{
    CRect old = m_pictureRect;
    old.NormalizeRect();
    const int previous = m_angle;
    // The new angle is the old one plus delta, folded into range, so many small turns add up
    // without overflow.
    m_angle = NormalisedAngle((long long)m_angle + delta);
    // The turned picture is made from the file each time, so that many
    // small turns never blur it or grow its white corners. The scale is
    // kept from the picture's turned sizes before any resampling.
    QSizeF before(m_bitmap.Size());
    QSizeF after;
    CPictureBitmap file;
    // A resampled picture is not reloaded, since replaying would resample at the old frame; it is
    // turned by delta alone, as is any picture whose file cannot be read.
    if (m_bitmap.IsAllocated() && !m_filePath.isEmpty() && !m_resampled &&
        file.Load(m_filePath) == PICTURE_OK) {
        // Unrounded turned sizes, so that a frame typed through several
        // angles comes back to its size.
        before = CPictureBitmap::TurnedSizeF(file.Size(), previous);
        after = CPictureBitmap::TurnedSizeF(file.Size(), m_angle);
        m_bitmap = file;
        // ApplyAdjustments turns the fresh copy by the whole new m_angle, not by delta.
        ApplyAdjustments(nullptr);
    } else {
        WithProgress(IDS_ROTATING_PICTURE, m_bitmap,
                     [this, delta] { return m_bitmap.Rotate(delta); });
        after = QSizeF(m_bitmap.Size());
    }
    int w = old.Width();
    int h = old.Height();
    // The frame is scaled from the picture's old turned size to its new one. A 200x100 frame over
    // a 400x200 picture has scale 0.5 both ways, so after a quarter turn to 200x400 the frame
    // becomes 100x200.
    if (before.width() > 0 && before.height() > 0) {
        const double sx = old.Width() / before.width();
        const double sy = old.Height() / before.height();
        // The tolerance allows half a unit of rounding on each side of the frame before the two
        // scales count as different.
        if (std::abs(sx - sy) <= 0.5 / before.width() + 0.5 / before.height() + 1e-9) {
            // One scale both ways (the frame's sides were rounded apart):
            // taken from both sides together, so that turns never make
            // the picture creep.
            const double scale = (old.Width() + old.Height()) / (before.width() + before.height());
            w = int(after.width() * scale + 0.5);
            h = int(after.height() * scale + 0.5);
        } else {
            w = int(after.width() * sx + 0.5);
            h = int(after.height() * sy + 0.5);
        }
    }
    // The new quarter decides which corner the anchor stands for when the frame is rebuilt around
    // it.
    m_orientation = Quarter();
    m_pictureRect = OrientedFromAnchor(w, h);
    UpdateRects(view);
}

// --- archive -----------------------------------------------------------------

// Paths are written in full, or as ".\" and the rest when the profile asks
// for relative paths and the file lies in the program folder, or while a
// package is exported as the package's folder and the file's name. On
// reading, a leading ".\" (or "./") stands for the program folder and "\"
// separates folders; every other path is used as stored.
QString CImage::StoredPath(const QString& path)
{
    if (path.isEmpty())
        return path;
    // Package export comes before relative paths: the stored name is the package's picture prefix
    // plus the file's title.
    if (App().packageExport)
        return App().packagePicturePrefix + CFileName(path).GetFileTitle(true);
    if (App().general.storeRelativePaths) {
        const QString folder = CSignApp::GetProgramFolder(true);
        // The size test ensures there is something after the folder; the rest has its '/'
        // separators turned into '\' before ".\" is put in front.
        if (!folder.isEmpty() && path.startsWith(folder) && path.size() > folder.size()) {
            QString rest = path.mid(folder.size());
            rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
            return QStringLiteral(".\\") + rest;
        }
    }
    return path;
}

QString CImage::ResolveStoredPath(const QString& stored)
{
    // Only a ".\" or "./" start means the program folder; anything else is passed to
    // NormalizeStoredPath.
    if (stored.startsWith(QLatin1String(".\\")) || stored.startsWith(QLatin1String("./")))
        return CSignApp::ResolveRelativePicture(stored);
    return NormalizeStoredPath(stored, QString());
}

void CImage::Serialize(CArchive& ar)
{
    CElement::Serialize(ar);
    if (ar.IsStoring()) {
        // The written order must match the reading order below field for field; every field is
        // written, whatever version the file was read from.
        ar << StoredPath(m_filePath);
        ar << StoredPoint(m_imageAnchor) << StoredRect(m_pictureRect) << DWORD(m_angle)
           << DWORD(m_resampled) << DWORD(m_inverted) << DWORD(m_greyScaled);
        ar << StoredPath(m_designFilePath);
        ar << DWORD(m_sizeConstraint) << DWORD(m_maintainAspect) << DWORD(m_fastPrint)
           << DWORD(m_horzJustify) << DWORD(m_vertJustify) << DWORD(m_brightness)
           << DWORD(m_contrast) << DWORD(m_gammaCorrection) << DWORD(m_transparency)
           << DWORD(m_transparentColour);
        return;
    }

    // Fields added in later formats are read only when the file's version has them; otherwise the
    // defaults below stand.
    const int version = App().fileVersion;
    // Everything is read into locals first, so the members change only after the last field has
    // been read.
    const QString filePath = ResolveStoredPath(ar.ReadString());
    CPoint anchor;
    anchor.x = ReadCoordinate(ar);
    anchor.y = ReadCoordinate(ar);
    CRect rect;
    rect.left = ReadCoordinate(ar);
    rect.top = ReadCoordinate(ar);
    rect.right = ReadCoordinate(ar);
    rect.bottom = ReadCoordinate(ar);
    // A negative turn (older files kept one) is the same turn forwards.
    const int angle = NormalisedAngle(ar.ReadInt());
    const BOOL resampled = ar.ReadInt() != 0;
    const BOOL inverted = ar.ReadInt() != 0;
    const BOOL greyScaled = ar.ReadInt() != 0;
    const QString designPath = ResolveStoredPath(ar.ReadString());
    int sizeConstraint = ar.ReadInt();
    // A constraint outside the known range falls back to natural size.
    if (sizeConstraint < SIZING_NATURAL || sizeConstraint > SIZING_FIT_KEEP_ASPECT)
        sizeConstraint = SIZING_NATURAL;
    // Files older than version 104 keep the default the constructor took from the preferences.
    BOOL maintainAspect = m_maintainAspect;
    if (version >= 104)
        maintainAspect = ar.ReadInt() != 0;
    BOOL fastPrint = m_fastPrint;
    if (version >= 250)
        fastPrint = ar.ReadInt() != 0;
    int horz = 0, vert = 0;
    if (version >= 110) {
        // Justification is kept to 0..2, the three cases ConstrainedRect handles.
        horz = std::clamp(ar.ReadInt(), 0, 2);
        vert = std::clamp(ar.ReadInt(), 0, 2);
    }
    int brightness = 0, contrast = 0, gamma = 100;
    if (version >= 250) {
        brightness = std::clamp(ar.ReadInt(), -1000, 1000);
        contrast = std::clamp(ar.ReadInt(), -1000, 1000);
        gamma = std::clamp(ar.ReadInt(), 1, 500);
    }
    BOOL transparency = 0;
    COLORREF transparent = MakeRGB(255, 255, 255);
    if (version >= 260) {
        transparency = ar.ReadInt() != 0;
        // Only the low 24 bits are kept as the colour.
        transparent = ar.ReadDWord() & 0xFFFFFF;
    }

    m_filePath = filePath;
    m_imageAnchor = anchor;
    m_pictureRect = rect;
    m_angle = angle;
    m_resampled = resampled;
    m_inverted = inverted;
    m_greyScaled = greyScaled;
    m_designFilePath = designPath;
    m_sizeConstraint = sizeConstraint;
    m_maintainAspect = maintainAspect;
    m_fastPrint = fastPrint;
    m_horzJustify = horz;
    m_vertJustify = vert;
    m_brightness = brightness;
    m_contrast = contrast;
    m_gammaCorrection = gamma;
    m_transparency = transparency;
    m_transparentColour = transparent;
    // The frame starts equal to the picture, and the bounds are the picture normalised, as
    // RecalcPosition makes them.
    m_frameRect = m_pictureRect;
    m_orientation = Quarter();
    m_bounds = m_pictureRect;
    m_bounds.NormalizeRect();

    if (m_filePath.isEmpty())
        return;
    const QFileInfo info(m_filePath);
    // A missing file, or a folder in its place, is offered to the locate hook when one is set;
    // without a hook the loading below simply fails.
    if (!info.exists() || info.isDir()) {
        const auto& locate = PictureHooks().locateMissingFile;
        if (locate) {
            bool abort = false;
            const QString chosen = locate(m_filePath, abort);
            // Aborting stops the whole sign from loading by throwing CUserException.
            if (abort)
                throw CUserException();
            if (chosen.isEmpty()) {
                // The user left the file missing and knows it: the element
                // keeps its path and settings, and shows no picture.
                m_bitmap.Free();
                return;
            }
            // A new path replaces the stored one and is recorded in App().loadOutcome; picking the
            // same path leaves the outcome alone.
            if (chosen != m_filePath) {
                m_filePath = chosen;
                App().loadOutcome = 3;
            }
        }
    }
    // A picture that cannot be read is named and the element keeps its
    // path and settings: the rest of the sign still opens, and saving it
    // again loses nothing.
    if (LoadFile(nullptr, m_filePath))
        ApplyAdjustments(nullptr);
    else
        m_bitmap.Free();
}

// --- geometry ----------------------------------------------------------------

void CImage::BeginCreate(CView* view, int x, int y)
{
    // The snapped point becomes the anchor, and the picture is laid out at natural size from it,
    // cut to fit the sign; the design file and frame are set to match.
    const CPoint p = SnapPoint(x, y);
    Redraw(view, [this, p] {
        m_imageAnchor = p;
        const CSize natural = NaturalSize();
        m_pictureRect = OrientedFromAnchor(natural.cx, natural.cy);
        ClampToSign();
        m_designFilePath = m_filePath;
        m_frameRect = m_pictureRect;
    });
}

// Keeps the cached quarter and the normalised bounds in step with m_pictureRect after any move or
// resize.
void CImage::RecalcPosition(CView*)
{
    m_orientation = Quarter();
    m_bounds = m_pictureRect;
    m_bounds.NormalizeRect();
}

BOOL CImage::KeepsAspectRatio() const
{
    // When this is set, IsHandleEnabled offers only the corner handles.
    return m_maintainAspect;
}

// The anchor becomes the corner of the new rectangle that matches the current quarter turn, so
// OrientedFromAnchor rebuilds the same rectangle.
void CImage::ApplyTrackRect(CView*)
{
    CRect r = m_trackRect;
    r.NormalizeRect();
    m_imageAnchor = QuarterTurnCorner(r, Quarter() * 90);
    m_pictureRect = r;
}

void CImage::Rotate(CView* view)
{
    // rotationAngle is in radians and m_angle is in hundredths of a degree; a quarter turn of
    // about 1.5708 gives close to 9000, and int() truncates toward zero.
    const int delta = int(App().general.rotationAngle * kHundredthsPerRadian);
    Invalidate(view, TRUE);
    RotateFrame(view, delta);
    Invalidate(view, FALSE);
}

void CImage::RotateAbout(CView* view, CPoint centre)
{
    const int delta = int(App().general.rotationAngle * kHundredthsPerRadian);
    Invalidate(view, TRUE);
    // The anchor is turned about the centre first, and the frame is then rebuilt around the moved
    // anchor.
    RotatePointRadians(m_imageAnchor, centre.x, centre.y, App().general.rotationAngle);
    RotateFrame(view, delta);
    Invalidate(view, FALSE);
}

BOOL CImage::IsHandleEnabled(int handle) const
{
    if (!m_maintainAspect)
        return TRUE;
    // Only the four corners can resize a picture that keeps its aspect, since edge handles would
    // stretch one side.
    return handle == HANDLE_TOP_LEFT || handle == HANDLE_TOP_RIGHT ||
           handle == HANDLE_BOTTOM_RIGHT || handle == HANDLE_BOTTOM_LEFT;
}

// Fits the picture into new bounds keeping its aspect and switches the element to that constraint
// for good. Without a view, only the geometry changes.
void CImage::SetBounds(CView* view, const CRect& bounds)
{
    CRect r = bounds;
    r.NormalizeRect();
    m_imageAnchor = QuarterTurnCorner(r, Quarter() * 90);
    m_frameRect = r;
    m_sizeConstraint = SIZING_FIT_KEEP_ASPECT;
    m_pictureRect = ConstrainedRect();
    if (view) {
        UpdateRects(view);
        Invalidate(view, FALSE);
        m_trackRect = m_pictureRect;
        m_startRect = m_trackRect;
    }
}

void CImage::Refresh()
{
    // Redraws with no change and tells an owning table, so its layout follows the picture.
    Redraw(CurrentView(), [] {});
    if (m_ownerTable)
        m_ownerTable->OnCellDataChanged();
}

// --- drawing -----------------------------------------------------------------

void CImage::Draw(CDC* dc, const CRect& clip)
{
    if (!IsVisibleIn(dc, clip))
        return;
    // While tracking, only the tracker outline is drawn.
    if (IsTracking(dc)) {
        DrawTracker(dc);
        return;
    }
    // An element with no file draws just its tracker.
    if (!m_filePath.isEmpty()) {
        CRect r = m_pictureRect;
        r.NormalizeRect();
        if (m_bitmap.IsAllocated() && r.Width() > 0 && r.Height() > 0) {
            const CRect device = dc->LPtoDP(r);
            // The bitmap is prepared at the device pixel size of the target rectangle; abs()
            // allows for mapping modes that flip an axis.
            const QSize pixels(std::abs(device.Width()), std::abs(device.Height()));
            // Speed prints by nearest pixel; quality (and every transparent
            // picture) smoothly.
            const bool smooth = !(dc->IsPrinting() && m_fastPrint && !m_transparency);
            const int saved = dc->SaveDC();
            dc->SetSmoothImages(smooth);
            dc->DrawImage(m_bitmap.ForDevice(pixels, smooth), r);
            dc->RestoreDC(saved);
        } else if (!dc->IsPrinting() && r.Width() > 0 && r.Height() > 0) {
            // A picture that could not be read shows where it stands.
            const int saved = dc->SaveDC();
            // A grey dotted box with both diagonals marks an unreadable picture on screen; it is
            // never printed.
            dc->SelectPen(CPen(PS_DOT, 0, MakeRGB(160, 160, 160)));
            dc->SelectBrush(CBrush::Null());
            dc->Rectangle(r);
            dc->MoveTo(r.left, r.top);
            dc->LineTo(r.right, r.bottom);
            dc->MoveTo(r.right, r.top);
            dc->LineTo(r.left, r.bottom);
            dc->RestoreDC(saved);
        }
    }
    DrawTracker(dc);
}

// --- types and texts -----------------------------------------------------------

int CImage::GetTypeCode() const
{
    return TYPE_PICTURE;
}

QString CImage::GetTypeName() const
{
    return QStringLiteral("Picture");
}

QString CImage::GetText() const
{
    return m_filePath;
}

QString CImage::GetSampleData() const
{
    return m_designFilePath;
}

BOOL CImage::IsEmpty() const
{
    return m_filePath.isEmpty();
}

// Only the pixels are freed; the path and settings stay so that Rebuild or ResetState can load it
// again.
void CImage::ReleaseCachedData()
{
    m_bitmap.Free();
}

void CImage::ResetState(CView* view)
{
    // The picture is reloaded and reprocessed before the base class resets.
    if (!m_filePath.isEmpty() && LoadFile(view, m_filePath))
        ApplyAdjustments(view);
    CElement::ResetState(view);
}

// --- data entry --------------------------------------------------------------

void CImage::SetDataText(const QString& text, int kind, const QString& sourceName, BOOL final)
{
    // Elements that keep only their starting data ignore new values.
    if (KeepsStartOnlyData())
        return;
    m_unanswered.reset();
    CView* view = CurrentView();
    Invalidate(view, TRUE);
    QString value = text;
    // Sources beyond the keyboard get the prefix and suffix around the value before the path is
    // resolved.
    if (m_dataSource > SOURCE_KEYBOARD)
        value = m_prefix + value + m_suffix;
    const QString path = text.isEmpty() ? QString() : ResolveStoredPath(value);
    // While the user is still typing the name, a file that is not there
    // (yet) is nothing to draw rather than an error; the finished value
    // says so.
    if (text.isEmpty() || (!final && !QFileInfo(path).isFile())) {
        // A value typed anew is told again once it is whole.
        m_told.reset();
        // An unfinished name is remembered so Reformat can apply it as final later.
        if (!text.isEmpty())
            m_unanswered = TypedValue{text, kind, sourceName};
        m_filePath.clear();
        m_bitmap.Free();
        // An emptied cell gives up its row's space as a filled one takes it.
        if (m_ownerTable)
            m_ownerTable->OnCellDataChanged();
        return;
    }
    // m_told holds the last file that failed; the same file, unchanged in existence, size and
    // time, is not reported again, while a changed file is tried afresh.
    const RefusedFile file = AsItStands(path);
    if (m_told && *m_told == file)
        return;
    if (!LoadFile(view, path)) {
        m_told = file;
        return;
    }
    m_told.reset();
    // The other processing belongs to the design picture only. This runs
    // for each sign printed: it shows no progress window.
    if (m_angle > 0 && !Check(m_bitmap.Rotate(m_angle)))
        return;
    if (m_transparency && !Check(m_bitmap.SetTransparentColour(m_transparentColour)))
        return;
    // The design file, compared without case, takes the designed frame; any other file is fitted
    // through ConstrainedRect.
    if (path.compare(m_designFilePath, Qt::CaseInsensitive) == 0)
        m_pictureRect = m_frameRect;
    else
        m_pictureRect = ConstrainedRect();
    UpdateRects(view);
    Invalidate(view, FALSE);
    if (m_ownerTable)
        m_ownerTable->OnCellDataChanged();
}

namespace {

CTypedNamePause* s_typedNamePause = nullptr;

} // namespace

// Each pause pushes itself onto a chain held in one static pointer, and its destructor pops back
// to the outer one, so pauses must end in reverse order of creation.
CTypedNamePause::CTypedNamePause() : m_outer(std::exchange(s_typedNamePause, this)) {}

CTypedNamePause::~CTypedNamePause()
{
    s_typedNamePause = m_outer;
}

CTypedNamePause* CTypedNamePause::Current()
{
    return s_typedNamePause;
}

// Applies a typed name that was left unfinished. Inside a pause, a name that is still not a file
// is held back and kept for later; otherwise it is taken out and set as final.
void CImage::Reformat()
{
    if (!m_unanswered)
        return;
    if (CTypedNamePause* pause = CTypedNamePause::Current()) {
        QString value = m_unanswered->text;
        if (m_dataSource > SOURCE_KEYBOARD)
            value = m_prefix + value + m_suffix;
        if (!QFileInfo(ResolveStoredPath(value)).isFile()) {
            pause->HoldBack();
            return;
        }
    }
    // m_unanswered is emptied before SetDataText runs, so it cannot be applied twice.
    const TypedValue typed = *std::exchange(m_unanswered, std::nullopt);
    SetDataText(typed.text, typed.kind, typed.sourceName, TRUE);
}

void CImage::BeginDataEntry()
{
    if (m_dataSource != SOURCE_FIXED) {
        // The current picture rectangle is saved as the frame, which EndDataEntry brings back.
        m_frameRect = m_pictureRect;
        TakeUpEntryData(FALSE, true);
    }
    CElement::BeginDataEntry();
}

CImage::RefusedFile CImage::AsItStands(const QString& path)
{
    const QFileInfo info(path);
    // Size and time are filled in only for existing files, so any two missing files with the same
    // path compare equal.
    return {path, info.exists(), info.exists() ? info.size() : -1,
            info.exists() ? info.lastModified() : QDateTime()};
}

void CImage::EndDataEntry()
{
    m_told.reset();
    if (m_dataSource != SOURCE_FIXED) {
        // Every element that is not fixed goes back to its design file and frame and reprocesses
        // it; a fixed element keeps what it shows.
        m_filePath = m_designFilePath;
        m_pictureRect = m_frameRect;
        if (!m_filePath.isEmpty() && LoadFile(nullptr, m_filePath))
            ApplyAdjustments(nullptr);
    }
    CElement::EndDataEntry();
}

// --- text export -------------------------------------------------------------

void CImage::WriteXml(CTextExportFile& file)
{
    file.WriteString(QStringLiteral("  <picture>\n\n"));
    CElement::WriteXml(file);
    file.WriteString(ExportLine(4, "file", m_designFilePath));
    file.WriteString(QString::asprintf("    <position units=\"TMM\" x=\"%d\" y=\"%d\"/>\n",
                                       m_imageAnchor.x, m_imageAnchor.y));
    // The angle is written in whole degrees by integer division: 4550 becomes 45.
    file.WriteString(ExportLine(4, "angle", m_angle / 100));
    file.WriteString(QString::asprintf("    <size units=\"TMM\" width=\"%d\" height=\"%d\"/>\n",
                                       m_pictureRect.Width(), m_pictureRect.Height()));
    file.WriteString(ExportLine(4, "maintain-aspect", m_maintainAspect));
    file.WriteString(ExportLine(4, "resampled", m_resampled));
    file.WriteString(ExportLine(4, "inverted", m_inverted));
    file.WriteString(ExportLine(4, "grey-scaled", m_greyScaled));
    file.WriteString(ExportLine(4, "size-constraint", m_sizeConstraint));
    file.WriteString(ExportLine(4, "fast-print", m_fastPrint));
    file.WriteString(QString::asprintf("    <justification horizontal=\"%d\" vertical=\"%d\"/>\n",
                                       m_horzJustify, m_vertJustify));
    file.WriteString(ExportLine(4, "brightness", m_brightness));
    file.WriteString(ExportLine(4, "contrast", m_contrast));
    file.WriteString(ExportLine(4, "gamma-correction", m_gammaCorrection));
    file.WriteString(ExportLine(4, "transparency", m_transparency));
    file.WriteString(ExportLine(4, "transparent-colour", ColourToHtml(m_transparentColour)));
    file.WriteString(QStringLiteral("\n  </picture>\n\n"));
}

// --- the background picture ---------------------------------------------------

BOOL CBackground::LoadFile(CView* view, const QString& path)
{
    if (!CImage::LoadFile(view, path))
        return FALSE;
    const auto& orientation = PictureHooks().backgroundOrientation;
    // Without an orientation hook, the turn is 0; pages turned 180 or 270 degrees get the
    // background turned by 18000 hundredths.
    const int turn = orientation ? orientation() : 0;
    if (turn == 180 || turn == 270)
        m_bitmap.Rotate(18000);
    return TRUE;
}

void CBackground::FitToPage(CView* view)
{
    const CSize natural = NaturalSize();
    const auto& signSize = PictureHooks().signSize;
    // Needs a sign size and a picture with size; otherwise nothing moves.
    if (!signSize || natural.cx <= 0 || natural.cy <= 0)
        return;
    const CSize sign = signSize();
    Redraw(view, [this, natural, sign] {
        // The smaller ratio makes the whole picture fit: natural 2000x1000 on a 1000x800 sign
        // gives scale 0.5, so 1000x500, shifted by Half(0) and Half(300), which are 0 and 150.
        const double scale = std::min(double(sign.cx) / natural.cx, double(sign.cy) / natural.cy);
        const int w = int(natural.cx * scale);
        const int h = int(natural.cy * scale);
        m_pictureRect =
            CRect(m_imageAnchor.x, m_imageAnchor.y, m_imageAnchor.x + w, m_imageAnchor.y + h);
        m_pictureRect.OffsetRect(Half(sign.cx - w), Half(sign.cy - h));
    });
}

void CBackground::UpdateForPaper(CView* view)
{
    if (!m_bitmap.IsAllocated())
        return;
    const auto& page = PictureHooks().pageOrientation;
    // A page orientation of 2 turns the bitmap by -9000 and anything else by 9000, before it is
    // refitted to the page.
    m_bitmap.Rotate(page && page() == 2 ? -9000 : 9000);
    FitToPage(view);
}
