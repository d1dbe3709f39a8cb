/*
 * Drives the main frame through its command table, its enable and check rules, routing of commands
 * to targets, the property pane chosen per element type, data entry mode, signs and their files,
 * recent files, text export and the status bar. The fixture replaces the file dialog with a hook
 * that records each CFileChoice and returns chosenPath, and CUrlCatcher takes every address the
 * desktop would open. Test elements of every type code are registered as copyable so that the undo
 * history can snapshot them, and CTestCanvas stands in as a command target that also reports
 * selection and tool mode. The hooks are set before the frame is built and reset only after it is
 * destroyed, and pane creators are cleared after each test because their registration outlives any
 * one frame.
 */
#include "MainFrame.h"

#include "AppContext.h"
#include "DialogAnswer.h"
#include "ElementList.h"
#include "MessageBox.h"
#include "NullView.h"
#include "ProfileSession.h"
#include "SignApp.h"
#include "TestSupport.h"
#include "UndoHistory.h"
#include "WholeTexts.h"
#include "ZipCommands.h"
#include "ui/SignSelect.h"
#include "ui/MissingFileDlg.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <gtest/gtest.h>
#include <set>

// Readable values in failure messages.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Receives the addresses the desktop would open, so that no browser starts.
class CUrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Each scheme is routed to this object's slot, named by the string "Open", so
    // QDesktopServices::openUrl calls Open instead of a browser; renaming the slot would break
    // this without a compile error.
    CUrlCatcher()
    {
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
    }
    // Removes the handlers, so none of them refers to a destroyed catcher.
    ~CUrlCatcher() override
    {
        for (const char* scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // Addresses in the order they were opened, so tests can check both their number and their
    // positions.
    QStringList opened;

public slots:
    void Open(const QUrl& url) { opened << url.toString(); }

private:
    // file and javascript are caught too, so the web page test can check that such addresses never
    // reach the handler.
    static constexpr const char* kSchemes[] = {"http", "https", "mailto", "file", "javascript"};
};

// An element of any type code, copied for the undo history like a real one.
class CTestElement : public CElement
{
public:
    // Takes any type code, so one class can play every kind of element; CopyTestElement copies it
    // with the implicit copy constructor.
    explicit CTestElement(int typeCode) : m_typeCode(typeCode) {}
    int GetTypeCode() const override { return m_typeCode; }

private:
    int m_typeCode;
};

// Registered for every type code by the fixture; gives a copy only for a CTestElement and null for
// any other element.
CElement* CopyTestElement(const CElement& element)
{
    if (auto* test = dynamic_cast<const CTestElement*>(&element))
        return new CTestElement(*test);
    return nullptr;
}

// A command target that carries out the commands it is given.
class CTestTarget : public CCommandTarget
{
public:
    // Commands this target claims to handle; the frame asks through HandlesCommand.
    std::set<int> handled;
    // Commands carried out here, in order, so tests can see which target got each command.
    std::vector<int> executed;

    bool HandlesCommand(int id) const override { return handled.count(id) != 0; }
    // Every command reaching this target succeeds and is recorded.
    bool OnCommand(int id) override
    {
        executed.push_back(id);
        return true;
    }
};

// A canvas that also tells the selection and the tool mode.
class CTestCanvas : public QWidget, public CTestTarget
{
public:
    int selectedCount = 0;
    int toolMode = 0;

    // Passes the canvas's own selection count and tool mode into the state the enable and check
    // rules read.
    void FillCommandState(CCommandState& state) const override
    {
        state.selectedCount = selectedCount;
        state.toolMode = toolMode;
    }
};

class MainFrameTest : public ::testing::Test
{
protected:
    // The copy registration loop assumes the type codes from TYPE_LINE to TYPE_ARC_TEXT are
    // contiguous.
    MainFrameTest()
    {
        EnsureWidgetApp();
        for (int type = TYPE_LINE; type <= TYPE_ARC_TEXT; ++type)
            RegisterElementCopy(type, CopyTestElement);
        FrameHooks() = CFrameHooks();
        // Records every file choice and answers with chosenPath; an empty chosenPath is how a test
        // cancels the dialog, as in the Save As case of ModifiedSignAsksBeforeItIsReplaced.
        FrameHooks().chooseFile = [this](QWidget*, const CFileChoice& choice) {
            choices.push_back(choice);
            return chosenPath;
        };
        frame = std::make_unique<CMainFrame>();
    }
    // The frame goes first, while the hooks it may call are still in place; pane creators are
    // registered per type and are not tied to the frame, so each one is reset here to keep one
    // test's creator out of the next.
    ~MainFrameTest() override
    {
        frame.reset();
        FrameHooks() = CFrameHooks();
        for (int type = TYPE_LINE; type <= TYPE_ARC_TEXT; ++type)
            CMainFrame::RegisterPaneCreator(type, nullptr);
    }

    // Appends to the global element list, so the frame sees the element as part of the sign.
    CElement* AddElement(int typeCode)
    {
        auto* element = new CTestElement(typeCode);
        TheElementList().AddTail(element);
        return element;
    }

    // A sign written to the test's folder.
    QString WriteSign(const QString& name)
    {
        const QString path = home.FilePath(name);
        CSignData sign;
        sign.m_title = QStringLiteral("Sample");
        // A failed save is reported but the path is still returned, so the calling test goes on
        // and fails later at its own check.
        EXPECT_TRUE(sign.OnSaveDocument(path));
        return path;
    }

    CTestCanvas* InstallCanvas()
    {
        auto* canvas = new CTestCanvas;
        frame->SetCanvas(canvas);
        return canvas;
    }

    // Expected window title, the sign's name then " - " then the program title; for "sale" that is
    // "sale - " followed by GetProgramTitle().
    QString Title(const QString& name) const
    {
        return name + QStringLiteral(" - ") + CSignApp::GetProgramTitle();
    }

    CTestHome home;
    CAppContext context;
    CMessageResponder messages;
    QString chosenPath;
    std::vector<CFileChoice> choices;
    CUrlCatcher urls;
    // A reference into urls, valid because urls is declared, and so built, before it.
    QStringList& openedAddresses = urls.opened;
    std::unique_ptr<CMainFrame> frame;
};

// --- commands -------------------------------------------------------------

TEST_F(MainFrameTest, EveryCommandHasItsNamedAction)
{
    // Ids and shortcuts are gathered into sets; a failed insert means a duplicate.
    std::set<int> ids;
    std::set<QString> shortcuts;
    for (const CCommandInfo& info : AllCommands()) {
        SCOPED_TRACE(info.id);
        EXPECT_TRUE(ids.insert(info.id).second) << "listed twice";
        if (info.shortcut) {
            EXPECT_TRUE(shortcuts.insert(QString::fromLatin1(info.shortcut)).second)
                << "shortcut taken twice: " << info.shortcut;
        }
        // Each action is found by the object name cmd_ followed by the command id in decimal, and
        // must be the same object that Action returns.
        auto* action = frame->findChild<QAction*>(QStringLiteral("cmd_%1").arg(info.id));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action, frame->Action(info.id));
        EXPECT_FALSE(QString::fromUtf8(info.prompt).isEmpty());
        if (info.icon) {
            // An icon name maps to the resource :/icons/<name>.png, which must exist, and the
            // action must have loaded it.
            EXPECT_TRUE(QFile::exists(QStringLiteral(":/icons/%1.png").arg(info.icon)));
            EXPECT_FALSE(action->icon().isNull());
        }
    }
}

