/*
 * Draws the sign at reduced size in one of two ways: live, from the current sign, or from a
 * picture made once when a file is shown. RecalcScale finds the scale and the origin that centre
 * the sign and its shadow in the window. Render maps the sign's units onto the painter through a
 * CDC and draws the shadow, the white sheet, the clipped elements and the outline. ShowFile reads
 * the file into a context of its own and renders it into an image with m_picturing set. paintEvent
 * then either renders live or draws that image, as m_fileMode says.
 */
#include "SignPreviewWnd.h"

#include "AppContext.h"
#include "DC.h"
#include "DesignView.h"
#include "ElementList.h"
#include "Paper.h"
#include "ReadingHooks.h"
#include "Rounding.h"
#include "SignData.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The mapping's window extent in Render; the viewport extent is m_scale times it, so each sign
// unit becomes m_scale pixels.
constexpr int kExtent = 100000;
// The share of the window a sign may take.
constexpr double kShare = 0.95;
// A file's sign is drawn once, this many pixels on its longer side, and
// scaled to the window.
constexpr int kFilePicturePx = 900;
// Larger files are not read for a preview.
constexpr qint64 kMaxPreviewBytes = 64 * 1024 * 1024;
const QColor kBackground(0xc0, 0xc0, 0xc0);

} // namespace

