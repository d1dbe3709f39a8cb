/*
 * Builds and runs the print front end's main window around one CBrowseView. The central widget is
 * a vertical splitter: its first place holds a horizontal splitter with the browser and an empty
 * pane, and its second holds another empty pane. When the browser opens its print station,
 * ShowDataView puts the data-entry pane into one of these empty places, and RecalcPaneSizes
 * divides the space. Every command is a QAction kept in m_actions by its id and created before the
 * menus and toolbars that fetch it by id. UpdateActions resets enabled and checked states after
 * each command runs and whenever the view signals a change.
 */
#include "PrintFrame.h"

#include "BrowseInfoPane.h"
#include "BrowseView.h"
#include "Commands.h"
#include "DataCtrl.h"
#include "DataView.h"
#include "DesignView.h"
#include "ElementList.h"
#include "FileName.h"
#include "AltLetters.h"
#include "KeyboardReturn.h"
#include "MainFrame.h"
#include "Messages.h"
#include "NullView.h"
#include "Paper.h"
#include "Preferences.h"
#include "PrintAbortDlg.h"
#include "PrintSetupDlg.h"
#include "PrintSignDlg.h"
#include "PrintStationWnd.h"
#include "ProgramIcon.h"
#include "Printer.h"
#include "ProfileSession.h"
#include "ReadingHooks.h"
#include "RegularFile.h"
#include "ResourceIds.h"
#include "SignApp.h"
#include "SpellCommands.h"
#include "Strings.h"
#include "UserList.h"
#include "WindowInUse.h"
#include "ZipCommands.h"
#include "ui/PreferencesSheet.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the compiled-in icon resources are
// registered from this plain global function.
static void InitIcons()
{
    Q_INIT_RESOURCE(icons);
}

namespace {

// Where the front end keeps the printer chosen in its Print Setup.
const QString kSettingsSection = QStringLiteral("Settings");
// Profile section and key of the printer chosen in Print Setup: OnPrintSetup writes them, and
// KeepPrinterOfLastRun reads them at start.
const QString kPrinterKey = QStringLiteral("Printer");

} // namespace

// The order matters here. The view exists before CreateActions, whose lambdas hold it. The signal
// connections and hooks are made before InitialUpdate, so the status and state signals the view
// sends while selecting its start folder already reach the frame.
CPrintFrame::CPrintFrame(QWidget* parent) : QMainWindow(parent)
{
    InitIcons();
    setObjectName(QStringLiteral("mainFrame"));
    setWindowIcon(ProgramIcon(CSignApp::Program::PrintFrontEnd));
    setWindowTitle(CSignApp::GetProgramTitle());

    m_rows = new QSplitter(Qt::Vertical, this);
    m_columns = new QSplitter(Qt::Horizontal, m_rows);
    m_view = new CBrowseView(m_document, m_columns);
    // The browser at the top left; the places of the data-entry pane beside
    // it and below it are empty while it browses.
    m_columns->addWidget(m_view);
    m_columns->addWidget(new CNullView);
    m_rows->addWidget(m_columns);
    m_rows->addWidget(new CNullView);
    setCentralWidget(m_rows);
    // Print-to-file names asked for by the view go through ChooseFile, so a bare suggested name
    // lands beside the sign or in the browsed folder.
    m_view->choosePrintFile = [this](const QString& suggested) {
        return ChooseFile(true, LoadStringId(IDS_PRINT_TO_FILE),
                          tr("PDF Files (*.pdf);;All Files (*)"), suggested);
    };

    CreateActions();
    CreateMenus();
    CreateToolBars();
    CreateStatusBar();
    InstallPrintHooks();
    // Pictures, stocks and databases that moved are asked for; a long open
    // shows its progress.
    InstallReadingHooks(this);
    // The keyboard comes back to where it was when a box closes.
    new CKeyboardReturn(this);
    new CAltLetters(this);

    connect(m_view, &CBrowseView::statusMessage, this, [this](const QString& text) {
        if (text.isEmpty())
            statusBar()->clearMessage();
        else
            statusBar()->showMessage(text);
        ShowStatusNames();
    });
    connect(m_view, &CBrowseView::dataEntryChanged, this, &CPrintFrame::ShowDataView);
    connect(m_view, &CBrowseView::stateChanged, this, &CPrintFrame::UpdateActions);
    connect(m_view, &CBrowseView::dataViewFilled, this, &CPrintFrame::RecalcPaneSizes);
    connect(m_view, &CBrowseView::signPrinted, this, &CPrintFrame::AddToRecentFiles);
    LoadRecentFiles();
    KeepPrinterOfLastRun();
    resize(1024, 720);
    m_view->InitialUpdate();
    ShowStatusNames();
    UpdateActions();
}

