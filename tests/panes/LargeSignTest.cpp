// A sign of many elements in the designer: the work each command does grows
// with the elements it touches, never with their square. Counted, not timed:
// the fonts read at File > Open, the names looked at by Duplicate and Paste,
// the listed elements looked at by Undo and Redo, the property panes built
// and the wait cursors put up by each command, and the canvas's repaints;
// and what the canvas shows after everything is dragged.
#include "Barcode.h"
#include "Box.h"
#include "Commands.h"
#include "DC.h"
#include "DataSourceMap.h"
#include "DesignView.h"
#include "DesignerTest.h"
#include "ElementList.h"
#include "Image.h"
#include "LogFont.h"
#include "MainFrame.h"
#include "PictureBitmap.h"
#include "PriceField.h"
#include "SignData.h"
#include "SymbolMatrix.h"
#include "Table.h"
#include "Text.h"
#include "UndoHistory.h"
#include "WaitCursor.h"

#include "EventCount.h"

#include <QImage>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

class LargeSignTest : public CDesignerCanvasTest
{
protected:
    ~LargeSignTest() override { FrameHooks().chooseFile = nullptr; }

    // count boxes of 20 x 20 in rows over the sign; the frame's pane shows
    // the sign settings.
    void AddBoxes(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto* box = static_cast<CBox*>(TheElementList().CreateElement(QStringLiteral("CBox")));
            const int x = 100 + 40 * (i % 40);
            const int y = 100 + 40 * (i / 40);
            box->SetBounds(view, CRect(x, y, x + 20, y + 20));
        }
    }
    // count rich texts of two lines in two faces, and a box under every
    // fifth one, in rows over the sign, overlapping their neighbours.
    void AddRichTexts(int count)
    {
        const int columns = std::max(1, int(std::lround(std::sqrt(count * 0.64))));
        const int pitchX = 1600 / columns;
        const int pitchY = 2500 / ((count + columns - 1) / columns);
        for (int i = 0; i < count; ++i) {
            const int x = 100 + pitchX * (i % columns);
            const int y = 100 + pitchY * (i / columns);
            if (i % 5 == 4) {
                auto* box =
                    static_cast<CBox*>(TheElementList().CreateElement(QStringLiteral("CBox")));
                box->SetBounds(view, CRect(x, y, x + pitchX, y + pitchY));
                continue;
            }
            auto* text =
                static_cast<CText*>(TheElementList().CreateElement(QStringLiteral("CText")));
            text->BeginCreate(view, x, y);
            CLogFont font(text->m_font);
            font.SetFaceName(QStringLiteral("Times New Roman"));
            font.SetHeight(std::clamp(pitchY / 2, 12, 60));
            text->SetFont(view, font);
            // Two lines, as the pane keeps them when they are typed.
            text->m_maxLines = 2;
            text->SetSampleData(view, QStringLiteral("<b>Fresh</b> <i>pears</i>\n"
                                                     "<font face=\"Courier New\">only</font> %1")
                                          .arg(i));
        }
    }
    // Everything on the sign in a rubber band.
    void SelectAll() { Drag(20, 20, 2080, 2950); }
    int TopLevelCount() const
    {
        int n = 0;
        for (const CElement* element : TheElementList())
            n += element->m_ownedByTable ? 0 : 1;
        return n;
    }
    // Delivers what a command left queued, the canvas's repaint among it.
    static void Settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    static bool NamesDistinct()
    {
        QSet<QString> names;
        for (const CElement* element : TheElementList())
            names.insert(element->m_name.toCaseFolded());
        return names.size() == TheElementList().GetCount();
    }
};

