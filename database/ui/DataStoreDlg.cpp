/*
 * Builds the two data store dialogs. The Add To Data Store box ends through done() with one of
 * three codes, and AskAddToDataStore turns any other ending into IDNO. The Data Store dialog reads
 * the sign's CDatabaseLink when it is built to set its check boxes, key list and file name. It
 * keeps those controls consistent as the user clicks, and writes back to the link only in Apply,
 * which runs from OK. A failed Apply keeps the dialog open. Until the sign has a path, enabling is
 * blocked, and Save Now runs the caller's save callback to get one.
 */
#include "DataStoreDlg.h"

#include "DataStore.h"
#include "DateTime.h"
#include "Element.h"
#include "ElementList.h"
#include "FileName.h"
#include "MessageBox.h"
#include "Messages.h"
#include "Variable.h"
#include "VariableList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// --- Add To Data Store ----------------------------------------------------------------

CAddToDataStoreDlg::CAddToDataStoreDlg(bool allowNew, QWidget* parent) : QDialog(parent)
{
    // The dialog's object name is "id" followed by IDD, so it reads "id203".
    setObjectName(QStringLiteral("id%1").arg(IDD));
    setWindowTitle(tr("Add To Data Store"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(tr("Replace existing data store record for this product ?"), this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Each entry pairs the code that done() returns with the button's label: IDYES and IDNO for
    // Yes and No, and kAddToStoreNew for New.
    const struct
    {
        int result;
        QString text;
    } kinds[] = {{IDYES, tr("&Yes")}, {IDNO, tr("&No")}, {kAddToStoreNew, tr("Ne&w")}};
    for (const auto& kind : kinds) {
        auto* button = new QPushButton(kind.text, this);
        button->setObjectName(QStringLiteral("id%1").arg(kind.result));
        // No button takes Enter by having focus; only Yes is the default, so Enter answers Yes.
        button->setAutoDefault(false);
        if (kind.result == IDYES)
            button->setDefault(true);
        // New stays visible but greyed when allowNew is false.
        if (kind.result == kAddToStoreNew)
            button->setEnabled(allowNew);
        // The result is captured by value, so each button ends the dialog with its own code.
        connect(button, &QPushButton::clicked, this,
                [this, result = kind.result] { done(result); });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
}

// Runs the question modally. Example: Escape rejects the dialog and exec() returns 0, which is
// neither IDYES nor kAddToStoreNew, so IDNO comes back. New passes only when allowNew is set.
int AskAddToDataStore(QWidget* parent, bool allowNew)
{
    CAddToDataStoreDlg dialog(allowNew, parent);
    const int result = dialog.exec();
    // Closing the box is No.
    return result == IDYES || (result == kAddToStoreNew && allowNew) ? result : IDNO;
}

// Empty until installed. The constructor reads it once to enable Help, and the Help handler checks
// it again on each click.
std::function<void(const QString&)> CDataStoreDlg::s_openHelp;

// --- Data Store -------------------------------------------------------------------------

namespace {

// The message shown when Apply refuses the typed store name.
QString StoreNameRefused()
{
    return QObject::tr("The data store is kept beside the sign: give a plain file name, "
                       "without a folder.");
}

} // namespace

// Builds the key list in three passes: first the elements that CDataStore::CanBeKey accepts, then
// option-list variables, then date-time variables sourced from the keyboard. A name is added only
// if it is non-empty and not already present ignoring case. So an element "Code" and a variable
// "CODE" give the single entry "Code", and the earlier pass wins.
QStringList CDataStoreDlg::KeyCandidates(const CElementList& elements,
                                         const CVariableList& variables)
{
    QStringList names;
    const auto add = [&names](const QString& name) {
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
            names << name;
    };
    // Only an element that holds typed text can tell the entries apart.
    for (const CElement* element : elements)
        if (CDataStore::CanBeKey(*element))
            add(element->m_name);
    for (const CVariable* variable : variables)
        if (variable->GetTypeCode() == VARIABLE_OPTION_LIST)
            add(variable->GetName());
    for (const CVariable* variable : variables)
        if (variable->GetTypeCode() == VARIABLE_DATE_TIME && variable->IsKeyboardSourced())
            add(variable->GetName());
    return names;
}

// Example: "labels.mdb" passes. " labels.mdb" fails the trim test, "data\labels" fails on the
// backslash, and any character below 0x20 fails.
bool CDataStoreDlg::IsBareFileName(const QString& name)
{
    if (name.isEmpty() || name != name.trimmed() || name == u'.' || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' ||
            c == u'"' || c == u'<' || c == u'>' || c == u'|')
            return false;
    }
    // The store's table is named after the file: it needs a name before
    // its extension.
    return !CFileName(name).GetFileTitle(false).isEmpty();
}

// The dialog holds references to the link, elements and variables, so they must outlive it; the
// link is written only in Apply.
CDataStoreDlg::CDataStoreDlg(CDatabaseLink& link, const CElementList& elements,
                             const CVariableList& variables, QString signPath,
                             std::function<QString()> saveSign, QWidget* parent)
    : QDialog(parent), m_link(link), m_elements(elements), m_variables(variables),
      m_signPath(std::move(signPath)), m_saveSign(std::move(saveSign))
{
    setObjectName(QStringLiteral("id%1").arg(IDD));
    setWindowTitle(tr("Data Store"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        tr("If you have elements that acquire data from the keyboard you can use the Data Store "
           "feature to save frequently used entries into a database. These can be retrieved "
           "whenever the design is printed, saving the need to retype the data every time."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* saveRow = new QHBoxLayout;
    m_mustSave = new QLabel(tr("You must save the design before you can use this feature."), this);
    m_mustSave->setObjectName(QStringLiteral("mustSave"));
    m_mustSave->setWordWrap(true);
    m_saveNow = new QPushButton(tr("Save Now..."), this);
    m_saveNow->setObjectName(QStringLiteral("id%1").arg(IDC_SAVE_NOW));
    m_saveNow->setAutoDefault(false);
    saveRow->addWidget(m_mustSave, 1);
    saveRow->addWidget(m_saveNow);
    layout->addLayout(saveRow);

    auto* grid = new QGridLayout;
    m_enable = new QCheckBox(tr("&Enable Data Storage Using :"), this);
    m_enable->setObjectName(QStringLiteral("id%1").arg(IDC_ENABLE));
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("id%1").arg(IDC_FILE));
    m_file->setReadOnly(true);
    m_fileEdit = new QPushButton(tr(">"), this);
    m_fileEdit->setObjectName(QStringLiteral("id%1").arg(IDC_FILE_EDIT));
    m_fileEdit->setAutoDefault(false);
    // The edit toggle is kept narrow: the width of "> " plus 16 pixels.
    m_fileEdit->setMaximumWidth(m_fileEdit->fontMetrics().horizontalAdvance(QStringLiteral("> ")) +
                                16);
    m_unique = new QCheckBox(tr("&Unique Entries Identified By :"), this);
    m_unique->setObjectName(QStringLiteral("id%1").arg(IDC_UNIQUE));
    m_key = new QComboBox(this);
    m_key->setObjectName(QStringLiteral("id%1").arg(IDC_KEY));
    m_copyQuantity = new QCheckBox(tr("Include copy quantity"), this);
    m_copyQuantity->setObjectName(QStringLiteral("id%1").arg(IDC_COPY_QUANTITY));
    grid->addWidget(m_enable, 0, 0);
    grid->addWidget(m_file, 0, 1);
    grid->addWidget(m_fileEdit, 0, 2);
    grid->addWidget(m_unique, 1, 0);
    grid->addWidget(m_key, 1, 1, 1, 2);
    grid->addWidget(m_copyQuantity, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    auto* box = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    // OK and Cancel are named id1 and id2; Help's name carries IDC_HELP.
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("id1"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("id2"));
    box->button(QDialogButtonBox::Help)->setObjectName(QStringLiteral("id%1").arg(IDC_HELP));
    // Help opens the topic of the data store; the dialog stays open.
    box->button(QDialogButtonBox::Help)->setEnabled(static_cast<bool>(s_openHelp));
    // The handler captures nothing; it only reads the static callback, which may have been cleared
    // since the button was enabled.
    connect(box, &QDialogButtonBox::helpRequested, this, [] {
        if (s_openHelp)
            s_openHelp(QStringLiteral("datastore"));
    });
    // OK goes through the overridden accept(), which runs Apply and may keep the dialog open;
    // Cancel closes without calling Apply.
    connect(box, &QDialogButtonBox::accepted, this, &CDataStoreDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CDataStoreDlg::reject);
    layout->addWidget(box);

    connect(m_saveNow, &QPushButton::clicked, this, &CDataStoreDlg::OnSaveNow);
    connect(m_enable, &QCheckBox::clicked, this, &CDataStoreDlg::OnEnable);
    connect(m_unique, &QCheckBox::clicked, this, &CDataStoreDlg::OnUnique);
    // The > button switches the file field between read-only and editable; the field starts
    // read-only.
    connect(m_fileEdit, &QPushButton::clicked, this,
            [this] { m_file->setReadOnly(!m_file->isReadOnly()); });

    // The state the dialog opens in.
    m_key->addItems(KeyCandidates(elements, variables));
    // Kind 1 means the sign already has a store. The stored key is selected only if it is still
    // among the candidates, and MatchFixedString compares ignoring case, so a key saved as "code"
    // finds "Code". A key that is no longer listed leaves Unique unchecked and no key chosen.
    if (m_link.GetLinkKind() == 1) {
        m_enable->setChecked(true);
        m_file->setText(CFileName(m_link.m_dataSource).GetFileTitle(true));
        const QString key = m_link.m_keyField;
        const int index = key.isEmpty() ? -1 : m_key->findText(key, Qt::MatchFixedString);
        m_unique->setChecked(index >= 0);
        m_key->setCurrentIndex(index);
        m_key->setEnabled(index >= 0);
        m_copyQuantity->setChecked(m_link.m_storeCopyQuantity != FALSE);
    } else {
        // For any other kind, nothing can be switched on until the sign has a path; the remaining
        // controls wait for OnEnable.
        m_enable->setEnabled(!m_signPath.isEmpty());
        m_unique->setEnabled(false);
        m_key->setEnabled(false);
        m_key->setCurrentIndex(-1);
        m_copyQuantity->setEnabled(false);
    }
    // Save Now is offered only while the sign has no path.
    m_saveNow->setEnabled(m_signPath.isEmpty());
    ShowSaved();
}

void CDataStoreDlg::ShowSaved()
{
    // A saved sign has nothing left to do here: the words say where it is.
    m_mustSave->setText(m_signPath.isEmpty()
                            ? tr("You must save the design before you can use this feature.")
                            : tr("The design is saved as %1.")
                                  .arg(ElideMiddle(QFileInfo(m_signPath).fileName(), 80)));
}

// Runs the caller's save. An empty path changes nothing. A returned path makes Enable available
// and greys Save Now for the rest of the dialog.
void CDataStoreDlg::OnSaveNow()
{
    if (!m_saveSign)
        return;
    const QString path = m_saveSign();
    if (path.isEmpty())
        return;
    m_signPath = path;
    m_enable->setEnabled(true);
    m_saveNow->setEnabled(false);
    ShowSaved();
}

void CDataStoreDlg::OnEnable()
{
    // Switching on proposes a store file name from CDataStore::MakeStorePath for the sign's path.
    // It also turns Unique on and picks the first candidate if none is chosen; with no candidates
    // the key list stays empty. Switching off clears the name and the key choice.
    const bool on = m_enable->isChecked();
    if (on) {
        m_file->setText(CDataStore::MakeStorePath(m_signPath, QString(), false));
        m_unique->setChecked(true);
        m_unique->setEnabled(true);
        m_key->setEnabled(true);
        if (m_key->currentIndex() < 0 && m_key->count() > 0)
            m_key->setCurrentIndex(0);
    } else {
        m_file->clear();
        m_unique->setChecked(false);
        m_unique->setEnabled(false);
        m_key->setCurrentIndex(-1);
        m_key->setEnabled(false);
    }
    m_copyQuantity->setEnabled(on);
}

void CDataStoreDlg::OnUnique()
{
    // Unique only greys the key list; the chosen key stays until Apply reads it.
    m_key->setEnabled(m_unique->isChecked());
}

// There are three cases. Disabled drops an existing store link. Enabled on a sign without a store
// checks the name, requires link kind -1 and makes the store. Enabled on an existing store skips
// both steps, and the file field is not read. Example: with Unique on and "Code" chosen,
// m_keyField becomes "Code"; with Unique off it becomes empty.
bool CDataStoreDlg::Apply()
{
    if (!m_enable->isChecked()) {
        // The store file itself stays on disk.
        if (m_link.GetLinkKind() == 1)
            m_link.Disconnect();
        return true;
    }
    if (m_link.GetLinkKind() != 1) {
        const QString name = m_file->text();
        if (!IsBareFileName(name)) {
            AppMessageBox(StoreNameRefused(), MB_OK | MB_ICONEXCLAMATION);
            m_file->setReadOnly(false);
            m_file->setFocus();
            m_file->selectAll();
            return false;
        }
        // Kinds other than 1 and -1 are refused here.
        if (m_link.GetLinkKind() != -1) {
            AppMessageBox(tr("The sign is linked to a database. Disconnect it before keeping "
                             "typed data in a data store."),
                          MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        CDataStore store(m_link);
        if (!store.CreateDataStore(m_signPath, name, m_elements, m_variables)) {
            // The store reports what went wrong; anything it did not explain
            // is said here, and the dialog stays for another try.
            if (store.LastError().isEmpty())
                AppMessageBox(tr("The data store \"%1\" could not be made.").arg(ElideMiddle(name)),
                              MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    }
    // Reached both for a store just made and for an existing one, so these two settings are
    // rewritten on every successful OK.
    m_link.m_keyField = m_unique->isChecked() ? m_key->currentText() : QString();
    m_link.m_storeCopyQuantity = m_copyQuantity->isChecked() ? TRUE : FALSE;
    // With copy quantity on, a CopyQty column is requested on every OK; a failure keeps the dialog
    // open.
    if (m_link.m_storeCopyQuantity) {
        CDataStore store(m_link);
        if (!store.AddStoreColumn(QStringLiteral("CopyQty")))
            return false;
    }
    return true;
}

void CDataStoreDlg::accept()
{
    // OK closes only when Apply succeeds. QDialog::accept then sets the Accepted result that
    // RunDataStoreDialog reads.
    if (Apply())
        QDialog::accept();
}

// Runs the dialog modally and returns TRUE only when Apply succeeded and closed it.
BOOL RunDataStoreDialog(QWidget* parent, CDatabaseLink& link, const CElementList& elements,
                        const CVariableList& variables, const QString& signPath,
                        std::function<QString()> saveSign)
{
    CDataStoreDlg dialog(link, elements, variables, signPath, std::move(saveSign), parent);
    return dialog.exec() == QDialog::Accepted ? TRUE : FALSE;
}