CPrintFrame::~CPrintFrame()
{
    // The reading hooks are removed first, then an open print station is closed before the windows
    // this frame keeps are disposed of.
    RemoveReadingHooks(this);
    if (m_view->IsStationOpen())
        m_view->ClosePrintStation();
    DeleteWindowsKeptBy(this);
}

// The application creates this frame and opens signs through this template; a new sign is a no-op
// in the print front end.
CSignApp::FrameTemplate CPrintFrame::Template()
{
    CSignApp::FrameTemplate t;
    t.create = []() -> QWidget* { return new CPrintFrame; };
    t.openSign = [](QWidget* frame, const QString& path) {
        return static_cast<CPrintFrame*>(frame)->OpenSign(path);
    };
    t.newSign = [](QWidget*) {};
    return t;
}

// TRUE only when selecting the path actually loaded that sign into the document. A folder path, or
// a file that did not load, selects nothing or something else and gives FALSE.
BOOL CPrintFrame::OpenSign(const QString& path)
{
    if (!m_view->SelectPath(path))
        return FALSE;
    return m_document.GetPathName() == QFileInfo(path).absoluteFilePath();
}

// --- commands ---------------------------------------------------------------

QAction* CPrintFrame::MakeAction(int id, const QString& text, const QString& tip,
                                 std::function<void()> run, bool checkable)
{
    // Actions are named "cmd_<id>" and owned by the frame; a second action with the same id
    // replaces the first in m_actions.
    auto* action = new QAction(text, this);
    action->setObjectName(QStringLiteral("cmd_%1").arg(id));
    if (!tip.isEmpty()) {
        action->setToolTip(tip);
        action->setStatusTip(tip);
    }
    action->setCheckable(checkable);
    // After every command, the states of all commands are recomputed, since most of them depend on
    // what the command changed.
    connect(action, &QAction::triggered, this, [this, run = std::move(run)] {
        run();
        UpdateActions();
    });
    m_actions[id] = action;
    return action;
}

