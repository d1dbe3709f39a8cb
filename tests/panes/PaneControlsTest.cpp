/*
 * Tests the pane's controls: a picture button, a colour swatch, the colour conversions, a list
 * control, a tab of pages and the undo-step grouping. Each test builds a control, drives it
 * through its setters or through synthetic mouse input, and checks the returned codes and the
 * visible state. Table-driven cases run in order against one object, so each case sees the state
 * the earlier ones left. The swatch test replaces the static chooser hook and puts the old one
 * back, so later tests see it unchanged.
 */
#include "PaneControls.h"

#include "ResourceIds.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class PaneControlsTest : public ::testing::Test
{
protected:
    // The widget application must exist before the test body builds any widget.
    PaneControlsTest() { EnsureWidgetApp(); }
};

QIcon RedIcon()
{
    // A solid red 16x16 icon, so the centre pixel tells the in icon apart from a grey copy of it.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

TEST_F(PaneControlsTest, PictureButtonSettersRefuseValuesOutOfRange)
{
    CPictureButton button(QStringLiteral("Print"));
    struct Case
    {
        const char* what;
        int result;
        int expected;
    };
    // The calls run in list order against one button. The refused align 4 and -1 and pressed style
    // 2 leave the values alone, so the last accepted align, 3, is what Align reports as
    // ICON_OVERLAP.
    const Case cases[] = {
        {"align 4", button.SetAlign(4), CPictureButton::BAD_ALIGN},
        {"align -1", button.SetAlign(-1), CPictureButton::BAD_ALIGN},
        {"pressed style 2", button.SetPressedStyle(2), CPictureButton::BAD_PRESSED_STYLE},
        {"align 1", button.SetAlign(1), CPictureButton::OK},
        {"pressed style 1", button.SetPressedStyle(1), CPictureButton::OK},
        {"align 3", button.SetAlign(3), CPictureButton::OK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
    // The refused values left the last accepted ones in place.
    EXPECT_EQ(button.Align(), CPictureButton::ICON_OVERLAP);
    EXPECT_EQ(button.PressedStyle(), 1);
}

TEST_F(PaneControlsTest, PictureButtonIconsAndCheckMode)
{
    CPictureButton button(QStringLiteral("Go"));
    // A path with no picture behind it still returns OK; only HasIcon shows that nothing loaded.
    EXPECT_EQ(button.SetIcon(QStringLiteral(":/no/such/icon.png")), CPictureButton::OK);
    EXPECT_FALSE(button.HasIcon()) << "a missing picture leaves no icon";

    // The out icon is passed empty, yet with kOutGrey the button reports an out icon. The checks
    // below show that it is grey.
    EXPECT_EQ(button.SetIconHandles(RedIcon(), QIcon(), CPictureButton::kOutGrey),
              CPictureButton::OK);
    EXPECT_TRUE(button.HasIcon());
    ASSERT_TRUE(button.HasOutIcon());
    // The grey copy shows in the normal state.
    const QImage normal = button.CurrentIcon().pixmap(16, 16).toImage();
    // Grey means equal red, green and blue at the centre; the red source is 255,0,0, so an
    // ungreyed copy would fail.
    const QRgb p = normal.pixel(8, 8);
    EXPECT_EQ(qRed(p), qGreen(p));
    EXPECT_EQ(qGreen(p), qBlue(p));

    // Outside check-box mode SetCheck does nothing; inside it, clicks flip.
    button.SetCheck(true);
    // SetCheck before SetCheckBoxMode is ignored.
    EXPECT_FALSE(button.GetCheck());
    button.SetCheckBoxMode(true);
    button.resize(80, 30);
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.GetCheck());
    // Checked, the button looks pressed and shows the in icon.
    EXPECT_EQ(QColor(button.CurrentIcon().pixmap(16, 16).toImage().pixel(8, 8)), QColor(Qt::red));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(button.GetCheck());
    // Painting in every state must not fail.
    for (int align = 0; align <= 3; ++align) {
        button.SetAlign(align);
        button.SetFlat(align % 2 == 0);
        EXPECT_FALSE(button.grab().isNull());
    }
}

TEST_F(PaneControlsTest, PictureButtonDoubleClickGivesTwoClicks)
{
    CPictureButton button(QStringLiteral("Next"));
    button.resize(80, 30);
    button.show();
    QSignalSpy clicks(&button, &QPushButton::clicked);
    // What the system sends for a double click: press, release, double
    // click, release.
    const QPoint at(10, 10);
    QTest::mousePress(&button, Qt::LeftButton, {}, at);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, at);
    // The double-click event is built and sent by hand, so the sequence is exactly press, release,
    // double click, release. The second click must come from the double-click press.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), button.mapToGlobal(QPointF(at)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &dbl);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks.count(), 2);
}

TEST_F(PaneControlsTest, DisablingTheFocusedButtonMovesTheFocusOn)
{
    QWidget window;
    auto* first = new CPictureButton(QStringLiteral("A"), &window);
    auto* second = new QPushButton(QStringLiteral("B"), &window);
    window.show();
    // Focus only moves within the active window; without this, hasFocus would stay false.
    QApplication::setActiveWindow(&window);
    first->setFocus();
    ASSERT_TRUE(first->hasFocus());
    // Disabling the focused CPictureButton must hand focus to the next child, button B.
    first->setEnabled(false);
    EXPECT_TRUE(second->hasFocus());
}

TEST_F(PaneControlsTest, ColourSwatchStoresAChosenColourAndKeepsItOnCancel)
{
    QWidget owner;
    QWidget swatchControl(&owner);
    COLORREF colour = MakeRGB(1, 2, 3);
    CColourSwatch unattached;
    // A swatch with no control, owner or colour attached refuses to choose.
    EXPECT_FALSE(unattached.ChooseColour()) << "nothing attached";

    CColourSwatch swatch;
    swatch.Attach(&swatchControl, &owner, &colour);
    // ColourChooser returns a reference to a static hook, so assigning to it replaces the dialog
    // for every swatch. The old hook is restored further down.
    auto old = CColourSwatch::ColourChooser();
    COLORREF offered = 0;
    // This chooser records the colour it was offered and cancels. The stored colour must stay
    // 1,2,3.
    CColourSwatch::ColourChooser() = [&](QWidget*, COLORREF& c) {
        offered = c;
        return false;
    };
    EXPECT_FALSE(swatch.ChooseColour());
    EXPECT_EQ(offered, MakeRGB(1, 2, 3)) << "the current colour is preselected";
    EXPECT_EQ(colour, MakeRGB(1, 2, 3));

    CColourSwatch::ColourChooser() = [](QWidget*, COLORREF& c) {
        c = MakeRGB(0, 128, 255);
        return true;
    };
    EXPECT_TRUE(swatch.ChooseColour());
    EXPECT_EQ(colour, MakeRGB(0, 128, 255));
    CColourSwatch::ColourChooser() = old;

    // The control shows the colour.
    swatchControl.resize(20, 10);
    // The centre pixel, 10,5, of the 20x10 control must carry the accepted colour.
    const QImage image = swatchControl.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(10, 5)), QColor(0, 128, 255));
}

