/*
 * Routes the spelling command to one of two checks: while data is entered, the data view's panel
 * checks the typed texts; otherwise the sign's element list is checked, selected elements first.
 * Both paths first call PrepareSpellChecker, which creates the shared speller from the current
 * preferences or reapplies them when they differ, then makes sure a main dictionary is open. The
 * command object registers itself with the main frame as a command target and closes the speller
 * each time the frame resets the sign.
 */
#include "SpellCommands.h"

#include "DataCtrl.h"
#include "DataView.h"
#include "ElementList.h"
#include "MainFrame.h"
#include "Messages.h"
#include "Preferences.h"
#include "SignApp.h"
#include "SpellDlg.h"
#include "SpellOCX.h"

namespace {

// Builds the speller settings from the current spelling preferences field by field, so
// PrepareSpellChecker can compare them with what the speller holds.
CSpellSettings CurrentSettings()
{
    const CSpellPreferences& prefs = CSpellPreferences::Current();
    CSpellSettings settings;
    settings.dictionary = prefs.dictionary;
    settings.options = prefs.options;
    settings.searchLimit = prefs.searchLimit;
    settings.displayLimit = prefs.displayLimit;
    settings.performance = prefs.performance;
    return settings;
}

} // namespace

bool PrepareSpellChecker(bool tell)
{
    RegisterSpellDialog([](const QString& topic) { CSignApp::WinHelp(topic); });
    CSpellOCX& speller = CSpellOCX::Current();
    const CSpellSettings settings = CurrentSettings();
    // The speller is created on first use; later calls reapply settings only when a preference
    // differs from what the speller holds.
    if (!speller.IsCreated())
        speller.Create(settings);
    else if (!(speller.Settings() == settings))
        speller.ApplySettings(settings); // the preferences changed meanwhile
    // Succeeds when a dictionary is already open or the main one opens now; with tell false a
    // caller can test availability without a message.
    if (speller.IsAvailable() || speller.OpenMainDictionary())
        return true;
    if (tell)
        AppMessageBox(QObject::tr("Spelling is unavailable: no spelling dictionary was found."),
                      MB_OK | MB_ICONEXCLAMATION);
    return false;
}

bool CheckDataEntrySpelling(CDataView* data)
{
    if (!data || !data->Panel() || !PrepareSpellChecker(true))
        return false;
    // The completion message shows only when the panel's check returns true.
    if (!data->Panel()->CheckSpelling(true))
        return false;
    AppMessageBoxId(IDS_SPELLING_CHECK_COMPLETE, MB_OK | MB_ICONINFORMATION);
    return true;
}

CSpellCommands::CSpellCommands(CMainFrame* frame) : QObject(frame), m_frame(frame)
{
    setObjectName(QStringLiteral("spellCommands"));
    RegisterSpellDialog([](const QString& topic) { CSignApp::WinHelp(topic); });
    frame->AddCommandTarget(this);
    // Words ignored or changed for all hold for one sign.
    connect(frame, &CMainFrame::signReset, this, [] { CSpellOCX::Current().Close(); });
}

bool CSpellCommands::HandlesCommand(int id) const
{
    return id == ID_SPELLING;
}

bool CSpellCommands::OnCommand(int id)
{
    if (!HandlesCommand(id))
        return false;
    // While data is entered, the typed texts are checked instead.
    if (m_frame->IsDataEntryMode())
        CheckDataEntrySpelling(qobject_cast<CDataView*>(m_frame->DataView()));
    else
        OnSpelling();
    return true;
}

void CSpellCommands::FillCommandState(CCommandState& state) const
{
    // The spelling engine is built in; a missing dictionary is told when the
    // command runs.
    state.spellingAvailable = true;
}

void CSpellCommands::OnSpelling()
{
    if (!PrepareSpellChecker(true))
        return;

    CElementList& list = TheElementList();
    CView* view = App().currentView;
    // Counts the selected elements to pick a pass: with 3 of 10 selected, mode 1 runs first, then
    // mode 2 only after a completed pass and a Yes; with none selected, mode 0 runs once.
    int selected = 0;
    for (const CElement* element : list)
        selected += element->IsSelected() ? 1 : 0;

    BOOL modified = FALSE;
    BOOL completed = FALSE;
    if (selected > 0) {
        completed = list.CheckSpelling(view, 1, modified);
        if (completed && selected < list.GetCount() &&
            AppMessageBoxId(IDS_CONTINUE_SPELLING_CHECK, MB_YESNO | MB_ICONQUESTION) == IDYES)
            completed = list.CheckSpelling(view, 2, modified);
    } else {
        completed = list.CheckSpelling(view, 0, modified);
    }
    // Either pass may set modified, so the document flag, title, panes and canvas are refreshed
    // once, after all passes.
    if (modified) {
        m_frame->Document().SetModifiedFlag();
        m_frame->UpdateTitle();
        m_frame->RefreshPaneValues();
        if (QWidget* canvas = m_frame->Canvas())
            canvas->update();
    }
    if (completed)
        AppMessageBoxId(IDS_SPELLING_CHECK_COMPLETE, MB_OK | MB_ICONINFORMATION);
}
