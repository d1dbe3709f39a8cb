/*
 * Tests how the sign application starts and ends: what InitInstance makes of its command line, how
 * a stub frame template counts the frames created, the files opened and the new signs, and what
 * ExitInstance writes to the profile and to the side files. Each test builds a CSignApp, starts it
 * through the fixture's Start, which sets the frame template and puts the program name before the
 * arguments, and ends it with ExitInstance, where the writing happens. The fixture keeps the sign
 * hooks and restores them, resets the folder-writable check, and collects the application's
 * messages through a responder so that tests can count them and read their texts. Other tests
 * cover logon, branding, a second instance handing over its arguments, saving that fails on a
 * full, read-only or vanished disk, side files holding duplicate names, and print schedulers that
 * stop answering.
 */
#include "SignApp.h"

#include "AppContext.h"
#include "BarcodeStyle.h"
#include "Branding.h"
#include "CommandLineInfoEx.h"
#include "ControlById.h"
#include "CupsServer.h"
#include "DatabaseLink.h"
#include "DialogAnswer.h"
#include "FilterList.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "Messages.h"
#include "Paper.h"
#include "Preferences.h"
#include "PriceFormatList.h"
#include "PrintSetupDlg.h"
#include "Printer.h"
#include "PrinterDevices.h"
#include "ScopedEnv.h"
#include "ScriptStore.h"
#include "SequenceStore.h"
#include "ShellParts.h"
#include "ShellTestSupport.h"
#include "SmallDisk.h"
#include "TestSupport.h"
#include "ToolBarStyle.h"
#include "UserList.h"
#include "ui/LoginDlg.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSettings>
#include <QStyleFactory>
#include <QTemporaryFile>
#include <QTest>
#include <QToolBar>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

// savedHooks is copied from SignHooks() in the constructor and written back in the destructor, so
// a test that changes hooks cannot affect the next one.
class StartupTest : public ::testing::Test
{
protected:
    StartupTest() : savedHooks(SignHooks()) { EnsureWidgetApp(); }
    ~StartupTest() override
    {
        CSignApp::SetFolderWritableCheckForTests(nullptr);
        SignHooks() = savedHooks;
    }

    // Starts the program as if with these arguments after its name.
    BOOL Start(CSignApp& app, const QStringList& arguments = {}, CStubFrames* stub = nullptr)
    {
        // A test that needs fresh counts for each round passes its own stub; otherwise the
        // fixture's frames are used.
        app.frameTemplate = (stub ? stub : &frames)->Template();
        // The program name is put first, so Start(app, {"/nosplash"}) runs InitInstance with
        // {"tabrel", "/nosplash"}, as a real command line would read.
        return app.InitInstance(QStringList{"tabrel"} + arguments);
    }

    QString ProfileFile(const char* title = "Tabrel") const
    {
        // The profile is an INI file in a subfolder of the home, named after the program title, so
        // the print front end's title gives it a file of its own.
        return home.FilePath(QStringLiteral("Corvane/%1.ini").arg(title));
    }
    QString Stored(const QString& key, const char* title = "Tabrel") const
    {
        // A missing key reads as an empty string, because an invalid QVariant converts to an empty
        // QString.
        return QSettings(ProfileFile(title), QSettings::IniFormat).value(key).toString();
    }

    // Every file below the home folder with its contents.
    std::map<QString, QByteArray> Snapshot() const
    {
        std::map<QString, QByteArray> files;
        // Hidden files and subfolders are included, so the profile in its subfolder is part of the
        // snapshot; the keys are full paths.
        QDirIterator it(home.Path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            file.open(QIODevice::ReadOnly);
            files[file.fileName()] = file.readAll();
        }
        return files;
    }

