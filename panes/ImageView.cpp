/*
 * Builds the property pane for a picture element as two tab pages. The Picture page holds the
 * name, print options, printing preference, position, size, angle, aspect lock, file and data
 * source. The Formatting page holds sizing and justification for variable pictures, directory
 * prefix and extension, brightness, contrast and gamma with a preview, and transparency. Each
 * change runs as BeginEdit (an undo step through BeginUndoStep, and invalidation of the picture),
 * then a change to the CImage, then EndEdit, which updates rects, reports the edit and re-runs
 * ApplyEnabling. The preview draws a private CImage rebuilt from the file with adjustments not yet
 * applied, and Apply copies them to the element.
 */
#include "ImageView.h"

#include "PaneControls.h"
#include "PositionSizeBlock.h"
#include "RotationBlock.h"

#include "AppContext.h"
#include "FileName.h"
#include "ImageSelect.h"
#include "MessageBox.h"
#include "Rounding.h"
#include "TypedAmount.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace PaneBuild;

namespace {

// How long typing in the Angle field pauses before the picture turns.
constexpr int kAngleTypingPauseMs = 600;

// Horizontal scroll bar with the given range. The arrow step is a tenth of the page, but at least
// 1: page 100 gives 10, and page 10 gives 1.
QScrollBar* Bar(QWidget* parent, int id, int low, int high, int page)
{
    auto* bar = Named(new QScrollBar(Qt::Horizontal, parent), id);
    bar->setRange(low, high);
    bar->setPageStep(page);
    bar->setSingleStep(std::max(1, page / 10));
    return bar;
}

} // namespace

CImageView::CImageView(CImage* image, QWidget* parent)
    : CElementView(image, kFormId, tr("Picture"), parent)
{
    // Entering a page enables it and reloads it from the picture; the page
    // left behind is disabled.
    m_tabs = new CTab(Form()->parentWidget());
    Form()->addWidget(m_tabs);
    // Both pages are built before the first is entered.
    auto* picture = new CImageViewPage1(*this, m_tabs);
    auto* formatting = new CImageViewPage2(*this, m_tabs);
    m_tabs->AddPage(picture, tr("Picture"));
    m_tabs->AddPage(formatting, tr("Formatting"));
    if (image)
        Load(image);
    SetLoading(false);
    // A change of data source reaches the Formatting page's enabling.
    connect(this, &CElementView::elementEdited, this, [this] { ApplyEnabling(); });
}

CImageView::~CImageView() = default;

// --- the Picture page ------------------------------------------------------------

CImageViewPage1::CImageViewPage1(CImageView& pane, QWidget* parent)
    : CPanePage(parent), m_pane(pane)
{
    Named(this, 379);
    pane.BuildPicturePage(this);
}

void CImageViewPage1::Refresh(bool)
{
    // Showing the Picture page only re-runs the pane's enabling.
    m_pane.ApplyEnabling();
}

void CImageViewPage1::RefreshGeometry()
{
    m_pane.RefreshGeometry();
}