TEST_F(MainFrameTest, MenusAndToolbarsNameOnlyKnownCommands)
{
    // Every command id that appears in the menus, used below to find toolbar buttons missing from
    // the menus.
    std::set<int> seen;
    for (const CMenuEntry& entry : MenuLayout()) {
        // Entries with id 0 carry no command and are skipped, here and in the toolbar lists.
        if (entry.id != 0) {
            EXPECT_NE(FindCommand(entry.id), nullptr) << entry.id;
            EXPECT_TRUE(seen.insert(entry.id).second) << "twice in the menus: " << entry.id;
        }
    }
    for (const auto* buttons : {&MainToolBarButtons(), &DataEntryToolBarButtons(),
                                &DrawToolBarButtons(), &LayoutToolBarButtons()}) {
        for (int id : *buttons) {
            if (id != 0) {
                ASSERT_NE(FindCommand(id), nullptr) << id;
                EXPECT_NE(FindCommand(id)->icon, nullptr) << "a button without a picture: " << id;
            }
        }
    }
    // Every toolbar button is also in a menu, except the tools and modes that
    // only the toolbars offer.
    const std::set<int> toolbarOnly = {ID_TOOL_SELECT, ID_HELP, ID_PREVIEW_SINGLE, ID_PREVIEW_SHEET,
                                       ID_SWITCH_DOCKING};
    // Only the main toolbar is held to the menu rule; the other toolbars are checked only for
    // known ids and icons.
    for (int id : MainToolBarButtons()) {
        if (id != 0 && !toolbarOnly.count(id)) {
            EXPECT_TRUE(seen.count(id)) << "only on a toolbar: " << id;
        }
    }
}

