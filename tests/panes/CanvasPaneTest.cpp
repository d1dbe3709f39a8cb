// The canvas and the property pane together in the designer as it starts:
// the pane follows edits made with the mouse, the corner box's unit reaches
// the panes, and a tool put down leaves the sign as it was.
#include "AppContext.h"
#include "BarcodeStyle.h"
#include "Box.h"
#include "Commands.h"
#include "DesignView.h"
#include "DesignerTest.h"
#include "ElementList.h"
#include "ElementView.h"
#include "Grid.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "PaneParts.h"
#include "Ruler.h"
#include "SignApp.h"
#include "SignData.h"
#include "Symbology.h"
#include "TestSupport.h"
#include "UndoHistory.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

class CanvasPaneTest : public CDesignerCanvasTest
{
protected:
    std::vector<CElement*> Elements() const
    {
        std::vector<CElement*> list;
        for (CElement* element : TheElementList())
            list.push_back(element);
        return list;
    }
};

// A box dragged with the mouse shows its new place in the pane, and the
// shown value typed again leaves it there.
TEST_F(CanvasPaneTest, PaneShowsWhereTheMouseMovedTheElement)
{
    ASSERT_NE(view, nullptr);
    CBox* box = DrawBox(CRect(200, 200, 600, 400));
    ASSERT_NE(box, nullptr);
    ASSERT_STREQ(frame->PropertyPane()->metaObject()->className(), "CBoxView");
    const CRect before = box->GetPointRect();
    EXPECT_EQ(Find<QLineEdit>(1002)->text(), PaneUnits::Format(before.left));

    struct Case
    {
        int dx, dy;
        bool waitForTimer; // rest on the way, so the drag timer applies a step
    };
    const Case cases[] = {{300, 150, false}, {-120, 80, true}, {0, -200, false}};
    for (const Case& c : cases) {
        const CRect from = box->GetPointRect();
        const CPoint grab((from.left + from.right) / 2, (from.top + from.bottom) / 2);
        Press(grab.x, grab.y);
        ASSERT_EQ(view->Mode(), MODE_MOVE);
        Move(grab.x + c.dx / 2, grab.y + c.dy / 2);
        if (c.waitForTimer) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !view->DragTimerActive(); }, 10000));
            // The step the timer applied is in the pane while the drag goes on.
            EXPECT_EQ(Find<QLineEdit>(1002)->text(), PaneUnits::Format(box->GetPointRect().left));
        }
        Move(grab.x + c.dx, grab.y + c.dy);
        Release(grab.x + c.dx, grab.y + c.dy);
        const CRect moved = box->GetPointRect();
        EXPECT_NE(moved.TopLeft(), from.TopLeft()) << c.dx << "," << c.dy;
        EXPECT_EQ(Find<QLineEdit>(1002)->text(), PaneUnits::Format(moved.left)) << c.dx;
        EXPECT_EQ(Find<QLineEdit>(1005)->text(), PaneUnits::Format(moved.top)) << c.dy;

        // Applying what the pane shows keeps the box where the mouse left it.
        Type(1002, Find<QLineEdit>(1002)->text());
        Type(1005, Find<QLineEdit>(1005)->text());
        EXPECT_EQ(box->GetPointRect(), moved) << c.dx << "," << c.dy;
    }

    // A nudge with the arrow keys and a turn from the menu reach the pane too.
    const int left = box->GetPointRect().left;
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(box->GetPointRect().left, left + 10);
    EXPECT_EQ(Find<QLineEdit>(1002)->text(), PaneUnits::Format(left + 10));
    Command(ID_EDIT_ROTATE);
    EXPECT_EQ(Find<QLineEdit>(1008)->text(), PaneUnits::Format(box->GetPointRect().Width()));
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
}

// Picks the display unit on the Ruler page of the Layout Guides sheet that
// the Ruler... command opens, and confirms.
bool ChooseUnitInSheet(CMainFrame* frame, int units)
{
    bool answered = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* list = sheet ? sheet->findChild<QComboBox*>(QStringLiteral("id1082")) : nullptr;
        if (!list)
            return;
        timer.stop();
        answered = true;
        list->setCurrentIndex(units);
        sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    timer.start(5);
    frame->UpdateActionsNow();
    frame->Action(ID_OPTIONS_RULER)->trigger();
    return answered;
}