void CImageView::BuildPicturePage(CImageViewPage1* page)
{
    auto* layout = new QVBoxLayout(page);

    layout->addWidget(AddNameBlock());
    layout->addWidget(AddPrintOptions(false));

    QGridLayout* preference = AddGroup(layout, tr("Printing Preference"));
    m_quality = Named(new QRadioButton(tr("Quality"), preference->parentWidget()), 1420);
    m_speed = Named(new QRadioButton(tr("Speed"), preference->parentWidget()), 1419);
    preference->addWidget(m_quality, 0, 0);
    preference->addWidget(m_speed, 0, 1);
    auto* preferences = new QButtonGroup(this);
    preferences->addButton(m_quality, 0);
    preferences->addButton(m_speed, 1);
    // Button id 0 is Quality and 1 is Speed, so the clicked id is stored directly as m_fastPrint.
    connect(preferences, &QButtonGroup::idClicked, this, [this](int speed) {
        if (CImage* image = BeginEdit(m_quality)) {
            image->m_fastPrint = speed;
            EndEdit(image);
        }
    });

    // The position block edits through the pane's own BeginEdit and EndEdit. The third member is
    // left empty.
    CPaneBlock::Edits edits{
        [this](QObject* control) -> CElement* { return BeginEdit(control); },
        [this](CElement* e) { EndEdit(static_cast<CImage*>(e)); }, {}};
    m_position = new CPositionSizeBlock(
        {tr("Position and Size"), false, true, LENGTH_SIZE, true}, edits,
        [](const CElement* e) {
            // Reads the anchor as the position and the normalized picture rect as the size, so a
            // rect stored with left greater than right still gives a positive width.
            const auto* image = static_cast<const CImage*>(e);
            CRect r = image->m_pictureRect;
            r.NormalizeRect();
            return CPositionSizeBlock::Place{image->m_imageAnchor.x, image->m_imageAnchor.y,
                                             r.Width(), r.Height()};
        },
        [this](CElement* e, CPositionSizeBlock::Field field, int tenths) {
            ApplyGeometry(static_cast<CImage*>(e), field, tenths);
        },
        page);
    layout->addWidget(m_position);
    CRotationBlock* rotation = m_position->AddRotation(
        tr("Angle"), 360,
        [](const CElement* e) { return static_cast<const CImage*>(e)->m_angle / 100; },
        [](CElement* e, int degrees) {
            auto* image = static_cast<CImage*>(e);
            // Angles are stored in hundredths of a degree. Typing 90 against a stored 4500 gives a
            // delta of 4500, which RotateFrame turns by, and an unchanged angle does nothing.
            const int delta = degrees * 100 - image->m_angle;
            if (delta != 0)
                image->RotateFrame(View(), delta);
            return true;
        });
    // Turning a large picture takes a while: the angle waits until typing
    // pauses, so that every key reaches the field and the picture turns once.
    rotation->ApplyWhenTypingPauses(kAngleTypingPauseMs);
    // The turned frame has a size of its own.
    connect(rotation, &CRotationBlock::edited, this, [this] {
        // Only shows the rotated frame's width and height, without editing them. It also takes the
        // new ratio from the frame, so Maintain Aspect Ratio keeps the turned shape.
        CImage* image = ElementAs<CImage>();
        if (!image)
            return;
        CRect r = image->m_pictureRect;
        r.NormalizeRect();
        m_position->Show(CPositionSizeBlock::FIELD_WIDTH, r.Width());
        m_position->Show(CPositionSizeBlock::FIELD_HEIGHT, r.Height());
        if (r.Width() > 0 && r.Height() > 0)
            m_aspectRatio = double(r.Width()) / r.Height();
    });
    QGridLayout* geometry = m_position->Grid();
    m_maintain = Named(new QCheckBox(tr("Maintain Aspect Ratio"), m_position), 1067);
    // The check goes below the block's own rows, at NextRow, spanning three columns.
    geometry->addWidget(m_maintain, m_position->NextRow(), 0, 1, 3);
    connect(m_maintain, &QCheckBox::clicked, this, [this](bool on) {
        if (CImage* image = BeginEdit(m_maintain)) {
            image->m_maintainAspect = on ? 1 : 0;
            EndEdit(image);
        }
    });

    QGridLayout* file = AddGroup(layout, tr("File"));
    m_file = Named(new QLineEdit(file->parentWidget()), 1066);
    m_file->setReadOnly(true);
    m_select = Named(new QPushButton(tr("Select..."), file->parentWidget()), 1134);
    file->addWidget(m_file, 0, 0);
    file->addWidget(m_select, 0, 1);
    connect(m_select, &QPushButton::clicked, this, [this] { OnSelectFile(); });

    QGroupBox* source = AddSourceBlock(true);
    layout->addWidget(source);
    // For a picture, typed data is a file chosen when the sign prints.
    if (auto* type = source->findChild<QComboBox*>(QStringLiteral("id1000"))) {
        const int keyboard = type->findData(int(SOURCE_KEYBOARD));
        if (keyboard >= 0)
            type->setItemText(keyboard, tr("Selection"));
    }
    layout->addStretch(1);
}

// --- the Formatting page -----------------------------------------------------------

CImageViewPage2::CImageViewPage2(CImageView& pane, QWidget* parent)
    : CPanePage(parent), m_pane(pane)
{
    Named(this, 380);
    pane.BuildFormattingPage(this);
}

void CImageViewPage2::Refresh(bool)
{
    const CImage* image = m_pane.ElementAs<CImage>();
    // Rebuilds the preview only when the element's file differs, ignoring case, from the one last
    // previewed. Re-entering the page with the same file does not reload it.
    if (image && image->m_filePath.compare(m_pane.m_previewFile, Qt::CaseInsensitive) != 0)
        m_pane.RebuildPreview();
    m_pane.ApplyEnabling();
}

