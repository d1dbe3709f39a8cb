/*
 * The canvas widget that shows the sign and lets the user place, draw, select, move, resize and
 * edit its elements. Logical units are mapped to viewport pixels through a fixed window extent of
 * 1000 units (100 mm, so one unit is a tenth of a millimetre), a viewport extent that follows the
 * zoom percent and the measured screen density, and a viewport origin that follows scrolling.
 * Mouse and key events drive the tool mode held in m_mode: armed tools make a pending element,
 * drawing modes drag it out until release, and select mode hit-tests handles, elements and guides,
 * or starts a rubber band. Commands from the frame's chain pass through HandlesCommand, OnCommand
 * and RunCommand, mostly on to the selection, and FillCommandState reports the state the frame's
 * actions are enabled from. The view records itself as the current view in g_designView and in
 * App() when it is built and on each new sign.
 */
#include "DesignView.h"

#include "GS1DataBar.h"
#include "GS1DataBarTypeDlg.h"

#include "AppContext.h"
#include "Barcode.h"
#include "BarcodeParts.h"
#include "Box.h"
#include "DC.h"
#include "Element.h"
#include "ElementList.h"
#include "Grid.h"
#include "Image.h"
#include "ImageSelect.h"
#include "Line.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "Messages.h"
#include "Paper.h"
#include "Preferences.h"
#include "Printer.h"
#include "Rounding.h"
#include "SelectBarcodeTypeDlg.h"
#include "SignApp.h"
#include "SignData.h"
#include "Symbol.h"
#include "SymbolSelectDlg.h"
#include "SystemCallbacks.h"
#include "Table.h"
#include "Text.h"
#include "UccEanData.h"
#include "UndoHistory.h"
#include "UserList.h"
#include "VariableList.h"
#include "WaitCursor.h"
#include "ui/RotationOriginDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// What the clipboard holds, looked at once after each change: the commands
// ask for it on every update, and on X every look is a round trip to the
// server. The answer lives with the clipboard object and is forgotten when
// the clipboard says it changed (before anyone hears that its data did).
class CClipboardWatch : public QObject
{
public:
    // Parented to the clipboard, so one watch lives exactly as long as the clipboard object. The
    // object name is what ClipboardHasElements looks it up by; a watch with another name would not
    // be found and a second one would be made.
    explicit CClipboardWatch(QClipboard* clipboard) : QObject(clipboard)
    {
        setObjectName(QStringLiteral("clipboardWatch"));
        connect(clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            // Only the main clipboard forgets the answer; the selection and find buffers change
            // often and never touch what is pasted.
            if (mode == QClipboard::Clipboard)
                m_known = -1;
        });
    }
    // Asks the clipboard only while the answer is unknown (-1). The answer is 1 when the data
    // carries the program's own clipboard format or any text, and 0 otherwise, including when
    // there is no data at all.
    bool HasElements(const QClipboard& clipboard)
    {
        if (m_known < 0) {
            const QMimeData* data = clipboard.mimeData();
            m_known = data && (data->hasFormat(CSignApp::GetClipboardFormat()) || data->hasText())
                          ? 1
                          : 0;
        }
        return m_known == 1;
    }

private:
    // -1 unknown, 0 nothing pasteable, 1 elements or text; no other value is stored.
    int m_known = -1;
};

// The first call makes the watch and every later call reuses it. Without a clipboard object
// nothing can be pasted, so the answer is false.
bool ClipboardHasElements()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    // Only direct children are searched, which is where the constructor puts the watch.
    auto* watch = clipboard->findChild<CClipboardWatch*>(QStringLiteral("clipboardWatch"),
                                                          Qt::FindDirectChildrenOnly);
    if (!watch)
        watch = new CClipboardWatch(clipboard);
    return watch->HasElements(*clipboard);
}

// What Current() returns. The constructor and OnInitialUpdate set it, and the destructor clears it
// only while it still points at the view being destroyed.
CDesignView* g_designView = nullptr;

// Logical units the window extent spans: 100 mm.
constexpr int kWindowExtent = 1000;
// Bounds on the zoom percent. ApplyZoom and ZoomAt clamp to them, and WholeSign never steps below
// the lower one.
constexpr int kMinZoom = 10;
constexpr int kMaxZoom = 1000;

// Modes that drag a pending element out between press and release. mousePressEvent enters each one
// as the armed mode plus one, and SetMode relies on that numbering to keep the pending element
// alive across the switch.
bool IsDrawingMode(int mode)
{
    switch (mode) {
    case MODE_LINE_DRAW:
    case MODE_BOX_DRAW:
    case MODE_ELLIPSE_DRAW:
    case MODE_TEXT_BOX_DRAW:
    case MODE_ARC_TEXT_DRAW:
    case MODE_TABLE_DRAW:
        return true;
    default:
        return false;
    }
}

// Modes that grab the mouse for the whole drag. SetMode grabs on entry and releases on leaving,
// and a window resize during any of them puts the whole-sign refit off until the release.
bool TakesCapture(int mode)
{
    return IsDrawingMode(mode) || mode == MODE_MOVE || mode == MODE_RESIZE ||
           mode == MODE_RUBBER_BAND;
}

// The armed tools. Entering one deselects everything, and Escape puts any of them down.
bool ClearsSelectionOnEntry(int mode)
{
    switch (mode) {
    case MODE_LINE:
    case MODE_BOX:
    case MODE_ELLIPSE:
    case MODE_TEXT_PLACE:
    case MODE_TEXT_BOX:
    case MODE_PRICE_PLACE:
    case MODE_PICTURE_PLACE:
    case MODE_BARCODE_PLACE:
    case MODE_OBJECT_PLACE:
    case MODE_SYMBOL_PLACE:
    case MODE_ARC_TEXT:
    case MODE_TABLE:
        return true;
    default:
        return false;
    }
}

// The handle matters only in resize mode. The top-left and bottom-right handles get one diagonal
// cursor and the other two corners the opposite one; top and bottom get a vertical cursor, and
// every other handle a horizontal one. Modes not listed, the armed and drawing tools among them,
// get the cross.
Qt::CursorShape CursorFor(int mode, int handle)
{
    switch (mode) {
    case MODE_SELECT:
    case MODE_DATA_ENTRY:
        return Qt::ArrowCursor;
    case MODE_MAGNIFIER:
        return Qt::PointingHandCursor;
    case MODE_MOVE:
        return Qt::SizeAllCursor;
    case MODE_RESIZE:
        switch (handle) {
        case HANDLE_TOP_LEFT:
        case HANDLE_BOTTOM_RIGHT:
            return Qt::SizeFDiagCursor;
        case HANDLE_TOP_RIGHT:
        case HANDLE_BOTTOM_LEFT:
            return Qt::SizeBDiagCursor;
        case HANDLE_TOP:
        case HANDLE_BOTTOM:
            return Qt::SizeVerCursor;
        default:
            return Qt::SizeHorCursor;
        }
    default:
        return Qt::CrossCursor;
    }
}

int SignWidth()
{
    // In logical units. Without a current paper stock a fixed fallback size is used, so the
    // mapping and the fit still have something to work on.
    return ThePaper().Current() ? ThePaper().GetSignWidth() : 2100;
}

int SignHeight()
{
    return ThePaper().Current() ? ThePaper().GetSignHeight() : 2970;
}

} // namespace

CDesignView* CDesignView::Current()
{
    return g_designView;
}

// The document and frame pointers are not owned. The selection is given this view so that it can
// map and invalidate through it.
CDesignView::CDesignView(CMainFrame* frame, CSignData* document, QWidget* parent)
    : QAbstractScrollArea(parent), m_frame(frame), m_document(document), m_selection(this)
{
    setObjectName(QStringLiteral("designView"));
    // A click takes the keyboard only once a name still being typed in the
    // pane is taken (mousePressEvent): the window system's own move of the
    // focus on the press would check the name while the click is under way,
    // and the message that refuses it would let the click go on.
    setFocusPolicy(Qt::TabFocus);
    // Tracking on both the widget and its viewport makes moves arrive without a button held, which
    // the select-mode cursor, the status position and the ruler markers need.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // Render fills every clipped rectangle itself, so Qt need not clear the viewport before a
    // paint.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The sign keeps its place at the top left when the canvas changes size
    // (the column beside it takes another pane's width): only the part newly
    // shown is painted.
    viewport()->setAttribute(Qt::WA_StaticContents);
    // Restarted on each move during a drag, so it fires only once the pointer has rested for
    // kDragTimerMs.
    m_dragTimer.setSingleShot(true);
    m_dragTimer.setInterval(kDragTimerMs);
    connect(&m_dragTimer, &QTimer::timeout, this, [this] { OnDragTimer(); });
    // A bound on how long a wait cursor kept for a paint can last: one second, after which the
    // cursor is dropped even if no paint has come.
    m_waitCursorBound.setSingleShot(true);
    m_waitCursorBound.setInterval(1000);
    connect(&m_waitCursorBound, &QTimer::timeout, this, [this] { m_waitUntilPainted.reset(); });
    // The density is measured once. The extent for the starting zoom follows from it, and
    // ExtentFor keeps both axes at one pixel or more, which DPtoLP's divisions depend on.
    MeasureScreen(m_pxPerMmX, m_pxPerMmY);
    m_viewportExt = ExtentFor(m_zoomPercent, m_pxPerMmX, m_pxPerMmY);
    // Making the grid installs its snapping for the elements.
    CGrid& grid = TheGrid();
    // The rulers are made as children of the viewport; OwnsRulers tests exactly that parentage.
    grid.CreateRulers(viewport(), this);
    grid.SetShowRuler(grid.IsShowRuler());
    UpdateRulers();
    // From here on this view answers Current() and is the application's current and active drawing
    // view.
    g_designView = this;
    App().currentView = this;
    App().activeDrawingView = this;
    if (m_frame) {
        m_frame->SetCanvas(this);
        // Each new sign resets the view through OnInitialUpdate.
        connect(m_frame, &CMainFrame::signReset, this, [this] { OnInitialUpdate(); });
    }
}

CDesignView::~CDesignView()
{
    // Stopped first, so no drag tick can reach a view that is being torn down.
    m_dragTimer.stop();
    // The shared grid's rulers are destroyed only if they sit on this viewport; rulers that belong
    // to another view are left alone.
    if (OwnsRulers())
        TheGrid().DestroyRulers();
    // Each global pointer is cleared only while it still names this view, so a newer view's
    // registration survives.
    if (g_designView == this)
        g_designView = nullptr;
    if (App().currentView == this)
        App().currentView = nullptr;
    if (App().activeDrawingView == this)
        App().activeDrawingView = nullptr;
}