// File > Open reads each face of the sign from the fonts once and measures
// each font (face, size and style) once, however many texts use them.
TEST_F(LargeSignTest, OpeningASignReadsEachFontOnce)
{
    const char* const faces[] = {"Times New Roman", "Courier New"};
    const int heights[] = {30, 60};
    for (int i = 0; i < 60; ++i) {
        auto* text = static_cast<CText*>(TheElementList().CreateElement(QStringLiteral("CText")));
        text->BeginCreate(view, 100 + 200 * (i % 8), 100 + 150 * (i / 8));
        CLogFont font(text->m_font);
        font.SetFaceName(QString::fromLatin1(faces[i % 2]));
        font.SetHeight(heights[(i / 2) % 2]);
        text->SetFont(view, font);
        text->SetSampleData(view, QStringLiteral("Pears %1").arg(i));
    }
    const QString path = home.FilePath(QStringLiteral("texts.sgn"));
    ASSERT_TRUE(frame->Document().OnSaveDocument(path));
    frame->Document().SetModifiedFlag(false);

    FrameHooks().chooseFile = [path](QWidget*, const CFileChoice&) { return path; };
    const qint64 facesBefore = CPrinterFontMetrics::FacesEnumerated();
    const qint64 fontsBefore = CPrinterFontMetrics::FontsMeasured();
    Command(ID_FILE_OPEN);
    ASSERT_EQ(TheElementList().GetCount(), 60);
    // The two faces and the default face of a new font record; the four
    // fonts and the default font.
    EXPECT_LE(CPrinterFontMetrics::FacesEnumerated() - facesBefore, 3);
    EXPECT_LE(CPrinterFontMetrics::FontsMeasured() - fontsBefore, 5);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
}

// The ink of a price's parts is measured once for each font and text,
// however many prices show them: File > Open of a sign of many prices, and
// Paste of them all, find what was measured for the first.
TEST_F(LargeSignTest, PricesMeasureTheInkOfEachFontAndTextOnce)
{
    constexpr int kPrices = 60;
    for (int i = 0; i < kPrices; ++i) {
        auto* price = static_cast<CPriceField*>(
            TheElementList().CreateElement(QStringLiteral("CPriceField")));
        ASSERT_NE(price, nullptr);
        price->SetSampleData(view, QStringLiteral("%1.99").arg(i % 10));
        const int x = 100 + 200 * (i % 8);
        const int y = 100 + 150 * (i / 8);
        price->SetBounds(view, CRect(x, y, x + 150, y + 100));
    }
    const QString path = home.FilePath(QStringLiteral("prices.sgn"));
    ASSERT_TRUE(frame->Document().OnSaveDocument(path));
    frame->Document().SetModifiedFlag(false);

    FrameHooks().chooseFile = [path](QWidget*, const CFileChoice&) { return path; };
    qint64 before = CPriceField::InkMeasured();
    Command(ID_FILE_OPEN);
    ASSERT_EQ(TheElementList().GetCount(), kPrices);
    EXPECT_LE(CPriceField::InkMeasured() - before, 5);

    SelectAll();
    ASSERT_EQ(view->Selection().GetCount(), kPrices);
    Command(ID_EDIT_COPY);
    before = CPriceField::InkMeasured();
    Command(ID_EDIT_PASTE);
    ASSERT_EQ(TheElementList().GetCount(), 2 * kPrices);
    EXPECT_LE(CPriceField::InkMeasured() - before, 5);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
}

// File > Open encodes each symbol's data once, however many QR Codes carry
// it: an element read does not encode a sample first, nor the same data
// again.
TEST_F(LargeSignTest, OpeningASignEncodesEachSymbolOnce)
{
    for (int i = 0; i < 20; ++i) {
        auto* code = static_cast<CBarcode*>(
            TheElementList().CreateElement(QStringLiteral("CQRCode")));
        ASSERT_NE(code, nullptr);
        code->m_origin = CPoint(100 + 250 * (i % 5), 100 + 250 * (i / 5));
        code->SetDataText(QStringLiteral("https://example.com/%1").arg(i % 4), SOURCE_FIXED,
                          QString(), TRUE);
        code->RecalcPosition(view);
    }
    const QString path = home.FilePath(QStringLiteral("codes.sgn"));
    ASSERT_TRUE(frame->Document().OnSaveDocument(path));
    frame->Document().SetModifiedFlag(false);

    FrameHooks().chooseFile = [path](QWidget*, const CFileChoice&) { return path; };
    const qint64 before = CSymbolMatrix::Encodings();
    Command(ID_FILE_OPEN);
    ASSERT_EQ(TheElementList().GetCount(), 20);
    // Four texts and the sample.
    EXPECT_LE(CSymbolMatrix::Encodings() - before, 5);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
}

