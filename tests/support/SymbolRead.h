// A symbol on a printed page read back as a scanner reads it (ZXing): the
// part of the page image over an area of the sign. For the test programs
// that link ZXing.
#pragma once

#include "Types.h"

#include <QImage>
#include <QRect>
#include <QString>

#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8
#endif
#include <ZXing/ReadBarcode.h>

// What a scanner reads of a symbol of that format within the area (tenths of
// a millimetre from the page's corner) of a page rendered at dpi dots an
// inch; empty when it reads none.
inline QString ReadSymbolIn(const QImage& page, const CRect& area, int dpi,
                            ZXing::BarcodeFormat format = ZXing::BarcodeFormat::Code128)
{
    const double px = dpi / 254.0;
    const QRect pixels(QPoint(int(area.left * px), int(area.top * px)),
                       QPoint(int(area.right * px), int(area.bottom * px)));
    const QImage cell =
        page.copy(pixels.intersected(page.rect())).convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView image(cell.constBits(), cell.width(), cell.height(),
                                 ZXing::ImageFormat::Lum, int(cell.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    const ZXing::Result result = ZXing::ReadBarcode(image, hints);
    return result.isValid() ? QString::fromStdString(result.text()) : QString();
}
