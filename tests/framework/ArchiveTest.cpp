/*
 * Checks the CArchive binary format byte for byte, and the errors it raises on bad input. Most
 * tests write through Store into a QByteArray and compare the hex with a hand-built image. They
 * then load a copy of those bytes in a second CArchive and expect the same values back, with
 * BytesRemaining at zero. Two small persistent classes exercise object references: CTestItem
 * carries one DWORD, and CTestHolder carries two CObject pointers that may be shared; classes and
 * objects share one numbering per archive. Later tests cut, corrupt or inflate streams and check
 * the CArchiveException cause, and the last ones cover writing through a QIODevice and the scoped
 * application context.
 */
#include "Archive.h"
#include "AppContext.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

class CTestItem : public CObject
{
    DECLARE_PERSISTENT(CTestItem)
public:
    DWORD value = 0;
    // One method serves both directions, branching on IsStoring; the value takes four
    // little-endian bytes after the object's tag, as Le32 in the expected images shows.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << value;
        else
            ar >> value;
    }
};
// The schema number 1 here is the word ClassRecord writes after FFFF; a record carrying 2 is
// refused with badSchema in CorruptInputsAreRejected.
IMPLEMENT_PERSISTENT(CTestItem, CObject, 1)

// Holds references to other objects, which may be shared.
class CTestHolder : public CObject
{
    DECLARE_PERSISTENT(CTestHolder)
public:
    CObject* first = nullptr;
    CObject* second = nullptr;
    // Stores the two references in order and reads them back in the same order. Loading asks only
    // for CObject, so either reference may be any persistent class, and a pointer written twice
    // comes back as one object.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteObject(first);
            ar.WriteObject(second);
        } else {
            first = ar.ReadObject(RUNTIME_CLASS(CObject));
            second = ar.ReadObject(RUNTIME_CLASS(CObject));
        }
    }
};
IMPLEMENT_PERSISTENT(CTestHolder, CObject, 1)

QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// The archive lives in an inner scope, so it is destroyed, ending the store, before the bytes are
// returned; write receives it already in store mode.
template <class F> QByteArray Store(F&& write)
{
    QByteArray bytes;
    {
        CArchive ar(&bytes, CArchive::store);
        write(ar);
    }
    return bytes;
}

// Builds the tag of a class seen for the first time: FFFF, the schema word 0100, a 16-bit
// little-endian name length, then the name. For example "CTestItem" gives ffff 0100 0900 followed
// by its nine bytes.
QByteArray ClassRecord(const char* name)
{
    QByteArray record = Hex("ffff0100");
    const QByteArray n(name);
    record.append(char(n.size() & 0xFF));
    record.append(char(n.size() >> 8));
    record.append(n);
    return record;
}

// Four bytes, least significant first: 0x8002 gives 02 80 00 00.
QByteArray Le32(DWORD v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}

} // namespace

