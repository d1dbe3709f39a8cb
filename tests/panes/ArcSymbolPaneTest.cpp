// Arc text and symbols as a user makes them in the designer: placed with the
// Insert commands, edited in their panes, saved, opened again and printed to
// a PDF that is read back.
#include "AppContext.h"
#include "ArcText.h"
#include "Box.h"
#include "Commands.h"
#include "DesignView.h"
#include "DialogAnswer.h"
#include "ElementList.h"
#include "ElementView.h"
#include "ListCtrlEx.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "OleObject.h"
#include "PaneParts.h"
#include "Paper.h"
#include "PdfSupport.h"
#include "PrintSignDlg.h"
#include "SignApp.h"
#include "SignData.h"
#include "Symbol.h"
#include "SymbolSelectDlg.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

// Gives googletest a readable form for QString values, so a failed EXPECT_EQ on two QStrings
// prints each as quoted UTF-8 text.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Runs the action on the first modal dialog of type T that shows while the
// object lives (once).
const char kStockLibrary[] =
    "[Category,Name,Page Width,Page Height,Continuous,Top Margin,Left Margin,Type,Corner "
    "Radius,Label Width,Columns,Horz Pitch,Label Height,Rows,Vert Pitch]\r\n"
    "Standard,A4,2100,2970,0,0,0,0,0,2100,1,0,2970,1,0\r\n";

constexpr int kPdfDpi = 150;

// Starts the whole designer afresh for each test, drives it with real mouse and key events and
// pane controls, and reads results from the elements, the message responder and rendered PDFs.
// Every test first asserts that view is set, because a failed start leaves it null.
class ArcSymbolPaneTest : public ::testing::Test
{
protected:
    // The stock library must be in the test home before InitInstance runs. The file chooser is
    // hooked so that Save As, Open and print-to-file all take whatever chosenPath holds at the
    // moment they ask.
    ArcSymbolPaneTest()
    {
        EnsureWidgetApp();
        RegisterPanes();
        // Its one entry is the A4 paper, 2100 by 2970 tenths of a millimetre, that the OLE test
        // later expects the reopened sign to name.
        QFile stock(home.FilePath("Stock.zel"));
        stock.open(QIODevice::WriteOnly);
        stock.write(kStockLibrary);
        stock.close();
        // The lambda reads chosenPath when it is called, not when it is made, so a test sets the
        // path just before the command that asks for a file.
        FrameHooks().chooseFile = [this](QWidget*, const CFileChoice&) { return chosenPath; };
        app.frameTemplate = CSignApp::DesignerFrameTemplate();
        // frame and view are set only when the start succeeds; otherwise both stay null.
        if (app.InitInstance({"tabrel"}))
            frame = qobject_cast<CMainFrame*>(app.GetMainWindow());
        if (frame) {
            // The frame is sized and shown so the canvas has a real viewport to take mouse events
            // and to be grabbed as an image.
            frame->resize(1400, 1000);
            frame->show();
            view = qobject_cast<CDesignView*>(frame->Canvas());
        }
        if (view)
            view->FullSize();
    }
    // Clears the modified flag before ExitInstance, so the edits a test made do not leave the
    // document marked unsaved while the application closes.
    ~ArcSymbolPaneTest() override
    {
        if (frame)
            frame->Document().SetModifiedFlag(false);
        app.ExitInstance();
        // Resets the hooks, because the chooser lambda captures this and must not outlive the
        // fixture.
        FrameHooks() = CFrameHooks();
    }