TEST_F(MainFrameTest, EnableRulesFollowTheState)
{
    // set is a plain function pointer, which the captureless lambdas in the table convert to, so
    // each row can prepare its own state.
    struct Case
    {
        int id;
        void (*set)(CCommandState&);
        bool enabled;
    };
    // clang-format off
    const Case cases[] = {
        {ID_EDIT_UNDO, [](CCommandState&) {}, false},
        {ID_EDIT_UNDO, [](CCommandState& s) { s.canUndo = true; }, true},
        {ID_EDIT_REDO, [](CCommandState& s) { s.canUndo = true; }, false},
        {ID_EDIT_REDO, [](CCommandState& s) { s.canRedo = true; }, true},
        {ID_EDIT_COPY, [](CCommandState&) {}, false},
        {ID_EDIT_COPY, [](CCommandState& s) { s.selectedCount = 1; }, true},
        {ID_EDIT_PASTE, [](CCommandState& s) { s.selectedCount = 3; }, false},
        {ID_EDIT_PASTE, [](CCommandState& s) { s.clipboardHasElements = true; }, true},
        {ID_EDIT_ROTATE, [](CCommandState& s) { s.selectedCount = 1; s.primaryType = TYPE_BOX; }, true},
        {ID_EDIT_ROTATE, [](CCommandState& s) { s.selectedCount = 2; s.primaryType = TYPE_OLE; }, false},
        {ID_OBJECT_EDIT, [](CCommandState& s) { s.selectedCount = 1; s.primaryType = TYPE_OLE; }, true},
        {ID_OBJECT_EDIT, [](CCommandState& s) { s.selectedCount = 1; s.primaryType = TYPE_TEXT; }, false},
        {ID_CENTRE_HORIZONTAL, [](CCommandState& s) { s.selectedCount = 1; }, true},
        {ID_ALIGN_LEFT, [](CCommandState& s) { s.selectedCount = 1; }, false},
        {ID_ALIGN_LEFT, [](CCommandState& s) { s.selectedCount = 2; }, true},
        {ID_SAME_COLOURS, [](CCommandState& s) { s.selectedCount = 2; }, true},
        {ID_SPACE_VERTICAL, [](CCommandState& s) { s.selectedCount = 2; }, false},
        {ID_SPACE_VERTICAL, [](CCommandState& s) { s.selectedCount = 3; }, true},
        {ID_PAPER_SELECT, [](CCommandState& s) { s.stockCount = 1; }, false},
        {ID_PAPER_SELECT, [](CCommandState& s) { s.stockCount = 2; }, true},
        {ID_PAPER_EDIT, [](CCommandState& s) { s.stockBuiltIn = true; }, false},
        {ID_PAPER_EDIT, [](CCommandState& s) { s.stockBuiltIn = false; }, true},
        {ID_PRICE_FORMAT_EDIT, [](CCommandState& s) { s.priceFormatCount = 1; }, false},
        {ID_PRICE_FORMAT_DELETE, [](CCommandState& s) { s.priceFormatCount = 2; }, true},
        {ID_DATABASE_CONNECT, [](CCommandState& s) { s.databaseEngine = true; s.linkKind = 1; }, false},
        {ID_DATABASE_CONNECT, [](CCommandState& s) { s.databaseEngine = true; s.linkKind = 0; }, true},
        {ID_DATABASE_CONNECT, [](CCommandState& s) { s.linkKind = -1; }, false},
        {ID_DATABASE_DISCONNECT, [](CCommandState& s) { s.databaseEngine = true; }, false},
        {ID_DATABASE_DISCONNECT, [](CCommandState& s) { s.databaseEngine = true; s.linkKind = 1; }, true},
        {ID_DATABASE_CHANGE, [](CCommandState& s) { s.databaseEngine = true; s.linkKind = 1; }, false},
        {ID_DATA_STORE_CREATE, [](CCommandState& s) { s.databaseEngine = true; s.hasDataEntrySources = true; }, true},
        {ID_DATA_STORE_CREATE, [](CCommandState& s) { s.databaseEngine = true; s.hasDataEntrySources = true; s.linkKind = 0; }, false},
        {ID_DATA_ENTRY_ORDER, [](CCommandState& s) { s.hasLinkedElements = true; }, true},
        {ID_DATA_TREE, [](CCommandState&) {}, false},
        {ID_PREVIEW_SHEET, [](CCommandState& s) { s.labelsPerPage = 1; }, false},
        {ID_PREVIEW_SHEET, [](CCommandState& s) { s.labelsPerPage = 2; }, true},
        {ID_LOG_OFF, [](CCommandState& s) { s.userTableConfigured = true; }, true},
        {ID_SPELLING, [](CCommandState&) {}, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Each row starts from a default CCommandState and changes only what its lambda sets. The
        // database rows show the rule: Connect needs the engine and linkKind 0, while Disconnect
        // needs the engine and linkKind 1.
        const CCommandInfo* info = FindCommand(c.id);
        ASSERT_NE(info, nullptr);
        ASSERT_NE(info->enabled, nullptr) << c.id;
        CCommandState state;
        c.set(state);
        // The case number is the row's offset in the table, so the third row prints as case 2.
        EXPECT_EQ(info->enabled(state), c.enabled)
            << "command " << c.id << ", case " << (&c - cases);
    }
}

TEST_F(MainFrameTest, ToolButtonsAreCheckedInTheirModes)
{
    struct Case
    {
        int id;
        int mode;
        int elements;
        bool checked;
    };
    // Select is checked in mode 0 only while the sign has an element; each tool is checked only in
    // its own mode, so Box is checked in mode 5 but not in mode 6.
    const Case cases[] = {
        {ID_TOOL_SELECT, 0, 1, true},    {ID_TOOL_SELECT, 0, 0, false}, // nothing to select
        {ID_TOOL_SELECT, 4, 1, false},   {ID_TOOL_MAGNIFIER, 1, 0, true},
        {ID_TOOL_LINE, 3, 0, true},      {ID_TOOL_BOX, 5, 0, true},
        {ID_TOOL_BOX, 6, 0, false},      {ID_TOOL_TEXT, 11, 0, true},
        {ID_TOOL_TEXT_BOX, 13, 0, true}, {ID_TOOL_PICTURE, 15, 0, true},
        {ID_TOOL_ARC_TEXT, 20, 0, true}, {ID_TOOL_TABLE, 22, 0, false},
    };
    for (const Case& c : cases) {
        CCommandState state;
        state.toolMode = c.mode;
        state.elementCount = c.elements;
        EXPECT_EQ(FindCommand(c.id)->checked(state), c.checked)
            << "command " << c.id << " in mode " << c.mode;
    }
}

TEST_F(MainFrameTest, UndoNeedsAHistoryAndSomebodyToCarryItOut)
{
    // Undo needs two things: a history with something in it and a target that handles the command.
    QAction* undo = frame->Action(ID_EDIT_UNDO);
    CElement* element = AddElement(TYPE_BOX);
    TheUndoHistory().Record(UNDO_CHANGED, element);
    frame->UpdateActionsNow();
    // A record exists, but no target handles Undo yet.
    EXPECT_FALSE(undo->isEnabled()) << "no canvas takes Undo yet";

    CTestCanvas* canvas = InstallCanvas();
    canvas->handled = {ID_EDIT_UNDO, ID_EDIT_REDO};
    // Now a target handles Undo, but the history is empty.
    TheUndoHistory().Clear();
    frame->UpdateActionsNow();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(frame->ExecuteCommand(ID_EDIT_UNDO));

    TheUndoHistory().Record(UNDO_CHANGED, element);
    // updateActions only queues a refresh; calling it twice still leaves the actions unchanged
    // until events are processed.
    frame->updateActions();
    frame->updateActions();
    EXPECT_FALSE(undo->isEnabled()) << "the refresh waits for the event loop";
    QCoreApplication::processEvents();
    EXPECT_TRUE(undo->isEnabled());
    // A Changed record can be undone but gives nothing to redo.
    EXPECT_FALSE(frame->Action(ID_EDIT_REDO)->isEnabled());

    // Triggering the action sends the command to the canvas, the target that handles it.
    undo->trigger();
    EXPECT_EQ(canvas->executed, std::vector<int>{ID_EDIT_UNDO});
}

TEST_F(MainFrameTest, CommandsGoToTheFirstTargetThatTakesThem)
{
    CTestCanvas* canvas = InstallCanvas();
    // The canvas claims File > New as well, but the check below shows the frame keeps that
    // command.
    canvas->handled = {ID_TOOL_BOX, ID_FILE_NEW};
    CTestTarget later;
    later.handled = {ID_TOOL_BOX, ID_VIEW_FULL_SIZE};
    // Added after the canvas, so it gets only the commands that the frame and the canvas do not
    // take.
    frame->AddCommandTarget(&later);
    // Import From Zip is nobody's once its link has left the chain.
    auto* zip = frame->findChild<CZipCommands*>();
    ASSERT_NE(zip, nullptr);
    frame->RemoveCommandTarget(zip);

    // Both targets handle the Box tool; only the canvas, which comes first, carries it out.
    EXPECT_TRUE(frame->ExecuteCommand(ID_TOOL_BOX));
    EXPECT_TRUE(frame->ExecuteCommand(ID_VIEW_FULL_SIZE));
    EXPECT_TRUE(frame->ExecuteCommand(ID_FILE_NEW));   // the frame's own
    // With the zip link gone, no target handles Import From Zip, so ExecuteCommand returns false
    // and the action below is disabled.
    EXPECT_FALSE(frame->ExecuteCommand(ID_IMPORT_ZIP)); // nobody's
    EXPECT_EQ(canvas->executed, std::vector<int>{ID_TOOL_BOX});
    EXPECT_EQ(later.executed, std::vector<int>{ID_VIEW_FULL_SIZE});

    frame->UpdateActionsNow();
    EXPECT_FALSE(frame->Action(ID_IMPORT_ZIP)->isEnabled());
    EXPECT_TRUE(frame->Action(ID_VIEW_FULL_SIZE)->isEnabled());
    // The canvas reports this mode through FillCommandState, and the Box tool's checked rule reads
    // it.
    canvas->toolMode = 4;
    frame->UpdateActionsNow();
    EXPECT_TRUE(frame->Action(ID_TOOL_BOX)->isChecked());
    frame->RemoveCommandTarget(&later);
    frame->UpdateActionsNow();
    // Once its only handler leaves the chain, the command is disabled.
    EXPECT_FALSE(frame->Action(ID_VIEW_FULL_SIZE)->isEnabled());
}

TEST_F(MainFrameTest, ToolbarCommandsShowHideAndCheck)
{
    QToolBar* draw = frame->DrawToolBar();
    // One action both toggles the Draw toolbar and shows its visibility as a check mark.
    QAction* toggle = frame->Action(ID_VIEW_DRAW_TOOLBAR);
    frame->UpdateActionsNow();
    EXPECT_TRUE(toggle->isChecked());
    toggle->trigger();
    EXPECT_TRUE(draw->isHidden());
    EXPECT_FALSE(toggle->isChecked());
    toggle->trigger();
    EXPECT_FALSE(draw->isHidden());
    EXPECT_TRUE(toggle->isChecked());
}

TEST_F(MainFrameTest, WebItemTakesTheBrandingTextAndAddress)
{
    QAction* web = frame->Action(ID_WEB_PAGE);
    frame->UpdateActionsNow();
    // Without branding hooks the item shows the built-in menu text and opens the built-in address.
    EXPECT_EQ(web->text(), QStringLiteral("Corvane &Home Page"));
    web->trigger();
    ASSERT_EQ(openedAddresses.size(), 1);
    EXPECT_FALSE(openedAddresses[0].isEmpty()) << "the built-in address";

    FrameHooks().webMenuText = QStringLiteral("&Reseller Site");
    // The trailing space is trimmed before the address is opened, as the next check shows.
    FrameHooks().webAddress = QStringLiteral("https://reseller.example/ ");
    frame->UpdateActionsNow();
    EXPECT_EQ(web->text(), QStringLiteral("&Reseller Site"));
    web->trigger();
    EXPECT_EQ(openedAddresses.value(1), QStringLiteral("https://reseller.example/"));

    // A branding file is not trusted to start programs or open files.
    for (const char* address : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)"}) {
        FrameHooks().webAddress = QString::fromLatin1(address);
        web->trigger();
        // None of these addresses is opened: the count stays at the two earlier ones, and a
        // message says the address cannot be opened.
        EXPECT_EQ(openedAddresses.size(), 2) << address;
        EXPECT_TRUE(messages.LastText().contains("cannot be opened")) << address;
    }
}