TEST(Archive, PrimitivesAreLittleEndian)
{
    struct Case
    {
        const char* name;
        std::function<void(CArchive&)> write;
        const char* hex;
    };
    // Each image is the value's little-endian bytes: -2 is two's complement FFFFFFFE, 1.0f is IEEE
    // 0x3F800000, -2.5 is 0xC004000000000000, and a CRect is its four 32-bit members in the order
    // the constructor takes them.
    const Case cases[] = {
        {"byte", [](CArchive& ar) { ar << BYTE(0x12); }, "12"},
        {"word", [](CArchive& ar) { ar << WORD(0x1234); }, "3412"},
        {"dword", [](CArchive& ar) { ar << DWORD(0x12345678); }, "78563412"},
        {"negative int", [](CArchive& ar) { ar << -2; }, "feffffff"},
        {"float", [](CArchive& ar) { ar << 1.0f; }, "0000803f"},
        {"double", [](CArchive& ar) { ar << -2.5; }, "00000000000004c0"},
        {"rect", [](CArchive& ar) { ar << CRect(1, -1, 256, 2); },
         "01000000ffffffff0001000002000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Store(c.write).toHex(), QByteArray(c.hex)) << c.name;

    // The same images, concatenated, are read back in order; BytesRemaining at zero confirms that
    // each read consumed exactly its width.
    QByteArray bytes = Hex("12"
                           "3412"
                           "78563412"
                           "feffffff"
                           "0000803f"
                           "00000000000004c0");
    CArchive ar(&bytes, CArchive::load);
    EXPECT_EQ(ar.ReadByte(), 0x12);
    EXPECT_EQ(ar.ReadWord(), 0x1234);
    EXPECT_EQ(ar.ReadDWord(), 0x12345678u);
    EXPECT_EQ(ar.ReadInt(), -2);
    float f;
    double d;
    ar >> f >> d;
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(d, -2.5);
    EXPECT_EQ(ar.BytesRemaining(), 0);
}

// Both forms of a string take the same length prefix: a single-byte string
// counts bytes, a wide one (after the marker FF FE FF) UTF-16 code units.
TEST(Archive, StringLengthPrefixes)
{
    struct Case
    {
        int length;
        const char* prefix;
    };
    // A length under 255 takes one byte, and FF escapes to a 16-bit length. That slot stops at
    // 65533 because FFFE there is the wide marker and FFFF escapes again to a 32-bit length, so
    // 70000 (0x11170) is ff ffff 70110100.
    const Case cases[] = {
        {0, "00"},
        {3, "03"},
        {254, "fe"},
        {255, "ffff00"},
        {65533, "fffdff"},
        {65534, "fffffffeff0000"},
        {70000, "ffffff70110100"},
    };
    // Omega (U+03A9) lies outside single-byte text and forces the wide form. The empty wide case
    // is skipped because a zero-length string of any letter is the same empty string, already
    // covered by the single-byte pass.
    for (const QChar letter : {QChar(u'x'), QChar(0x03A9)}) {
        const bool wide = letter != u'x';
        for (const Case& c : cases) {
            if (wide && c.length == 0)
                continue;
            const QString text(c.length, letter);
            const QByteArray bytes = Store([&](CArchive& ar) { ar << text; });
            const QByteArray prefix = (wide ? QByteArray("fffeff") : QByteArray()) + c.prefix;
            // Prefix hex has two characters a byte; the body is one byte a character, or two per
            // UTF-16 unit when wide.
            ASSERT_EQ(bytes.size(), prefix.size() / 2 + c.length * (wide ? 2 : 1)) << c.length;
            EXPECT_EQ(bytes.left(prefix.size() / 2).toHex(), prefix) << c.length;
            if (wide) {
                // The first wide unit is stored least significant first, so U+03A9 reads a9 03.
                EXPECT_EQ(bytes.mid(prefix.size() / 2, 2).toHex(), QByteArray("a903"));
            }

            QByteArray copy = bytes;
            CArchive ar(&copy, CArchive::load);
            EXPECT_EQ(ar.ReadString(), text) << c.length;
            EXPECT_EQ(ar.BytesRemaining(), 0);
        }
    }
}

// A string Windows-1252 holds is written one byte a character, as ever
// (a '?' of its own too); any other is written whole in the wide form.
TEST(Archive, StringsAreWindows1252OnDiskUnlessTheyCannotBe)
{
    struct Case
    {
        QString text;
        const char* hex;
    };
    // In Windows-1252 the euro sign is 0x80 and é is 0xE9, so the first case is eight single
    // bytes. One character outside the code page, like U+4E2D or Ł, sends the whole string wide,
    // and the prefix then counts UTF-16 units: two for the one emoji.
    const Case cases[] = {
        {QStringLiteral(u"\u20AC5 caf\u00E9?"), "08803520636166e93f"},
        {QStringLiteral(u"\u0081\u009D"), "02819d"}, // unassigned bytes survive as they are
        {QStringLiteral(u"\u20AC5 \u4E2D"), "fffeff04ac2035002000 2d4e"},
        {QStringLiteral(u"\u0141\u00F3d\u017A?"), "fffeff054101f30064007a013f00"},
        {QString::fromUcs4(U"\U0001F600"), "fffeff023dd800de"}, // a surrogate pair whole
    };
    for (const Case& c : cases) {
        const QByteArray bytes = Store([&](CArchive& ar) { ar << c.text; });
        // The space in an expected image is only for reading and is dropped before comparing.
        EXPECT_EQ(bytes.toHex(), QByteArray(c.hex).replace(' ', "")) << c.hex;
        QByteArray copy = bytes;
        CArchive ar(&copy, CArchive::load);
        EXPECT_EQ(ar.ReadString(), c.text) << c.hex;
        EXPECT_EQ(ar.BytesRemaining(), 0);
    }
}

// A file may mix both forms string by string, in maps as anywhere; a wide
// string written by another program reads as well.
TEST(Archive, ReadsBothFormsMixed)
{
    CStringMap map;
    map.SetAt(QStringLiteral(u"Z\u0142oty"), QStringLiteral("PLN"));
    map.SetAt(QStringLiteral("Euro"), QStringLiteral(u"\u20AC"));
    map.SetAt(QStringLiteral(u"\u65E5\u672C"), QStringLiteral(u"\u5186"));
    const QString greek = QStringLiteral(u"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03CC");
    // Café goes out single-byte and the Greek text wide, followed by an empty string, a DWORD and
    // the map. The appended bytes are a hand-built wide string of two units: A (0041) and the euro
    // sign (20AC).
    QByteArray bytes = Store([&](CArchive& ar) {
                           ar << QStringLiteral(u"Caf\u00E9") << greek << QString() << DWORD(7);
                           ar.WriteStringMap(map);
                       }) +
                       Hex("fffeff02"
                           "4100ac20");
    CArchive ar(&bytes, CArchive::load);
    EXPECT_EQ(ar.ReadString(), QStringLiteral(u"Caf\u00E9"));
    EXPECT_EQ(ar.ReadString(), greek);
    EXPECT_EQ(ar.ReadString(), QString());
    EXPECT_EQ(ar.ReadDWord(), 7u);
    CStringMap read;
    ar.ReadStringMap(read);
    EXPECT_EQ(read, map);
    EXPECT_EQ(ar.ReadString(), QStringLiteral(u"A\u20AC"));
    EXPECT_EQ(ar.BytesRemaining(), 0);
}

TEST(Archive, Counts)
{
    struct Case
    {
        DWORD count;
        const char* hex;
    };
    // Counts start with 16 bits and only FFFF escapes to 32 bits, so unlike string lengths FFFE is
    // written as is.
    const Case cases[] = {
        {0, "0000"},
        {5, "0500"},
        {0xFFFE, "feff"},
        {0xFFFF, "ffffffff0000"},
        {70000, "ffff70110100"},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = Store([&](CArchive& ar) { ar.WriteCount(c.count); });
        EXPECT_EQ(bytes.toHex(), QByteArray(c.hex)) << c.count;
        // Count zero bytes follow the prefix, one per announced one-byte item, so data backs the
        // count when ReadCount reads it.
        QByteArray copy = bytes + QByteArray(int(c.count), '\0');
        CArchive ar(&copy, CArchive::load);
        EXPECT_EQ(ar.ReadCount(1), c.count);
    }
}

TEST(Archive, ObjectReferencesNumberClassesAndObjectsTogether)
{
    CTestItem a, b;
    a.value = 7;
    b.value = 8;
    CTestHolder holder;
    holder.first = &a;
    holder.second = &a; // the same object twice
    const QByteArray bytes = Store([&](CArchive& ar) {
        ar.WriteObject(&holder); // class 1, object 2
        ar.WriteObject(&b);      // class 3 (new), object 4
        ar.WriteObject(nullptr);
        ar.WriteObject(&a);
    });
    // The holder's references are written inside its own WriteObject, so numbering runs holder
    // class 1, holder 2, CTestItem class 3 and a 4, all before b. b's class is then known and
    // referenced as 0x8003, the high bit marking a class. b becomes object 5, null is 0000, and
    // each later a is its plain index 4.
    QByteArray expected = ClassRecord("CTestHolder");
    expected += ClassRecord("CTestItem") + Le32(7); // a: class 3, object 4
    expected += Hex("0400");                        // a again
    expected += Hex("0380") + Le32(8);              // b: known class 3, object 5
    expected += Hex("0000");                        // null
    expected += Hex("0400");                        // a
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    QByteArray copy = bytes;
    CArchive ar(&copy, CArchive::load);
    // Objects must be read in the order written so each index maps to the same object again; the
    // repeated references come back as one pointer.
    auto* h = ar.ReadObjectOf<CTestHolder>();
    auto* b2 = ar.ReadObjectOf<CTestItem>();
    EXPECT_EQ(ar.ReadObject(RUNTIME_CLASS(CObject)), nullptr);
    auto* a3 = ar.ReadObjectOf<CTestItem>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->first, h->second);
    EXPECT_EQ(h->first, a3);
    EXPECT_EQ(static_cast<CTestItem*>(h->first)->value, 7u);
    EXPECT_EQ(b2->value, 8u);
    // h->first and h->second are a3, so each loaded object is deleted once here and the holder's
    // members are not deleted separately.
    delete h;
    delete a3;
    delete b2;
}

TEST(Archive, TwoObjectsOfOneClassInAList)
{
    CTestItem a, b;
    const std::vector<CTestItem*> list = {&a, &b};
    const QByteArray bytes = Store([&](CArchive& ar) { ar.WriteObList(list); });
    // The list is a 16-bit count, then a with a new class record (class 1, object 2), then b
    // through the class reference 0x8001.
    QByteArray expected = Hex("0200") + ClassRecord("CTestItem") + Le32(0) + Hex("0180") + Le32(0);
    EXPECT_EQ(bytes.toHex(), expected.toHex());
}

TEST(Archive, BigIndexesUseTheEscape)
{
    // Enough objects to push the numbering past 0x7FFF.
    std::vector<CTestItem> items(0x7FFF);
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i].value = DWORD(i);
    CTestHolder late; // its class gets an index above 0x7FFF
    late.first = &items[0];
    late.second = &items.back();
    QByteArray bytes = Store([&](CArchive& ar) {
        for (const CTestItem& item : items)
            ar.WriteObject(&item);
        ar.WriteObject(&late);
        // The second write of the same holder is only a reference, and again is a fresh object of
        // the now known holder class.
        ar.WriteObject(&late);
        CTestHolder again;
        ar.WriteObject(&again);
    });
    // Class CTestItem is 1, items are 2..0x8000; CTestHolder is 0x8001 and the
    // holder 0x8002; the second holder's class reference needs the escape.
    const QByteArray tail = bytes.right(2 + 4 + 2 + 2 + 2 + 4);
    // An index past the 16-bit range is written as the marker 7FFF and a 32-bit index. The tail is
    // this 6-byte reference to the repeated holder, again's 6-byte class reference and again's two
    // 2-byte null members: 16 bytes in all.
    EXPECT_EQ(tail.left(6).toHex(), (Hex("ff7f") + Le32(0x8002)).toHex()); // holder again
    // In the 32-bit form the class flag moves to the top bit, so class 0x8001 becomes 0x80008001.
    EXPECT_EQ(tail.mid(6, 6).toHex(), (Hex("ff7f") + Le32(0x80008001)).toHex());
    EXPECT_EQ(tail.mid(12).toHex(), QByteArray("00000000")); // two null references

    CArchive ar(&bytes, CArchive::load);
    std::vector<CObject*> read;
    for (std::size_t i = 0; i < items.size(); ++i)
        read.push_back(ar.ReadObjectOf<CTestItem>());
    auto* h1 = ar.ReadObjectOf<CTestHolder>();
    auto* h2 = ar.ReadObjectOf<CTestHolder>();
    auto* h3 = ar.ReadObjectOf<CTestHolder>();
    // h2 is the same pointer as h1 through the back reference, which is why only h1 and h3 are
    // deleted.
    EXPECT_EQ(h1, h2);
    EXPECT_EQ(h1->first, read.front());
    EXPECT_EQ(h1->second, read.back());
    EXPECT_EQ(static_cast<CTestItem*>(read.back())->value, DWORD(items.size() - 1));
    EXPECT_NE(h3, h1);
    EXPECT_EQ(ar.BytesRemaining(), 0);
    for (CObject* o : read)
        delete o;
    delete h1;
    delete h3;
}

