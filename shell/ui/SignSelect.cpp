/*
 * Opens or saves a sign file through Qt's own file box, with a preview pane added beside the file
 * list. The constructor picks the start folder and the proposed name from the given paths. Each
 * change of the current file restarts a 150 ms single-shot timer, so the preview is redrawn only
 * once the selection settles. In save mode, accept adds the .sgn suffix when none was typed and
 * asks before replacing an existing file. It asks here because the box's own overwrite prompt is
 * turned off.
 */
#include "SignSelect.h"

#include "MessageBox.h"
#include "Messages.h"
#include "ReadableWindows.h"
#include "SignPreviewWnd.h"

#include <QDir>

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char* const kSignFilter = "Tabrel Files (*.sgn);;All Files (*)";

} // namespace

CSignSelect::CSignSelect(QWidget* owner, bool open, const QString& proposed,
                         const QString& startFolder)
    : QFileDialog(owner)
{
    setObjectName(QStringLiteral("signSelect"));
    // The preview sits in the box itself, which needs Qt's own file box.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ReadOnly, false);
    setWindowTitle(open ? tr("Open") : tr("Save As"));
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    setNameFilter(QString::fromLatin1(kSignFilter));
    setDefaultSuffix(QStringLiteral("sgn"));
    setOption(QFileDialog::DontConfirmOverwrite, true);

    const QFileInfo proposedInfo(proposed);
    // A proposed path naming an existing file opens its folder with the file selected. Otherwise
    // the folder comes from startFolder, or else from the proposal itself, and it is used only if
    // it exists.
    if (!proposed.isEmpty() && proposedInfo.isFile()) {
        setDirectory(proposedInfo.absolutePath());
        selectFile(proposedInfo.fileName());
    } else {
        QString folder = startFolder;
        if (folder.isEmpty() && !proposed.isEmpty())
            folder = proposedInfo.isDir() ? proposed : proposedInfo.absolutePath();
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            setDirectory(folder);
        // Only the save box preselects a name that is not an existing file, such as a new sign's
        // name. The open box then starts with no name chosen.
        if (!open && !proposed.isEmpty() && !proposedInfo.isDir())
            selectFile(proposedInfo.fileName());
    }

    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(new QLabel(tr("Preview"), side));
    m_preview = new CSignPreviewWnd(side);
    m_preview->setMinimumSize(220, 220);
    m_preview->Clear();
    sideLayout->addWidget(m_preview, 1);
    // Qt's own box lays itself out in a grid. The preview side gets a new column on the right that
    // spans every row. Any other layout simply has the pane appended.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(side, 0, grid->columnCount(), grid->rowCount(), 1);
    else
        layout()->addWidget(side);

    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(150);
    connect(m_previewTimer, &QTimer::timeout, this, [this] { PreviewFile(m_pending); });
    // Each change stores the latest path in m_pending and restarts the timer. Moving quickly
    // through many files therefore previews only the one the user stops on.
    connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) {
        m_pending = path;
        m_previewTimer->start();
    });
    resize(860, 480);
    ShowFileBoxColumnsWhole(*this);
}

QString CSignSelect::GetPathName() const
{
    const QStringList files = selectedFiles();
    // Gives the first selected file as an absolute path, or an empty string when nothing is
    // selected.
    return files.isEmpty() ? QString() : QFileInfo(files.first()).absoluteFilePath();
}

void CSignSelect::PreviewFile(const QString& path)
{
    // Stopping the timer first means a direct call replaces any preview still waiting to fire.
    m_previewTimer->stop();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        m_preview->Clear();
    else
        m_preview->ShowFile(path);
}

void CSignSelect::accept()
{
    if (acceptMode() == QFileDialog::AcceptSave) {
        QString path = GetPathName();
        // The suffix is added before the existence check. So typing "plan" checks for, and warns
        // about, "plan.sgn".
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".sgn");
        // Any answer but Yes returns without accepting, and the box stays open for another name.
        if (QFileInfo(path).isFile() &&
            AppMessageBox(FormatMessageText(tr("%1 already exists.\nDo you want to replace it?"),
                                            {QDir::toNativeSeparators(path)}),
                          MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return;
    }
    QFileDialog::accept();
}
