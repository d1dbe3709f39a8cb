/*
 * Builds the open-file box the picture dialogs share, with a preview pane added beside Qt's own
 * file list. As the highlighted file changes, OnFileNameChange loads it into the dialog's CImage
 * element and fits it into the preview with a margin. Entering another folder empties both the
 * element and the name field. accept opens a typed folder, or takes a file only once the element
 * holds that file. It then stores the file's folder in the CPictureFolder shared through App(), so
 * the next box opens there.
 */
#include "PictureSelect.h"

#include "AppContext.h"
#include "DC.h"
#include "Messages.h"
#include "ReadableWindows.h"
#include "WaitCursor.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPainter>

CImagePreview::CImagePreview(CImage* image, QWidget* parent) : QWidget(parent), m_image(image)
{
    setObjectName(QStringLiteral("id1119"));
    setMinimumSize(160, 160);
}

void CImagePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // Only the frame is drawn when there is no element or no picture loaded, as before any file is
    // highlighted or after a folder change freed it.
    if (!m_image || !m_image->m_bitmap.IsAllocated())
        return;
    // The preview is laid out in pixels: one logical unit a pixel.
    CDC dc(&painter);
    // The whole widget is passed as the area, the same coordinates OnFileNameChange fitted the
    // picture in.
    m_image->Draw(&dc, CRect(0, 0, width(), height()));
}

std::function<QString(QWidget* parent, bool background)> CPictureSelect::s_choose;

namespace {

// The folder the picture boxes open in; start-up reads it from the profile
// ("paths", "LastImage") and the program's exit writes it back.
struct CPictureFolder
{
    QString path;
};

} // namespace

QString& CPictureSelect::LastPictureFolder()
{
    // The folder lives in one application-wide object looked up by type, so every picture box
    // shares it. The returned reference lets accept assign to it directly.
    return App().Get<CPictureFolder>().path;
}

QStringList CPictureSelect::Filters()
{
    // Descriptions padded to 44 characters, as the lists have always shown.
    static const char* const formats[][2] = {
        {"All Graphics Files", "*.bmp *.wmf *.emf *.ico *.cur *.avi *.pcx *.dcx *.tif *.tiff *.wpg "
                               "*.jpg *.jif *.jpeg *.eps *.pcd *.fpx *.psd *.png *.tga *.ras *.pct "
                               "*.msp *.gif *.webp"},
        {"Adobe PhotoShop 3.0 (*.psd)", "*.psd"},
        {"Encapsulated PostScript (*.eps)", "*.eps"},
        {"JPEG Interchange File (*.jpg;*.jif;*.jpeg)", "*.jpg *.jif *.jpeg"},
        {"Kodak FlashPix (*.fpx)", "*.fpx"},
        {"Kodak Photo CD (*.pcd)", "*.pcd"},
        {"Macintosh Pict (*.pct)", "*.pct"},
        {"Microsoft Paint (*.msp)", "*.msp"},
        {"Portable Network Graphics (*.png)", "*.png"},
        {"SUN Raster (*.ras)", "*.ras"},
        {"Tagged Image File Format (*.tif;*.tiff)", "*.tif *.tiff"},
        {"Truevision TARGA (*.tga)", "*.tga"},
        {"Windows AVI (*.avi)", "*.avi"},
        {"Windows Bitmaps (*.bmp)", "*.bmp"},
        {"Windows Cursors (*.cur)", "*.cur"},
        {"Windows Icons (*.ico)", "*.ico"},
        {"Windows Metafiles (*.wmf;*.emf)", "*.wmf *.emf"},
        {"WordPerfect Graphics (*.wpg)", "*.wpg"},
        {"ZSoft PCX Files (*.pcx;*.dcx)", "*.pcx *.dcx"},
    };
    QStringList filters;
    // Each entry is the description padded to 44 characters, followed by its patterns in
    // parentheses at the end of the string, which is where Qt reads the patterns from.
    for (const auto& f : formats)
        filters << QString::fromLatin1(f[0]).leftJustified(44) +
                       QStringLiteral(" (%1)").arg(QLatin1String(f[1]));
    return filters;
}

