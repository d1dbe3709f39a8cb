// The bars of a printed barcode read back: the runs of ink and paper across
// a symbol on a page image, and the same across the symbol's own bitmap, so
// that a test can say the page carries the bitmap's bars dot for dot.
#pragma once

#include "Barcode.h"

#include <QImage>

#include <vector>

// The runs of one colour (0 black, 1 white) along a line of pixels, from
// the first black pixel to the last; grey pixels are counted apart.
struct Scan
{
    std::vector<int> runs;
    int grey = 0;
};

template <typename Pixel> Scan ScanLine(int length, Pixel pixel)
{
    Scan scan;
    int first = 0;
    while (first < length && pixel(first) != 0)
        ++first;
    int last = length - 1;
    while (last >= first && pixel(last) != 0)
        --last;
    int colour = -1;
    for (int i = first; i <= last; ++i) {
        const int p = pixel(i);
        if (p != 0 && p != 255)
            ++scan.grey;
        const int c = p < 128 ? 0 : 1;
        if (c == colour) {
            ++scan.runs.back();
        } else {
            scan.runs.push_back(1);
            colour = c;
        }
    }
    return scan;
}

// The bars across the middle of a barcode's bar rectangle on a rendered
// page: along a row for upright symbols, down a column for turned ones.
inline Scan ScanPage(const QImage& page, const CBarcode& barcode, int dpi)
{
    const CRect r = barcode.m_barRect;
    const double px = dpi / 254.0;
    const bool upright = barcode.m_orientation == 0 || barcode.m_orientation == 180;
    const int from = int((upright ? r.left - 10 : r.top - 10) * px);
    const int to = int((upright ? r.right + 10 : r.bottom + 10) * px);
    const int across = int((upright ? (r.top + r.bottom) / 2 : (r.left + r.right) / 2) * px);
    return ScanLine(to - from, [&](int i) {
        const int x = upright ? from + i : across;
        const int y = upright ? across : from + i;
        if (!page.rect().contains(x, y))
            return 255;
        return int(page.constScanLine(y)[x]);
    });
}

// The same across the symbol bitmap itself, each pixel taken scale times.
inline Scan ScanBitmap(const CBarcode& barcode, int scale)
{
    const QImage& bits = barcode.m_bitmap;
    const bool upright = barcode.m_orientation == 0 || barcode.m_orientation == 180;
    const int length = upright ? bits.width() : bits.height();
    const int across = upright ? bits.height() / 2 : bits.width() / 2;
    Scan scan = ScanLine(length, [&](int i) {
        return bits.pixelIndex(upright ? i : across, upright ? across : i) == 1 ? 0 : 255;
    });
    for (int& run : scan.runs)
        run *= scale;
    return scan;
}