// --- the property pane ------------------------------------------------------

TEST_F(MainFrameTest, PaneFollowsTheTypeCode)
{
    ASSERT_NE(frame->PropertyPane(), nullptr);
    // The pane's object name is id followed by its form id; with no element shown the form is 361.
    EXPECT_EQ(frame->PropertyPane()->objectName(), QStringLiteral("id361")) << "at start";

    struct Case
    {
        int typeCode;
        int formId;
    };
    // Box and ellipse share form 370, and an OLE object gets form 361, the same as no element at
    // all.
    const Case cases[] = {{TYPE_LINE, 369},    {TYPE_BOX, 370},     {TYPE_ELLIPSE, 370},
                          {TYPE_TEXT, 371},    {TYPE_PRICE, 375},   {TYPE_PICTURE, 378},
                          {TYPE_BARCODE, 381}, {TYPE_OLE, 361},     {TYPE_SYMBOL, 387},
                          {TYPE_TABLE, 388},   {TYPE_ARC_TEXT, 389}};
    for (const Case& c : cases) {
        CElement* element = AddElement(c.typeCode);
        // The history length before the switch, so the one snapshot the switch adds can be found
        // at this index.
        const int records = TheUndoHistory().GetCount();
        ASSERT_TRUE(frame->SwitchElementView(element)) << c.typeCode;
        EXPECT_EQ(frame->PaneFormId(), c.formId) << c.typeCode;
        EXPECT_EQ(frame->PropertyPane()->objectName(), QStringLiteral("id%1").arg(c.formId));
        EXPECT_EQ(frame->ShownElement(), element);
        // One "changed" snapshot of the element, also for an OLE object.
        ASSERT_EQ(TheUndoHistory().GetCount(), records + 1) << c.typeCode;
        EXPECT_EQ(TheUndoHistory().GetRecord(records).kind, UNDO_CHANGED);
        // The snapshot is tied to the element through its undo identity.
        EXPECT_EQ(TheUndoHistory().GetRecord(records).identity, element->m_undoIdentity);
    }

    const int records = TheUndoHistory().GetCount();
    // Switching to no element succeeds, shows the default form and records no snapshot.
    ASSERT_TRUE(frame->SwitchElementView(nullptr));
    EXPECT_EQ(frame->PropertyPane()->objectName(), QStringLiteral("id361"));
    EXPECT_EQ(frame->ShownElement(), nullptr);
    EXPECT_EQ(TheUndoHistory().GetCount(), records) << "no element, no snapshot";
}