QAction* CPrintFrame::Action(int id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

bool CPrintFrame::ExecuteCommand(int id)
{
    // States are refreshed first, so a command is run only if it is enabled in the current state;
    // an unknown id or a disabled command returns false.
    UpdateActions();
    QAction* action = Action(id);
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}

void CPrintFrame::CreateActions()
{
    CBrowseView* v = m_view;
    auto icon = [](const char* name) {
        return QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(name)));
    };
    QStyle* s = style();

    MakeAction(ID_FILE_PRINT, tr("&Print..."), tr("Print the sign"), [v] {
        v->OnPrint();
    })->setIcon(icon("print"));
    Action(ID_FILE_PRINT)->setShortcut(QKeySequence::Print);
    MakeAction(ID_FILE_PRINT_SETUP, tr("P&rint Setup..."),
               tr("Change the printer and printing options"), [this] { OnPrintSetup(); });
    MakeAction(ID_IMPORT_ZIP, tr("&Import From Zip..."), tr("Import a sign from a zip file"),
               [this] { OnImportZip(); })
        ->setIcon(icon("importzip"));
    MakeAction(ID_LOG_OFF, tr("Log O&ff..."), tr("Log off and on as another user"),
               [this] { OnLogOff(); });
    MakeAction(ID_APP_EXIT, tr("E&xit"), tr("Quit the program"), [this] { close(); });

    MakeAction(
        ID_VIEW_TOOLBAR, tr("&Toolbar"), tr("Show or hide the toolbar"),
        [this] {
            // The Toolbar command toggles whichever bar belongs to the current mode. isVisibleTo
            // rather than isVisible makes the toggle work on the state the bar will have once the
            // window is shown.
            QToolBar* bar = m_dataEntryMode ? m_stationBar : m_browseBar;
            bar->setVisible(!bar->isVisibleTo(this));
        },
        true);
    MakeAction(
        ID_VIEW_STATUS_BAR, tr("&Status Bar"), tr("Show or hide the status bar"),
        [this] { statusBar()->setVisible(!statusBar()->isVisibleTo(this)); }, true);
    MakeAction(
        ID_VIEW_LARGE_ICONS, tr("Lar&ge Icons"), tr("Show the files as large icons"),
        [v] { v->SetListStyle(CBrowseView::STYLE_LARGE_ICONS); }, true)
        ->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    MakeAction(
        ID_VIEW_SMALL_ICONS, tr("S&mall Icons"), tr("Show the files as small icons"),
        [v] { v->SetListStyle(CBrowseView::STYLE_SMALL_ICONS); }, true)
        ->setIcon(s->standardIcon(QStyle::SP_FileDialogInfoView));
    MakeAction(
        ID_VIEW_LIST, tr("&List"), tr("Show the files as a list"),
        [v] { v->SetListStyle(CBrowseView::STYLE_LIST); }, true)
        ->setIcon(s->standardIcon(QStyle::SP_FileDialogListView));
    MakeAction(
        ID_VIEW_DETAILS, tr("&Details"), tr("Show the files with their details"),
        [v] { v->SetListStyle(CBrowseView::STYLE_DETAILS); }, true)
        ->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    MakeAction(
        ID_ALL_FILES, tr("&All Files"), tr("Show every file of the folder"),
        [v] { v->SetAllFiles(true); }, true);
    MakeAction(
        ID_SIGNS_ONLY, tr("Signs &Only"), tr("Show only the signs of the folder"),
        [v] { v->SetAllFiles(false); }, true);
    MakeAction(
        ID_EXPLORER, tr("&Explorer"), tr("Show or hide the folder tree"),
        [v] { v->ShowTree(!v->IsTreeShown()); }, true);
    MakeAction(
        ID_VIEW_SHADOW, tr("S&hadow"), tr("Show the sign's shadow"),
        [v] {
            // The shadow setting is one static flag shared by every design view; the previews are
            // redrawn to follow it.
            CDesignView::s_showShadow = !CDesignView::s_showShadow;
            v->RefreshPreviews();
        },
        true);

    MakeAction(ID_FIND, tr("&Find..."), tr("Find signs"), [v] {
        v->OnFind();
    })->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    // The standard icon set just above is replaced by the magnifier picture.
    Action(ID_FIND)->setIcon(icon("magnifier"));
    MakeAction(ID_SIGN_FOLDER, tr("Tabrel Folder"), tr("Go to the Tabrel folder."), [v] {
        v->OnSignFolder();
    })->setIcon(s->standardIcon(QStyle::SP_DirHomeIcon));
    MakeAction(ID_UP_ONE_LEVEL, tr("Up One Level"), tr("Up One Level"), [v] {
        v->OnUpOneLevel();
    })->setIcon(s->standardIcon(QStyle::SP_FileDialogToParent));
    MakeAction(ID_PREF_SPELLING, tr("&Spelling..."), tr("Change the spelling options"),
               [this] { SpellingPreferencesSheet(this); });
    MakeAction(ID_HELP, tr("&Help"), tr("Help"), [] {
        CSignApp::WinHelp();
    })->setIcon(icon("help"));

    // The print station's commands.
    MakeAction(
        ID_PREVIEW_SINGLE, tr("Single Sign"), tr("Show one sign"),
        [v] {
            // The preview choice is stored in the sign settings as well, so it applies even when
            // no station is open yet.
            TheSignSettings().sheetPreview = 0;
            if (CPrintStationWnd* station = v->Station())
                station->SetSheetView(false);
        },
        true)
        ->setIcon(icon("single"));
    MakeAction(
        ID_PREVIEW_SHEET, tr("Whole Sheet"), tr("Show the whole sheet"),
        [v] {
            TheSignSettings().sheetPreview = 1;
            if (CPrintStationWnd* station = v->Station())
                station->SetSheetView(true);
        },
        true)
        ->setIcon(icon("sheet"));
    MakeAction(ID_SWITCH_DOCKING, tr("Switch Docking"), tr("Move the data entry to the other side"),
               [this] { OnSwitchDocking(); })
        ->setIcon(icon("docking"));
    MakeAction(ID_SPELLING, tr("Spelling Check"), tr("Check the spelling of the data"), [this] {
        OnSpellingCheck();
    })->setIcon(icon("spelling"));
    // Getting Started's "Open an Existing Sign Design": the open box, and
    // the sign chosen shown in the browser.
    MakeAction(ID_FILE_OPEN, tr("&Open..."), tr("Open a sign"), [this] { OnFileOpen(); });
    // One action per recent-file slot, from ID_FILE_MRU_FIRST to ID_FILE_MRU_LAST. The captured
    // index is checked against the list at run time, because the list may be shorter than the
    // number of slots.
    for (int i = 0; ID_FILE_MRU_FIRST + i <= ID_FILE_MRU_LAST; ++i) {
        MakeAction(ID_FILE_MRU_FIRST + i, tr("Recent File"), QString(), [this, i] {
            // The sign is shown in the browser, not opened for design.
            if (i < m_recentFiles.size())
                m_view->SelectPath(m_recentFiles[i]);
        });
    }
    MakeAction(ID_RECORD_PRINT_ALL, tr("Print All"), tr("Print one sign for every record"), [v] {
        v->OnPrintAllRecords();
    })->setIcon(icon("database"));
    // Cancel closes the print station; the view's dataEntryChanged signal then brings the frame
    // back to browsing.
    MakeAction(ID_DATA_CANCEL, tr("Cancel"), tr("Leave data entry"), [v] {
        v->ClosePrintStation();
    })->setIcon(s->standardIcon(QStyle::SP_DialogCancelButton));
}