// Duplicate and Paste of many elements look at each name a few times, not
// once for every element added, and every element keeps a name of its own.
TEST_F(LargeSignTest, DuplicateAndPasteLookAtEachNameAFewTimes)
{
    constexpr int kCount = 150;
    AddBoxes(kCount);
    SelectAll();
    ASSERT_EQ(view->Selection().GetCount(), kCount);
    const CElementList& list = TheElementList();

    qint64 before = list.NamesLookedAt();
    Command(ID_EDIT_DUPLICATE);
    ASSERT_EQ(list.GetCount(), 2 * kCount);
    EXPECT_LE(list.NamesLookedAt() - before, 4 * list.GetCount());
    EXPECT_TRUE(NamesDistinct());
    // The copies take the numbers after the boxes', in turn.
    EXPECT_EQ(list.GetAt(kCount)->m_name, QStringLiteral("Box%1").arg(kCount + 1));
    EXPECT_EQ(list.GetAt(2 * kCount - 1)->m_name, QStringLiteral("Box%1").arg(2 * kCount));

    Command(ID_EDIT_COPY);
    before = list.NamesLookedAt();
    Command(ID_EDIT_PASTE);
    // The copies pasted take the next numbers.
    ASSERT_EQ(list.GetCount(), 3 * kCount);
    EXPECT_LE(list.NamesLookedAt() - before, 4 * list.GetCount());
    EXPECT_TRUE(NamesDistinct());
    EXPECT_EQ(list.GetAt(3 * kCount - 1)->m_name, QStringLiteral("Box%1").arg(3 * kCount));
}

// Pasting one element, or a table with its cells, into a sign of many looks
// at each element's name once, and gives each copy the lowest number free
// after its kind's name.
TEST_F(LargeSignTest, PastingLooksAtEachNameOnce)
{
    constexpr int kCount = 150;
    AddBoxes(kCount);
    CElementList& list = TheElementList();
    auto* table = static_cast<CTable*>(list.CreateElement(QStringLiteral("CTable")));
    ASSERT_NE(table, nullptr);
    table->SetBounds(view, CRect(100, 1500, 500, 1800));
    ASSERT_TRUE(table->SetFormat(QStringLiteral("<table><tr><td type=\"1\"></td><td "
                                                "type=\"3\"></td></tr><tr><td type=\"3\"></td>"
                                                "<td type=\"1\"></td></tr></table>")));
    // Box5 leaves its number free.
    CElement* fifth = list.GetAt(4);
    ASSERT_EQ(fifth->m_name, QStringLiteral("Box5"));
    const CPoint at = CSelection::PositionRect(fifth).CenterPoint();
    Click(at.x, at.y);
    Command(ID_EDIT_DELETE);

    for (CElement* original : {list.GetAt(0), static_cast<CElement*>(table)}) {
        SCOPED_TRACE(original->m_name.toStdString());
        const CPoint centre = CSelection::PositionRect(original).CenterPoint();
        Click(centre.x, centre.y);
        ASSERT_EQ(view->Selection().Primary(), original);
        Command(ID_EDIT_COPY);
        const int before = list.GetCount();
        const qint64 looked = list.NamesLookedAt();
        Command(ID_EDIT_PASTE);
        ASSERT_GT(list.GetCount(), before);
        EXPECT_LE(list.NamesLookedAt() - looked, list.GetCount());
        EXPECT_TRUE(NamesDistinct());
    }
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](const CElement* element) {
        return element->m_name == QStringLiteral("Box5");
    }));
}

// Dragging everything on a sign of many rich texts leaves the canvas as a
// full repaint draws it: nothing of a text stays painted at its old place,
// whether the canvas painted on the way, or the pointer rested there long
// enough for the elements to follow it.
TEST_F(LargeSignTest, ADropOfEverythingLeavesTheCanvasAsAFullRepaintDrawsIt)
{
    for (const int count : {200, 2000}) {
        AddRichTexts(count);
        Settle();
        SelectAll();
        ASSERT_EQ(view->Selection().GetCount(), count);
        Shot();
        for (const bool rest : {false, true}) {
            for (const CPoint by : {CPoint(50, 50), CPoint(-120, 30)}) {
                SCOPED_TRACE(testing::Message() << count << " elements, by " << by.x << ", " << by.y
                                                << (rest ? ", resting" : ""));
                const CPoint grab =
                    CSelection::PositionRect(TheElementList().GetAt(0)).CenterPoint();
                PaintedDrag(grab, by, rest);
                ASSERT_EQ(view->Mode(), MODE_SELECT);
                ASSERT_EQ(view->Selection().GetCount(), count);
                const QImage shown = Shot();
                const QImage fresh = FreshShot();
                ASSERT_FALSE(fresh.isNull());
                EXPECT_TRUE(shown == fresh);
            }
        }
        Command(ID_EDIT_DELETE);
        ASSERT_TRUE(TheElementList().IsEmpty());
    }
}

