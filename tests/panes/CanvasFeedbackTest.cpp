// What the user sees while working on the canvas and in the property pane:
// the pane follows the element just made or duplicated, the canvas leaves
// no old handles or unplaced elements painted, the mouse wheel scrolls the
// pane without editing what passes under the pointer, and each action is
// taken back by one Undo.
#include "AppContext.h"
#include "Barcode.h"
#include "BarcodeStyle.h"
#include "Box.h"
#include "Commands.h"
#include "DesignView.h"
#include "DesignerTest.h"
#include "DialogAnswer.h"
#include "ElementList.h"
#include "ElementView.h"
#include "LogFont.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "Mivant.h"
#include "PaneParts.h"
#include "PickSymbology.h"
#include "RichTextDlg.h"
#include "SignApp.h"
#include "Symbology.h"
#include "TestSupport.h"
#include "Text.h"
#include "UndoHistory.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Gathers the parts of a widget that it painted.
class PaintedRegion : public QObject
{
public:
    explicit PaintedRegion(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion region;
};

class CanvasFeedbackTest : public CDesignerCanvasTest
{
protected:
    QString Shown(int id) const
    {
        auto* field = Find<QLineEdit>(id);
        return field ? field->text() : QStringLiteral("(no field)");
    }
};

// After Duplicate the pane shows the copy that is now selected, and a
// value typed there goes to the copy, leaving the original alone; the
// canvas keeps no handles of the places the copy passed through while the
// value was typed.
TEST_F(CanvasFeedbackTest, PaneFollowsTheDuplicate)
{
    ASSERT_NE(frame, nullptr);
    // Where an element is, as its pane shows it.
    auto at = [](CElement* element) {
        if (auto* text = dynamic_cast<CText*>(element))
            return text->m_position;
        if (auto* box = dynamic_cast<CBox*>(element))
            return box->GetPointRect().TopLeft();
        return CPoint(-1, -1);
    };
    view->WholeSign();
    for (int kind = 0; kind < 2; ++kind) {
        CElement* original = nullptr;
        if (kind == 0) {
            original = DrawBox(CRect(200, 200, 400, 300));
        } else {
            Command(ID_TOOL_TEXT);
            QTest::mouseClick(Surface(), Qt::LeftButton, Qt::NoModifier, Dp(200, 500));
            original = view->Selection().Primary();
        }
        ASSERT_NE(original, nullptr) << kind;
        const CPoint before = at(original);
        for (int round = 0; round < 2; ++round) {
            Command(ID_EDIT_DUPLICATE);
            CElement* copy = view->Selection().Primary();
            ASSERT_NE(copy, nullptr);
            ASSERT_NE(copy, original);
            EXPECT_EQ(Shown(1002), PaneUnits::Format(at(copy).x)) << kind << round;
            EXPECT_EQ(Shown(1005), PaneUnits::Format(at(copy).y)) << kind << round;
        }
        CElement* copy = view->Selection().Primary();
        Shot();
        Type(1002, QStringLiteral("120"));
        Type(1005, QStringLiteral("70"));
        EXPECT_EQ(at(copy), CPoint(1200, 700)) << kind;
        EXPECT_EQ(at(original), before) << kind;
        const QImage shown = Shot();
        EXPECT_TRUE(shown == FreshShot()) << kind;
    }
}

// Moving or resizing an element with the mouse leaves nothing of its old
// handles or frame on the canvas, at full size and fitted to the window,
// whether the pointer rests on the way (the element follows it then) or not.
TEST_F(CanvasFeedbackTest, NoHandlesLeftBehindAfterMoveOrResize)
{
    ASSERT_NE(frame, nullptr);
    // Each drag starts on the box's middle, or on its bottom-right handle.
    struct Step
    {
        const char* what;
        bool onHandle;
        int dx, dy;
    };
    const Step steps[] = {
        {"move", false, 220, 180},
        {"resize", true, 80, 160},
        {"move back", false, -250, -240},
    };
    for (int zoom = 0; zoom < 2; ++zoom) {
        for (int rest = 0; rest < 2; ++rest) {
            if (zoom == 0)
                view->FullSize();
            else
                view->WholeSign();
            CBox* box = DrawBox(CRect(200, 200, 400, 300));
            ASSERT_NE(box, nullptr);
            Shot();
            for (const Step& step : steps) {
                const std::string what = std::string(step.what) +
                                         (zoom ? " fitted" : " full size") +
                                         (rest ? " resting" : "");
                const CPoint from = step.onHandle ? box->m_handles[4].CenterPoint()
                                                  : box->GetPointRect().CenterPoint();
                const CPoint to(from.x + step.dx, from.y + step.dy);
                Press(from.x, from.y);
                Move(from.x + step.dx / 2, from.y + step.dy / 2);
                if (rest) {
                    Shot();
                    // Resting lets the drag timer apply the step so far.
                    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->DragTimerActive(); }, 10000))
                        << what;
                }
                Move(to.x, to.y);
                Release(to.x, to.y);
                ASSERT_EQ(view->Mode(), MODE_SELECT) << what;
                const QImage shown = Shot();
                const QImage fresh = FreshShot();
                ASSERT_FALSE(fresh.isNull());
                EXPECT_TRUE(shown == fresh) << what;
            }
            EXPECT_NE(box->GetPointRect(), CRect(200, 200, 400, 300));
            Command(ID_EDIT_DELETE);
            ASSERT_TRUE(TheElementList().IsEmpty());
        }
    }
}

