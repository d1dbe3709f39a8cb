/*
 * Drives the main frame's property panes the way a user would, using Google Test. Each test adds
 * lines or shapes to the shared element list and selects one so the frame builds its pane. It then
 * types into fields, clicks buttons or emits combo activations. Finally it checks the element's
 * stored values, the document's modified flag and how many repaints were asked for. The fixture
 * creates the widget application, a main frame and a recording view that the context points to.
 * Fields are found by object names of the form idN. Hooks such as the colour chooser, printer
 * change, native-shape offer and file chooser are replaced within a test and put back afterwards.
 */
#include "AppContext.h"
#include "ArcText.h"
#include "Box.h"
#include "DC.h"
#include "ElementList.h"
#include "Image.h"
#include "Line.h"
#include "MacroScript.h"
#include "MacroScriptDlg.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "PaneParts.h"
#include "ResourceIds.h"
#include "RotationBlock.h"
#include "ScriptPage.h"
#include "ScriptStore.h"
#include "Paper.h"
#include "PriceField.h"
#include "SettingsView.h"
#include "ShapeViews.h"
#include "ShellParts.h"
#include "Symbol.h"
#include "TestSupport.h"
#include "Text.h"
#include "UndoHistory.h"
#include "VariableDialogs.h"
#include "VariableList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// Lets Google Test print QString values in failure messages as quoted text, converted through
// toStdString, instead of as raw bytes.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// A view that maps tenths of a millimetre 1:1 and counts repaint requests.
class CRecordingView : public CViewSeam
{
public:
    // All four mappings are the identity, so logical and device coordinates are equal and a test
    // can compare stored tenths directly with typed values.
    CPoint LPtoDP(CPoint p) const override { return p; }
    CPoint DPtoLP(CPoint p) const override { return p; }
    CSize LPtoDPSize(CSize s) const override { return s; }
    CSize DPtoLPSize(CSize s) const override { return s; }
    // Counts each repaint request and ignores the rectangle, so a test can only tell that an edit
    // asked for a redraw, not where.
    void InvalidateRect(const CRect&, bool) override { ++invalidations; }
    // Reset to zero by Select, so a positive count shows that the edit under test asked for the
    // redraw.
    int invalidations = 0;
};

class ShapePanesTest : public ::testing::Test
{
protected:
    ShapePanesTest()
    {
        // The application and class registry must exist before the frame and its panes are built
        // below.
        EnsureWidgetApp();
        RegisterAllClasses();
        RegisterPanes();
        // Points the shared context at this fixture's view, so repaints from the panes reach the
        // counter; the destructor clears the pointer after the frame is gone.
        context.currentView = &view;
        frame = std::make_unique<CMainFrame>();
        frame->resize(1000, 800);
        // Saves the global colour chooser, because the colour tests replace it and the destructor
        // must put it back for later tests.
        oldChooser = CColourSwatch::ColourChooser();
    }
    ~ShapePanesTest() override
    {
        // The chooser is restored before the frame is destroyed, and the view pointer is cleared
        // last, so the frame never outlives the view it repaints.
        CColourSwatch::ColourChooser() = oldChooser;
        frame.reset();
        context.currentView = nullptr;
    }

    CLine* AddLine(CPoint start, CPoint end)
    {
        auto* line = new CLine;
        // A counter suffix gives each added element a distinct name, because the name field
        // refuses duplicates.
        line->m_name = QStringLiteral("Line%1").arg(++count);
        // The first argument is passed as null, so no view takes part in setting the points.
        line->SetPoints(nullptr, start, end);
        TheElementList().AddTail(line);
        return line;
    }
    template <class T> T* AddShape(CRect rect)
    {
        auto* shape = new T;
        shape->m_name = QStringLiteral("Shape%1").arg(++count);
        shape->SetBounds(nullptr, rect);
        TheElementList().AddTail(shape);
        return shape;
    }
    // Looks only inside the current property pane, so a field from a pane that has been replaced
    // is never returned; a null result means the pane has no such id.
    template <class T> T* Find(int id) const
    {
        return frame->PropertyPane()->findChild<T*>(QStringLiteral("id%1").arg(id));
    }
    // Types into a field as the user does: the old text selected and replaced.
    void Type(int id, const QString& text)
    {
        auto* field = Find<QLineEdit>(id);
        // The ASSERT returns only from this helper, so the calling test goes on; the id is printed
        // to tell which field was missing.
        ASSERT_NE(field, nullptr) << id;
        // Select all and Delete empties the field with a real edit, just as a user replacing the
        // old text would.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        // Key events that carry their text, as a keyboard of any language
        // sends them (QTest's key clicks know only ASCII).
        for (const QChar c : text) {
            // Each character is sent as its own press and release with Qt::Key_unknown, so the
            // line edit inserts the text and emits its edit signal once per character.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &release);
        }
    }
    // A name typed into the name field, then Enter.
    void TypeName(const QString& name)
    {
        // Typing alone does not commit a name; the Return key below is what asks the pane to check
        // and store it.
        Type(1050, name);
        if (auto* field = Find<QLineEdit>(1050))
            QTest::keyClick(field, Qt::Key_Return);
    }
    void Select(CElement* element)
    {
        // Builds or switches the pane for the element; a null element gives the settings pane.
        ASSERT_TRUE(frame->SwitchElementView(element));
        // Clears the modified flag and the repaint count after the pane is built, so the later
        // checks see only the effects of the test's own edits.
        frame->Document().SetModifiedFlag(false);
        view.invalidations = 0;
    }

    CTestHome home;
    CAppContext context;
    CMessageResponder messages;
    CRecordingView view;
    std::unique_ptr<CMainFrame> frame;
    CColourSwatch::Chooser oldChooser;
    int count = 0;
};