void CImageView::BuildFormattingPage(CImageViewPage2* page)
{
    auto* layout = new QVBoxLayout(page);

    QGridLayout* variable = AddGroup(layout, tr("Variable Pictures"));
    QWidget* box = variable->parentWidget();
    m_sizing = Named(new QComboBox(box), 1257);
    m_sizing->addItems({tr("Natural size and shape (1:1)"),
                        tr("Make same size and shape as sample"),
                        tr("Contain within sample outline - preserve shape"),
                        tr("Make same size as sample - preserve shape")});
    AddRow(variable, 0, tr("Sizing"), m_sizing);
    m_horz = Named(new QComboBox(box), 1079);
    m_horz->addItems({tr("Left"), tr("Centre"), tr("Right")});
    AddRow(variable, 1, tr("Horz Justify"), m_horz);
    m_vert = Named(new QComboBox(box), 1080);
    m_vert->addItems({tr("Top"), tr("Centre"), tr("Bottom")});
    AddRow(variable, 2, tr("Vert Justify"), m_vert);
    // All three lists are written together whenever any one is picked. The picked list is the
    // control given to the undo step.
    auto onLists = [this](QComboBox* control) {
        if (CImage* image = BeginEdit(control)) {
            image->m_sizeConstraint = m_sizing->currentIndex();
            image->m_horzJustify = m_horz->currentIndex();
            image->m_vertJustify = m_vert->currentIndex();
            EndEdit(image);
        }
    };
    for (QComboBox* combo : {m_sizing, m_horz, m_vert})
        connect(combo, &QComboBox::activated, this, [onLists, combo] { onLists(combo); });
    m_prefix = Named(new QLineEdit(box), 1214);
    AddRow(variable, 3, tr("Directory Prefix"), m_prefix);
    m_suffix = Named(new QComboBox(box), 1215);
    m_suffix->setEditable(true);
    m_suffix->addItems({".bmp", ".wmf", ".pcx", ".tif", ".wpg",  ".jpg",  ".eps", ".avi",
                        ".ico", ".cur", ".fpx", ".jif", ".jpeg", ".msp",  ".pcd", ".pct",
                        ".dcx", ".png", ".psd", ".ras", ".tga",  ".tiff", ".emf"});
    AddRow(variable, 4, tr("Extension Suffix"), m_suffix);
    // The prefix is committed when its editing finishes. The suffix is committed on a picked entry
    // or when its edit field finishes.
    connect(m_prefix, &QLineEdit::editingFinished, this, [this] { OnPrefixSuffix(); });
    connect(m_suffix, &QComboBox::activated, this, [this] { OnPrefixSuffix(); });
    if (m_suffix->lineEdit())
        connect(m_suffix->lineEdit(), &QLineEdit::editingFinished, this,
                [this] { OnPrefixSuffix(); });

    QGridLayout* adjust = AddGroup(layout, tr("Colour Adjustments"));
    QWidget* adjustBox = adjust->parentWidget();
    // Brightness and contrast run from -1000 to 1000 and are shown as a percentage after dividing
    // by 10. Gamma runs from 1 to 500 and is shown divided by 100, so 100 means 1.00.
    m_brightness = Bar(adjustBox, 1434, -1000, 1000, 100);
    m_brightnessLabel = Named(new QLabel(adjustBox), 1435);
    m_contrast = Bar(adjustBox, 1436, -1000, 1000, 100);
    m_contrastLabel = Named(new QLabel(adjustBox), 1437);
    m_gamma = Bar(adjustBox, 1438, 1, 500, 10);
    m_gammaLabel = Named(new QLabel(adjustBox), 1439);
    adjust->addWidget(new QLabel(tr("Brightness"), adjustBox), 0, 0);
    adjust->addWidget(m_brightness, 0, 1);
    adjust->addWidget(m_brightnessLabel, 0, 2);
    adjust->addWidget(new QLabel(tr("Contrast"), adjustBox), 1, 0);
    adjust->addWidget(m_contrast, 1, 1);
    adjust->addWidget(m_contrastLabel, 1, 2);
    adjust->addWidget(new QLabel(tr("Gamma"), adjustBox), 2, 0);
    adjust->addWidget(m_gamma, 2, 1);
    adjust->addWidget(m_gammaLabel, 2, 2);
    for (QScrollBar* bar : {m_brightness, m_contrast, m_gamma})
        connect(bar, &QScrollBar::valueChanged, this, [this] { OnBar(); });
    // The pane owns the preview image, so preview changes never touch the element itself.
    m_previewImage = std::make_unique<CImage>();
    m_preview = new CImagePreview(m_previewImage.get(), adjustBox);
    m_preview->setObjectName(QStringLiteral("id1152"));
    adjust->addWidget(m_preview, 3, 0, 1, 3);
    m_apply = Named(new QPushButton(tr("Apply"), adjustBox), 1191);
    adjust->addWidget(m_apply, 4, 2);
    connect(m_apply, &QPushButton::clicked, this, [this] { OnApply(); });

    QGridLayout* transparency = AddGroup(layout, tr("Transparency"));
    m_useTransparent =
        Named(new QCheckBox(tr("Use Transparent Colour :"), transparency->parentWidget()), 1444);
    transparency->addWidget(m_useTransparent, 0, 0, 1, 3);
    connect(m_useTransparent, &QCheckBox::clicked, this, [this] { OnTransparency(); });
    // The swatch callback writes the colour and rebuilds the picture within one edit.
    m_swatch = AddColourRow(transparency, 1, tr("Colour"), 1035, 1036, &m_transparentColour,
                            [this](COLORREF colour) {
                                if (CImage* image = BeginEdit(m_swatch)) {
                                    image->m_transparentColour = colour;
                                    image->Rebuild(View());
                                    EndEdit(image);
                                }
                            });
    // The transparency group's box is kept so ApplyEnabling can find its colour widgets by object
    // name.
    m_swatchRow = transparency->parentWidget();
    layout->addStretch(1);
}