    // Maps a sign point to a viewport pixel through the view's own mapping. The mouse helpers and
    // the canvas pixel checks all go through it.
    QPoint Dp(int x, int y) const
    {
        const CPoint p = view->LPtoDP(CPoint(x, y));
        return QPoint(p.x, p.y);
    }
    QWidget* Surface() const { return view->viewport(); }
    // Presses at the start, moves through the midpoint to the end, then releases. The moves are
    // built by hand so that each one carries the held left button; Drag(200, 200, 800, 400), for
    // example, passes through (500, 300).
    void Drag(int x0, int y0, int x1, int y1)
    {
        QTest::mousePress(Surface(), Qt::LeftButton, Qt::NoModifier, Dp(x0, y0));
        for (const QPoint& p : {Dp((x0 + x1) / 2, (y0 + y1) / 2), Dp(x1, y1)}) {
            QMouseEvent move(QEvent::MouseMove, p, Surface()->mapToGlobal(p), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Surface(), &move);
        }
        QTest::mouseRelease(Surface(), Qt::LeftButton, Qt::NoModifier, Dp(x1, y1));
    }
    void Click(int x, int y)
    {
        QTest::mouseClick(Surface(), Qt::LeftButton, Qt::NoModifier, Dp(x, y));
    }
    // Refreshes the actions' enabled state before checking it, so a command that is disabled fails
    // here instead of doing nothing. The ASSERT only returns from this helper, so the calling test
    // carries on after it.
    void Command(int id)
    {
        frame->UpdateActionsNow();
        QAction* action = frame->Action(id);
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }
    // Pane controls are found by the object name "id" plus their number. EXPECT is used here
    // because ASSERT cannot be used in a function that returns a value; callers assert on the
    // null.
    template <class T> T* Find(int id) const
    {
        T* w = frame->PropertyPane()->findChild<T*>(QStringLiteral("id%1").arg(id));
        EXPECT_NE(w, nullptr) << "control " << id;
        return w;
    }
    // Types into a pane field as the user does: the old text replaced.
    void Type(int id, const QString& text)
    {
        // Selecting all and deleting first empties the field, and each character then goes in as
        // its own keystroke, so the pane sees every partial text on the way; "360" passes through
        // "3" and "36".
        auto* field = Find<QLineEdit>(id);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
    void TypeSize(const QString& text)
    {
        // Control 1040 is the editable size combo, so the typing goes into its line edit.
        auto* size = Find<QComboBox>(1040);
        ASSERT_NE(size, nullptr);
        size->lineEdit()->setFocus();
        size->lineEdit()->selectAll();
        QTest::keyClick(size->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(size->lineEdit(), text);
    }
    // Moves a combo box to the item as a user does with the keyboard.
    void Choose(int id, int index)
    {
        // Steps with Up or Down until currentIndex equals index, so the index must be one of the
        // combo's items. Callers pass enum values and findData results as positions.
        auto* combo = Find<QComboBox>(id);
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        while (combo->currentIndex() < index)
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > index)
            QTest::keyClick(combo, Qt::Key_Up);
    }
    void Tick(int id)
    {
        auto* box = Find<QAbstractButton>(id);
        ASSERT_NE(box, nullptr);
        // Clicks 6 pixels in from the left at mid height, where a check box or radio button draws
        // its indicator.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    bool InInsertMenu(int id) const
    {
        // Looks for the top-level menu whose text is "&Insert" and reports whether the command's
        // action is one of its items; with no such menu the answer is false.
        for (QAction* menu : frame->menuBar()->actions()) {
            if (menu->text() == QStringLiteral("&Insert") && menu->menu())
                return menu->menu()->actions().contains(frame->Action(id));
        }
        return false;
    }
    // File > Print to a PDF file; the Print dialog is answered.
    void PrintToFile(const QString& pdf)
    {
        // The answer is set up before the command, because the Print dialog is modal and opens
        // inside trigger(). It sets the destination combo to a file and presses OK, and the file
        // name comes from chosenPath through the chooser hook.
        chosenPath = pdf;
        CAnswer<CPrintSignDlg> print([](CPrintSignDlg* dialog) {
            dialog
                ->findChild<QComboBox*>(QStringLiteral("id%1").arg(CPrintSignDlg::IDC_DESTINATION))
                ->setCurrentIndex(CPrintSignDlg::DEST_FILE);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("id%1").arg(IDOK)),
                              Qt::LeftButton);
        });
        Command(ID_FILE_PRINT);
        EXPECT_TRUE(print.Answered());
        // On failure the last message shown is printed, since that usually tells why no page came
        // out.
        EXPECT_EQ(PdfPageCount(pdf), 1) << messages.LastText().toStdString();
    }
    // The page point of a sign point, in pixels of the rendered page.
    QPointF PagePixel(double x, double y) const
    {
        // Adds the origin of the first label, then scales to pixels. With the origin at (0, 0),
        // the sign point (550, 600) maps to (324.8, 354.3).
        const CPoint o = ThePaper().Current()->LabelOrigin(0, false);
        return QPointF((o.x + x) * kPdfDpi / 254.0, (o.y + y) * kPdfDpi / 254.0);
    }