void CDesignView::OnInitialUpdate()
{
    // Called for every new sign: any drag is abandoned and the view goes back to the select tool
    // with an arrow cursor.
    m_dragTimer.stop();
    m_mode = MODE_SELECT;
    // The pointer is only forgotten here; SetMode is not called, so nothing is removed from the
    // element list.
    m_pending = nullptr;
    viewport()->setCursor(Qt::ArrowCursor);
    g_designView = this;
    App().currentView = this;
    // The selection, the cached element pictures, the pane and the undo history all start empty,
    // since none of them can refer to the new sign.
    m_selection.Reset();
    m_pictures.ForgetElements();
    TellFrame(nullptr);
    TheUndoHistory().Clear();
    // The stock's background picture is read again for each sign.
    m_background.reset();
    m_backgroundKey.clear();
    // A new sign is always shown whole, which also reloads the background picture.
    WholeSign();
}

// --- mapping -----------------------------------------------------------------

CSize CDesignView::ExtentFor(int percent, double pxPerMmX, double pxPerMmY)
{
    // Pixels for 100 mm at the percent; never below one pixel.
    return CSize(std::max(1, RoundHalfUp(percent * pxPerMmX)),
                 std::max(1, RoundHalfUp(percent * pxPerMmY)));
}

// Scales by viewport extent over window extent, then adds the origin. At 100% and 4 px/mm the
// extent is 400, so logical x 250 (25 mm) becomes 250 × 400 / 1000 = 100 pixels plus
// m_viewportOrg.x.
CPoint CDesignView::LPtoDP(CPoint p) const
{
    return CPoint(RoundHalfAway(double(p.x) * m_viewportExt.cx / kWindowExtent) + m_viewportOrg.x,
                  RoundHalfAway(double(p.y) * m_viewportExt.cy / kWindowExtent) + m_viewportOrg.y);
}

// The inverse of LPtoDP. The divisor is the viewport extent, which ExtentFor never lets fall below
// 1.
CPoint CDesignView::DPtoLP(CPoint p) const
{
    return CPoint(RoundHalfAway(double(p.x - m_viewportOrg.x) * kWindowExtent / m_viewportExt.cx),
                  RoundHalfAway(double(p.y - m_viewportOrg.y) * kWindowExtent / m_viewportExt.cy));
}

// The same scaling without the origin, for widths, heights and offsets.
CSize CDesignView::LPtoDPSize(CSize s) const
{
    return CSize(RoundHalfAway(double(s.cx) * m_viewportExt.cx / kWindowExtent),
                 RoundHalfAway(double(s.cy) * m_viewportExt.cy / kWindowExtent));
}

CSize CDesignView::DPtoLPSize(CSize s) const
{
    return CSize(RoundHalfAway(double(s.cx) * kWindowExtent / m_viewportExt.cx),
                 RoundHalfAway(double(s.cy) * kWindowExtent / m_viewportExt.cy));
}

// The second argument is ignored. One pixel is added to the width and height so that the right and
// bottom edges are repainted as well.
void CDesignView::InvalidateRect(const CRect& deviceRect, bool)
{
    // While data is entered the print station covers the whole canvas:
    // nothing of it shows until the station closes and it is drawn anew.
    if (m_mode == MODE_DATA_ENTRY)
        return;
    CRect r = deviceRect;
    r.NormalizeRect();
    viewport()->update(QRect(r.left, r.top, r.Width() + 1, r.Height() + 1));
    // Marks that a paint is on its way, which KeepWaitCursorUntilPainted checks and paintEvent
    // clears.
    m_paintPending = true;
}

// An empty logical rectangle invalidates nothing.
void CDesignView::InvalidateLogical(const CRect& logical)
{
    if (logical.IsEmpty())
        return;
    CRect d(LPtoDP(logical.TopLeft()), LPtoDP(logical.BottomRight()));
    // One extra pixel at the top left and two at the bottom right, so that edges the mapping
    // rounds outward are repainted too.
    d.InflateRect(1, 1, 2, 2);
    InvalidateRect(d, true);
}

void CDesignView::RepaintAll()
{
    // Marks the whole viewport for painting and records that a paint is on its way.
    viewport()->update();
    m_paintPending = true;
}

// Nothing is kept unless the caller has a cursor, a paint is pending and the viewport is visible;
// in that case the caller's cursor simply ends with the caller's scope.
void CDesignView::KeepWaitCursorUntilPainted(std::optional<CWaitCursor>& wait)
{
    if (!wait || !m_paintPending || !viewport()->isVisible())
        return;
    // The cursor goes when the canvas has painted, or after a second when no
    // paint comes (the window was covered or hidden meanwhile).
    if (!m_waitUntilPainted)
        m_waitUntilPainted.emplace(std::move(*wait));
    // When a kept cursor is already held, the caller's own cursor is dropped here and only the
    // one-second bound is restarted.
    wait.reset();
    m_waitCursorBound.start();
}

// --- rulers and guides -----------------------------------------------------------

bool CDesignView::OwnsRulers() const
{
    // The grid's rulers are shared; they are this view's only when the horizontal ruler's parent
    // is this viewport.
    const CRuler* ruler = TheGrid().GetRuler(CRuler::HorizontalRuler);
    return ruler && ruler->parentWidget() == viewport();
}

int CDesignView::RulerLeft() const
{
    // The width in pixels taken by the vertical ruler at the left, or 0 when the rulers are not
    // this view's.
    return OwnsRulers() ? TheGrid().RulerWidth() : 0;
}

int CDesignView::RulerTop() const
{
    // The height in pixels taken by the horizontal ruler at the top, or 0 when the rulers are not
    // this view's.
    return OwnsRulers() ? TheGrid().RulerHeight() : 0;
}

int CDesignView::RulerKindAt(QPoint devicePos) const
{
    // Returns the kind of ruler under a viewport point, or -1. A hidden ruler never matches, and
    // no ruler matches when the rulers are another view's.
    if (!OwnsRulers())
        return -1;
    for (int kind : {CRuler::HorizontalRuler, CRuler::VerticalRuler, CRuler::CornerBox}) {
        const CRuler* ruler = TheGrid().GetRuler(kind);
        if (ruler && !ruler->IsHiddenRuler() && ruler->geometry().contains(devicePos))
            return kind;
    }
    return -1;
}

void CDesignView::UpdateRulers()
{
    // Grid and ruler spacing are worked out from this view's mapping and the measured screen
    // density.
    TheGrid().RecalcGridSpacing(this, m_pxPerMmX, m_pxPerMmY);
}

// Takes the ruler sizes from before a change. In whole-sign zoom the sign is fitted again;
// otherwise the origin shifts by the change, so the sign keeps its place beside the rulers. For
// example, a left ruler that grows from 0 to 20 pixels moves an origin x of 50 to 70.
void CDesignView::RulersChanged(int oldLeft, int oldTop)
{
    if (m_zoomMode == ZOOM_WHOLE_SIGN) {
        WholeSign();
        return;
    }
    m_viewportOrg.x += RulerLeft() - oldLeft;
    m_viewportOrg.y += RulerTop() - oldTop;
    UpdateScrollBars();
    UpdateRulers();
    RepaintAll();
}

CSize CDesignView::RulerWindowExt() const
{
    // The rulers are handed the canvas's own window extent, viewport extent and origin, so that
    // their ticks match what is drawn.
    return CSize(kWindowExtent, kWindowExtent);
}

CSize CDesignView::RulerViewportExt() const
{
    return m_viewportExt;
}

CPoint CDesignView::RulerViewportOrg() const
{
    return m_viewportOrg;
}

// A guide dragged out of a ruler starts only in select mode, and only when the grid accepts a new
// guide. The second argument is ignored.
bool CDesignView::BeginGuide(bool vertical, int)
{
    if (m_mode != MODE_SELECT)
        return false;
    const int orientation = vertical ? CGuide::Vertical : CGuide::Horizontal;
    if (!TheGrid().AddGuide(this, orientation))
        return false;
    // Kept so that the drop can tell whether the guide landed on its own ruler.
    m_guideOrientation = orientation;
    SetMode(MODE_GUIDE);
    return true;
}

// Only while a guide is being dragged. The pointer is mapped to logical units, the guide follows
// it, and the ruler markers and the status bar show the position.
void CDesignView::TrackGuide(bool, QPoint canvasDevicePos)
{
    if (m_mode != MODE_GUIDE)
        return;
    const CPoint p = DPtoLP(CPoint(canvasDevicePos.x(), canvasDevicePos.y()));
    TheGrid().MoveGuide(this, p.x, p.y);
    if (OwnsRulers())
        TheGrid().TrackPosition(canvasDevicePos.x(), canvasDevicePos.y());
    if (m_frame)
        m_frame->SetStatusPosition(p.x, p.y);
}

void CDesignView::EndGuide(bool, QPoint, int overRulerKind)
{
    if (m_mode == MODE_GUIDE)
        EndGuideDrag(overRulerKind);
}

// The guide is deleted only when it is dropped on its own ruler (a vertical guide on the vertical
// ruler) and the grid manages to delete it. In every other case it is released where it lies.
// Either way the drag ends in select mode.
void CDesignView::EndGuideDrag(int overRulerKind)
{
    const int ownRuler =
        m_guideOrientation == CGuide::Vertical ? CRuler::VerticalRuler : CRuler::HorizontalRuler;
    // A negative orientation means no guide is being dragged, so nothing can be deleted.
    if (m_guideOrientation < 0 || overRulerKind != ownRuler ||
        !TheGrid().DeleteGuide(this, m_guideOrientation))
        TheGrid().ReleaseGuide();
    m_guideOrientation = -1;
    SetMode(MODE_SELECT);
}

// 2% of width plus height, rounded half up. With 2100 and 2970 the sum is 5070, and the border is
// 101.4, which rounds to 101 logical units.
int CDesignView::BorderFor(int signWidth, int signHeight)
{
    return RoundHalfUp(0.02 * (double(signWidth) + signHeight));
}

void CDesignView::MeasureScreen(double& x, double& y)
{
    bool ok = false;
    // A positive number in this environment variable forces the same density on both axes; one
    // that cannot be read, or that is zero or negative, is ignored.
    const double forced = qEnvironmentVariable("TABREL_PX_PER_MM").toDouble(&ok);
    if (ok && forced > 0) {
        x = y = forced;
        return;
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The physical dots per inch divided by 25.4 millimetres per inch gives pixels per
        // millimetre.
        x = screen->physicalDotsPerInchX() / 25.4;
        y = screen->physicalDotsPerInchY() / 25.4;
    }
    // The negated test also catches NaN. Either axis that is still unset falls back to 4 pixels
    // per millimetre.
    if (!(x > 0))
        x = 4.0;
    if (!(y > 0))
        y = 4.0;
}

