// What the zip package tests share: a folder with a sign that uses a picture
// and a CSV file, packages written entry by entry (also ones no honest
// program writes), and the names a package holds.
#pragma once

#include "DatabaseLink.h"
#include "ElementList.h"
#include "Image.h"
#include "SignData.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>
#include <zip.h>

// The records of the CSV file.
inline QStringList ZipFixtureNames()
{
    return {QStringLiteral("Apples"), QStringLiteral("Pears"), QStringLiteral("Plums")};
}

// A folder holding art/logo.png (a red picture) and data/stock.csv; signs
// written into signs/ use both.
class CZipFixture
{
public:
    explicit CZipFixture(const QString& folder) : m_folder(folder)
    {
        QDir().mkpath(folder + "/art");
        QDir().mkpath(folder + "/data");
        QDir().mkpath(folder + "/signs");
        QImage picture(240, 120, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(folder + "/art/logo.png");
        QFile csv(folder + "/data/stock.csv");
        if (csv.open(QIODevice::WriteOnly)) {
            QByteArray bytes = "Name,Code\r\n";
            int code = 1;
            for (const QString& name : ZipFixtureNames())
                bytes += name.toLatin1() + ",C" + QByteArray::number(code++) + "\r\n";
            csv.write(bytes);
        }
    }

    QString Folder() const { return m_folder; }

    // Puts the picture and the link into the current sign (at 10 mm, 40 mm
    // wide) without saving it.
    bool FillSign() const
    {
        auto* image = static_cast<CImage*>(TheElementList().CreateElement("CImage"));
        if (!image || !image->LoadFile(nullptr, m_folder + "/art/logo.png"))
            return false;
        image->BeginCreate(nullptr, 100, 100);
        CDatabaseLink& link = TheDatabaseLink();
        link.SetDatabaseType(kDatabaseTypeText);
        link.m_textHeader = TRUE;
        if (!link.Connect(m_folder + "/data/stock.csv", TRUE))
            return false;
        link.m_linkKind = 0;
        return link.OpenTable(QStringLiteral("stock#csv"));
    }

    // Writes such a sign as signs/<name>; its full path, or empty.
    QString WriteSign(const QString& name) const
    {
        CSignData document;
        document.DeleteContents();
        const QString path = m_folder + "/signs/" + name;
        const bool written = FillSign() && document.OnSaveDocument(path);
        document.DeleteContents();
        return written ? path : QString();
    }

private:
    QString m_folder;
};

// A package written entry by entry: links and names twice included.
class CHostilePackage
{
public:
    void Add(const std::string& name, const std::string& content) { Put(name, content, false); }
    void AddLink(const std::string& name, const std::string& target) { Put(name, target, true); }

    bool Write(const QString& path) const
    {
        QFile::remove(path);
        int error = 0;
        zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE, &error);
        if (!archive)
            return false;
        for (const Entry& entry : m_entries) {
            zip_source_t* source =
                zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
            const zip_int64_t index = zip_file_add(archive, entry.stored.c_str(), source, 0);
            if (index < 0) {
                zip_source_free(source);
                zip_discard(archive);
                return false;
            }
            if (entry.link)
                zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                                 zip_uint32_t(S_IFLNK | 0777) << 16);
        }
        if (zip_close(archive) != 0) {
            zip_discard(archive);
            return false;
        }
        // libzip refuses a name twice: the stand-ins become the real names.
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            return false;
        QByteArray bytes = file.readAll();
        for (const Entry& entry : m_entries)
            if (entry.stored != entry.name)
                bytes.replace(QByteArray::fromStdString(entry.stored),
                              QByteArray::fromStdString(entry.name));
        file.seek(0);
        return file.write(bytes) == bytes.size();
    }

private:
    struct Entry
    {
        std::string name, stored, content;
        bool link;
    };

    void Put(const std::string& name, const std::string& content, bool link)
    {
        std::string stored = name;
        for (const Entry& entry : m_entries)
            if (entry.name == name)
                stored.back() = char('#' + m_entries.size() % 10);
        m_entries.push_back({name, stored, content, link});
    }

    std::vector<Entry> m_entries;
};

// Writes a package of one file, name, that is size zero bytes, deflated as
// tightly as deflate goes: a few hundred kilobytes for hundreds of
// megabytes. The zeros are made as they are packed, never held whole.
inline bool WriteZerosPackage(const QString& path, const char* name, qint64 size)
{
    struct Zeros
    {
        qint64 size;
        qint64 given = 0;
    };
    const zip_source_callback give = [](void* state, void* data, zip_uint64_t length,
                                        zip_source_cmd_t command) -> zip_int64_t {
        auto* zeros = static_cast<Zeros*>(state);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            zeros->given = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            const zip_int64_t n =
                std::min<zip_int64_t>(zip_int64_t(length), zeros->size - zeros->given);
            std::memset(data, 0, size_t(n));
            zeros->given += n;
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            stat->size = zip_uint64_t(zeros->size);
            stat->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            std::memset(data, 0, 2 * sizeof(int));
            return 2 * sizeof(int);
        case ZIP_SOURCE_FREE:
            delete zeros;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            return -1;
        }
    };
    QFile::remove(path);
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE, &error);
    if (!archive)
        return false;
    zip_source_t* source = zip_source_function(archive, give, new Zeros{size});
    const zip_int64_t index = source ? zip_file_add(archive, name, source, 0) : -1;
    if (index < 0 || zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) != 0) {
        if (source && index < 0)
            zip_source_free(source);
        zip_discard(archive);
        return false;
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    return true;
}

// The package's bytes with the unpacked size of the file of that name, in its
// local header and in the central directory, made to say size: what a
// package may claim whatever it holds.
inline QByteArray WithClaimedSize(QByteArray bytes, const QByteArray& name, quint32 size)
{
    const auto u16 = [&bytes](qsizetype at) {
        return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8);
    };
    const auto u32 = [&](qsizetype at) { return quint32(u16(at) | quint32(u16(at + 2)) << 16); };
    const auto put32 = [&bytes](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0;
         at = bytes.indexOf("PK\x01\x02", at + 4)) {
        if (bytes.mid(at + 46, u16(at + 28)) != name)
            continue;
        put32(at + 24, size);
        put32(qsizetype(u32(at + 42)) + 22, size);
    }
    return bytes;
}

// The names in a package, in order; empty when it cannot be read.
inline QStringList PackageNames(const QString& path)
{
    QStringList names;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return names;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
    zip_close(archive);
    return names;
}