    // Members are built in the order they are declared and destroyed in reverse. The test home
    // therefore outlives the application, and the application ends before the context and the
    // message responder do.
    CTestHome home;
    CAppContext context;
    CMessageResponder messages;
    CSignApp app;
    CMainFrame* frame = nullptr;
    CDesignView* view = nullptr;
    QString chosenPath;
};

// --- arc text ----------------------------------------------------------------

TEST_F(ArcSymbolPaneTest, ArcTextIsDrawnEditedInItsPaneAndPrintedOnItsCircle)
{
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(InInsertMenu(ID_TOOL_ARC_TEXT));
    Command(ID_TOOL_ARC_TEXT);
    // A flat drag makes a square of its width.
    Drag(200, 200, 800, 400);
    auto* arc = dynamic_cast<CArcText*>(view->Selection().Primary());
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->m_square, CRect(200, 200, 800, 800));
    EXPECT_EQ(arc->m_radius, 300);
    // The property pane's object name identifies which pane is shown for the selection.
    EXPECT_EQ(frame->PropertyPane()->objectName(), "id389");

    // Radius typed in millimetres rounds to the nearest tenth.
    struct
    {
        const char* typed;
        int radius;
    } const radii[] = {{"12.34", 123}, {"12.36", 124}, {"25", 250}};
    for (const auto& r : radii) {
        Type(1110, QString::fromLatin1(r.typed));
        EXPECT_EQ(arc->m_radius, r.radius) << r.typed;
    }
    // With the radius now 250, a centre typed as 55 and 60 mm gives 550 and 600, and the square
    // spans the centre ±250: (300, 350, 800, 850).
    Type(1002, "55");
    Type(1005, "60");
    EXPECT_EQ(arc->m_centreX, 550);
    EXPECT_EQ(arc->m_centreY, 600);
    EXPECT_EQ(arc->m_square, CRect(300, 350, 800, 850));

    // A start angle of 360 is refused (what was typed before it stands);
    // 0 is taken.
    Type(1029, "360");
    EXPECT_EQ(messages.Count(), 1);
    EXPECT_EQ(arc->m_startAngle, 36);
    messages.Clear();
    // Typing empties the field first, then "0" is taken with no message.
    Type(1029, "0");
    EXPECT_EQ(arc->m_startAngle, 0);
    EXPECT_EQ(messages.Count(), 0);

    // The enum value is used as the combo position, so the combo's order must match the enum.
    Choose(1177, ARC_ALIGN_START);
    EXPECT_EQ(arc->m_alignment, ARC_ALIGN_START);
    // Going to anticlockwise and back makes the clockwise value one that was chosen, not one that
    // was already there.
    Choose(1541, ARC_ANTICLOCKWISE);
    Choose(1541, ARC_CLOCKWISE);
    EXPECT_EQ(arc->m_direction, ARC_CLOCKWISE);

    auto* text = Find<QPlainTextEdit>(1049);
    ASSERT_NE(text, nullptr);
    text->setFocus();
    text->selectAll();
    QTest::keyClick(text, Qt::Key_Delete);
    QTest::keyClicks(text, "FRESH FRUIT");
    EXPECT_EQ(arc->m_sampleText, "FRESH FRUIT");
    EXPECT_EQ(arc->GetText(), "FRESH FRUIT");

    // A point size typed as it stands, then the style.
    TypeSize("10.5");
    EXPECT_EQ(arc->m_font.FormatPointSize(), "10.5");
    TypeSize("14");
    const int height = arc->m_font.GetHeight();
    EXPECT_EQ(arc->m_font.FormatPointSize(), "14");
    // Item 3 of the style combo gives weight 700 and italic together, and the style change leaves
    // the height as it was.
    Choose(1039, 3);
    EXPECT_EQ(arc->m_font.GetLogFont().lfWeight, 700);
    EXPECT_EQ(arc->m_font.GetLogFont().lfItalic, 1);
    EXPECT_EQ(arc->m_font.GetHeight(), height);

    // Spelling before print belongs to typed data only.
    auto* spell = Find<QCheckBox>(1274);
    ASSERT_NE(spell, nullptr);
    EXPECT_FALSE(spell->isEnabled());
    auto* kind = Find<QComboBox>(1000);
    ASSERT_NE(kind, nullptr);
    Choose(1000, kind->findData(SOURCE_KEYBOARD));
    ASSERT_EQ(arc->m_dataSource, SOURCE_KEYBOARD);
    EXPECT_TRUE(spell->isEnabled());
    Tick(1274);
    EXPECT_TRUE(arc->IsSpellCheckForced());
    Choose(1000, kind->findData(SOURCE_FIXED));
    ASSERT_EQ(arc->m_dataSource, SOURCE_FIXED);
    EXPECT_FALSE(spell->isEnabled());
    EXPECT_FALSE(spell->isChecked());
    EXPECT_TRUE(frame->Document().IsModified());

    // Printed: every dark pixel lies on the ring the text was laid on, and
    // the text runs clockwise from the right-hand side of the circle.
    const QString pdf = home.FilePath("arc.pdf");
    PrintToFile(pdf);
    const QImage page = RenderPdfPage(pdf, 1, kPdfDpi);
    ASSERT_FALSE(page.isNull());
    const QPointF centre = PagePixel(arc->m_centreX, arc->m_centreY);
    const double px = kPdfDpi / 254.0;
    // The ring runs from the radius in to the radius less the font height, with 3 pixels of slack
    // each side. A radius of 250 is 147.6 pixels, so the outer limit is 150.6.
    const double outer = arc->m_radius * px + 3;
    const double inner = (arc->m_radius - arc->m_font.GetHeight()) * px - 3;
    int ink = 0;
    int offRing = 0;
    int lowerRight = 0;
    int upperHalf = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            // A pixel counts as ink when its grey level is below 128.
            if (qGray(page.pixel(x, y)) >= 128)
                continue;
            ++ink;
            // Distances are measured from the pixel's centre, hence the 0.5.
            const double dx = x + 0.5 - centre.x();
            const double dy = y + 0.5 - centre.y();
            const double r = std::hypot(dx, dy);
            if (r > outer || r < inner)
                ++offRing;
            if (dx > 0 && dy > 0)
                ++lowerRight;
            // Ink more than a fifth of the radius above the centre (29.5 pixels for a radius of
            // 250) would mean the text reached the upper half.
            if (dy < -arc->m_radius * px * 0.2)
                ++upperHalf;
        }
    }
    EXPECT_GT(ink, 500);
    EXPECT_EQ(offRing, 0);
    // Starting at angle 0 and running clockwise, most of the ink must lie below and right of the
    // centre.
    EXPECT_GT(lowerRight, ink / 2);
    EXPECT_EQ(upperHalf, 0);
}