CPictureSelect::CPictureSelect(QWidget* parent, std::unique_ptr<CImage> preview, int templateId,
                               const QString& title, bool resizable)
    : QFileDialog(parent), m_preview(std::move(preview))
{
    setObjectName(QStringLiteral("id%1").arg(templateId));
    setWindowTitle(title);
    // The Qt-drawn box is required: the preview goes into its grid layout, and its children are
    // looked up by object name.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilters(Filters());
    setSizeGripEnabled(resizable);
    // With no folder remembered yet, the box keeps Qt's default start folder.
    if (!LastPictureFolder().isEmpty())
        setDirectory(LastPictureFolder());

    m_previewArea = new CImagePreview(m_preview.get(), this);
    // The preview takes a new column right of all existing ones, spanning every row. If the layout
    // is not a grid, the preview is left out of it.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_previewArea, 0, grid->columnCount(), grid->rowCount(), 1);
    // Sizing comes after the preview column is added, so the width wanted includes it.
    ShowFileBoxColumnsWhole(*this);

    connect(this, &QFileDialog::currentChanged, this, &CPictureSelect::OnFileNameChange);
    connect(this, &QFileDialog::directoryEntered, this, [this] { OnFolderChange(); });
}

CPictureSelect::~CPictureSelect() = default;

void CPictureSelect::OnFileNameChange(const QString& path)
{
    const QFileInfo info(path);
    // Empty paths, wildcard patterns typed in the name field, missing files and folders leave the
    // current preview untouched.
    if (path.isEmpty() || path.contains(QLatin1Char('*')) || !info.exists() || info.isDir())
        return;
    // The old picture is freed first, so a file that fails to load leaves an empty preview, which
    // accept then refuses.
    m_preview->m_bitmap.Free();
    CWaitCursor wait;
    if (m_preview->LoadFile(nullptr, path)) {
        // Leave a margin of ten pixels round the picture.
        const QRect area = m_previewArea->rect().adjusted(10, 10, -10, -10);
        // QRect's right and bottom are inclusive, so one is added for CRect's edges. For a 220 by
        // 220 area, rect() runs 0..219; the margin gives 10..209, hence CRect(10, 10, 210, 210).
        m_preview->FitInRect(nullptr,
                             CRect(area.left(), area.top(), area.right() + 1, area.bottom() + 1));
    }
    // The pane is repainted even when loading failed, so the freed picture disappears.
    m_previewArea->update();
}

void CPictureSelect::OnFolderChange()
{
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->clear();
    // Clearing the path as well keeps accept from matching a file of the previous folder.
    if (m_preview->m_bitmap.IsAllocated()) {
        m_preview->m_bitmap.Free();
        m_preview->m_filePath.clear();
        m_previewArea->update();
    }
}

void CPictureSelect::accept()
{
    const QStringList files = selectedFiles();
    const QString path = files.isEmpty() ? QString() : files.first();
    // A folder typed in the name field is opened, as in any file box.
    if (!path.isEmpty() && QFileInfo(path).isDir()) {
        QFileDialog::accept();
        return;
    }
    // If the element is empty or holds another file, as with a name typed but never highlighted,
    // the file is loaded now. The second test then refuses a file that still does not match.
    if (!m_preview->m_bitmap.IsAllocated() || m_preview->m_filePath != path)
        OnFileNameChange(path);
    if (!m_preview->m_bitmap.IsAllocated() || m_preview->m_filePath != path) {
        AppMessageBoxId(IDS_INVALID_SELECTION, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_chosen = path;
    // For example, /pics/cat.png is stored as /pics/, always with the trailing separator.
    QString folder = QFileInfo(path).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    LastPictureFolder() = folder;
    QFileDialog::accept();
}