// The display unit is the whole program's: switched with the corner box or
// the Layout Guides sheet, the selection goes, and the sign settings pane and
// every pane made afterwards show and read lengths in the new unit.
// Dropping a large selection, with a click beside it or by undoing a change
// to all of it, builds the property pane at most once or twice, not once an
// element.
TEST_F(CanvasPaneTest, DroppingASelectionBuildsThePaneOnce)
{
    for (const int count : {5, 40}) {
        SCOPED_TRACE(count);
        Command(ID_FILE_NEW);
        for (int i = 0; i < count; ++i) {
            auto* box = static_cast<CBox*>(TheElementList().CreateElement(QStringLiteral("CBox")));
            box->BeginCreate(view, 100 + 40 * i, 100);
            box->TrackCreate(view, 130 + 40 * i, 200, FALSE);
            box->EndCreate(view, 0);
        }
        // A rubber band round all of them, then all of them moved.
        Drag(50, 50, 200 + 40 * count, 250);
        ASSERT_EQ(view->Selection().GetCount(), count);
        Command(ID_ALIGN_LEFT);
        ASSERT_EQ(view->Selection().GetCount(), count);
        int before = frame->PanesBuilt();
        Command(ID_EDIT_UNDO);
        EXPECT_LE(frame->PanesBuilt() - before, 2);
        Drag(50, 50, 200 + 40 * count, 250);
        ASSERT_EQ(view->Selection().GetCount(), count);
        // The first made the primary element, as a click with Ctrl does.
        view->Selection().SelectAt(115, 150, true);
        ASSERT_EQ(view->Selection().GetCount(), count);
        ASSERT_EQ(view->Selection().Primary(), TheElementList().GetAt(0));
        before = frame->PanesBuilt();
        Click(1000, 1500);
        EXPECT_EQ(view->Selection().GetCount(), 0);
        EXPECT_EQ(frame->PanesBuilt() - before, 1);
        frame->Document().SetModifiedFlag(false);
    }
}

// The element name is checked once it is typed, on Enter or when the field
// is left, and not at each key: with an element "bio" on the sign, a name
// that begins with its letters is taken as typed. A name refused is said
// once; the field keeps what was typed and the focus, the element its name.
TEST_F(CanvasPaneTest, ElementNameIsCheckedOnceItIsTyped)
{
    CBox* bio = DrawBox(CRect(100, 100, 300, 200));
    ASSERT_NE(bio, nullptr);
    bio->m_name = QStringLiteral("bio");
    CBox* box = DrawBox(CRect(500, 100, 700, 200));
    ASSERT_NE(box, nullptr);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));

    enum Finish
    {
        Enter,
        TabAway,
        ClickOnTheCanvas,
    };
    struct Case
    {
        const char* what;
        const char* typed;
        Finish finish;
        const char* taken; // null: refused
    };
    const Case cases[] = {
        {"a name that is taken until its last letter, Enter", "Biomark", Enter, "Biomark"},
        {"the same, the field left by Tab", "Biosphere", TabAway, "Biosphere"},
        {"the field left by a click on the canvas", "Label", ClickOnTheCanvas, "Label"},
        {"blanks round a name", "  Shelf_1 ", Enter, "Shelf_1"},
        {"the other's name in capitals", "BIO", Enter, nullptr},
        {"a name that begins with a digit, left by Tab", "4bio", TabAway, nullptr},
        {"a hyphen in it", "bio-mark", Enter, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (view->Selection().Primary() != box)
            Click(600, 150);
        ASSERT_EQ(view->Selection().Primary(), box);
        frame->Document().SetModifiedFlag(false);
        messages.Clear();
        const QString old = box->m_name;
        Type(1050, QString::fromLatin1(c.typed));
        EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
        EXPECT_EQ(box->m_name, old) << "taken before it was typed";

        auto* field = Find<QLineEdit>(1050);
        ASSERT_NE(field, nullptr);
        switch (c.finish) {
        case Enter:
            QTest::keyClick(field, Qt::Key_Return);
            break;
        case TabAway:
            QTest::keyClick(field, Qt::Key_Tab);
            break;
        case ClickOnTheCanvas:
            Click(1000, 1500);
            break;
        }
        if (c.taken) {
            EXPECT_EQ(box->m_name, QString::fromLatin1(c.taken));
            EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
            EXPECT_TRUE(frame->Document().IsModified());
            continue;
        }
        EXPECT_EQ(box->m_name, old);
        EXPECT_EQ(messages.Count(), 1);
        EXPECT_EQ(messages.LastText(), "Invalid or non-unique element name");
        ASSERT_EQ(Find<QLineEdit>(1050), field);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.typed));
        EXPECT_TRUE(field->hasFocus());
    }
    EXPECT_EQ(bio->m_name, "bio");
}

