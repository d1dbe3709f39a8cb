/*
 * Serializes numbers, geometry, strings, string maps and object graphs to and from one byte
 * buffer, in either store or load mode. A storing archive appends to a QByteArray (the caller's,
 * or its own that Flush and the destructor write out to a QIODevice). A loading archive reads the
 * device's whole content into its own buffer at construction. Every read first checks the bytes
 * left and throws CArchiveException rather than running past the end. Classes and objects draw
 * from one shared index sequence through NextIndex: storing keeps a pointer-to-index map, loading
 * keeps an array whose slot 0 stands for null, so back references written once can be resolved on
 * load. CStringMap keeps its pairs in insertion order with a hash from key to position.
 */
#include "Archive.h"

#include "Codec1252.h"

#include <QIODevice>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Tags of the object stream: word 0 is a null object, 0xFFFF introduces a new class, the 0x8000
// bit marks a class reference, and 0x7FFF is the escape for an index too large for 15 bits,
// followed by a DWORD.
constexpr WORD kNullTag = 0;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
constexpr WORD kBigObjectTag = 0x7FFF;
constexpr DWORD kBigClassTag = 0x80000000;
constexpr DWORD kMaxMapCount = 0x3FFFFFFE;
constexpr WORD kMaxClassNameLength = 64;

[[noreturn]] void Fail(CArchiveException::Cause cause, const char* what)
{
    throw CArchiveException(cause, what);
}

// A string's length prefix: a BYTE below 255, else 0xFF and a WORD below
// 0xFFFE, else 0xFF, 0xFFFF and a DWORD.
void WriteLength(CArchive& ar, std::uint64_t length)
{
    // Worked example: length 300 gives FF then WORD 300; 70000 gives FF, FFFF, then the DWORD. The
    // WORD form stops below 0xFFFE, so FF FE FF never starts a single-byte string.
    if (length < 255) {
        ar << BYTE(length);
    } else if (length < 0xFFFE) {
        ar << BYTE(0xFF) << WORD(length);
    } else {
        ar << BYTE(0xFF) << WORD(0xFFFF) << DWORD(length);
    }
}

// Mirrors WriteLength; a WORD of 0xFFFE is returned as it stands, since only ReadString treats
// that prefix as the wide marker.
DWORD ReadLength(CArchive& ar)
{
    DWORD length = ar.ReadByte();
    if (length == 0xFF) {
        length = ar.ReadWord();
        if (length == 0xFFFF)
            length = ar.ReadDWord();
    }
    return length;
}

} // namespace

// ---------------------------------------------------------------------------

bool CStringMap::Lookup(const QString& key, QString& value) const
{
    // A missing key returns false and leaves value untouched.
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd())
        return false;
    value = m_pairs[*it].second;
    return true;
}

void CStringMap::SetAt(const QString& key, const QString& value)
{
    // An existing key keeps its place and only its value is replaced; a new key is appended, so
    // Pairs() stays in insertion order.
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd()) {
        m_pairs[*it].second = value;
        return;
    }
    m_index.insert(key, m_pairs.size());
    m_pairs.emplace_back(key, value);
}

bool CStringMap::RemoveKey(const QString& key)
{
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd())
        return false;
    // Erasing shifts every later pair down by one, so each stored position above the removed one
    // is decremented to stay in step with m_pairs.
    const std::size_t place = *it;
    m_index.erase(it);
    m_pairs.erase(m_pairs.begin() + std::ptrdiff_t(place));
    for (auto& later : m_index)
        if (later > place)
            --later;
    return true;
}

// ---------------------------------------------------------------------------

CArchive::CArchive(QByteArray* buffer, Mode mode) : m_mode(mode), m_buffer(buffer)
{
    // Slot 0 is a placeholder so that index 0 can mean a null object.
    m_loadArray.push_back({});
}

CArchive::CArchive(QIODevice* device, Mode mode)
    : m_mode(mode), m_buffer(&m_ownBuffer), m_device(device)
{
    m_loadArray.push_back({});
    // The device is read whole here; later reads touch only the buffer.
    if (mode == load)
        m_ownBuffer = device->readAll();
}

CArchive::~CArchive()
{
    // Any unflushed tail is written with its result ignored.
    if (m_mode == store && m_device) {
        // A destructor must not throw; a caller that cares calls Flush first.
        if (m_flushed < m_buffer->size())
            m_device->write(m_buffer->constData() + m_flushed, m_buffer->size() - m_flushed);
    }
}