TEST_F(MainFrameTest, SameElementAgainKeepsItsPaneAndGoesToTheFirstPage)
{
    CElement* text = AddElement(TYPE_TEXT);
    // This creator builds a pane with two tabs, so the test can see the pane return to its first
    // page.
    CMainFrame::RegisterPaneCreator(TYPE_TEXT, [](CElement*) {
        auto* pane = new QWidget;
        auto* tabs = new QTabWidget(pane);
        tabs->addTab(new QWidget, QStringLiteral("Text"));
        tabs->addTab(new QWidget, QStringLiteral("Font"));
        return pane;
    });
    ASSERT_TRUE(frame->SwitchElementView(text));
    QWidget* pane = frame->PropertyPane();
    auto* tabs = pane->findChild<QTabWidget*>();
    tabs->setCurrentIndex(1);
    const int records = TheUndoHistory().GetCount();

    // Showing the same element again keeps the pane, goes back to the first tab and records no new
    // snapshot.
    ASSERT_TRUE(frame->SwitchElementView(text));
    EXPECT_EQ(frame->PropertyPane(), pane);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(TheUndoHistory().GetCount(), records);

    // Once the element has left the sign it is forgotten: the same pointer
    // (now another element) gets a new pane.
    TheElementList().Remove(text);
    ASSERT_TRUE(frame->SwitchElementView(text));
    EXPECT_NE(frame->PropertyPane(), pane);
    EXPECT_EQ(TheUndoHistory().GetCount(), records + 1);
    TheElementList().AddTail(text);
}

TEST_F(MainFrameTest, RegisteredPaneGetsTheElementAndAFailedOneLeavesNone)
{
    CElement* given = nullptr;
    // The creator stores the element it is given, which shows that the frame passes the element to
    // be shown.
    CMainFrame::RegisterPaneCreator(TYPE_LINE, [&given](CElement* element) {
        given = element;
        return new QLabel(QStringLiteral("line pane"));
    });
    // A creator that returns null makes SwitchElementView fail, and afterwards neither a pane nor
    // an element is shown.
    CMainFrame::RegisterPaneCreator(TYPE_BOX, [](CElement*) { return nullptr; });

    CElement* line = AddElement(TYPE_LINE);
    ASSERT_TRUE(frame->SwitchElementView(line));
    EXPECT_EQ(given, line);
    EXPECT_NE(qobject_cast<QLabel*>(frame->PropertyPane()), nullptr);

    EXPECT_FALSE(frame->SwitchElementView(AddElement(TYPE_BOX)));
    EXPECT_EQ(frame->PropertyPane(), nullptr);
    EXPECT_EQ(frame->ShownElement(), nullptr);
    // Switching to no element brings back the default pane after the failure.
    EXPECT_TRUE(frame->SwitchElementView(nullptr));
    EXPECT_NE(frame->PropertyPane(), nullptr);
}