// A rich text made smaller or moved by the mouse leaves nothing of its old
// lines on the canvas, whether the canvas painted on the way or the pointer
// rested long enough for the text to follow it.
TEST_F(CanvasFeedbackTest, NothingOfATextStaysWhereItWasDragged)
{
    ASSERT_NE(frame, nullptr);
    auto* text = static_cast<CText*>(TheElementList().CreateElement(QStringLiteral("CText")));
    text->BeginCreate(view, 300, 300);
    CLogFont font(text->m_font);
    font.SetHeight(120);
    text->SetFont(view, font);
    text->m_maxLines = 2;
    text->SetSampleData(view, QStringLiteral("<b>Fresh</b> <i>pears</i>\n"
                                             "<font face=\"Courier New\">only</font> 2.99"));
    const CPoint centre = CSelection::PositionRect(text).CenterPoint();
    Click(centre.x, centre.y);
    ASSERT_EQ(view->Selection().Primary(), text);
    for (const bool rest : {false, true}) {
        for (const bool onHandle : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << (onHandle ? "resize" : "move") << (rest ? ", resting" : ""));
            const CPoint from = onHandle ? text->m_handles[HANDLE_BOTTOM_RIGHT].CenterPoint()
                                         : CSelection::PositionRect(text).CenterPoint();
            const CPoint by = onHandle ? CPoint(-150, -60) : CPoint(90, 140);
            Shot();
            PaintedDrag(from, by, rest);
            ASSERT_EQ(view->Mode(), MODE_SELECT);
            const QImage shown = Shot();
            EXPECT_TRUE(shown == FreshShot());
        }
    }
}