// 1% of width plus height. With 2100 and 2970 that is 50.7, which rounds to 51 logical units.
int CDesignView::ShadowFor(int signWidth, int signHeight)
{
    return RoundHalfUp(0.01 * (double(signWidth) + signHeight));
}

// --- zoom and scrolling --------------------------------------------------------

void CDesignView::ApplyZoom(int percent, int mode)
{
    m_zoomMode = mode;
    // Clamped into range, so a request for 1500 gives 1000. The extent and every element's
    // rectangle are then remade for the new mapping.
    m_zoomPercent = std::clamp(percent, kMinZoom, kMaxZoom);
    m_viewportExt = ExtentFor(m_zoomPercent, m_pxPerMmX, m_pxPerMmY);
    TheElementList().UpdateAllRects(this);
    // Neither the origin nor the scroll bars are touched here; each caller sets them and repaints.
    if (m_frame)
        m_frame->SetStatusZoom(m_zoomPercent);
}

void CDesignView::RefreshBackground()
{
    const CPaperStock* stock = ThePaper().Current();
    // The key joins the picture path, its orientation, the sign's size and the landscape flag, so
    // a change to any one of them loads the picture again. With no picture the key is empty.
    const QString path = stock ? stock->backgroundImage : QString();
    QString key;
    if (!path.isEmpty()) {
        key = QStringLiteral("%1|%2|%3x%4|%5")
                  .arg(path)
                  .arg(stock->backgroundOrientation)
                  .arg(SignWidth())
                  .arg(SignHeight())
                  .arg(ThePrinter().IsLandscape() ? 1 : 0);
    }
    // A picture that could not be read is not tried again until the stock
    // or the sign changes.
    if (key == m_backgroundKey)
        return;
    m_backgroundKey = key;
    m_background.reset();
    if (path.isEmpty())
        return;
    // The picture becomes current only once it has loaded and been turned or fitted; after a
    // failed load m_background stays empty.
    auto background = std::make_unique<CBackground>();
    if (!background->LoadFile(this, path))
        return;
    // Turned for a landscape page, fitted to the sign.
    if (ThePrinter().IsLandscape())
        background->UpdateForPaper(this);
    else
        background->FitToPage(this);
    m_background = std::move(background);
}

// Finds the largest zoom at which the sign, its border and its shadow fit beside the rulers, then
// puts the sign's top left one border in from the rulers.
void CDesignView::WholeSign()
{
    RefreshBackground();
    const int w = SignWidth();
    const int h = SignHeight();
    const int border = BorderFor(w, h);
    const int shadow = ShadowFor(w, h);
    const QSize client = viewport()->size();
    // The room available in logical units, as whole millimetres times 10. An 800-pixel width with
    // no ruler at 4 px/mm gives 200 mm, which is 2000 units.
    const int availX = int((client.width() - RulerLeft()) / m_pxPerMmX) * 10;
    const int availY = int((client.height() - RulerTop()) / m_pxPerMmY) * 10;
    // The sign plus its shadow and border; with 2100, 51 and 101 this is 2252.
    int ex = w + shadow + border;
    int ey = h + shadow + border;
    // An element that reaches past the sign's right or bottom edge widens the fit so that it stays
    // in view. Only those two edges are taken into account.
    for (const CElement* element : TheElementList()) {
        const CRect r = CSelection::PositionRect(element);
        ex = std::max(ex, r.right + border);
        ey = std::max(ey, r.bottom + border);
    }
    // The percent that fits each axis, truncated. With 2000 and 2252 it is 88; the smaller of the
    // two axes wins, clamped into range.
    const int zx = int(double(availX) / std::max(1, ex) * 100);
    const int zy = int(double(availY) / std::max(1, ey) * 100);
    int percent = std::clamp(std::min(zx, zy), kMinZoom, kMaxZoom);
    // The sign with its shadow fits the window, so no scroll bar shows; the
    // pixel rounding of the extent may take a percent off.
    auto pixels = [](int logical, int extent) {
        return RoundHalfAway(double(logical) * extent / kWindowExtent);
    };
    // Each step down uses the real rounded extent, and the loop stops at the first percent whose
    // pixel widths fit the viewport, or at the lower bound.
    for (; percent > kMinZoom; --percent) {
        const CSize e = ExtentFor(percent, m_pxPerMmX, m_pxPerMmY);
        if (RulerLeft() + pixels(border, e.cx) + pixels(w, e.cx) + pixels(shadow, e.cx) <=
                client.width() &&
            RulerTop() + pixels(border, e.cy) + pixels(h, e.cy) + pixels(shadow, e.cy) <=
                client.height())
            break;
    }
    // The window size that was fitted is kept, so that resizeEvent can tell a window resize from
    // the column beside the canvas changing width. Any refit still waiting for a drag to end is
    // done now.
    m_refitAfterDrag = false;
    m_fittedWindow = window()->size();
    ApplyZoom(percent, ZOOM_WHOLE_SIGN);
    // The origin puts one border, in pixels at the new zoom, between the rulers and the sign's top
    // left.
    const CSize b = LPtoDPSize(CSize(border, border));
    m_viewportOrg = CPoint(b.cx + RulerLeft(), b.cy + RulerTop());
    UpdateScrollBars();
    UpdateRulers();
    RepaintAll();
}

void CDesignView::WindowResized()
{
    // Only a fitted zoom that is not being held follows the window. During a drag that holds the
    // mouse, the refit waits until the release.
    if (m_zoomMode != ZOOM_WHOLE_SIGN || m_holdFittedZoom)
        return;
    if (TakesCapture(m_mode))
        m_refitAfterDrag = true;
    else
        WholeSign();
}

void CDesignView::FullSize()
{
    // 100%, with the sign one border in from the rulers, whatever the scroll position was before.
    ApplyZoom(100, ZOOM_FULL_SIZE);
    const int border = BorderFor(SignWidth(), SignHeight());
    const CSize b = LPtoDPSize(CSize(border, border));
    m_viewportOrg = CPoint(b.cx + RulerLeft(), b.cy + RulerTop());
    UpdateScrollBars();
    UpdateRulers();
    RepaintAll();
}

void CDesignView::SetZoomPercent(int percent)
{
    // The origin is kept as it is, so the sign's top left keeps its place at the new size.
    ApplyZoom(percent, ZOOM_USER);
    UpdateScrollBars();
    UpdateRulers();
    RepaintAll();
}

void CDesignView::ZoomAt(CPoint logical, bool in)
{
    // Doubles or halves the zoom within its bounds. 75 becomes 150 going in; 15 halves to 7, which
    // rises to 10 going out.
    const int percent =
        in ? std::min(m_zoomPercent * 2, kMaxZoom) : std::max(m_zoomPercent / 2, kMinZoom);
    ApplyZoom(percent, ZOOM_USER);
    // The clicked point goes to the middle of the client area next to the
    // rulers.
    const QSize client = viewport()->size();
    const CSize offset = LPtoDPSize(CSize(logical.x, logical.y));
    const int left = RulerLeft();
    const int top = RulerTop();
    // The origin that maps the clicked logical point to the centre of the area beside the rulers:
    // that centre less the point's pixel offset at the new zoom.
    m_viewportOrg = CPoint(left + (client.width() - left) / 2 - offset.cx,
                           top + (client.height() - top) / 2 - offset.cy);
    UpdateScrollBars();
    UpdateRulers();
    RepaintAll();
}

// The scrollable span runs from whichever is further left of the ruler edge and the sign's left
// border, to whichever is further right of the viewport edge and the sign's shadow; the same holds
// vertically. The range is that span less the client width, and the position is how far the ruler
// edge lies from the span's start.
void CDesignView::UpdateScrollBars()
{
    const int w = SignWidth();
    const int h = SignHeight();
    const CSize border = LPtoDPSize(CSize(BorderFor(w, h), BorderFor(w, h)));
    const CSize shadow = LPtoDPSize(CSize(ShadowFor(w, h), ShadowFor(w, h)));
    // The client area less the rulers.
    const int clientLeft = RulerLeft();
    const int clientTop = RulerTop();
    const QSize client(viewport()->width() - clientLeft, viewport()->height() - clientTop);
    const CPoint corner = LPtoDP(CPoint(w, h));
    // For example, with no ruler and a border of 40 pixels, an origin x of 120 gives min(0, 80) =
    // 0 and a bar at 0, while an origin x of -200 gives -240 and a bar at 240.
    const int left = std::min(clientLeft, m_viewportOrg.x - border.cx);
    const int top = std::min(clientTop, m_viewportOrg.y - border.cy);
    const int right = std::max(viewport()->width(), corner.x + shadow.cx);
    const int bottom = std::max(viewport()->height(), corner.y + shadow.cy);

    // Setting a range or a value calls scrollContentsBy; while this flag is up that call leaves
    // the origin alone, because the origin is already right.
    m_updatingBars = true;
    auto set = [](QScrollBar* bar, int range, int position) {
        // When the sign fits, the bar's range collapses to nothing. Otherwise a single step is a
        // twentieth of the range and a page a fifth, neither below one, and the position is kept
        // within the range.
        if (range <= 0) {
            bar->setRange(0, 0);
            return;
        }
        bar->setRange(0, range);
        bar->setSingleStep(std::max(1, range / 20));
        bar->setPageStep(std::max(1, range / 5));
        bar->setValue(std::min(position, range));
    };
    set(horizontalScrollBar(), right - left - client.width(), clientLeft - left);
    set(verticalScrollBar(), bottom - top - client.height(), clientTop - top);
    m_updatingBars = false;
}

void CDesignView::scrollContentsBy(int dx, int dy)
{
    // Only moves the user makes with the bars shift the origin; moves caused by UpdateScrollBars
    // are ignored.
    if (m_updatingBars)
        return;
    // Qt passes the distance the content moves, so the origin moves by the same amount and the
    // rulers follow it.
    m_viewportOrg.x += dx;
    m_viewportOrg.y += dy;
    if (OwnsRulers())
        TheGrid().SyncRulers();
    RepaintAll();
}