// Pictures of a few photographs shown by many elements are resampled for
// the canvas once per photograph and size: at File > Open, and not again
// when a drop, Undo, Redo or an Undo of Delete put the elements elsewhere
// or back.
TEST_F(LargeSignTest, PicturesAreResampledOncePerPhotographAndSize)
{
    constexpr int kPhotographs = 3;
    constexpr int kCount = 30;
    QStringList photographs;
    for (int n = 0; n < kPhotographs; ++n) {
        QImage photo(600, 400, QImage::Format_RGB32);
        photo.fill(QColor::fromHsv(100 * n, 200, 200));
        photographs << home.FilePath(QStringLiteral("photo%1.jpg").arg(n));
        ASSERT_TRUE(photo.save(photographs.back(), "JPG"));
    }
    for (int i = 0; i < kCount; ++i) {
        auto* image =
            static_cast<CImage*>(TheElementList().CreateElement(QStringLiteral("CImage")));
        ASSERT_TRUE(image->LoadFile(view, photographs[i % kPhotographs]));
        const int x = 100 + 300 * (i % 6);
        const int y = 100 + 250 * (i / 6);
        const CRect place(x, y, x + 240, y + 160);
        image->BeginCreate(view, x, y);
        image->m_pictureRect = place;
        image->m_frameRect = place;
        image->SetBounds(view, place);
    }
    const QString path = home.FilePath(QStringLiteral("photographs.sgn"));
    ASSERT_TRUE(frame->Document().OnSaveDocument(path));
    frame->Document().SetModifiedFlag(false);
    CPictureBitmap::ClearCache();

    FrameHooks().chooseFile = [path](QWidget*, const CFileChoice&) { return path; };
    Command(ID_FILE_OPEN);
    ASSERT_EQ(TheElementList().GetCount(), kCount);
    // At full size every picture covers the same whole pixels; the sign
    // may have been shown at its own zoom before.
    view->FullSize();
    Settle();
    Surface()->repaint();
    const quint64 made = CPictureBitmap::DevicePicturesMade();
    EXPECT_GE(made, quint64(1));
    EXPECT_LE(made, quint64(2 * kPhotographs));

    SelectAll();
    ASSERT_EQ(view->Selection().GetCount(), kCount);
    const CPoint grab = CSelection::PositionRect(TheElementList().GetAt(0)).CenterPoint();
    Drag(grab.x, grab.y, grab.x + 40, grab.y + 40);
    Settle();
    Surface()->repaint();
    EXPECT_EQ(CPictureBitmap::DevicePicturesMade(), made);
    for (const int id : {ID_EDIT_UNDO, ID_EDIT_REDO, ID_EDIT_DELETE, ID_EDIT_UNDO}) {
        SCOPED_TRACE(id);
        if (id == ID_EDIT_DELETE)
            SelectAll();
        Command(id);
        Settle();
        Surface()->repaint();
        EXPECT_EQ(CPictureBitmap::DevicePicturesMade(), made);
    }
    EXPECT_EQ(TopLevelCount(), kCount);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
}