    void CopyStockLibrary()
    {
        ASSERT_TRUE(QFile::copy(TABREL_SOURCE_DIR "/resources/files/Stock.zel",
                                home.FilePath("Stock.zel")));
    }
    void WriteFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(home.FilePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static void AddUser(int number, const char* name, const char* password, int access)
    {
        // Each user has a numbered section of its own; the shared access key under Admin/Users is
        // set to 1 on every call, and the logon tests rely on it for the login dialog to appear.
        const QString section = QStringLiteral("Admin/Users/User%1").arg(number);
        CSignApp::WriteProfileString(section, "name", name, true);
        CSignApp::WriteProfileString(section, "password", password, true);
        CSignApp::WriteProfileInt(section, "access", access, true);
        CSignApp::WriteProfileInt("Admin/Users", "access", 1, true);
    }

    CTestHome home;
    CAppContext context;
    CMessageResponder messages;
    CSignHooks savedHooks;
    CStubFrames frames;
};

// These are the 14 field names of a Windows LOGFONT; every font section of the profile stores all
// of them.
const QStringList kFontKeys = {
    "lfHeight",        "lfWidth",     "lfEscapement",     "lfOrientation", "lfWeight",
    "lfItalic",        "lfUnderline", "lfStrikeOut",      "lfCharSet",     "lfOutPrecision",
    "lfClipPrecision", "lfQuality",   "lfPitchAndFamily", "lfFaceName"};

// Every key that a first exit writes, by section.
QStringList ExpectedProfileKeys()
{
    // Names are joined as "section/name", the form QSettings::allKeys reports them in.
    const std::map<QString, QStringList> sections = {
        {"GeneralPreferences",
         {"RotationAngle", "DuplicateX", "DuplicateY", "VariableOutline", "UndoLevels",
          "NativePrint", "EndJobWithPage", "ViewMode", "StoreRelativePaths", "StorePrinterSettings",
          "Shadow"}},
        {"LinePreferences", {"Thickness", "Colour", "LineStyle", "EndStyle"}},
        {"BoxPreferences",
         {"OutlineThickness", "OutlineColour", "FillInterior", "FillColour", "CornerType",
          "CornerRadius"}},
        {"EllipsePreferences", {"OutlineThickness", "OutlineColour", "FillInterior", "FillColour"}},
        {"TextPreferences",
         kFontKeys + QStringList{"TextColour", "ColouredBackground", "BackgroundColour",
                                 "MinPointSize", "MaxPointSize", "HorzJustify", "VertJustify",
                                 "PreserveLineBreaks"}},
        {"BarcodePreferences",
         kFontKeys + QStringList{"Type", "Style", "Height", "CalcChecksum", "ShowHuman",
                                 "ShowChecksum", "HorzJustify", "VertJustify"}},
        {"BulletPreferences", kFontKeys + QStringList{"Symbol", "Offset", "Size", "Colour"}},
        {"PriceFont1", kFontKeys},
        {"PriceFont2", kFontKeys},
        {"PriceFont3", kFontKeys},
        {"PriceFont4", kFontKeys},
        {"PriceFont5", kFontKeys},
        {"PricePreferences",
         {"Format", "TextColour", "ColouredBackground", "BackgroundColour", "CrossOutColour",
          "CrossOutPattern", "CrossOutThickness", "CrossOutEndStyle"}},
        {"ImagePreferences", {"ConstrainStretching", "FastPrint"}},
        {"SpellPreferences",
         {"SpellOptions", "Dictionary", "Performance", "SearchLimit", "DisplayLimit"}},
        {"SymbolPreferences",
         kFontKeys + QStringList{"SymbolColour", "ColouredBackground", "BackgroundColour"}},
        {"grid", {"ShowGrid", "SnapToGrid", "SnapToGuides", "GridIntervalX", "GridIntervalY"}},
        {"margins", {"ShowMargins"}},
        {"ruler", {"ShowRuler", "DisplayUnits"}},
        {"paper", {"LastPaper"}},
        {"paths", {"LastTemplate", "LastImage", "LastDatabase"}},
    };
    QStringList keys;
    for (const auto& [section, names] : sections) {
        for (const QString& name : names)
            keys.append(section + '/' + name);
    }
    // The list is sorted because the test also sorts allKeys before comparing, so the order in
    // which keys are written does not matter.
    keys.sort();
    return keys;
}

// Waits for queued events (another instance's message) to arrive, with
// room for a busy machine.
template <class Done> bool WaitFor(Done done)
{
    // 30 s leaves room for a message between instances to arrive on a slow machine.
    return QTest::qWaitFor(done, 30000);
}

} // namespace