void CDesignView::resizeEvent(QResizeEvent* event)
{
    // The base class lays out the viewport first, so the sizes read below are the new ones.
    QAbstractScrollArea::resizeEvent(event);
    // The rulers sit inside the viewport and must be put back along its new edges.
    if (OwnsRulers())
        TheGrid().RepositionRulers();
    // The fitted zoom follows the window, not the column beside the canvas
    // (the property pane, whose width changes with the element shown).
    const bool windowChanged = window()->size() != m_fittedWindow;
    // The refit happens only when the window itself changed size; during a drag that holds the
    // mouse it is put off until the release.
    if (m_zoomMode == ZOOM_WHOLE_SIGN && !m_holdFittedZoom && windowChanged) {
        if (TakesCapture(m_mode))
            m_refitAfterDrag = true;
        else
            WholeSign();
    }
    // The scroll bars are recomputed here only when WholeSign did not run just now, since
    // WholeSign sets them itself.
    if (m_zoomMode != ZOOM_WHOLE_SIGN || m_holdFittedZoom || !windowChanged || m_refitAfterDrag)
        UpdateScrollBars();
}

// --- drawing -------------------------------------------------------------------

void CDesignView::paintEvent(QPaintEvent* event)
{
    {
        // The painter is scoped so that it ends before the paint is marked done.
        QPainter painter(viewport());
        Render(painter, event->rect());
    }
    // A paint has happened, so any wait cursor kept for it goes, along with the bound that would
    // have dropped it.
    m_paintPending = false;
    m_waitCursorBound.stop();
    m_waitUntilPainted.reset();
}

void CDesignView::Render(QPainter& painter, const QRect& clip)
{
    // The area around the sign is grey; every clipped rectangle is filled first because Qt does
    // not clear the viewport.
    painter.fillRect(clip, QColor(0xc0, 0xc0, 0xc0));
    CDC dc(&painter);
    // The fonts read for one paint serve the next.
    dc.GiveFaces(std::move(m_faces));
    // The same mapping as LPtoDP, so that everything drawn through the device context lands where
    // hit tests expect it.
    dc.SetWindowExt(kWindowExtent, kWindowExtent);
    dc.SetViewportExt(m_viewportExt);
    dc.SetViewportOrg(m_viewportOrg);
    // The clip in logical units, one unit wider for the rounding.
    CRect logicalClip(DPtoLP(CPoint(clip.left(), clip.top())),
                      DPtoLP(CPoint(clip.right() + 1, clip.bottom() + 1)));
    logicalClip.NormalizeRect();
    logicalClip.InflateRect(1, 1, 1, 1);

    // Drawn back to front: the sheet, then the grid, guides, elements, the selection's marks, and
    // the rubber band last.
    DrawSheet(dc);
    CGrid& grid = TheGrid();
    grid.DrawGrid(dc, CSize(SignWidth(), SignHeight()));
    // The guides are drawn across the logical area from the rulers' corner to the viewport's far
    // corner.
    CRect visible(DPtoLP(CPoint(RulerLeft(), RulerTop())),
                  DPtoLP(CPoint(viewport()->width(), viewport()->height())));
    visible.NormalizeRect();
    grid.DrawGuides(dc, visible);
    // An element that waits for the click placing it has no place yet: it
    // is not shown until it has one.
    const bool placing = m_pending && !IsDrawingMode(m_mode);
    // Elements are shown from the canvas's pictures of them while the
    // painter lays pictures pixel for pixel.
    if (painter.deviceTransform().type() <= QTransform::TxTranslate &&
        painter.device()->devicePixelRatio() == 1.0) {
        TheElementList().Draw(&dc, logicalClip, placing ? m_pending : nullptr,
                              [this, &dc, &logicalClip](CElement& element) {
                                  m_pictures.Draw(dc, element, logicalClip);
                              });
    } else {
        TheElementList().Draw(&dc, logicalClip, placing ? m_pending : nullptr);
    }
    m_selection.Draw(&dc);
    // The rubber band is a dotted grey outline with no fill, and both the pen and the brush are
    // put back afterwards.
    if (m_mode == MODE_RUBBER_BAND) {
        const CPen oldPen = dc.SelectPen(CPen(PS_DOT, 0, MakeRGB(128, 128, 128)));
        const CBrush oldBrush = dc.SelectBrush(CBrush::Null());
        dc.Rectangle(m_band);
        dc.SelectBrush(oldBrush);
        dc.SelectPen(oldPen);
    }
    m_faces = dc.TakeFaces();
}