// --- loading -------------------------------------------------------------------------

void CImageView::Load(CImage* image)
{
    SetLoading(true);
    LoadCommonBlocks(image, false);
    m_position->Bind(image);
    // setChecked and setCurrentIndex do not emit clicked or activated, so these lines start no
    // edits.
    m_quality->setChecked(!image->m_fastPrint);
    m_speed->setChecked(image->m_fastPrint);
    m_maintain->setChecked(image->m_maintainAspect);
    m_file->setText(CFileName(image->m_filePath).GetAbbreviatedPath(40));
    // Stored indexes are clamped to each list's range, so a sizing of 7 shows the last entry.
    m_sizing->setCurrentIndex(std::clamp(image->m_sizeConstraint, 0, 3));
    m_horz->setCurrentIndex(std::clamp(image->m_horzJustify, 0, 2));
    m_vert->setCurrentIndex(std::clamp(image->m_vertJustify, 0, 2));
    m_prefix->setText(image->m_prefix);
    m_suffix->setEditText(image->m_suffix);
    // setValue emits valueChanged into OnBar, which returns while loading.
    m_brightness->setValue(image->m_brightness);
    m_contrast->setValue(image->m_contrast);
    m_gamma->setValue(image->m_gammaCorrection);
    // The transparent colour is copied into the field the swatch edits.
    m_transparentColour = image->m_transparentColour;
    m_useTransparent->setChecked(image->m_transparency);
    RefreshGeometry();
    RebuildPreview();
    // Apply starts disabled, because the bars now match the element.
    m_apply->setEnabled(false);
    ApplyEnabling();
    SetLoading(false);
}

bool CImageView::CanShow(const CElement* element) const
{
    return dynamic_cast<const CImage*>(element) != nullptr;
}

void CImageView::LoadOther(CElement* element)
{
    if (auto* image = dynamic_cast<CImage*>(element))
        Load(image);
}

void CImageView::UpdateFromElement()
{
    // Saves and restores the loading flag, so a call made during Load leaves loading on.
    const bool loading = IsLoading();
    SetLoading(true);
    RefreshGeometry();
    SetLoading(loading);
}