// Edits in the pane that make the selected element smaller repaint all of
// the canvas where its handles and frame were, on each of three roads:
// data typed into a Code 128 key by key, a denser barcode style chosen on
// the Formatting tab, and a text made shorter in the Rich Text Editor.
// Each road edits the element more than once, as a user does, on a canvas
// zoomed in so that the frame lies whole pixels off the element.
TEST_F(CanvasFeedbackTest, NoHandlesLeftBehindWhenThePaneShrinksTheElement)
{
    ASSERT_NE(frame, nullptr);
    view->WholeSign();
    Command(ID_TOOL_MAGNIFIER);
    while (view->ZoomPercent() < 200)
        Click(200, 200);
    Command(ID_TOOL_MAGNIFIER);
    ASSERT_EQ(view->Mode(), MODE_SELECT);

    // Where the element's handles and frame are painted now, in pixels.
    auto decorations = [this](const CElement* e) {
        auto device = [this](const CRect& r) {
            return QRect(Dp(r.left, r.top), Dp(r.right, r.bottom) - QPoint(1, 1)).normalized();
        };
        std::vector<QRect> rects{device(e->m_invalidRect)};
        for (int i = 0; i < 8; ++i) {
            if (e->IsHandleEnabled(i))
                rects.push_back(device(e->m_handles[i]));
        }
        return rects;
    };
    PaintedRegion painted(Surface());
    // The canvas paints them when it paints itself whole.
    auto paintedWhole = [&](const CElement* e) {
        painted.region = QRegion();
        Surface()->update();
        Shot();
        for (const QRect& r : decorations(e)) {
            if (painted.region.intersected(r) != QRegion(r))
                return false;
        }
        return true;
    };
    // Runs an edit that makes the element narrower and checks that the
    // canvas painted again every pixel of its handles and frame before it.
    auto expectRepainted = [&](const CElement* e, const std::string& what,
                               const std::function<void()>& edit) {
        Shot();
        const std::vector<QRect> before = decorations(e);
        const int width = e->m_bounds.Width();
        painted.region = QRegion();
        edit();
        Shot();
        EXPECT_LT(e->m_bounds.Width(), width) << what;
        for (const QRect& r : before) {
            EXPECT_EQ(painted.region.intersected(r), QRegion(r))
                << what << ": (" << r.x() << ", " << r.y() << ") " << r.width() << " x "
                << r.height();
        }
    };

    // Picks a style on the Formatting tab with the keyboard.
    auto chooseStyle = [this](const char* name) {
        Find<QTabWidget>(1092)->setCurrentIndex(1);
        auto* style = Find<QComboBox>(1039);
        ASSERT_NE(style, nullptr);
        const int index = style->findText(QString::fromLatin1(name));
        ASSERT_GE(index, 0) << name;
        style->setFocus();
        while (style->currentIndex() < index)
            QTest::keyClick(style, Qt::Key_Down);
        while (style->currentIndex() > index)
            QTest::keyClick(style, Qt::Key_Up);
        Find<QTabWidget>(1092)->setCurrentIndex(0);
    };

    // A Code 128 whose data is typed, then typed over with a single
    // character: the symbol narrows to a third.
    CBarcodePreferences::Current().type = SYM_CODE128_AUTO;
    Command(ID_TOOL_BARCODE);
    QTest::mouseClick(Surface(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 100));
    auto* barcode = dynamic_cast<CBarcode*>(view->Selection().Primary());
    ASSERT_NE(barcode, nullptr);
    chooseStyle("High density");
    Type(1049, QStringLiteral("ABCDEFGH"));
    ASSERT_TRUE(paintedWhole(barcode));
    auto* data = Find<QLineEdit>(1049);
    expectRepainted(barcode, "data", [data] {
        data->setFocus();
        data->selectAll();
        QTest::keyClicks(data, QStringLiteral("A"));
    });
    EXPECT_EQ(barcode->m_sampleData, QStringLiteral("A"));

    // A denser style for the symbol of a wide one.
    chooseStyle("Low density");
    ASSERT_TRUE(paintedWhole(barcode));
    expectRepainted(barcode, "style", [&] { chooseStyle("High density"); });

    // A text typed over in the pane, then cut short in the Rich Text
    // Editor.
    Command(ID_TOOL_TEXT);
    QTest::mouseClick(Surface(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 400));
    auto* text = dynamic_cast<CText*>(view->Selection().Primary());
    ASSERT_NE(text, nullptr);
    auto* words = Find<QPlainTextEdit>(1049);
    ASSERT_NE(words, nullptr);
    words->setFocus();
    words->selectAll();
    QTest::keyClicks(words, QStringLiteral("Sale price"));
    ASSERT_TRUE(paintedWhole(text));
    CAnswer<CRichTextDlg> editor([](CRichTextDlg* dlg) {
        QTextEdit* edit = dlg->Control()->Editor();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Sale"));
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("id1")), Qt::LeftButton);
    });
    expectRepainted(text, "rich text",
                    [this] { QTest::mouseClick(Find<QPushButton>(1442), Qt::LeftButton); });
    EXPECT_TRUE(editor.Answered());
}

// Each action is one Undo: two duplicates and a value typed in the pane
// go back in three presses, each of which changes the sign.
TEST_F(CanvasFeedbackTest, OneUndoPerAction)
{
    ASSERT_NE(frame, nullptr);
    CBox* box = DrawBox(CRect(200, 200, 400, 300));
    ASSERT_NE(box, nullptr);
    Command(ID_EDIT_DUPLICATE);
    Command(ID_EDIT_DUPLICATE);
    Type(1002, QStringLiteral("80"));
    ASSERT_EQ(dynamic_cast<CBox*>(view->Selection().Primary())->GetPointRect().left, 800);

    auto state = [] {
        std::vector<CRect> rects;
        for (CElement* element : TheElementList())
            if (auto* box = dynamic_cast<CBox*>(element))
                rects.push_back(box->GetPointRect());
        return rects;
    };
    const auto afterTyping = state();
    Command(ID_EDIT_UNDO);
    const auto afterFirst = state();
    EXPECT_NE(afterFirst, afterTyping);
    ASSERT_EQ(afterFirst.size(), 3u);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(state().size(), 2u);
    Command(ID_EDIT_UNDO);
    ASSERT_EQ(state().size(), 1u);
    EXPECT_EQ(state()[0], CRect(200, 200, 400, 300));
    // The box itself is the fourth step.
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(state().size(), 0u);
    frame->UpdateActionsNow();
    EXPECT_FALSE(frame->Action(ID_EDIT_UNDO)->isEnabled());
    // And the three come back by three Redo presses.
    for (int i = 0; i < 4; ++i)
        Command(ID_EDIT_REDO);
    EXPECT_EQ(state(), afterTyping);
}