TEST_F(ShapePanesTest, EachElementTypeGetsItsPane)
{
    CElement* line = AddLine(CPoint(0, 0), CPoint(100, 0));
    CElement* box = AddShape<CBox>(CRect(0, 0, 100, 50));
    CElement* ellipse = AddShape<CEllipse>(CRect(0, 0, 100, 50));
    struct Case
    {
        CElement* element;
        const char* paneClass;
        int formId;
        bool corners;
    };
    // Each case lists the pane class, the form id in its object name, and whether the corner combo
    // 1009 should be visible. The box and the ellipse share CBoxView, but only the box shows
    // corners; no selection gives CSettingsView.
    const Case cases[] = {{line, "CLineView", 369, false},
                          {box, "CBoxView", 370, true},
                          {ellipse, "CBoxView", 370, false},
                          {nullptr, "CSettingsView", 361, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(frame->SwitchElementView(c.element)) << c.paneClass;
        QWidget* pane = frame->PropertyPane();
        EXPECT_STREQ(pane->metaObject()->className(), c.paneClass);
        EXPECT_EQ(pane->objectName(), QStringLiteral("id%1").arg(c.formId));
        // Only the box form is checked for the corner combo and for the native-print radio 1386.
        // That radio stays disabled here because NativeShapeOffer is not set in this test.
        if (c.formId == 370) {
            EXPECT_EQ(Find<QComboBox>(1009)->isVisibleTo(pane), c.corners) << c.paneClass;
            EXPECT_EQ(Find<QRadioButton>(1386)->isEnabled(), false) << "no printer offers it";
        }
    }
}

TEST_F(ShapePanesTest, EllipseNeverOffersNativePrinting)
{
    // The offer answers true for any argument, so only the element's type can decide whether 1386
    // is enabled.
    NativeShapeOffer() = [](int) { return true; };
    CBox* box = AddShape<CBox>(CRect(0, 0, 100, 50));
    box->m_nativePrint = TRUE;
    CEllipse* ellipse = AddShape<CEllipse>(CRect(0, 0, 100, 50));
    ellipse->m_nativePrint = TRUE;
    Select(box);
    EXPECT_TRUE(Find<QRadioButton>(1386)->isEnabled());
    EXPECT_TRUE(Find<QRadioButton>(1386)->isChecked());
    Select(ellipse);
    // Although its m_nativePrint flag is set, the ellipse gets a disabled 1386, and 1287 is shown
    // checked instead.
    EXPECT_FALSE(Find<QRadioButton>(1386)->isEnabled());
    EXPECT_TRUE(Find<QRadioButton>(1287)->isChecked());
    // Resets the global offer so later tests again see no printer offering native shapes.
    NativeShapeOffer() = nullptr;
}

TEST_F(ShapePanesTest, TypedLengthsAreStoredInTenthsOfAMillimetre)
{
    struct Case
    {
        int units;
        int field;
        const char* typed;
        int tenths;
        const char* shown; // the field's text afterwards
    };
    // 1002 X, 1005 Y, 1008 width, 1013 outline thickness.
    const Case cases[] = {
        {0, 1002, "12.3", 123, "12.3"},   {0, 1005, ".5", 5, "0.5"},
        {0, 1002, "-7.25", -73, "-7.25"}, {0, 1008, "40", 400, "40"},
        {1, 1002, "1", 254, "1"},         {1, 1005, "-0.39", -99, "-0.39"},
        {1, 1013, "0.04", 10, "0.04"},    {1, 1008, "2.5", 635, "2.5"},
    };
    for (const Case& c : cases) {
        // Set before Select, because the pane reads the display unit when it fills its fields.
        context.general.displayUnits = c.units;
        // Each case adds a fresh 200 by 100 box, so earlier cases cannot change the starting rect.
        CBox* box = AddShape<CBox>(CRect(100, 100, 300, 200));
        Select(box);
        Type(c.field, QString::fromLatin1(c.typed));
        // Read once right after typing; each field's value is then picked from this rect or from
        // the thickness.
        const CRect r = box->GetPointRect();
        int stored = 0;
        switch (c.field) {
        case 1002:
            stored = r.left;
            break;
        case 1005:
            stored = r.top;
            break;
        case 1008:
            stored = r.Width();
            break;
        default:
            stored = box->m_thickness;
            break;
        }
        EXPECT_EQ(stored, c.tenths) << c.typed << " in field " << c.field;
        EXPECT_EQ(Find<QLineEdit>(c.field)->text(), QString::fromLatin1(c.shown));
        EXPECT_TRUE(frame->Document().IsModified()) << c.typed;
        EXPECT_GT(view.invalidations, 0) << c.typed;
        // Moving X or Y, or changing the thickness, must leave the 200-tenth width alone; only the
        // width field may change it.
        if (c.field != 1008) {
            EXPECT_EQ(r.Width(), c.field == 1013 ? 200 : 200) << "the size stays";
        }
    }
    // None of these typed values may raise a message box.
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(ShapePanesTest, UnitLabelsAndShownValuesFollowTheDisplayUnit)
{
    struct Case
    {
        int units;
        int left;
        const char* shownX;
        const char* unit;
    };
    // Shown inch values round the magnitude, so 99, 100, -99 and -100 tenths all show 0.39 with
    // the sign kept (99 / 254 is about 0.3898). In millimetres 100 tenths shows "10.0" and -5
    // shows "-0.5".
    const Case cases[] = {{0, 100, "10.0", "mm"},       {1, 100, "0.39", "inches"},
                          {1, -100, "-0.39", "inches"}, {1, -99, "-0.39", "inches"},
                          {1, 99, "0.39", "inches"},    {0, -5, "-0.5", "mm"}};
    for (const Case& c : cases) {
        context.general.displayUnits = c.units;
        Select(AddShape<CBox>(CRect(c.left, 0, c.left + 50, 50)));
        // Pressed per case with the left edge, because the shown text comes from the element's
        // stored left.
        EXPECT_EQ(Find<QLineEdit>(1002)->text(), QString::fromLatin1(c.shownX)) << c.left;
        EXPECT_EQ(Find<QLabel>(1019)->text(), QString::fromLatin1(c.unit));
    }
}

TEST_F(ShapePanesTest, ApplyingTheShownInchValueAgainNeverMovesAnElement)
{
    context.general.displayUnits = 1;
    // Lefts near the rounding edges on both signs: 99 and 100 tenths share a shown value, and so
    // do 37 and -37.
    for (int left : {-99, -100, -37, -254, 37, 99}) {
        CBox* box = AddShape<CBox>(CRect(left, 0, left + 50, 50));
        Select(box);
        // The first re-entry may move the box by one rounding step, for example -99 shown as -0.39
        // is stored back as -99.06 rounded. Later re-entries must then leave it where it is.
        Type(1002, Find<QLineEdit>(1002)->text());
        const int settled = box->GetPointRect().left;
        for (int i = 0; i < 3; ++i) {
            Type(1002, Find<QLineEdit>(1002)->text());
            EXPECT_EQ(box->GetPointRect().left, settled) << left << " edit " << i;
        }
        // The shown value is the magnitude's, so it settles within a
        // rounding step of where it was and symmetric about zero.
        EXPECT_LE(std::abs(settled - left), 1) << left;
    }
    // Conversion in both directions is odd-symmetric, so a negative value never rounds differently
    // from its positive twin.
    EXPECT_EQ(PaneUnits::FromDisplay(-0.39), -PaneUnits::FromDisplay(0.39));
    EXPECT_EQ(PaneUnits::ToDisplay(-37), -PaneUnits::ToDisplay(37));
}

TEST_F(ShapePanesTest, BoxPaneRefusesANegativeSize)
{
    CBox* box = AddShape<CBox>(CRect(100, 100, 300, 200));
    Select(box);
    // Both size fields are tried on the same box; each refusal must keep the rect and raise
    // exactly one message.
    for (int field : {1008, 1007}) {
        messages.Clear();
        Type(field, QStringLiteral("-5"));
        EXPECT_EQ(box->GetPointRect(), CRect(100, 100, 300, 200)) << field;
        EXPECT_EQ(messages.Count(), 1) << field;
    }
    // Refused edits must not mark the document, and Select cleared the flag before them.
    EXPECT_FALSE(frame->Document().IsModified());
}

TEST_F(ShapePanesTest, OutOfRangeAndHalfTypedValuesWriteNothing)
{
    CBox* box = AddShape<CBox>(CRect(100, 100, 300, 200));
    Select(box);
    struct Case
    {
        const char* typed;
        int messages;
    };
    // Empty, a lone minus and letters are treated as unfinished and pass silently. The two numbers
    // are complete but out of range, so each gives one message.
    const Case cases[] = {{"", 0}, {"-", 0}, {"abc", 0}, {"1500.1", 1}, {"-2000", 1}};
    for (const Case& c : cases) {
        messages.Clear();
        auto* field = Find<QLineEdit>(1002);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        if (*c.typed) {
            // setText does not count as a user edit, so only the last character typed below
            // triggers the pane's handler, with the whole value in the field.
            field->setText(QString::fromLatin1(c.typed).chopped(1));
            QTest::keyClicks(field, QString::fromLatin1(c.typed).right(1));
        }
        // Whether the input is refused or unfinished, the box's left must stay at 100.
        EXPECT_EQ(box->GetPointRect().left, 100) << c.typed;
        EXPECT_EQ(messages.Count(), c.messages) << c.typed;
    }
}

TEST_F(ShapePanesTest, LinePaneDerivesLengthAndAngleAndMovesTheEnd)
{
    CLine* line = AddLine(CPoint(0, 0), CPoint(100, -100));
    Select(line);
    // Length and angle are derived from the points: (0,0) to (100,-100) is 141.4 tenths, shown as
    // 14.1, and its direction is -45 degrees, shown as 315.
    EXPECT_EQ(Find<QLineEdit>(1028)->text(), QStringLiteral("14.1"));
    EXPECT_EQ(Find<QLineEdit>(1029)->text(), QStringLiteral("315"));

    // Moving the start to 5, 5 (50, 50 tenths) keeps the end point. Length 20 and angle 90 then
    // place the end 200 tenths along +y from the start, at (50, 250), shown as 5.0 and 25.0.
    Type(1024, QStringLiteral("5"));
    Type(1025, QStringLiteral("5"));
    EXPECT_EQ(line->m_start, CPoint(50, 50));
    Type(1028, QStringLiteral("20"));
    Type(1029, QStringLiteral("90"));
    EXPECT_EQ(line->m_end, CPoint(50, 250));
    EXPECT_EQ(Find<QLineEdit>(1026)->text(), QStringLiteral("5.0"));
    EXPECT_EQ(Find<QLineEdit>(1027)->text(), QStringLiteral("25.0"));

    context.general.displayUnits = 1;
    Select(line);
    // In inches, 0.04 is 10.16 tenths, stored as 10, the same as the box's outline field.
    Type(1013, QStringLiteral("0.04"));
    EXPECT_EQ(line->m_thickness, 10);
    EXPECT_TRUE(frame->Document().IsModified());
}

// Every pane that turns its element takes whole degrees from 0 to its
// maximum; a value beyond it is refused with the same range message and
// leaves the element and the sign as they were.
TEST_F(ShapePanesTest, AnglesOfEveryPaneTakeWholeDegreesWithinTheirRange)
{
    struct Case
    {
        const char* pane;
        // Each case makes its own element and reads back its angle in whole degrees. The picture
        // stores hundredths, so its reading divides by 100; arc text reads its start angle.
        std::function<CElement*()> make;
        std::function<int(const CElement*)> angle;
        int maximum;
    };
    const Case cases[] = {
        {"text", [] { return new CText; },
         [](const CElement* e) { return static_cast<const CText*>(e)->GetAngle(); }, 360},
        {"price", [] { return new CPriceField; },
         [](const CElement* e) { return static_cast<const CPriceField*>(e)->GetAngle(); }, 360},
        {"picture", [] { return new CImage; },
         [](const CElement* e) { return static_cast<const CImage*>(e)->m_angle / 100; }, 360},
        {"symbol", [] { return new CSymbol; },
         [](const CElement* e) { return static_cast<const CSymbol*>(e)->GetAngle(); }, 360},
        {"arc text", [] { return new CArcText; },
         [](const CElement* e) { return static_cast<const CArcText*>(e)->m_startAngle; }, 359},
    };
    for (const Case& c : cases) {
        CElement* element = c.make();
        element->m_name = QStringLiteral("Turned%1").arg(++count);
        TheElementList().AddTail(element);
        // The element was added to the list above, so Select can build its pane.
        Select(element);
        const int before = c.angle(element);
        messages.Clear();
        // An empty field and a lone minus are unfinished numbers; they must not count toward the
        // single range message expected below.
        for (const char* unfinished : {"", "-"})
            Type(1029, QString::fromLatin1(unfinished));
        // Only the last keystroke makes the number: what it grew from was
        // never typed.
        auto* field = Find<QLineEdit>(1029);
        // One past the maximum, for example "361" or "360" for arc text, built from setText of all
        // but the last digit and one real keystroke.
        const QString beyond = QString::number(c.maximum + 1);
        field->setText(beyond.chopped(1));
        QTest::keyClicks(field, beyond.right(1));
        EXPECT_EQ(messages.Count(), 1) << c.pane;
        EXPECT_EQ(messages.LastText(),
                  QStringLiteral("Please enter a number between 0 and %1.").arg(c.maximum))
            << c.pane;
        EXPECT_EQ(c.angle(element), before) << c.pane;
        EXPECT_FALSE(frame->Document().IsModified()) << c.pane;

        messages.Clear();
        // 45 lies inside every pane's range and is stored as 45 degrees, or as 4500 hundredths for
        // a picture.
        Type(1029, QStringLiteral("45"));
        // A picture turns once typing pauses.
        if (auto* rotation = frame->PropertyPane()->findChild<CRotationBlock*>()) {
            // Only the picture pane has a rotation block. It applies the turn after a pause, so
            // the test waits up to ten seconds for it to finish before reading the angle.
            ASSERT_TRUE(QTest::qWaitFor([rotation] { return !rotation->IsPending(); }, 10000));
        }
        EXPECT_EQ(c.angle(element), 45) << c.pane;
        EXPECT_EQ(messages.Count(), 0) << c.pane;
        EXPECT_TRUE(frame->Document().IsModified()) << c.pane;
        // The field shows the element's angle again after a drag.
        field->setText(QString());
        frame->RefreshPaneValues();
        EXPECT_EQ(field->text(), QStringLiteral("45")) << c.pane;
    }
}

TEST_F(ShapePanesTest, ColourChoiceRedrawsTheElementAndMarksTheSign)
{
    CLine* line = AddLine(CPoint(0, 0), CPoint(100, 0));
    CBox* box = AddShape<CBox>(CRect(0, 0, 100, 50));
    struct Case
    {
        CElement* element;
        int button;
        std::function<COLORREF()> stored;
    };
    // Each case pairs a swatch button with the stored colour it writes: the line's colour, or the
    // box's outline or fill.
    const Case cases[] = {
        {line, 1036, [line] { return line->m_colour; }},
        {box, 1015, [box] { return box->m_outlineColour; }},
        {box, 1016, [box] { return box->m_fillColour; }},
    };
    for (const Case& c : cases) {
        Select(c.element);
        const COLORREF before = c.stored();
        // A chooser that returns false stands for Cancel: it must leave the colour unchanged and
        // the document unmodified.
        CColourSwatch::ColourChooser() = [](QWidget*, COLORREF&) { return false; };
        QTest::mouseClick(Find<QPushButton>(c.button), Qt::LeftButton);
        EXPECT_EQ(c.stored(), before) << "cancelled " << c.button;
        EXPECT_FALSE(frame->Document().IsModified()) << c.button;

        // A chooser that returns true and writes a colour stands for OK; that colour must be
        // stored, repainted and marked as a change.
        CColourSwatch::ColourChooser() = [](QWidget*, COLORREF& colour) {
            colour = MakeRGB(200, 10, 20);
            return true;
        };
        Find<QPushButton>(c.button)->click();
        EXPECT_EQ(c.stored(), MakeRGB(200, 10, 20)) << c.button;
        EXPECT_GT(view.invalidations, 0) << c.button;
        EXPECT_TRUE(frame->Document().IsModified()) << c.button;
    }
}

TEST_F(ShapePanesTest, FillBoxShowsAndHidesTheFillSwatch)
{
    CBox* box = AddShape<CBox>(CRect(0, 0, 100, 50));
    // The box starts unfilled, so its pane must open with the fill widgets 1017 and 1016 hidden.
    box->m_fillInterior = FALSE;
    Select(box);
    QWidget* pane = frame->PropertyPane();
    EXPECT_FALSE(Find<QWidget>(1017)->isVisibleTo(pane));
    EXPECT_FALSE(Find<QPushButton>(1016)->isVisibleTo(pane));
    // Checking fill 1203 sets the flag and shows the fill widgets at once, without selecting the
    // box again.
    Find<QCheckBox>(1203)->click();
    EXPECT_TRUE(box->m_fillInterior);
    EXPECT_TRUE(Find<QWidget>(1017)->isVisibleTo(pane));
    EXPECT_TRUE(Find<QPushButton>(1016)->isVisibleTo(pane));
    EXPECT_TRUE(frame->Document().IsModified());

    // Square corners disable the radius; rounded ones enable it.
    auto* corner = Find<QComboBox>(1009);
    auto* radius = Find<QWidget>(1110);
    const int styles[] = {CORNER_SQUARE, CORNER_ROUNDED};
    for (int style : styles) {
        // setCurrentIndex does not emit activated, so the signal is emitted by hand. The index is
        // used as the corner style, so the combo's order must match the CORNER_ constants.
        corner->setCurrentIndex(style);
        emit corner->activated(style);
        EXPECT_EQ(box->m_cornerType, style);
        EXPECT_EQ(radius->isEnabled(), style != CORNER_SQUARE);
    }
}

TEST_F(ShapePanesTest, NameIsCheckedOnEnter)
{
    CLine* line = AddLine(CPoint(0, 0), CPoint(100, 0));
    CBox* other = AddShape<CBox>(CRect(0, 0, 10, 10));
    other->m_name = QStringLiteral("Taken");
    Select(line);
    const QString old = line->m_name;
    // "taken" differs from the existing "Taken" only in case, and the name must still be refused.
    TypeName(QStringLiteral("taken"));
    EXPECT_EQ(line->m_name.compare(QStringLiteral("Taken"), Qt::CaseInsensitive) == 0, false);
    EXPECT_GE(messages.Count(), 1);
    messages.Clear();
    // A name with a digit and an underscore that no other element uses is accepted without any
    // message.
    TypeName(QStringLiteral("Rule_2"));
    EXPECT_EQ(line->m_name, QStringLiteral("Rule_2"));
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_TRUE(frame->Document().IsModified());
}

// Names head their fields in files of single bytes: a name with a letter
// Windows-1252 lacks is refused as the name rule refuses any bad name, and
// one of the byte set is saved and read back as typed.
TEST_F(ShapePanesTest, NamesAreThoseTheSignFileCanStore)
{
    CLine* line = AddLine(CPoint(0, 0), CPoint(100, 0));
    const QString other = AddShape<CBox>(CRect(0, 0, 10, 10))->m_name;
    Select(line);
    const QString old = line->m_name;
    // Greek, Cyrillic and CJK letters lie outside the single-byte set, so each is refused with the
    // same text as a duplicate or bad name.
    for (const QString& name :
         {QStringLiteral("\u03A9a"), QStringLiteral("\u0416a"), QStringLiteral("\u4E2D\u6587")}) {
        SCOPED_TRACE(name.toStdString());
        messages.Clear();
        TypeName(name);
        EXPECT_EQ(line->m_name, old);
        EXPECT_EQ(messages.LastText(), "Invalid or non-unique element name");
    }
    EXPECT_FALSE(frame->Document().IsModified());
    messages.Clear();
    // Š, É, é and Ÿ all lie inside Windows-1252, so this name must be accepted even though none of
    // it is ASCII.
    const QString kept = QStringLiteral("\u0160koda_\u00C9t\u00E9_\u0178");
    TypeName(kept);
    EXPECT_EQ(line->m_name, kept);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();

    // Saved and opened again through the File menu, the name is as typed.
    const QString path = home.FilePath(QStringLiteral("names.sgn"));
    // The same path is returned for both the Save As and the Open dialogs, so the file is written
    // and then read back from one place.
    FrameHooks().chooseFile = [&](QWidget*, const CFileChoice&) { return path; };
    frame->UpdateActionsNow();
    EXPECT_TRUE(frame->ExecuteCommand(ID_FILE_SAVE_AS));
    EXPECT_TRUE(frame->ExecuteCommand(ID_FILE_OPEN));
    FrameHooks().chooseFile = nullptr;
    EXPECT_EQ(frame->Document().GetPathName(), path);
    // After reopening, the list holds exactly the line and the box, in the order they were added,
    // with both names as they were.
    ASSERT_EQ(TheElementList().GetCount(), 2);
    EXPECT_EQ(TheElementList().GetAt(0)->m_name, kept);
    EXPECT_EQ(TheElementList().GetAt(1)->m_name, other);
}

TEST_F(ShapePanesTest, PrintOptionsWriteTheFlags)
{
    CBox* box = AddShape<CBox>(CRect(0, 0, 100, 50));
    Select(box);
    // Choosing 1133 sets not-printed and also clears native printing, and choosing 1287 clears
    // not-printed again.
    Find<QRadioButton>(1133)->click();
    EXPECT_TRUE(box->m_notPrinted);
    EXPECT_FALSE(box->m_nativePrint);
    Find<QRadioButton>(1287)->click();
    EXPECT_FALSE(box->m_notPrinted);
    EXPECT_TRUE(frame->Document().IsModified());
}

TEST_F(ShapePanesTest, SourceTypeChangesAndRefusals)
{
    CBox* box = AddShape<CBox>(CRect(0, 0, 100, 50));
    Select(box);
    auto* type = Find<QComboBox>(1000);
    // The box pane offers nine source types, and Combination is not one of them.
    EXPECT_EQ(type->count(), 9) << "no Combination on the box pane";
    EXPECT_EQ(type->findText(QStringLiteral("Combination")), -1);

    // No element has a data source: "Another Element" is refused.
    const int another = type->findData(SOURCE_ELEMENT);
    // setCurrentIndex alone would not run the pane's handler, so activated is emitted the way a
    // user's choice would emit it.
    type->setCurrentIndex(another);
    emit type->activated(another);
    // The refusal resets both the element and the combo to fixed, with one message.
    EXPECT_EQ(box->m_dataSource, SOURCE_FIXED);
    EXPECT_EQ(type->currentData().toInt(), SOURCE_FIXED);
    EXPECT_EQ(messages.Count(), 1);

    const int keyboard = type->findData(SOURCE_KEYBOARD);
    type->setCurrentIndex(keyboard);
    emit type->activated(keyboard);
    EXPECT_EQ(box->m_dataSource, SOURCE_KEYBOARD);
    EXPECT_TRUE(Find<QLineEdit>(1072)->isEnabled());
    // "Data must be entered" clears and disables "Use the sample".
    auto* must = Find<QCheckBox>(1263);
    auto* sample = Find<QCheckBox>(1265);
    sample->setChecked(true);
    // Sample is checked first, so the click must clear it as well as disable it.
    must->click();
    EXPECT_TRUE(box->m_mustEnterData);
    EXPECT_FALSE(box->m_useSampleData);
    EXPECT_FALSE(sample->isEnabled());
}

TEST_F(ShapePanesTest, AMacroSourceListsTheStoresScripts)
{
    TheScriptStore().SetScriptText(QStringLiteral("Beta"), QStringLiteral("RETURN \"b\""));
    TheScriptStore().SetScriptText(QStringLiteral("Alpha"), QStringLiteral("RETURN \"a\""));
    CBox* box = AddShape<CBox>(CRect(0, 0, 100, 50));
    Select(box);
    auto* type = Find<QComboBox>(1000);
    auto* names = Find<QComboBox>(1001);
    const int macro = type->findData(SOURCE_MACRO);
    type->setCurrentIndex(macro);
    emit type->activated(macro);

    // The sign has no macro script variable yet: the store's scripts are
    // listed, and the one chosen gets a variable that runs it.
    ASSERT_EQ(box->m_dataSource, SOURCE_MACRO);
    QStringList listed;
    for (int i = 0; i < names->count(); ++i)
        listed << names->itemText(i);
    // Sorted because the test does not fix the combo's order, only which names it lists.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"Alpha", "Beta"}));
    // Choosing Macro at once gives the element the script the combo shows, whichever script comes
    // first.
    EXPECT_EQ(box->m_sourceName, names->currentText());
    const int beta = names->findText(QStringLiteral("Beta"));
    names->setCurrentIndex(beta);
    emit names->activated(beta);
    EXPECT_EQ(box->m_sourceName, QStringLiteral("Beta"));
    // Choosing a script creates a macro variable named after it in the sign's variable list.
    auto* variable =
        dynamic_cast<CMacroScript*>(TheVariableList().FindVariable(VARIABLE_MACRO, "Beta"));
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(variable->m_scriptName, QStringLiteral("Beta"));
    variable->ResetValue(); // as a print or data entry starts
    EXPECT_EQ(variable->GetValue(), QStringLiteral("b"));
    EXPECT_EQ(messages.Count(), 0);

    // Selected again, the pane shows the element's own script.
    Select(nullptr);
    // Selecting nothing and then the box again builds a fresh pane, which must read the script
    // name from the element.
    Select(box);
    EXPECT_EQ(Find<QComboBox>(1001)->currentText(), QStringLiteral("Beta"));
}

// An element that stops running a script lets its variable go once nothing
// else uses it, whether another script or another kind of source is chosen.
TEST_F(ShapePanesTest, AScriptNoLongerUsedLeavesTheSign)
{
    TheScriptStore().SetScriptText(QStringLiteral("Alpha"), QStringLiteral("RETURN \"a\""));
    TheScriptStore().SetScriptText(QStringLiteral("Beta"), QStringLiteral("RETURN \"b\""));
    CBox* first = AddShape<CBox>(CRect(0, 0, 100, 50));
    CBox* second = AddShape<CBox>(CRect(0, 100, 100, 150));
    // Applies a source kind, then a script name if one is given. The ASSERT returns only from this
    // lambda, so a missing name skips that choice and the test goes on.
    auto choose = [&](CBox* box, int kind, const QString& name) {
        Select(box);
        auto* type = Find<QComboBox>(1000);
        const int at = type->findData(kind);
        type->setCurrentIndex(at);
        emit type->activated(at);
        if (!name.isEmpty()) {
            auto* names = Find<QComboBox>(1001);
            const int n = names->findText(name);
            ASSERT_GE(n, 0) << name.toStdString();
            names->setCurrentIndex(n);
            emit names->activated(n);
        }
    };
    auto has = [](const char* name) {
        return TheVariableList().FindVariable(VARIABLE_MACRO, QString::fromLatin1(name)) != nullptr;
    };

    // Both boxes use Alpha, so one variable serves both of them.
    choose(first, SOURCE_MACRO, QStringLiteral("Alpha"));
    choose(second, SOURCE_MACRO, QStringLiteral("Alpha"));
    ASSERT_TRUE(has("Alpha"));

    // Another script: Alpha stays while the second box still runs it.
    choose(first, SOURCE_MACRO, QStringLiteral("Beta"));
    EXPECT_TRUE(has("Alpha"));
    EXPECT_TRUE(has("Beta"));
    // Another kind of source: the last user of Alpha leaves, and so does Alpha.
    choose(second, SOURCE_KEYBOARD, QString());
    EXPECT_EQ(second->m_dataSource, SOURCE_KEYBOARD);
    EXPECT_FALSE(has("Alpha"));
    // Another script for the only user of Beta: Beta goes, Alpha comes back.
    choose(first, SOURCE_MACRO, QStringLiteral("Alpha"));
    EXPECT_FALSE(has("Beta"));
    EXPECT_TRUE(has("Alpha"));
    choose(first, SOURCE_FIXED, QString());
    // With no box running a script, the variable list is empty.
    EXPECT_EQ(TheVariableList().GetCount(), 0);
    EXPECT_EQ(messages.Count(), 0);
}

// With no script in the store, choosing Macro Script opens the new-script
// wizard; Finish gives the element the new script, Cancel refuses the choice.
TEST_F(ShapePanesTest, AMacroSourceWithoutScriptsMakesOneThroughTheWizard)
{
    // Installs the dialog factory that the wizard goes through. Restore clears
    // CMacroScript::s_dialog when the test ends, even if an ASSERT ends it early.
    InstallVariableDialogs(); // as the program does at start-up
    struct Restore
    {
        ~Restore() { CMacroScript::s_dialog = nullptr; }
    } restore;
    CBox* box = AddShape<CBox>(CRect(0, 0, 100, 50));
    Select(box);
    auto* type = Find<QComboBox>(1000);
    const int macro = type->findData(SOURCE_MACRO);
    // activated blocks inside the modal dialog, so the action is set up beforehand. A parentless
    // timer checks every 5 ms for an active CMacroScriptDlg, then stops, schedules its own
    // deletion and runs the action once.
    auto whenShown = [](std::function<void(CMacroScriptDlg*)> action) {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, action] {
            if (auto* dlg = qobject_cast<CMacroScriptDlg*>(QApplication::activeModalWidget())) {
                timer->stop();
                timer->deleteLater();
                action(dlg);
            }
        });
        timer->start(5);
    };

    // Cancelled: the choice is refused and no variable is left behind.
    whenShown([](CMacroScriptDlg* dlg) { dlg->reject(); });
    type->setCurrentIndex(macro);
    emit type->activated(macro);
    // Cancel refuses Macro, and the combo returns to fixed.
    EXPECT_EQ(box->m_dataSource, SOURCE_FIXED);
    EXPECT_EQ(type->currentData().toInt(), SOURCE_FIXED);
    EXPECT_EQ(TheVariableList().GetCount(), 0);

    // Finished: the script is stored and runs for the box.
    whenShown([](CMacroScriptDlg* dlg) {
        // Types the script, replaces the suggested name with "Made", saves it into the store and
        // then finishes the wizard.
        QTest::keyClicks(dlg->Page()->Editor(), "RETURN \"made\"");
        dlg->Page()->NameCombo()->lineEdit()->clear();
        QTest::keyClicks(dlg->Page()->NameCombo()->lineEdit(), "Made");
        QTest::mouseClick(dlg->Page()->SaveButton(), Qt::LeftButton);
        QTest::mouseClick(dlg->FinishButton(), Qt::LeftButton);
    });
    type->setCurrentIndex(macro);
    emit type->activated(macro);
    EXPECT_EQ(box->m_dataSource, SOURCE_MACRO);
    EXPECT_EQ(box->m_sourceName, QStringLiteral("Made"));
    EXPECT_EQ(Find<QComboBox>(1001)->currentText(), QStringLiteral("Made"));
    EXPECT_EQ(TheScriptStore().GetScriptText(QStringLiteral("Made")), QStringLiteral("RETURN \"made\""));
    CVariable* variable = TheVariableList().FindVariable(VARIABLE_MACRO, QStringLiteral("Made"));
    ASSERT_NE(variable, nullptr);
    // Exactly one variable exists, because the cancelled attempt earlier left none behind.
    EXPECT_EQ(TheVariableList().GetCount(), 1);
    variable->ResetValue();
    EXPECT_EQ(variable->GetValue(), QStringLiteral("made"));

    // "Edit..." opens the same script's properties.
    bool edited = false;
    whenShown([&](CMacroScriptDlg* dlg) {
        edited = dlg->Page()->Editor()->toPlainText() == QStringLiteral("RETURN \"made\"");
        dlg->reject();
    });
    // The Edit button 1004 must open the dialog on the same script; the action records whether the
    // editor held its text.
    QTest::mouseClick(Find<QPushButton>(1004), Qt::LeftButton);
    EXPECT_TRUE(edited);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
}