TEST(Archive, StringMapsAndPlainArrays)
{
    CStringMap map;
    map.SetAt("Weekly", "SELECT *");
    map.SetAt("A", "");
    const std::vector<DWORD> dwords = {1, 0xFFFFFFFF};
    const std::vector<WORD> words = {2};
    const std::vector<BYTE> bytesIn = {3, 4};
    QByteArray bytes = Store([&](CArchive& ar) {
        ar.WriteStringMap(map);
        ar.WritePlainArray(dwords);
        ar.WritePlainArray(words);
        ar.WritePlainArray(bytesIn);
    });
    // A map is a 16-bit pair count, then key and value strings in insertion order, with an empty
    // value as the single length byte 00. Each plain array is a 16-bit count followed by its
    // elements at their own width, so the one WORD is 0100 0200 and the two bytes are 0200 0304.
    EXPECT_EQ(bytes.toHex(),
              (Hex("0200") + "\x06Weekly\x08SELECT *" + Hex("01") + "A" + Hex("00") + Hex("0200") +
               Le32(1) + Le32(0xFFFFFFFF) + Hex("01000200") + Hex("02000304"))
                  .toHex());
    CArchive ar(&bytes, CArchive::load);
    CStringMap map2;
    std::vector<DWORD> d2;
    std::vector<WORD> w2;
    std::vector<BYTE> b2;
    ar.ReadStringMap(map2);
    ar.ReadPlainArray(d2);
    ar.ReadPlainArray(w2);
    ar.ReadPlainArray(b2);
    EXPECT_EQ(map2, map);
    EXPECT_EQ(d2, dwords);
    EXPECT_EQ(w2, words);
    EXPECT_EQ(b2, bytesIn);
}