void CPrintFrame::CreateMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(Action(ID_FILE_PRINT));
    file->addAction(Action(ID_FILE_PRINT_SETUP));
    file->addSeparator();
    file->addAction(Action(ID_IMPORT_ZIP));
    file->addSeparator();
    for (int id = ID_FILE_MRU_FIRST; id <= ID_FILE_MRU_LAST; ++id)
        file->addAction(Action(id));
    file->addSeparator();
    file->addAction(Action(ID_LOG_OFF));
    file->addAction(Action(ID_APP_EXIT));
    QMenu* view = menuBar()->addMenu(tr("&View"));
    view->addAction(Action(ID_VIEW_TOOLBAR));
    view->addAction(Action(ID_VIEW_STATUS_BAR));
    view->addSeparator();
    for (int id : {ID_VIEW_LARGE_ICONS, ID_VIEW_SMALL_ICONS, ID_VIEW_LIST, ID_VIEW_DETAILS})
        view->addAction(Action(id));
    view->addSeparator();
    view->addAction(Action(ID_ALL_FILES));
    view->addAction(Action(ID_SIGNS_ONLY));
    view->addSeparator();
    view->addAction(Action(ID_EXPLORER));
    view->addAction(Action(ID_VIEW_SHADOW));
    QMenu* tools = menuBar()->addMenu(tr("&Tools"));
    tools->addAction(Action(ID_FIND));
    tools->addAction(Action(ID_PREF_SPELLING));
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->addAction(Action(ID_HELP));
}

void CPrintFrame::CreateToolBars()
{
    // An id of 0 in the list stands for a separator.
    auto make = [this](const QString& title, const QString& name, std::initializer_list<int> ids) {
        QToolBar* bar = addToolBar(title);
        bar->setObjectName(name);
        bar->setIconSize(QSize(20, 20));
        for (int id : ids) {
            if (id == 0)
                bar->addSeparator();
            else
                bar->addAction(Action(id));
        }
        return bar;
    };
    m_browseBar =
        make(tr("Browse"), QStringLiteral("browseToolBar"),
             {ID_UP_ONE_LEVEL, 0, ID_SIGN_FOLDER, 0, ID_FIND, 0, ID_VIEW_LARGE_ICONS,
              ID_VIEW_SMALL_ICONS, ID_VIEW_LIST, ID_VIEW_DETAILS, 0, ID_IMPORT_ZIP, 0, ID_HELP});
    m_stationBar = make(tr("Print Station"), QStringLiteral("stationToolBar"),
                        {ID_PREVIEW_SINGLE, ID_PREVIEW_SHEET, ID_SWITCH_DOCKING, 0, ID_SPELLING, 0,
                         ID_RECORD_PRINT_ALL, ID_DATA_CANCEL});
    // The station bar stays hidden until ShowDataView swaps it in for the browse bar.
    m_stationBar->hide();
}