TEST_F(MainFrameTest, TallFormWidensTheColumnByAScrollBar)
{
    // Each creator builds a form with a minimum width of 230 and the given height; 5000 is far
    // taller than the 700-high window.
    auto formOf = [](int height) {
        return [height](CElement*) {
            auto* form = new QWidget;
            form->setMinimumSize(230, height);
            return form;
        };
    };
    CMainFrame::RegisterPaneCreator(TYPE_LINE, formOf(100));
    CMainFrame::RegisterPaneCreator(TYPE_BOX, formOf(5000));
    frame->resize(1000, 700);
    frame->show();
    // The window must be shown and its layouts settled before column widths mean anything.
    QCoreApplication::processEvents();
    auto* column = frame->findChild<QScrollArea*>(QStringLiteral("rightColumn"));
    ASSERT_NE(column, nullptr);

    ASSERT_TRUE(frame->SwitchElementView(AddElement(TYPE_LINE)));
    QCoreApplication::processEvents();
    const int shortWidth = column->width();
    ASSERT_TRUE(frame->SwitchElementView(AddElement(TYPE_BOX)));
    QCoreApplication::processEvents();
    EXPECT_EQ(shortWidth, 230);
    // Only the tall form needs a scroll bar, so the column widens by the style's scroll bar width
    // plus 1. If that width is 16, the column goes from 230 to 247.
    EXPECT_EQ(column->width() - shortWidth,
              frame->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, frame.get()) + 1);
}

// --- data entry -------------------------------------------------------------

TEST_F(MainFrameTest, DataEntryHidesTheBarsAndSwitchDockingMovesThePane)
{
    // Hidden before entering data entry, so the check on leaving can show that its visibility is
    // remembered and not simply restored.
    frame->DrawToolBar()->hide();
    frame->ShowDataView(true);
    EXPECT_TRUE(frame->IsDataEntryMode());
    EXPECT_TRUE(frame->MainToolBar()->isHidden());
    EXPECT_TRUE(frame->LayoutToolBar()->isHidden());
    EXPECT_FALSE(frame->DataEntryToolBar()->isHidden());
    QWidget* dataView = frame->DataView();
    ASSERT_NE(dataView, nullptr);
    // At first the data view sits in the right column, in place of the property pane.
    EXPECT_EQ(frame->PropertyPane(), dataView) << "docked in the right column";
    frame->UpdateActionsNow();
    // Data entry disables every top-level menu and refuses ordinary commands such as File > New.
    // Switch Docking stays enabled because data entry needs it.
    for (QAction* menu : frame->menuBar()->actions())
        EXPECT_FALSE(menu->isEnabled()) << menu->text().toStdString();
    EXPECT_FALSE(frame->ExecuteCommand(ID_FILE_NEW));
    EXPECT_TRUE(frame->Action(ID_SWITCH_DOCKING)->isEnabled());

    EXPECT_FALSE(frame->Document().IsModified());
    // Switching sides changes TheSignSettings().dataViewDocking, here from 2 (right) to 3 (lower),
    // and marks the sign changed.
    frame->Action(ID_SWITCH_DOCKING)->trigger();
    EXPECT_TRUE(frame->Document().IsModified()) << "the side is stored with the sign";
    EXPECT_EQ(TheSignSettings().dataViewDocking, 3);
    auto* lowerRow = frame->findChild<QScrollArea*>(QStringLiteral("lowerRow"));
    EXPECT_EQ(lowerRow->widget(), dataView);
    // The right column then holds a CNullView named id365.
    EXPECT_EQ(frame->PropertyPane()->objectName(), QStringLiteral("id365"));
    EXPECT_NE(qobject_cast<CNullView*>(frame->PropertyPane()), nullptr);

    // Calling the slot directly switches back, to 2, the same as the toolbar action does.
    frame->OnSwitchDocking();
    EXPECT_EQ(TheSignSettings().dataViewDocking, 2);
    EXPECT_EQ(frame->PropertyPane(), dataView);

    frame->ShowDataView(false);
    EXPECT_FALSE(frame->IsDataEntryMode());
    EXPECT_FALSE(frame->MainToolBar()->isHidden());
    EXPECT_TRUE(frame->DrawToolBar()->isHidden()) << "hidden before, hidden after";
    EXPECT_TRUE(frame->DataEntryToolBar()->isHidden());
    // Leaving data entry brings back the default form, id361, in the right column.
    EXPECT_EQ(frame->PropertyPane()->objectName(), QStringLiteral("id361"));
    frame->UpdateActionsNow();
    EXPECT_TRUE(frame->menuBar()->actions().first()->isEnabled());
}

TEST_F(MainFrameTest, SignSavedAtTheLowerSideOpensDataEntryThere)
{
    // The side stored in the sign settings decides where data entry opens, here the lower row.
    TheSignSettings().dataViewDocking = 3;
    frame->ShowDataView(true);
    auto* lowerRow = frame->findChild<QScrollArea*>(QStringLiteral("lowerRow"));
    EXPECT_EQ(lowerRow->widget(), frame->DataView());
    EXPECT_NE(qobject_cast<CNullView*>(frame->PropertyPane()), nullptr);
    frame->ShowDataView(false);
    // After data entry ends, the lower row keeps a CNullView named id365.
    EXPECT_EQ(lowerRow->widget()->objectName(), QStringLiteral("id365"));
    EXPECT_NE(qobject_cast<CNullView*>(lowerRow->widget()), nullptr);
}

// --- the sign and its files ------------------------------------------------