// A name still being typed when a command runs is taken first, as Enter
// would take it: Ctrl+S and File > Save save the new name, and closing the
// window asks about it. A name refused stops the command: it is said once,
// nothing is saved, and the field keeps the text and the focus.
TEST_F(CanvasPaneTest, NameStillBeingTypedIsTakenBeforeTheCommand)
{
    CBox* box = DrawBox(CRect(500, 100, 700, 200));
    ASSERT_NE(box, nullptr);
    box->m_name = QStringLiteral("bio");
    CBox* other = DrawBox(CRect(100, 400, 300, 500));
    ASSERT_NE(other, nullptr);
    other->m_name = QStringLiteral("Other");
    const QString path = home.FilePath(QStringLiteral("typed.sgn"));
    frame->Document().SetPathName(path);
    Command(ID_FILE_SAVE);
    ASSERT_FALSE(frame->Document().IsModified());
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));

    enum How
    {
        CtrlS,
        MenuSave,
        CloseTheWindow, // answered Cancel, so the designer stays
    };
    struct Case
    {
        const char* what;
        const char* typed;
        How how;
        const char* taken; // null: refused
    };
    const Case cases[] = {
        {"Ctrl+S", "Shelf_1", CtrlS, "Shelf_1"},
        {"File > Save", "Price", MenuSave, "Price"},
        {"the window closed", "Label", CloseTheWindow, "Label"},
        {"Ctrl+S after a name taken by another", "other", CtrlS, nullptr},
        {"File > Save after a name that begins with a digit", "4bio", MenuSave, nullptr},
        {"the window closed after a hyphen", "bio-mark", CloseTheWindow, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sign as it was saved last, the box selected.
        box = dynamic_cast<CBox*>(TheElementList().GetAt(0));
        ASSERT_NE(box, nullptr);
        if (view->Selection().Primary() != box)
            Click(600, 150);
        ASSERT_EQ(view->Selection().Primary(), box);
        const QString old = box->m_name;
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray before = saved.readAll();
        saved.close();
        messages.Clear();

        Type(1050, QString::fromLatin1(c.typed));
        auto* field = Find<QLineEdit>(1050);
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->hasFocus());
        switch (c.how) {
        case CtrlS:
            QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
            break;
        case MenuSave:
            frame->UpdateActionsNow();
            frame->Action(ID_FILE_SAVE)->trigger();
            break;
        case CloseTheWindow:
            messages.SetDefaultAnswer(IDCANCEL);
            frame->close();
            messages.SetDefaultAnswer(0);
            ASSERT_TRUE(frame->isVisible());
            break;
        }

        if (!c.taken) {
            ASSERT_EQ(messages.Count(), 1);
            EXPECT_EQ(messages.LastText(), "Invalid or non-unique element name");
            EXPECT_EQ(box->m_name, old);
            ASSERT_EQ(Find<QLineEdit>(1050), field);
            EXPECT_EQ(field->text(), QString::fromLatin1(c.typed));
            EXPECT_TRUE(field->hasFocus());
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
            EXPECT_EQ(saved.readAll(), before) << "saved after a name refused";
            saved.close();
            // The old name typed back.
            Type(1050, old);
            QTest::keyClick(field, Qt::Key_Return);
            EXPECT_EQ(messages.Count(), 1);
            continue;
        }
        EXPECT_EQ(box->m_name, QString::fromLatin1(c.taken));
        if (c.how == CloseTheWindow) {
            // The new name is a change the window asks about; then it is saved.
            ASSERT_EQ(messages.Count(), 1);
            EXPECT_TRUE(messages.LastText().startsWith("Save changes to"))
                << messages.LastText().toStdString();
            Command(ID_FILE_SAVE);
        } else {
            EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
        }
        EXPECT_FALSE(frame->Document().IsModified());

        // The file opened again holds the new name.
        FrameHooks().chooseFile = [path](QWidget*, const CFileChoice&) { return path; };
        Command(ID_FILE_OPEN);
        FrameHooks().chooseFile = nullptr;
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        ASSERT_EQ(TheElementList().GetCount(), 2);
        EXPECT_EQ(TheElementList().GetAt(0)->m_name, QString::fromLatin1(c.taken));
        EXPECT_EQ(TheElementList().GetAt(1)->m_name, "Other");
        EXPECT_EQ(messages.Count(), c.how == CloseTheWindow ? 1 : 0);
    }
}