void CImageView::RefreshGeometry()
{
    CImage* image = ElementAs<CImage>();
    if (!image)
        return;
    CRect r = image->m_pictureRect;
    r.NormalizeRect();
    m_position->Refresh();
    // A picture without height keeps the last ratio.
    if (r.Width() > 0 && r.Height() > 0)
        m_aspectRatio = double(r.Width()) / r.Height();
    // Same label text as OnBar: brightness 250 shows (25%), and gamma 150 shows 1.50 in the user's
    // number format.
    m_brightnessLabel->setText(QString::asprintf("(%d%%)", m_brightness->value() / 10));
    m_contrastLabel->setText(QString::asprintf("(%d%%)", m_contrast->value() / 10));
    m_gammaLabel->setText(u'(' + UserNumberText(m_gamma->value() * 0.01, 2) + u')');
}

void CImageView::ApplyEnabling()
{
    CImage* image = ElementAs<CImage>();
    if (!image)
        return;
    // The three Variable Pictures lists are off only for a fixed source. Prefix and suffix need a
    // source at or after SOURCE_DATABASE in the enum order.
    const int kind = image->m_dataSource;
    for (QWidget* w : std::initializer_list<QWidget*>{m_sizing, m_horz, m_vert})
        w->setEnabled(kind != SOURCE_FIXED);
    m_prefix->setEnabled(kind >= SOURCE_DATABASE);
    m_suffix->setEnabled(kind >= SOURCE_DATABASE);
    // Transparency forces Quality and disables Speed. This changes only the buttons;
    // OnTransparency clears the element's m_fastPrint.
    if (image->m_transparency) {
        m_quality->setChecked(true);
        m_speed->setEnabled(false);
    } else {
        m_speed->setEnabled(true);
    }
    // The swatch widgets show only while transparency is on.
    m_swatchRow->findChild<QWidget*>(QStringLiteral("id1035"))->setVisible(image->m_transparency);
    m_swatchRow->findChild<QWidget*>(QStringLiteral("id1036"))->setVisible(image->m_transparency);
}

// --- edits ----------------------------------------------------------------------------

CImage* CImageView::BeginEdit(QObject* control)
{
    // Returns null when the pane holds no picture or BeginUndoStep gives none. Otherwise the
    // picture is invalidated before the caller changes it.
    if (!ElementAs<CImage>())
        return nullptr;
    auto* image = static_cast<CImage*>(BeginUndoStep(control));
    if (image)
        image->Invalidate(View(), TRUE);
    return image;
}

void CImageView::EndEdit(CImage* image)
{
    // Rects are updated first, so the reported edit and the enabling both see the new geometry.
    image->UpdateRects(View());
    ElementEdited(image);
    ApplyEnabling();
}

void CImageView::ApplyGeometry(CImage* image, CPositionSizeBlock::Field field, int tenths)
{
    using Block = CPositionSizeBlock;
    const bool sized = field == Block::FIELD_WIDTH || field == Block::FIELD_HEIGHT;
    // With the lock on and a known ratio, typing one side shows the other. A ratio of 2.0 with
    // width 500 typed shows height 250, and height 300 typed shows width 600.
    if (sized && m_maintain->isChecked() && m_aspectRatio > 0) {
        // The other side in the shown precision: tenths of a millimetre
        // (or hundredths of an inch, as the field shows it).
        const bool width = field == Block::FIELD_WIDTH;
        const int other =
            width ? RoundHalfAway(tenths / m_aspectRatio) : RoundHalfAway(tenths * m_aspectRatio);
        m_position->Show(width ? Block::FIELD_HEIGHT : Block::FIELD_WIDTH, other);
    }
    // Typed returns each field's value, falling back to the current value passed in. The anchor
    // and the rect's top-left are set to the same point, and the rect takes the typed width and
    // height from there.
    const int x = m_position->Typed(Block::FIELD_X, image->m_imageAnchor.x);
    const int y = m_position->Typed(Block::FIELD_Y, image->m_imageAnchor.y);
    const int w = m_position->Typed(Block::FIELD_WIDTH, image->m_pictureRect.Width());
    const int h = m_position->Typed(Block::FIELD_HEIGHT, image->m_pictureRect.Height());
    image->m_imageAnchor = CPoint(x, y);
    image->m_pictureRect = CRect(x, y, x + w, y + h);
}

void CImageView::OnSelectFile()
{
    CImage* image = ElementAs<CImage>();
    if (!image)
        return;
    const QString chosen = CImageSelect::Choose(this);
    // An empty result from the chooser changes nothing.
    if (chosen.isEmpty())
        return;
    image = BeginEdit(m_select);
    if (!image)
        return;
    image->m_filePath = chosen;
    image->Reload(View());
    EndEdit(image);
    // Reloads the whole pane, so every control and the preview reflect the new file.
    Load(image);
}