TEST_F(StartupTest, FirstRunWritesEveryDefaultAtExit)
{
    CSignApp app;
    ASSERT_TRUE(Start(app));
    EXPECT_TRUE(app.IsInitialised());
    // No file is named, so exactly one frame is made and one new sign is started in it.
    EXPECT_EQ(frames.created, 1);
    EXPECT_EQ(frames.newSigns, 1);
    ASSERT_TRUE(frames.frame);
    EXPECT_EQ(app.GetMainWindow(), frames.frame.data());
    EXPECT_TRUE(frames.frame->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(frames.frame->acceptDrops());
    EXPECT_TRUE(app.IsSplashEnabled());
    EXPECT_EQ(frames.frame->findChild<QAction*>("cmd_32889")->text(), "Corvane &Home Page");
    EXPECT_EQ(CSignApp::GetProgramTitle(), "Tabrel");
    // The profile file does not exist until ExitInstance writes it.
    EXPECT_FALSE(QFile::exists(ProfileFile())) << "nothing is written before exit";

    EXPECT_EQ(app.ExitInstance(), 0);
    // frames.frame reads as false once the window has been deleted.
    EXPECT_FALSE(frames.frame) << "the main window goes at exit";

    QStringList keys = QSettings(ProfileFile(), QSettings::IniFormat).allKeys();
    keys.sort();
    // The sorted lists must be equal, so a missing or an extra key fails the test.
    EXPECT_EQ(keys, ExpectedProfileKeys());

    const std::pair<const char*, QString> values[] = {
        {"GeneralPreferences/RotationAngle", "90"},
        {"GeneralPreferences/VariableOutline", "255"},
        {"GeneralPreferences/ViewMode", "-1"},
        {"GeneralPreferences/Shadow", "1"},
        {"BoxPreferences/FillColour", "16777215"},
        {"TextPreferences/lfFaceName", "Arial"},
        {"TextPreferences/lfHeight", "47"},
        {"TextPreferences/lfPitchAndFamily", "34"},
        {"PriceFont5/lfFaceName", "Arial"},
        {"BarcodePreferences/lfFaceName", "Tabrel OCRB"},
        {"BulletPreferences/lfFaceName", "Tabrel bullets"},
        {"BulletPreferences/Symbol", "34"},
        {"SymbolPreferences/lfHeight", "94"},
        {"PricePreferences/Format", "Standard Format"},
        {"SpellPreferences/SpellOptions", "243"},
        {"SpellPreferences/Dictionary", home.FilePath("AMERICAN.VTD")},
        {"grid/GridIntervalX", "10"},
        {"grid/SnapToGuides", "1"},
        {"ruler/DisplayUnits", "0"},
        {"paper/LastPaper", "A4"},
        {"paths/LastTemplate", home.Path()},
        {"paths/LastDatabase", home.Path()},
    };
    // Paths such as the dictionary and the last folders are stored as full paths inside the test
    // home.
    for (const auto& [key, value] : values)
        EXPECT_EQ(Stored(key), value) << key;

    // The shared keys are only read.
    EXPECT_FALSE(QFile::exists(home.FilePath("Corvane.ini")));
}

// Start-up puts the toolbar style over the platform's: a toolbar looks
// exactly as the platform's style draws it, the first time and when its
// background comes again from the cache, at each width.
TEST_F(StartupTest, ToolbarsLookAsThePlatformStyleDrawsThem)
{
    // This records whether an earlier test had already installed the toolbar style, so that the
    // platform style is put back at the end only if this test installed it.
    const bool installedBefore = qobject_cast<CToolBarStyle*>(QApplication::style()) != nullptr;
    CSignApp app;
    ASSERT_TRUE(Start(app));
    auto* style = qobject_cast<CToolBarStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    ASSERT_NE(style->baseStyle(), nullptr);
    const QString platform = style->baseStyle()->name();

    // The plain style outlives the window that borrows it.
    std::unique_ptr<QStyle> plain(QStyleFactory::create(platform));
    ASSERT_NE(plain, nullptr);
    QMainWindow window;
    QToolBar* bar = window.addToolBar(QStringLiteral("Tools"));
    bar->addAction(QStringLiteral("Print"));
    bar->addAction(QStringLiteral("Return"));
    // Going back to 1600 after 700 reuses a width already drawn, so the cached background at an
    // earlier width is checked as well.
    for (const int width : {1600, 700, 1600}) {
        SCOPED_TRACE(width);
        window.resize(width, 300);
        window.show();
        QCoreApplication::processEvents();
        // A null style returns the bar to the application style, the installed toolbar style.
        bar->setStyle(nullptr);
        // The second grab follows at once, so it may come from the cache; both grabs must match
        // the plain platform drawing.
        const QImage first = bar->grab().toImage();
        const QImage cached = bar->grab().toImage();
        bar->setStyle(plain.get());
        const QImage expected = bar->grab().toImage();
        ASSERT_EQ(first.size(), expected.size());
        EXPECT_EQ(first, expected);
        EXPECT_EQ(cached, expected);
    }
    // The bar gives the plain style back before that style is destroyed.
    bar->setStyle(nullptr);
    window.hide();
    app.ExitInstance();
    if (!installedBefore)
        QApplication::setStyle(QStyleFactory::create(platform));
}

TEST_F(StartupTest, SignNamedOnTheCommandLine)
{
    // The sign classes and the paper must be set up before a sign can be saved to disk.
    RegisterAllClasses();
    ThePaper().Init("A4");
    ASSERT_TRUE(QDir(home.Path()).mkdir("sale"));
    const QString path = home.FilePath("sale/sale.sgn");
    {
        CSignData sign;
        sign.m_title = "Spring sale";
        ASSERT_TRUE(sign.OnSaveDocument(path));
    }

    CSignApp app;
    ASSERT_TRUE(Start(app, {path}));
    EXPECT_EQ(frames.opened, QStringList{path});
    // The named file is opened instead of a new sign being started.
    EXPECT_EQ(frames.newSigns, 0);
    EXPECT_EQ(frames.document.m_title, "Spring sale");
    EXPECT_EQ(frames.document.GetPathName(), path);
    EXPECT_FALSE(app.IsSplashEnabled()) << "a named sign suppresses the splash";
    EXPECT_TRUE(frames.frame->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(messages.Count(), 0);
    app.ExitInstance();
}

TEST_F(StartupTest, SignThatCannotBeReadGivesANewOne)
{
    // No file of this name exists, so opening it fails; the application falls back to a new sign
    // and keeps its main window.
    const QString path = home.FilePath("gone.sgn");
    CSignApp app;
    ASSERT_TRUE(Start(app, {path}));
    EXPECT_EQ(frames.opened, QStringList{path});
    EXPECT_EQ(frames.newSigns, 1);
    EXPECT_GE(messages.Count(), 1) << "the reader tells the user";
    EXPECT_TRUE(app.GetMainWindow());
    app.ExitInstance();
}

TEST_F(StartupTest, CancelledLogOnEndsWithoutSavingAnything)
{
    CopyStockLibrary();
    AddUser(0, "Ann", "Secret", 0);
    CSignApp::WriteProfileInt("GeneralPreferences", "UndoLevels", 7);
    // The snapshot is taken after the profile write, so the comparison at the end shows that the
    // cancelled start wrote no file and changed no byte.
    const auto before = Snapshot();

    CSignApp app;
    {
        // The handler rejects the login dialog as soon as it appears, so Start returns false.
        CAnswerDialog<CLoginDlg> answer([](CLoginDlg* d) { d->reject(); });
        EXPECT_FALSE(Start(app));
        EXPECT_TRUE(answer.Answered());
    }
    EXPECT_FALSE(app.IsInitialised());
    EXPECT_EQ(frames.created, 0);
    EXPECT_FALSE(app.GetMainWindow());
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(StartupTest, LogOnByProgram)
{
    struct Case
    {
        CSignApp::Program program;
        int access;
        bool starts;
    };
    // A user without designer access is refused by the designer, but the same user is let into the
    // print front end.
    const Case cases[] = {
        {CSignApp::Program::Designer, 0, true},
        {CSignApp::Program::Designer, CUserList::kNoDesignerAccess, false},
        {CSignApp::Program::PrintFrontEnd, CUserList::kNoDesignerAccess, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.access);
        // A home, context and stub of its own for each case keep one case's users and profile away
        // from the next.
        CTestHome caseHome;
        CAppContext caseContext;
        CStubFrames caseFrames;
        AddUser(0, "Ann", "Secret", c.access);
        messages.Clear();

        CSignApp app(c.program);
        {
            CAnswerDialog<CLoginDlg> answer([](CLoginDlg* d) {
                // The name and password are typed in lower case while they are stored with
                // capitals, and logon still succeeds; the name reported afterwards has the stored
                // spelling.
                d->UserNameEdit()->setText("ann");
                d->PasswordEdit()->setText("secret");
                d->findChild<QPushButton*>("id1")->click();
                // When the refused logon leaves the dialog open, it is rejected so that Start can
                // return.
                if (d->isVisible()) // refused: the user gives up
                    d->reject();
            });
            EXPECT_EQ(Start(app, {}, &caseFrames) != 0, c.starts);
            EXPECT_TRUE(answer.Answered());
        }
        if (c.starts) {
            EXPECT_EQ(App().currentUserName(), "Ann");
            EXPECT_EQ(messages.Count(), 0);
        } else {
            ASSERT_EQ(messages.Count(), 1);
            EXPECT_EQ(messages.LastText(), LoadStringId(IDS_NO_ACCESS_RIGHTS));
        }
        app.ExitInstance();

        // A profile is written only by a program that got past logon.
        const char* title = c.program == CSignApp::Program::Designer ? "Tabrel" : "Tabrel Print";
        EXPECT_EQ(QFile::exists(caseHome.FilePath(QStringLiteral("Corvane/%1.ini").arg(title))),
                  c.starts);
    }
}

TEST_F(StartupTest, BrandingFileApplied)
{
    CopyStockLibrary();
    WriteFile("OEM.zel", "[WebMenuText]=Shelfline &Online\r\n"
                         "[WebURL]=https://shelfline.example/\r\n"
                         "[DefaultPaper]=Letter\r\n"
                         "[ShowExplorer]=0\r\n"
                         "[HelpAboutText]=Supplied by Shelfline\r\nCall 0800 123\r\n");
    CSignApp app;
    ASSERT_TRUE(Start(app));
    EXPECT_EQ(frames.frame->findChild<QAction*>("cmd_32889")->text(), "Shelfline &Online");
    EXPECT_EQ(ThePaper().GetPaperName(), "Letter");
    const CBranding& branding = CBranding::Current();
    EXPECT_EQ(branding.webURL, "https://shelfline.example/");
    EXPECT_EQ(branding.showExplorer, 0);
    // The text keeps the CRLF between its two lines, and the trailing CRLF is dropped.
    EXPECT_EQ(branding.aboutText, "Supplied by Shelfline\r\nCall 0800 123");
    app.ExitInstance();
    // The paper named by the branding file is stored as the last paper when the program exits.
    EXPECT_EQ(Stored("paper/LastPaper"), "Letter");

    // The user's last paper wins over the branding default.
    CSignApp::WriteProfileString("paper", "LastPaper", "A5");
    // A fresh context and a fresh stub let the second start read the profile from scratch.
    CAppContext next;
    CStubFrames nextFrames;
    CSignApp again;
    ASSERT_TRUE(Start(again, {}, &nextFrames));
    // The stored last paper wins over the branding file's default.
    EXPECT_EQ(ThePaper().GetPaperName(), "A5");
    again.ExitInstance();
}

TEST_F(StartupTest, SecondInstanceBringsTheFirstToTheFront)
{
    CSignApp first;
    QStringList handed;
    bool called = false;
    first.onAnotherInstance = [&](const QStringList& arguments) {
        handed = arguments;
        called = true;
    };
    ASSERT_TRUE(Start(first));

    {
        CSignApp second;
        // The second instance does not start; it hands its arguments, without the program name, to
        // the first.
        EXPECT_FALSE(second.InitInstance({"tabrel", "/nosplash", "b.sgn"}));
        EXPECT_FALSE(second.IsInitialised());
    }
    // The hand-over arrives as a queued event, so the test waits for it.
    ASSERT_TRUE(WaitFor([&] { return called; }));
    EXPECT_EQ(handed, (QStringList{"/nosplash", "b.sgn"}));

    // Without a hook the running window is restored.
    first.onAnotherInstance = nullptr;
    frames.frame->showMinimized();
    ASSERT_TRUE(frames.frame->windowState() & Qt::WindowMinimized);
    {
        CSignApp third;
        // Without a hook on the running instance, the request restores the minimized window
        // instead.
        EXPECT_FALSE(third.FirstInstance());
    }
    EXPECT_TRUE(WaitFor([&] { return !(frames.frame->windowState() & Qt::WindowMinimized); }));

    // The print front end has a title of its own and runs beside it.
    CSignApp::SetProgramTitle("Tabrel Print");
    {
        CSignApp print(CSignApp::Program::PrintFrontEnd);
        EXPECT_TRUE(print.FirstInstance());
    }
    CSignApp::SetProgramTitle("Tabrel");

    // Once the first instance has ended, nothing answers, and a new one is first again.
    first.ExitInstance();
    CSignApp later;
    EXPECT_TRUE(later.FirstInstance()) << "an ended program no longer answers";
}

TEST_F(StartupTest, CommandLine)
{
    using C = CCommandLineInfo;
    struct Case
    {
        QStringList arguments;
        C::ShellCommand command;
        QString file;
        bool splash;
    };
    // Switches work with either "/" or "-" and in any case; an absolute path beginning with "/" is
    // taken as a file, not a switch; an unknown switch is ignored and the file is still opened;
    // /pt takes the printer, driver and port after the file.
    const Case cases[] = {
        {{}, C::FileNew, "", true},
        {{"/nosplash"}, C::FileNew, "", false},
        {{"-NoSplash"}, C::FileNew, "", false},
        {{"/NOSPLASH", "a.sgn"}, C::FileOpen, "a.sgn", false},
        {{"/home/ann/signs/sale.sgn"}, C::FileOpen, "/home/ann/signs/sale.sgn", true},
        {{"/p", "a.sgn"}, C::FilePrint, "a.sgn", true},
        {{"/pt", "a.sgn", "Laser", "drv", "lp0"}, C::FilePrintTo, "a.sgn", true},
        {{"/dde"}, C::FileDDE, "", true},
        {{"/Unregister"}, C::AppUnregister, "", true},
        {{"-Embedding"}, C::FileNothing, "", true},
        {{"-unknown", "a.sgn"}, C::FileOpen, "a.sgn", true},
    };
    auto parse = [](const QStringList& arguments) {
        CCommandLineInfoEx info;
        info.ParseCommandLine(arguments);
        return info;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CCommandLineInfoEx info = parse(c.arguments);
        EXPECT_EQ(info.shellCommand, c.command);
        EXPECT_EQ(info.fileName, c.file);
        EXPECT_EQ(info.showSplash, c.splash);
    }
    // The three words after the file in the /pt line fill the printer, driver and port names in
    // that order.
    const CCommandLineInfoEx printTo = parse({"/pt", "a.sgn", "Laser", "drv", "lp0"});
    EXPECT_EQ(printTo.printerName, "Laser");
    EXPECT_EQ(printTo.driverName, "drv");
    EXPECT_EQ(printTo.portName, "lp0");
}

TEST_F(StartupTest, WhatTheCommandLineStarts)
{
    const QString file = home.FilePath("any.sgn");
    struct Case
    {
        QStringList arguments;
        bool starts;
        bool splash;
    };
    // /p here disables the splash at start-up even though the parsed showSplash for /p was true;
    // /dde, /unregserver and -automation make no main window at all.
    const Case cases[] = {
        {{}, true, true},
        {{"/nosplash"}, true, false},
        {{"-NOSPLASH"}, true, false},
        {{file}, true, false},
        {{"/p", file}, true, false},          // opened, not printed
        {{"/pt", file, "Laser"}, true, true}, // print-to keeps the splash
        {{"/dde"}, false, false},
        {{"/unregserver"}, false, false},
        {{"-automation"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // Each case has a fresh context and stub, so the count of frames created belongs to that
        // case alone.
        CAppContext caseContext;
        CStubFrames caseFrames;
        CSignApp app;
        EXPECT_EQ(Start(app, c.arguments, &caseFrames) != 0, c.starts);
        EXPECT_EQ(app.GetMainWindow() != nullptr, c.starts);
        EXPECT_EQ(caseFrames.created, c.starts ? 1 : 0);
        if (c.starts) {
            EXPECT_EQ(app.IsSplashEnabled(), c.splash);
        }
        app.ExitInstance();
    }
}

TEST_F(StartupTest, NoMainWindowEndsTheProgram)
{
    // The stub refuses to create the window: creation is tried once and Start fails.
    frames.failCreate = true;
    CSignApp app;
    EXPECT_FALSE(Start(app));
    EXPECT_EQ(frames.created, 1);
    EXPECT_FALSE(app.GetMainWindow());
    // The settings were loaded, so they are saved.
    app.ExitInstance();
    // A4 is the default paper, saved because the settings had already been loaded.
    EXPECT_EQ(Stored("paper/LastPaper"), "A4");
}

TEST_F(StartupTest, ReadOnlyProgramFolderIsLeftAlone)
{
    for (bool writable : {false, true}) {
        SCOPED_TRACE(writable);
        CTestHome caseHome;
        CAppContext caseContext;
        CStubFrames caseFrames;
        // The check says whether the program folder can be written; both answers are tried, each
        // with its own home.
        CSignApp::SetFolderWritableCheckForTests([writable](const QString&) { return writable; });
        CSignApp app;
        ASSERT_TRUE(Start(app, {}, &caseFrames));

        // A paper stock, a price format and a barcode style of the user's.
        CPaperStock shelf;
        // The user's stock starts as a copy of the stock that an empty name returns, and is then
        // renamed and marked as not built in.
        ASSERT_TRUE(ThePaper().GetStock(QString(), shelf));
        shelf.category = "Custom";
        shelf.name = "Shelf";
        shelf.builtIn = 0;
        ASSERT_TRUE(ThePaper().SetStock(shelf));
        CPriceFormat sale;
        sale.m_name = "Sale";
        ASSERT_TRUE(ThePriceFormatList().AddFormat(sale));
        CBarcodeStyle style;
        style.name = "Mine";
        style.description = "Mine";
        style.xDimension = 0.01f;
        style.ratio = 300;
        style.userDefined = TRUE;
        ASSERT_TRUE(TheBarcodeStyleList().Add(style));
        app.ExitInstance();

        // These three files hold the user's paper stocks, price formats and barcode styles, and
        // appear only when the folder is writable.
        for (const char* name : {"Stock2.zel", "Tabrel.pff", "Tabrel.cbs"})
            EXPECT_EQ(QFile::exists(caseHome.FilePath(name)), writable) << name;
        // Three files, or none, shows that nothing else was written to the program folder.
        EXPECT_EQ(QDir(caseHome.Path()).entryList(QDir::Files).size(), writable ? 3 : 0);
        // The profile lives elsewhere and is written either way.
        EXPECT_EQ(QSettings(caseHome.FilePath("Corvane/Tabrel.ini"), QSettings::IniFormat)
                      .value("paper/LastPaper")
                      .toString(),
                  "A4");
    }
}

// Changes of the session to the side files, the user's paper stocks, price
// formats and barcode styles that cannot be saved at exit (a full disk, a
// read-only disk, the program folder removed after start-up) leave each old
// file whole and are told with the file and why. A session without a change
// writes nothing and says nothing.
TEST_F(StartupTest, ChangesThatCannotBeSavedAtExitAreToldAndTheOldFilesKept)
{
    struct Case
    {
        const char* what;
        std::function<void(CSmallDisk&, const QString&)> spoil;
        std::function<void(CSmallDisk&)> mend;
        const char* why;
        bool filesStay;
    };
    // When the folder is removed, its files are gone, so filesStay is false and only the messages
    // are checked.
    const Case cases[] = {
        {"full disk", [](CSmallDisk& disk, const QString&) { disk.Fill(); },
         [](CSmallDisk& disk) { disk.Unfill(); }, "No space left on device", true},
        {"read-only disk", [&](CSmallDisk& disk, const QString&) { ASSERT_TRUE(disk.SetReadOnly(true)); },
         [&](CSmallDisk& disk) { ASSERT_TRUE(disk.SetReadOnly(false)); }, "Read-only file system", true},
        {"folder removed",
         [](CSmallDisk&, const QString& folder) { ASSERT_TRUE(QDir(folder).removeRecursively()); },
         [](CSmallDisk&) {}, "it is no longer there", false},
    };
    // A missing file reads as empty, which the isEmpty check below turns into a failure.
    const auto ReadBytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The seven files hold the number sequences, macro scripts, filters, custom views, price
    // formats, barcode styles and paper stocks.
    const QStringList names = {"Tabrel.sns", "Tabrel.mss", "Tabrel.flf", "Tabrel.vlf",
                               "Tabrel.pff", "Tabrel.cbs", "Stock2.zel"};
    // One more entry in each collection, named after the round.
    const auto addToEach = [](const QString& round) {
        TheSequenceStore().SetValue("Ticket " + round, "0041");
        TheScriptStore().SetScriptText("Price_" + round, "RETURN 1");
        TheFilterList().Set("Cheap " + round, "SELECT * FROM Goods WHERE Price < 1");
        TheCustomViewList().Set("Stock " + round, "SELECT * FROM Stock");
        CPriceFormat sale;
        sale.m_name = "Sale " + round;
        ASSERT_TRUE(ThePriceFormatList().AddFormat(sale));
        CBarcodeStyle style;
        style.name = style.description = "Mine " + round;
        style.xDimension = 0.01f;
        style.ratio = 300;
        style.userDefined = TRUE;
        ASSERT_TRUE(TheBarcodeStyleList().Add(style));
        CPaperStock shelf;
        ASSERT_TRUE(ThePaper().GetStock(QString(), shelf));
        shelf.category = "Custom";
        shelf.name = "Shelf " + round;
        shelf.builtIn = 0;
        ASSERT_TRUE(ThePaper().SetStock(shelf));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSmallDisk disk(1024);
        // When the small disk cannot be made on this machine, the test is skipped with the reason.
        if (!disk.Available())
            GTEST_SKIP() << disk.Why().toStdString();
        const QString folder = disk.FilePath("Tabrel");
        ASSERT_TRUE(QDir().mkpath(folder));
        // The environment variable points the program folder at the small disk until it goes out
        // of scope.
        const CScopedEnv programFolder("TABREL_HOME", folder.toUtf8());
        // Each session has its own context, stub and application; saving happens in ExitInstance.
        const auto session = [&](const std::function<void()>& work) {
            CAppContext caseContext;
            CStubFrames caseFrames;
            CSignApp app;
            ASSERT_TRUE(Start(app, {}, &caseFrames));
            work();
            app.ExitInstance();
        };
        messages.Clear();
        // The first session runs on a healthy disk, writes all seven files and says nothing.
        session([&] { addToEach("1"); });
        std::map<QString, QByteArray> before;
        for (const QString& name : names) {
            before[name] = ReadBytes(QDir(folder).filePath(name));
            ASSERT_FALSE(before[name].isEmpty()) << name.toStdString();
        }
        ASSERT_EQ(messages.Count(), 0) << messages.LastText().toStdString();

        // The disk is spoiled after the changes and before exit, so the exit's writes meet the
        // failure.
        session([&] {
            addToEach("2");
            c.spoil(disk, folder);
        });
        // The disk is mended before the checks, so the old files can be read and the next session
        // can run.
        c.mend(disk);
        QString said;
        for (const CMessageResponder::Message& m : messages.Messages())
            said += m.text + u'\n';
        EXPECT_TRUE(said.contains(c.why)) << said.toStdString();
        for (const QString& name : names) {
            // Every file's full path must appear in what was said.
            EXPECT_TRUE(said.contains(QDir(folder).filePath(name))) << name.toStdString();
            if (c.filesStay) {
                EXPECT_EQ(ReadBytes(QDir(folder).filePath(name)), before[name])
                    << name.toStdString();
            }
        }
        if (c.filesStay) {
            // Hidden files are listed too, so a leftover temporary file from a half-finished write
            // would show.
            QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            left.sort();
            QStringList expected = names;
            expected.sort();
            EXPECT_EQ(left, expected) << "nothing half written left behind";
        }

        // Nothing changed: nothing is written, nothing is said.
        messages.Clear();
        // The removed-folder case deleted the folder, so it is made again; this session spoils the
        // disk without changing anything.
        ASSERT_TRUE(QDir().mkpath(folder));
        session([&] { c.spoil(disk, folder); });
        c.mend(disk);
        EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    }
}

// The framework's map of names and texts as another program may have
// written it: entries in the order given, a name twice if so.
QByteArray NamedEntries(const std::vector<std::pair<QByteArray, QByteArray>>& entries)
{
    QByteArray bytes;
    // The count goes first as two bytes, low byte first, and each name and text follows its
    // one-byte length; {"Tray", "7"} becomes 4, "Tray", 1, "7".
    bytes.append(char(entries.size() & 0xFF)).append(char(entries.size() >> 8));
    for (const auto& [name, text] : entries)
        bytes.append(char(name.size())).append(name).append(char(text.size())).append(text);
    return bytes;
}

// Side files that hold two entries of one name (a number sequence, a macro
// script, a filter, a custom view; a view's name ignores case as the view
// list does): the start names each file once and uses the later entry;
// what the user changes in the session is not saved over the file, which
// stays byte for byte at exit, so the next start finds both entries again.
TEST_F(StartupTest, SideFilesWithTwoEntriesOfOneNameAreNamedAndKept)
{
    const struct
    {
        const char* file;
        QByteArray bytes;
        const char* said;
    } files[] = {
        {"Tabrel.sns", NamedEntries({{"Parcel", "0041"}, {"Tray", "7"}, {"Parcel", "0057"}}),
         "it holds two number sequences named \"Parcel\"; the later one is used"},
        {"Tabrel.mss", NamedEntries({{"Price_2", "RETURN 1"}, {"Price_2", "RETURN 2"}}),
         "it holds two macro scripts named \"Price_2\"; the later one is used"},
        {"Tabrel.flf",
         NamedEntries({{"Cheap", "SELECT * FROM Goods WHERE Price < 1"},
                       {"Cheap", "SELECT * FROM Goods WHERE Price < 2"}}),
         "it holds two filters named \"Cheap\"; the later one is used"},
        {"Tabrel.vlf",
         NamedEntries({{"Stock", "SELECT * FROM Stock"}, {"STOCK", "SELECT Name FROM Stock"}}),
         "it holds two custom views named \"STOCK\"; the later one is used"},
    };
    // ASSERT_NO_FATAL_FAILURE is needed because an ASSERT inside WriteFile returns only from that
    // helper.
    for (const auto& f : files)
        ASSERT_NO_FATAL_FAILURE(WriteFile(f.file, f.bytes));
    const auto said = [&] {
        QStringList texts;
        for (const CMessageResponder::Message& m : messages.Messages())
            texts << m.text;
        return texts;
    };

    // The second start proves that the files still hold both entries after the first session's
    // exit.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        messages.Clear();
        CAppContext session;
        CSignApp app;
        ASSERT_TRUE(Start(app));
        const QStringList told = said();
        for (const auto& f : files) {
            // Messages are picked out by the file's full path; each file must be named in exactly
            // one of them.
            const QStringList named = told.filter(home.FilePath(f.file));
            ASSERT_EQ(named.size(), 1) << f.file << "\n" << told.join("\n").toStdString();
            EXPECT_TRUE(named[0].contains(f.said)) << named[0].toStdString();
        }
        // The later entry wins: "Parcel" reads 0057, while "Tray", named once, keeps its value.
        EXPECT_EQ(TheSequenceStore().GetValue("Parcel"), "0057");
        EXPECT_EQ(TheSequenceStore().GetValue("Tray"), "7");
        EXPECT_EQ(GetScriptText("Price_2"), "RETURN 2");
        EXPECT_EQ(TheFilterList().Find("Cheap"), "SELECT * FROM Goods WHERE Price < 2");
        // Looking up "Stock" finds the text stored under "STOCK", since the view list ignores
        // case.
        EXPECT_EQ(TheCustomViewList().Find("Stock"), "SELECT Name FROM Stock");

        // The session goes on: a number printed, a script, a filter and a
        // view added.
        TheSequenceStore().SetValue("Parcel", "0058");
        TheScriptStore().SetScriptText("Added", "RETURN 3");
        TheFilterList().Set("Dear", "SELECT * FROM Goods WHERE Price > 9");
        TheCustomViewList().Set("Names", "SELECT Name FROM Goods");
        app.ExitInstance();
        for (const auto& f : files) {
            QFile file(home.FilePath(f.file));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.file;
            // The changes made in the session are not written: each file stays byte for byte as it
            // was.
            EXPECT_EQ(file.readAll(), f.bytes) << f.file;
        }
    }
}

TEST_F(StartupTest, TemporaryFilesGoToTheSystemFolder)
{
    auto first = CSignApp::CreateTemporaryFile(".zip");
    auto second = CSignApp::CreateTemporaryFile(".zip");
    ASSERT_TRUE(first && second);
    // Both files lie in the system temporary folder, end in the suffix given, and have different
    // names.
    EXPECT_EQ(QFileInfo(first->fileName()).absolutePath(),
              QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_TRUE(first->fileName().endsWith(".zip"));
    EXPECT_NE(first->fileName(), second->fileName());
    const QString path = first->fileName();
    // Releasing the pointer removes the file from disk.
    first.reset();
    EXPECT_FALSE(QFile::exists(path));
}

// A print scheduler that takes the connection and never answers holds the
// designer's window up no longer than one bounded request: the window
// shows, the person is told which scheduler did not answer, and the PDF
// printer is the one offered.
TEST_F(StartupTest, ASchedulerThatNeverAnswersHoldsNoWindow)
{
    // The frame hooks are saved here and restored at the end, because a designer frame is started.
    const CFrameHooks savedFrameHooks = FrameHooks();
    RegisterAllClasses();
    // The scheduler accepts connections and never answers.
    const CSilentScheduler scheduler;
    ASSERT_TRUE(scheduler.Listening());
    messages.Clear();
    {
        CSignApp app;
        app.frameTemplate = CSignApp::DesignerFrameTemplate();
        ASSERT_TRUE(app.InitInstance({"tabrel", "/nosplash"}));
        QWidget* frame = app.GetMainWindow();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->isVisible());
        // Exactly one message is given, built from the scheduler's address, the time limit in
        // seconds and the PDF printer's name.
        ASSERT_EQ(messages.Count(), 1) << messages.LastText().toStdString();
        EXPECT_EQ(messages.LastText(),
                  FormatPlaceholders(CPrinterDevices::kSchedulerSilent,
                                     {scheduler.Address(),
                                      QString::number(CPrinterDevices::kSchedulerSeconds),
                                      "Tabrel PDF"}));
        // Only the PDF printer is listed and used.
        EXPECT_EQ(CPrinterDevices::PrinterNames(), QStringList{"Tabrel PDF"});
        EXPECT_EQ(ThePrinter().ApplicationPrinterName(), "Tabrel PDF");
        app.ExitInstance();
    }
    FrameHooks() = savedFrameHooks;
}

// A print scheduler that answered at start-up and then hangs holds the
// designer's File > Print Setup no longer than one bounded request: the
// dialog opens on the PDF printer alone, and the person is told once which
// scheduler did not answer.
TEST_F(StartupTest, ASchedulerThatStopsAnsweringHoldsNoPrintSetup)
{
    const CFrameHooks savedFrameHooks = FrameHooks();
    RegisterAllClasses();
    // The server is set up with one printer, "Office", offering A4 paper.
    CCupsServer cups({{QStringLiteral("Office"), {QStringLiteral("A4")}}});
    ASSERT_TRUE(cups.Started()) << cups.Error().toStdString();
    messages.Clear();
    {
        CSignApp app;
        app.frameTemplate = CSignApp::DesignerFrameTemplate();
        ASSERT_TRUE(app.InitInstance({"tabrel", "/nosplash"}));
        auto* frame = qobject_cast<CMainFrame*>(app.GetMainWindow());
        ASSERT_NE(frame, nullptr);
        // At start-up the server answers, so nothing is said and both printers are listed.
        ASSERT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
        ASSERT_EQ(CPrinterDevices::PrinterNames(), QStringList({"Tabrel PDF", "Office"}));

        // From here on the server accepts requests but sends no reply.
        ASSERT_TRUE(cups.Hang());
        // The person acts once the program has gone back to its events.
        QApplication::processEvents();
        // Print Setup is opened twice; the message count stays at 1 both times, so the person is
        // told only once.
        for (int time = 0; time < 2; ++time) {
            SCOPED_TRACE(time);
            QStringList listed;
            CAnswer<CPrintSetupDlg> setup([&listed](CPrintSetupDlg* dialog) {
                auto* printers = Control<QComboBox>(dialog, CPrintSetupDlg::IDC_PRINTER);
                for (int i = 0; i < printers->count(); ++i)
                    listed << printers->itemText(i);
                dialog->reject();
            });
            frame->Action(ID_FILE_PRINT_SETUP)->trigger();
            ASSERT_TRUE(setup.Answered());
            EXPECT_EQ(listed, QStringList{"Tabrel PDF"});
            ASSERT_EQ(messages.Count(), 1) << messages.LastText().toStdString();
            EXPECT_EQ(messages.LastText(),
                      FormatPlaceholders(CPrinterDevices::kSchedulerSilent,
                                         {cups.Address(),
                                          QString::number(CPrinterDevices::kSchedulerSeconds),
                                          "Tabrel PDF"}));
        }
        app.ExitInstance();
    }
    FrameHooks() = savedFrameHooks;
}

// The designer's own main window behind the same start-up.
TEST_F(StartupTest, DesignerMainFrame)
{
    const CFrameHooks savedFrameHooks = FrameHooks();
    RegisterAllClasses();
    ThePaper().Init("A4");
    ASSERT_TRUE(QDir(home.Path()).mkdir("sale"));
    const QString path = home.FilePath("sale/sale.sgn");
    {
        CSignData sign;
        sign.m_title = "Spring sale";
        ASSERT_TRUE(sign.OnSaveDocument(path));
    }
    // The second line ends in a bare LF, so a file with mixed line endings is read as well.
    WriteFile("OEM.zel",
              "[WebMenuText]=Shelfline &Online\r\n[WebURL]=https://shelfline.example/\n");

    CSignApp app;
    app.frameTemplate = CSignApp::DesignerFrameTemplate();
    ASSERT_TRUE(app.InitInstance({"tabrel", path}));
    auto* frame = qobject_cast<CMainFrame*>(app.GetMainWindow());
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(frame->Document().GetPathName(), path);
    EXPECT_EQ(frame->Document().m_title, "Spring sale");
    EXPECT_EQ(frame->Action(ID_WEB_PAGE)->text(), "Shelfline &Online");
    EXPECT_EQ(CMainFrame::WebAddress(), "https://shelfline.example/");
    // The folder of the opened sign, with its separator: the next open box starts there.
    EXPECT_EQ(CShellSettings::Current().lastTemplateFolder, home.FilePath("sale/"));
    // Saved under a new name elsewhere: that folder is where the next open box starts.
    ASSERT_TRUE(QDir(home.Path()).mkdir("autumn"));
    std::vector<CFileChoice> choices;
    // The hook answers a save with a path in the new folder and cancels an open with an empty
    // string.
    FrameHooks().chooseFile = [&](QWidget*, const CFileChoice& choice) {
        choices.push_back(choice);
        return choice.save ? home.FilePath("autumn/autumn.sgn") : QString();
    };
    ASSERT_TRUE(frame->SaveSignAs());
    EXPECT_EQ(CShellSettings::Current().lastTemplateFolder, home.FilePath("autumn/"));
    frame->ExecuteCommand(ID_FILE_OPEN);
    // The first choice is the save and the second is the open box, which shows sign previews and
    // starts in the folder of the last save, with its separator.
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_TRUE(choices[1].signPreview);
    EXPECT_EQ(choices[1].suggested, home.FilePath("autumn/"));
    app.ExitInstance();
    // The last folder used is stored in the profile at exit.
    EXPECT_EQ(Stored("paths/LastTemplate"), home.FilePath("autumn/"));
    FrameHooks() = savedFrameHooks;
}
