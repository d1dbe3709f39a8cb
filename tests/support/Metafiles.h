// A small Windows metafile that takes long to draw: one wide pen, then one
// line of seven thousand points that zigzags across a square of so many
// inches. The file is 28 kilobytes and holds four records, yet every stroke
// of the line covers the square's width at the pen's width.
#pragma once

#include <QByteArray>

#include <algorithm>
#include <initializer_list>
#include <vector>

inline QByteArray SlowMetafile(int inches)
{
    const qint16 side = qint16(std::clamp(inches, 1, 20) * 1440);
    QByteArray records;
    quint32 longest = 0;
    auto record = [&](quint16 function, const std::vector<qint16>& params) {
        const quint32 size = 3 + quint32(params.size());
        longest = std::max(longest, size);
        records.append(reinterpret_cast<const char*>(&size), 4);
        records.append(reinterpret_cast<const char*>(&function), 2);
        for (qint16 p : params)
            records.append(reinterpret_cast<const char*>(&p), 2);
    };
    record(0x020B, {0, 0});                      // window origin
    record(0x020C, {side, side});                // window extent
    record(0x02FA, {0, side, 0, 0x00FF, 0});     // a red pen as wide as the square
    record(0x012D, {0});                         // selected
    constexpr int kPoints = 7000;
    std::vector<qint16> line{kPoints};
    for (int i = 0; i < kPoints; ++i) {
        line.push_back(i % 2 ? side : 0);
        line.push_back(qint16((i * 7) % side));
    }
    record(0x0325, line); // the polyline
    record(0x0000, {});
    QByteArray bytes;
    auto put16 = [&bytes](quint16 v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
    auto put32 = [&bytes](quint32 v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    put32(0x9AC6CDD7);
    put16(0);
    for (quint16 v : {quint16(0), quint16(0), quint16(side), quint16(side)})
        put16(v);
    put16(1440);
    put32(0);
    quint16 check = 0;
    for (int i = 0; i < 20; i += 2)
        check ^= quint16(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8));
    put16(check);
    put16(1);
    put16(9);
    put16(0x300);
    put32(quint32(18 + records.size()) / 2);
    put16(1);
    put32(longest);
    put16(0);
    return bytes + records;
}