TEST_F(ShapePanesTest, DeletedElementLeavesAnEmptyPane)
{
    CBox* box = AddShape<CBox>(CRect(0, 0, 100, 50));
    Select(box);
    QWidget* pane = frame->PropertyPane();
    // Pointers to widgets are taken before the element is deleted, so the later clicks reach the
    // pane that now has no element.
    auto* field = Find<QLineEdit>(1002);
    auto* colour = Find<QPushButton>(1015);
    // The element is removed from the list and deleted without telling the pane.
    ASSERT_TRUE(TheElementList().RemoveAndDelete(box));

    // Typing and choosing now reach nothing, and nothing fails.
    QTest::keyClicks(field, QStringLiteral("5"));
    CColourSwatch::ColourChooser() = [](QWidget*, COLORREF&) { return true; };
    colour->click();
    // After the update, the pane reports its element as gone and hides its form. It must still
    // render, and the document must stay unmodified.
    static_cast<CElementView*>(pane)->UpdateFromElement();
    EXPECT_FALSE(pane->grab().isNull());
    EXPECT_TRUE(static_cast<CElementView*>(pane)->IsElementGone());
    EXPECT_FALSE(field->isVisibleTo(pane)) << "the form went with the element";
    EXPECT_FALSE(frame->Document().IsModified());

    // Switching to no selection afterwards must still give the settings pane.
    ASSERT_TRUE(frame->SwitchElementView(nullptr));
    EXPECT_STREQ(frame->PropertyPane()->metaObject()->className(), "CSettingsView");
}

