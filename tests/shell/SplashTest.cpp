// Start-up's splash screen and the "Getting Started" dialog after it, and
// the About box, as the designer runs them: the splash picture shipped in
// the program folder, a key press or a message box removing it, and the
// welcome dialog's choices kept in the profile.
#include "MainFrame.h"

#include "AppContext.h"
#include "Branding.h"
#include "Messages.h"
#include "MessageBox.h"
#include "ProgramIcon.h"
#include "SignApp.h"
#include "SplashWnd.h"
#include "TestSupport.h"
#include "UrlCatcher.h"
#include "WholeTexts.h"
#include "ui/AboutDlg.h"
#include "ui/WelcomeDlg.h"

#include "../support/DialogAnswer.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>
#include <optional>

namespace {

// Each test gets a fresh home folder; Start builds a new context and application every time, so a
// test may call Stop and Start again to see a second start-up that reads what the first one
// stored.
class SplashTest : public ::testing::Test
{
protected:
    SplashTest() { EnsureWidgetApp(); }
    // Stop also runs from the destructor, so a test that ends early on a failed ASSERT still hides
    // the splash, ends the application and clears the message box presenter before the next test.
    ~SplashTest() override { Stop(); }

    void ShipSplash()
    {
        // The picture is copied into the test home under the name the splash window looks for; a
        // test that skips this step gets no splash, as NoPictureNoSplashAndNoWelcome checks.
        ASSERT_TRUE(QFile::copy(TABREL_SOURCE_DIR "/resources/files/Splash.dib",
                                home.FilePath(CSplashWnd::kFileName)));
    }
    // The default arguments are the program name alone, with no switch and no file, which leaves
    // the splash enabled.
    void Start(QStringList arguments = {"tabrel"})
    {
        // The context is made before the application and reset after it in Stop, the reverse
        // order.
        context.emplace();
        app.emplace();
        // The designer's own frame template is used so the main window is a CMainFrame, which the
        // qobject_cast below and WelcomeTimer depend on.
        app->frameTemplate = CSignApp::DesignerFrameTemplate();
        CSignApp::InstallMessageBoxPresenter();
        // When InitInstance fails, frame stays null and each test's ASSERT_NE on frame stops it.
        if (app->InitInstance(arguments))
            frame = qobject_cast<CMainFrame*>(app->GetMainWindow());
    }
    void Stop()
    {
        // The splash is hidden first, so none is left over from this application when the next
        // test starts.
        CSplashWnd::HideSplashScreen();
        // The document is marked unmodified before exit, so exit finds no changes to the sign
        // waiting to be saved.
        if (frame)
            frame->Document().SetModifiedFlag(false);
        if (app)
            app->ExitInstance();
        // frame points into the application's window, so it is cleared before the application is
        // reset and never left dangling.
        frame = nullptr;
        app.reset();
        context.reset();
        SetMessageBoxPresenter(nullptr);
    }
    // Runs the event loop until the condition holds (at most a few seconds).
    static bool WaitFor(const std::function<bool()>& condition)
    {
        // The limit is 10000 ms; qWaitFor returns false on timeout, and callers wrap the call in
        // ASSERT_TRUE or EXPECT_TRUE.
        return QTest::qWaitFor(condition, 10000);
    }
    // The timer that waits to show the welcome dialog, while it waits.
    QTimer* WelcomeTimer() const
    {
        // The timer is found among the frame's children by its object name "welcome"; without a
        // frame there is nothing to search and the result is null.
        return frame ? frame->findChild<QTimer*>(QStringLiteral("welcome")) : nullptr;
    }
    // Whether the welcome dialog has had its turn (shown and closed, or not
    // wanted).
    bool WelcomeTurnPassed() const { return WelcomeTimer() == nullptr; }

    // The home folder is where ShipSplash puts the picture and where the profile the welcome
    // choice is read from lives.
    CTestHome home;
    std::optional<CAppContext> context;
    std::optional<CSignApp> app;
    CMainFrame* frame = nullptr;
};

} // namespace

