/*
 * Builds and runs the designer's main window: actions, menus and toolbars made from the command
 * table, a status bar, and a client area of splitters that holds the canvas, the property pane of
 * the shown element and the data-entry view. Every command passes through one chain of targets:
 * the frame, the canvas, the pane, the data view during data entry, then any added targets. The
 * first target that handles an id and runs it wins, and every action's enabled and checked state
 * is recomputed from all of them on a zero-length timer. Signs are opened, saved and exported
 * here, with a recent-file list kept in the profile. An application-wide event filter drives help
 * mode, F1 in dialogs and action updates after input.
 */
#include "MainFrame.h"

#include "AppContext.h"
#include "DataStoreCommands.h"
#include "DataView.h"
#include "DatabaseCommands.h"
#include "DesignView.h"
#include "ElementList.h"
#include "FilterCommands.h"
#include "Grid.h"
#include "Helpers.h"
#include "AltLetters.h"
#include "KeyboardReturn.h"
#include "Messages.h"
#include "NullView.h"
#include "Paper.h"
#include "PreferenceCommands.h"
#include "PriceCommands.h"
#include "PriceFormatList.h"
#include "ProgramIcon.h"
#include "PrintCommands.h"
#include "ProfileSession.h"
#include "ReadableWindows.h"
#include "ReadingHooks.h"
#include "RegularFile.h"
#include "SignApp.h"
#include "SpellCommands.h"
#include "UndoHistory.h"
#include "WaitCursor.h"
#include "WindowInUse.h"
#include "ZipCommands.h"
#include "ui/AboutDlg.h"
#include "ui/MissingFileDlg.h"
#include "ui/SignSelect.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

// The toolbar pictures live in a resource file of a static library: they
// are registered explicitly, once.
static void InitIconResources()
{
    // The lambda runs once, on the first call, because it initialises a function-local static;
    // later calls only read the flag.
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)done;
}

namespace {

const QString kBuiltInWebAddress = QStringLiteral("https://www.corvane.com/");
// The profile section whose keys File1, File2, ... hold the recent signs, most recent first.
const QString kRecentSection = QStringLiteral("Recent File List");
const QString kSignFilter = QStringLiteral("Tabrel Files (*.sgn);;All Files (*)");
// The range of recent-file command ids is inclusive, hence the + 1: ids 10 to 13 would give four
// slots.
constexpr int kRecentFileCount = ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST + 1;
constexpr int kIconSize = 20;

// Form numbers of the panes.
constexpr int kSettingsForm = 361;
constexpr int kDataEntryForm = 364;

// Ties an element type code to the form number of its pane and the title shown on a placeholder
// pane.
struct PaneKind
{
    int typeCode;
    int formId;
    const char* title;
};

// The element panes by type code. OLE objects (7) and unknown codes have
// none: they show the sign settings.
constexpr PaneKind kPaneKinds[] = {
    {TYPE_LINE, 369, "Line"},         {TYPE_BOX, 370, "Box"},       {TYPE_ELLIPSE, 370, "Ellipse"},
    {TYPE_TEXT, 371, "Text"},         {TYPE_PRICE, 375, "Price"},   {TYPE_PICTURE, 378, "Picture"},
    {TYPE_BARCODE, 381, "Barcode"},   {TYPE_SYMBOL, 387, "Symbol"}, {TYPE_TABLE, 388, "Table"},
    {TYPE_ARC_TEXT, 389, "Arc Text"},
};

// A linear search that returns the first matching entry, or null for a code with no pane. Box and
// Ellipse share form 370, so the form number alone does not tell them apart.
const PaneKind* FindPaneKind(int typeCode)
{
    for (const PaneKind& kind : kPaneKinds) {
        if (kind.typeCode == typeCode)
            return &kind;
    }
    return nullptr;
}

// The registered pane creators, keyed by type code. This is a function-local static, built on
// first use and shared by every frame.
std::map<int, PaneCreator>& PaneCreators()
{
    static std::map<int, PaneCreator> creators;
    return creators;
}

SettingsPaneCreator& SettingsPaneMaker()
{
    static SettingsPaneCreator creator;
    return creator;
}

std::function<void(QWidget*)>& PaneRefresher()
{
    static std::function<void(QWidget*)> refresher;
    return refresher;
}

// The hook that lets a shown pane take another element in place. SwitchElementView calls it first
// with false and, only when that answers true, calls it again with true to make the change.
std::function<bool(QWidget*, CElement*, bool)>& PaneReuser()
{
    static std::function<bool(QWidget*, CElement*, bool)> reuser;
    return reuser;
}

// A pane that stands in for one not built yet: a heading and a line of text.
QWidget* MakePlaceholderPane(int formId, const QString& heading, const QString& text)
{
    auto* pane = new QWidget;
    // Named "id" plus the form number, the same pattern the status-bar panes use.
    pane->setObjectName(QStringLiteral("id%1").arg(formId));
    pane->setMinimumWidth(240);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* title = new QLabel(heading, pane);
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    title->setFont(font);
    layout->addWidget(title);
    auto* body = new QLabel(text, pane);
    body->setWordWrap(true);
    layout->addWidget(body);
    layout->addStretch(1);
    return pane;
}

// The size a form asks for.
QSize FormSize(const QWidget* form)
{
    if (!form)
        return QSize(0, 0);
    // Each dimension takes the largest of the size hint, the minimum size hint and the minimum
    // size; a null form asks for 0 by 0.
    return form->sizeHint().expandedTo(form->minimumSizeHint()).expandedTo(form->minimumSize());
}

QString DefaultChooseFile(QWidget* parent, const CFileChoice& choice)
{
    // Signs go through the preview box, which is told to open when the choice is not a save. Every
    // other file goes through a Qt file dialog.
    if (choice.signPreview) {
        CSignSelect box(parent, !choice.save, choice.suggested);
        if (box.exec() != QDialog::Accepted)
            return QString();
        return box.GetPathName();
    }
    QFileDialog dialog(parent, choice.title, choice.suggested, choice.filter);
    // Qt's own box, the one every desktop shows and the one tested.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(choice.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!choice.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(choice.defaultSuffix);
    ShowFileBoxColumnsWhole(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

// A file chosen in place of a sign that moved must be a sign: it starts
// with a file version this program reads.
QString SignFileCheck(const QString& path)
{
    CRegularFile file;
    QString why;
    if (!OpenRegularFile(path, file, &why))
        return why;
    // A file shorter than four bytes falls through and is reported as not a sign.
    const QByteArray head = file.read(4);
    if (head.size() == 4) {
        // The four bytes are read as a little-endian unsigned number: bytes 05 00 00 00 give 5. An
        // empty result accepts the file; any text is the reason it is refused.
        const quint32 version = quint32(quint8(head[0])) | quint32(quint8(head[1])) << 8 |
                                quint32(quint8(head[2])) << 16 | quint32(quint8(head[3])) << 24;
        if (version >= quint32(CSignData::kOldestVersion) &&
            version <= quint32(CSignData::kNewestVersion))
            return QString();
    }
    return QObject::tr("it is not a sign");
}

// The text export's folder: remembered while the program runs.
QString& ExportFolder()
{
    // Empty until the first successful export; OnExportText fills it with that export's folder.
    static QString folder;
    return folder;
}

} // namespace

CFrameHooks& FrameHooks()
{
    // The hooks are one static set. An empty hook leaves the frame's built-in behaviour in place:
    // the file chooser, the sign folder, the web address, the data view and table-cell marking.
    static CFrameHooks hooks;
    return hooks;
}

// The frame's own link of the command chain.
class CMainFrame::CFrameTarget : public CCommandTarget
{
public:
    // Forwards each call to the frame's own private handlers, so the frame can stand first in the
    // chain that Targets builds.
    explicit CFrameTarget(CMainFrame* frame) : m_frame(frame) {}
    bool HandlesCommand(int id) const override { return m_frame->FrameHandles(id); }
    bool OnCommand(int id) override { return m_frame->FrameCommand(id); }
    void FillCommandState(CCommandState& state) const override { m_frame->FillFrameState(state); }

private:
    CMainFrame* m_frame;
};

// A filter of the form "Text (*.txt)|*.txt|All Files (*.*)|*.*||" in Qt's
// form; "*.*" becomes "*" so that names without a dot show too.
QString QtFilterOf(const QString& pairs)
{
    // The input alternates description and patterns: "Text (*.txt)|*.txt|All Files (*.*)|*.*||"
    // gives "Text (*.txt);;All Files (*)". A trailing unpaired part is never read.
    const QStringList parts = pairs.split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // The empty description before the closing "||" ends the list.
        if (description.isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        // Any parenthesised patterns in the description are dropped and rebuilt from the converted
        // patterns, so "All Files (*.*)" shows as "All Files (*)". Semicolons between patterns
        // have already become spaces, as Qt expects.
        const qsizetype open = description.indexOf(u'(');
        if (open >= 0)
            description = description.left(open).trimmed();
        filters << description + QStringLiteral(" (") + patterns + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent), m_frameTarget(std::make_unique<CFrameTarget>(this))
{
    InitIconResources();
    setObjectName(QStringLiteral("mainFrame"));
    setWindowIcon(ProgramIcon(CSignApp::Program::Designer));
    setAcceptDrops(true);
    setDockNestingEnabled(false);

    // The timer must exist before anything below calls updateActions: LoadRecentFiles does so
    // through UpdateRecentFileActions. A single-shot zero interval folds all requests made in one
    // pass of the event loop into one UpdateActionsNow.
    m_updateTimer = new QTimer(this);
    m_updateTimer->setSingleShot(true);
    m_updateTimer->setInterval(0);
    connect(m_updateTimer, &QTimer::timeout, this, &CMainFrame::UpdateActionsNow);

    // The actions come first, because the menus and toolbars look them up by id and quietly skip
    // any that are missing. The client comes before SwitchElementView, which does nothing until
    // the panes exist.
    CreateActions();
    CreateMenus();
    CreateToolBars();
    CreateStatusBar();
    CreateClient();
    LoadRecentFiles();
    InstallPrintHooks();
    InstallReadingHooks(this);
    new CPrintCommands(this); // joins the command chain
    new CPriceCommands(this);
    new CSpellCommands(this);
    new CDatabaseCommands(this);
    new CZipCommands(this);
    new CDataStoreCommands(this);
    new CFilterCommands(this);
    new CPreferenceCommands(this);

    // With the client built, the sign settings pane is shown and every action gets its first
    // state.
    resize(1024, 720);
    SwitchElementView(nullptr);
    UpdateTitle();
    UpdateActionsNow();

    // Installed on the application, so the filter sees input for every widget and window, dialogs
    // included.
    qApp->installEventFilter(this);
    new CKeyboardReturn(this);
    new CAltLetters(this);
    // A change of keyboard focus or of clipboard content can change which commands apply, for
    // example paste.
    connect(qApp, &QApplication::focusChanged, this, [this] { updateActions(); });
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, [this] { updateActions(); });
}

// Teardown runs roughly in reverse of construction. The connections and the filter that call back
// into the frame are cut before the panes and windows it owns are deleted.
CMainFrame::~CMainFrame()
{
    // The widget with the keyboard loses it while the frame is still whole:
    // the canvas tells the frame when it does.
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
    // Ends help mode so its override cursor is restored and not left on the application.
    EndHelpMode();
    RemoveReadingHooks(this);
    qApp->removeEventFilter(this);
    // Drops the focus and clipboard lambdas connected in the constructor, so they cannot reach a
    // frame that is half destroyed.
    QObject::disconnect(qApp, nullptr, this, nullptr);
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        QObject::disconnect(clipboard, nullptr, this, nullptr);
    m_updateTimer->stop();
    // The panes point at elements of the sign: they go first.
    delete m_rightColumn->takeWidget();
    // takeWidget hands the widget over without deleting it, so each pane is deleted here
    // explicitly.
    delete m_lowerRow->takeWidget();
    // The settings pane kept hidden during data entry, if any. It is guarded by a pointer that
    // becomes null when the widget goes, and deleting null does nothing.
    delete m_settingsPane;
    DeleteWindowsKeptBy(this);
    m_dataView = nullptr;
}

// --- building ---------------------------------------------------------------

void CMainFrame::CreateActions()
{
    // Makes one action per command in the table. The object name "cmd_" plus the id lets each be
    // found by name.
    for (const CCommandInfo& info : AllCommands()) {
        auto* action = new QAction(QString::fromUtf8(info.text), this);
        action->setObjectName(QStringLiteral("cmd_%1").arg(info.id));
        action->setStatusTip(QString::fromUtf8(info.prompt));
        QString tip = CommandTip(info);
        if (info.shortcut) {
            // The shortcut is parsed in portable form and shown in the tooltip in the platform's
            // native form.
            const QKeySequence keys(QString::fromLatin1(info.shortcut), QKeySequence::PortableText);
            action->setShortcut(keys);
            tip += QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) + u')';
        }
        action->setToolTip(tip);
        if (info.icon)
            action->setIcon(QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(info.icon))));
        // Icons appear on toolbars only, not in menus.
        action->setIconVisibleInMenu(false);
        // Only commands with a checked predicate can be checked; UpdateActionsNow sets their state
        // from it.
        action->setCheckable(info.checked != nullptr);
        // Every action starts disabled until UpdateActionsNow has asked the targets.
        action->setEnabled(false);
        const int id = info.id;
        // After a command runs, the actions are updated at once rather than on the timer, so a
        // menu or toolbar shows the new state immediately.
        connect(action, &QAction::triggered, this, [this, id] {
            ExecuteCommand(id);
            UpdateActionsNow();
        });
        // Every command answers its shortcut, also those on no menu.
        addAction(action);
        // The id map is what Action reads; MakeToolBar, CreateMenus and UpdateActionsNow all
        // depend on it.
        m_actions[id] = action;
    }
}