TEST_F(ShapePanesTest, UndoneElementIsLetGoByItsPane)
{
    CLine* line = AddLine(CPoint(0, 0), CPoint(100, 0));
    Select(line); // records the snapshot that Undo swaps back in
    auto* pane = static_cast<CElementView*>(frame->PropertyPane());
    ASSERT_EQ(pane->Element(), line);
    Type(1024, QStringLiteral("5"));
    ASSERT_EQ(line->m_start, CPoint(50, 0));
    // Undo puts the recorded snapshot back into the list as another object, so the pane's element
    // pointer is cleared, not left pointing at the old line.
    ASSERT_TRUE(TheUndoHistory().Undo(&view));
    EXPECT_EQ(pane->Element(), nullptr);
    // With no element, typing into the pane reaches nothing; the listed line keeps its undone
    // start at (0, 0).
    Type(1024, QStringLiteral("3"));
    CElement* listed = TheElementList().GetAt(0);
    EXPECT_EQ(static_cast<CLine*>(listed)->m_start, CPoint(0, 0));
}

TEST_F(ShapePanesTest, SettingsPaneShowsStockAndPrinter)
{
    context.general.displayUnits = 1;
    // Once an element has had its pane, the pane for no selection reads
    // "Label ...".
    Select(AddLine(CPoint(0, 0), CPoint(100, 0)));
    ASSERT_TRUE(frame->SwitchElementView(nullptr));
    auto* pane = qobject_cast<CSettingsView*>(frame->PropertyPane());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(Find<QLabel>(1019)->text(), QStringLiteral("inches"));
    EXPECT_EQ(Find<QLabel>(1144)->text(), ThePaper().FormatSignWidth());
    EXPECT_FALSE(Find<QLabel>(1529)->text().isEmpty());
    EXPECT_EQ(Find<QLabel>(1530)->text(), QStringLiteral("Label Stock"));

    messages.Clear();
    int changes = 0;
    // Counts calls and returns true through the comma operator, so one click on 1527 must call the
    // printer hook exactly once.
    CSettingsView::ChangePrinter() = [&changes](QWidget*) { return ++changes, true; };
    Find<QPushButton>(1527)->click();
    EXPECT_EQ(changes, 1);
    // The paper button starts the frame's paper command (its dialogs are
    // driven in PrintingFlowTest); nothing says it is missing.
    Find<QPushButton>(1526)->click();
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    // Resets the printer hook so later tests do not call this counter.
    CSettingsView::ChangePrinter() = nullptr;
}

