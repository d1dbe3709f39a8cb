#include "ElementPictures.h"

#include "Element.h"

#include <QPainter>

#include <algorithm>

namespace {

// Whether nothing was painted on the picture's outermost pixels: what the
// drawing painted then lies wholly inside the picture.
bool ClearEdges(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    const auto clear = [&image](int x, int y) { return qAlpha(image.pixel(x, y)) == 0; };
    const auto* top = reinterpret_cast<const QRgb*>(image.constScanLine(0));
    const auto* bottom = reinterpret_cast<const QRgb*>(image.constScanLine(h - 1));
    for (int x = 0; x < w; ++x) {
        if (qAlpha(top[x]) != 0 || qAlpha(bottom[x]) != 0)
            return false;
    }
    for (int y = 1; y < h - 1; ++y) {
        if (!clear(0, y) || !clear(w - 1, y))
            return false;
    }
    return true;
}

// The smallest rectangle holding every pixel painted on the picture
// (empty when none was), and whether all its pixels are opaque.
QRect PaintedPart(const QImage& image, bool& opaque)
{
    int left = image.width();
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = 0;
        while (first < image.width() && qAlpha(line[first]) == 0)
            ++first;
        if (first == image.width())
            continue;
        int last = image.width() - 1;
        while (qAlpha(line[last]) == 0)
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        if (top < 0)
            top = y;
        bottom = y;
    }
    if (top < 0)
        return QRect();
    const QRect part(QPoint(left, top), QPoint(right, bottom));
    opaque = true;
    for (int y = part.top(); y <= part.bottom() && opaque; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = part.left(); x <= part.right(); ++x) {
            if (qAlpha(line[x]) != 255) {
                opaque = false;
                break;
            }
        }
    }
    return part;
}

} // namespace

void CElementPictures::Draw(CDC& dc, CElement& element, const CRect& clip)
{
    // An element being dragged, resized or filled in changes at every step
    // and is drawn as it is.
    constexpr DWORD kChanging = STATE_TRACKING | STATE_DATA_ENTRY | STATE_CURRENT_FIELD;
    if (!s_enabled || (element.m_state & kChanging) || m_drawnAsTheyAre.contains(&element)) {
        element.Draw(&dc, clip);
        return;
    }
    // The fingerprint takes the whole element, whatever part of it the
    // canvas paints, so that its picture serves every later paint.
    CRect whole = element.m_bounds;
    whole.NormalizeRect();
    whole.InflateRect(whole.Width() + 100, whole.Height() + 100, whole.Width() + 100,
                      whole.Height() + 100);

    const CDC::StateCopy before = dc.CopyState();
    dc.SetMarksLeftOut(true);
    dc.BeginFingerprint();
    element.Draw(&dc, whole);
    const CDC::Fingerprint content = dc.EndFingerprint();
    dc.SetMarksLeftOut(false);
    const int marks = dc.TakeMarksLeftOut();
    if (content.drawn && !content.fit) {
        // A few thousand are plenty for any sign.
        if (m_drawnAsTheyAre.size() >= 65536)
            m_drawnAsTheyAre.clear();
        m_drawnAsTheyAre.insert(&element);
    }
    Show(dc, element, content, before, clip, [&element](CDC& on, const CRect& area) {
        on.SetMarksLeftOut(true);
        element.Draw(&on, area);
        on.SetMarksLeftOut(false);
        on.TakeMarksLeftOut();
    });

    // Its marks, as often as it asked for them, drawn as they are: a few
    // rectangles, and the outlines from the device's own pictures of them.
    for (int i = 0; i < marks; ++i)
        element.DrawTracker(&dc);
}

template <typename DrawOn>
void CElementPictures::Show(CDC& dc, const CElement& element, const CDC::Fingerprint& print,
                            const CDC::StateCopy& before, const CRect& clip, const DrawOn& drawOn)
{
    if (!print.drawn)
        return;
    // Pictures laid at their own size are laid as quickly again.
    if (print.fit && print.laidPictures < print.calls) {
        const Picture* picture = m_pictures.object(Key{print.a, print.b});
        if (!picture)
            picture = Make(dc, element, print, before, drawOn);
        if (picture && !picture->direct) {
            ++s_shown;
            dc.DrawDevicePicture(picture->image,
                                 QPoint(print.origin.x, print.origin.y) + picture->offset);
            return;
        }
    }
    // Drawn as it is, from the state it began with.
    dc.TakeState(before, CPoint(0, 0));
    drawOn(dc, clip);
}

template <typename DrawOn>
const CElementPictures::Picture* CElementPictures::Make(CDC& dc, const CElement& element,
                                                        const CDC::Fingerprint& print,
                                                        const CDC::StateCopy& before,
                                                        const DrawOn& drawOn)
{
    CRect bounds = dc.LPtoDP(element.m_bounds);
    bounds.NormalizeRect();
    QRect area(bounds.left, bounds.top, bounds.Width(), bounds.Height());
    area.adjust(-kMargin, -kMargin, kMargin, kMargin);
    // The fingerprint's first point lies in the picture.
    area |= QRect(print.origin.x - kMargin, print.origin.y - kMargin, 2 * kMargin + 1,
                  2 * kMargin + 1);
    CRect everything = element.m_bounds;
    everything.NormalizeRect();
    everything.InflateRect(everything.Width() + 100, everything.Height() + 100,
                           everything.Width() + 100, everything.Height() + 100);
    // A drawing that reaches past its picture's edges gets a larger one,
    // once; one that reaches past that too is drawn as it is.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (qint64(area.width()) * area.height() > kMaxPicturePixels)
            break;
        QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            break;
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            CDC on(&painter);
            on.SetDeviceCaps(dc.GetDeviceDpiX(), dc.GetDeviceDpiY(),
                             CSize(image.width(), image.height()));
            on.GiveFaces(dc.TakeFaces());
            on.TakeState(before, CPoint(-area.left(), -area.top()));
            drawOn(on, everything);
            dc.GiveFaces(on.TakeFaces());
        }
        ++s_made;
        if (ClearEdges(image)) {
            // Kept as small as what was painted, and without its alpha
            // channel when it covers all of that: it is laid the quicker.
            bool opaque = false;
            const QRect part = PaintedPart(image, opaque);
            QImage kept = image.copy(part);
            if (opaque)
                kept = kept.convertToFormat(QImage::Format_RGB32);
            auto* picture = new Picture{kept, area.topLeft() + part.topLeft() -
                                                  QPoint(print.origin.x, print.origin.y)};
            const qsizetype cost = std::max<qsizetype>(1, kept.sizeInBytes());
            const Key key{print.a, print.b};
            return m_pictures.insert(key, picture, cost) ? m_pictures.object(key) : nullptr;
        }
        area.adjust(-(area.width() / 2 + 16), -(area.height() / 2 + 16), area.width() / 2 + 16,
                    area.height() / 2 + 16);
    }
    // Remembered as one to draw as it is.
    const Key key{print.a, print.b};
    m_pictures.insert(key, new Picture{QImage(), QPoint(), true}, 1);
    return m_pictures.object(key);
}