// Undo and Redo of a move of many elements find each element of the step
// without a look through the whole sign for every one, and each builds the
// property pane once; Delete and Align of all of them build it at most once.
TEST_F(LargeSignTest, CommandsOnManyElementsLookAtEachOnce)
{
    constexpr int kCount = 150;
    AddBoxes(kCount);
    CUndoHistory& history = TheUndoHistory();
    const auto moveAll = [&] {
        SelectAll();
        ASSERT_EQ(view->Selection().GetCount(), kCount);
        const CPoint grab = CSelection::PositionRect(TheElementList().GetAt(0)).CenterPoint();
        Drag(grab.x, grab.y, grab.x + 30, grab.y + 30);
        ASSERT_EQ(view->Selection().GetCount(), kCount);
    };
    const auto last = [] {
        return static_cast<CBox*>(TheElementList().GetAt(kCount - 1))->GetPointRect();
    };
    const CRect before = last();
    moveAll();
    const CRect moved = last();
    ASSERT_NE(moved.TopLeft(), before.TopLeft());

    // Undo with the moved elements selected, then Redo.
    for (const int id : {ID_EDIT_UNDO, ID_EDIT_REDO}) {
        SCOPED_TRACE(id);
        const qint64 looked = history.ElementsLookedAt();
        const int panes = frame->PanesBuilt();
        Command(id);
        EXPECT_LE(history.ElementsLookedAt() - looked, 4 * kCount);
        EXPECT_EQ(frame->PanesBuilt() - panes, 1);
        EXPECT_EQ(view->Selection().GetCount(), 0);
        EXPECT_EQ(last(), id == ID_EDIT_UNDO ? before : moved);
    }

    SelectAll();
    int panes = frame->PanesBuilt();
    Command(ID_ALIGN_LEFT);
    EXPECT_LE(frame->PanesBuilt() - panes, 1);
    panes = frame->PanesBuilt();
    Command(ID_EDIT_DELETE);
    EXPECT_EQ(TopLevelCount(), 0);
    EXPECT_LE(frame->PanesBuilt() - panes, 1);
    const qint64 looked = history.ElementsLookedAt();
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(TopLevelCount(), kCount);
    EXPECT_LE(history.ElementsLookedAt() - looked, 4 * kCount);
}

// A step on many texts and prices, each laid out again where it goes, as a
// person takes it from the menu or drags it with the mouse: one wait cursor
// for the whole step, not one an element (on a desktop each goes to the
// window system and back), one repaint of the canvas at most (none when what
// changed lies outside the part shown), drawing each element at most once,
// and the pane built at most once.
TEST_F(LargeSignTest, AStepOnManyTextsShowsOneWaitCursorAndPaintsOnce)
{
    constexpr int kTexts = 150;
    constexpr int kPrices = 50;
    constexpr int kCount = kTexts + kPrices;
    // Prices in a row below the texts, each laid out again when it moves.
    for (int i = 0; i < kPrices; ++i) {
        auto* price = static_cast<CPriceField*>(
            TheElementList().CreateElement(QStringLiteral("CPriceField")));
        ASSERT_NE(price, nullptr);
        price->SetSampleData(view, QStringLiteral("%1.99").arg(i));
        const int x = 100 + 36 * (i % 50);
        price->SetBounds(view, CRect(x, 2700, x + 30, 2780));
    }
    AddRichTexts(kTexts);
    ASSERT_EQ(TopLevelCount(), kCount);
    CEventCount paints(QEvent::Paint);
    Surface()->installEventFilter(&paints);
    const CElementList& list = TheElementList();
    struct Step
    {
        const char* name;
        int id;
        bool selectAllFirst;
    };
    const Step steps[] = {
        {"Duplicate", ID_EDIT_DUPLICATE, true},
        {"Undo of the duplicate", ID_EDIT_UNDO, false},
        {"Redo of the duplicate", ID_EDIT_REDO, false},
        {"Undo again", ID_EDIT_UNDO, false},
        {"Align Left", ID_ALIGN_LEFT, true},
        {"Align Top", ID_ALIGN_TOP, true},
        {"Undo of the alignment", ID_EDIT_UNDO, false},
        {"Centre across the sign", ID_CENTRE_HORIZONTAL, true},
        {"Space evenly down", ID_SPACE_VERTICAL, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.selectAllFirst) {
            SelectAll();
            ASSERT_EQ(view->Selection().GetCount(), kCount);
        }
        Settle();
        const int cursors = CWaitCursor::Shown();
        const int painted = paints.count;
        const qint64 drawn = list.ElementsDrawn();
        const int panes = frame->PanesBuilt();
        Command(step.id);
        Settle();
        EXPECT_LE(CWaitCursor::Shown() - cursors, 1);
        EXPECT_LE(paints.count - painted, 1);
        EXPECT_LE(list.ElementsDrawn() - drawn, list.GetCount());
        EXPECT_LE(frame->PanesBuilt() - panes, 1);
    }

    // Everything dragged by the mouse, the pointer resting half way until
    // the texts follow it, and dropped: one wait cursor each time they
    // follow the pointer (the drag timer may fire after a move too) and one
    // at the drop, never one a text.
    SelectAll();
    ASSERT_EQ(view->Selection().GetCount(), kCount);
    Settle();
    // Grabbed by the box nearest the sign's top-left corner, which shows.
    const CElement* first = nullptr;
    for (const CElement* element : list) {
        if (element->GetTypeName() == QLatin1String("Box") &&
            (!first || element->m_bounds.top + element->m_bounds.left <
                           first->m_bounds.top + first->m_bounds.left))
            first = element;
    }
    ASSERT_NE(first, nullptr);
    const CPoint grab = CSelection::PositionRect(first).CenterPoint();
    const int cursors = CWaitCursor::Shown();
    const int painted = paints.count;
    PaintedDrag(grab, CPoint(40, 40), true);
    Settle();
    EXPECT_LE(CWaitCursor::Shown() - cursors, 4);
    EXPECT_LE(paints.count - painted, 4) << "one paint after the press, each move and the drop";
    Surface()->removeEventFilter(&paints);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
}