// The first edit in the pane after a step of another kind (the element
// drawn or placed, moved on the canvas, an edit in another control) is a
// step of its own: Undo takes back that edit alone, and the next Undo the
// step before it.
TEST_F(CanvasFeedbackTest, EachPaneEditIsAStepOfItsOwn)
{
    ASSERT_NE(frame, nullptr);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    // Ctrl+Z where the keyboard is, or Edit > Undo while a field has it
    // (Ctrl+Z there takes back the typing in the field).
    const auto undo = [this] {
        QWidget* focus = QApplication::focusWidget();
        if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) || !focus) {
            Command(ID_EDIT_UNDO);
            return;
        }
        frame->UpdateActionsNow();
        ASSERT_TRUE(frame->Action(ID_EDIT_UNDO)->isEnabled());
        QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
    };
    const auto click = [this](int id) {
        auto* button = Find<QAbstractButton>(id);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier,
                          QPoint(6, button->height() / 2));
    };
    // What the test looks at: the one element's state, or "none".
    const auto state = [] {
        if (TheElementList().GetCount() != 1)
            return QStringLiteral("%1 elements").arg(TheElementList().GetCount());
        const CElement* e = TheElementList().GetAt(0);
        const CRect at = CSelection::PositionRect(e);
        QString shown =
            QStringLiteral("at %1,%2 source %3").arg(at.left).arg(at.top).arg(e->m_dataSource);
        if (const auto* box = dynamic_cast<const CBox*>(e)) {
            shown += QStringLiteral(" fill %1 thickness %2 printed %3")
                         .arg(box->m_fillInterior)
                         .arg(box->m_thickness)
                         .arg(box->m_notPrinted ? 0 : 1);
        }
        if (const auto* text = dynamic_cast<const CText*>(e))
            shown += QStringLiteral(" text ") + text->m_sampleText;
        return shown;
    };
    struct Case
    {
        const char* what;
        // The steps a person takes; after each, the state is noted.
        std::vector<std::function<void()>> steps;
    };
    const Case cases[] = {
        {"a box drawn, then Fill Colour ticked",
         {[&] { DrawBox(CRect(200, 200, 500, 400)); }, [&] { click(1203); }}},
        {"a box drawn, then Fill Colour ticked and unticked",
         {[&] { DrawBox(CRect(200, 200, 500, 400)); }, [&] { click(1203); },
          [&] { click(1203); }}},
        {"a box drawn, then its outline thickness typed",
         {[&] { DrawBox(CRect(200, 200, 500, 400)); },
          [&] { Type(1013, PaneUnits::Format(20)); }}},
        {"a box drawn, then Do Not Print chosen",
         {[&] { DrawBox(CRect(200, 200, 500, 400)); }, [&] { click(1133); }}},
        {"a box drawn, its X typed, then Fill Colour ticked",
         {[&] { DrawBox(CRect(200, 200, 500, 400)); },
          [&] { Type(1002, PaneUnits::Format(300)); }, [&] { click(1203); }}},
        {"a box drawn, moved on the canvas, then Fill Colour ticked",
         {[&] { DrawBox(CRect(200, 200, 500, 400)); }, [&] { Drag(350, 300, 450, 400); },
          [&] { click(1203); }}},
        {"a text placed, its words typed, then its Source changed",
         {[&] {
              Command(ID_TOOL_TEXT);
              QTest::mouseClick(Surface(), Qt::LeftButton, Qt::NoModifier, Dp(200, 200));
          },
          [&] {
              auto* field = Find<QPlainTextEdit>(1049);
              ASSERT_NE(field, nullptr);
              field->setFocus();
              field->selectAll();
              QTest::keyClicks(field, QStringLiteral("Pears"));
          },
          [&] {
              auto* type = Find<QComboBox>(1000);
              ASSERT_NE(type, nullptr);
              type->setFocus(Qt::MouseFocusReason);
              const int keyboard = type->findData(int(SOURCE_KEYBOARD));
              ASSERT_GE(keyboard, 0);
              type->setCurrentIndex(keyboard);
              emit type->activated(keyboard);
          }}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->NewSign();
        std::vector<QString> seen = {state()};
        for (const auto& step : c.steps) {
            step();
            QApplication::processEvents(); // a person's next change comes after this one
            ASSERT_NE(state(), seen.back()) << "step " << seen.size() << " changed nothing";
            seen.push_back(state());
        }
        // Each Undo takes back one step, the last first.
        for (std::size_t i = seen.size() - 1; i-- > 0;) {
            undo();
            EXPECT_EQ(state(), seen[i]) << "after Undo of step " << i + 1;
        }
        EXPECT_EQ(TheElementList().GetCount(), 0);
        // Redo gives each step back in turn.
        for (std::size_t i = 1; i < seen.size(); ++i) {
            Command(ID_EDIT_REDO);
            EXPECT_EQ(state(), seen[i]) << "after Redo of step " << i;
        }
    }
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
}

