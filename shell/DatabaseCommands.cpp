/*
 * Carries out the sign's database commands (connect, change, disconnect, data entry order, data
 * tree) and installs static hooks so that the option list page, the date-time page and the data
 * store dialog can run the connection wizard or open help. The destructor clears those hooks
 * again. Every command that alters the sign's link runs the wizard through RunWizard and
 * RunDatabaseWizard, then SignChanged rebuilds the data-source map, marks the sign modified and
 * queues a refresh of the element pane. Link kind 1 stands for a data store link and 0 for a
 * database link; kind -1 leaves Disconnect nothing to do.
 */
#include "DatabaseCommands.h"

#include "ConnectionWizard.h"
#include "DataEntryOrderDlg.h"
#include "DataSourceMap.h"
#include "DataStoreDlg.h"
#include "DataTreeDlg.h"
#include "DatabaseLink.h"
#include "DateTimePage.h"
#include "ElementList.h"
#include "MainFrame.h"
#include "Messages.h"
#include "OptionList.h"
#include "OptionListPage.h"
#include "Preferences.h"
#include "ResourceIds.h"
#include "SignApp.h"
#include "VariableList.h"
#include "ZipCommands.h"

#include <QFileInfo>


// The hooks capture this, so the destructor must clear them before this object goes.
CDatabaseCommands::CDatabaseCommands(CMainFrame* frame) : QObject(frame), m_frame(frame)
{
    setObjectName(QStringLiteral("databaseCommands"));
    frame->AddCommandTarget(this);
    // An option list has a database of its own: the wizard links the list,
    // never the sign. Change starts from the list's database.
    COptionListPage1::s_connect = [this](QWidget* parent, COptionList& list, bool) {
        // Each call works on a new link, started from the list's settings when the list is already
        // linked. After the wizard finishes, the list keeps its settings and the link is handed to
        // TheOptionListLinks. A cancelled wizard leaves the list untouched.
        auto link = std::make_unique<CDatabaseLink>();
        if (list.IsLinked())
            ApplyOptionListSettings(*link, list.m_link);
        if (!RunDatabaseWizard(parent ? parent : m_frame, *link))
            return false;
        list.m_link = OptionListSettingsOf(*link);
        TheOptionListLinks().Keep(list.m_link, std::move(link));
        return list.IsLinked();
    };
    CDateTimePage2::s_linkDatabase = [this](QWidget* parent) {
        // Passing false keeps an existing connection instead of offering a change.
        return LinkForVariable(parent, false);
    };
    CDataStoreDlg::s_openHelp = [](const QString& topic) { CSignApp::WinHelp(topic); };
}

CDatabaseCommands::~CDatabaseCommands()
{
    COptionListPage1::s_connect = nullptr;
    CDateTimePage2::s_linkDatabase = nullptr;
    CDataStoreDlg::s_openHelp = nullptr;
}

// Returns true when the sign has a database link for the variable afterwards. A data store link
// refuses with a message. An existing link with change false returns true at once. With change
// true, the user must first agree to the warning.
bool CDatabaseCommands::LinkForVariable(QWidget* parent, bool change)
{
    CDatabaseLink& link = TheDatabaseLink();
    if (link.GetLinkKind() == 1) {
        AppMessageBoxId(IDS_LINK_USED_FOR_DATA_STORAGE);
        return false;
    }
    const bool linked = link.GetLinkKind() == 0 && link.IsConnected();
    if (linked && !change)
        return true;
    if (linked && AppMessageBoxId(IDS_CHANGE_DATABASE_WARNING, MB_YESNO | MB_ICONWARNING) != IDYES)
        return false;
    // A cancelled wizard leaves the sign's link as it was.
    if (!RunWizard(parent))
        return false;
    // Only a changed database can break existing element links, so the check runs only when a link
    // was already there.
    if (linked && !TheElementList().CheckDataLinks())
        AppMessageBoxId(IDS_DATABASE_LINK_PARTLY_BROKEN, MB_OK | MB_ICONEXCLAMATION);
    // The page stays open over the pane: the sign is marked changed, and
    // the pane shows the new fields when it is next shown.
    m_frame->Document().SetModifiedFlag(true);
    m_frame->UpdateTitle();
    m_frame->updateActions();
    return true;
}

bool CDatabaseCommands::HandlesCommand(int id) const
{
    switch (id) {
    case ID_DATABASE_CONNECT:
    case ID_DATABASE_CHANGE:
    case ID_DATABASE_DISCONNECT:
    case ID_DATA_ENTRY_ORDER:
    case ID_DATA_TREE:
        return true;
    default:
        return false;
    }
}

bool CDatabaseCommands::OnCommand(int id)
{
    switch (id) {
    case ID_DATABASE_CONNECT:
        OnConnect();
        return true;
    case ID_DATABASE_CHANGE:
        OnChangeDatabase();
        return true;
    case ID_DATABASE_DISCONNECT:
        OnDisconnect();
        return true;
    case ID_DATA_ENTRY_ORDER:
        OnDataEntryOrder();
        return true;
    case ID_DATA_TREE:
        OnDataTree();
        return true;
    default:
        return false;
    }
}