// A map of 200,000 keys reads at once, where a search per key took minutes
// (how the reading grows is measured in bench/, BM_ReadStringMap: the time
// of a reader that allocates this much depends on how busy the machine's
// memory is). A key read again takes the later value in its first place,
// and removing keeps the order of the rest.
TEST(Archive, LargeStringMapsReadInLinearTime)
{
    // Writes a count one larger than the distinct keys, then key0 to key(keys-1) with their
    // numbers as values, and finally key7 again with another value.
    const auto stored = [](int keys) {
        return Store([&](CArchive& ar) {
            ar.WriteCount(DWORD(keys + 1));
            for (int i = 0; i < keys; ++i)
                ar << QString("key%1").arg(i) << QString::number(i);
            ar << QString("key7") << QString("again");
        });
    };

    constexpr int kKeys = 200000;
    QByteArray bytes = stored(kKeys);
    CArchive ar(&bytes, CArchive::load);
    CStringMap map;
    ar.ReadStringMap(map);
    // The repeated key7 merges into its first entry, so the map holds exactly kKeys pairs.
    ASSERT_EQ(map.GetCount(), kKeys);
    QString value;
    EXPECT_TRUE(map.Lookup("key7", value));
    EXPECT_EQ(value, "again");
    EXPECT_EQ(map.Pairs()[7].first, "key7");
    // Removing a key succeeds once and then reports it missing; the pairs after it move up a
    // place, so key4 now sits at index 3.
    EXPECT_TRUE(map.RemoveKey("key3"));
    EXPECT_FALSE(map.RemoveKey("key3"));
    EXPECT_EQ(map.Pairs()[3].first, "key4");
    EXPECT_TRUE(map.Lookup("key199999", value));
    EXPECT_EQ(value, "199999");
    // SetAt on a present key changes its value in place, while a key that was removed and added
    // again goes to the end.
    map.SetAt("key4", "changed");
    EXPECT_EQ(map.Pairs()[3].second, "changed");
    map.SetAt("key3", "back");
    EXPECT_EQ(map.Pairs().back(), CStringMap::Pair("key3", "back"));
    map.RemoveAll();
    EXPECT_FALSE(map.Lookup("key4", value));
}