// A name still being typed when the canvas is clicked is taken first, as
// Enter takes it. A name refused is said once, and the click does nothing:
// the element stays selected and the field keeps the text and the focus, on
// another element, on an empty place and on the element itself. Once the
// name is put right, the click selects as ever.
TEST_F(CanvasPaneTest, NameRefusedWhenTheCanvasIsClickedKeepsTheField)
{
    CBox* box = DrawBox(CRect(500, 100, 700, 200));
    ASSERT_NE(box, nullptr);
    box->m_name = QStringLiteral("bio");
    CBox* other = DrawBox(CRect(100, 400, 300, 500));
    ASSERT_NE(other, nullptr);
    other->m_name = QStringLiteral("Other");
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));

    struct Place
    {
        const char* what;
        CPoint at;
        CElement* selects; // once the name is put right
    };
    const Place places[] = {
        {"on the other box", CPoint(200, 450), other},
        {"on an empty place", CPoint(1000, 700), nullptr},
        {"on the box itself", CPoint(600, 150), box},
    };
    for (const char* typed : {"other", "4bio", "bio-mark"}) {
        for (const Place& place : places) {
            SCOPED_TRACE(testing::Message() << typed << ", the canvas clicked " << place.what);
            if (view->Selection().Primary() != box)
                Click(600, 150);
            ASSERT_EQ(view->Selection().Primary(), box);
            messages.Clear();

            Type(1050, QString::fromLatin1(typed));
            auto* field = Find<QLineEdit>(1050);
            ASSERT_NE(field, nullptr);
            ASSERT_TRUE(field->hasFocus());
            Click(place.at.x, place.at.y);
            QApplication::processEvents();

            ASSERT_EQ(messages.Count(), 1);
            EXPECT_EQ(messages.LastText(), "Invalid or non-unique element name");
            EXPECT_EQ(box->m_name, "bio");
            EXPECT_EQ(view->Selection().Primary(), box);
            EXPECT_EQ(view->Selection().GetCount(), 1);
            ASSERT_EQ(Find<QLineEdit>(1050), field) << "the pane was replaced";
            EXPECT_EQ(field->text(), QString::fromLatin1(typed));
            EXPECT_TRUE(field->hasFocus());

            // The old name typed back, the click selects.
            Type(1050, QStringLiteral("bio"));
            Click(place.at.x, place.at.y);
            QApplication::processEvents();
            EXPECT_EQ(messages.Count(), 1);
            EXPECT_EQ(box->m_name, "bio");
            EXPECT_EQ(view->Selection().Primary(), place.selects);
        }
    }
}

// Ctrl+Z in the name field takes back the typing there, as in any field: the
// element keeps its name and the sign its steps. Edit > Undo chosen from the
// menu with a name still being typed takes the name as a step of its own and
// undoes that step: the old name comes back, the edits before it stay, and
// Redo gives the new name again.
TEST_F(CanvasPaneTest, UndoRightAfterTypingANameTakesBackTheName)
{
    CBox* box = DrawBox(CRect(500, 100, 700, 200));
    ASSERT_NE(box, nullptr);
    box->m_name = QStringLiteral("bio");
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    const QString width = PaneUnits::Format(300);
    Type(1008, width);
    ASSERT_EQ(box->GetPointRect().Width(), 300);

    const auto named = [](const char* name) {
        return dynamic_cast<CBox*>(TheElementList().FindByName(QString::fromLatin1(name)));
    };
    for (const bool fromMenu : {false, true}) {
        SCOPED_TRACE(fromMenu ? "Edit > Undo" : "Ctrl+Z");
        messages.Clear();
        Type(1050, QStringLiteral("Price"));
        auto* field = Find<QLineEdit>(1050);
        ASSERT_NE(field, nullptr);
        if (fromMenu) {
            frame->UpdateActionsNow();
            frame->Action(ID_EDIT_UNDO)->trigger();
        } else {
            QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        }
        EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
        ASSERT_EQ(TheElementList().GetCount(), 1);
        CBox* shown = named("bio");
        ASSERT_NE(shown, nullptr) << "the old name is not back";
        EXPECT_EQ(shown->GetPointRect().Width(), 300) << "an edit before the name undone";
        if (!fromMenu) {
            // Only the typing was taken back, and what is left is no name.
            ASSERT_EQ(Find<QLineEdit>(1050), field);
            EXPECT_NE(field->text(), "Price");
            continue;
        }
        Command(ID_EDIT_REDO);
        ASSERT_NE(named("Price"), nullptr);
        EXPECT_EQ(named("Price")->GetPointRect().Width(), 300);
        EXPECT_EQ(named("bio"), nullptr);
    }
}