// The wait cursor of a step over many elements stays up until the canvas
// has painted what the step did: the repaint is the longest part of the
// step, and an arrow back before it tells the person the work is done.
TEST_F(LargeSignTest, TheWaitCursorStaysUntilTheCanvasHasPainted)
{
    AddRichTexts(100);
    CEventCount paints(QEvent::Paint);
    Surface()->installEventFilter(&paints);
    const auto cursorShape = [] {
        const QCursor* shown = QGuiApplication::overrideCursor();
        return shown ? int(shown->shape()) : -1;
    };
    const struct
    {
        const char* name;
        int id;
        bool selectAllFirst;
    } steps[] = {
        {"Duplicate", ID_EDIT_DUPLICATE, true},
        {"Undo", ID_EDIT_UNDO, false},
        {"Align Left", ID_ALIGN_LEFT, true},
        {"Copy and Paste", ID_EDIT_PASTE, true},
        {"Delete", ID_EDIT_DELETE, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.selectAllFirst)
            SelectAll();
        if (step.id == ID_EDIT_PASTE)
            Command(ID_EDIT_COPY);
        Settle();
        ASSERT_EQ(cursorShape(), -1);
        const int painted = paints.count;
        Command(step.id);
        // The command has returned; its repaint has not come yet.
        ASSERT_EQ(paints.count, painted);
        EXPECT_EQ(cursorShape(), int(Qt::WaitCursor));
        QTRY_VERIFY(paints.count > painted);
        EXPECT_EQ(cursorShape(), -1) << "the cursor outlived the paint";
    }
    Surface()->removeEventFilter(&paints);
}

