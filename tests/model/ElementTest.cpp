/*
 * Tests the common element model: the stored record and how it reads across file versions,
 * remapped kind numbers, validating and formatting entered data, default names, selection handles,
 * move and resize tracking, scaling, and where data text comes from. CommonRecord writes a record
 * in the layout of a chosen version, followed by a marker. ReadCommon sets App().fileVersion to
 * match and deserializes the record, then checks that the marker comes next, so the reader must
 * consume exactly that version's fields. Tests that install a snap or data-link seam in App() set
 * it back to nullptr at the end.
 */
#include "AppContext.h"
#include "Messages.h"
#include "TestElements.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own sign: a fresh element list and settings.
class ElementTest : public ::testing::Test
{
protected:
    // Members are initialized in declaration order, so the context exists before the responder is
    // built and before TheElementList() is called for the list reference.
    CAppContext context;
    // ValidateData's messages are read back from here through LastText(), and each case clears it
    // first.
    CMessageResponder messages;
    // The naming tests add elements to this list, and AssignDefaultName checks new names against
    // the names already in it.
    CElementList& list = TheElementList();
};

// A common record in the layout of a given file version, followed by a
// marker that must be left unread.
QByteArray CommonRecord(int version, int kind)
{
    QByteArray bytes;
    // A store-mode archive appends to bytes; the record is only ever read back through a second,
    // load-mode archive.
    CArchive ar(&bytes, CArchive::store);
    // These are the fields of the oldest layout, with the kind passed in placed right after the
    // name so that the remapping test can vary it.
    ar << QString("Text1") << DWORD(kind) << DWORD(3) << QString("Prompt") << QString("Field")
       << DWORD(0) << DWORD(1);
    // From version 110 the data-rule block follows; ReadCommon(239) shows it carries
    // m_mustEnterData, m_filterType and m_paddingChar.
    if (version >= 110) {
        ar << DWORD(1) << DWORD(1) << DWORD(0) << DWORD(2) << QString("09") << DWORD(1)
           << QString("pre") << QString("suf") << DWORD(2) << DWORD(8) << DWORD(1) << DWORD(1)
           << BYTE('0');
        // Only version 240 and later store the extra DWORD, which the 240 case reads as
        // m_nativePrint.
        if (version >= 240)
            ar << DWORD(1);
    }
    // The marker lets ReadCommon detect a reader that takes too few or too many fields for the
    // version.
    ar << DWORD(0xDEADBEEF);
    return bytes;
}

CElement ReadCommon(int version, int kind)
{
    // Serialize chooses its layout from the global file version, so this must match the version
    // CommonRecord was given.
    App().fileVersion = version;
    QByteArray bytes = CommonRecord(version, kind);
    CArchive ar(&bytes, CArchive::load);
    CElement element;
    element.Serialize(ar);
    // If the marker comes out wrong, the version named in the message shows which layout the
    // reader got wrong.
    EXPECT_EQ(ar.ReadDWord(), 0xDEADBEEFu) << "record length for version " << version;
    return element;
}

} // namespace

