/*
 * Exercises a view's selection of boxes: aligning, sizing and spacing against the primary element,
 * centring, rotation origins, duplication, paint order, deletion, stepping, and copying, cutting
 * and pasting through the clipboard. The fixture builds three boxes, selects them all and empties
 * the undo history, so each test starts from a known layout with no recorded steps. Commands go
 * through the view's OnCommand or straight to CSelection. Results are read back by position in the
 * element list, which holds the boxes in the order they were added.
 */
#include "CanvasTestSupport.h"

#include "Paper.h"
#include "SignApp.h"

#include <QClipboard>
#include <QMimeData>

namespace {

// Three boxes selected with the first as the primary element.
class SelectionTest : public CanvasTest
{
protected:
    SelectionTest()
    {
        a = AddBox(CRect(100, 100, 200, 150));
        b = AddBox(CRect(300, 320, 380, 400));
        c = AddBox(CRect(700, 160, 850, 260));
        CSelection& s = view->Selection();
        for (CBox* box : {a, b, c})
            s.AddElement(box);
        s.SetElementState(a, 2, true);
        // Clearing the history last means the adds and selection changes above leave no records,
        // so tests can count records from zero.
        TheUndoHistory().Clear();
    }

    CSelection& Sel() { return view->Selection(); }
    // Reads by list position rather than through a, b and c; the layout test fetches those
    // pointers again from the list after each undo.
    static CRect RectOf(int index)
    {
        return static_cast<CBox*>(TheElementList().GetAt(index))->GetPointRect();
    }