void CMainFrame::CreateMenus()
{
    // MenuLayout is flat. Depth 0 starts a menu on the bar and ends any submenu. Depth 1 goes into
    // that menu, and deeper entries go into the latest submenu. Entries that come before any
    // depth-0 entry have no menu and are skipped.
    QMenu* top = nullptr;
    QMenu* sub = nullptr;
    for (const CMenuEntry& entry : MenuLayout()) {
        // Opening a top menu refreshes the actions at once, so its items never show a stale state.
        if (entry.depth == 0) {
            top = menuBar()->addMenu(QString::fromUtf8(entry.title));
            connect(top, &QMenu::aboutToShow, this, &CMainFrame::UpdateActionsNow);
            m_menus.push_back(top);
            sub = nullptr;
            continue;
        }
        // A titled entry opens a submenu inside the menu at its depth, and deeper entries then go
        // into that submenu.
        QMenu* menu = entry.depth == 1 ? top : sub;
        if (!menu)
            continue;
        if (entry.title) {
            sub = menu->addMenu(QString::fromUtf8(entry.title));
            continue;
        }
        // Id 0 is a separator. The first recent-file id stands for the whole block of recent
        // slots, and any id with no action is left out.
        if (entry.id == 0) {
            menu->addSeparator();
        } else if (entry.id == ID_FILE_MRU_FIRST) {
            // All slots are added. ShowRecentFileList hides the unused ones and keeps one
            // placeholder for an empty list.
            for (int i = 0; i < kRecentFileCount; ++i)
                menu->addAction(Action(ID_FILE_MRU_FIRST + i));
        } else if (QAction* action = Action(entry.id)) {
            menu->addAction(action);
        }
    }
}

QToolBar* CMainFrame::MakeToolBar(const QString& title, const QString& name,
                                  const std::vector<int>& buttons)
{
    // The bar's object name lets its place be saved and restored. Ids follow the same rule as the
    // menus: 0 is a separator and unknown ids are skipped.
    auto* bar = new QToolBar(title, this);
    bar->setObjectName(name);
    bar->setIconSize(QSize(kIconSize, kIconSize));
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    bar->setFloatable(true);
    bar->setMovable(true);
    for (int id : buttons) {
        if (id == 0)
            bar->addSeparator();
        else if (QAction* action = Action(id))
            bar->addAction(action);
    }
    return bar;
}

void CMainFrame::CreateToolBars()
{
    // The main and data-entry bars share the top edge, with drawing on the left and layout on the
    // right.
    m_mainBar = MakeToolBar(tr("Main"), QStringLiteral("mainToolBar"), MainToolBarButtons());
    m_dataEntryBar = MakeToolBar(tr("Data Entry"), QStringLiteral("dataEntryToolBar"),
                                 DataEntryToolBarButtons());
    m_drawBar = MakeToolBar(tr("Draw"), QStringLiteral("drawToolBar"), DrawToolBarButtons());
    m_layoutBar =
        MakeToolBar(tr("Layout"), QStringLiteral("layoutToolBar"), LayoutToolBarButtons());
    addToolBar(Qt::TopToolBarArea, m_mainBar);
    addToolBar(Qt::TopToolBarArea, m_dataEntryBar);
    addToolBar(Qt::LeftToolBarArea, m_drawBar);
    addToolBar(Qt::RightToolBarArea, m_layoutBar);
    // The data-entry bar appears only while ShowDataView has data entry on.
    m_dataEntryBar->hide();
}