void CPrintFrame::CreateStatusBar()
{
    // Permanent panes sit at the right of the status bar and are not overwritten by status
    // messages. Only the printer and stock panes are kept for later updates.
    auto pane = [this](int id, int width) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("id%1").arg(id));
        label->setMinimumWidth(width);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        statusBar()->addPermanentWidget(label);
        return label;
    };
    m_printerPane = pane(ID_STATUS_PRINTER, 200);
    m_stockPane = pane(ID_STATUS_STOCK, 200);
    m_stockPane->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pane(ID_STATUS_3, 80);
    pane(ID_STATUS_4, 40);
}

void CPrintFrame::SetStatusPrinter(const QString& text)
{
    m_printerPane->setText(text);
}

void CPrintFrame::SetStatusStock(const QString& text)
{
    m_stockPane->setText(text);
}

void CPrintFrame::ShowStatusNames()
{
    CPrinter& printer = ThePrinter();
    // The printer is made sure to exist before its name is read for the pane.
    printer.EnsurePrinter();
    SetStatusPrinter(printer.ApplicationPrinterName());
    SetStatusStock(ThePaper().GetPaperName());
}

void CPrintFrame::UpdateActions()
{
    const CBrowseView* v = m_view;
    const bool station = v->IsStationOpen();
    const bool tree = v->IsTreeShown();
    const int style = v->ViewModeWord() & CBrowseView::STYLE_MASK;
    const bool all = (v->ViewModeWord() & CBrowseView::VIEW_ALL_FILES) != 0;
    const bool signLoaded = !m_document.GetPathName().isEmpty();
    // checked of -1 leaves the check mark alone; 0 and 1 set it.
    auto set = [this](int id, bool enabled, int checked = -1) {
        if (QAction* action = Action(id)) {
            action->setEnabled(enabled);
            if (checked >= 0)
                action->setChecked(checked != 0);
        }
    };
    set(ID_FILE_PRINT, signLoaded && !station);
    set(ID_FILE_PRINT_SETUP, true);
    set(ID_FILE_OPEN, !station);
    set(ID_IMPORT_ZIP, !station);
    set(ID_LOG_OFF, CUserList::Current().IsLogOnEnabled() != 0);
    // The bars as they show once the window does (before it is first shown
    // too).
    set(ID_VIEW_TOOLBAR, true, (station ? m_stationBar : m_browseBar)->isVisibleTo(this));
    set(ID_VIEW_STATUS_BAR, true, statusBar()->isVisibleTo(this));
    set(ID_VIEW_LARGE_ICONS, !station, style == CBrowseView::STYLE_LARGE_ICONS);
    set(ID_VIEW_SMALL_ICONS, !station, style == CBrowseView::STYLE_SMALL_ICONS);
    set(ID_VIEW_LIST, !station, style == CBrowseView::STYLE_LIST);
    set(ID_VIEW_DETAILS, !station, style == CBrowseView::STYLE_DETAILS);
    set(ID_ALL_FILES, !station, all);
    set(ID_SIGNS_ONLY, !station, !all);
    set(ID_EXPLORER, !station, tree);
    set(ID_VIEW_SHADOW, true, CDesignView::s_showShadow);
    set(ID_FIND, tree && !station);
    set(ID_SIGN_FOLDER, tree && !station);
    set(ID_UP_ONE_LEVEL, v->CanGoUp() && !station);
    set(ID_PREF_SPELLING, !station);
    set(ID_HELP, true);
    set(ID_PREVIEW_SINGLE, station, station && !v->Station()->IsSheetView());
    const CPaperStock* stock = ThePaper().Current();
    // Whole Sheet is offered only for stock with more than one sign per sheet; e.g. 2 columns by 3
    // rows gives 6 and enables it, while 1 by 1 leaves it disabled.
    const bool sheet = stock && stock->columns * stock->rows > 1;
    set(ID_PREVIEW_SHEET, station && sheet, station && v->Station()->IsSheetView());
    set(ID_SWITCH_DOCKING, station && m_dataView);
    set(ID_SPELLING, station && v->DataView());
    set(ID_RECORD_PRINT_ALL, v->CanPrintAllRecords());
    set(ID_DATA_CANCEL, station);
    // A recent-file slot is enabled only while browsing and only when it holds an entry.
    for (int i = 0; ID_FILE_MRU_FIRST + i <= ID_FILE_MRU_LAST; ++i)
        set(ID_FILE_MRU_FIRST + i, !station && i < m_recentFiles.size());
}

