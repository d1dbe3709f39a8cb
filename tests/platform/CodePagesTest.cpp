// The Windows and DOS code pages that text files come in: each byte reads
// as the C library's converter reads it, and a language gives the code
// pages its users' files are written in.
#include "CodePages.h"

#include <gtest/gtest.h>

#include <iconv.h>

namespace {

// The character of one byte as glibc's iconv reads it; -1 where it leaves
// the byte undefined.
int IconvCharacter(int codePage, unsigned char byte)
{
    // iconv knows each code page by "CP" and its number, so 1250 opens as "CP1250".
    const QByteArray name = "CP" + QByteArray::number(codePage);
    // Converting to UTF-32LE means one defined byte comes out as exactly four little-endian bytes.
    iconv_t cd = iconv_open("UTF-32LE", name.constData());
    // A missing converter returns -2, kept apart from -1 so the test fails on it rather than
    // counting every byte as undefined.
    if (cd == iconv_t(-1))
        return -2;
    char in[1] = {char(byte)};
    char out[8] = {};
    char* inp = in;
    char* outp = out;
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    const size_t done = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    // A failed call, or output other than one four-byte character, counts as an undefined byte.
    if (done == size_t(-1) || outLeft != 4)
        return -1;
    // The four bytes are joined little-endian: bytes 41 01 00 00 give 0x0141.
    return int(uchar(out[0]) | uchar(out[1]) << 8 | uchar(out[2]) << 16 | uchar(out[3]) << 24);
}

} // namespace

TEST(CodePages, EveryByteReadsAsTheCLibraryReadsIt)
{
    // Each of these code pages must be known and agree with iconv on all 256 bytes; 1255 is
    // checked as unknown after the loop.
    for (const int codePage :
         {1250, 1251, 1252, 1253, 1254, 1257, 437, 737, 775, 850, 852, 857, 866}) {
        SCOPED_TRACE(codePage);
        ASSERT_TRUE(IsKnownCodePage(codePage));
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const int expected = IconvCharacter(codePage, uchar(b));
            ASSERT_NE(expected, -2) << "the C library has no converter for it";
            const QString read = FromCodePage(codePage, &byte, 1);
            // Every byte, defined or not, must read as exactly one UTF-16 unit.
            ASSERT_EQ(read.size(), 1);
            if (expected < 0) {
                // Undefined: found, and kept as the control character of its number.
                EXPECT_EQ(CodePageUndefinedAt(codePage, &byte, 1), 0) << b;
                EXPECT_EQ(read.at(0).unicode(), b) << b;
            } else {
                // CodePageUndefinedAt gives -1 when no byte is undefined and otherwise the offset
                // of the first undefined one, as the last check expects 2 for four bytes whose
                // third is undefined.
                EXPECT_EQ(CodePageUndefinedAt(codePage, &byte, 1), -1) << b;
                EXPECT_EQ(read.at(0).unicode(), expected) << b;
            }
        }
    }
    EXPECT_FALSE(IsKnownCodePage(1255));
    const QByteArray polish = "\xA3\xF3\x64\x9F";
    EXPECT_EQ(FromCodePage(1250, polish), QStringLiteral(u"\u0141\u00F3d\u017A"));
    EXPECT_EQ(CodePageUndefinedAt(1250, "ab\x81\x98", 4), 2);
}

TEST(CodePages, ALanguageGivesItsWindowsAndDosCodePages)
{
    // Each case gives a locale and the Windows and DOS code pages it must map to.
    const struct
    {
        QLocale locale;
        int windows;
        int dos;
    } cases[] = {
        {QLocale(QLocale::Polish, QLocale::Poland), 1250, 852},
        {QLocale(QLocale::Czech, QLocale::CzechRepublic), 1250, 852},
        {QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia), 1250, 852},
        {QLocale(QLocale::Serbian, QLocale::CyrillicScript, QLocale::Serbia), 1251, 866},
        {QLocale(QLocale::Russian, QLocale::Russia), 1251, 866},
        {QLocale(QLocale::Ukrainian, QLocale::Ukraine), 1251, 866},
        {QLocale(QLocale::Greek, QLocale::Greece), 1253, 737},
        {QLocale(QLocale::Turkish, QLocale::Turkey), 1254, 857},
        {QLocale(QLocale::Lithuanian, QLocale::Lithuania), 1257, 775},
        {QLocale(QLocale::German, QLocale::Germany), 1252, 850},
        {QLocale(QLocale::English, QLocale::UnitedStates), 1252, 437},
        {QLocale::c(), 1252, 437},
        {QLocale(QLocale::Japanese, QLocale::Japan), 1252, 850},
    };
    // Japanese expects 1252 with DOS 850, while US English and the C locale expect 437.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(WindowsCodePageOf(c.locale), c.windows);
        EXPECT_EQ(DosCodePageOf(c.locale), c.dos);
    }
    // The name is the number followed by a region in parentheses.
    EXPECT_EQ(CodePageName(1250), "code page 1250 (Central European)");
    EXPECT_EQ(CodePageName(866), "code page 866 (Cyrillic)");
}