void CImageView::OnPrefixSuffix()
{
    QString prefix = m_prefix->text();
    QString suffix = m_suffix->currentText();
    if (!prefix.isEmpty() && !prefix.endsWith(QLatin1Char('\\')))
        prefix += QLatin1Char('\\');
    if (!suffix.isEmpty() && !suffix.startsWith(QLatin1Char('.')))
        suffix.prepend(QLatin1Char('.'));
    CImage* image = ElementAs<CImage>();
    // No edit when both already match, so an editingFinished without a change records nothing.
    if (!image || (image->m_prefix == prefix && image->m_suffix == suffix))
        return;
    image = BeginEdit(m_prefix);
    if (!image)
        return;
    image->m_prefix = prefix;
    image->m_suffix = suffix;
    EndEdit(image);
    // The normalized text is written back with loading set.
    SetLoading(true);
    m_prefix->setText(prefix);
    m_suffix->setEditText(suffix);
    SetLoading(false);
}

void CImageView::OnBar()
{
    if (IsLoading())
        return;
    // Updates only the labels and the preview. The element keeps its values until Apply, which
    // this enables.
    m_brightnessLabel->setText(QString::asprintf("(%d%%)", m_brightness->value() / 10));
    m_contrastLabel->setText(QString::asprintf("(%d%%)", m_contrast->value() / 10));
    m_gammaLabel->setText(u'(' + UserNumberText(m_gamma->value() * 0.01, 2) + u')');
    RebuildPreview();
    m_apply->setEnabled(true);
}

void CImageView::OnApply()
{
    CImage* image = BeginEdit(m_apply);
    if (!image)
        return;
    // Copies all three bar values into the element and rebuilds it. Apply is then disabled until a
    // bar moves again.
    image->m_brightness = m_brightness->value();
    image->m_contrast = m_contrast->value();
    image->m_gammaCorrection = m_gamma->value();
    image->Rebuild(View());
    EndEdit(image);
    m_apply->setEnabled(false);
}

void CImageView::OnTransparency()
{
    CImage* image = BeginEdit(m_useTransparent);
    if (!image)
        return;
    image->m_transparency = m_useTransparent->isChecked() ? 1 : 0;
    // Turning transparency on also clears fast printing, to match the Quality that ApplyEnabling
    // forces.
    if (image->m_transparency)
        image->m_fastPrint = 0;
    image->Rebuild(View());
    EndEdit(image);
}

void CImageView::RebuildPreview()
{
    CImage* image = ElementAs<CImage>();
    if (!image || !m_previewImage)
        return;
    CImage& preview = *m_previewImage;
    // The preview is cleared first, so an empty path or a failed load leaves it blank with no
    // path. m_previewFile is updated anyway, so the Formatting page's Refresh does not retry the
    // same file.
    preview.m_bitmap.Free();
    preview.m_filePath.clear();
    m_previewFile = image->m_filePath;
    // Adjustments run in a fixed order: invert, grey, brightness, contrast, gamma. Neutral values
    // (brightness 0, contrast 0, gamma 100) are skipped.
    if (!image->m_filePath.isEmpty() && preview.m_bitmap.Load(image->m_filePath) == PICTURE_OK) {
        preview.m_filePath = image->m_filePath;
        CPictureBitmap& bitmap = preview.m_bitmap;
        if (image->m_inverted)
            bitmap.Invert();
        if (image->m_greyScaled && !bitmap.IsGrey())
            bitmap.Greyscale();
        if (m_brightness->value() != 0)
            bitmap.Brightness(m_brightness->value());
        if (m_contrast->value() != 0)
            bitmap.Contrast(m_contrast->value());
        if (m_gamma->value() != 100)
            bitmap.Gamma(m_gamma->value());
        // Fits the picture into the preview's rect inset 10 pixels on each side. The +1 turns
        // QRect's inclusive right and bottom into CRect's exclusive edges.
        const QRect area = m_preview->rect().adjusted(10, 10, -10, -10);
        preview.FitInRect(nullptr,
                          CRect(area.left(), area.top(), area.right() + 1, area.bottom() + 1));
    }
    m_preview->update();
}
