/*
 * Unpacks a zip package into a destination folder. The user picks the folder in a tree of the file
 * system's folders and drives, or types its path. The tree and the line edit are kept in step:
 * choosing in the tree writes the path into the edit, and Go To or New Folder moves the tree to a
 * typed or newly made path through CFolderTreeFocus. accept runs the import synchronously under a
 * wait cursor and updates the label and bar through a callback that pumps events. It then reports
 * the outcome in a message box and closes. The outcome stays in m_result, which Result and
 * FirstSign read.
 */
#include "ZipImportDlg.h"

#include "FolderTreeFocus.h"

#include "CreateFolderDlg.h"
#include "MessageBox.h"
#include "Messages.h"
#include "ResourceIds.h"
#include "Strings.h"
#include "WaitCursor.h"
#include "ZipCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QString Id(int id)
{
    // Names a control after its resource id, so Id(1477) gives "id1477".
    return QStringLiteral("id%1").arg(id);
}

} // namespace

CZipImportDlg::CZipImportDlg(const QString& packagePath, const QString& folder, QWidget* parent)
    : QDialog(parent), m_package(packagePath)
{
    setObjectName(QStringLiteral("zipImport"));
    setWindowTitle(tr("Import"));
    auto* layout = new QGridLayout(this);

    layout->addWidget(new QLabel(tr("Zip File :"), this), 0, 0);
    m_packageLabel = new QLabel(QDir::toNativeSeparators(packagePath), this);
    m_packageLabel->setObjectName(Id(IDC_PACKAGE));
    layout->addWidget(m_packageLabel, 0, 1, 1, 2);

    auto* folderLabel = new QLabel(tr("&Extract to :"), this);
    m_folder = new QLineEdit(this);
    m_folder->setObjectName(Id(IDC_FOLDER));
    folderLabel->setBuddy(m_folder);
    auto* goTo = new QPushButton(QStringLiteral("->"), this);
    goTo->setObjectName(Id(IDC_GO_TO));
    goTo->setAutoDefault(false);
    layout->addWidget(folderLabel, 1, 0);
    layout->addWidget(m_folder, 1, 1);
    layout->addWidget(goTo, 1, 2);

    layout->addWidget(new QLabel(tr("Folder/drives"), this), 2, 0, 1, 3);
    m_model = new QFileSystemModel(this);
    // The model lists only folders and drives. The dot entries are left out, so the tree holds no
    // links to a folder itself or its parent.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QDir::rootPath());
    m_tree = new QTreeView(this);
    m_tree->setObjectName(Id(IDC_TREE));
    m_tree->setModel(m_model);
    // Only column 0, the name, stays visible. The other columns the file system model provides are
    // hidden.
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_tree->hideColumn(column);
    m_tree->header()->hide();
    m_treeFocus = new CFolderTreeFocus(m_tree, m_model);
    layout->addWidget(m_tree, 3, 0, 1, 3);

    m_overwrite = new QCheckBox(tr("Overwrite existing files"), this);
    m_overwrite->setObjectName(Id(IDC_OVERWRITE));
    m_skipOlder = new QCheckBox(tr("Skip older files"), this);
    m_skipOlder->setObjectName(Id(IDC_SKIP_OLDER));
    layout->addWidget(m_overwrite, 4, 0, 1, 3);
    layout->addWidget(m_skipOlder, 5, 0, 1, 3);

    m_unpacking = new QLabel(this);
    m_unpacking->setObjectName(Id(IDC_UNPACKING));
    layout->addWidget(m_unpacking, 6, 0, 1, 3);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(Id(IDC_PROGRESS));
    // The bar counts in thousandths to match the permille value that the import callback reports.
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    layout->addWidget(m_progress, 7, 0, 1, 3);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* import = buttons->addButton(tr("Import"), QDialogButtonBox::AcceptRole);
    import->setObjectName(Id(IDOK));
    import->setDefault(true);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(Id(IDCANCEL));
    QPushButton* newFolder = buttons->addButton(tr("New Folder..."), QDialogButtonBox::ActionRole);
    newFolder->setObjectName(Id(IDC_NEW_FOLDER));
    // New Folder is not auto-default, so giving it focus does not take Enter away from Import.
    newFolder->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 8, 0, 1, 3);

    connect(goTo, &QPushButton::clicked, this, &CZipImportDlg::OnGoTo);
    connect(newFolder, &QPushButton::clicked, this, &CZipImportDlg::OnNewFolder);
    // Only a valid current index updates the edit. Clearing the tree's current item leaves the
    // typed text as it is.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    m_folder->setText(QDir::toNativeSeparators(m_model->filePath(current)));
            });

    if (!folder.isEmpty())
        SelectPath(folder);
    resize(460, 520);
}