TEST_F(MainFrameTest, OpeningASignSetsTheTitle)
{
    // A new sign is titled Untitled until it has a file.
    EXPECT_EQ(frame->windowTitle(), Title(QStringLiteral("Untitled")));
    const QString path = WriteSign(QStringLiteral("sale.sgn"));
    ASSERT_TRUE(frame->OpenSign(path));
    EXPECT_EQ(frame->windowTitle(), Title(QStringLiteral("sale")));
    EXPECT_EQ(frame->Document().GetPathName(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(frame->Document().m_title, QStringLiteral("Sample"));
    // A sign that opens successfully goes to the top of the recent files, stored as an absolute
    // path.
    EXPECT_EQ(frame->RecentFiles().value(0), QFileInfo(path).absoluteFilePath());

    // A sign that cannot be read leaves a new one, after a message.
    EXPECT_FALSE(frame->OpenSign(home.FilePath(QStringLiteral("missing.sgn"))));
    EXPECT_EQ(messages.Count(), 1);
    EXPECT_EQ(frame->windowTitle(), Title(QStringLiteral("Untitled")));
    EXPECT_TRUE(frame->Document().GetPathName().isEmpty());
}

TEST_F(MainFrameTest, DroppedSignIsOpened)
{
    const QString path = WriteSign(QStringLiteral("dropped.sgn"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // The drag must be accepted on entry before the drop is delivered.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(frame->Document().GetPathName(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(frame->windowTitle(), Title(QStringLiteral("dropped")));
}

TEST_F(MainFrameTest, ModifiedSignAsksBeforeItIsReplaced)
{
    const QString path = WriteSign(QStringLiteral("keep.sgn"));
    ASSERT_TRUE(frame->OpenSign(path));
    frame->Document().SetModifiedFlag(true);

    // Each queued answer is given to the next question; Cancel keeps the open sign.
    messages.QueueAnswer(IDCANCEL);
    frame->Action(ID_FILE_NEW)->trigger();
    EXPECT_EQ(messages.Count(), 1);
    EXPECT_EQ(frame->Document().GetPathName(), QFileInfo(path).absoluteFilePath());

    // No discards the changes and starts a new, unchanged sign.
    messages.QueueAnswer(IDNO);
    frame->Action(ID_FILE_NEW)->trigger();
    EXPECT_TRUE(frame->Document().GetPathName().isEmpty());
    EXPECT_FALSE(frame->Document().IsModified());

    // Yes saves an untitled sign through Save As; cancelling that keeps it.
    frame->Document().SetModifiedFlag(true);
    messages.QueueAnswer(IDYES);
    chosenPath.clear();
    // Yes on an untitled sign opens Save As; an empty chosenPath cancels it, so SaveModified
    // returns false and the sign stays changed.
    EXPECT_FALSE(frame->SaveModified());
    EXPECT_EQ(choices.size(), 1u);
    EXPECT_TRUE(frame->Document().IsModified());
}

TEST_F(MainFrameTest, SaveAsWritesTheChosenFileAndOpenReadsIt)
{
    frame->Document().m_title = QStringLiteral("Spring offer");
    // Save As adds the .sgn extension when none is given, so offer is written as offer.sgn.
    chosenPath = home.FilePath(QStringLiteral("offer")); // no extension typed
    frame->Action(ID_FILE_SAVE_AS)->trigger();
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_TRUE(choices[0].save);
    const QString saved = home.FilePath(QStringLiteral("offer.sgn"));
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_EQ(frame->windowTitle(), Title(QStringLiteral("offer")));

    frame->Action(ID_FILE_NEW)->trigger();
    EXPECT_TRUE(frame->Document().m_title.isEmpty());
    chosenPath = saved;
    frame->Action(ID_FILE_OPEN)->trigger();
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_FALSE(choices[1].save);
    EXPECT_EQ(frame->Document().m_title, QStringLiteral("Spring offer"));

    // Save writes to the sign's own file without asking.
    frame->Document().m_title = QStringLiteral("Summer offer");
    // Save reuses the sign's own path, so no new choice is recorded.
    frame->Action(ID_FILE_SAVE)->trigger();
    EXPECT_EQ(choices.size(), 2u);
    CSignData reread;
    ASSERT_TRUE(reread.OnOpenDocument(saved));
    EXPECT_EQ(reread.m_title, QStringLiteral("Summer offer"));
}

// File > Open shows the signs of the folder with each column whole: the
// names, sizes, types and dates.
TEST_F(MainFrameTest, OpenBoxShowsItsColumnsWhole)
{
    // The long name makes the name column wider than a default column would be.
    for (const char* name : {"Shelf edge label for the bakery counter, winter.sgn", "a.sgn"})
        WriteSign(QString::fromLatin1(name));
    // Without chooseFile the real Open box appears, listing the folder given by the signFolder
    // hook.
    FrameHooks().chooseFile = nullptr;
    FrameHooks().signFolder = [this] { return home.Path(); };
    frame->show();
    const CFreshFileBoxColumns fresh;
    QStringList cut;
    bool listed = false;
    bool sideBySide = false;
    // The callback runs once the Open box is showing and must close it, so the trigger call below
    // can return.
    CAnswer<CSignSelect> answer([&](CSignSelect* box) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
        QTreeView* details = FileBoxDetails(*box);
        ASSERT_NE(details, nullptr);
        EXPECT_FALSE(details->isHidden());
        // Waits up to 5000 ms for both signs to be listed.
        listed = QTest::qWaitFor(
            [&] { return details->model()->rowCount(details->rootIndex()) >= 2; }, 5000);
        // The columns follow the list as it fills.
        (void)QTest::qWaitFor([&] { return CutColumnTexts(*details).isEmpty(); }, 2000);
        cut = CutColumnTexts(*details);
        sideBySide = QTest::qWaitFor([&] { return ColumnsSideBySide(*box, *details); }, 2000);
        // Closing the box lets the trigger below return.
        box->reject();
    });
    frame->Action(ID_FILE_OPEN)->trigger();
    ASSERT_TRUE(answer.Answered());
    EXPECT_TRUE(listed);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
    EXPECT_TRUE(sideBySide);
}

TEST_F(MainFrameTest, RecentFilesKeepFourNewestFirstAndLiveInTheProfile)
{
    QStringList paths;
    // Five signs are opened in order, while the list keeps only four.
    for (const char* name : {"a.sgn", "b.sgn", "c.sgn", "d.sgn", "e.sgn"})
        paths << QFileInfo(WriteSign(QString::fromLatin1(name))).absoluteFilePath();
    for (const QString& path : paths)
        ASSERT_TRUE(frame->OpenSign(path));
    ASSERT_TRUE(frame->OpenSign(paths[2])); // again: moves to the top
    // Reopening c moves it to the top, so the list is c, e, d, b and a has dropped out.
    const QStringList expected = {paths[2], paths[4], paths[3], paths[1]};
    EXPECT_EQ(frame->RecentFiles(), expected);
    // The second recent entry, e.sgn, sits behind ID_FILE_MRU_FIRST + 1.
    EXPECT_TRUE(frame->Action(ID_FILE_MRU_FIRST + 1)->text().contains(QStringLiteral("e.sgn")));

    frame.reset();
    // A new frame reads the list back from the profile.
    frame = std::make_unique<CMainFrame>();
    EXPECT_EQ(frame->RecentFiles(), expected);

    // A recent file that has gone is asked for; abandoned, it leaves the list.
    QFile::remove(paths[4]);
    frame->UpdateActionsNow();
    CAnswer<CMissingFileDlg> abandon([](CMissingFileDlg* box) { box->reject(); });
    // The removed e.sgn brings up the missing-file box; rejecting it drops e from the list.
    frame->Action(ID_FILE_MRU_FIRST + 1)->trigger();
    EXPECT_TRUE(abandon.Answered());
    EXPECT_EQ(frame->RecentFiles(), (QStringList{paths[2], paths[3], paths[1]}));
    frame->UpdateActionsNow();
    // With three entries, the last recent-file action is hidden and disabled.
    EXPECT_FALSE(frame->Action(ID_FILE_MRU_LAST)->isVisible());
    EXPECT_FALSE(frame->Action(ID_FILE_MRU_LAST)->isEnabled());

    // The list goes to the profile in one write, not one a line.
    const int written = CProfileSession::FilesWritten();
    frame->AddToRecentFiles(paths[0]);
    EXPECT_EQ(CProfileSession::FilesWritten() - written, 1);
    frame.reset();
    frame = std::make_unique<CMainFrame>();
    // a goes to the top and the list is trimmed back to four entries.
    EXPECT_EQ(frame->RecentFiles(), (QStringList{paths[0], paths[2], paths[3], paths[1]}));
}

TEST_F(MainFrameTest, TextExportSuggestsTheSignsNameAndRemembersTheFolder)
{
    const QString path = WriteSign(QStringLiteral("shelf.sgn"));
    ASSERT_TRUE(frame->OpenSign(path));
    ASSERT_TRUE(QDir(home.Path()).mkdir(QStringLiteral("exports")));
    chosenPath = home.FilePath(QStringLiteral("exports/shelf.txt"));
    frame->Action(ID_EXPORT_TEXT)->trigger();
    ASSERT_EQ(choices.size(), 1u);
    // The suggested name is the sign's base name with the .txt extension.
    EXPECT_EQ(QFileInfo(choices[0].suggested).fileName(), QStringLiteral("shelf.txt"));
    EXPECT_TRUE(choices[0].filter.contains(QStringLiteral("(*.txt)")));
    QFile text(chosenPath);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // The export starts with the literal text <template>.
    EXPECT_TRUE(text.readAll().startsWith("<template>"));

    // The next export starts where the last one went.
    frame->Action(ID_EXPORT_TEXT)->trigger();
    ASSERT_EQ(choices.size(), 2u);
    // The second export suggests the full path of the first.
    EXPECT_EQ(choices[1].suggested, chosenPath);
}

// --- status bar -------------------------------------------------------------

TEST_F(MainFrameTest, StatusPanesShowPositionAndZoom)
{
    // The status labels are found by their object names.
    auto* position = frame->findChild<QLabel*>(QStringLiteral("id32878"));
    auto* zoom = frame->findChild<QLabel*>(QStringLiteral("id32882"));
    ASSERT_NE(position, nullptr);
    ASSERT_NE(zoom, nullptr);

    frame->SetStatusPosition(1055, -20);
    // In display unit 0, 1055 is shown as 105.5 and -20 as -2.0: divided by 10, one decimal.
    EXPECT_EQ(position->text(), QStringLiteral("105.5,-2.0"));
    App().general.displayUnits = 1;
    frame->SetStatusPosition(1050, 254);
    // In display unit 1, 1050/254 gives 4.13 and 254/254 gives 1.00, with two decimals.
    EXPECT_EQ(position->text(), QStringLiteral("4.13,1.00"));
    frame->SetStatusZoom(250);
    // Zoom is shown as the number followed by a percent sign.
    EXPECT_EQ(zoom->text(), QStringLiteral("250%"));
}

} // namespace

#include "MainFrameTest.moc"