// Steps on many elements that take their data from typed input put each
// element back into the data paths, or take it out, by looking at a few
// nodes of the map, and find it in the sign's list by looking at a few
// places, not at every node or element for every element: a move undone
// and redone, a delete and its Undo, a duplicate and its Undo. Each element
// keeps its node, and a text fed by another stays linked to it.
TEST_F(LargeSignTest, StepsOnManyDataFedElementsLookAtAFewNodesEach)
{
    constexpr int kCount = 300;
    CElementList& list = TheElementList();
    for (int i = 0; i < kCount; ++i) {
        const int x = 100 + 80 * (i % 20);
        const int y = 100 + 80 * (i / 20);
        CElement* element = nullptr;
        if (i % 3 == 2) {
            auto* code = static_cast<CBarcode*>(list.CreateElement(QStringLiteral("CQRCode")));
            code->m_origin = CPoint(x, y);
            code->SetDataSource(SOURCE_KEYBOARD, QString());
            code->SetSampleData(view, QStringLiteral("https://example.com/%1").arg(i));
            code->RecalcPosition(view);
            element = code;
        } else {
            auto* text = static_cast<CText*>(list.CreateElement(QStringLiteral("CText")));
            text->BeginCreate(view, x, y);
            text->SetDataSource(SOURCE_KEYBOARD, QString());
            text->SetSampleData(view, QStringLiteral("Pears %1").arg(i));
            element = text;
        }
        ASSERT_NE(element, nullptr);
    }
    // Below them, a typed text that feeds another.
    auto* source = static_cast<CText*>(list.CreateElement(QStringLiteral("CText")));
    source->BeginCreate(view, 100, 2600);
    source->SetDataSource(SOURCE_KEYBOARD, QString());
    auto* fed = static_cast<CText*>(list.CreateElement(QStringLiteral("CText")));
    fed->BeginCreate(view, 100, 2800);
    fed->SetDataSource(SOURCE_ELEMENT, source->m_name);
    const QString path = home.FilePath(QStringLiteral("typed.sgn"));
    ASSERT_TRUE(frame->Document().OnSaveDocument(path));
    frame->Document().SetModifiedFlag(false);
    FrameHooks().chooseFile = [path](QWidget*, const CFileChoice&) { return path; };
    Command(ID_FILE_OPEN);
    ASSERT_EQ(list.GetCount(), kCount + 2);

    CDataSourceMap& map = TheDataSourceMap();
    const auto everyNode = [&map, &list] {
        if (map.GetNodeCount() != list.GetCount())
            return false;
        return std::all_of(list.begin(), list.end(),
                           [&map](CElement* e) { return map.FindNode(e) != nullptr; });
    };
    // The text fed by another is linked to it.
    const auto feeds = [&map, &list] {
        for (CElement* element : list) {
            if (element->m_dataSource == SOURCE_ELEMENT)
                return map.GetDependentCount(list.FindByName(element->m_sourceName)) == 1;
        }
        return false;
    };
    ASSERT_TRUE(everyNode());
    ASSERT_TRUE(feeds());
    // The elements from the bottom of the sign up.
    const auto names = [&list] {
        QStringList all;
        for (const CElement* element : list)
            all << element->m_name;
        return all;
    };
    const QStringList opened = names();
    struct Step
    {
        const char* what;
        int command;
    };
    const Step steps[] = {
        {"move", 0},
        {"undo of the move", ID_EDIT_UNDO},
        {"redo of the move", ID_EDIT_REDO},
        {"delete", ID_EDIT_DELETE},
        {"undo of the delete", ID_EDIT_UNDO},
        {"duplicate", ID_EDIT_DUPLICATE},
        {"undo of the duplicate", ID_EDIT_UNDO},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The grid in a band: not the text that feeds another, which a
        // delete keeps.
        if (step.command == ID_EDIT_DELETE || step.command == ID_EDIT_DUPLICATE) {
            Drag(20, 20, 2080, 2400);
            ASSERT_EQ(view->Selection().GetCount(), kCount);
        }
        const qint64 looked = map.GetNodesSwept();
        const qint64 positions = list.PositionsLookedAt();
        if (step.command) {
            Command(step.command);
        } else {
            SelectAll();
            ASSERT_EQ(view->Selection().GetCount(), kCount + 2);
            const CPoint grab = CSelection::PositionRect(list.GetAt(0)).CenterPoint();
            Drag(grab.x, grab.y, grab.x + 30, grab.y + 30);
        }
        EXPECT_LE(map.GetNodesSwept() - looked, 4 * kCount);
        EXPECT_LE(list.PositionsLookedAt() - positions, 10 * kCount);
        EXPECT_TRUE(everyNode());
        EXPECT_TRUE(feeds());
        // Moved, or the step undone, the elements stand in the order of the
        // sign as it was opened: those deleted came back where each stood.
        if (step.command != ID_EDIT_DELETE && step.command != ID_EDIT_DUPLICATE) {
            EXPECT_EQ(names(), opened);
        }
    }
    EXPECT_EQ(list.GetCount(), kCount + 2);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
}

} // namespace