void CDatabaseCommands::FillCommandState(CCommandState& state) const
{
    if (TheDatabaseLink().m_jetPresent)
        state.databaseEngine = true;
    // Set when the data-source map has no nodes.
    state.dataPathsEmpty = TheDataSourceMap().GetNodeCount() == 0;
}

bool RunDatabaseWizard(QWidget* parent, CDatabaseLink& link)
{
    // File chooser for the wizard: it starts in the given file's folder, or in the last database
    // folder when none is given.
    auto choose = [](QWidget* parent, const QString& filter, const QString& current) {
        CFileChoice choice;
        choice.title = CDatabaseCommands::tr("Select Database File");
        choice.filter = filter;
        QString& last = CShellSettings::Current().lastDatabaseFolder;
        choice.suggested = current.isEmpty() ? last : current;
        const QString path = ChooseFileFor(parent, choice);
        // The next box starts where this file was chosen, also when this
        // wizard is cancelled.
        if (!path.isEmpty())
            last = QFileInfo(path).absolutePath();
        return path;
    };
    if (!RunConnectionWizard(parent, link, choose, CShellSettings::Current().lastDatabaseFolder))
        return false;
    // A connection string names no file, so only other types move the remembered folder to the
    // data source's folder.
    if (link.m_typeId != kDatabaseTypeConnectionString)
        CShellSettings::Current().lastDatabaseFolder = QFileInfo(link.m_dataSource).absolutePath();
    return true;
}

bool RunDatabaseWizard(QWidget* parent)
{
    return RunDatabaseWizard(parent, TheDatabaseLink());
}

bool CDatabaseCommands::RunWizard(QWidget* parent)
{
    return RunDatabaseWizard(parent ? parent : m_frame, TheDatabaseLink());
}

// The data-source map is rebuilt first, then the sign is marked modified and its title updated.
// The pane refresh is queued so it runs after the command has returned, while the action states
// update at once.
void CDatabaseCommands::SignChanged()
{
    TheDataSourceMap().Rebuild();
    m_frame->Document().SetModifiedFlag(true);
    m_frame->UpdateTitle();
    // The pane shows the elements' sources anew once the command is over.
    QMetaObject::invokeMethod(
        m_frame, [frame = m_frame] { frame->RefreshElementView(); }, Qt::QueuedConnection);
    m_frame->updateActions();
}

void CDatabaseCommands::OnConnect()
{
    CDatabaseLink& link = TheDatabaseLink();
    if (link.GetLinkKind() == 1)
        return;
    // One database per sign: a new one breaks the elements' links to the
    // fields of the old, once the user has agreed and the wizard finished.
    bool breakLinks = false;
    // Only an existing database link with field links needs consent; the default button is No.
    if (link.GetLinkKind() == 0 && TheElementList().HasFieldLink(nullptr)) {
        if (AppMessageBoxId(IDS_ONE_CONNECTION_PER_SIGN,
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return;
        breakLinks = true;
    }
    if (!RunWizard())
        return;
    // Links are broken only after the wizard has finished, so a cancelled wizard keeps them.
    if (breakLinks)
        TheElementList().BreakDataLinks();
    SignChanged();
}

void CDatabaseCommands::OnChangeDatabase()
{
    CDatabaseLink& link = TheDatabaseLink();
    if (link.GetLinkKind() != 0)
        return;
    if (AppMessageBoxId(IDS_CHANGE_DATABASE_WARNING, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    // A cancelled wizard leaves the old database and every link to it.
    if (!RunWizard())
        return;
    // Tells the user whether every element link still matches the new database or only some of
    // them do.
    if (TheElementList().CheckDataLinks())
        AppMessageBoxId(IDS_DATABASE_LINK_CHANGED, MB_OK | MB_ICONINFORMATION);
    else
        AppMessageBoxId(IDS_DATABASE_LINK_PARTLY_BROKEN, MB_OK | MB_ICONEXCLAMATION);
    SignChanged();
}

void CDatabaseCommands::OnDisconnect()
{
    CDatabaseLink& link = TheDatabaseLink();
    const int kind = link.GetLinkKind();
    if (kind == -1)
        return;
    // Only a database link can have field or variable sources to break. A data store link, kind 1,
    // disconnects without asking.
    if (kind == 0) {
        CElementList& elements = TheElementList();
        CVariableList& variables = TheVariableList();
        if (elements.HasFieldLink(nullptr) || variables.HasDatabaseSource()) {
            if (AppMessageBoxId(IDS_DISCONNECT_BREAKS_LINKS,
                                MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
                return;
            elements.BreakDataLinks();
            variables.BreakDatabaseLinks();
        }
    }
    link.Disconnect();
    SignChanged();
}

void CDatabaseCommands::OnDataEntryOrder()
{
    CDataEntryOrderDlg dialog(m_frame);
    // Only an accepted dialog marks the sign modified.
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_frame->Document().SetModifiedFlag(true);
    m_frame->UpdateTitle();
    m_frame->updateActions();
}

void CDatabaseCommands::OnDataTree()
{
    CDataTreeDlg dialog(m_frame);
    // The tree dialog's result is ignored and the sign is not marked modified.
    dialog.exec();
}