TEST_F(PaneControlsTest, ColourConversionKeepsTheComponents)
{
    const COLORREF ref = MakeRGB(10, 20, 30);
    EXPECT_EQ(ColourFromRef(ref), QColor(10, 20, 30));
    EXPECT_EQ(RefFromColour(QColor(10, 20, 30)), ref);
    // Red sits in the low byte: 10, 20 and 30 are 0x0A, 0x14 and 0x1E, giving 0x001E140A.
    EXPECT_EQ(ref, COLORREF(0x001E140A)) << "0x00BBGGRR";
}

TEST_F(PaneControlsTest, ListFindsSelectsAndFitsItsItems)
{
    CListCtrlEx list;
    // String id 1 has no resource string, so the column is not inserted and -1 comes back.
    EXPECT_EQ(list.InsertColumnId(0, 1, Qt::AlignLeft, 50), -1) << "no such string";
    EXPECT_EQ(list.columnCount(), 0);
    ASSERT_EQ(list.InsertColumnId(0, IDS_SOURCE_KEYBOARD, Qt::AlignLeft, 50), 0);

    // An empty list fits its column to the caption.
    const int caption =
        QFontMetrics(list.horizontalHeader()->font()).horizontalAdvance(QStringLiteral("Keyboard"));
    // With no rows the width comes from the caption alone: its advance plus 15, or plus 31 when
    // the flag is true.
    EXPECT_EQ(list.FitColumn(0, false), caption + 15);
    EXPECT_EQ(list.FitColumn(0, true), caption + 31);

    ASSERT_TRUE(list.SetCellText(0, 0, QStringLiteral("alpha")));
    ASSERT_TRUE(list.SetCellText(1, 0, QStringLiteral("a much longer item text")));
    // The list has two rows, 0 and 1, so row 5 is refused.
    EXPECT_FALSE(list.SetCellText(5, 1, QStringLiteral("x"))) << "no such row";
    EXPECT_GT(list.FitColumn(0, false), caption + 15);
    // Index -1 puts the item on top, which is checked as row 0, and pushes "alpha" down to row 1.
    // The 42 is kept as item data.
    ASSERT_TRUE(list.InsertIconItem(-1, QStringLiteral("top"), 42));
    EXPECT_EQ(list.CellText(0, 0), QStringLiteral("top"));
    EXPECT_EQ(list.ItemData(0), 42);

    struct Case
    {
        int index;
        bool selected;
    };
    // There are now three rows, so -1 and 3 are out of range and 0 and 2 select.
    const Case cases[] = {{-1, false}, {3, false}, {0, true}, {2, true}};
    for (const Case& c : cases)
        EXPECT_EQ(list.SelectItem(c.index), c.selected) << c.index;
    EXPECT_EQ(list.FindItemText(QStringLiteral("alpha")), 1);
    // Matching is exact and case-sensitive.
    EXPECT_EQ(list.FindItemText(QStringLiteral("Alpha")), -1) << "exact text only";
    EXPECT_EQ(list.SelectItemText(QStringLiteral("alpha")), 1);
    EXPECT_EQ(list.currentRow(), 1);

    list.RemoveAll();
    EXPECT_EQ(list.rowCount(), 0);
    // RemoveAll clears the columns as well as the rows.
    EXPECT_EQ(list.columnCount(), 0);

    QWidget window;
    window.resize(204, 100);
    list.InsertTwoColumns(&window, IDS_LABEL_NAME, IDS_LABEL_FIELD);
    ASSERT_EQ(list.columnCount(), 2);
    // The window is 204 wide and both columns get 100.
    EXPECT_EQ(list.columnWidth(0), 100);
    EXPECT_EQ(list.columnWidth(1), 100);
}