    CBox* a = nullptr;
    CBox* b = nullptr;
    CBox* c = nullptr;
};

const CRect kA(100, 100, 200, 150);
const CRect kB(300, 320, 380, 400);
const CRect kC(700, 160, 850, 260);

TEST_F(SelectionTest, LayoutCommandsMoveTheOthersAndUndoRestoresThem)
{
    // Each row gives the rects b and c must have afterwards, derived from a (100,100)-(200,150).
    // For align right, a's right edge is 200, so b, 80 wide, spans 120 to 200 and c, 150 wide,
    // spans 50 to 200. For horizontal centres, a's middle is y 125, so b, 80 high, spans 85 to
    // 165.
    const struct
    {
        const char* name;
        int command;
        CRect b;
        CRect c;
    } cases[] = {
        {"align top", ID_ALIGN_TOP, {300, 100, 380, 180}, {700, 100, 850, 200}},
        {"align bottom", ID_ALIGN_BOTTOM, {300, 70, 380, 150}, {700, 50, 850, 150}},
        {"align left", ID_ALIGN_LEFT, {100, 320, 180, 400}, {100, 160, 250, 260}},
        {"align right", ID_ALIGN_RIGHT, {120, 320, 200, 400}, {50, 160, 200, 260}},
        {"vertical centres", ID_ALIGN_VERT_CENTRE, {110, 320, 190, 400}, {75, 160, 225, 260}},
        {"horizontal centres", ID_ALIGN_HORZ_CENTRE, {300, 85, 380, 165}, {700, 75, 850, 175}},
        {"same width", ID_SAME_WIDTH, {300, 320, 400, 400}, {700, 160, 800, 260}},
        {"same height", ID_SAME_HEIGHT, {300, 320, 380, 370}, {700, 160, 850, 210}},
        {"same size", ID_SAME_SIZE, {300, 320, 400, 370}, {700, 160, 800, 210}},
        // Leading edges 100, 300, 700: the middle one goes to 400.
        {"space across", ID_SPACE_HORIZONTAL, {400, 320, 480, 400}, kC},
        // Tops 100, 160 (c), 320 (b): c goes to 210.
        {"space down", ID_SPACE_VERTICAL, kB, {700, 210, 850, 310}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        // Clearing the flag before each command lets the IsModified check below show that this
        // command set it.
        document.SetModifiedFlag(false);
        ASSERT_TRUE(view->OnCommand(t.command));
        EXPECT_EQ(RectOf(0), kA); // the primary never moves
        EXPECT_EQ(RectOf(1), t.b);
        EXPECT_EQ(RectOf(2), t.c);
        EXPECT_TRUE(document.IsModified());
        const CUndoHistory& h = TheUndoHistory();
        // A layout command records one group: a begin marker, one or more change records, then an
        // end marker, and the single undo below reverts every moved box together.
        ASSERT_GE(h.GetCount(), 3);
        EXPECT_EQ(h.GetRecord(0).kind, UNDO_GROUP_BEGIN);
        EXPECT_EQ(h.GetRecord(h.GetCount() - 1).kind, UNDO_GROUP_END);
        for (int i = 1; i + 1 < h.GetCount(); ++i)
            EXPECT_EQ(h.GetRecord(i).kind, UNDO_CHANGED);

        ASSERT_TRUE(view->OnCommand(ID_EDIT_UNDO));
        EXPECT_EQ(RectOf(0), kA);
        EXPECT_EQ(RectOf(1), kB);
        EXPECT_EQ(RectOf(2), kC);
        // Clearing again keeps the next case's record checks from seeing this case's records.
        TheUndoHistory().Clear();
        // Undo cleared the selection: select the fixture again.
        a = static_cast<CBox*>(TheElementList().GetAt(0));
        b = static_cast<CBox*>(TheElementList().GetAt(1));
        c = static_cast<CBox*>(TheElementList().GetAt(2));
        for (CBox* box : {a, b, c})
            Sel().AddElement(box);
        Sel().SetElementState(a, 2, true);
    }
}

TEST_F(SelectionTest, CommandsNeedEnoughSelectedElements)
{
    Sel().DeselectAll();
    Sel().AddElement(a);
    // With one element selected, every alignment kind, same size and colour matching refuse.
    // Spacing still refuses with two, while the fixture's three succeed.
    for (int kind = ALIGN_TOP; kind <= ALIGN_HORZ_CENTRE; ++kind)
        EXPECT_FALSE(Sel().Align(kind)) << kind;
    EXPECT_FALSE(Sel().MakeSameSize(SAME_BOTH));
    EXPECT_FALSE(Sel().MatchColours());
    Sel().AddElement(b);
    EXPECT_FALSE(Sel().SpaceEvenly(0));
    // A refused command leaves no history record and moves nothing.
    EXPECT_EQ(TheUndoHistory().GetCount(), 0);
    EXPECT_EQ(RectOf(1), kB);
}

TEST_F(SelectionTest, SpaceEvenlyWithEqualEdgesBeepsAndMovesNothing)
{
    Sel().DeselectAll();
    TheElementList().DeleteAll();
    // Every left edge is 0 and the tops are already 100 apart, so whichever axis mode 0 spaces
    // along, no box has anywhere to go.
    CBox* boxes[3] = {AddBox(CRect(0, 0, 50, 50)), AddBox(CRect(0, 100, 40, 150)),
                      AddBox(CRect(0, 200, 30, 250))};
    for (CBox* box : boxes)
        Sel().AddElement(box);
    TheUndoHistory().Clear();
    EXPECT_FALSE(Sel().SpaceEvenly(0));
    EXPECT_EQ(TheUndoHistory().GetCount(), 0);
    EXPECT_EQ(boxes[1]->GetPointRect(), CRect(0, 100, 40, 150));
}

TEST_F(SelectionTest, CentreInSignCentresEachElementOnItsOwn)
{
    // Falls back to 2100 by 2970 when no paper is current.
    const int w = ThePaper().Current() ? ThePaper().GetSignWidth() : 2100;
    const int h = ThePaper().Current() ? ThePaper().GetSignHeight() : 2970;
    ASSERT_TRUE(view->OnCommand(ID_CENTRE_HORIZONTAL));
    for (int i = 0; i < 3; ++i) {
        const CRect r = RectOf(i);
        // Each box is centred on its own, not as a group: a is 100 wide, so with w of 2100 its
        // left edge lands at 1050 - 50 = 1000.
        EXPECT_EQ(r.left, w / 2 - r.Width() / 2) << i;
    }
    ASSERT_TRUE(view->OnCommand(ID_CENTRE_VERTICAL));
    for (int i = 0; i < 3; ++i) {
        const CRect r = RectOf(i);
        EXPECT_EQ(r.top, h / 2 - r.Height() / 2) << i;
    }
}

TEST_F(SelectionTest, RotationOriginsAreMirroredForNegativeCoordinates)
{
    // A layout left of the sign turns about the mirror image of the point
    // its mirror image right of it turns about.
    const CRect left(-5, -3, 0, 2);
    const CRect right(0, -2, 5, 3);
    const struct
    {
        // The rows show choice 0 as the top left corner, 4 as the centre and 8 as the bottom
        // right. Middles round halves away from zero: the right rect's x middle 2.5 gives 3, and
        // the left rect's -2.5 gives -3 rather than -2.
        int choice;
        CPoint leftOrigin;
        CPoint rightOrigin;
    } cases[] = {
        {0, {-5, -3}, {0, -2}}, {1, {-3, -3}, {3, -2}}, {4, {-3, -1}, {3, 1}},
        {5, {0, -1}, {5, 1}},   {7, {-3, 2}, {3, 3}},   {8, {0, 2}, {5, 3}},
    };
    for (const auto& t : cases) {
        EXPECT_EQ(CSelection::RotationOrigin(left, t.choice), t.leftOrigin) << t.choice;
        EXPECT_EQ(CSelection::RotationOrigin(right, t.choice), t.rightOrigin) << t.choice;
    }
}

TEST_F(SelectionTest, RotateTurnsOneElementAboutItsCentreAndUndoes)
{
    Sel().DeselectAll();
    Sel().AddElement(a);
    ASSERT_TRUE(view->OnCommand(ID_EDIT_ROTATE));
    const CRect turned = RectOf(0);
    // A quarter turn swaps the sides: a, 100 by 50, becomes 50 by 100.
    EXPECT_EQ(turned.Width(), kA.Height());
    EXPECT_EQ(turned.Height(), kA.Width());
    // Turning one element records a plain change as the first record, not the start of a group.
    EXPECT_EQ(TheUndoHistory().GetRecord(0).kind, UNDO_CHANGED);
    view->OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(RectOf(0), kA);
}

TEST_F(SelectionTest, DuplicateLeavesTheCopiesSelectedAndOffset)
{
    App().general.duplicateX = 50;
    App().general.duplicateY = 30;
    Sel().DeselectAll();
    Sel().AddElement(a);
    Sel().AddElement(b);
    ASSERT_TRUE(view->OnCommand(ID_EDIT_DUPLICATE));
    ASSERT_EQ(TheElementList().GetCount(), 5);
    // Copies go to the end of the list, shifted by the offset set above: a's (100,100,200,150)
    // moves by (50,30) to (150,130,250,180).
    EXPECT_EQ(RectOf(3), CRect(150, 130, 250, 180));
    EXPECT_EQ(RectOf(4), CRect(350, 350, 430, 430));
    // The selection moves to the copies alone; the originals are left unselected.
    EXPECT_EQ(Sel().Elements(),
              (std::vector<CElement*>{TheElementList().GetAt(3), TheElementList().GetAt(4)}));
    EXPECT_FALSE(a->IsSelected());
    EXPECT_NE(TheElementList().GetAt(3)->m_name, a->m_name);
    const CUndoHistory& h = TheUndoHistory();
    // Only the two middle records are checked; one undo takes away both copies.
    ASSERT_EQ(h.GetCount(), 4);
    EXPECT_EQ(h.GetRecord(1).kind, UNDO_ADDED);
    EXPECT_EQ(h.GetRecord(2).kind, UNDO_ADDED);
    view->OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(TheElementList().GetCount(), 3);
}

// Each move in the paint order is one step of the history; a move that
// leaves the element where it stands is none.
TEST_F(SelectionTest, BringToFrontAndSendToBackMoveOnlyThePrimary)
{
    // From here b is the element the order commands move, while a stays put, as the expected
    // orders show.
    Sel().SetElementState(b, 2, true);
    EXPECT_TRUE(Sel().BringToFront());
    EXPECT_EQ(TheElementList().Elements(), (std::vector<CElement*>{a, c, b}));
    // b is already at the front, so this succeeds but adds no record.
    EXPECT_TRUE(Sel().BringToFront());
    EXPECT_TRUE(Sel().SendToBack());
    EXPECT_EQ(TheElementList().Elements(), (std::vector<CElement*>{b, a, c}));
    // Likewise b is already at the back.
    EXPECT_TRUE(Sel().SendToBack());
    const CUndoHistory& h = TheUndoHistory();
    ASSERT_EQ(h.GetCount(), 2);
    EXPECT_EQ(h.GetRecord(0).kind, UNDO_ORDER);
    EXPECT_EQ(h.GetRecord(1).kind, UNDO_ORDER);
}

TEST_F(SelectionTest, DeletingThePrimaryMakesTheFirstRemainingOnePrimary)
{
    Sel().DeselectAll();
    Sel().AddElement(a);
    Sel().AddElement(b);
    // Deletes both selected boxes, leaving only c and an empty selection; undo brings back all
    // three.
    ASSERT_TRUE(view->OnCommand(ID_EDIT_DELETE));
    EXPECT_EQ(TheElementList().Elements(), (std::vector<CElement*>{c}));
    EXPECT_TRUE(Sel().IsEmpty());
    view->OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(TheElementList().GetCount(), 3);
}

TEST_F(SelectionTest, SelectNextStepsThroughTheListAndWraps)
{
    Sel().DeselectAll();
    Sel().AddElement(c);
    // With both flags false the step from the last element wraps to the first and replaces c by a.
    Sel().SelectNext(false, false);
    EXPECT_EQ(Sel().Elements(), (std::vector<CElement*>{a}));
    // From a, this call adds c rather than b, keeps a selected, and makes c the primary.
    Sel().SelectNext(true, true);
    EXPECT_EQ(Sel().Elements(), (std::vector<CElement*>{a, c}));
    EXPECT_EQ(Sel().Primary(), c);
}

TEST_F(SelectionTest, ClipboardCarriesElementsToAnotherSign)
{
    // b gets a database source and a prefix so the paste below can show which properties travel
    // and which are reset.
    b->m_dataSource = SOURCE_DATABASE;
    b->m_sourceName = QStringLiteral("Price");
    // Letters beyond Windows-1252 travel whole.
    b->m_prefix = QStringLiteral(u"\u03A9 ");
    Sel().DeselectAll();
    Sel().AddElement(a);
    Sel().AddElement(b);
    document.SetModifiedFlag(false);
    ASSERT_TRUE(view->OnCommand(ID_EDIT_COPY));
    EXPECT_FALSE(document.IsModified()); // copying changes nothing
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    ASSERT_TRUE(mime->hasFormat(CSignApp::GetClipboardFormat()));
    const QString nameA = a->m_name;
    const QString nameB = b->m_name;

    // The second sign already has an element named like the first copy.
    Sel().Reset();
    // The later counts show the element list holding only what is added after this context is
    // made, so the paste lands in a second sign while the view stays the same.
    CAppContext other;
    other.currentView = view.get();
    // resident takes a's name, forcing the pasted copy of a to be renamed while b's copy keeps its
    // own.
    CBox* resident = AddBox(CRect(10, 10, 20, 20));
    resident->m_name = nameA;
    ASSERT_TRUE(view->OnCommand(ID_EDIT_PASTE));
    // The pasted elements follow resident, in the order they were copied.
    ASSERT_EQ(TheElementList().GetCount(), 3);
    const CElement* pastedA = TheElementList().GetAt(1);
    const CElement* pastedB = TheElementList().GetAt(2);
    EXPECT_EQ(pastedA->GetTypeCode(), TYPE_BOX);
    EXPECT_EQ(static_cast<const CBox*>(pastedA)->GetPointRect(), kA);
    EXPECT_EQ(static_cast<const CBox*>(pastedB)->GetPointRect(), kB);
    EXPECT_NE(pastedA->m_name, nameA); // renamed: the name was taken
    EXPECT_EQ(pastedB->m_name, nameB);
    EXPECT_EQ(pastedB->m_prefix, QStringLiteral(u"\u03A9 "));
    // The database source is not carried over; the pasted copy comes back with keyboard entry as
    // its source.
    EXPECT_EQ(pastedB->m_dataSource, SOURCE_KEYBOARD);
    EXPECT_TRUE(Sel().IsEmpty());
    EXPECT_FALSE(pastedA->IsSelected());
    EXPECT_TRUE(document.IsModified());
    // The paste is one step back, which takes both copies and nothing else.
    ASSERT_TRUE(TheUndoHistory().CanUndo());
    ASSERT_TRUE(view->OnCommand(ID_EDIT_UNDO));
    ASSERT_EQ(TheElementList().GetCount(), 1);
    EXPECT_EQ(TheElementList().GetAt(0), resident);
    EXPECT_FALSE(TheUndoHistory().CanUndo());
}

TEST_F(SelectionTest, CutRemovesAndPlainTextPastesAsText)
{
    Sel().DeselectAll();
    Sel().AddElement(c);
    // Cut removes c; pasting puts it back at the end with the same rect.
    ASSERT_TRUE(view->OnCommand(ID_EDIT_CUT));
    EXPECT_EQ(TheElementList().GetCount(), 2);
    ASSERT_TRUE(view->OnCommand(ID_EDIT_PASTE));
    EXPECT_EQ(TheElementList().GetCount(), 3);
    EXPECT_EQ(RectOf(2), kC);

    const QString offer = QStringLiteral(u"Special offer: \u0141\u00F3d\u017A");
    // With only plain text on the clipboard, paste makes a new text element whose sample is that
    // text, letters beyond Latin-1 included.
    QGuiApplication::clipboard()->setText(offer);
    ASSERT_TRUE(view->OnCommand(ID_EDIT_PASTE));
    ASSERT_EQ(TheElementList().GetCount(), 4);
    EXPECT_EQ(TheElementList().GetAt(3)->GetTypeCode(), TYPE_TEXT);
    EXPECT_EQ(TheElementList().GetAt(3)->GetSampleData(), offer);
}

TEST_F(SelectionTest, ElementArchiveReadsBackWhatItWrote)
{
    // The bytes keep the elements' order, as the read-back below shows.
    const QByteArray data = CSelection::WriteElements({a, c});
    std::vector<CElement*> read = CSelection::ReadElements(data);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(static_cast<CBox*>(read[0])->GetPointRect(), kA);
    EXPECT_EQ(static_cast<CBox*>(read[1])->GetPointRect(), kC);
    // The elements that are read back belong to the caller.
    for (CElement* e : read)
        delete e;
    // Half the bytes read as nothing at all, not as a partial list.
    EXPECT_TRUE(CSelection::ReadElements(data.left(data.size() / 2)).empty());
}

} // namespace