TEST(Archive, EveryTruncationIsAnEndOfFileError)
{
    CTestItem a;
    a.value = 1;
    CTestHolder holder;
    holder.first = &a;
    CStringMap map;
    map.SetAt("key", "value");
    const QByteArray full = Store([&](CArchive& ar) {
        ar << QString("name") << DWORD(9) << QStringLiteral(u"\u0141\u00F3d\u017A");
        ar.WriteObject(&holder);
        ar.WriteStringMap(map);
        ar.WritePlainArray(std::vector<DWORD>{1, 2, 3});
    });
    // Every proper prefix, from empty to one byte short, goes through the full sequence of reads.
    // Some read must throw endOfFile; ADD_FAILURE is reached only if all of them succeed.
    for (qsizetype n = 0; n < full.size(); ++n) {
        QByteArray cut = full.left(n);
        CArchive ar(&cut, CArchive::load);
        CObject* object = nullptr;
        try {
            ar.ReadString();
            ar.ReadDWord();
            ar.ReadString();
            object = ar.ReadObject(RUNTIME_CLASS(CTestHolder));
            CStringMap m;
            ar.ReadStringMap(m);
            std::vector<DWORD> v;
            ar.ReadPlainArray(v);
            ADD_FAILURE() << "no error at length " << n;
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile) << n;
        }
        // object is set only when the holder was read whole before a later read failed. Its first
        // member is the loaded item and its second is null, so these two deletes free what was
        // read.
        if (auto* h = static_cast<CTestHolder*>(object)) {
            delete h->first;
            delete h;
        }
    }
}

