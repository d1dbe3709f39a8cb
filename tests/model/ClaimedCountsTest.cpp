// A count in a record is only a claim. The archive refuses one that the rest
// of the file cannot hold, taking each entry at its smallest; a reader then
// grows its list with the entries it reads and makes no room ahead for the
// claimed number, which in memory can take twenty times the bytes left. Here
// each record claims as many entries as the bytes left allow and is damaged
// at its first entry: reading it must end with the damage found, not with
// memory running out. The process may use only a little more memory than it
// holds when the record is read.
#include "Archive.h"
#include "BulletArray.h"
#include "RichText.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TABREL_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TABREL_ADDRESS_SANITIZER 1
#endif

namespace {

// While it lives, the process's address space is held to what it maps now
// and the headroom more: an allocation beyond it fails with std::bad_alloc.
class CAddressSpaceCap
{
public:
    explicit CAddressSpaceCap(qint64 headroom)
    {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (::getrlimit(RLIMIT_AS, &m_saved) != 0 || !statm.open(QIODevice::ReadOnly))
            return;
        const qint64 pages = statm.readLine().split(' ').value(0).toLongLong();
        if (pages <= 0)
            return;
        struct rlimit cap = m_saved;
        cap.rlim_cur = rlim_t(pages * ::sysconf(_SC_PAGESIZE) + headroom);
        if (m_saved.rlim_max != RLIM_INFINITY && cap.rlim_cur > m_saved.rlim_max)
            return;
        m_capped = ::setrlimit(RLIMIT_AS, &cap) == 0;
    }
    ~CAddressSpaceCap()
    {
        if (m_capped)
            ::setrlimit(RLIMIT_AS, &m_saved);
    }
    CAddressSpaceCap(const CAddressSpaceCap&) = delete;
    CAddressSpaceCap& operator=(const CAddressSpaceCap&) = delete;
    bool Capped() const { return m_capped; }

private:
    struct rlimit m_saved = {};
    bool m_capped = false;
};

// What follows a count: a string that says it is longer than everything
// left, then bytes enough for the claimed entries at their smallest.
QByteArray DamagedEntries(qsizetype bytes)
{
    QByteArray tail;
    CArchive ar(&tail, CArchive::store);
    ar << BYTE(0xFF) << WORD(0xFFFF) << DWORD(0xFFFFFFF0);
    ar.Flush();
    return tail + QByteArray(bytes, '\0');
}

constexpr qsizetype kLeft = 96 << 20;

TEST(ClaimedCountsTest, ARecordDamagedAtItsFirstEntryTakesNoRoomForTheRest)
{
#ifdef TABREL_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer maps its shadow memory ahead: no cap can be set";
#endif
    EnsureGuiApp();
    const struct
    {
        const char* what;
        std::function<QByteArray()> bytes;
        std::function<void(CArchive&)> read;
    } cases[] = {
        {"the items of a bullet list",
         [] {
             CBulletArray bullets;
             CTextBase base(static_cast<const CTextBase&>(bullets));
             QByteArray bytes;
             CArchive ar(&bytes, CArchive::store);
             base.Serialize(ar);
             ar << DWORD(0) << BYTE('*') << QString() << DWORD(1) << QString() << DWORD(10)
                << DWORD(100) << DWORD(1);
             ar.WriteCount(0); // places
             ar.WriteCount(DWORD(kLeft));
             ar.Flush();
             return bytes + DamagedEntries(kLeft);
         },
         [](CArchive& ar) {
             CBulletArray bullets;
             bullets.Serialize(ar);
         }},
        {"the tags of a rich text",
         [] {
             QByteArray bytes;
             CArchive ar(&bytes, CArchive::store);
             ar << DWORD(kLeft / 10) << DWORD(0) << BYTE(1);
             ar.Flush();
             return bytes + DamagedEntries(kLeft);
         },
         [](CArchive& ar) {
             CRichText text;
             text.Serialize(ar);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = c.bytes();
        CArchive ar(&bytes, CArchive::load);
        bool damaged = false;
        bool outOfMemory = false;
        {
            const CAddressSpaceCap cap(256 << 20);
            ASSERT_TRUE(cap.Capped());
            try {
                c.read(ar);
            } catch (const CArchiveException&) {
                damaged = true;
            } catch (const std::bad_alloc&) {
                outOfMemory = true;
            }
        }
        EXPECT_TRUE(damaged);
        EXPECT_FALSE(outOfMemory);
    }
}

} // namespace