// Between its letters an arc text lets what lies under its square show, on
// the canvas and on paper.
TEST_F(ArcSymbolPaneTest, ArcTextLetsWhatLiesUnderItsSquareShow)
{
    ASSERT_NE(view, nullptr);
    Command(ID_TOOL_BOX);
    // A box from 100 to 700, filled black, lies under much of the arc's square.
    Drag(100, 100, 700, 700);
    auto* box = dynamic_cast<CBox*>(view->Selection().Primary());
    ASSERT_NE(box, nullptr);
    box->m_fillInterior = TRUE;
    box->m_fillColour = MakeRGB(0, 0, 0);

    Command(ID_TOOL_ARC_TEXT);
    // A drag with no height still gives a square as wide as the drag: 300 to 900, with its centre
    // at (600, 600) and radius 300.
    Drag(300, 300, 900, 300);
    auto* arc = dynamic_cast<CArcText*>(view->Selection().Primary());
    ASSERT_NE(arc, nullptr);
    ASSERT_EQ(arc->m_square, CRect(300, 300, 900, 900));

    // Inside both the box and the square, off the ring the letters sit on.
    const CPoint under(500, 500);
    // (500, 500) is about 141 units from the centre, well inside the ring and over the box. (850,
    // 400) is about 320 units out, past the ring, inside the square but off the box.
    const CPoint outside(850, 400);
    // repaint() paints at once, so the grab shows the current sign.
    view->viewport()->repaint();
    const QImage canvas = view->viewport()->grab().toImage();
    EXPECT_LT(qGray(canvas.pixel(Dp(under.x, under.y))), 64);
    EXPECT_GT(qGray(canvas.pixel(Dp(outside.x, outside.y))), 192);

    const QString pdf = home.FilePath("under.pdf");
    PrintToFile(pdf);
    const QImage page = RenderPdfPage(pdf, 1, kPdfDpi);
    ASSERT_FALSE(page.isNull());
    EXPECT_LT(qGray(page.pixel(PagePixel(under.x, under.y).toPoint())), 64);
    EXPECT_GT(qGray(page.pixel(PagePixel(outside.x, outside.y).toPoint())), 192);

    // Black letters over the black fill leave no light edge round them:
    // where the square lies over the box, everything stays dark.
    const auto lightPixels = [](const QImage& image, QPoint from, QPoint to) {
        int light = 0;
        for (int y = from.y(); y <= to.y(); ++y)
            for (int x = from.x(); x <= to.x(); ++x)
                light += qGray(image.pixel(x, y)) > 96;
        return light;
    };
    // Deselecting first keeps selection marks from drawing light pixels inside the region checked.
    view->Selection().DeselectAll();
    view->viewport()->repaint();
    const QImage plain = view->viewport()->grab().toImage();
    // The region from 310 to 690 lies inside both the box and the arc's square.
    EXPECT_EQ(lightPixels(plain, Dp(310, 310), Dp(690, 690)), 0) << "on the canvas";
    // On paper at the printer's own resolution, where each dot shows.
    constexpr int kPrinterDpi = 600;
    const QImage fine = RenderPdfPage(pdf, 1, kPrinterDpi);
    ASSERT_FALSE(fine.isNull());
    const auto finePixel = [&](int x, int y) {
        // Scales a 150-dpi page pixel by 600 / 150 = 4 onto the fine render.
        return (PagePixel(x, y) * kPrinterDpi / kPdfDpi).toPoint();
    };
    EXPECT_EQ(lightPixels(fine, finePixel(310, 310), finePixel(690, 690)), 0) << "on paper";
}