// The sign's shape follows the stock: type 1 is drawn as an ellipse, a positive corner radius as a
// rounded rectangle whose corner size is twice the radius, and anything else as a plain rectangle.
// Without a stock it is a plain rectangle.
void CDesignView::DrawSheet(CDC& dc)
{
    const int w = SignWidth();
    const int h = SignHeight();
    const CPaperStock* stock = ThePaper().Current();
    const bool elliptic = stock && stock->type == 1;
    const int radius = stock ? stock->cornerRadius : 0;
    const int shadow = ShadowFor(w, h);
    auto shape = [&](const CRect& r) {
        if (elliptic)
            dc.Ellipse(r);
        else if (radius > 0)
            dc.RoundRect(r, CPoint(2 * radius, 2 * radius));
        else
            dc.Rectangle(r);
    };
    const CPen oldPen = dc.SelectPen(CPen(PS_SOLID, 1, MakeRGB(0, 0, 0)));
    const CBrush oldBrush = dc.SelectBrush(CBrush::Solid(MakeRGB(0, 0, 0)));
    // The shadow is the same shape in black, offset down and to the right by the shadow size, and
    // drawn first so that the face covers all but its offset edges.
    if (s_showShadow)
        shape(CRect(shadow, shadow, w + shadow, h + shadow));
    dc.SelectPen(CPen(PS_SOLID, 1, MakeRGB(255, 255, 255)));
    dc.SelectBrush(CBrush::Solid(MakeRGB(255, 255, 255)));
    shape(CRect(0, 0, w, h));
    // The stock's background picture lies on the sign's face.
    if (m_background)
        m_background->Draw(&dc, CRect(0, 0, w, h));
    // The outline is drawn again after the background picture, so that the picture never covers
    // the sign's edge.
    dc.SelectPen(CPen(PS_SOLID, 1, MakeRGB(0, 0, 0)));
    dc.SelectBrush(CBrush::Null());
    shape(CRect(0, 0, w, h));
    // The printable part of the sign, clipped to the sign's shape.
    if (stock && TheGrid().IsShowMargins()) {
        // The clip is saved so that the margins' clipping ends with RestoreDC.
        const int saved = dc.SaveDC();
        dc.IntersectClipRect(CRect(0, 0, w, h));
        if (QPainter* painter = dc.GetPainter()) {
            const CPoint a = LPtoDP(CPoint(0, 0));
            const CPoint b = LPtoDP(CPoint(w, h));
            // QRect's corners are inclusive, hence one pixel off the mapped bottom right.
            const QRect face(QPoint(a.x, a.y), QPoint(b.x - 1, b.y - 1));
            QRegion region(face);
            if (elliptic) {
                region = QRegion(face, QRegion::Ellipse);
            } else if (radius > 0) {
                const CSize r = LPtoDPSize(CSize(radius, radius));
                QPainterPath path;
                path.addRoundedRect(QRectF(face), r.cx, r.cy);
                // A rounded region is built through the path's fill polygon, since a region is
                // made from a rectangle, an ellipse or a polygon.
                region = QRegion(path.toFillPolygon().toPolygon());
            }
            painter->setClipRegion(region, Qt::IntersectClip);
        }
        dc.SelectPen(CPen(PS_DOT, 0, MakeRGB(0, 0, 0)));
        dc.SelectBrush(CBrush::Null());
        dc.Rectangle(ThePaper().GetPrintableRect());
        dc.RestoreDC(saved);
    }
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

// --- modes -----------------------------------------------------------------------

void CDesignView::SetMode(int mode)
{
    // Leaving the current mode.
    if (TakesCapture(m_mode))
        viewport()->releaseMouse();
    // An element still waiting to be placed or drawn when its tool is put
    // down (Escape, another tool) was never made: it leaves the sign, which
    // stays as it was. Only an armed tool going on to draw keeps it.
    if (m_pending && mode != m_mode && !(IsDrawingMode(mode) && mode == m_mode + 1)) {
        // The element is repainted away before it is deleted, so nothing of it is left on screen.
        m_pending->Invalidate(this, TRUE);
        TheElementList().RemoveAndDelete(m_pending);
        m_pending = nullptr;
        // So does the GS1 data made for it.
        if (m_pendingData) {
            // The GS1 variable made for the element leaves the data paths and the variable list
            // alike.
            if (CDataPathSeam* paths = App().dataPaths)
                paths->RemoveVariable(m_pendingData);
            TheVariableList().RemoveVariable(m_pendingData);
        }
    }
    // The pending data is forgotten on every switch, even one that keeps the pending element.
    m_pendingData = nullptr;
    // Entering the new one.
    if (ClearsSelectionOnEntry(mode))
        m_selection.DeselectAll();
    // The mouse is grabbed only while the viewport is visible.
    if (TakesCapture(mode) && viewport()->isVisible())
        viewport()->grabMouse();
    // Worked out before m_mode changes, so it compares the old mode with the new one.
    const bool dataEntryChanged = (mode == MODE_DATA_ENTRY) != (m_mode == MODE_DATA_ENTRY);
    m_mode = mode;
    // The rulers make way while data is entered, and come back as the
    // ruler switch says.
    if (dataEntryChanged && OwnsRulers()) {
        const int left = RulerLeft();
        const int top = RulerTop();
        const bool show = mode != MODE_DATA_ENTRY && TheGrid().IsShowRuler();
        for (int kind : {CRuler::HorizontalRuler, CRuler::VerticalRuler, CRuler::CornerBox}) {
            if (CRuler* ruler = TheGrid().GetRuler(kind))
                ruler->Show(!show);
        }
        // Passed the ruler sizes from before the switch, so the origin or the fit follows the
        // change.
        RulersChanged(left, top);
    }
    // InvalidateRect ignores everything during data entry, so leaving it repaints the whole
    // canvas.
    if (dataEntryChanged && mode != MODE_DATA_ENTRY)
        RepaintAll();
    // A guide drag shows a cursor across the guide; every other mode takes its cursor from
    // CursorFor with no handle.
    if (mode == MODE_GUIDE)
        viewport()->setCursor(m_guideOrientation == CGuide::Vertical ? Qt::SizeHorCursor
                                                                     : Qt::SizeVerCursor);
    else
        viewport()->setCursor(CursorFor(mode, HANDLE_NONE));
    // The tool buttons and menus follow the mode.
    if (m_frame)
        m_frame->updateActions();
}

void CDesignView::ArmTool(int mode, const char* className)
{
    // Going to select first discards any element a previous tool left pending.
    SetMode(MODE_SELECT);
    m_selection.DeselectAll();
    CElement* pending = nullptr;
    // Placing tools make their element now; drawing tools, passed no class name, make theirs on
    // the press. When the element cannot be made the view stays in select mode.
    if (className) {
        pending = TheElementList().CreateElement(QString::fromLatin1(className));
        if (!pending)
            return;
    }
    SetMode(mode);
    // Set only after SetMode, which would otherwise delete it as a pending element left behind by
    // the mode change.
    m_pending = pending;
}

void CDesignView::ArmBarcodeTool()
{
    SetMode(MODE_SELECT);
    // A symbology chosen in the preferences is placed without asking.
    int id = CBarcodePreferences::Current().type;
    BOOL native = App().general.nativePrint;
    if (!BarcodeClassName(id)) {
        CSelectBarcodeTypeDlg dialog(this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        id = dialog.SelectedId();
        native = dialog.NativePrint();
    }
    const char* className = BarcodeClassName(id);
    if (!className)
        return;
    // A GS1 DataBar is placed in the kind the user picks.
    int dataBarKind = -1;
    if (id == SYM_GS1_DATABAR) {
        CGS1DataBarTypeDlg kinds(this);
        if (kinds.exec() != QDialog::Accepted)
            return;
        dataBarKind = kinds.SelectedIndex();
    }
    ArmTool(MODE_BARCODE_PLACE, className);
    // Native printing is asked for only when it is wanted and the printer supports that symbology.
    if (m_pending)
        m_pending->m_nativePrint =
            native && ThePrinter().IsNativeBarcodeSupported(id) ? TRUE : FALSE;
    if (auto* dataBar = dynamic_cast<CGS1DataBar*>(m_pending); dataBar && dataBarKind >= 0)
        dataBar->SetDataBarType(dataBarKind);
    // A GS1 symbol takes its data from GS1 data made for it now: cancelled,
    // nothing is placed.
    auto* barcode = dynamic_cast<CBarcode*>(m_pending);
    if (barcode && (id == SYM_GS1_128 || id == SYM_GS1_DATAMATRIX || id == SYM_GS1_DATABAR)) {
        CVariableList& variables = TheVariableList();
        const QString base = barcode->m_name.isEmpty() ? QStringLiteral("GS1") : barcode->m_name;
        QString name = base;
        // The first free name: the barcode's name or "GS1", then the same with "_2", "_3" and so
        // on.
        for (int n = 2; variables.FindVariable(VARIABLE_GS1, name); ++n)
            name = QStringLiteral("%1_%2").arg(base).arg(n);
        auto* gs1 = dynamic_cast<CUccEanData*>(variables.CreateVariable(VARIABLE_GS1, name));
        const auto* dataBar = dynamic_cast<const CGS1DataBar*>(barcode);
        // Passed to the dialog: 1 for a DataBar of a kind other than Expanded, and -1 for any
        // other symbol.
        const int mode =
            dataBar && dataBar->GetDataBarType() != CGS1DataBar::kExpanded ? 1 : -1;
        if (!gs1 || !gs1->DoNewDialog(this, mode)) {
            if (gs1)
                variables.RemoveVariable(gs1);
            // Leaving the tool deletes the pending barcode, so a cancelled dialog places nothing.
            SetMode(MODE_SELECT);
            return;
        }
        if (CDataPathSeam* paths = App().dataPaths)
            paths->AddVariable(gs1);
        barcode->SetDataSource(SOURCE_GS1, gs1->GetName());
        // Kept so that putting the tool down before the click also removes the variable.
        m_pendingData = gs1;
    }
}

bool CDesignView::ChangeSymbology()
{
    // Works only on a primary barcode that is still in the element list.
    auto* old = dynamic_cast<CBarcode*>(m_selection.Primary());
    if (!old || !TheElementList().Contains(old))
        return false;
    // Elements that take their data from this barcode would lose their
    // source with it.
    CDataPathSeam* paths = App().dataPaths;
    if (paths && paths->GetDependentCount(old) > 0) {
        AppMessageBoxIdArgs(IDS_ELEMENT_IS_DATA_SOURCE, {old->m_name}, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (old->m_dataSource != SOURCE_FIXED) {
        AppMessageBoxId(IDS_SYMBOLOGY_CHANGE_NOT_PERMITTED);
        return false;
    }
    CSelectBarcodeTypeDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const int id = dialog.SelectedId();
    const char* className = BarcodeClassName(id);
    // The list is checked again because the dialog may outlast the element. Choosing the same
    // symbology changes nothing.
    if (!className || id == old->GetSymbologyId() || !TheElementList().Contains(old))
        return false;
    // The new element is made first: when it cannot be, the old one stays.
    // It stays out of the list until it takes the old one's place, so that
    // the place the step keeps for the old one counts only the sign's own
    // elements.
    CElementList& list = TheElementList();
    // Owned by the unique_ptr until it is put in the list, so every early return below deletes it.
    std::unique_ptr<CBarcode> made(
        dynamic_cast<CBarcode*>(list.CreateElement(QString::fromLatin1(className))));
    if (!made)
        return false;
    list.Remove(made.get());
    // A GS1 symbol takes its data from a GS1 data variable made for it now;
    // cancelling it leaves the old barcode as it was.
    CUccEanData* gs1 = nullptr;
    if (id == SYM_GS1_128 || id == SYM_GS1_DATAMATRIX || id == SYM_GS1_DATABAR) {
        CVariableList& variables = TheVariableList();
        const QString base = old->m_name.isEmpty() ? QStringLiteral("GS1") : old->m_name;
        QString variableName = base;
        // The same free-name search as ArmBarcodeTool, based on the old barcode's name.
        for (int n = 2; variables.FindVariable(VARIABLE_GS1, variableName); ++n)
            variableName = QStringLiteral("%1_%2").arg(base).arg(n);
        gs1 = dynamic_cast<CUccEanData*>(variables.CreateVariable(VARIABLE_GS1, variableName));
        const auto* dataBar = dynamic_cast<const CGS1DataBar*>(made.get());
        const int mode =
            dataBar && dataBar->GetDataBarType() != CGS1DataBar::kExpanded ? 1 : -1;
        if (!gs1 || !gs1->DoNewDialog(this, mode)) {
            if (gs1)
                variables.RemoveVariable(gs1);
            return false;
        }
    }
    // It keeps the old one's name, prompt, place, turn and data.
    const QString name = old->m_name;
    const QString prompt = old->m_prompt;
    const CPoint origin = old->m_origin;
    const int orientation = old->m_orientation;
    const QString sample = old->m_sampleData;
    const BOOL native = old->m_nativePrint;
    const BOOL notPrinted = old->m_notPrinted;
    // Deleting the old barcode and adding the new one are grouped as one undoable step.
    CUndoHistory& history = TheUndoHistory();
    history.Record(UNDO_GROUP_BEGIN, nullptr);
    history.Record(UNDO_DELETED, old);
    m_selection.DeselectAll();
    // The pane and the data paths let go of the old barcode before it is deleted.
    TellFrame(nullptr);
    if (paths)
        paths->RemoveElement(old);
    old->Invalidate(this, TRUE);
    // The new barcode takes the old one's place in the paint order.
    const CPaintPlace place = list.PlaceOf(old, CPaintPlace::Under);
    list.RemoveAndDelete(old);
    // The element is inserted at the old barcode's place, or at the end when that fails; when both
    // fail the unique_ptr still owns it and deletes it.
    if (!list.InsertAtPlace(place, made.get()) && !list.AddTail(made.get())) {
        // out of memory, and said so: the old one has gone
        history.Record(UNDO_GROUP_END, nullptr);
        return true;
    }
    CBarcode* barcode = made.release();

    barcode->m_name = name;
    barcode->m_prompt = prompt;
    barcode->m_nativePrint = native && ThePrinter().IsNativeBarcodeSupported(id) ? TRUE : FALSE;
    barcode->m_notPrinted = notPrinted;
    barcode->m_orientation = orientation;
    barcode->m_sampleData = sample;
    // The data starts as the old sample and is regenerated, then replaced with the GS1 variable's
    // data when there is one.
    barcode->m_data = sample;
    barcode->Regenerate();
    if (gs1) {
        barcode->m_dataSource = SOURCE_GS1;
        barcode->m_sourceName = gs1->GetName();
        barcode->m_sampleData = gs1->GetBarcodeData();
        barcode->m_data = barcode->m_sampleData;
        barcode->Regenerate();
        if (paths)
            paths->AddVariable(gs1);
    }
    // BeginCreate at the old origin puts the new barcode where the old one was.
    barcode->BeginCreate(this, origin.x, origin.y);
    if (paths)
        paths->AddElement(barcode);
    m_selection.AddElement(barcode);
    history.Record(UNDO_ADDED, barcode);
    history.Record(UNDO_GROUP_END, nullptr);
    return true;
}

bool CDesignView::RunPrimaryOperation(int id)
{
    CElement* element = m_selection.Primary();
    // Works only on a primary element still in the list, and only on the kind the command is for:
    // an OLE object for the object commands, a picture for the rest.
    if (!element || !TheElementList().Contains(element))
        return false;
    // Only the kind of element the command is for is recorded and asked.
    const bool object = id == ID_OBJECT_EDIT || id == ID_OBJECT_OPEN;
    if (object ? element->GetTypeCode() != TYPE_OLE : !dynamic_cast<CImage*>(element))
        return false;
    // The state before the change is recorded first, so the step can be undone.
    TheUndoHistory().Record(UNDO_CHANGED, element);
    BOOL changed = FALSE;
    switch (id) {
    case ID_PICTURE_RESAMPLE:
        changed = element->ResamplePicture(this);
        break;
    case ID_PICTURE_INVERT:
        changed = element->InvertPicture(this);
        break;
    case ID_PICTURE_GREYSCALE:
        changed = element->GreyscalePicture(this);
        break;
    case ID_OBJECT_EDIT:
        changed = element->EditObject();
        break;
    case ID_OBJECT_OPEN:
        changed = element->OpenObject();
        break;
    default:
        break;
    }
    // The element is repainted whether or not it changed; the pane is refreshed only when it did.
    element->Invalidate(this, TRUE);
    if (changed)
        RefreshPane();
    return changed != 0;
}

bool CDesignView::RotatePaper()
{
    CPrinter& printer = ThePrinter();
    // The page turns to the other orientation; when the printer refuses, the sign and the
    // selection stay as they were.
    const bool landscape = !printer.IsLandscape();
    if (!printer.SetOrientation(landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT))
        return false;
    m_selection.DeselectAll();
    // The elements are turned using the sign size after the turn, and their rectangles remade for
    // it.
    TheElementList().RotateAllForOrientation(this, landscape, SignWidth(), SignHeight());
    TheElementList().UpdateAllRects(this);
    // The pane shows the turned sign's size.
    TellFrame(nullptr);
    WholeSign();
    return true;
}

// An element dragged out to nothing: a line whose ends meet, a box or text frame with no width or
// no height, or for any other kind bounds that are not positive on both axes.
bool CDesignView::IsCreationEmpty(const CElement* element)
{
    if (const auto* line = dynamic_cast<const CLine*>(element))
        return line->m_start == line->m_end;
    if (const auto* box = dynamic_cast<const CBox*>(element)) {
        const CRect r = box->GetPointRect();
        return r.Width() == 0 || r.Height() == 0;
    }
    if (const auto* text = dynamic_cast<const CText*>(element))
        return text->m_formatRect.Width() == 0 || text->m_formatRect.Height() == 0;
    const CRect r = element->m_bounds;
    return r.Width() <= 0 || r.Height() <= 0;
}

void CDesignView::SetModified()
{
    // The document is marked modified, and the title and actions show it.
    if (m_document)
        m_document->SetModifiedFlag(true);
    if (m_frame) {
        m_frame->UpdateTitle();
        m_frame->updateActions();
    }
}

void CDesignView::TellFrame(CElement* element)
{
    // The frame's pane switches to the element, or to the sign when it is null, before the signal
    // and the action update.
    if (m_frame)
        m_frame->SwitchElementView(element);
    emit primaryChanged(element);
    if (m_frame)
        m_frame->updateActions();
}

void CDesignView::RefreshPane()
{
    emit paneRefreshRequested();
}

// --- mouse -------------------------------------------------------------------------

CPoint CDesignView::EventPoint(const QMouseEvent* event) const
{
    // The pointer in viewport pixels, mapped to logical units.
    const QPoint p = event->position().toPoint();
    return DPtoLP(CPoint(p.x(), p.y()));
}

void CDesignView::mousePressEvent(QMouseEvent* event)
{
    const CPoint p = EventPoint(event);
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // A name still being typed in the pane is taken first, as Enter takes
    // it; one refused (as the keyboard left its field, or now) keeps its
    // field, and the click does nothing.
    if (m_frame && (m_frame->HoldsRefusedTyping() || !m_frame->FinishTyping()))
        return;
    setFocus(Qt::MouseFocusReason);
    // The right button zooms out at the point with the magnifier and opens the context menu in
    // select mode; in every other mode it does nothing.
    if (event->button() == Qt::RightButton) {
        if (m_mode == MODE_MAGNIFIER)
            ZoomAt(p, false);
        else if (m_mode == MODE_SELECT)
            TrackContextMenu(p, event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;

    // The drawing tools whose element is made at the press.
    static const struct
    {
        int mode;
        const char* className;
    } creators[] = {
        {MODE_LINE, "CLine"},     {MODE_BOX, "CBox"},          {MODE_ELLIPSE, "CEllipse"},
        {MODE_TEXT_BOX, "CText"}, {MODE_ARC_TEXT, "CArcText"}, {MODE_TABLE, "CTable"},
    };
    for (const auto& creator : creators) {
        if (creator.mode != m_mode)
            continue;
        m_pending = TheElementList().CreateElement(QString::fromLatin1(creator.className));
        if (!m_pending)
            return;
        // A text box starts its frame at the press; every other drawing tool starts its element
        // there.
        if (m_mode == MODE_TEXT_BOX)
            static_cast<CText*>(m_pending)->BeginCreateFrame(this, p.x, p.y);
        else
            m_pending->BeginCreate(this, p.x, p.y);
        // Entering the armed mode plus one keeps the new pending element.
        SetMode(m_mode + 1);
        return;
    }

    switch (m_mode) {
    case MODE_MAGNIFIER:
        ZoomAt(p, true);
        return;
    case MODE_TEXT_PLACE:
    case MODE_PRICE_PLACE:
    case MODE_PICTURE_PLACE:
    case MODE_BARCODE_PLACE:
    case MODE_OBJECT_PLACE:
    case MODE_SYMBOL_PLACE: {
        // The view lets go of the pending element and the click places it.
        CElement* element = m_pending;
        m_pending = nullptr;
        m_pendingData = nullptr;
        if (!element)
            return;
        element->BeginCreate(this, p.x, p.y);
        // Its data path, when it has one from the start (GS1 data).
        if (CDataPathSeam* paths = App().dataPaths; paths && element->m_dataSource != SOURCE_FIXED)
            paths->AddElement(element);
        SetMode(MODE_SELECT);
        SetModified();
        m_selection.AddElement(element);
        // The placed element is selected and recorded as added.
        TheUndoHistory().Record(UNDO_ADDED, element);
        return;
    }
    case MODE_DATA_ENTRY:
    case MODE_GUIDE:
        return;
    default:
        break;
    }

    // A selection handle under the point takes precedence over every element.
    const int handle = m_selection.HitTestHandle(p.x, p.y, true);
    if (handle != HANDLE_NONE) {
        m_selection.BeginResize(p.x, p.y, handle);
        SetMode(MODE_RESIZE);
        viewport()->setCursor(CursorFor(MODE_RESIZE, handle));
        return;
    }
    const CElement* hit = m_selection.SelectAt(p.x, p.y, ctrl);
    // A click that misses every element and the selection's bounding rectangle deselects, then
    // picks up a guide under it, or else starts a rubber band one unit wide at the point.
    if (!hit && !m_selection.GetBoundingRect().PtInRect(p)) {
        m_selection.DeselectAll();
        const int orientation = TheGrid().PickGuide(this, p.x, p.y);
        if (orientation >= 0) {
            m_guideOrientation = orientation;
            SetMode(MODE_GUIDE);
            return;
        }
        m_bandAnchor = p;
        m_band = CRect(p.x, p.y, p.x + 1, p.y + 1);
        SetMode(MODE_RUBBER_BAND);
        return;
    }
    // A hit, or a click inside the selection's bounds, drags the selection.
    SetMode(MODE_MOVE);
    m_selection.BeginMove(p.x, p.y);
}

// Builds the command list for a context menu; 0 stands for a separator.
std::vector<int> CDesignView::ContextMenuCommands(int menuId, int typeCode)
{
    // A picture's menu carries its three picture commands before Properties.
    if (typeCode == TYPE_PICTURE && menuId == kElementContextMenu)
        return {ID_EDIT_DELETE,       ID_EDIT_ROTATE,
                ID_EDIT_DUPLICATE,    ID_BRING_TO_FRONT,
                ID_SEND_TO_BACK,      0,
                ID_PICTURE_RESAMPLE,  ID_PICTURE_INVERT,
                ID_PICTURE_GREYSCALE, 0,
                ID_ELEMENT_PROPERTIES};
    switch (menuId) {
    case kSignContextMenu:
        return {ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_PRINT, ID_SIGN_PROPERTIES};
    case 128: // texts
        return {ID_EDIT_DELETE,  ID_EDIT_ROTATE,        ID_EDIT_DUPLICATE, ID_BRING_TO_FRONT,
                ID_SEND_TO_BACK, 0,                     ID_SPELLING,       0,
                ID_ELEMENT_PROPERTIES};
    case 189: // barcodes
        return {ID_EDIT_DELETE,  ID_EDIT_ROTATE, ID_EDIT_DUPLICATE,  ID_BRING_TO_FRONT,
                ID_SEND_TO_BACK, 0,              ID_CHANGE_SYMBOLOGY, 0,
                ID_ELEMENT_PROPERTIES};
    default: // every other element, tables among them
        return {ID_EDIT_DELETE,  ID_EDIT_ROTATE, ID_EDIT_DUPLICATE, ID_BRING_TO_FRONT,
                ID_SEND_TO_BACK, 0,              ID_ELEMENT_PROPERTIES};
    }
}

void CDesignView::TrackContextMenu(CPoint logical, QPoint globalPos)
{
    if (!m_frame)
        return;
    CElement* element = m_selection.PickForContextMenu(logical.x, logical.y);
    const int menuId = element ? element->GetContextMenuId() : kSignContextMenu;
    // The actions are brought up to date now, so the menu shows the current enabled states.
    m_frame->UpdateActionsNow();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("menu%1").arg(menuId));
    // A command that has no action is left out.
    for (int id : ContextMenuCommands(menuId, element ? element->GetTypeCode() : TYPE_BASE)) {
        if (id == 0)
            menu.addSeparator();
        else if (QAction* action = m_frame->Action(id))
            menu.addAction(action);
    }
    menu.exec(globalPos);
}

void CDesignView::mouseMoveEvent(QMouseEvent* event)
{
    CPoint p = EventPoint(event);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (m_mode) {
    case MODE_SELECT: {
        // Cursor precedence: a handle's resize cursor; the move cursor over a selected element, or
        // over empty space inside the selection's bounds; a guide's cursor; and otherwise the
        // arrow.
        Qt::CursorShape shape = Qt::ArrowCursor;
        const int handle = m_selection.HitTestHandle(p.x, p.y, false);
        if (handle != HANDLE_NONE)
            shape = CursorFor(MODE_RESIZE, handle);
        else if (m_selection.HitTestSelected(p.x, p.y) ||
                 (!TheElementList().HitTest(p.x, p.y) && m_selection.GetBoundingRect().PtInRect(p)))
            shape = Qt::SizeAllCursor;
        else if (const int o = TheGrid().HitTestGuide(this, p.x, p.y); o >= 0)
            shape = o == CGuide::Vertical ? Qt::SizeHorCursor : Qt::SizeVerCursor;
        viewport()->setCursor(shape);
        break;
    }
    case MODE_GUIDE:
        TheGrid().MoveGuide(this, p.x, p.y);
        break;
    case MODE_MOVE:
        // The timer is restarted on each move, so OnDragTimer runs only once the pointer rests.
        // The returned point is the tracked one, which the status bar then shows.
        m_dragTimer.stop();
        p = m_selection.TrackMove(p.x, p.y);
        m_dragTimer.start();
        break;
    case MODE_RESIZE:
        m_dragTimer.stop();
        p = m_selection.TrackResize(p.x, p.y, shift);
        m_dragTimer.start();
        break;
    case MODE_RUBBER_BAND: {
        // The old band and then the new one are repainted; the new band spans from the anchor to
        // the pointer, normalised.
        InvalidateLogical(m_band);
        CRect band(m_bandAnchor.x, m_bandAnchor.y, p.x + 1, p.y + 1);
        band.NormalizeRect();
        band.right += 1;
        band.bottom += 1;
        m_band = band;
        InvalidateLogical(m_band);
        break;
    }
    default:
        // Any drawing mode drags its pending element out; Shift is passed to TrackCreate.
        if (IsDrawingMode(m_mode) && m_pending)
            m_pending->TrackCreate(this, p.x, p.y, shift);
        break;
    }
    if (m_frame)
        m_frame->SetStatusPosition(p.x, p.y);
    if (OwnsRulers()) {
        const QPoint d = event->position().toPoint();
        TheGrid().TrackPosition(d.x(), d.y());
    }
}

void CDesignView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click in a table shows the pane of the cell under it (with
    // Ctrl, of a nested table's cell).
    auto* table = dynamic_cast<CTable*>(m_selection.Primary());
    if (m_frame && m_frame->HoldsRefusedTyping())
        return;
    // Other buttons and modes, or a primary element that is not a table, get the base class's
    // handling.
    if (event->button() != Qt::LeftButton || m_mode != MODE_SELECT || !table) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    const unsigned flags = (event->modifiers() & Qt::ControlModifier) ? CTable::kControlKey : 0u;
    if (CElement* cell = table->SelectCellAt(this, flags, EventPoint(event)); cell && m_frame)
        m_frame->SwitchElementView(cell);
}

void CDesignView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const CPoint p = EventPoint(event);
    // A guide drop ends the guide drag, whichever ruler it lands on.
    if (m_mode == MODE_GUIDE) {
        // A guide dropped on its own ruler goes.
        EndGuideDrag(RulerKindAt(event->position().toPoint()));
        return;
    }
    if (IsDrawingMode(m_mode)) {
        CElement* element = m_pending;
        m_pending = nullptr;
        // An element dragged out to nothing is removed; any other is finished, selected and
        // recorded as added.
        if (element && IsCreationEmpty(element)) {
            element->Invalidate(this, TRUE);
            TheElementList().RemoveAndDelete(element);
        } else if (element) {
            element->EndCreate(this, 0);
            SetModified();
            m_selection.AddElement(element);
            TheUndoHistory().Record(UNDO_ADDED, element);
        }
    } else {
        switch (m_mode) {
        case MODE_MOVE: {
            m_dragTimer.stop();
            // One wait cursor while every element dropped is laid out where
            // it lands.
            std::optional<CWaitCursor> wait(std::in_place);
            // The wait cursor is handed on to KeepWaitCursorUntilPainted, so it stays until the
            // moved elements have been painted.
            m_selection.EndMove();
            SetModified();
            KeepWaitCursorUntilPainted(wait);
            break;
        }
        case MODE_RESIZE:
            m_dragTimer.stop();
            m_selection.EndResize();
            SetModified();
            break;
        case MODE_RUBBER_BAND:
            // The elements inside the band are selected and the band is wiped from the screen.
            m_selection.SelectInRect(m_band);
            InvalidateLogical(m_band);
            break;
        default:
            // Any other mode keeps its mode on release.
            return;
        }
    }
    (void)p;
    SetMode(MODE_SELECT);
    // A refit that was put off during the drag is done now.
    if (m_refitAfterDrag && m_zoomMode == ZOOM_WHOLE_SIGN)
        WholeSign();
}

void CDesignView::OnDragTimer()
{
    // Only a move or resize drag lays its elements out on the tick.
    if (m_mode == MODE_MOVE || m_mode == MODE_RESIZE) {
        // The elements follow the pointer under one wait cursor.
        CWaitCursor wait;
        m_selection.OnDragTimer();
    }
}

void CDesignView::keyPressEvent(QKeyEvent* event)
{
    // Escape puts down the armed tool, or the one drawing, and what it was
    // making.
    if (event->key() == Qt::Key_Escape &&
        (m_mode == MODE_MAGNIFIER || ClearsSelectionOnEntry(m_mode) || IsDrawingMode(m_mode))) {
        SetMode(MODE_SELECT);
        return;
    }
    // Only Escape is handled here in modes other than select; the base class gets every other key.
    if (m_mode != MODE_SELECT) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // A nudge moves by 1 logical unit, or by 10 with Shift.
    const int step = shift ? 10 : 1;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Backtab, or Tab with Shift, steps back; Ctrl is passed to SelectNext.
        m_selection.SelectNext(shift || event->key() == Qt::Key_Backtab,
                               event->modifiers() & Qt::ControlModifier);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (m_selection.IsEmpty())
            return;
        const int dx = event->key() == Qt::Key_Left    ? -step
                       : event->key() == Qt::Key_Right ? step
                                                       : 0;
        const int dy = event->key() == Qt::Key_Up ? -step : event->key() == Qt::Key_Down ? step : 0;
        m_selection.Nudge(dx, dy);
        RefreshPane();
        SetModified();
        return;
    }
    case Qt::Key_Delete:
        // Repaints and marks the sign modified only when something was deleted.
        if (m_selection.DeleteSelected()) {
            RepaintAll();
            SetModified();
        }
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
}

// Returning false keeps Tab within the canvas, where keyPressEvent steps through the elements.
bool CDesignView::focusNextPrevChild(bool)
{
    // Tab and Shift+Tab step through the elements, not the widgets.
    return false;
}

// The frame checks the select tool while the canvas has the focus, and unchecks it when the focus
// leaves.
void CDesignView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (m_frame)
        m_frame->RecheckSelectTool();
}

void CDesignView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    if (m_frame)
        m_frame->UncheckSelectTool();
}

// Help topic for the element under a point; any kind not listed, or no element at all, gives an
// empty name.
QString CDesignView::HelpTopicAt(CPoint logical)
{
    const CElement* element = TheElementList().HitTest(logical.x, logical.y);
    switch (element ? element->GetTypeCode() : TYPE_BASE) {
    case TYPE_LINE:
        return QStringLiteral("line");
    case TYPE_BOX:
        return QStringLiteral("box");
    case TYPE_ELLIPSE:
        return QStringLiteral("ellipse");
    case TYPE_TEXT:
        return QStringLiteral("text");
    case TYPE_PRICE:
        return QStringLiteral("price");
    case TYPE_PICTURE:
        return QStringLiteral("picture");
    case TYPE_BARCODE:
        return QStringLiteral("barcode");
    default:
        return QString(); // the first topic
    }
}

// --- commands ------------------------------------------------------------------------

namespace {

// The commands this view answers in the frame's command chain; HandlesCommand searches this list.
const int kCanvasCommands[] = {
    ID_TOOL_SELECT,       ID_TOOL_MAGNIFIER,      ID_TOOL_LINE,         ID_TOOL_BOX,
    ID_TOOL_ELLIPSE,      ID_TOOL_TEXT,           ID_TOOL_TEXT_BOX,     ID_EDIT_ROTATE,
    ID_EDIT_DELETE,       ID_EDIT_DUPLICATE,      ID_BRING_TO_FRONT,    ID_SEND_TO_BACK,
    ID_ALIGN_LEFT,        ID_ALIGN_RIGHT,         ID_ALIGN_TOP,         ID_ALIGN_BOTTOM,
    ID_ALIGN_VERT_CENTRE, ID_ALIGN_HORZ_CENTRE,   ID_CENTRE_HORIZONTAL, ID_CENTRE_VERTICAL,
    ID_SAME_WIDTH,        ID_SAME_HEIGHT,         ID_SAME_SIZE,         ID_SPACE_HORIZONTAL,
    ID_SPACE_VERTICAL,    ID_SAME_LINE_THICKNESS, ID_SAME_COLOURS,      ID_EDIT_CUT,
    ID_EDIT_COPY,         ID_EDIT_PASTE,          ID_EDIT_UNDO,         ID_EDIT_REDO,
    ID_VIEW_FULL_SIZE,    ID_VIEW_WHOLE_SIGN,     ID_VIEW_SHADOW,       ID_SHOW_SIGN_SETTINGS,
    ID_VIEW_GRID,         ID_VIEW_RULER,          ID_VIEW_MARGINS,      ID_LAYOUT_GUIDES,
    ID_OPTIONS_GRID,      ID_OPTIONS_RULER,       ID_OPTIONS_MARGINS,   ID_TOOL_BARCODE,
    ID_CHANGE_SYMBOLOGY,  ID_TOOL_PRICE,
    ID_TOOL_ARC_TEXT,     ID_TOOL_SYMBOL,
    ID_TOOL_PICTURE,      ID_TOOL_TABLE,
    ID_SAME_TYPEFACE,     ID_ELEMENT_PROPERTIES,  ID_PAPER_ROTATE,      ID_LOG_OFF,
    ID_PICTURE_RESAMPLE,  ID_PICTURE_INVERT,      ID_PICTURE_GREYSCALE, ID_OBJECT_EDIT,
    ID_OBJECT_OPEN,
};

// The steps that change every selected element, or every element a step of
// the history holds, without asking anything on the way.
const int kStepsOverElements[] = {
    ID_EDIT_DUPLICATE,    ID_EDIT_UNDO,         ID_EDIT_REDO,        ID_ALIGN_LEFT,
    ID_ALIGN_RIGHT,       ID_ALIGN_TOP,         ID_ALIGN_BOTTOM,     ID_ALIGN_VERT_CENTRE,
    ID_ALIGN_HORZ_CENTRE, ID_CENTRE_HORIZONTAL, ID_CENTRE_VERTICAL,  ID_SAME_WIDTH,
    ID_SAME_HEIGHT,       ID_SAME_SIZE,         ID_SPACE_HORIZONTAL, ID_SPACE_VERTICAL,
    ID_SAME_TYPEFACE,     ID_SAME_LINE_THICKNESS, ID_SAME_COLOURS,      ID_EDIT_PASTE,
    ID_EDIT_DELETE,
};

} // namespace

bool CDesignView::HandlesCommand(int id) const
{
    return std::find(std::begin(kCanvasCommands), std::end(kCanvasCommands), id) !=
           std::end(kCanvasCommands);
}

// Returns true for every command in the list, whether or not it changed anything.
bool CDesignView::OnCommand(int id)
{
    if (!HandlesCommand(id))
        return false;
    // Makes sure the selection has a primary element before any command acts on it.
    m_selection.EnsurePrimary();
    // One wait cursor for the whole step: the one each element puts up while
    // it is laid out again would go to the window system and back once for
    // every element.
    std::optional<CWaitCursor> wait;
    // Only the steps listed above put up a wait cursor.
    if (std::find(std::begin(kStepsOverElements), std::end(kStepsOverElements), id) !=
        std::end(kStepsOverElements))
        wait.emplace();
    const bool changed = RunCommand(id);
    // Copy never modifies the sign; any other command that reports a change does.
    if (changed && id != ID_EDIT_COPY)
        SetModified();
    if (m_frame)
        m_frame->updateActions();
    // The cursor is kept until the step's changes have been painted, or dropped with this scope.
    KeepWaitCursorUntilPainted(wait);
    return true;
}

// Returns true when the sign changed; the tool and view commands always return false.
bool CDesignView::RunCommand(int id)
{
    switch (id) {
    case ID_TOOL_SELECT:
        SetMode(MODE_SELECT);
        return false;
    case ID_TOOL_MAGNIFIER:
        SetMode(m_mode == MODE_MAGNIFIER ? MODE_SELECT : MODE_MAGNIFIER);
        return false;
    case ID_TOOL_LINE:
        ArmTool(MODE_LINE, nullptr);
        return false;
    case ID_TOOL_BOX:
        ArmTool(MODE_BOX, nullptr);
        return false;
    case ID_TOOL_ELLIPSE:
        ArmTool(MODE_ELLIPSE, nullptr);
        return false;
    case ID_TOOL_TEXT:
        ArmTool(MODE_TEXT_PLACE, "CText");
        return false;
    case ID_TOOL_TEXT_BOX:
        ArmTool(MODE_TEXT_BOX, nullptr);
        return false;
    case ID_TOOL_BARCODE:
        ArmBarcodeTool();
        return false;
    case ID_TOOL_ARC_TEXT:
        ArmTool(MODE_ARC_TEXT, nullptr);
        return false;
    case ID_TOOL_SYMBOL: {
        // The character is chosen first; a click then places it.
        CSymbolSelectDlg dialog(FillFaceList, this);
        // A cancelled dialog, or one with no character chosen, arms nothing.
        if (dialog.exec() != QDialog::Accepted || dialog.ResultText().isEmpty())
            return false;
        ArmTool(MODE_SYMBOL_PLACE, "CSymbol");
        if (auto* symbol = dynamic_cast<CSymbol*>(m_pending)) {
            const QString face = dialog.Font().GetFaceName();
            // The pending symbol takes the chosen face and character before it is placed.
            symbol->SetFace(nullptr, face, CLogFont::EnumerateFace(face));
            symbol->SetSampleData(nullptr, dialog.ResultText());
        }
        return false;
    }
    case ID_TOOL_TABLE:
        ArmTool(MODE_TABLE, nullptr);
        return false;
    case ID_TOOL_PRICE:
        ArmTool(MODE_PRICE_PLACE, "CPriceField");
        return false;
    case ID_TOOL_PICTURE: {
        // The picture is chosen first; a click then places it. One that
        // cannot be read (named by its message) puts the tool down again.
        const QString path = CImageSelect::Choose(this);
        if (path.isEmpty())
            return false;
        ArmTool(MODE_PICTURE_PLACE, "CImage");
        auto* picture = dynamic_cast<CImage*>(m_pending);
        // Going back to select deletes the pending picture when its file cannot be read.
        if (picture && !picture->LoadFile(nullptr, path))
            SetMode(MODE_SELECT);
        return false;
    }
    case ID_CHANGE_SYMBOLOGY: {
        const bool done = ChangeSymbology();
        RepaintAll();
        return done;
    }
    case ID_EDIT_ROTATE: {
        // Several elements turn about the point the user picks; a cancelled
        // choice leaves them, and the sign, as they were.
        int origin = 4;
        // A single element is turned with the fixed origin value 4, without the dialog.
        if (m_selection.GetCount() > 1) {
            CRotationOriginDlg dialog(this);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            origin = dialog.Origin();
        }
        const bool done = m_selection.Rotate(origin);
        RefreshPane();
        return done;
    }
    case ID_EDIT_DELETE: {
        const bool done = m_selection.DeleteSelected();
        RepaintAll();
        return done;
    }
    case ID_EDIT_DUPLICATE:
        return m_selection.Duplicate();
    case ID_BRING_TO_FRONT:
        return m_selection.BringToFront();
    case ID_SEND_TO_BACK:
        return m_selection.SendToBack();
    case ID_ALIGN_LEFT:
        return m_selection.Align(ALIGN_LEFT);
    case ID_ALIGN_RIGHT:
        return m_selection.Align(ALIGN_RIGHT);
    case ID_ALIGN_TOP:
        return m_selection.Align(ALIGN_TOP);
    case ID_ALIGN_BOTTOM:
        return m_selection.Align(ALIGN_BOTTOM);
    case ID_ALIGN_VERT_CENTRE:
        return m_selection.Align(ALIGN_VERT_CENTRE);
    case ID_ALIGN_HORZ_CENTRE:
        return m_selection.Align(ALIGN_HORZ_CENTRE);
    case ID_CENTRE_HORIZONTAL:
        return m_selection.CentreInSign(0);
    case ID_CENTRE_VERTICAL:
        return m_selection.CentreInSign(1);
    case ID_SAME_WIDTH:
        return m_selection.MakeSameSize(SAME_WIDTH);
    case ID_SAME_HEIGHT:
        return m_selection.MakeSameSize(SAME_HEIGHT);
    case ID_SAME_SIZE:
        return m_selection.MakeSameSize(SAME_BOTH);
    case ID_SPACE_HORIZONTAL:
        return m_selection.SpaceEvenly(0);
    case ID_SPACE_VERTICAL:
        return m_selection.SpaceEvenly(1);
    case ID_SAME_TYPEFACE:
        return m_selection.MatchTypeface();
    case ID_SAME_LINE_THICKNESS:
        return m_selection.MatchLineThickness();
    case ID_ELEMENT_PROPERTIES:
        AppMessageBoxId(IDS_PROPERTIES_ON_RIGHT, MB_OK | MB_ICONINFORMATION);
        return false;
    case ID_PICTURE_RESAMPLE:
    case ID_PICTURE_INVERT:
    case ID_PICTURE_GREYSCALE:
    case ID_OBJECT_EDIT:
    case ID_OBJECT_OPEN:
        return RunPrimaryOperation(id);
    case ID_PAPER_ROTATE:
        return RotatePaper();
    case ID_LOG_OFF:
        // Another user logs on; one who shuts down closes the program, with
        // the usual question about a modified sign.
        if (!CUserList::Current().LogOn(TRUE, this) && m_frame)
            QMetaObject::invokeMethod(m_frame, &QWidget::close, Qt::QueuedConnection);
        return false;
    case ID_SAME_COLOURS:
        return m_selection.MatchColours();
    case ID_EDIT_CUT: {
        const bool done = m_selection.Cut();
        RepaintAll();
        return done;
    }
    case ID_EDIT_COPY:
        m_selection.Copy();
        return false;
    case ID_EDIT_PASTE:
        return m_selection.Paste();
    case ID_EDIT_UNDO:
    case ID_EDIT_REDO: {
        // The pane lets go of its element before the elements change, and
        // shows the sign settings, which no step changes: it is built once.
        const bool told = !m_selection.IsEmpty();
        m_selection.DeselectAll();
        if (!told)
            TellFrame(nullptr);
        // Both undo and redo act through this view; the whole canvas is repainted afterwards.
        const BOOL done =
            id == ID_EDIT_UNDO ? TheUndoHistory().Undo(this) : TheUndoHistory().Redo(this);
        RepaintAll();
        return done != 0;
    }
    case ID_VIEW_FULL_SIZE:
        FullSize();
        return false;
    case ID_VIEW_WHOLE_SIGN:
        WholeSign();
        return false;
    case ID_VIEW_SHADOW:
        s_showShadow = !s_showShadow;
        // The shadow switch is stored in the shell settings as 1 or 0.
        CShellSettings::Current().shadow = s_showShadow ? 1 : 0;
        RepaintAll();
        return false;
    case ID_SHOW_SIGN_SETTINGS:
        m_selection.DeselectAll();
        TellFrame(nullptr);
        return false;
    case ID_VIEW_GRID:
        TheGrid().SetShowGrid(!TheGrid().IsShowGrid());
        RepaintAll();
        return false;
    case ID_VIEW_MARGINS:
        TheGrid().SetShowMargins(!TheGrid().IsShowMargins());
        RepaintAll();
        return false;
    case ID_VIEW_RULER: {
        const int left = RulerLeft();
        const int top = RulerTop();
        // Ruler sizes are read before the switch, so RulersChanged can shift the origin or fit the
        // sign again.
        TheGrid().SetShowRuler(!TheGrid().IsShowRuler());
        RulersChanged(left, top);
        return false;
    }
    case ID_LAYOUT_GUIDES:
    case ID_OPTIONS_GRID:
    case ID_OPTIONS_RULER:
    case ID_OPTIONS_MARGINS: {
        const int left = RulerLeft();
        const int top = RulerTop();
        const int units = TheGrid().GetUnits();
        // The guides command opens the sheet as the grid options do. A sheet that reports a change
        // lets the rulers move the origin.
        if (TheGrid().RunSettingsSheet(this, this, id == ID_LAYOUT_GUIDES ? ID_OPTIONS_GRID : id))
            RulersChanged(left, top);
        // A new display unit, as from the corner box: the panes are made
        // again in it.
        if (TheGrid().GetUnits() != units)
            RunCommand(ID_SHOW_SIGN_SETTINGS);
        RepaintAll();
        return false;
    }
    default:
        return false;
    }
}

void CDesignView::FillCommandState(CCommandState& state) const
{
    // Reports the tool mode, the selection and the view switches, so the frame can enable and
    // check its actions.
    state.toolMode = m_mode;
    state.selectedCount = m_selection.GetCount();
    const CElement* primary = m_selection.Primary();
    state.primaryType = primary ? primary->GetTypeCode() : -1;
    state.showShadow = s_showShadow;
    state.userTableConfigured = CUserList::Current().IsLogOnEnabled() != 0;
    const CGrid& grid = TheGrid();
    state.showGrid = grid.IsShowGrid();
    state.showRuler = grid.IsShowRuler();
    state.showMargins = grid.IsShowMargins();
    // Answered from the cached clipboard check, since the frame asks for it on every update.
    state.clipboardHasElements = ClipboardHasElements();
}
