/*
 * Gives the main frame file choosing and zip package export and import. ChooseFileFor uses the
 * frame's chooser hook when one is set, else Qt's non-native dialog, and returns one path or
 * several joined by newlines. ImportZipWithDialogs picks a package, checks that it is a file, runs
 * the import dialog and returns the first sign it reports. The command object then lets the frame
 * save changes before opening that sign. Both commands start in the hook's sign folder, else the
 * current sign's folder, else the home folder.
 */
#include "ZipCommands.h"

#include "MessageBox.h"
#include "ReadableWindows.h"
#include "ResourceIds.h"
#include "Strings.h"
#include "ui/ZipExport.h"
#include "ui/ZipImportDlg.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

QString ChooseFileFor(QWidget* parent, const CFileChoice& choice)
{
    QString path;
    // The hook's answer still goes through the suffix step below.
    if (const FileChooser& chooser = FrameHooks().chooseFile) {
        path = chooser(parent, choice);
    } else {
        QFileDialog dialog(parent, choice.title, choice.suggested, choice.filter);
        // Qt's own box, the one every desktop shows and the one tested.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(choice.save       ? QFileDialog::AnyFile
                           : choice.multiple ? QFileDialog::ExistingFiles
                                             : QFileDialog::ExistingFile);
        if (!choice.defaultSuffix.isEmpty())
            dialog.setDefaultSuffix(choice.defaultSuffix);
        ShowFileBoxColumnsWhole(dialog);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = choice.multiple ? dialog.selectedFiles().join(u'\n')
                                   : dialog.selectedFiles().first();
    }
    // The suffix is added only when saving and the name has none: "report" with suffix "zip"
    // becomes "report.zip", while "report.v2" is left as it is.
    if (!path.isEmpty() && choice.save && !choice.defaultSuffix.isEmpty() &&
        QFileInfo(path).suffix().isEmpty())
        path += u'.' + choice.defaultSuffix;
    return path;
}

QStringList ChooseFilesFor(QWidget* parent, CFileChoice choice)
{
    // Forces open mode with several files, whatever the caller set; a cancelled dialog yields an
    // empty text, so the list comes back empty.
    choice.save = false;
    choice.multiple = true;
    QStringList paths;
    for (const QString& path : ChooseFileFor(parent, choice).split(u'\n', Qt::SkipEmptyParts))
        paths << path;
    return paths;
}

QString ImportZipWithDialogs(QWidget* parent, const QString& startFolder)
{
    CFileChoice choice;
    choice.title = LoadStringId(IDS_IMPORT_FROM);
    choice.filter = QtFilterOf(LoadStringId(IDS_ZIP_IMPORT_FILTER));
    choice.suggested = startFolder;
    const QString package = ChooseFileFor(parent, choice);
    if (package.isEmpty())
        return QString();
    // A folder or a vanished path is reported here rather than given to the import dialog.
    if (!QFileInfo(package).isFile()) {
        AppMessageBox(
            QObject::tr("%1\nThe file was not found.").arg(QDir::toNativeSeparators(package)),
            MB_OK | MB_ICONEXCLAMATION);
        return QString();
    }
    CZipImportDlg dialog(package, startFolder, parent);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // May be empty when the import reports no sign; OnImport then opens nothing.
    return dialog.FirstSign();
}

CZipCommands::CZipCommands(CMainFrame* frame) : QObject(frame), m_frame(frame)
{
    setObjectName(QStringLiteral("zipCommands"));
    frame->AddCommandTarget(this);
}

bool CZipCommands::HandlesCommand(int id) const
{
    return id == ID_EXPORT_ZIP || id == ID_IMPORT_ZIP;
}

bool CZipCommands::OnCommand(int id)
{
    switch (id) {
    case ID_EXPORT_ZIP:
        OnExport();
        return true;
    case ID_IMPORT_ZIP:
        OnImport();
        return true;
    default:
        return false;
    }
}

namespace {

QString StartFolder(CMainFrame* frame)
{
    // An empty answer from the hook falls through to the current sign's folder.
    if (FrameHooks().signFolder) {
        const QString folder = FrameHooks().signFolder();
        if (!folder.isEmpty())
            return folder;
    }
    const QString& path = frame->Document().GetPathName();
    // An unsaved sign has no path, so the home folder is used.
    return path.isEmpty() ? QDir::homePath() : QFileInfo(path).absolutePath();
}

} // namespace

void CZipCommands::OnExport()
{
    // The templates are packed from their files; the sign being edited
    // stays as it is, unsaved changes and undo steps included.
    CZipExport dialog(m_frame->Document().GetPathName(), StartFolder(m_frame), m_frame);
    dialog.exec();
}

void CZipCommands::OnImport()
{
    const QString sign = ImportZipWithDialogs(m_frame, StartFolder(m_frame));
    // If SaveModified returns false, the current sign stays open, but the package has already been
    // unpacked.
    if (sign.isEmpty() || !m_frame->SaveModified())
        return;
    m_frame->OpenSign(sign);
}