// The canvas shows a barcode's bars from the device picture made the first
// time it showed them at that size: painting the sign again, or copies of
// its barcodes duplicated or pasted, makes none.
TEST_F(LargeSignTest, BarcodesShownAgainUseTheirDevicePictures)
{
    constexpr int kCount = 20;
    for (int i = 0; i < kCount; ++i) {
        auto* code =
            static_cast<CBarcode*>(TheElementList().CreateElement(QStringLiteral("CEan13")));
        ASSERT_NE(code, nullptr);
        code->m_origin = CPoint(100 + 300 * (i % 4), 100 + 300 * (i / 4));
        code->SetDataText(QStringLiteral("40012345%1").arg(i, 4, 10, QLatin1Char('0')),
                          SOURCE_FIXED, QString(), TRUE);
        code->RecalcPosition(view);
    }
    const qint64 before = CDC::SymbolPicturesMade();
    view->WholeSign();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    Surface()->repaint();
    const qint64 made = CDC::SymbolPicturesMade();
    EXPECT_GT(made, before);
    Surface()->repaint();
    EXPECT_EQ(CDC::SymbolPicturesMade(), made);
    // Copies share their bars.
    SelectAll();
    ASSERT_EQ(view->Selection().GetCount(), kCount);
    Command(ID_EDIT_DUPLICATE);
    Settle();
    ASSERT_EQ(TheElementList().GetCount(), 2 * kCount);
    Surface()->repaint();
    EXPECT_EQ(CDC::SymbolPicturesMade(), made);
    Command(ID_EDIT_COPY);
    Command(ID_EDIT_PASTE);
    Settle();
    ASSERT_EQ(TheElementList().GetCount(), 3 * kCount);
    Surface()->repaint();
    EXPECT_EQ(CDC::SymbolPicturesMade(), made);
}

// Pasting one element into a sign of many draws the elements where the
// copy lands and where the selection let go was, not the whole sign: whether
// the pane stays (nothing was selected) or changes, when the canvas also
// draws the part of it newly shown beside the narrower pane.
TEST_F(LargeSignTest, PastingOneElementDrawsWhereItLies)
{
    constexpr int kCount = 150;
    AddBoxes(kCount);
    const CElementList& list = TheElementList();
    CElement* box = list.GetAt(0);
    const CPoint centre = CSelection::PositionRect(box).CenterPoint();
    // The elements meeting a rectangle of the sign, or a part of the canvas.
    const auto meeting = [&](const CRect& area, const QRect& part) {
        int n = 0;
        for (const CElement* element : list) {
            const CRect& b = element->m_bounds;
            const QRect shown(Dp(b.left, b.top), Dp(b.right, b.bottom));
            n += area.Intersects(b) || shown.intersects(part) ? 1 : 0;
        }
        return n;
    };
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected);
        Click(centre.x, centre.y);
        ASSERT_EQ(view->Selection().Primary(), box);
        Command(ID_EDIT_COPY);
        if (!selected) {
            Click(2050, 2900);
            ASSERT_TRUE(view->Selection().IsEmpty());
        }
        Settle();
        // Where the box is, with its handles while selected, and a pixel
        // round it.
        CRect area = box->m_bounds;
        area.InflateRect(5, 5, 5, 5);
        const int before = list.GetCount();
        const int width = Surface()->width();
        const qint64 drawn = list.ElementsDrawn();
        Command(ID_EDIT_PASTE);
        Settle();
        ASSERT_EQ(list.GetCount(), before + 1);
        const QRect newlyShown(width, 0, std::max(0, Surface()->width() - width),
                               Surface()->height());
        EXPECT_EQ(newlyShown.isEmpty(), !selected);
        EXPECT_GE(list.ElementsDrawn() - drawn, 1);
        EXPECT_LE(list.ElementsDrawn() - drawn, meeting(area, newlyShown));
        EXPECT_LT(meeting(area, newlyShown), kCount / 2);
    }
}

// A paste gives the elements as they were copied, whatever became of them
// since.
TEST_F(LargeSignTest, PasteGivesTheElementsAsCopied)
{
    AddBoxes(3);
    auto* box = static_cast<CBox*>(TheElementList().GetAt(1));
    const CRect copied = box->GetPointRect();
    const CPoint centre = CSelection::PositionRect(box).CenterPoint();
    Click(centre.x, centre.y);
    ASSERT_EQ(view->Selection().Primary(), box);
    Command(ID_EDIT_COPY);
    Drag(centre.x, centre.y, centre.x + 200, centre.y + 300);
    ASSERT_NE(box->GetPointRect(), copied);
    Command(ID_EDIT_PASTE);
    ASSERT_EQ(TheElementList().GetCount(), 4);
    auto* pasted = dynamic_cast<CBox*>(TheElementList().GetAt(3));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetPointRect(), copied);
    EXPECT_NE(pasted->m_name, box->m_name);
}