bool CZipImportDlg::SelectPath(const QString& path)
{
    // Paths with either separator style are accepted. A path that is not an existing folder
    // returns false before the tree is asked to show it.
    const QFileInfo info(QDir::fromNativeSeparators(path));
    if (!info.isDir())
        return false;
    return m_treeFocus->Show(info.absoluteFilePath());
}

void CZipImportDlg::OnGoTo()
{
    const QString text = m_folder->text().trimmed();
    if (text.isEmpty())
        return;
    // The message quotes the text exactly as the user typed it, so they can see what was not
    // found.
    if (!SelectPath(text))
        AppMessageBoxIdArgs(IDS_FOLDER_NOT_FOUND, {text}, MB_OK | MB_ICONEXCLAMATION);
}

void CZipImportDlg::OnNewFolder()
{
    // The create box starts from the typed folder. When it is accepted, its new path is selected
    // in the tree and written into the edit.
    CCreateFolderDlg dialog(m_folder->text().trimmed(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    SelectPath(dialog.GetPathName());
    m_folder->setText(QDir::toNativeSeparators(dialog.GetPathName()));
}

QString CZipImportDlg::FirstSign() const
{
    // Gives an empty string before any import has run and after a failed one.
    return m_imported && !m_result.Failed() ? m_result.firstSign : QString();
}

void CZipImportDlg::accept()
{
    const QString typed = m_folder->text().trimmed();
    // An empty field keeps the dialog open and puts the cursor in the field.
    if (typed.isEmpty()) {
        m_folder->setFocus();
        return;
    }
    // A folder typed that is not there yet is made (one level).
    const QString folder = QDir::fromNativeSeparators(typed);
    // mkdir makes only the last level. If the parent of the typed folder is also missing, creation
    // fails, the message is shown and the dialog stays open.
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder)) {
        AppMessageBoxIdArgs(IDS_CANNOT_CREATE_FOLDER, {typed}, MB_OK | MB_ICONEXCLAMATION);
        return;
    }

    CZipImportOptions options;
    options.overwrite = m_overwrite->isChecked();
    options.skipOlder = m_skipOlder->isChecked();
    {
        // The wait cursor lasts only for the unpacking block, so it is gone before either message
        // box appears.
        CWaitCursor wait;
        m_result =
            ImportZipPackage(m_package, folder, options, [this](const QString& name, int permille) {
                m_unpacking->setText(name);
                m_progress->setValue(permille);
                // User input is excluded, so nothing in the dialog can be clicked while the
                // package unpacks, but the label and bar still repaint for each entry.
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
    }
    m_imported = true;
    const QString shown = QDir::toNativeSeparators(m_package);
    if (m_result.Failed()) {
        QString text = FormatPlaceholders(LoadStringId(IDS_IMPORT_FAILED), {shown});
        // The error text and the list of refused names are added only when present, each after a
        // blank line.
        if (!m_result.error.isEmpty())
            text += QStringLiteral("\n\n") + m_result.error;
        if (!m_result.refused.isEmpty())
            text += QStringLiteral("\n\n") + tr("These were not unpacked:") + u'\n' +
                    ListForMessage(m_result.refused);
        AppMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    } else {
        QString text = FormatPlaceholders(LoadStringId(IDS_IMPORT_SUCCEEDED), {shown});
        // On success, files that were already there and were kept are listed after a blank line.
        if (!m_result.kept.isEmpty())
            text += QStringLiteral("\n\n") + tr("These files were there already and were kept:") +
                    u'\n' + ListForMessage(m_result.kept);
        AppMessageBox(text, MB_OK | MB_ICONINFORMATION);
    }
    // The dialog closes after either outcome. Only an empty field or a folder that cannot be made
    // keeps it open.
    QDialog::accept();
}