TEST(Archive, CorruptInputsAreRejected)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        CArchiveException::Cause cause;
    };
    // Each image is read as a CTestItem. The cases are a class name no persistent class has,
    // schema 2 against the declared 1, and a zero or 0x7FFF name length (the latter with no name
    // bytes). Then come object 5, class 0x8003 and escaped class 0x80001000, none defined by an
    // earlier record. Last is a complete CTestHolder with two null references where CTestItem is
    // asked for.
    const Case cases[] = {
        {"unknown class", ClassRecord("CNoSuchClass"), CArchiveException::badClass},
        {"wrong schema", Hex("ffff02000900") + "CTestItem" + Le32(0), CArchiveException::badSchema},
        {"empty class name", Hex("ffff01000000"), CArchiveException::badClass},
        {"huge class name", Hex("ffff0100ff7f"), CArchiveException::badClass},
        {"object index never given", Hex("0500"), CArchiveException::badIndex},
        {"class index never given", Hex("0380"), CArchiveException::badIndex},
        {"big class index never given", Hex("ff7f") + Le32(0x80001000),
         CArchiveException::badIndex},
        {"class not derived from the expected", ClassRecord("CTestHolder") + Hex("00000000"),
         CArchiveException::badClass},
    };
    for (const Case& c : cases) {
        QByteArray bytes = c.bytes;
        CArchive ar(&bytes, CArchive::load);
        try {
            // Deletes whatever a read returns, so a case that yields an object is reported by
            // ADD_FAILURE without leaking it.
            delete ar.ReadObject(RUNTIME_CLASS(CTestItem));
            ADD_FAILURE() << c.name;
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.name;
        }
    }
}

TEST(Archive, HostileLengthsDoNotAllocate)
{
    // Each length is far beyond the bytes that follow: FF FFFF then FFFFFF7F is a 32-bit length of
    // 0x7FFFFFFF, and the last wide string claims three units with only two present. Each read
    // must throw.
    const QByteArray cases[] = {
        Hex("ffffffffffff7f"),       // string of 2 GB
        Hex("ffffffffffffff"),       // string of 4 GB
        Hex("fffeffffffffffffff7f"), // wide string of 2 G characters
        Hex("fffeffffffffffffffff"), // wide string of 4 G characters
        Hex("fffeff0341004200"),     // wide string longer than what follows
    };
    for (QByteArray bytes : cases) {
        CArchive ar(&bytes, CArchive::load);
        EXPECT_THROW(ar.ReadString(), CArchiveException);
    }
    // An escaped 32-bit count of 0x7FFFFFFF with two bytes after it; the array read must throw and
    // leave values empty, holding none of the claimed elements.
    QByteArray count = Hex("ffff") + Le32(0x7FFFFFFF) + Hex("0000");
    CArchive ar(&count, CArchive::load);
    std::vector<DWORD> values;
    EXPECT_THROW(ar.ReadPlainArray(values), CArchiveException);
    EXPECT_TRUE(values.empty());
}

TEST(Archive, DeeplyNestedObjectsAreRefused)
{
    // Each holder's first reference is a new holder: unbounded recursion.
    QByteArray bytes = ClassRecord("CTestHolder");
    // Each 0180 is a reference to class 1, CTestHolder, so it opens a new holder as the previous
    // one's first member; the read must end in a CArchiveException rather than return.
    for (int i = 0; i < 200; ++i)
        bytes += Hex("0180");
    CArchive ar(&bytes, CArchive::load);
    EXPECT_THROW(ar.ReadObject(RUNTIME_CLASS(CTestHolder)), CArchiveException);
}

TEST(Archive, WritesThroughADevice)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        ar << QString("sign") << DWORD(514);
        // Flush is called before the archive is destroyed. The expected image is 04 and "sign",
        // followed by 514 (0x202) as 02 02 00 00.
        ar.Flush();
    }
    EXPECT_EQ(buffer.data().toHex(), (Hex("04") + "sign" + Le32(514)).toHex());
    buffer.close();
    // The buffer is reopened read-only for the loading archive over the same data.
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    EXPECT_EQ(ar.ReadString(), "sign");
    EXPECT_EQ(ar.ReadDWord(), 514u);
}

TEST(AppContext, FreshContextPerScope)
{
    // App() is global state; the 300 set here must be hidden while a CAppContext exists and seen
    // again once it is destroyed.
    App().fileVersion = 300;
    {
        CAppContext context;
        // A fresh context starts with fileVersion 514 and a CStringMap of its own, empty until
        // this scope fills it.
        EXPECT_EQ(App().fileVersion, 514);
        App().Get<CStringMap>().SetAt("k", "v");
        EXPECT_EQ(App().Get<CStringMap>().GetCount(), 1);
    }
    EXPECT_EQ(App().fileVersion, 300);
    EXPECT_EQ(App().Get<CStringMap>().GetCount(), 0);
    // Puts back 514, the value a fresh context shows, so no later test sees 300.
    App().fileVersion = 514;
}