TEST_F(ElementTest, CommonRecordRoundTrip)
{
    // Every field gets a value that differs from its default, so a field that is dropped on store
    // or load shows up as a mismatch.
    CElement e;
    e.m_name = "Price_1";
    e.m_dataSource = SOURCE_COMBINATION;
    e.m_sourceName = "Combo";
    // Embedded quotes and the non-ASCII pound sign below check that strings survive the archive
    // unchanged.
    e.m_prompt = "Enter \"price\"";
    e.m_dataEntryIndex = 4;
    e.m_dbReadOnly = 0;
    e.m_notPrinted = 1;
    e.m_startDataOnly = 1;
    e.m_mustEnterData = 1;
    e.m_useSampleData = 0;
    e.m_filterType = 4;
    e.m_filterList = "0123456789.";
    e.m_caseCoercion = 2;
    e.m_prefix = "\u00A3";
    e.m_suffix = "p";
    e.m_lengthConstraint = 3;
    e.m_lengthLimit = 6;
    e.m_truncation = 1;
    e.m_paddingMode = 2;
    e.m_paddingChar = ' ';
    e.m_nativePrint = 1;

    QByteArray bytes;
    {
        CArchive ar(&bytes, CArchive::store);
        e.Serialize(ar);
    }
    // name, then the kind as a DWORD right after it
    EXPECT_EQ(bytes.left(8), QByteArray("\x07Price_1"));
    // The DWORD right after the name holds the kind, which is m_dataSource here.
    EXPECT_EQ(bytes.mid(8, 4), QByteArray("\x09\0\0\0", 4));

    CElement r;
    CArchive ar(&bytes, CArchive::load);
    r.Serialize(ar);
    // Nothing left unread proves that load consumes exactly what store wrote.
    EXPECT_EQ(ar.BytesRemaining(), 0);
    EXPECT_EQ(r.m_name, e.m_name);
    EXPECT_EQ(r.m_dataSource, e.m_dataSource);
    EXPECT_EQ(r.m_sourceName, e.m_sourceName);
    EXPECT_EQ(r.m_prompt, e.m_prompt);
    EXPECT_EQ(r.m_dataEntryIndex, 4);
    EXPECT_EQ(r.m_dbReadOnly, 0);
    EXPECT_EQ(r.m_notPrinted, 1);
    EXPECT_EQ(r.m_startDataOnly, 1);
    EXPECT_EQ(r.m_mustEnterData, 1);
    EXPECT_EQ(r.m_useSampleData, 0);
    EXPECT_EQ(r.m_filterType, 4);
    EXPECT_EQ(r.m_filterList, e.m_filterList);
    EXPECT_EQ(r.m_caseCoercion, 2);
    EXPECT_EQ(r.m_prefix, e.m_prefix);
    EXPECT_EQ(r.m_suffix, "p");
    EXPECT_EQ(r.m_lengthConstraint, 3);
    EXPECT_EQ(r.m_lengthLimit, 6);
    EXPECT_EQ(r.m_truncation, 1);
    EXPECT_EQ(r.m_paddingMode, 2);
    EXPECT_EQ(r.m_paddingChar, ' ');
    EXPECT_EQ(r.m_nativePrint, 1);
}

TEST_F(ElementTest, OldFilesStopEarlyAndKeepDefaults)
{
    // Version 105 stops before the data-rule block, so the constructor defaults remain:
    // m_startDataOnly 0, m_mustEnterData 0, m_useSampleData 1, m_filterType 0 and m_lengthLimit
    // -1.
    const CElement v105 = ReadCommon(105, 1);
    EXPECT_EQ(v105.m_name, "Text1");
    EXPECT_EQ(v105.m_notPrinted, 1);
    EXPECT_EQ(v105.m_startDataOnly, 0);
    EXPECT_EQ(v105.m_mustEnterData, 0);
    EXPECT_EQ(v105.m_useSampleData, 1);
    EXPECT_EQ(v105.m_filterType, 0);
    EXPECT_EQ(v105.m_lengthLimit, -1);

    // Version 239 reads the data-rule block but not m_nativePrint, which keeps its default of 0.
    const CElement v239 = ReadCommon(239, 1);
    EXPECT_EQ(v239.m_mustEnterData, 1);
    EXPECT_EQ(v239.m_filterType, 2);
    EXPECT_EQ(v239.m_paddingChar, '0');
    EXPECT_EQ(v239.m_nativePrint, 0);

    EXPECT_EQ(ReadCommon(240, 1).m_nativePrint, 1);
}