// No picture is shipped here, so the start shows neither the splash nor, after one pass of the
// event loop, any modal dialog.
TEST_F(SplashTest, NoPictureNoSplashAndNoWelcome)
{
    Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    // Nothing waits to show the welcome dialog.
    QApplication::processEvents();
    EXPECT_TRUE(WelcomeTurnPassed());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(SplashTest, NoSplashWhenAFileIsNamedOrTheSwitchSaysSo)
{
    ShipSplash();
    // The switch is given in capitals while the picture is shipped, so only the switch can account
    // for the missing splash.
    Start({"tabrel", "/NOSPLASH"});
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
}

TEST_F(SplashTest, AKeyRemovesTheSplashAndTheWelcomeChoiceIsKept)
{
    ShipSplash();
    Start();
    ASSERT_NE(frame, nullptr);
    CSplashWnd* splash = CSplashWnd::Current();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    // 480 by 280 is the size the window is expected to take for the shipped picture.
    EXPECT_EQ(splash->size(), QSize(480, 280));
    // It shows the picture.
    const QImage shown = splash->grab().toImage();
    // A corner pixel and one near the bottom middle are compared; different colours mean a picture
    // is drawn rather than one plain fill.
    EXPECT_NE(shown.pixelColor(5, 5), shown.pixelColor(240, 233)) << "a plain window";

    // The welcome dialog follows; untick "Show this screen at startup" and
    // go on with the new sign.
    bool sawSplashGone = false;
    // The handler runs when the welcome dialog appears; sawSplashGone records whether the splash
    // had already gone by then.
    CAnswer<CWelcomeDlg> welcome([&](CWelcomeDlg* dialog) {
        sawSplashGone = CSplashWnd::Current() == nullptr;
        EXPECT_EQ(dialog->findChild<QLabel*>("id1513")->text(), "Open an Existing Sign Design");
        EXPECT_EQ(dialog->findChild<QLabel*>("id1514")->text(), "Create a New Sign Design");
        // The box starts ticked because nothing is stored yet and the profile default is 1.
        EXPECT_TRUE(dialog->ShowCheck()->isChecked());
        dialog->ShowCheck()->setChecked(false);
        QTest::mouseClick(dialog->findChild<QToolButton*>("id1137"), Qt::LeftButton);
    });
    // The key only removes the splash: it reaches no field.
    auto* field = new QLineEdit(frame);
    field->show();
    // The first key press is taken by the splash and removes it; the field stays empty.
    QTest::keyClick(field, Qt::Key_X);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    EXPECT_EQ(field->text(), "");
    ASSERT_TRUE(WaitFor([&] { return welcome.Answered(); }));
    EXPECT_TRUE(sawSplashGone);
    // Once the welcome dialog is closed, the same key reaches the field as a lower-case "x".
    QTest::keyClick(field, Qt::Key_X);
    EXPECT_EQ(field->text(), "x");
    // A default of 1 is passed, so the 0 can only come from the unticked box being stored.
    EXPECT_EQ(CSignApp::GetProfileInt("Settings", "WelcomeDialog", 1), 0);

    // The next start: the splash goes without a dialog.
    Stop();
    // The second start reads the stored 0; the picture is still in the home folder, so the splash
    // shows again.
    Start();
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    // A mouse click on the frame removes the splash as a key press does.
    QTest::mouseClick(frame, Qt::LeftButton);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    // The timer goes on its own without any dialog, so the test waits for it and then expects no
    // modal window.
    EXPECT_TRUE(WaitFor([&] { return WelcomeTurnPassed(); }));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(SplashTest, EscapeStoresNothingAndOpenSendsFileOpen)
{
    ShipSplash();
    Start();
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    // The box is unticked and then Escape is pressed, to prove that a cancelled dialog does not
    // store the unticked state.
    CAnswer<CWelcomeDlg> escape([](CWelcomeDlg* dialog) {
        dialog->ShowCheck()->setChecked(false);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    // Hiding the splash directly lets the welcome dialog's turn come without a key or a click.
    CSplashWnd::HideSplashScreen();
    ASSERT_TRUE(WaitFor([&] { return escape.Answered() && WelcomeTurnPassed(); }));
    // The value still reads 1, so Escape threw the unticked box away.
    EXPECT_EQ(CSignApp::GetProfileInt("Settings", "WelcomeDialog", 1), 1);

    // Next starts: "Open an Existing Sign Design" runs File Open, whether
    // the user clicks its icon or its caption.
    for (const char* clicked : {"id1512", "id1513"}) {
        SCOPED_TRACE(clicked);
        Stop();
        Start();
        ASSERT_NE(CSplashWnd::Current(), nullptr);
        int asked = 0;
        // The hook takes the place of the file dialog; only open requests are counted (a save adds
        // 0), and the empty string it returns acts as a cancel.
        FrameHooks().chooseFile = [&asked](QWidget*, const CFileChoice& choice) {
            asked += choice.save ? 0 : 1;
            return QString(); // the user cancels the open box
        };
        CAnswer<CWelcomeDlg> open([clicked](CWelcomeDlg* dialog) {
            QTest::mouseClick(dialog->findChild<QWidget*>(clicked), Qt::LeftButton);
        });
        CSplashWnd::HideSplashScreen();
        // The test waits for at least one request and then expects exactly one: one click runs
        // File Open once.
        ASSERT_TRUE(WaitFor([&] { return open.Answered() && asked > 0; }));
        EXPECT_EQ(asked, 1);
        // The hook captures this round's local counter by reference, so it is cleared before that
        // counter goes out of scope.
        FrameHooks().chooseFile = nullptr;
    }

    // The other caption goes on with the new sign, as its icon does.
    Stop();
    Start();
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    // -1 is a sentinel; the dialog's finished codes are not negative, so the wait below ends only
    // once the dialog has finished.
    int result = -1;
    CAnswer<CWelcomeDlg> create([&result](CWelcomeDlg* dialog) {
        QObject::connect(dialog, &QDialog::finished, [&result](int code) { result = code; });
        QTest::mouseClick(dialog->findChild<QWidget*>("id1514"), Qt::LeftButton);
    });
    CSplashWnd::HideSplashScreen();
    ASSERT_TRUE(WaitFor([&] { return create.Answered() && result >= 0; }));
    // Clicking the caption must finish the dialog with the same result code as clicking its icon.
    EXPECT_EQ(result, CWelcomeDlg::kCreateNew);
}

TEST_F(SplashTest, AMessageBoxRemovesTheSplashAndTheWelcomeWaitsForIt)
{
    ShipSplash();
    Start();
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    bool splashGoneDuringBox = false;
    bool welcomeDuringBox = true;
    bool welcomeAfterBox = false;
    bool boxClosed = false;
    // The handler checks, while the box is still open, that the splash is gone and that the
    // welcome dialog has not pushed in on top of it.
    CAnswer<QMessageBox> box([&](QMessageBox* message) {
        splashGoneDuringBox = CSplashWnd::Current() == nullptr;
        // Give the welcome dialog every chance to push in: its timer looks
        // for its turn at least once.
        if (QTimer* waiting = WelcomeTimer()) {
            // The spy waits up to 10 s for one timeout, so the timer has had at least one chance
            // to show the dialog while the box is open.
            QSignalSpy looked(waiting, &QTimer::timeout);
            EXPECT_TRUE(looked.wait(10000));
        }
        welcomeDuringBox = qobject_cast<CWelcomeDlg*>(QApplication::activeModalWidget()) != nullptr;
        // boxClosed is set just before the box closes, so the welcome handler reads true only if
        // it runs after the box.
        boxClosed = true;
        message->accept();
    });
    CAnswer<CWelcomeDlg> welcome([&](CWelcomeDlg* dialog) {
        welcomeAfterBox = boxClosed;
        dialog->reject();
    });
    // The checks right after this call expect the box's handler to have run before AppMessageBox
    // returns.
    AppMessageBox(QStringLiteral("A sign could not be read."));
    EXPECT_TRUE(box.Answered());
    EXPECT_TRUE(splashGoneDuringBox);
    EXPECT_FALSE(welcomeDuringBox);
    ASSERT_TRUE(WaitFor([&] { return welcome.Answered(); }));
    EXPECT_TRUE(welcomeAfterBox);
}

TEST_F(SplashTest, AboutBoxAndItsAddresses)
{
    // The branding file's About text holds an https address, a mailto address and a file: address,
    // to see which of them become links.
    QFile branding(home.FilePath(CBranding::kFileName));
    ASSERT_TRUE(branding.open(QIODevice::WriteOnly));
    branding.write("[HelpAboutText]=\r\nSold by Shelf & Co.\r\nSee https://shelf.example/help, "
                   "mail mailto:help@shelf.example or file:///etc/passwd\r\n");
    branding.close();
    Start({"tabrel", "/nosplash"});
    ASSERT_NE(frame, nullptr);
    // The catcher collects every address the program asks to open, so the test can check which
    // ones got through.
    CUrlCatcher catcher;
    CAnswer<CAboutDlg> about([&](CAboutDlg* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "About Tabrel");
        EXPECT_EQ(dialog->findChild<QLabel*>("id1065")->text(), "Version 5.14");
        EXPECT_FALSE(dialog->findChild<QLabel*>("id1316")->text().isEmpty());
        QTextBrowser* text = dialog->AboutText();
        EXPECT_FALSE(text->isHidden());
        EXPECT_TRUE(text->toPlainText().contains("Sold by Shelf & Co."));
        const QString html = text->toHtml();
        // The https and mailto addresses become links; the file: address stays plain text.
        EXPECT_TRUE(html.contains("href=\"https://shelf.example/help\"")) << html.toStdString();
        EXPECT_TRUE(html.contains("href=\"mailto:help@shelf.example\""));
        EXPECT_FALSE(html.contains("href=\"file:"));
        // Both clicks are emitted directly, so the file: address is refused even when its click
        // arrives; only the https address reaches the catcher.
        emit text->anchorClicked(QUrl("https://shelf.example/help"));
        emit text->anchorClicked(QUrl("file:///etc/passwd"));
        dialog->accept();
    });
    frame->UpdateActionsNow();
    frame->Action(ID_APP_ABOUT)->trigger();
    EXPECT_TRUE(about.Answered());
    EXPECT_EQ(catcher.opened, QStringList{"https://shelf.example/help"});

    struct Case
    {
        const char* address;
        bool opens;
    };
    // The web schemes and a bare www address open; a file: URL, a local path, a javascript: URL,
    // ftp, an empty string and an https address without a host do not.
    const Case cases[] = {
        {"http://example.com", true},       {"https://example.com/a?b=1", true},
        {"mailto:someone@example.com", true}, {"www.example.com", true},
        {"file:///etc/passwd", false},      {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},     {"ftp://example.com", false},
        {"", false},                        {"https://", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenWebAddress(QString::fromLatin1(c.address)) == EWebOpen::Opened, c.opens)
            << c.address;
    // Five is the one address from the About box plus the four cases that open.
    EXPECT_EQ(catcher.opened.size(), 5);
}

namespace {

// How many pixels of a picture are not see-through, and in how many colours.
struct CInk
{
    // A pixel counts as opaque when its alpha is above 128, that is, more than half covered.
    int opaque = 0;
    int colours = 0;
};

CInk InkOf(const QImage& picture)
{
    // The picture is converted to ARGB32 so that pixel() gives a usable alpha whatever the source
    // format.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    CInk ink;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) > 128) {
                ++ink.opaque;
                // Only opaque pixels add colours; the set keeps each colour once.
                colours.insert(pixel);
            }
        }
    }
    ink.colours = int(colours.size());
    return ink;
}

} // namespace

// The designer's window carries its own picture at the sizes of the
// desktop's icon themes, and the About box shows it.
TEST_F(SplashTest, WindowAndAboutBoxShowTheDesignersPicture)
{
    Start({"tabrel", "/nosplash"});
    ASSERT_NE(frame, nullptr);
    const QIcon icon = frame->windowIcon();
    ASSERT_FALSE(icon.isNull());
    // These are the sizes that the desktop's icon themes ask for.
    for (int size : {16, 32, 48, 256}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        // A device pixel ratio of 1.0 makes the pixmap exactly size by size pixels.
        const CInk ink = InkOf(icon.pixmap(QSize(size, size), 1.0).toImage());
        // More than a third must be opaque; at 48 that is more than 768 of 2304 pixels.
        EXPECT_GT(ink.opaque, size * size / 3);
        EXPECT_GT(ink.colours, 3);
    }

    QImage shown;
    CAnswer<CAboutDlg> about([&](CAboutDlg* dialog) {
        // If the label or its pixmap is missing, shown stays null and the ASSERT below stops the
        // test.
        auto* picture = dialog->findChild<QLabel*>("id1152");
        if (picture && !picture->pixmap().isNull())
            shown = picture->pixmap().toImage();
        dialog->accept();
    });
    frame->UpdateActionsNow();
    frame->Action(ID_APP_ABOUT)->trigger();
    EXPECT_TRUE(about.Answered());
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), QSize(48, 48));
    const CInk ink = InkOf(shown);
    EXPECT_GT(ink.opaque, 48 * 48 / 3);
    EXPECT_GT(ink.colours, 3);
    // The About picture must match the designer's program icon at 48 pixels, pixel for pixel,
    // after both are converted to one format.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32),
              ProgramIcon(CSignApp::Program::Designer)
                  .pixmap(QSize(48, 48), 1.0)
                  .toImage()
                  .convertToFormat(QImage::Format_ARGB32));
}

