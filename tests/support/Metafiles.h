// Small Windows metafiles written for the tests: placeable metafiles of a
// few records, built here record by record.
#pragma once

#include <QByteArray>

#include <algorithm>
#include <vector>

// The records of a metafile, then the whole file with its placeable header.
class CMetafileRecords
{
public:
    void Add(quint16 function, const std::vector<qint16>& params)
    {
        const quint32 size = 3 + quint32(params.size());
        m_longest = std::max(m_longest, size);
        m_records.append(reinterpret_cast<const char*>(&size), 4);
        m_records.append(reinterpret_cast<const char*>(&function), 2);
        for (qint16 p : params)
            m_records.append(reinterpret_cast<const char*>(&p), 2);
    }

    // The file: a frame of width x height units at so many units an inch,
    // then the records added, closed by the end record.
    QByteArray Placeable(quint16 width, quint16 height, quint16 inch)
    {
        Add(0x0000, {});
        QByteArray bytes;
        auto put16 = [&bytes](quint16 v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
        auto put32 = [&bytes](quint32 v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
        put32(0x9AC6CDD7);
        put16(0);
        for (quint16 v : {quint16(0), quint16(0), width, height})
            put16(v);
        put16(inch);
        put32(0);
        quint16 check = 0;
        for (int i = 0; i < 20; i += 2)
            check ^= quint16(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8));
        put16(check);
        put16(1);
        put16(9);
        put16(0x300);
        put32(quint32(18 + m_records.size()) / 2);
        put16(1);
        put32(m_longest);
        put16(0);
        return bytes + m_records;
    }

private:
    QByteArray m_records;
    quint32 m_longest = 0;
};

// A frame of width x height units at so many units an inch, a red solid
// brush, then the given number of rectangles each covering the whole frame.
inline QByteArray RectanglesMetafile(quint16 width, quint16 height, quint16 inch, int rectangles)
{
    CMetafileRecords records;
    records.Add(0x020B, {0, 0});                          // window origin
    records.Add(0x020C, {qint16(height), qint16(width)}); // window extent
    records.Add(0x02FC, {0, 0x00FF, 0, 0});               // a red solid brush
    records.Add(0x012D, {0});                             // selected
    for (int i = 0; i < rectangles; ++i)
        records.Add(0x041B, {qint16(height), qint16(width), 0, 0}); // the rectangle
    return records.Placeable(width, height, inch);
}

// A small metafile that takes long to draw: one wide pen, then one line of
// seven thousand points that zigzags across a square of so many inches. The
// file is 28 kilobytes and holds four records, yet every stroke of the line
// covers the square's width at the pen's width.
inline QByteArray SlowMetafile(int inches)
{
    const qint16 side = qint16(std::clamp(inches, 1, 20) * 1440);
    CMetafileRecords records;
    records.Add(0x020B, {0, 0});                  // window origin
    records.Add(0x020C, {side, side});            // window extent
    records.Add(0x02FA, {0, side, 0, 0x00FF, 0}); // a red pen as wide as the square
    records.Add(0x012D, {0});                     // selected
    constexpr int kPoints = 7000;
    std::vector<qint16> line{kPoints};
    for (int i = 0; i < kPoints; ++i) {
        line.push_back(i % 2 ? side : 0);
        line.push_back(qint16((i * 7) % side));
    }
    records.Add(0x0325, line); // the polyline
    return records.Placeable(quint16(side), quint16(side), 1440);
}