// --- recent files -----------------------------------------------------------

void CPrintFrame::LoadRecentFiles()
{
    m_recentFiles = LoadRecentFileList();
    UpdateRecentFileActions();
}

void CPrintFrame::AddToRecentFiles(const QString& path)
{
    // The sign printed again is already first: the list and the profile
    // stay as they are.
    if (path.isEmpty() || !PutFirstInRecentFileList(m_recentFiles, path))
        return;
    // While the station is open, saving the list is deferred; ShowDataView saves it when data
    // entry ends.
    m_recentFilesUnsaved = true;
    if (!m_view->IsStationOpen())
        SaveRecentFiles();
    UpdateRecentFileActions();
    UpdateActions();
}

void CPrintFrame::SaveRecentFiles()
{
    // Writes the list only when it changed since the last save, then clears the flag.
    if (!m_recentFilesUnsaved)
        return;
    m_recentFilesUnsaved = false;
    SaveRecentFileList(m_recentFiles);
}

void CPrintFrame::UpdateRecentFileActions()
{
    // Puts the list's names on the recent-file actions, measured with the frame's font.
    ShowRecentFileList(
        m_recentFiles, [this](int id) { return Action(id); }, QFontMetrics(font()), false);
}

// --- data entry -------------------------------------------------------------

void CPrintFrame::ShowDataView(bool on)
{
    // Repeating the current mode does nothing, so the bars and panes are never swapped twice.
    if (on == m_dataEntryMode)
        return;
    const QList<QAction*> menus = menuBar()->actions();
    if (on) {
        // Entering data entry disables the menus and swaps the browse bar for the station bar. The
        // browse bar's visibility is remembered so that leaving restores it as the user had it.
        EnableMenus(menuBar(), menus, false);
        m_browseBarWasVisible = m_browseBar->isVisibleTo(this);
        m_browseBar->hide();
        m_stationBar->show();
        const CFrameHooks& hooks = FrameHooks();
        // A hook may supply the data-entry pane. If that pane is not a CDataView, the view gets
        // null and the station's print bar stands alone.
        m_dataView = hooks.createDataView ? hooks.createDataView() : new CDataView;
        m_view->SetDataView(qobject_cast<CDataView*>(m_dataView));
        if (m_dataView) {
            // Docked below, the browser's column keeps its empty pane.
            if (TheSignSettings().dataViewDocking == 3)
                delete ReplacePane(m_rows, m_dataView);
            else
                delete ReplacePane(m_columns, m_dataView);
            m_dataView->show();
        }
        m_dataEntryMode = true;
    } else {
        EnableMenus(menuBar(), menus, true);
        m_stationBar->hide();
        if (m_browseBarWasVisible)
            m_browseBar->show();
        m_view->SetDataView(nullptr);
        if (m_dataView)
            ReplacePane(PaneSplitter(m_dataView), new CNullView);
        DisposeOfWindow(m_dataView, this);
        m_dataView = nullptr;
        m_dataEntryMode = false;
        SaveRecentFiles();
    }
    RecalcPaneSizes();
    UpdateActions();
}

QSplitter* CPrintFrame::PaneSplitter(QWidget* pane) const
{
    // A pane belongs to the rows splitter when its parent is the rows splitter; otherwise it is
    // taken to be in the columns.
    return pane->parentWidget() == m_rows ? m_rows : m_columns;
}

QWidget* CPrintFrame::ReplacePane(QSplitter* splitter, QWidget* pane)
{
    // The second place of either splitter: (0, 1) of the columns, (1, 0) of
    // the rows. The pane taken out is the caller's.
    return splitter->replaceWidget(1, pane);
}