// A message box with a short text is still wide enough for its title.
TEST_F(SplashTest, ShortMessageKeepsItsTitleWhole)
{
    Start({"tabrel", "/nosplash"});
    ASSERT_NE(frame, nullptr);
    frame->show();
    bool fits = false;
    QString title;
    CAnswer<QMessageBox> box([&](QMessageBox* message) {
        // The test waits until the box is on screen so its geometry is final before TitleFits
        // measures it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(message));
        title = message->windowTitle();
        fits = TitleFits(*message);
        message->accept();
    });
    AppMessageBox(QStringLiteral("No."), MB_OK | MB_ICONEXCLAMATION);
    EXPECT_TRUE(box.Answered());
    // The box's title is the program title.
    EXPECT_EQ(title, "Tabrel");
    EXPECT_TRUE(fits);
}

TEST_F(SplashTest, AboutBoxWithoutBrandingHidesItsText)
{
    // The dash form of the switch is used here, in lower case.
    Start({"tabrel", "-nosplash"});
    ASSERT_NE(frame, nullptr);
    CAnswer<CAboutDlg> about([](CAboutDlg* dialog) {
        // No branding file is written in this test, so the About text is hidden.
        EXPECT_TRUE(dialog->AboutText()->isHidden());
        dialog->accept();
    });
    frame->Action(ID_APP_ABOUT)->trigger();
    EXPECT_TRUE(about.Answered());
}