TEST_F(CanvasPaneTest, CornerBoxSwitchesTheUnitOfThePanes)
{
    ASSERT_NE(view, nullptr);
    if (!TheGrid().IsShowRuler())
        Command(ID_VIEW_RULER);
    CRuler* corner = TheGrid().GetRuler(CRuler::CornerBox);
    ASSERT_NE(corner, nullptr);
    ASSERT_TRUE(corner->isVisible());
    CBox* box = DrawBox(CRect(200, 200, 600, 400));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(TheGrid().GetUnits(), 0);
    ASSERT_EQ(Find<QLabel>(1019)->text(), QStringLiteral("mm"));

    struct Case
    {
        bool sheet; // else the corner box
        int units;
        const char* unitName;
        const char* typed;
        int tenths;
    };
    const Case cases[] = {{false, 1, "inches", "1", 254},
                          {false, 0, "mm", "1", 10},
                          {false, 1, "inches", "2.5", 635},
                          {true, 0, "mm", "2.5", 25},
                          {true, 1, "inches", "1", 254}};
    for (const Case& c : cases) {
        if (c.sheet)
            ASSERT_TRUE(ChooseUnitInSheet(frame, c.units));
        else
            QTest::mouseClick(corner, Qt::LeftButton, Qt::NoModifier, corner->rect().center());
        EXPECT_EQ(TheGrid().GetUnits(), c.units);
        EXPECT_EQ(view->Selection().GetCount(), 0) << c.unitName;
        ASSERT_STREQ(frame->PropertyPane()->metaObject()->className(), "CSettingsView");
        EXPECT_EQ(Find<QLabel>(1019)->text(), QString::fromLatin1(c.unitName));

        // The box, chosen again on the canvas, is edited in the new unit.
        const CRect r = box->GetPointRect();
        QTest::mouseClick(Surface(), Qt::LeftButton, Qt::NoModifier,
                          Dp((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        ASSERT_EQ(view->Selection().Primary(), box);
        EXPECT_EQ(Find<QLabel>(1019)->text(), QString::fromLatin1(c.unitName));
        Type(1002, QString::fromLatin1(c.typed));
        EXPECT_EQ(box->GetPointRect().left, c.tenths) << c.typed << " " << c.unitName;
        EXPECT_EQ(box->GetPointRect().Width(), r.Width());
    }
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
}

// Every tool put down before it made anything, by Escape or by another
// tool, leaves the elements, the undo history and the modified flag as they
// were; the tool used afterwards makes exactly one element.
TEST_F(CanvasPaneTest, ToolPutDownLeavesTheSignAsItWas)
{
    ASSERT_NE(view, nullptr);
    CBarcodePreferences::Current().type = SYM_CODE39; // armed without asking
    CBox* box = DrawBox(CRect(100, 100, 300, 200));
    ASSERT_NE(box, nullptr);
    frame->Document().SetModifiedFlag(false);

    enum Cancel
    {
        ESCAPE,
        OTHER_TOOL,
        SELECT_TOOL
    };
    struct Case
    {
        int tool;
        int armedMode;
        bool drawing; // pressed and dragged part of the way first
        Cancel cancel;
    };
    const Case cases[] = {
        {ID_TOOL_TEXT, MODE_TEXT_PLACE, false, ESCAPE},
        {ID_TOOL_TEXT, MODE_TEXT_PLACE, false, OTHER_TOOL},
        {ID_TOOL_TEXT, MODE_TEXT_PLACE, false, SELECT_TOOL},
        {ID_TOOL_BARCODE, MODE_BARCODE_PLACE, false, ESCAPE},
        {ID_TOOL_BARCODE, MODE_BARCODE_PLACE, false, OTHER_TOOL},
        {ID_TOOL_LINE, MODE_LINE, false, ESCAPE},
        {ID_TOOL_BOX, MODE_BOX, false, OTHER_TOOL},
        {ID_TOOL_ELLIPSE, MODE_ELLIPSE, false, ESCAPE},
        {ID_TOOL_TEXT_BOX, MODE_TEXT_BOX, false, ESCAPE},
        {ID_TOOL_MAGNIFIER, MODE_MAGNIFIER, false, ESCAPE},
        {ID_TOOL_LINE, MODE_LINE, true, ESCAPE},
        {ID_TOOL_BOX, MODE_BOX, true, ESCAPE},
        {ID_TOOL_ELLIPSE, MODE_ELLIPSE, true, ESCAPE},
        {ID_TOOL_TEXT_BOX, MODE_TEXT_BOX, true, ESCAPE},
    };
    for (const Case& c : cases) {
        const std::vector<CElement*> elements = Elements();
        const int undoCount = TheUndoHistory().GetCount();
        const int undoCurrent = TheUndoHistory().GetCurrent();
        Command(c.tool);
        ASSERT_EQ(view->Mode(), c.armedMode) << c.tool;
        if (c.drawing) {
            Press(500, 500);
            Move(700, 650);
            ASSERT_EQ(view->Mode(), c.armedMode + 1) << c.tool;
        }
        switch (c.cancel) {
        case ESCAPE:
            QTest::keyClick(view, Qt::Key_Escape);
            break;
        case OTHER_TOOL:
            Command(c.tool == ID_TOOL_BOX ? ID_TOOL_LINE : ID_TOOL_BOX);
            break;
        case SELECT_TOOL:
            Command(ID_TOOL_SELECT);
            break;
        }
        if (c.drawing)
            Release(700, 650);
        const char* how = c.cancel == ESCAPE ? "Escape" : "another tool";
        EXPECT_EQ(Elements(), elements) << c.tool << " " << how;
        EXPECT_EQ(TheUndoHistory().GetCount(), undoCount) << c.tool << " " << how;
        EXPECT_EQ(TheUndoHistory().GetCurrent(), undoCurrent) << c.tool << " " << how;
        EXPECT_FALSE(frame->Document().IsModified()) << c.tool << " " << how;
        EXPECT_EQ(view->PendingElement(), nullptr) << c.tool;
        QTest::keyClick(view, Qt::Key_Escape);
        EXPECT_EQ(view->Mode(), MODE_SELECT) << c.tool << " " << how;
    }

    // The text tool used after all that places one text, and only it.
    Command(ID_TOOL_TEXT);
    QTest::mouseClick(Surface(), Qt::LeftButton, Qt::NoModifier, Dp(400, 600));
    const std::vector<CElement*> elements = Elements();
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0], box);
    EXPECT_EQ(elements[1]->GetTypeCode(), TYPE_TEXT);
    EXPECT_TRUE(frame->Document().IsModified());
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(Elements(), std::vector<CElement*>{box});
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
}

// Saving while a tool still holds an element it has not placed saves the
// sign without it, and the tool is put down.
TEST_F(CanvasPaneTest, SaveWithAToolArmedLeavesTheUnplacedElementOut)
{
    ASSERT_NE(view, nullptr);
    CBox* box = DrawBox(CRect(100, 100, 300, 200));
    ASSERT_NE(box, nullptr);
    const QString path = home.FilePath("armed.sgn");
    frame->Document().SetPathName(path);
    Command(ID_TOOL_TEXT);
    ASSERT_NE(view->PendingElement(), nullptr);
    Command(ID_FILE_SAVE);
    EXPECT_EQ(view->PendingElement(), nullptr);
    EXPECT_EQ(view->Mode(), MODE_SELECT);
    EXPECT_EQ(Elements(), std::vector<CElement*>{box});
    CSignData reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    EXPECT_EQ(TheElementList().GetCount(), 1);
}

} // namespace