void CMainFrame::CreateStatusBar()
{
    // The message pane stretches; the position and zoom panes are permanent and sit at the right.
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    m_messagePane = new QLabel(tr("Ready"), bar);
    m_messagePane->setObjectName(QStringLiteral("messagePane"));
    bar->addWidget(m_messagePane, 1);

    const QFontMetrics metrics(bar->font());
    // A pane's minimum width is its widest expected text plus 12 pixels, but no less than the
    // given floor. If "1000%" measures 30 px, the zoom pane gets max(40, 42) = 42.
    auto makePane = [&](int id, const QString& widest, int leastWidth) {
        auto* pane = new QLabel(bar);
        pane->setObjectName(QStringLiteral("id%1").arg(id));
        pane->setAlignment(Qt::AlignCenter);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setMinimumWidth(std::max(leastWidth, metrics.horizontalAdvance(widest) + 12));
        bar->addPermanentWidget(pane);
        return pane;
    };
    m_positionPane = makePane(ID_STATUS_POSITION, QStringLiteral("-0000.00,-0000.00"), 80);
    m_zoomPane = makePane(ID_STATUS_ZOOM, QStringLiteral("1000%"), 40);
}

void CMainFrame::CreateClient()
{
    // A vertical splitter holds an upper row, with the canvas beside the right column, over a
    // lower row that the data view can take.
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_upperRow = new QSplitter(Qt::Horizontal, m_splitter);
    m_upperRow->setObjectName(QStringLiteral("upperRow"));

    // A plain grey widget holds the canvas place until SetCanvas puts the real canvas at index 0
    // of the upper row.
    auto* canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("canvas"));
    canvas->setAutoFillBackground(true);
    QPalette palette = canvas->palette();
    palette.setColor(QPalette::Window, QColor(0xA0, 0xA4, 0xA8));
    canvas->setPalette(palette);
    m_canvas = canvas;
    m_upperRow->addWidget(m_canvas);

    // Both side areas resize their widget to fit and never scroll sideways. RecalcPaneSizes adds
    // room for a vertical bar when a form is taller than the area.
    auto makeArea = [](const QString& name) {
        auto* area = new QScrollArea;
        area->setObjectName(name);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return area;
    };
    m_rightColumn = makeArea(QStringLiteral("rightColumn"));
    m_upperRow->addWidget(m_rightColumn);
    // The canvas cannot be collapsed and takes all extra width when the window grows.
    m_upperRow->setCollapsible(0, false);
    m_upperRow->setStretchFactor(0, 1);

    m_lowerRow = makeArea(QStringLiteral("lowerRow"));
    // The lower row starts with an empty view; RecalcPaneSizes hides it unless data entry uses it.
    m_lowerRow->setWidget(new CNullView);
    m_splitter->addWidget(m_upperRow);
    m_splitter->addWidget(m_lowerRow);
    m_splitter->setCollapsible(0, false);
    m_splitter->setStretchFactor(0, 1);
    setCentralWidget(m_splitter);
    // Set last: RecalcPaneSizes and SwitchElementView do nothing until this is true.
    m_panesCreated = true;
}

// --- the sign ---------------------------------------------------------------

QString CMainFrame::SignName() const
{
    const QString& path = m_document.GetPathName();
    if (path.isEmpty())
        return LoadStringId(IDS_UNTITLED);
    // completeBaseName keeps every dot but the last: "shop.front.sgn" gives "shop.front".
    return QFileInfo(path).completeBaseName();
}

void CMainFrame::UpdateTitle()
{
    setWindowTitle(SignName() + QStringLiteral(" - ") + CSignApp::GetProgramTitle());
}

void CMainFrame::NewSign()
{
    // The wait cursor stays up until the function returns.
    CWaitCursor wait;
    // The pane lets go of its element before the elements go.
    SwitchElementView(nullptr);
    // The path is cleared and the sign marked unmodified, so the next save asks for a name and
    // closing does not prompt.
    m_document.DeleteContents();
    m_document.SetPathName(QString());
    m_document.SetModifiedFlag(false);
    // Called again now that the sign is empty, to build the sign settings pane for it.
    SwitchElementView(nullptr);
    UpdateTitle();
    // Listeners reset their own state from the empty sign before the actions are updated.
    emit signReset();
    updateActions();
}

BOOL CMainFrame::OpenSign(const QString& path)
{
    // The pane lets go of its element first, and the selection is emptied, before any element can
    // be freed by the read.
    CWaitCursor wait;
    SwitchElementView(nullptr);
    // The progress window and the Missing File dialog let Qt deliver events
    // while the sign is read: nothing may point at the elements that go,
    // and the canvas is not drawn until the new sign is whole.
    auto* view = qobject_cast<CDesignView*>(m_canvas);
    if (view)
        view->Selection().DeselectAll();
    // Turns canvas updates back on when the scope ends, however it ends. The QPointer keeps this
    // from touching a canvas deleted while the sign was read.
    struct CCanvasHold
    {
        QPointer<QWidget> canvas;
        ~CCanvasHold()
        {
            if (canvas)
                canvas->setUpdatesEnabled(true);
        }
    };
    // Makes the path absolute once, so the document, the recent list and signOpened all see the
    // same string.
    BOOL opened = FALSE;
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    {
        // Canvas painting is off only for the length of the read, and the hold re-enables it
        // before the panes are rebuilt.
        const CCanvasHold hold{m_canvas};
        if (m_canvas)
            m_canvas->setUpdatesEnabled(false);
        opened = m_document.OnOpenDocument(fullPath);
    }
    // AddToRecentFiles puts the opened sign first in the list and saves the list to the profile.
    if (opened) {
        m_document.SetPathName(fullPath);
        AddToRecentFiles(fullPath);
    } else {
        // The sign read so far is gone: what is left is a new sign.
        m_document.SetPathName(QString());
        m_document.SetModifiedFlag(false);
    }
    SwitchElementView(nullptr);
    UpdateTitle();
    emit signReset();
    // signReset fires either way, and signOpened only after a successful read.
    if (opened)
        emit signOpened(fullPath);
    updateActions();
    return opened;
}

BOOL CMainFrame::SaveSign()
{
    // The path is used as stored: absolute once set by OpenSign or SaveSignAs.
    const QString& path = m_document.GetPathName();
    const QFileInfo info(path);
    // An untitled sign, or one whose existing file cannot be written, goes to Save As. A path
    // whose file no longer exists is saved there directly.
    if (path.isEmpty() || (info.exists() && !info.isWritable()))
        return SaveSignAs();
    CWaitCursor wait;
    // A failed save returns FALSE with the path, title and recent list left unchanged.
    if (!m_document.OnSaveDocument(path))
        return FALSE;
    AddToRecentFiles(path);
    UpdateTitle();
    emit signSaved(path);
    updateActions();
    return TRUE;
}

BOOL CMainFrame::SaveSignAs()
{
    // The default suffix means a name typed without an extension gets ".sgn" (see ChooseFile).
    CFileChoice choice;
    choice.save = true;
    choice.title = tr("Save As");
    choice.filter = kSignFilter;
    choice.signPreview = true;
    choice.defaultSuffix = QStringLiteral("sgn");
    // A named sign suggests its own path. An untitled one suggests its name with ".sgn" in the
    // sign folder from the hooks, which may be empty.
    const QString& current = m_document.GetPathName();
    if (!current.isEmpty()) {
        choice.suggested = current;
    } else {
        // The signFolder hook is optional, and QString() stands in when it is unset.
        const QString folder = FrameHooks().signFolder ? FrameHooks().signFolder() : QString();
        choice.suggested = QDir(folder).filePath(SignName() + QStringLiteral(".sgn"));
    }
    const QString path = ChooseFile(choice);
    if (path.isEmpty())
        return FALSE;
    CWaitCursor wait;
    if (!m_document.OnSaveDocument(path))
        return FALSE;
    // The chosen path is stored in absolute form, and everything after reads it back from the
    // document.
    m_document.SetPathName(QFileInfo(path).absoluteFilePath());
    AddToRecentFiles(m_document.GetPathName());
    UpdateTitle();
    emit signSaved(m_document.GetPathName());
    updateActions();
    return TRUE;
}