CSignPreviewWnd::CSignPreviewWnd(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("signPreview"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The shadow starts as the design canvas has it now; later changes come only through
    // SetShadow.
    m_shadow = CDesignView::s_showShadow;
}

void CSignPreviewWnd::SetPosition(const QRect& rect)
{
    setGeometry(rect);
    RecalcScale(rect.size());
    update();
}

void CSignPreviewWnd::SetShadow(bool on)
{
    m_shadow = on;
    update();
}

void CSignPreviewWnd::RecalcScale(const QSize& size)
{
    CPaper& paper = ThePaper();
    const int w = paper.GetSignWidth();
    const int h = paper.GetSignHeight();
    const int shadow = m_shadow ? CDesignView::ShadowFor(w, h) : 0;
    // A sign without size cannot be fitted; a scale of 0 makes Render draw the background only.
    if (w <= 0 || h <= 0) {
        m_scale = 0;
        return;
    }
    if (m_picturing) {
        // A file's picture: the sign fills it; the window fits the picture.
        m_scale = std::min(double(size.width()) / (w + shadow), double(size.height()) / (h + shadow));
        m_origin = QPoint(0, 0);
        return;
    }
    // The sign takes at most 95 % of the window, at a whole percentage of
    // its true size from 10 to 1000.
    double pxPerMmX = 0;
    double pxPerMmY = 0;
    CDesignView::MeasureScreen(pxPerMmX, pxPerMmY);
    // The space is cut to whole millimetres. Example: 400 px at 4 px/mm gives 95 mm, so 950. A
    // sign 1900 wide without shadow gives 50 %, a viewport of 200, a scale of 0.2, a drawn width
    // of 380 and an x origin of 10.
    const int availableW = 10 * int(size.width() / pxPerMmX * kShare);
    const int availableH = 10 * int(size.height() / pxPerMmY * kShare);
    const int percent = std::clamp(std::min(int(double(availableW) / (w + shadow) * 100),
                                            int(double(availableH) / (h + shadow) * 100)),
                                   10, 1000);
    // Pixels for 1000 tenths of a millimetre, the mapping's window extent.
    const int viewport = RoundHalfUp(percent * pxPerMmX);
    m_scale = viewport / 1000.0;
    m_origin = QPoint((size.width() - RoundHalfUp(double(w + shadow) * viewport / 1000)) / 2,
                      (size.height() - RoundHalfUp(double(h + shadow) * viewport / 1000)) / 2);
}

void CSignPreviewWnd::Render(QPainter& painter, const QSize& size)
{
    painter.fillRect(QRect(QPoint(0, 0), size), kBackground);
    RecalcScale(size);
    const CPaperStock* stock = ThePaper().Current();
    if (!stock || !(m_scale > 0))
        return;
    const int w = ThePaper().GetSignWidth();
    const int h = ThePaper().GetSignHeight();
    CDC dc(&painter, true); // what the printer gets: no design-time marks
    dc.SetWindowExt(kExtent, kExtent);
    // At least 1, so a very small scale never gives a zero extent.
    const int extent = std::max(1, int(std::lround(m_scale * kExtent)));
    dc.SetViewportExt(extent, extent);
    dc.SetViewportOrg(m_origin.x(), m_origin.y());
    // A stock of type 1 is drawn as an ellipse; the others as a rectangle whose corner arcs have
    // twice the corner radius as their size.
    auto shape = [&](const CRect& r) {
        if (stock->type == 1)
            dc.Ellipse(r);
        else
            dc.RoundRect(r, CPoint(2 * stock->cornerRadius, 2 * stock->cornerRadius));
    };
    const CPen oldPen = dc.SelectPen(CPen(PS_SOLID, 0, MakeRGB(0, 0, 0)));
    const CBrush oldBrush = dc.SelectBrush(CBrush::Solid(MakeRGB(0, 0, 0)));
    // The black shadow is drawn first, offset down and right, so the white sheet covers the
    // overlap.
    if (m_shadow) {
        const int shadow = CDesignView::ShadowFor(w, h);
        shape(CRect(shadow, shadow, w + shadow, h + shadow));
    }
    dc.SelectBrush(CBrush::Solid(MakeRGB(255, 255, 255)));
    shape(CRect(0, 0, w, h));
    {
        // The clip is saved and restored so that the outline drawn afterwards is not clipped and
        // lies over the elements.
        const int saved = dc.SaveDC();
        dc.IntersectClipRect(CRect(0, 0, w, h));
        TheElementList().Draw(&dc, CRect(0, 0, w, h));
        dc.RestoreDC(saved);
    }
    dc.SelectBrush(CBrush::Null());
    shape(CRect(0, 0, w, h));
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

bool CSignPreviewWnd::ShowFile(const QString& path)
{
    m_fileMode = true;
    m_filePath = path;
    m_filePicture = QImage();
    const QFileInfo info(path);
    if (info.isFile() && info.size() <= kMaxPreviewBytes) {
        const CGeneralPreferences general = App().general;
        const CQuietSignReading quiet;
        // The file's sign lives in a context of its own, gone with the
        // preview's reading: the current sign is not touched.
        CAppContext context;
        // The context gets the general preferences copied before it existed.
        context.general = general;
        CSignData sign;
        if (sign.OnOpenDocument(info.absoluteFilePath())) {
            // Taken after the file is opened, so they describe the file's sign.
            const int w = ThePaper().GetSignWidth();
            const int h = ThePaper().GetSignHeight();
            if (w > 0 && h > 0) {
                // Example: a sign of 1900 by 950 gets a fit of 900/1900 and a picture of 900 by
                // 450.
                const double fit = double(kFilePicturePx) / std::max(w, h);
                const QSize pictureSize(std::max(1, int(w * fit)), std::max(1, int(h * fit)));
                QImage picture(pictureSize, QImage::Format_RGB32);
                QPainter painter(&picture);
                painter.setRenderHint(QPainter::Antialiasing);
                // Makes RecalcScale fill the picture instead of fitting at a whole percentage; it
                // is cleared so the window goes back to its own fit.
                m_picturing = true;
                Render(painter, pictureSize);
                m_picturing = false;
                painter.end();
                m_filePicture = picture;
            }
        }
        // The file's contents are dropped even when opening fails.
        sign.DeleteContents();
    }
    update();
    return !m_filePicture.isNull();
}

void CSignPreviewWnd::Clear()
{
    // File mode with no picture, so paintEvent draws only the background.
    m_fileMode = true;
    m_filePath.clear();
    m_filePicture = QImage();
    update();
}

void CSignPreviewWnd::ShowCurrentSign()
{
    m_fileMode = false;
    m_filePath.clear();
    m_filePicture = QImage();
    RecalcScale(size());
    update();
}

void CSignPreviewWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_fileMode) {
        Render(painter, size());
        return;
    }
    painter.fillRect(rect(), kBackground);
    if (m_filePicture.isNull())
        return;
    // The picture is scaled to 95 % of the window, keeping its proportions, and centred.
    const QSize fitted = m_filePicture.size().scaled(size() * kShare, Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                       fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_filePicture);
}

void CSignPreviewWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps Scale and SignOrigin current between paints.
    RecalcScale(size());
}