// Pictures of each pane beside its element, for looking at; written only
// when TABREL_PANE_SHOTS names a folder.
TEST_F(ShapePanesTest, PanePictures)
{
    const QString folder = qEnvironmentVariable("TABREL_PANE_SHOTS");
    // Without a folder there is nothing to write, so the test is skipped rather than failed.
    if (folder.isEmpty())
        GTEST_SKIP() << "TABREL_PANE_SHOTS not set";
    QDir().mkpath(folder);
    CLine* line = AddLine(CPoint(100, 300), CPoint(700, 100));
    line->SetThickness(nullptr, 20);
    line->m_colour = MakeRGB(200, 0, 0);
    CBox* box = AddShape<CBox>(CRect(100, 100, 700, 400));
    box->m_fillInterior = TRUE;
    box->m_fillColour = MakeRGB(255, 230, 150);
    box->m_cornerType = CORNER_ROUNDED;
    CEllipse* ellipse = AddShape<CEllipse>(CRect(100, 100, 700, 400));
    struct Shot
    {
        CElement* element;
        const char* file;
    };
    // One picture per pane: line, box, ellipse and the settings pane for no selection.
    const Shot shots[] = {
        {line, "line"}, {box, "box"}, {ellipse, "ellipse"}, {nullptr, "settings"}};
    for (const Shot& s : shots) {
        ASSERT_TRUE(frame->SwitchElementView(s.element));
        QWidget* pane = frame->PropertyPane();
        pane->adjustSize();
        // The pane is at least as large as its hint, so it is never clipped when rendered beside
        // the element.
        const QSize paneSize = pane->sizeHint().expandedTo(pane->size());
        // 420 pixels on the left hold the element's 400 by 300 white area plus margins; the height
        // is at least 320, so that area fits even for a short pane.
        QImage image(paneSize.width() + 420, std::max(paneSize.height(), 320),
                     QImage::Format_RGB32);
        image.fill(Qt::lightGray);
        QPainter painter(&image);
        painter.fillRect(QRect(10, 10, 400, 300), Qt::white);
        if (s.element) {
            painter.save();
            painter.translate(10, 10);
            // Half scale makes 800 by 600 logical units of the element fill the 400 by 300 white
            // area.
            painter.scale(0.5, 0.5);
            CDC dc(&painter);
            s.element->Draw(&dc, CRect(0, 0, 2000, 2000));
            painter.restore();
        }
        // The pane is drawn to the right of the element picture, at x 420.
        pane->render(&painter, QPoint(420, 0));
        painter.end();
        EXPECT_TRUE(image.save(folder + QStringLiteral("/%1.png").arg(QLatin1String(s.file))));
    }
}

} // namespace