void CPrintFrame::OnSwitchDocking()
{
    int& side = TheSignSettings().dataViewDocking;
    // The side toggles between 2 (beside) and 3 (below); any other stored value becomes 2.
    side = side == 2 ? 3 : 2;
    if (m_dataView) {
        // The pane is first taken out of its splitter with an empty pane left in its place. It is
        // then put into the other splitter, whose displaced empty pane is deleted, so each
        // splitter keeps two places.
        ReplacePane(PaneSplitter(m_dataView), new CNullView);
        delete ReplacePane(side == 3 ? m_rows : m_columns, m_dataView);
        m_dataView->show();
        if (auto* data = qobject_cast<CDataView*>(m_dataView))
            data->RecalcLayout(side);
    }
    RecalcPaneSizes();
}

void CPrintFrame::RecalcPaneSizes()
{
    const int w = m_rows->width();
    const int h = m_rows->height();
    // Before the splitters have a size there is nothing to divide, so sizes are left as they are.
    if (w <= 0 || h <= 0)
        return;
    if (!m_dataEntryMode || !m_dataView) {
        // While browsing, or when there is no pane, the empty places get 0 and the browser takes
        // all the room.
        m_columns->setSizes({w, 0});
        m_rows->setSizes({h, 0});
        return;
    }
    // The pane asks for the size of its rows and bars once they are made;
    // the browser keeps what is left.
    const QSize form = m_dataView->sizeHint().expandedTo(m_dataView->minimumSizeHint());
    if (m_dataView->parentWidget() == m_columns) {
        // Beside: the pane gets its hinted width plus a scroll bar and a pixel, capped to what the
        // handle leaves. E.g. w 1000, handle 5, form 300, scroll bar 16: the column gets 317 and
        // the browser 678.
        const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 1;
        const int column = std::min(form.width() + scrollBar, w - m_columns->handleWidth());
        m_columns->setSizes({w - m_columns->handleWidth() - column, column});
        m_rows->setSizes({h, 0});
    } else {
        // Below: the pane gets its hinted height, capped in the same way, and the browser keeps
        // the rest.
        const int row = std::min(form.height(), h - m_rows->handleWidth());
        m_columns->setSizes({w, 0});
        m_rows->setSizes({h - m_rows->handleWidth() - row, row});
    }
    // The station covering the browser is fitted again to the browser's new size.
    if (CPrintStationWnd* station = m_view->Station())
        station->FitToParent();
}

void CPrintFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    RecalcPaneSizes();
}

// --- the other commands ---------------------------------------------------

void CPrintFrame::InstallPrintHooks()
{
    // Jobs show the Printing window; the virtual printer asks for its file.
    InstallPrintWindow();
    // These printer callbacks are static and can outlive the frame. Through the QPointer, a file
    // choice then returns empty (cancelled), and sheet reuse is confirmed.
    CPrinter::s_choosePrintFile = [frame = QPointer<CPrintFrame>(this)](const QString& suggested) {
        return frame ? frame->ChooseFile(true, LoadStringId(IDS_PRINT_TO_FILE),
                                         tr("PDF Files (*.pdf);;All Files (*)"), suggested)
                     : QString();
    };
    CPrinter::s_printerSetupDialog = [frame = QPointer<CPrintFrame>(this)] {
        return PrinterSetup(frame) == QDialog::Accepted ? 1 : 0;
    };
    CPrinter::s_confirmSheetReuse = [frame = QPointer<CPrintFrame>(this)](int skip) {
        return !frame || ConfirmSheetReuse(frame, skip);
    };
}