void CArchive::Flush()
{
    if (m_mode != store || !m_device)
        return;
    // m_flushed marks what has already reached the device, so repeated Flush calls write only new
    // bytes; a short write throws without advancing it.
    const qsizetype pending = m_buffer->size() - m_flushed;
    if (pending > 0) {
        if (m_device->write(m_buffer->constData() + m_flushed, pending) != pending)
            Fail(CArchiveException::writeFailed, "archive: write failed");
        m_flushed = m_buffer->size();
    }
}

qsizetype CArchive::BytesRemaining() const
{
    return m_mode == load ? m_buffer->size() - m_pos : 0;
}

void CArchive::EnsureRemaining(qsizetype bytes) const
{
    // Negative sizes are rejected as well as sizes past the end.
    if (bytes < 0 || BytesRemaining() < bytes)
        Fail(CArchiveException::endOfFile, "archive: unexpected end of file");
}

QByteArrayView CArchive::PeekRemaining() const
{
    if (m_mode != load)
        return {};
    return QByteArrayView(m_buffer->constData() + m_pos, m_buffer->size() - m_pos);
}

void CArchive::Skip(qsizetype bytes)
{
    EnsureRemaining(bytes);
    m_pos += bytes;
}

const CRuntimeClass* CArchive::LoadedClass(DWORD index) const
{
    // Index 0, indices out of range and slots holding objects rather than classes all give null.
    if (m_mode != load || index == 0 || index >= m_loadArray.size())
        return nullptr;
    return m_loadArray[index].cls;
}

void CArchive::Write(const void* data, qsizetype size)
{
    if (m_mode != store)
        Fail(CArchiveException::generic, "archive: write to a loading archive");
    m_buffer->append(static_cast<const char*>(data), size);
}

void CArchive::Read(void* data, qsizetype size)
{
    if (m_mode != load)
        Fail(CArchiveException::generic, "archive: read from a storing archive");
    EnsureRemaining(size);
    std::memcpy(data, m_buffer->constData() + m_pos, static_cast<std::size_t>(size));
    m_pos += size;
}

QByteArray CArchive::ReadBytes(qsizetype size)
{
    EnsureRemaining(size);
    QByteArray bytes(m_buffer->constData() + m_pos, size);
    m_pos += size;
    return bytes;
}

// The float's bit pattern is written through WriteLE, and the read below restores it bit for bit.
CArchive& CArchive::operator<<(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return WriteLE(bits);
}

CArchive& CArchive::operator<<(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return WriteLE(bits);
}