// --- symbols -------------------------------------------------------------------

TEST_F(ArcSymbolPaneTest, SelectSymbolListsTheCharacters33To124WhateverTheFace)
{
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(InInsertMenu(ID_TOOL_SYMBOL));
    QStringList expected;
    // Codes 33 to 124 are 92 characters, from "!" to "|".
    for (int code = 33; code <= 124; ++code)
        expected << QString(QChar(code));
    // Set only at the lambda's end, so an ASSERT that returns early from the lambda leaves it
    // false.
    bool checked = false;
    CAnswer<CSymbolSelectDlg> select([&](CSymbolSelectDlg* dialog) {
        auto* faces = dialog->findChild<CListCtrlEx*>(QStringLiteral("symbolFonts"));
        auto* characters = dialog->findChild<QComboBox*>(QStringLiteral("symbolCharacters"));
        auto* ascii = dialog->findChild<QLabel*>(QStringLiteral("asciiReadout"));
        auto* decimal = dialog->findChild<QLabel*>(QStringLiteral("decimalReadout"));
        ASSERT_TRUE(faces && characters && ascii && decimal);
        // It opens on the default symbol face; every face shows the picture
        // of its kind.
        ASSERT_GE(faces->SelectedItem(), 0);
        EXPECT_EQ(faces->CellText(faces->SelectedItem(), 0), "Tabrel Symbol 1");
        for (int row = 0; row < faces->ItemCount(); ++row)
            EXPECT_FALSE(faces->item(row, 0)->icon().isNull())
                << faces->CellText(row, 0).toStdString();
        // Whichever face is clicked, the character list stays the same 92 entries, goes back to
        // the first one and takes the face's family.
        for (const QString& face :
             {QStringLiteral("Liberation Serif"), QStringLiteral("Liberation Mono")}) {
            const int row = faces->FindItemText(face);
            ASSERT_GE(row, 0) << face.toStdString();
            faces->scrollToItem(faces->item(row, 0));
            QTest::mouseClick(faces->viewport(), Qt::LeftButton, {},
                              faces->visualItemRect(faces->item(row, 0)).center());
            QStringList listed;
            for (int i = 0; i < characters->count(); ++i)
                listed << characters->itemText(i);
            EXPECT_EQ(listed, expected);
            EXPECT_EQ(characters->currentIndex(), 0);
            EXPECT_EQ(characters->font().family(), face);
        }
        characters->setFocus();
        // Two Down presses from item 0 reach item 2, code 35, "#".
        QTest::keyClick(characters, Qt::Key_Down);
        QTest::keyClick(characters, Qt::Key_Down);
        EXPECT_EQ(ascii->text(), "#");
        EXPECT_EQ(decimal->text(), "35");
        checked = true;
        dialog->accept();
    });
    Command(ID_TOOL_SYMBOL);
    ASSERT_TRUE(select.Answered());
    EXPECT_TRUE(checked);
    // The symbol waits for the click that places it.
    auto* pending = dynamic_cast<CSymbol*>(view->PendingElement());
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->GetSampleData(), "#");
    EXPECT_EQ(pending->TextBase().GetFont().GetFaceName(), "Liberation Mono");
    Click(400, 400);
    EXPECT_EQ(view->Selection().Primary(), pending);
    EXPECT_EQ(pending->TextBase().GetOrigin(), CPoint(400, 400));

    // Cancel places nothing.
    CAnswer<CSymbolSelectDlg> cancel([](CSymbolSelectDlg* dialog) { dialog->reject(); });
    Command(ID_TOOL_SYMBOL);
    EXPECT_TRUE(cancel.Answered());
    EXPECT_EQ(view->PendingElement(), nullptr);
    // The one element is the symbol placed above; the cancelled dialog added none.
    EXPECT_EQ(TheElementList().GetCount(), 1);
}