QString CPrintFrame::ChooseFile(bool save, const QString& title, const QString& filter,
                                const QString& suggested)
{
    CFileChoice choice;
    choice.save = save;
    choice.title = title;
    choice.filter = filter;
    // A bare name opens in the folder of the sign shown, else in the folder
    // browsed: never in the one the program was started from.
    choice.suggested = suggested;
    // A relative suggestion is resolved; e.g. "Sign1.pdf" with the sign at /shop/signs/a.sgn
    // becomes /shop/signs/Sign1.pdf. An absolute one is passed as given.
    if (!suggested.isEmpty() && QFileInfo(suggested).isRelative()) {
        const QString signPath = m_document.GetPathName();
        const QString folder = !signPath.isEmpty() ? QFileInfo(signPath).absolutePath()
                                                   : m_view->CurrentFolder();
        if (!folder.isEmpty())
            choice.suggested = QDir(folder).filePath(suggested);
    }
    // A PDF save dialog appends ".pdf" to a name typed without an extension.
    if (save && filter.contains(QLatin1String("*.pdf")))
        choice.defaultSuffix = QStringLiteral("pdf");
    // A sign's name typed without its extension is the sign, as the
    // designer's box takes it.
    if (!save && filter.contains(QLatin1String("*.sgn")))
        choice.defaultSuffix = QStringLiteral("sgn");
    // A hook for choosing files, when installed, replaces the standard dialog.
    if (FrameHooks().chooseFile)
        return FrameHooks().chooseFile(this, choice);
    return ChooseFileFor(this, choice);
}

void CPrintFrame::OnFileOpen()
{
    // Open is refused while the station covers the browser.
    if (m_view->IsStationOpen())
        return;
    QString& lastFolder = CShellSettings::Current().lastTemplateFolder;
    // The box opens in the folder of the last sign opened this way, else in the browsed folder.
    const QString suggested = lastFolder.isEmpty() ? m_view->CurrentFolder() : lastFolder;
    const QString path = ChooseFile(
        false, tr("Open"), QStringLiteral("Tabrel Files (*.sgn);;All Files (*)"), suggested);
    if (path.isEmpty())
        return;
    // The list shows no FIFO or device: one chosen here is refused with the
    // reason instead of being passed over without a word.
    const QFileInfo chosen(path);
    QString why;
    if (chosen.exists() && !chosen.isDir() && !IsRegularFile(path, &why)) {
        AppMessageBox(tr("Unable to open file %1: %2.").arg(QDir::toNativeSeparators(path), why),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!m_view->SelectPath(path))
        return;
    // The remembered folder changes only when the chosen file really loaded as the document.
    if (m_document.GetPathName() == QFileInfo(path).absoluteFilePath())
        lastFolder = CFileName(path).GetFolder(true);
}

void CPrintFrame::KeepPrinterOfLastRun()
{
    // The printer chosen in Print Setup at an earlier start, while it is
    // there; else the default printer, and the choice is kept for when it
    // is back.
    const QString chosen = CSignApp::GetProfileString(kSettingsSection, kPrinterKey, QString());
    CPrinter& printer = ThePrinter();
    // When the saved name is empty or that printer is absent, the default printer stays, and the
    // profile entry is left untouched for a later start.
    if (chosen.isEmpty() || !printer.SelectPrinterByName(chosen))
        return;
    printer.Reset(TRUE);
    printer.KeepChosenPrinter();
}

void CPrintFrame::OnPrintSetup()
{
    CPrinter& printer = ThePrinter();
    if (!printer.PrinterSetup())
        return;
    // The shop prints every sign on the printer chosen here, also one
    // saved on another, and at every start after.
    printer.KeepChosenPrinter();
    CSignApp::WriteProfileString(kSettingsSection, kPrinterKey, printer.GetDeviceName());
    // The sign shown is laid out again for the printer: barcodes lay their
    // bars on its dots.
    TheElementList().OnPrinterChanged(&printer);
    m_view->RefreshPreviews();
    ShowStatusNames();
}

void CPrintFrame::OnImportZip()
{
    // The package's sign is shown in the browser, in its new folder.
    const QString sign = ImportZipWithDialogs(this, m_view->CurrentFolder());
    // An empty result means the import was cancelled or failed, and the browser stays where it is.
    if (!sign.isEmpty())
        m_view->SelectPath(sign);
}

void CPrintFrame::OnSpellingCheck()
{
    CheckDataEntrySpelling(m_view->DataView());
}

void CPrintFrame::OnLogOff()
{
    // When log-on fails, the window closes from the event loop, after the running command and its
    // UpdateActions have returned.
    if (!CUserList::Current().LogOn(TRUE, this))
        QTimer::singleShot(0, this, &QWidget::close);
}

void CPrintFrame::closeEvent(QCloseEvent* event)
{
    // An open station is closed before the settings are saved, and the close is always accepted.
    if (m_view->IsStationOpen())
        m_view->ClosePrintStation();
    m_view->SaveSettings();
    event->accept();
}