CArchive& CArchive::operator>>(float& v)
{
    std::uint32_t bits;
    ReadLE(bits);
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

CArchive& CArchive::operator>>(double& v)
{
    std::uint64_t bits;
    ReadLE(bits);
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

// Fields go in left, top, right, bottom order; the matching read must use the same order.
CArchive& CArchive::operator<<(const CRect& r)
{
    return *this << r.left << r.top << r.right << r.bottom;
}

CArchive& CArchive::operator<<(const CPoint& p)
{
    return *this << p.x << p.y;
}

CArchive& CArchive::operator<<(const CSize& s)
{
    return *this << s.cx << s.cy;
}

CArchive& CArchive::operator>>(CRect& r)
{
    return *this >> r.left >> r.top >> r.right >> r.bottom;
}

CArchive& CArchive::operator>>(CPoint& p)
{
    return *this >> p.x >> p.y;
}

CArchive& CArchive::operator>>(CSize& s)
{
    return *this >> s.cx >> s.cy;
}

DWORD CArchive::ReadDWord()
{
    DWORD v;
    ReadLE(v);
    return v;
}

int CArchive::ReadInt()
{
    int v;
    ReadLE(v);
    return v;
}

WORD CArchive::ReadWord()
{
    WORD v;
    ReadLE(v);
    return v;
}

BYTE CArchive::ReadByte()
{
    BYTE v;
    ReadLE(v);
    return v;
}

// --- strings ---------------------------------------------------------------

void CArchive::WriteRawString(const QByteArray& bytes)
{
    WriteLength(*this, static_cast<std::uint64_t>(bytes.size()));
    Write(bytes.constData(), bytes.size());
}

void CArchive::WriteString(const QString& s)
{
    const QByteArray bytes = ToWindows1252(s);
    // A '?' in the converted bytes may stand for a character Windows-1252 lacks, so only then is
    // the text checked; a text without such characters keeps the single-byte form even if it has a
    // real '?'.
    if (!bytes.contains('?') || CharactersWindows1252Lacks(s).isEmpty()) {
        WriteRawString(bytes);
        return;
    }
    // A text Windows-1252 cannot hold: the marker FF FE FF, the length in
    // UTF-16 code units, then the code units.
    *this << BYTE(0xFF) << WORD(0xFFFE);
    // The length counts UTF-16 code units, so a character outside the basic plane counts two.
    WriteLength(*this, static_cast<std::uint64_t>(s.size()));
    for (QChar c : s)
        *this << WORD(c.unicode());
}

QByteArray CArchive::ReadRawString()
{
    const DWORD length = ReadLength(*this);
    EnsureRemaining(length);
    return ReadBytes(length);
}

QString CArchive::ReadString()
{
    // A wide string carries the marker FF FE FF before its own length in
    // code units; the single-byte form never has a length word of 0xFFFE.
    if (BytesRemaining() >= 3 && static_cast<BYTE>(m_buffer->at(m_pos)) == 0xFF &&
        static_cast<BYTE>(m_buffer->at(m_pos + 1)) == 0xFE &&
        static_cast<BYTE>(m_buffer->at(m_pos + 2)) == 0xFF) {
        m_pos += 3;
        const DWORD length = ReadLength(*this);
        // Each code unit takes two bytes, so length 10 needs 20 bytes left; checking before
        // allocating stops a corrupt length from reserving a huge string.
        if (length > static_cast<DWORD>(BytesRemaining() / 2))
            Fail(CArchiveException::endOfFile, "archive: unexpected end of file");
        QString s(static_cast<qsizetype>(length), Qt::Uninitialized);
        for (DWORD i = 0; i < length; ++i)
            s[i] = QChar(ReadWord());
        return s;
    }
    return FromWindows1252(ReadRawString());
}

// --- counts ----------------------------------------------------------------

void CArchive::WriteCount(DWORD count)
{
    // A count of exactly 0xFFFF takes the long form, because 0xFFFF as a WORD is the escape.
    if (count < 0xFFFF) {
        *this << WORD(count);
    } else {
        *this << WORD(0xFFFF) << count;
    }
}

DWORD CArchive::ReadCount(qsizetype minEntryBytes)
{
    DWORD count = ReadWord();
    if (count == 0xFFFF)
        count = ReadDWord();
    if (minEntryBytes < 1)
        minEntryBytes = 1;
    // minEntryBytes is the smallest size one entry can take: with 2, a count of 100 needs at least
    // 200 bytes left, so a corrupt count fails here before any loop.
    if (static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(minEntryBytes) >
        static_cast<std::uint64_t>(BytesRemaining()))
        Fail(CArchiveException::endOfFile, "archive: count exceeds the data");
    return count;
}

// --- object references -----------------------------------------------------

DWORD CArchive::NextIndex()
{
    if (m_mapCount >= kMaxMapCount)
        Fail(CArchiveException::badIndex, "archive: too many objects");
    return m_mapCount++;
}

void CArchive::WriteClass(const CRuntimeClass* cls)
{
    // A known class is written as a reference: index 3 becomes WORD 0x8003, while an index of
    // 0x7FFF or more becomes 0x7FFF and a DWORD with the top bit set.
    const auto it = m_storeMap.find(cls);
    if (it != m_storeMap.end()) {
        const DWORD index = it->second;
        if (index < kBigObjectTag) {
            *this << WORD(kClassTag | index);
        } else {
            *this << kBigObjectTag << DWORD(kBigClassTag | index);
        }
        return;
    }
    // A new class is written as 0xFFFF, its schema, its name length and its name, and takes the
    // next index.
    const QByteArray name(cls->m_className);
    *this << kNewClassTag << cls->m_schema << WORD(name.size());
    Write(name.constData(), name.size());
    m_storeMap.emplace(cls, NextIndex());
}

void CArchive::WriteObject(const CObject* object)
{
    if (m_mode != store)
        Fail(CArchiveException::generic, "archive: write to a loading archive");
    if (!object) {
        *this << kNullTag;
        return;
    }
    const auto it = m_storeMap.find(object);
    if (it != m_storeMap.end()) {
        const DWORD index = it->second;
        if (index < kBigObjectTag) {
            *this << WORD(index);
        } else {
            *this << kBigObjectTag << index;
        }
        return;
    }
    // The class is registered before the object, and the object before its Serialize runs, so the
    // indices match the order ReadClass and ReadObject assign them on load and members can refer
    // back to this object.
    WriteClass(object->GetRuntimeClass());
    m_storeMap.emplace(object, NextIndex());
    const_cast<CObject*>(object)->Serialize(*this);
}

const CRuntimeClass* CArchive::ReadClass(DWORD* objectIndex)
{
    // Decoding example: 0x8003 becomes 0x80000003, a class reference to index 3; 0x0005 stays 5,
    // an object reference.
    const WORD tag = ReadWord();
    DWORD objTag;
    if (tag == kBigObjectTag)
        objTag = ReadDWord();
    else
        objTag = (DWORD(tag & kClassTag) << 16) | (tag & kBigObjectTag);

    if (tag == kNewClassTag) {
        const WORD schema = ReadWord();
        const WORD length = ReadWord();
        if (length == 0 || length > kMaxClassNameLength)
            Fail(CArchiveException::badClass, "archive: bad class name");
        const QByteArray name = ReadBytes(length);
        const CRuntimeClass* cls =
            CRuntimeClass::FromName(std::string_view(name.constData(), name.size()));
        if (!cls || !cls->m_create)
            Fail(CArchiveException::badClass, "archive: unknown class");
        if (cls->m_schema != schema)
            Fail(CArchiveException::badSchema, "archive: wrong schema");
        // The class takes a load slot and an index at once, keeping m_loadArray and the index
        // count in step with the writer.
        m_loadArray.push_back({cls, nullptr});
        NextIndex();
        return cls;
    }
    if (objTag & kBigClassTag) {
        const DWORD index = objTag & ~kBigClassTag;
        if (index == 0 || index >= m_loadArray.size() || !m_loadArray[index].cls)
            Fail(CArchiveException::badIndex, "archive: bad class reference");
        return m_loadArray[index].cls;
    }
    *objectIndex = objTag;
    return nullptr;
}

CObject* CArchive::ReadObject(const CRuntimeClass* expected)
{
    if (m_mode != load)
        Fail(CArchiveException::generic, "archive: read from a storing archive");
    DWORD objectIndex = 0;
    const CRuntimeClass* cls = ReadClass(&objectIndex);
    if (!cls) {
        if (objectIndex == 0)
            return nullptr;
        if (objectIndex >= m_loadArray.size() || !m_loadArray[objectIndex].object)
            Fail(CArchiveException::badIndex, "archive: bad object reference");
        CObject* object = m_loadArray[objectIndex].object;
        if (expected && !object->IsKindOf(expected))
            Fail(CArchiveException::badClass, "archive: object of the wrong class");
        return object;
    }
    // The class is checked before any object is created, so a wrong class costs no allocation.
    if (expected && !cls->IsDerivedFrom(expected))
        Fail(CArchiveException::badClass, "archive: object of the wrong class");
    if (m_depth >= kMaxObjectDepth)
        Fail(CArchiveException::generic, "archive: objects nested too deeply");

    CObject* object = cls->CreateObject();
    // The slot is filled before Serialize so that references to this object inside its own data
    // resolve to it.
    const std::size_t slot = m_loadArray.size();
    try {
        m_loadArray.push_back({nullptr, object});
        m_loadSlots.emplace(object, slot);
    } catch (...) {
        if (m_loadArray.size() > slot)
            m_loadArray.pop_back();
        delete object;
        throw;
    }
    NextIndex();
    ++m_depth;
    try {
        object->Serialize(*this);
    } catch (...) {
        --m_depth;
        // The slot stays but holds null, so indices after it stay aligned and a later reference to
        // it throws badIndex.
        m_loadArray[slot].object = nullptr;
        m_loadSlots.erase(object);
        delete object;
        throw;
    }
    --m_depth;
    return object;
}

void CArchive::DiscardObject(CObject* object)
{
    if (!object)
        return;
    // Clearing the slot makes a later reference to the deleted object throw instead of returning a
    // dangling pointer.
    if (const auto it = m_loadSlots.find(object); it != m_loadSlots.end()) {
        m_loadArray[it->second].object = nullptr;
        m_loadSlots.erase(it);
    }
    delete object;
}

// --- string maps -----------------------------------------------------------

void CArchive::WriteStringMap(const CStringMap& map)
{
    WriteCount(static_cast<DWORD>(map.GetCount()));
    for (const auto& [key, value] : map.Pairs()) {
        WriteString(key);
        WriteString(value);
    }
}

void CArchive::ReadStringMap(CStringMap& map)
{
    // Each string takes at least one length byte, so an entry takes at least two.
    const DWORD count = ReadCount(2);
    for (DWORD i = 0; i < count; ++i) {
        const QString key = ReadString();
        const QString value = ReadString();
        // A repeated key overwrites the earlier value and keeps the earlier key's place.
        map.SetAt(key, value);
    }
}