TEST_F(ElementTest, OldKindNumbersAreRemapped)
{
    struct Case
    {
        int version, stored, expected;
    };
    // The cases give these ranges. From 320 to 329, kind 8 reads as 10 and kind 9 as 11. From 330
    // to 399, kind 9 reads as 10 and kind 10 as 11, while kind 8 stays 8. From 400 onward nothing
    // is remapped.
    const Case cases[] = {
        {320, 8, 10}, {320, 7, 7},   {329, 9, 11}, {330, 8, 8},
        {350, 9, 10}, {399, 10, 11}, {400, 9, 9},  {514, 10, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadCommon(c.version, c.stored).m_dataSource, c.expected)
            << "version " << c.version << " kind " << c.stored;
}

TEST_F(ElementTest, BreakingADatabaseLinkKeepsTheSourceName)
{
    CElement e;
    // A database source falls back to keyboard entry when its link is broken, but the source name
    // is kept. An option-list source is left as it is.
    e.SetDataSource(SOURCE_DATABASE, "Price");
    e.BreakDataLink();
    EXPECT_EQ(e.m_dataSource, SOURCE_KEYBOARD);
    EXPECT_EQ(e.m_sourceName, "Price");
    e.SetDataSource(SOURCE_OPTION_LIST, "Sizes");
    e.BreakDataLink();
    EXPECT_EQ(e.m_dataSource, SOURCE_OPTION_LIST);
}

namespace {

// An element whose entered text is set directly.
class CTypedElement : public CElement
{
public:
    QString text;
    // ValidateData reads the entered text through GetText, so this override decides exactly what
    // each case validates.
    QString GetText() const override { return text; }
};

} // namespace

TEST_F(ElementTest, ValidateDataChecksPresenceAndLength)
{
    struct Case
    {
        int constraint;
        int limit;
        bool mustEnter;
        QString text;
        bool ok;
        QString message;
    };
    // The cases give these meanings: constraint 1 needs exactly the limit (too short and too long
    // both fail), 2 makes the limit a maximum, 3 makes it a minimum, and 0 checks no length. An
    // empty text fails only when m_mustEnterData is set.
    const Case cases[] = {
        {1, 5, false, "abc", false, "Data for Code is too short ( min = 5 )."},
        {1, 5, false, "abcdef", false, "Data for Code is too long ( max = 5 )."},
        {1, 5, false, "abcde", true, ""},
        {2, 5, false, "abc", true, ""},
        {2, 5, false, "abcdef", false, "Data for Code is too long ( max = 5 )."},
        {3, 5, false, "abc", false, "Data for Code is too short ( min = 5 )."},
        {3, 5, false, "abcdef", true, ""},
        {0, 5, true, "", false, "Data must be supplied for Code."},
        {0, 5, false, "", true, ""},
        // prefix and suffix do not count as entered data
        {2, 3, false, "<<abc>>", true, ""},
    };
    for (const Case& c : cases) {
        CTypedElement e;
        e.m_name = "Code";
        e.m_dataSource = SOURCE_KEYBOARD;
        e.m_lengthConstraint = c.constraint;
        e.m_lengthLimit = c.limit;
        e.m_mustEnterData = c.mustEnter;
        // With prefix "<<" and suffix ">>", the text "<<abc>>" counts as three characters and
        // passes a maximum of 3.
        if (c.text.startsWith("<<")) {
            e.m_prefix = "<<";
            e.m_suffix = ">>";
        }
        e.text = c.text;
        // Passing cases expect no message at all, so any message left from an earlier case has to
        // be cleared first.
        messages.Clear();
        EXPECT_EQ(e.ValidateData() != 0, c.ok) << c.constraint << " " << c.text.toStdString();
        EXPECT_EQ(messages.LastText(), c.message);
    }

    // An element left on its default data source, with no text, passes even with m_mustEnterData
    // set.
    CTypedElement fixed;
    fixed.m_mustEnterData = 1;
    EXPECT_TRUE(fixed.ValidateData());
}

TEST_F(ElementTest, FormatDataTextAppliesTheDataRules)
{
    struct Case
    {
        const char* name;
        int filter;
        QString filterList;
        int coercion;
        int constraint, limit, truncation, padding;
        char pad;
        QString prefix, suffix;
        QString in, out;
    };
    // The cases give these rules. Filter 1 keeps letters and spaces. Filter 2 keeps digits and
    // CR/LF and drops spaces and tabs. Filter 3 keeps letters, digits and spaces. Filter 4 keeps
    // only characters in m_filterList. Truncation 1 keeps the rightmost limit characters and 2 the
    // leftmost, and only under constraint 2. Padding 1 pads on the left and 2 on the right, only
    // under constraint 1 or 3. The prefix and suffix are added only when the filtered text is not
    // empty.
    const Case cases[] = {
        {"digits and breaks", 2, "", 0, 0, -1, 0, 0, 0, "", "", "a1b2\r\n3 4\t", "12\r\n34"},
        {"letters and spaces", 1, "", 0, 0, -1, 0, 0, 0, "", "", "ab 1-c", "ab c"},
        {"letters digits spaces", 3, "", 0, 0, -1, 0, 0, 0, "", "", "a-1 b_2", "a1 b2"},
        {"list", 4, "xy", 0, 0, -1, 0, 0, 0, "", "", "axbyc", "xy"},
        {"upper", 0, "", 1, 0, -1, 0, 0, 0, "", "", "mIxEd", "MIXED"},
        {"lower", 0, "", 2, 0, -1, 0, 0, 0, "", "", "mIxEd", "mixed"},
        {"word capitals", 0, "", 3, 0, -1, 0, 0, 0, "", "", "hello, WORLD and fOO",
         "Hello, WORLD And Foo"},
        {"sentence capitals", 0, "", 4, 0, -1, 0, 0, 0, "", "", "one. two", "One. Two"},
        {"sentence after line feed", 0, "", 4, 0, -1, 0, 0, 0, "", "", "A B\nC", "A b\nC"},
        {"keep rightmost", 0, "", 0, 2, 3, 1, 0, 0, "", "", "12345", "345"},
        {"keep leftmost", 0, "", 0, 1, 3, 2, 0, 0, "", "", "12345", "123"},
        {"no truncation", 0, "", 0, 2, 3, 0, 0, 0, "", "", "12345", "12345"},
        {"pad left", 0, "", 0, 1, 5, 0, 1, '0', "", "", "42", "00042"},
        {"pad right", 0, "", 0, 3, 5, 0, 2, '*', "", "", "42", "42***"},
        {"pad needs a minimum", 0, "", 0, 2, 5, 0, 1, '0', "", "", "42", "42"},
        {"prefix and suffix", 0, "", 0, 0, -1, 0, 0, 0, "$", "p", "5", "$5p"},
        {"not on empty", 2, "", 0, 0, -1, 0, 0, 0, "$", "p", "abc", ""},
    };
    for (const Case& c : cases) {
        CElement e;
        e.m_dataSource = SOURCE_KEYBOARD;
        e.m_filterType = c.filter;
        e.m_filterList = c.filterList;
        e.m_caseCoercion = c.coercion;
        e.m_lengthConstraint = c.constraint;
        e.m_lengthLimit = c.limit;
        e.m_truncation = c.truncation;
        e.m_paddingMode = c.padding;
        e.m_paddingChar = BYTE(c.pad);
        e.m_prefix = c.prefix;
        e.m_suffix = c.suffix;
        QString text = c.in;
        e.FormatDataText(text);
        EXPECT_EQ(text, c.out) << c.name;
    }

    // On its default data source an element's text is left untouched, even with upper-case
    // coercion set.
    CElement fixed;
    fixed.m_caseCoercion = 1;
    QString text = "abc";
    fixed.FormatDataText(text);
    EXPECT_EQ(text, "abc");
}

TEST_F(ElementTest, DefaultNamesAreUniqueIgnoringCase)
{
    // Comparing names without regard to case, "bOx1" takes number 1, so the next default name is
    // Box2, and the prompt gets the same text.
    MakeRect(list, "bOx1", CRect(0, 0, 10, 10));
    auto* second = new CTestRect;
    list.AddTail(second);
    second->AssignDefaultName();
    EXPECT_EQ(second->m_name, "Box2");
    EXPECT_EQ(second->m_prompt, "Box2");
    auto* third = new CTestRect;
    list.AddTail(third);
    third->AssignDefaultName();
    EXPECT_EQ(third->m_name, "Box3");
}

// A new element finds its name in one look at the others' names, however
// many of its kind there are; names that only look like numbered ones
// ("Box01", "Box1a", "Box 3") leave their numbers free.
TEST_F(ElementTest, ADefaultNameLooksAtEachNameOnce)
{
    // Box01, Box1a and "Box 3" do not count as numbered names, but BOX2 does, ignoring case. So
    // the first new box takes Box1, and box i after it takes Box(i+2).
    MakeRect(list, "Box01", CRect(0, 0, 10, 10));
    MakeRect(list, "Box1a", CRect(0, 0, 10, 10));
    MakeRect(list, "Box 3", CRect(0, 0, 10, 10));
    MakeRect(list, "BOX2", CRect(0, 0, 10, 10));
    for (int i = 0; i < 300; ++i) {
        auto* box = new CTestRect;
        list.AddTail(box);
        const qint64 before = list.NamesLookedAt();
        box->AssignDefaultName();
        // The list's count of names looked at may grow by at most the list size in each call, so a
        // name is found in a single pass however many boxes exist.
        EXPECT_LE(list.NamesLookedAt() - before, list.GetCount());
        EXPECT_EQ(box->m_name, QStringLiteral("Box%1").arg(i < 1 ? 1 : i + 2));
    }
}

TEST_F(ElementTest, SelectedElementHasHandlesAroundIt)
{
    CTestView view;
    CTestRect e;
    e.m_rect = CRect(100, 100, 200, 150);
    // Passing 2 makes the element both selected and primary, as the next two checks show.
    e.Select(&view, 2);
    EXPECT_TRUE(e.IsSelected());
    EXPECT_TRUE(e.IsPrimary());
    // invalid rect 99,99 - 202,152: w 103, h 53; handles 8 x 8 (+1)
    EXPECT_EQ(e.m_invalidRect, CRect(99, 99, 202, 152));
    // The handles are 9 by 9 and lie outside the invalid rect. The top-left handle ends at (100,
    // 100), and the right-hand handles start at 202.
    EXPECT_EQ(e.m_handles[0], CRect(91, 91, 100, 100));
    EXPECT_EQ(e.m_handles[2], CRect(202, 91, 211, 100));
    EXPECT_EQ(e.m_handles[4], CRect(202, 152, 211, 161));
    EXPECT_EQ(e.m_handles[6], CRect(91, 152, 100, 161));
    // Middle handles centre on the invalid rect's sides. The x range 99 to 202 centres at 150.5,
    // giving 146 to 155; the y range 99 to 152 centres at 125.5, giving 121 to 130.
    EXPECT_EQ(e.m_handles[1], CRect(146, 91, 155, 100));
    EXPECT_EQ(e.m_handles[3], CRect(202, 121, 211, 130));
    EXPECT_EQ(e.m_bounds, CRect(91, 91, 211, 161));
    // the old and the new area were repainted
    EXPECT_EQ(view.invalidated.size(), 2u);

    e.Select(&view, 0);
    EXPECT_FALSE(e.IsSelected());
    // Deselecting drops the handles, so the bounds shrink back to the element's own rect.
    EXPECT_EQ(e.m_bounds, e.m_rect);
}

TEST_F(ElementTest, HandlesAreHitOnlyWhenSelectedAndEnabled)
{
    CTestRect e;
    e.m_rect = CRect(100, 100, 200, 150);
    e.m_disabledHandle = HANDLE_RIGHT;
    e.m_state = STATE_SELECTED;
    // UpdateRects accepts a null view, and with STATE_SELECTED set it builds the handle rects
    // needed for the hit tests.
    e.UpdateRects(nullptr);
    const CPoint topLeft = e.m_handles[0].TopLeft();
    const CPoint right = e.m_handles[3].TopLeft();
    EXPECT_EQ(e.HitTestHandle(topLeft.x, topLeft.y), HANDLE_TOP_LEFT);
    // The disabled right handle reports HANDLE_NONE even when the hit lands right on it.
    EXPECT_EQ(e.HitTestHandle(right.x, right.y), HANDLE_NONE);
    e.m_state = 0;
    // Once the selection state is cleared, no handle is hit even at a handle's old position.
    EXPECT_EQ(e.HitTestHandle(topLeft.x, topLeft.y), HANDLE_NONE);
}

TEST_F(ElementTest, DataLinkedElementsGrowByTheirOutline)
{
    CTestRect e;
    e.m_rect = CRect(10, 10, 20, 20);
    e.m_dataSource = SOURCE_KEYBOARD;
    e.UpdateRects(nullptr);
    // A data-linked element's bounds grow by 1 at the left and top and by 2 at the right and
    // bottom: (10,10,20,20) becomes (9,9,22,22).
    EXPECT_EQ(e.m_bounds, CRect(9, 9, 22, 22));
    e.UpdateRects(nullptr); // recomputed from the geometry, not grown again
    EXPECT_EQ(e.m_bounds, CRect(9, 9, 22, 22));
}

namespace {

class CGridSnap : public CSnapSeam
{
public:
    CPoint SnapPoint(int x, int y) const override
    {
        // Values are rounded to the nearest 10, halves away from zero: 123 gives 120, 62 gives 60,
        // -38 gives -40 and 5 gives 10.
        auto snap = [](int v) { return ((v + (v >= 0 ? 5 : -5)) / 10) * 10; };
        return {snap(x), snap(y)};
    }
    // Doing nothing here means only the grid affects the tracked position.
    void SnapRectToGuides(CViewSeam*, CRect&) const override {}
};

} // namespace

TEST_F(ElementTest, MoveTracksAndCommits)
{
    CGridSnap grid;
    App().snap = &grid;
    CTestRect e;
    e.m_rect = CRect(100, 100, 150, 130);
    e.m_state = STATE_SELECTED; // the canvas selects before it moves
    e.UpdateRects(nullptr);
    e.BeginMove(nullptr);
    EXPECT_TRUE(e.m_state & STATE_TRACKING);
    EXPECT_EQ(e.m_trackRect, CRect(100, 100, 150, 130));
    // The offset is applied to the rect at BeginMove and then snapped: 100+23=123 goes to 120, and
    // 100-38=62 goes to 60.
    e.TrackMove(nullptr, 23, -38); // snapped to 120, 60
    EXPECT_EQ(e.m_trackRect, CRect(120, 60, 170, 90));
    EXPECT_EQ(e.m_rect, CRect(100, 100, 150, 130)); // not yet applied
    e.CommitTrack(nullptr);
    EXPECT_TRUE(e.m_state & STATE_TRACK_COMMITTED);
    EXPECT_EQ(e.m_rect, CRect(120, 60, 170, 90));
    // Offsets are measured from the rect at BeginMove, not from the committed one: 100-21=79 snaps
    // to 80, and the committed flag clears.
    e.TrackMove(nullptr, -21, 0);
    EXPECT_FALSE(e.m_state & STATE_TRACK_COMMITTED);
    e.EndMove(nullptr);
    // EndMove applies the track rect and leaves only the selection bit in the state.
    EXPECT_EQ(e.m_state, DWORD(STATE_SELECTED));
    EXPECT_EQ(e.m_rect, CRect(80, 100, 130, 130));
    // The grid is removed so that later tests move without snapping.
    App().snap = nullptr;
}

TEST_F(ElementTest, ResizeMovesTheGrabbedEdges)
{
    struct Case
    {
        int handle, dx, dy;
        bool keepAspect;
        CRect expected;
    };
    // start 100,100 - 300,200: ratio 2
    const Case cases[] = {
        {HANDLE_TOP_LEFT, 10, 20, false, CRect(110, 120, 300, 200)},
        {HANDLE_RIGHT, 50, 99, false, CRect(100, 100, 350, 200)},
        {HANDLE_BOTTOM, 0, 40, false, CRect(100, 100, 300, 240)},
        // edge handles never keep the aspect
        {HANDLE_TOP, 0, -50, true, CRect(100, 50, 300, 200)},
        // corner with aspect: 240 x 100 is wider than 2:1, so height follows
        {HANDLE_BOTTOM_RIGHT, 40, 0, true, CRect(100, 100, 340, 220)},
        // 200 x 140 is narrower than 2:1, so width follows
        {HANDLE_BOTTOM_RIGHT, 0, 40, true, CRect(100, 100, 380, 240)},
        {HANDLE_TOP_LEFT, 0, -40, true, CRect(20, 60, 300, 200)},
        {HANDLE_BOTTOM_LEFT, 40, 40, true, CRect(20, 100, 300, 240)},
    };
    // Each case starts from a fresh element, so the resizes do not build on each other. On a
    // corner with aspect kept, the bottom-left case gives 160 x 140, which is narrower than 2:1,
    // so the width becomes 280 and the left moves to 300-280=20.
    for (const Case& c : cases) {
        CTestRect e;
        e.m_rect = CRect(100, 100, 300, 200);
        e.m_state = STATE_SELECTED;
        e.UpdateRects(nullptr);
        e.BeginResize(nullptr, c.handle);
        e.TrackResize(nullptr, c.dx, c.dy, c.keepAspect);
        e.EndResize(nullptr);
        EXPECT_EQ(e.m_rect, c.expected) << "handle " << c.handle;
    }
}

TEST_F(ElementTest, ElementsThatKeepTheirAspectAlwaysDo)
{
    CTestRect e;
    e.m_keepAspect = true;
    e.m_rect = CRect(0, 0, 100, 50);
    e.m_state = STATE_SELECTED;
    e.UpdateRects(nullptr);
    e.BeginResize(nullptr, HANDLE_BOTTOM_RIGHT);
    // m_keepAspect forces the ratio even though FALSE is passed: dragging 100 to the right gives
    // 200 x 50, so the height follows to 100.
    e.TrackResize(nullptr, 100, 0, FALSE);
    e.EndResize(nullptr);
    EXPECT_EQ(e.m_rect, CRect(0, 0, 200, 100));
}

TEST_F(ElementTest, ScaleToPaper)
{
    EXPECT_DOUBLE_EQ(CElement::ScaleFactor(1000, 500, 2000, 2000, true), 0.25);
    EXPECT_DOUBLE_EQ(CElement::ScaleFactor(1000, 500, 2000, 2000, false), 0.25);
    EXPECT_DOUBLE_EQ(CElement::ScaleFactor(3000, 1500, 1000, 2000, false), 1.5);

    CTestRect e;
    e.m_rect = CRect(101, -33, 301, 67);
    e.UpdateRects(nullptr);
    // The top-left corner is scaled and rounded half away from zero (101 to 51, -33 to -17). The
    // size is scaled as well, 200 x 100 to 100 x 50, so right and bottom become 151 and 33.
    e.ScaleToPaper(nullptr, 0.5);
    EXPECT_EQ(e.m_rect, CRect(51, -17, 151, 33));
    // Scaling leaves the element unselected.
    EXPECT_EQ(e.m_state, 0u);
}

TEST_F(ElementTest, DataTextComesFromTheLink)
{
    class CFakeLink : public CDataLinkSeam
    {
    public:
        int kind = 0;
        int records = 0;
        int GetLinkKind() const override { return kind; }
        QString GetFieldValue(const QString& field) override { return "value of " + field; }
        int GetStoreRecordCount() override { return records; }
        bool TableHasColumn(const QString&) override { return true; }
    } link;

    class CSampleElement : public CElement
    {
    public:
        QString GetSampleData() const override { return "sample"; }
    } e;
    e.m_name = "Title";
    e.SetDataSource(SOURCE_DATABASE, "Price");
    // With no link installed in App(), a database source yields an empty text.
    EXPECT_EQ(e.GetDataText(FALSE), ""); // no link yet
    App().dataLink = &link;
    EXPECT_EQ(e.GetDataText(FALSE), "value of Price");

    e.SetDataSource(SOURCE_KEYBOARD, "");
    // A keyboard source under a link of kind 0 shows the element's sample data.
    EXPECT_EQ(e.GetDataText(FALSE), "sample");
    link.kind = 1;
    link.records = 2;
    // With a link of kind 1 that has records, a keyboard element reads the field named after the
    // element itself. Passing TRUE still returns sample data unless m_useSampleData is 0.
    EXPECT_EQ(e.GetDataText(FALSE), "value of Title");
    EXPECT_EQ(e.GetDataText(TRUE), "sample");
    e.m_useSampleData = 0;
    EXPECT_EQ(e.GetDataText(TRUE), "");
    e.SetDataSource(SOURCE_FIXED, "");
    EXPECT_EQ(e.GetDataText(FALSE), "");
    // The link is removed again so later tests see no data link.
    App().dataLink = nullptr;
}