class CountingPage : public CPanePage
{
public:
    // Counts Refresh calls, so the test can see each time a page is entered.
    int refreshes = 0;
    void Refresh(bool) override { ++refreshes; }
};

TEST_F(PaneControlsTest, TabEnablesOnlyTheCurrentPageAndReloadsIt)
{
    CTab tab;
    auto* first = new CountingPage;
    auto* second = new CountingPage;
    tab.AddPage(first, QStringLiteral("Text"));
    tab.AddPage(second, QStringLiteral("Formatting"));
    // Adding the first page makes it current and refreshes it once. The later page starts
    // disabled.
    EXPECT_EQ(first->refreshes, 1) << "the first page is entered once it exists";
    EXPECT_TRUE(first->isEnabled());
    EXPECT_FALSE(second->isEnabled());

    tab.setCurrentIndex(1);
    EXPECT_FALSE(first->isEnabled());
    EXPECT_TRUE(second->isEnabled());
    EXPECT_EQ(second->refreshes, 1);

    tab.ShowFirstPage();
    EXPECT_EQ(tab.currentIndex(), 0);
    // ShowFirstPage returns to index 0 and enters the first page again, so its count goes from 1
    // to 2.
    EXPECT_EQ(first->refreshes, 2);
    EXPECT_FALSE(second->isEnabled());
}

// A run of edits typed into one control is one undo step, each click on
// any other control a step of its own but for what one click begins twice;
// the pane's first edit starts one only when the opening kept nothing, or a
// step was made since; an edit with no control is always a step of its
// own, and a step made elsewhere (the history's mark moved) ends a run.
TEST(EditStepsTest, ARunOfEditsInOneControlIsOneStep)
{
    // A plain TEST with no fixture, so the application is ensured here.
    EnsureWidgetApp();
    QLineEdit a;
    QLineEdit b;
    QCheckBox c;
    struct Edit
    {
        QObject* control;
        quint64 mark; // the history's mark as the edit begins
        bool starts;
        // Passed to Starts. Only the check box's fourth edit sets it, and that edit then joins the
        // step before it.
        bool sameChange = false;
    };
    struct Case
    {
        const char* what;
        bool opened; // the opening kept the state, the history then at mark 1
        std::vector<Edit> edits;
    };
    // Worked trace of the first case. Opened at mark 1, the two edits in a at mark 1 make no step.
    // b at mark 1 starts one, and Made moves the mark to 2. The next b at mark 2 stays in b's run.
    // a at mark 2 starts a new step.
    const Case cases[] = {
        {"runs after the opening",
         true,
         {{&a, 1, false}, {&a, 1, false}, {&b, 1, true}, {&b, 2, false}, {&a, 2, true}}},
        {"nothing kept at the opening", false, {{&a, 0, true}, {&a, 1, false}, {&b, 1, true}}},
        {"edits with no control",
         true,
         {{&a, 1, false}, {nullptr, 1, true}, {nullptr, 2, true}, {&a, 3, true}}},
        {"a step after the opening", true, {{&a, 2, true}, {&a, 3, false}}},
        {"a step in the middle of a run",
         true,
         {{&a, 1, false}, {&a, 1, false}, {&a, 5, true}, {&a, 6, false}}},
        {"clicks on a check box",
         true,
         {{&c, 1, false}, {&c, 1, true}, {&c, 2, true}, {&c, 3, false, true}, {&a, 3, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEditSteps steps;
        if (c.opened)
            steps.Opened(1);
        int index = 0;
        for (const Edit& edit : c.edits) {
            // Starts decides from the control, the history's current mark and sameChange. Made
            // then records the control with the mark as it stands after the edit.
            const bool starts = steps.Starts(edit.control, edit.mark, edit.sameChange);
            EXPECT_EQ(starts, edit.starts) << "edit " << index;
            // A step kept moves the history on by one.
            steps.Made(edit.control, edit.mark + (starts ? 1 : 0));
            ++index;
        }
        // Count counts each Made call, whether or not that edit started a step.
        EXPECT_EQ(steps.Count(), index);
    }
    // A line edit counts as typed into and a check box does not. This is why each check-box click
    // is a step of its own.
    EXPECT_TRUE(CEditSteps::IsTypedInto(&a));
    EXPECT_FALSE(CEditSteps::IsTypedInto(&c));
}

} // namespace