// Selecting an element, without editing it, adds nothing to undo.
TEST_F(CanvasFeedbackTest, SelectingIsNoUndoStep)
{
    ASSERT_NE(frame, nullptr);
    DrawBox(CRect(200, 200, 400, 300));
    DrawBox(CRect(600, 200, 800, 300));
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(Surface(), Qt::LeftButton, Qt::NoModifier, Dp(300, 250));
        QTest::mouseClick(Surface(), Qt::LeftButton, Qt::NoModifier, Dp(700, 250));
    }
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(TheElementList().GetCount(), 1);
}

// The wheel over the pane scrolls it; a size box or spin box that scrolls
// under the pointer takes the wheel only once the user has clicked into it.
TEST_F(CanvasFeedbackTest, WheelOverThePaneEditsNothingUnfocused)
{
    ASSERT_NE(frame, nullptr);
    frame->resize(1300, 420);
    Command(ID_TOOL_TEXT);
    QTest::mouseClick(Surface(), Qt::LeftButton, Qt::NoModifier, Dp(200, 200));
    auto* text = dynamic_cast<CText*>(view->Selection().Primary());
    ASSERT_NE(text, nullptr);
    QApplication::processEvents();
    auto* size = Find<QComboBox>(1040);
    ASSERT_NE(size, nullptr);
    auto fontHeight = [text] {
        CLogFont font;
        text->GetFont(font);
        return font.GetHeight();
    };
    const LONG height = fontHeight();
    const QString shown = size->currentText();
    auto* area = frame->findChild<QScrollArea*>(QStringLiteral("rightColumn"));
    ASSERT_NE(area, nullptr);
    const int scrolled = area->verticalScrollBar()->value();

    auto wheel = [](QWidget* target) {
        const QPoint at = target->rect().center();
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // As the window system delivers it, so that a box that leaves it
        // passes it on to the pane's scroll area.
        // (sendEvent would clear the mark).
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(target, &event);
    };
    frame->Canvas()->setFocus();
    std::vector<QWidget*> fields{size};
    for (auto* spin : frame->PropertyPane()->findChildren<QAbstractSpinBox*>())
        fields.push_back(spin);
    for (auto* combo : frame->PropertyPane()->findChildren<QComboBox*>())
        fields.push_back(combo);
    std::vector<QString> before;
    for (QWidget* field : fields)
        before.push_back(
            field->property(field->inherits("QComboBox") ? "currentText" : "text").toString());
    for (QWidget* field : fields) {
        if (field->isVisible())
            wheel(field);
    }
    EXPECT_EQ(fontHeight(), height);
    EXPECT_EQ(size->currentText(), shown);
    for (std::size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(fields[i]
                      ->property(fields[i]->inherits("QComboBox") ? "currentText" : "text")
                      .toString(),
                  before[i])
            << fields[i]->objectName().toStdString();
    if (area->verticalScrollBar()->maximum() > 0) {
        EXPECT_NE(area->verticalScrollBar()->value(), scrolled);
    }

    // Clicked into, the size box takes the wheel as a user expects.
    size->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(size->hasFocus());
    wheel(size);
    EXPECT_NE(size->currentText(), shown);
    EXPECT_NE(fontHeight(), height);
}

// A wizard that a source type opened gives the keyboard back to the Source
// Type box when it closes; the wheel over the box while the pane scrolls
// still leaves the type as it is.
TEST_F(CanvasFeedbackTest, WheelOverTheSourceTypeAfterItsWizardEditsNothing)
{
    ASSERT_NE(frame, nullptr);
    frame->resize(1300, 420);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    Command(ID_TOOL_TEXT);
    QTest::mouseClick(Surface(), Qt::LeftButton, Qt::NoModifier, Dp(200, 200));
    auto* text = dynamic_cast<CText*>(view->Selection().Primary());
    ASSERT_NE(text, nullptr);
    auto* type = Find<QComboBox>(1000);
    ASSERT_NE(type, nullptr);

    // The user picks Database; the sign has no database yet, so the
    // connection wizard opens, and the user cancels it.
    type->setFocus(Qt::MouseFocusReason);
    CAnswer<QDialog> cancel([](QDialog* wizard) { wizard->reject(); });
    const int database = type->findData(int(SOURCE_DATABASE));
    ASSERT_GE(database, 0);
    type->setCurrentIndex(database);
    emit type->activated(database);
    ASSERT_TRUE(cancel.Answered());
    ASSERT_TRUE(QTest::qWaitFor([type] { return type->hasFocus(); }, 10000));
    const QString shown = type->currentText();
    const int source = text->m_dataSource;

    const QPoint at = type->rect().center();
    QWheelEvent event(at, type->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(type, &event);
    QApplication::processEvents();
    EXPECT_EQ(type->currentText(), shown);
    EXPECT_EQ(text->m_dataSource, source);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The barcode tool asks nothing more once the symbology is chosen: while
// it waits for the click that places the barcode, the canvas shows no
// barcode anywhere; the click places it there.
TEST_F(CanvasFeedbackTest, BarcodeWaitingToBePlacedIsNotPainted)
{
    ASSERT_NE(frame, nullptr);
    CBarcodePreferences::Current().type = SYM_CODE39;
    const QImage empty = Shot();
    Command(ID_TOOL_BARCODE);
    ASSERT_EQ(view->Mode(), MODE_BARCODE_PLACE);
    EXPECT_TRUE(Shot() == empty);
    EXPECT_TRUE(FreshShot() == empty);
    QTest::mouseClick(Surface(), Qt::LeftButton, Qt::NoModifier, Dp(300, 300));
    auto* barcode = dynamic_cast<CBarcode*>(view->Selection().Primary());
    ASSERT_NE(barcode, nullptr);
    EXPECT_TRUE(barcode->m_bounds.PtInRect(CPoint(300, 300)));
    EXPECT_FALSE(Shot() == empty);
    EXPECT_EQ(TheElementList().GetCount(), 1);
}

// The barcode tool asks for the symbology when it is chosen; then a drag
// on the canvas places the barcode where the button went down, as a click
// does, and the next press selects instead of placing another.
TEST_F(CanvasFeedbackTest, ADragWithTheBarcodeToolPlacesTheBarcode)
{
    ASSERT_NE(frame, nullptr);
    CBarcodePreferences::Current().type = -1;
    CAnswer<CSelectBarcodeTypeDlg> type(
        [](CSelectBarcodeTypeDlg* dlg) { PickSymbology(dlg, SYM_CODE128_AUTO); });
    Command(ID_TOOL_BARCODE);
    ASSERT_TRUE(type.Answered());
    ASSERT_EQ(view->Mode(), MODE_BARCODE_PLACE);
    Press(300, 300);
    Move(400, 350);
    Move(600, 500);
    Release(600, 500);
    EXPECT_EQ(view->Mode(), MODE_SELECT);
    auto* barcode = dynamic_cast<CBarcode*>(view->Selection().Primary());
    ASSERT_NE(barcode, nullptr);
    EXPECT_EQ(barcode->GetSymbologyId(), SYM_CODE128_AUTO);
    // Where the button went down, to the pixel.
    EXPECT_NEAR(barcode->m_origin.x, 300, 3);
    EXPECT_NEAR(barcode->m_origin.y, 300, 3);
    EXPECT_EQ(TheElementList().GetCount(), 1);
    EXPECT_TRUE(frame->Document().IsModified());
    Click(1500, 2500);
    EXPECT_EQ(TheElementList().GetCount(), 1);
    EXPECT_EQ(view->Selection().Primary(), nullptr);
}

} // namespace