BOOL CMainFrame::SaveModified()
{
    // TRUE means the caller may go on and discard or replace the sign; FALSE means the user
    // cancelled or the save failed.
    if (!m_document.IsModified())
        return TRUE;
    const QString text = FormatPlaceholders(tr("Save changes to %1?"), {SignName()});
    // Yes gives the result of SaveSign, so a failed or cancelled save also stops the caller. No
    // goes on without saving, and Cancel or any other answer stops.
    switch (AppMessageBox(text, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDYES:
        return SaveSign();
    case IDNO:
        return TRUE;
    default:
        return FALSE;
    }
}

void CMainFrame::RestoreAndRaise()
{
    // Only the minimized bit is cleared, so a maximized or full-screen state is kept.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

QString CMainFrame::ChooseFile(const CFileChoice& choice)
{
    // A chooseFile hook replaces every dialog, for example to answer without a user.
    const FileChooser& chooser = FrameHooks().chooseFile;
    QString path = chooser ? chooser(this, choice) : DefaultChooseFile(this, choice);
    if (path.isEmpty())
        return path;
    // The suffix is added only to a saved name with no extension: "notes" becomes "notes.txt",
    // while "notes.md" stays as it is.
    if (choice.save && !choice.defaultSuffix.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += u'.' + choice.defaultSuffix;
    return path;
}

void CMainFrame::OnFileNew()
{
    // A cancelled or failed save leaves the current sign in place.
    if (SaveModified())
        NewSign();
}

void CMainFrame::OnFileOpen()
{
    // The unsaved-changes prompt comes before the file box, so cancelling it opens no dialog.
    if (!SaveModified())
        return;
    CFileChoice choice;
    choice.title = tr("Open");
    choice.filter = kSignFilter;
    choice.signPreview = true;
    const QString& current = m_document.GetPathName();
    // The sign folder hook, when set, wins over the folder of the sign now open.
    if (FrameHooks().signFolder)
        choice.suggested = FrameHooks().signFolder();
    else if (!current.isEmpty())
        choice.suggested = QFileInfo(current).absolutePath();
    const QString path = ChooseFile(choice);
    if (!path.isEmpty())
        OpenSign(path);
}

void CMainFrame::OnExportText()
{
    // A named sign suggests its base name with ".txt", in the folder of the last export or else in
    // the sign's own folder. An untitled sign uses its display name in the export folder.
    QString suggested;
    const QString& current = m_document.GetPathName();
    if (!current.isEmpty()) {
        const QFileInfo info(current);
        suggested = info.completeBaseName() + QStringLiteral(".txt");
        suggested = QDir(ExportFolder().isEmpty() ? info.absolutePath() : ExportFolder())
                        .filePath(suggested);
    } else {
        suggested = QDir(ExportFolder()).filePath(SignName() + QStringLiteral(".txt"));
    }
    CFileChoice choice;
    choice.save = true;
    choice.title = LoadStringId(IDS_EXPORT_AS);
    choice.filter = QtFilterOf(LoadStringId(IDS_TEXT_EXPORT_FILTER));
    choice.defaultSuffix = QStringLiteral("txt");
    choice.suggested = suggested;
    const QString path = ChooseFile(choice);
    if (path.isEmpty())
        return;
    CWaitCursor wait;
    bool declined = false;
    // declined set by WriteXml means nothing should be reported, so the function returns quietly;
    // any other failure names the path in a message box.
    if (!m_document.WriteXml(path, &declined)) {
        if (declined)
            return;
        AppMessageBoxIdArgs(IDS_EXPORT_FAILED, {QDir::toNativeSeparators(path)},
                            MB_ICONEXCLAMATION);
        return;
    }
    // The folder is remembered only after a successful export.
    ExportFolder() = QFileInfo(path).absolutePath();
}

QString CMainFrame::WebAddress()
{
    // A non-empty webAddress hook overrides the built-in address.
    const QString& address = FrameHooks().webAddress;
    return address.isEmpty() ? kBuiltInWebAddress : address;
}

void CMainFrame::OnWebPage()
{
    OpenWebAddressOrTell(WebAddress());
}

// --- recent files -------------------------------------------------------------

QStringList LoadRecentFileList()
{
    // Reads keys File1 up to the slot count, skipping empty values and repeated paths, so gaps in
    // the profile close up.
    QStringList files;
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString path =
            CSignApp::GetProfileString(kRecentSection, QStringLiteral("File%1").arg(i));
        if (!path.isEmpty() && !files.contains(path))
            files << path;
    }
    return files;
}

void SaveRecentFileList(const QStringList& files)
{
    // The whole list in one write of the profile, not one a line.
    const CProfileSession session;
    // Writes every slot. files.value past the end of the list gives an empty string, which clears
    // slots left over from a longer list.
    for (int i = 1; i <= kRecentFileCount; ++i) {
        CSignApp::WriteProfileString(kRecentSection, QStringLiteral("File%1").arg(i),
                                     files.value(i - 1));
    }
}

bool PutFirstInRecentFileList(QStringList& files, const QString& path)
{
    // Paths are compared in absolute form, so a relative and an absolute spelling of the same file
    // meet.
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    // Returns false, changing nothing, when the path is already first.
    if (files.value(0) == fullPath)
        return false;
    files.removeAll(fullPath);
    files.prepend(fullPath);
    // The list is trimmed to the slot count, so the oldest entry drops off.
    while (files.size() > kRecentFileCount)
        files.removeLast();
    return true;
}

void ShowRecentFileList(const QStringList& files, const std::function<QAction*(int id)>& action,
                        const QFontMetrics& metrics, bool homeAsTilde)
{
    // Each recent slot is filled in place; the menu holds one action per slot, made in
    // CreateMenus.
    const QString home = QDir::homePath();
    for (int i = 0; i < kRecentFileCount; ++i) {
        QAction* item = action(ID_FILE_MRU_FIRST + i);
        if (i >= files.size()) {
            // An empty list shows one greyed item, as a placeholder.
            item->setText(QObject::tr("Recent File"));
            item->setStatusTip(QString());
            item->setVisible(i == 0);
            continue;
        }
        QString shown = files[i];
        // The home folder becomes "~": "/home/u/signs/a.sgn" shows as "~/signs/a.sgn", because mid
        // keeps the slash after the home folder.
        if (homeAsTilde && shown.startsWith(home + u'/'))
            shown = u'~' + shown.mid(home.size());
        // Long paths are cut in the middle to 400 pixels, keeping the drive or root and the file
        // name.
        shown = metrics.elidedText(QDir::toNativeSeparators(shown), Qt::ElideMiddle, 400);
        // Ampersands are doubled so a path such as "A&B" is not read as a mnemonic; the leading
        // "&1" is the real mnemonic.
        shown.replace(u'&', QStringLiteral("&&"));
        item->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        item->setStatusTip(QDir::toNativeSeparators(files[i]));
        item->setVisible(true);
    }
}

void CMainFrame::LoadRecentFiles()
{
    // Reads the list from the profile and shows it in the menu.
    m_recentFiles = LoadRecentFileList();
    UpdateRecentFileActions();
}

void CMainFrame::SaveRecentFiles() const
{
    SaveRecentFileList(m_recentFiles);
}

void CMainFrame::AddToRecentFiles(const QString& path)
{
    // The path is put first in the list, saved to the profile and shown in the menu; an empty path
    // changes nothing.
    if (path.isEmpty())
        return;
    PutFirstInRecentFileList(m_recentFiles, path);
    SaveRecentFiles();
    UpdateRecentFileActions();
}

void CMainFrame::OpenRecentFile(int index)
{
    // An index past the list does nothing, and neither does a cancelled unsaved-changes prompt.
    if (index < 0 || index >= m_recentFiles.size() || !SaveModified())
        return;
    const QString path = m_recentFiles[index];
    QString open = path;
    // AskForMissingFile checks the file with SignFileCheck. An empty answer means no replacement,
    // and the dead entry is removed.
    if (!QFileInfo::exists(path)) {
        // A sign that moved: the user may show where it went.
        open = AskForMissingFile(path, SignFileCheck, this);
        if (open.isEmpty()) {
            m_recentFiles.removeAll(path);
            SaveRecentFiles();
            UpdateRecentFileActions();
            return;
        }
    }
    // A sign opened from its new place takes the old place's entry.
    if (!OpenSign(open) || open != path) {
        // After a failed open the entry is dropped. After an open from a new place, OpenSign has
        // already put the new path first, so the old one goes.
        m_recentFiles.removeAll(path);
        SaveRecentFiles();
        UpdateRecentFileActions();
    }
}

// Also asks for an action update, because FrameHandles accepts only as many recent ids as there
// are files.
void CMainFrame::UpdateRecentFileActions()
{
    ShowRecentFileList(
        m_recentFiles, [this](int id) { return Action(id); }, QFontMetrics(font()), true);
    updateActions();
}

// --- commands -----------------------------------------------------------------

QAction* CMainFrame::Action(int id) const
{
    // Null for an id with no action. Callers that build menus and bars test for it.
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::updateActions()
{
    // Many calls before the timer fires cost a single UpdateActionsNow.
    if (!m_updateTimer->isActive())
        m_updateTimer->start();
}

std::vector<CCommandTarget*> CMainFrame::Targets() const
{
    // The frame comes first, then the canvas and the pane when they are command targets.
    // ExecuteCommand hands a command to the first of them that takes it.
    std::vector<CCommandTarget*> targets{m_frameTarget.get()};
    if (auto* canvas = dynamic_cast<CCommandTarget*>(m_canvas))
        targets.push_back(canvas);
    if (auto* pane = dynamic_cast<CCommandTarget*>(PropertyPane()))
        targets.push_back(pane);
    // The data view joins only during data entry and only when it is not already the pane, so it
    // is never listed twice.
    if (m_dataEntryMode && m_dataView && m_dataView != PropertyPane()) {
        if (auto* dataView = dynamic_cast<CCommandTarget*>(m_dataView))
            targets.push_back(dataView);
    }
    // Targets added by AddCommandTarget come last, in the order they were added.
    targets.insert(targets.end(), m_extraTargets.begin(), m_extraTargets.end());
    return targets;
}

void CMainFrame::AddCommandTarget(CCommandTarget* target)
{
    // A null target or one already listed is not added twice.
    if (target &&
        std::find(m_extraTargets.begin(), m_extraTargets.end(), target) == m_extraTargets.end())
        m_extraTargets.push_back(target);
    updateActions();
}

void CMainFrame::RemoveCommandTarget(CCommandTarget* target)
{
    // Removes every occurrence of the target; one that is not listed changes nothing.
    m_extraTargets.erase(std::remove(m_extraTargets.begin(), m_extraTargets.end(), target),
                         m_extraTargets.end());
    updateActions();
}

CCommandState CMainFrame::CurrentCommandState() const
{
    CCommandState state;
    // Every target fills the same state in chain order, so a later target can overwrite a field
    // set by an earlier one.
    for (CCommandTarget* target : Targets())
        target->FillCommandState(state);
    return state;
}

bool CMainFrame::IsCommandHandled(int id) const
{
    // True as soon as any target in the chain claims the id.
    for (CCommandTarget* target : Targets()) {
        if (target->HandlesCommand(id))
            return true;
    }
    return false;
}

namespace {

// While data is entered the menus are greyed: only the data-entry toolbar,
// leaving data entry and help still work.
bool WorksInDataEntry(int id)
{
    // Every button of the data-entry bar counts, together with the fixed list below.
    const std::vector<int>& bar = DataEntryToolBarButtons();
    if (std::find(bar.begin(), bar.end(), id) != bar.end())
        return true;
    switch (id) {
    case ID_DATA_CANCEL:
    case ID_HELP:
    case ID_CONTEXT_HELP:
    case ID_DEFAULT_HELP:
    case ID_HELP_FINDER:
        return true;
    default:
        return false;
    }
}

} // namespace

bool CMainFrame::IsCommandEnabled(const CCommandInfo& info, const CCommandState& state,
                                  const std::vector<CCommandTarget*>& targets) const
{
    // Three gates in order: the data-entry limit, the command's own predicate on the state, then a
    // target that handles the id.
    if (m_dataEntryMode && !WorksInDataEntry(info.id))
        return false;
    // A command without an enabled predicate is gated by its handler alone.
    if (info.enabled && !info.enabled(state))
        return false;
    // With no target handling the id, the action stays disabled.
    return std::any_of(targets.begin(), targets.end(),
                       [&info](CCommandTarget* target) { return target->HandlesCommand(info.id); });
}

bool CMainFrame::FinishTyping()
{
    // Stops at the first target that refuses. Later targets keep what they are typing.
    for (CCommandTarget* target : Targets()) {
        if (!target->FinishTyping())
            return false;
    }
    return true;
}

bool CMainFrame::HoldsRefusedTyping() const
{
    const std::vector<CCommandTarget*> targets = Targets();
    // True when any target in the chain holds typing it refused.
    return std::any_of(targets.begin(), targets.end(),
                       [](const CCommandTarget* target) { return target->HoldsRefusedTyping(); });
}

bool CMainFrame::ExecuteCommand(int id)
{
    // An id missing from the command table does nothing and returns false.
    const CCommandInfo* info = FindCommand(id);
    if (!info)
        return false;
    const std::vector<CCommandTarget*> targets = Targets();
    // The same checks that grey an action are made again here, so a shortcut or a direct call
    // cannot run a disabled command.
    if (!IsCommandEnabled(*info, CurrentCommandState(), targets))
        return false;
    // A name or an angle still being typed is taken first: Ctrl+S saves
    // it, Delete from the menu deletes after it. What is refused stops the
    // command.
    if (!FinishTyping())
        return false;
    // A tool's unplaced element is dropped before the sign is saved, printed, previewed or
    // exported.
    if (TakesTheWholeSign(id))
        PutDownWaitingElement();
    // A target that handles the id but returns false from OnCommand lets the chain go on to the
    // next one.
    for (CCommandTarget* target : targets) {
        if (target->HandlesCommand(id) && target->OnCommand(id)) {
            updateActions();
            return true;
        }
    }
    return false;
}

void CMainFrame::UpdateActionsNow()
{
    // Stopping the timer cancels any deferred update already requested, which this one replaces.
    m_updateTimer->stop();
    const std::vector<CCommandTarget*> targets = Targets();
    const CCommandState state = CurrentCommandState();
    for (const CCommandInfo& info : AllCommands()) {
        // Every command in the table got an action in CreateActions, so the lookup is not tested
        // for null here.
        QAction* action = Action(info.id);
        action->setEnabled(IsCommandEnabled(info, state, targets));
        if (info.checked)
            action->setChecked(info.checked(state));
    }
    // A non-empty webMenuText hook renames the web page item; otherwise the table text is used.
    Action(ID_WEB_PAGE)
        ->setText(FrameHooks().webMenuText.isEmpty()
                      ? QString::fromUtf8(FindCommand(ID_WEB_PAGE)->text)
                      : FrameHooks().webMenuText);
    QList<QAction*> menus;
    for (QMenu* menu : m_menus)
        menus.append(menu->menuAction());
    // In data entry the whole menu bar is greyed, top menus included. The actions behind it are
    // already limited by WorksInDataEntry.
    EnableMenus(menuBar(), menus, !m_dataEntryMode);
}

namespace {

// Holds back the menu bar's news of its menus' changes: it lays out all of
// its items again at each one.
class CHeldMenuNews : public QObject
{
public:
    // Swallows each ActionChanged event sent to the bar and remembers the last action named; every
    // other event passes on.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ActionChanged)
            return QObject::eventFilter(watched, event);
        // Only the last one is kept: one event is enough to make the bar lay out all its items
        // again.
        last = static_cast<QActionEvent*>(event)->action();
        return true;
    }
    QAction* last = nullptr;
};

} // namespace

void EnableMenus(QMenuBar* bar, const QList<QAction*>& menus, bool on)
{
    // A menu bar of the desktop's own takes each menu's news on its own.
    const bool hold = !bar->isNativeMenuBar();
    // The filter lives on the stack and is removed before the function returns along the path that
    // installs it.
    CHeldMenuNews news;
    // A native menu bar gets no filter; each change then reaches it on its own.
    if (hold)
        bar->installEventFilter(&news);
    for (QAction* menu : menus)
        menu->setEnabled(on);
    if (!hold)
        return;
    // The filter comes off before the one event is sent, so that event reaches the bar.
    bar->removeEventFilter(&news);
    // One change stands for all of them: the bar lays its items out once.
    if (news.last) {
        QActionEvent changed(QEvent::ActionChanged, news.last);
        QCoreApplication::sendEvent(bar, &changed);
    }
}

bool CMainFrame::FrameHandles(int id) const
{
    // The ids the frame itself runs in FrameCommand; they must be kept matched with its cases.
    switch (id) {
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
    case ID_EXPORT_TEXT:
    case ID_APP_EXIT:
    case ID_VIEW_TOOLBAR:
    case ID_VIEW_STATUS_BAR:
    case ID_VIEW_DRAW_TOOLBAR:
    case ID_VIEW_LAYOUT_TOOLBAR:
    case ID_WEB_PAGE:
    case ID_SWITCH_DOCKING:
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_SETUP:
    case ID_SIGN_PROPERTIES:
    case ID_HEADER_FOOTER:
    case ID_HELP:
    case ID_HELP_FINDER:
    case ID_CONTEXT_HELP:
    case ID_DEFAULT_HELP:
        return true;
    default:
        break;
    }
    // Only slots that hold a file are handled, so empty recent slots stay disabled.
    if (id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST)
        return id - ID_FILE_MRU_FIRST < m_recentFiles.size();
    return false;
}

bool CMainFrame::FrameCommand(int id)
{
    // Each case returns true, so the chain stops here even when the dialog behind it is cancelled.
    switch (id) {
    case ID_FILE_NEW:
        OnFileNew();
        return true;
    case ID_FILE_OPEN:
        OnFileOpen();
        return true;
    case ID_FILE_SAVE:
        SaveSign();
        return true;
    case ID_FILE_SAVE_AS:
        SaveSignAs();
        return true;
    case ID_EXPORT_TEXT:
        OnExportText();
        return true;
    // close goes through closeEvent, which can refuse.
    case ID_APP_EXIT:
        close();
        return true;
    case ID_VIEW_TOOLBAR:
        ToggleBar(m_mainBar);
        return true;
    case ID_VIEW_STATUS_BAR:
        ToggleBar(statusBar());
        return true;
    case ID_VIEW_DRAW_TOOLBAR:
        ToggleBar(m_drawBar);
        return true;
    case ID_VIEW_LAYOUT_TOOLBAR:
        ToggleBar(m_layoutBar);
        return true;
    case ID_WEB_PAGE:
        OnWebPage();
        return true;
    // Moves the data view between the right column and the lower row (see OnSwitchDocking).
    case ID_SWITCH_DOCKING:
        OnSwitchDocking();
        return true;
    case ID_FILE_PRINT:
        OnFilePrint();
        return true;
    case ID_FILE_PRINT_SETUP:
        OnPrintSetup();
        return true;
    case ID_SIGN_PROPERTIES:
        OnSignProperties();
        return true;
    case ID_HEADER_FOOTER:
        OnHeaderFooter();
        return true;
    case ID_CONTEXT_HELP:
        // The next click names what it wants help on: an element on the
        // canvas opens the topic of its kind, anything else the first topic.
        if (!m_helpMode) {
            m_helpMode = true;
            QApplication::setOverrideCursor(Qt::WhatsThisCursor);
        }
        return true;
    // These help commands open the help pages without a topic.
    case ID_HELP:
    case ID_HELP_FINDER:
    case ID_DEFAULT_HELP:
        CSignApp::WinHelp();
        return true;
    default:
        break;
    }
    // A recent id maps to its slot index: the first recent id opens entry 0.
    if (id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST) {
        OpenRecentFile(id - ID_FILE_MRU_FIRST);
        return true;
    }
    return false;
}

void CMainFrame::FillFrameState(CCommandState& state) const
{
    // The frame's part of the state: bar visibility, the select tool, and counts read from the
    // element list, undo history, paper, price formats and data link.
    state.dataEntryMode = m_dataEntryMode;
    state.mainToolBarVisible = !m_mainBar->isHidden();
    state.drawToolBarVisible = !m_drawBar->isHidden();
    state.layoutToolBarVisible = !m_layoutBar->isHidden();
    state.statusBarVisible = !statusBar()->isHidden();
    state.selectToolReleased = m_selectToolReleased;

    // The element, undo, paper and price-format counts come from shared instances; the command
    // table's predicates read them, for example to enable undo.
    const CElementList& elements = TheElementList();
    state.elementCount = elements.GetCount();
    state.hasLinkedElements = elements.HasLinkedElements();
    state.hasDataEntrySources = elements.HasDataEntryElements();
    const CUndoHistory& history = TheUndoHistory();
    state.canUndo = history.CanUndo();
    state.canRedo = history.CanRedo();

    const CPaper& paper = ThePaper();
    state.stockCount = paper.StockCount();
    // The stock fields are filled only when a stock is current; otherwise they keep their
    // defaults.
    if (const CPaperStock* stock = paper.Current()) {
        state.stockBuiltIn = stock->builtIn != 0;
        state.labelsPerPage = stock->LabelsPerSheet();
    }
    state.priceFormatCount = ThePriceFormatList().GetCount();
    if (CDataLinkSeam* link = App().dataLink)
        state.linkKind = link->GetLinkKind();
}

void CMainFrame::ToggleBar(QWidget* bar)
{
    // Flips visibility, since setVisible(true) is passed exactly when the bar is hidden. The panes
    // are then sized again, because the client area changes size.
    bar->setVisible(bar->isHidden());
    RecalcPaneSizes();
}

void CMainFrame::SetCanvas(QWidget* canvas)
{
    // A null canvas, or the one already in place, changes nothing.
    if (!canvas || canvas == m_canvas)
        return;
    // The new canvas takes index 0 of the upper row, and the placeholder or previous canvas is
    // deleted.
    QWidget* old = m_upperRow->replaceWidget(0, canvas);
    m_canvas = canvas;
    delete old;
    // The new widget at index 0 is marked as not collapsible again, as CreateClient set for the
    // one it replaces.
    m_upperRow->setCollapsible(0, false);
    if (auto* view = qobject_cast<CDesignView*>(canvas)) {
        // A drag, nudge or layout command on the canvas changes the shown
        // element: its pane shows the new values.
        connect(view, &CDesignView::paneRefreshRequested, this, &CMainFrame::RefreshPaneValues);
        // The corner box switched the display unit: the canvas clears the
        // selection and the sign settings pane is made again in the new unit.
        TheGrid().onUnitsToggled = [frame = QPointer<CMainFrame>(this)] {
            if (frame && !frame->ExecuteCommand(ID_SHOW_SIGN_SETTINGS))
                frame->SwitchElementView(nullptr);
        };
    }
    RecalcPaneSizes();
    updateActions();
}

// --- property pane ----------------------------------------------------------

void CMainFrame::RegisterPaneCreator(int typeCode, PaneCreator creator)
{
    // An empty creator removes the registration, so that type falls back to the placeholder pane.
    if (creator)
        PaneCreators()[typeCode] = std::move(creator);
    else
        PaneCreators().erase(typeCode);
}

void CMainFrame::SetSettingsPaneCreator(SettingsPaneCreator creator)
{
    SettingsPaneMaker() = std::move(creator);
}

void CMainFrame::SetPaneRefresher(std::function<void(QWidget* pane)> refresher)
{
    PaneRefresher() = std::move(refresher);
}

void CMainFrame::SetPaneReuser(std::function<bool(QWidget*, CElement*, bool)> reuser)
{
    PaneReuser() = std::move(reuser);
}

QWidget* CMainFrame::PropertyPane() const
{
    // Null before the client exists or while the right column holds no widget.
    return m_rightColumn ? m_rightColumn->widget() : nullptr;
}

QWidget* CMainFrame::TakePane()
{
    // Ownership passes to the caller, which must set the widget elsewhere or dispose of it.
    return m_rightColumn->takeWidget();
}

void CMainFrame::SetPane(QWidget* pane)
{
    m_rightColumn->setWidget(pane);
    // The scroll area takes ownership of the pane.
    pane->show();
}

void CMainFrame::SetLowerRow(QWidget* widget)
{
    // The data view is not disposed of here; ShowDataView and OnSwitchDocking handle it.
    QWidget* old = m_lowerRow->takeWidget();
    if (old != m_dataView)
        DisposeOfWindow(old, this);
    m_lowerRow->setWidget(widget);
    widget->show();
}

// Returns FALSE when nothing was shown: panes not built yet, data entry on, or a creator that gave
// no pane.
BOOL CMainFrame::SwitchElementView(CElement* element)
{
    CWaitCursor wait;
    // The data-entry pane holds the right column while data is entered.
    if (!m_panesCreated || m_dataEntryMode)
        return FALSE;

    // An element deleted since it was shown is simply forgotten.
    if (m_shownElement && !TheElementList().Contains(m_shownElement))
        m_shownElement = nullptr;

    // Tabbed panes (text, picture and barcode) go back to their first page, whether they use a tab
    // widget or a bare tab bar.
    if (element && element == m_shownElement) {
        // The same element again: its pane stays; a tabbed pane goes back
        // to its first page.
        const int type = element->GetTypeCode();
        if (type == TYPE_TEXT || type == TYPE_PICTURE || type == TYPE_BARCODE) {
            if (QWidget* pane = PropertyPane()) {
                if (auto* tabs = pane->findChild<QTabWidget*>())
                    tabs->setCurrentIndex(0);
                else if (auto* strip = pane->findChild<QTabBar*>())
                    strip->setCurrentIndex(0);
            }
        }
        return TRUE;
    }

    const CFrameHooks& hooks = FrameHooks();
    const PaneKind* kind = element ? FindPaneKind(element->GetTypeCode()) : nullptr;
    // The pane of an element still in the sign shows another of its kind in
    // place of it, as a pane made for it would (a duplicate, the next
    // barcode picked): nothing is built or laid out again.
    if (kind && m_shownElement && m_paneFormId == kind->formId && !m_shownElement->m_ownedByTable &&
        !element->m_ownedByTable && PaneReuser() && PaneReuser()(PropertyPane(), element, false)) {
        // Undo records the element's state before the reused pane can edit it. The same happens on
        // the full path below.
        TheUndoHistory().Record(UNDO_CHANGED, element);
        // If the reuser refuses at this second call, the old pane is disposed of and a new one is
        // built below.
        if (PaneReuser()(PropertyPane(), element, true)) {
            m_firstPane = false;
            m_shownElement = element;
            updateActions();
            return TRUE;
        }
        // This path leaves any table-cell mark as it was. The other path clears the mark of the
        // element shown before.
        DisposeOfWindow(TakePane(), this);
    } else {
        // A table cell that was shown loses its mark before its pane goes.
        if (m_shownElement && m_shownElement->m_ownedByTable && hooks.markTableCell)
            hooks.markTableCell(m_shownElement, false);
        DisposeOfWindow(TakePane(), this);
        if (element)
            TheUndoHistory().Record(UNDO_CHANGED, element);
    }

    // Form 361 (sign settings) stays the form number unless the element has a pane kind.
    QWidget* pane = nullptr;
    int formId = kSettingsForm;
    if (kind) {
        formId = kind->formId;
        // A registered creator builds the real pane. Without one, a placeholder names the kind.
        auto it = PaneCreators().find(kind->typeCode);
        if (it != PaneCreators().end()) {
            pane = it->second(element);
        } else {
            const QString title = QString::fromUtf8(kind->title);
            pane = MakePlaceholderPane(
                formId, title,
                tr("The properties of the selected %1 will be edited here.").arg(title.toLower()));
        }
        // A cell owned by a table is marked while its pane is shown; the else branch above clears
        // the mark when another pane replaces it.
        if (pane && element->m_ownedByTable && hooks.markTableCell)
            hooks.markTableCell(element, true);
    } else if (SettingsPaneMaker()) {
        // The pane the frame starts with, like one for an element without a
        // pane of its own, reads "Sign ..."; the one for no selection once
        // the user has selected an element reads "Label ...".
        pane = SettingsPaneMaker()(element, element != nullptr || m_firstPane);
    } else {
        pane = MakePlaceholderPane(kSettingsForm, tr("Sign Settings"),
                                   tr("The paper and printer of the sign are shown here while "
                                      "no element is selected."));
    }

    // With no pane the frame forgets the element, so the next call does not take the same-element
    // shortcut.
    if (!pane) {
        m_shownElement = nullptr;
        updateActions();
        return FALSE;
    }
    // The sign settings pane the frame starts with keeps its "Sign"
    // captions through the start (a new or opened sign) until an element
    // has had its pane.
    if (element)
        m_firstPane = false;
    SetPane(pane);
    // Counts every pane built through this path; reuse in place does not add to it.
    ++m_panesBuilt;
    m_paneFormId = formId;
    m_shownElement = element;
    // The canvas keeps its zoom, and a drag its mapping, while the column
    // takes the new pane's width.
    auto* view = qobject_cast<CDesignView*>(m_canvas);
    // The hold stops the canvas from refitting its zoom while the column takes the new pane's
    // width.
    if (view)
        view->HoldFittedZoom(true);
    RecalcPaneSizes();
    if (view)
        view->HoldFittedZoom(false);
    updateActions();
    return TRUE;
}

void CMainFrame::RefreshPaneValues()
{
    // The data-entry pane holds the right column while data is entered.
    if (m_dataEntryMode || !PaneRefresher())
        return;
    if (QWidget* pane = PropertyPane())
        PaneRefresher()(pane);
}

void CMainFrame::RefreshElementView()
{
    // Clearing the shown element first skips both the same-element shortcut and reuse in place, so
    // a new pane is built for the element.
    CElement* element = m_shownElement;
    m_shownElement = nullptr;
    SwitchElementView(element);
}

// --- data entry -------------------------------------------------------------

void CMainFrame::ShowDataView(bool on)
{
    // Asking for the mode already on does nothing.
    if (on == m_dataEntryMode)
        return;
    if (on) {
        // The visibility of the three bars is saved and they are hidden; they come back as they
        // were when data entry ends.
        QToolBar* bars[3] = {m_mainBar, m_drawBar, m_layoutBar};
        for (int i = 0; i < 3; ++i) {
            m_barsBeforeDataEntry[i] = !bars[i]->isHidden();
            bars[i]->hide();
        }
        m_dataEntryBar->show();
        // The sign's settings come back when data entry ends: their pane
        // waits hidden instead of being built anew.
        QWidget* pane = TakePane();
        // Only the sign settings pane is kept, and only while no element is shown. It is
        // reparented to the frame because it leaves the scroll area.
        if (pane && m_paneFormId == kSettingsForm && !m_shownElement) {
            pane->setParent(this);
            pane->hide();
            m_settingsPane = pane;
        } else {
            DisposeOfWindow(pane, this);
        }
        const CFrameHooks& hooks = FrameHooks();
        // A createDataView hook that gives null, or is unset, falls back to a placeholder pane.
        m_dataView = hooks.createDataView ? hooks.createDataView() : nullptr;
        if (!m_dataView)
            m_dataView = MakePlaceholderPane(kDataEntryForm, tr("Data Entry"),
                                             tr("The data of the sign is typed here."));
        // Docking side 3 puts the data view in the lower row, with an empty view in the right
        // column. Any other side puts it in the right column.
        if (TheSignSettings().dataViewDocking == 3) {
            SetPane(new CNullView);
            SetLowerRow(m_dataView);
        } else {
            SetPane(m_dataView);
        }
        m_shownElement = nullptr;
        m_paneFormId = kDataEntryForm;
        m_dataEntryMode = true;
    } else {
        m_dataEntryBar->hide();
        // Only bars that were visible before data entry are shown again.
        QToolBar* bars[3] = {m_mainBar, m_drawBar, m_layoutBar};
        for (int i = 0; i < 3; ++i) {
            if (m_barsBeforeDataEntry[i])
                bars[i]->show();
        }
        // A data view in the lower row is taken out and disposed of, and an empty view takes its
        // place.
        if (m_lowerRow->widget() == m_dataView) {
            m_lowerRow->takeWidget();
            DisposeOfWindow(m_dataView, this);
            SetLowerRow(new CNullView);
        }
        // A data-entry pane in the right column goes with the pane switch.
        m_dataView = nullptr;
        // The mode is turned off before SwitchElementView is called, since that returns at once
        // during data entry.
        m_dataEntryMode = false;
        // std::exchange empties the stored pointer while taking the kept pane. data() is null when
        // that pane has been destroyed meanwhile, and then the settings pane is built anew.
        if (QWidget* settings = std::exchange(m_settingsPane, nullptr).data()) {
            // Shown again, the settings read the paper and printer afresh.
            DisposeOfWindow(TakePane(), this);
            SetPane(settings);
            m_paneFormId = kSettingsForm;
            m_shownElement = nullptr;
        } else {
            // A data view still in the right column is disposed of here as SwitchElementView takes
            // the pane.
            SwitchElementView(nullptr);
        }
    }
    RecalcPaneSizes();
    UpdateActionsNow();
}

void CMainFrame::OnSwitchDocking()
{
    // Side 2 is the right column and side 3 the lower row. The view is moved between them only
    // during data entry; otherwise only the setting changes.
    int& side = TheSignSettings().dataViewDocking;
    if (m_dataEntryMode && m_dataView) {
        // The data view is taken out of the right column without being disposed of, and moves to
        // the lower row.
        if (side == 2) {
            m_rightColumn->takeWidget();
            SetPane(new CNullView);
            SetLowerRow(m_dataView);
        } else {
            // The data view leaves the lower row, and the right column's empty view is disposed of
            // to make room for it.
            m_lowerRow->takeWidget();
            SetLowerRow(new CNullView);
            DisposeOfWindow(TakePane(), this);
            SetPane(m_dataView);
        }
    }
    // Side 2 becomes 3, and any other value becomes 2.
    side = side == 2 ? 3 : 2;
    if (auto* data = qobject_cast<CDataView*>(m_dataView))
        data->RecalcLayout(side);
    RecalcPaneSizes();
    // The docking side is kept in the sign's settings, so the sign now counts as changed.
    m_document.SetModifiedFlag(true);
    updateActions();
}

void CMainFrame::RecalcPaneSizes()
{
    // Before the client exists there is nothing to size.
    if (!m_panesCreated)
        return;
    // A row or column that shows nothing is hidden, with its splitter bar.
    const bool lowerRowUsed = m_dataEntryMode && m_lowerRow->widget() == m_dataView;
    m_lowerRow->setVisible(lowerRowUsed);
    m_rightColumn->setVisible(!lowerRowUsed);

    // A splitter with no size yet, before the first show, is left as it is.
    const int width = m_splitter->width();
    const int height = m_splitter->height();
    if (width <= 0 || height <= 0)
        return;
    // One extra pixel on the scroll-bar width is the room a vertical bar needs when a form is
    // taller than the column.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 1;
    const int handle = m_upperRow->handleWidth();

    if (lowerRowUsed) {
        // The lower row gets the form's height, at most the splitter height less the handle: with
        // height 700, handle 5 and a 200-pixel form, the sizes are 495 and 200.
        const int rowHeight = std::min(FormSize(m_dataView).height(), height - handle);
        m_splitter->setSizes({height - rowHeight - handle, rowHeight});
        return;
    }
    const QWidget* form = m_dataEntryMode ? m_dataView : PropertyPane();
    const QSize size = FormSize(form);
    int columnWidth = size.width();
    // Data entry always reserves the scroll bar; another form reserves it only when taller than
    // the area. With width 1000, handle 5, a 260-pixel form and a 17-pixel bar, the sizes are 718
    // and 277.
    if (m_dataEntryMode || size.height() > height)
        columnWidth += scrollBar;
    columnWidth = std::min(columnWidth, width - handle);
    m_upperRow->setSizes({width - columnWidth - handle, columnWidth});
}

// --- status bar ---------------------------------------------------------------

void CMainFrame::SetStatusPosition(int x, int y)
{
    // Positions arrive in tenths of a millimetre: 1234 shows as 123.4, or in inches to two places
    // when the display unit is 1.
    double mmX = x / 10.0;
    double mmY = y / 10.0;
    QString text;
    if (App().general.displayUnits == 1) {
        MmToInches(mmX);
        MmToInches(mmY);
        text = QString::asprintf("%.2f,%.2f", mmX, mmY);
    } else {
        text = QString::asprintf("%.1f,%.1f", mmX, mmY);
    }
    m_positionPane->setText(text);
}

void CMainFrame::SetStatusZoom(int percent)
{
    // The percent sign is doubled in the format, so 150 shows as "150%".
    m_zoomPane->setText(QString::asprintf("%d%%", percent));
}

void CMainFrame::EndHelpMode()
{
    // Calling this outside help mode does nothing, so the override cursor is restored exactly once
    // for each time it was set.
    if (!m_helpMode)
        return;
    m_helpMode = false;
    QApplication::restoreOverrideCursor();
}

void CMainFrame::UncheckSelectTool()
{
    // The flag reaches the command state through FillFrameState; only the action's check mark is
    // cleared here.
    m_selectToolReleased = true;
    Action(ID_TOOL_SELECT)->setChecked(false);
}

void CMainFrame::RecheckSelectTool()
{
    // The next action update sets the check mark again from the state.
    if (!m_selectToolReleased)
        return;
    m_selectToolReleased = false;
    updateActions();
}

// --- events -------------------------------------------------------------------

// Commands that save, print, preview or export the sign as it stands.
bool CMainFrame::TakesTheWholeSign(int id)
{
    // Commands that act on the sign as it stands, so a tool's unplaced element is put down first.
    switch (id) {
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
    case ID_FILE_PRINT:
    case ID_PREVIEW_SINGLE:
    case ID_PREVIEW_SHEET:
    case ID_EXPORT_TEXT:
    case ID_EXPORT_ZIP:
    case ID_APP_EXIT:
        return true;
    default:
        return false;
    }
}

// An element a tool made but has not yet placed is not part of the sign:
// the tool is put down before the sign is saved, printed or exported.
void CMainFrame::PutDownWaitingElement()
{
    // Switching to the select tool discards the element a tool made but has not placed.
    auto* view = qobject_cast<CDesignView*>(m_canvas);
    if (view && view->PendingElement())
        view->SetMode(MODE_SELECT);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A name or value the user is typing that is refused keeps the window open.
    if (!FinishTyping()) {
        event->ignore();
        return;
    }
    PutDownWaitingElement();
    // Cancelling the save prompt, or a failed save, keeps the window open.
    if (SaveModified())
        event->accept();
    else
        event->ignore();
}

namespace {

QString FirstLocalFile(const QMimeData* data)
{
    // Returns the first URL that is a local file; other URLs are skipped, and an empty string
    // means none.
    if (!data || !data->hasUrls())
        return QString();
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return QString();
}

} // namespace

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags that carry a local file are taken; others go to the base class.
    if (!FirstLocalFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        QMainWindow::dragEnterEvent(event);
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    // One sign is open at a time: the first file dropped is opened.
    const QString path = FirstLocalFile(event->mimeData());
    // A drop with no local file is left to the base class.
    if (path.isEmpty()) {
        QMainWindow::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    // The window is activated before the typing check, the unsaved-changes prompt and the open.
    activateWindow();
    if (FinishTyping() && SaveModified())
        OpenSign(path);
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    // The columns are sized first so that WindowResized fits the sign to the canvas's new width;
    // during data entry the sign is not refitted.
    QMainWindow::resizeEvent(event);
    RecalcPaneSizes();
    // The sign fitted once the columns have their widths for the new size.
    if (auto* view = qobject_cast<CDesignView*>(m_canvas); view && !m_dataEntryMode)
        view->WindowResized();
}

void CMainFrame::showEvent(QShowEvent* event)
{
    // The splitters have a real size only once the window is shown, so the panes are sized here.
    QMainWindow::showEvent(event);
    RecalcPaneSizes();
    updateActions();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // What the user just did may have changed what the commands may do.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Help mode: the click names what the user wants help on. On the
        // canvas it is the element under the pointer, elsewhere in this
        // window the first topic. The click does nothing else.
        if (m_helpMode) {
            auto* widget = qobject_cast<QWidget*>(watched);
            // Only clicks inside this window end help mode; a click in another window passes on.
            if (widget && widget->window() == this) {
                EndHelpMode();
                m_swallowRelease = true;
                QString topic;
                auto* view = qobject_cast<CDesignView*>(m_canvas);
                // A click on the canvas viewport is turned into logical units and asks for the
                // topic of the element under it; other widgets get the first topic.
                if (view && widget == view->viewport()) {
                    const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
                    topic = CDesignView::HelpTopicAt(view->DPtoLP(CPoint(p.x(), p.y())));
                }
                CSignApp::WinHelp(topic);
                return true;
            }
        }
        break;
    // The release of the click that ended help mode is swallowed, so the widget under it never
    // sees half a click.
    case QEvent::MouseButtonRelease:
        if (m_swallowRelease) {
            m_swallowRelease = false;
            return true;
        }
        // A finished click or key release may have changed the selection or the text, so the
        // actions are updated.
        updateActions();
        break;
    case QEvent::KeyRelease:
        updateActions();
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Escape leaves help mode without help.
        if (m_helpMode && key->key() == Qt::Key_Escape) {
            EndHelpMode();
            return true;
        }
        // F1 in a dialog of the program opens the help pages as it does in
        // the main window (whose own F1 is the Help command's shortcut). The
        // first widget of the dialog that the key reaches takes it, whether
        // or not the dialog has become the active window yet: a key pressed
        // the moment the dialog opens arrives before the activation does.
        QWidget* modal = QApplication::activeModalWidget();
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only a bare F1 in a modal dialog other than this window opens help; the main window's
        // own F1 goes to its Help shortcut.
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier && modal &&
            modal != this && widget && widget->window() == modal) {
            CSignApp::WinHelp();
            return true;
        }
        break;
    }
    default:
        break;
    }
    // Events not handled above go on to the base class.
    return QMainWindow::eventFilter(watched, event);
}