TEST_F(ArcSymbolPaneTest, SymbolIsEditedInItsPaneSavedOpenedAgainAndPrinted)
{
    ASSERT_NE(view, nullptr);
    CAnswer<CSymbolSelectDlg> select([](CSymbolSelectDlg* dialog) {
        auto* faces = dialog->findChild<CListCtrlEx*>(QStringLiteral("symbolFonts"));
        ASSERT_GE(faces->SelectItemText(QStringLiteral("Liberation Sans")), 0);
        dialog->accept();
    });
    Command(ID_TOOL_SYMBOL);
    ASSERT_TRUE(select.Answered());
    Click(300, 300);
    auto* symbol = dynamic_cast<CSymbol*>(view->Selection().Primary());
    ASSERT_NE(symbol, nullptr);
    // With no character chosen in the dialog, the symbol takes the first one in the list, "!".
    EXPECT_EQ(symbol->GetSampleData(), "!");
    EXPECT_EQ(frame->PropertyPane()->objectName(), "id387");

    // The list: the 92 characters, the symbol's own selected.
    auto* list = Find<QListWidget>(1219);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 92);
    EXPECT_EQ(list->item(0)->text(), "!");
    EXPECT_EQ(list->item(91)->text(), "|");
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(Find<QLabel>(1502)->text(), "33");
    // Choosing "L" makes it the symbol's character.
    QListWidgetItem* ell = list->item('L' - 33);
    list->scrollToItem(ell);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(ell).center());
    EXPECT_EQ(symbol->GetSampleData(), "L");
    EXPECT_EQ(symbol->GetText(), "L");
    EXPECT_EQ(Find<QLabel>(1501)->text(), "L");
    EXPECT_EQ(Find<QLabel>(1502)->text(), "76");

    // "Native (Fastest)" is never offered.
    EXPECT_FALSE(Find<QRadioButton>(1386)->isEnabled());

    // Angles: 360 is taken (as upright), 361 refused.
    Type(1029, "361");
    EXPECT_EQ(messages.Count(), 1);
    messages.Clear();
    Type(1029, "360");
    EXPECT_EQ(symbol->GetAngle(), 0);
    EXPECT_EQ(messages.Count(), 0);
    Type(1029, "90");
    EXPECT_EQ(symbol->GetAngle(), 90);

    // A size beyond what the face allows is brought to the largest it does.
    TypeSize("5000");
    EXPECT_EQ(symbol->TextBase().GetFont().GetHeight(), CLogFont::kMaxHeight);
    EXPECT_NE(Find<QComboBox>(1040)->currentText(), "5000");
    TypeSize("36");
    EXPECT_EQ(symbol->TextBase().GetFont().FormatPointSize(), "36");

    // The background colour shows only while it is asked for, and keeps
    // its colour when it is not.
    auto* swatch = Find<QWidget>(1045);
    ASSERT_NE(swatch, nullptr);
    EXPECT_FALSE(swatch->isVisible());
    Tick(1204);
    EXPECT_TRUE(symbol->m_colouredBackground);
    EXPECT_TRUE(swatch->isVisible());
    EXPECT_TRUE(Find<QLabel>(1205)->isVisible());
    // The colour is read while the background is on, so it can be checked for staying the same
    // once the background is turned off.
    const COLORREF background = symbol->m_backgroundColour;
    Tick(1204);
    EXPECT_FALSE(symbol->m_colouredBackground);
    EXPECT_FALSE(swatch->isVisible());
    EXPECT_EQ(symbol->m_backgroundColour, background);

    Type(1002, "40");
    Type(1005, "50");
    // 40 and 50 mm become 400 and 500 tenths.
    EXPECT_EQ(symbol->TextBase().GetOrigin(), CPoint(400, 500));
    const CRect frameRect = symbol->Frame();

    // Saved, a new sign started, and the saved one opened again.
    const QString path = home.FilePath("symbol.sgn");
    chosenPath = path;
    Command(ID_FILE_SAVE_AS);
    ASSERT_TRUE(QFile::exists(path)) << messages.LastText().toStdString();
    Command(ID_FILE_NEW);
    EXPECT_EQ(TheElementList().GetCount(), 0);
    // Open takes the same chosenPath that Save As wrote.
    Command(ID_FILE_OPEN);
    ASSERT_EQ(TheElementList().GetCount(), 1) << messages.LastText().toStdString();
    auto* opened = dynamic_cast<CSymbol*>(TheElementList().GetAt(0));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetSampleData(), "L");
    EXPECT_EQ(opened->GetAngle(), 90);
    EXPECT_EQ(opened->TextBase().GetFont().FormatPointSize(), "36");
    EXPECT_EQ(opened->Frame(), frameRect);
    const CRect bounds = opened->m_bounds;

    // Printed: the "L" turned a quarter clockwise lies in its bounds, its
    // stem along the top and its foot down the left.
    const QString pdf = home.FilePath("symbol.pdf");
    PrintToFile(pdf);
    const QImage page = RenderPdfPage(pdf, 1, kPdfDpi);
    ASSERT_FALSE(page.isNull());
    const QPointF topLeft = PagePixel(bounds.left, bounds.top);
    const QPointF bottomRight = PagePixel(bounds.right, bounds.bottom);
    int inside = 0;
    int outside = 0;
    double sx = 0, sy = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (qGray(page.pixel(x, y)) >= 128)
                continue;
            // A dark pixel counts as inside when it lies within the bounds, with one pixel of
            // slack on each side for antialiasing.
            if (x + 1 >= topLeft.x() && x <= bottomRight.x() + 1 && y + 1 >= topLeft.y() &&
                y <= bottomRight.y() + 1) {
                ++inside;
                sx += x + 0.5;
                sy += y + 0.5;
            } else {
                ++outside;
            }
        }
    }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
    const QPointF middle = (topLeft + bottomRight) / 2;
    // Stem along the top and foot down the left put the ink's centre of mass above and left of the
    // middle of the bounds.
    EXPECT_LT(sx / inside, middle.x());
    EXPECT_LT(sy / inside, middle.y());
}

// A stored character the list does not offer selects nothing: the pane
// shows it as it is and leaves it so.
TEST_F(ArcSymbolPaneTest, ACharacterOutsideTheListSelectsNothing)
{
    ASSERT_NE(view, nullptr);
    auto* symbol = new CSymbol;
    // "~" is code 126, past the 124 that ends the list.
    symbol->SetSampleData(nullptr, QStringLiteral("~"));
    symbol->BeginCreate(nullptr, 200, 200);
    ASSERT_TRUE(TheElementList().AddTail(symbol));
    // Clicking 2 units inside the top-left corner of the bounds selects the symbol.
    Click(symbol->m_bounds.left + 2, symbol->m_bounds.top + 2);
    ASSERT_EQ(view->Selection().Primary(), symbol);
    auto* list = Find<QListWidget>(1219);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_EQ(Find<QLabel>(1501)->text(), "~");
    EXPECT_EQ(Find<QLabel>(1502)->text(), "126");
    EXPECT_EQ(symbol->GetSampleData(), "~");
    EXPECT_EQ(symbol->GetText(), "~");
}

// --- OLE objects ---------------------------------------------------------------

// A sign made on Windows with an OLE object among its elements, opened with
// File > Open: the object is left out with one message, and the elements,
// the paper and the rest of the sign are read as they were.
TEST_F(ArcSymbolPaneTest, ASignHoldingAnObjectOpensWithEverythingElse)
{
    ASSERT_NE(view, nullptr);
    // Values chosen to be easy to find in the saved file after they are serialised.
    const CRect objectRect(1111, 2222, 1333, 2444);
    QByteArray rectBytes;
    {
        // The archive lives only in this block, so it is finished before its bytes are searched
        // for.
        CArchive ar(&rectBytes, CArchive::store);
        ar << objectRect;
    }
    // The object is tried between the box and the arc, and then as the last element.
    for (const bool objectLast : {false, true}) {
        SCOPED_TRACE(objectLast ? "object last" : "object between");
        Command(ID_FILE_NEW);
        auto* box = new CBox;
        box->m_name = "Frame";
        box->SetBounds(nullptr, CRect(100, 100, 600, 400));
        ASSERT_TRUE(TheElementList().AddTail(box));
        auto* object = new COleObject;
        object->m_name = "Chart";
        object->m_position = objectRect;
        object->RecalcPosition(nullptr);
        auto* arc = new CArcText;
        arc->m_name = "Banner";
        arc->SetBounds(nullptr, CRect(700, 700, 1100, 1100));
        if (objectLast) {
            ASSERT_TRUE(TheElementList().AddTail(arc));
            ASSERT_TRUE(TheElementList().AddTail(object));
        } else {
            ASSERT_TRUE(TheElementList().AddTail(object));
            ASSERT_TRUE(TheElementList().AddTail(arc));
        }
        const QString path = home.FilePath("windows.sgn");
        chosenPath = path;
        Command(ID_FILE_SAVE_AS);

        // The object's own data, as the Windows program stored it after
        // the element's frame.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        // Takes the first place the serialised rectangle occurs; the check that it is past offset
        // 0 ensures it was found.
        const qsizetype at = bytes.indexOf(rectBytes);
        ASSERT_GT(at, 0);
        // The object's own data goes right after its frame: an 8-byte head followed by 2000 bytes
        // computed from the loop counter. Opening must step over all of them to reach the arc
        // text.
        QByteArray item("\x01\x05\x00\x00\x02\x00\x00\x00", 8);
        for (int i = 0; i < 2000; ++i)
            item.append(char((i * 7919) >> 3));
        bytes.insert(at + rectBytes.size(), item);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();

        Command(ID_FILE_NEW);
        messages.Clear();
        Command(ID_FILE_OPEN);
        ASSERT_EQ(messages.Count(), 1);
        // Exactly one message, naming the OLE object and saying it was left out. The elements
        // around it keep their order, the paper and path are kept, and the opened document is
        // expected to be marked modified.
        EXPECT_TRUE(messages.LastText().contains("OLE object"));
        EXPECT_TRUE(messages.LastText().contains("left out"));
        ASSERT_EQ(TheElementList().GetCount(), 2);
        EXPECT_EQ(TheElementList().GetAt(0)->m_name, "Frame");
        EXPECT_EQ(TheElementList().GetAt(1)->m_name, "Banner");
        EXPECT_EQ(TheElementList().GetAt(1)->GetTypeCode(), TYPE_ARC_TEXT);
        EXPECT_EQ(ThePaper().GetPaperName(), "A4");
        EXPECT_EQ(frame->Document().GetPathName(), path);
        EXPECT_TRUE(frame->Document().IsModified());
        // Cleared so that the next pass and the destructor start from an unmodified document.
        frame->Document().SetModifiedFlag(false);
    }
}

TEST_F(ArcSymbolPaneTest, ObjectsAreNeverOfferedForInsertion)
{
    ASSERT_NE(view, nullptr);
    frame->UpdateActionsNow();
    EXPECT_TRUE(InInsertMenu(ID_TOOL_OBJECT));
    // The command is in the Insert menu but stays disabled after a refresh, so the test checks the
    // action directly instead of using Command.
    EXPECT_FALSE(frame->Action(ID_TOOL_OBJECT)->isEnabled());
}

} // namespace
