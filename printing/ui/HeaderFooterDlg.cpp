/*
 * Edits the header and footer of the page labels: for each of the two items, whether it prints, on
 * every page or as the first page, its offset, its format text, its font and its colour. The
 * constructor builds one group per item with BuildItem, which keeps that group's widgets in
 * m_controls and a working font and colour in m_work. The Print box enables the rest of its group,
 * and the font button runs OnFont, which converts between the stored CLogFont and QFont. Nothing
 * reaches the CPageLabels object until accept(), which first validates both offsets and only then
 * writes both items and creates or deletes their text items.
 */
#include "HeaderFooterDlg.h"

#include "AppContext.h"
#include "Helpers.h"
#include "MessageBox.h"
#include "PageLabels.h"
#include "TypedAmount.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

// When set, OnFont calls this instead of RunFontDialog, with the same initial choice; an empty
// result means the choice was cancelled.
CHeaderFooterDlg::FontChooser CHeaderFooterDlg::s_chooseFont;

namespace {

// Object names are built from resource ids, so IdName(1001) gives "id1001"; most controls in the
// dialog are named this way.
QString IdName(int id)
{
    return QStringLiteral("id%1").arg(id);
}

// Only red, green and blue pass between the two colour forms; FromQColor drops any alpha in the
// QColor.
QColor ToQColor(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

COLORREF FromQColor(const QColor& colour)
{
    return MakeRGB(colour.red(), colour.green(), colour.blue());
}

// Offsets are shown as the user writes numbers.
QString FormatOffset(double value)
{
    return UserNumberText(value);
}

// A number typed in the user's locale, or with a decimal point.
bool ParseOffset(const QString& text, double& value)
{
    // Text that cannot be read leaves value at 0 and returns false, so callers must test the
    // result rather than the value.
    const std::optional<double> number = ReadUserNumber(text);
    value = number.value_or(0.0);
    return number.has_value();
}

// The font dialog, with a button for the text colour beside it.
std::optional<CFontChoice> RunFontDialog(QWidget* parent, const CFontChoice& initial)
{
    // The box lives on the stack and exec() runs modally, so the lambdas below can capture colour
    // and box by reference: they can only fire while exec() is running.
    QDialog box(parent);
    box.setWindowTitle(QObject::tr("Font"));

    // The font dialog is embedded as a plain child widget, with its own buttons and the native
    // dialog turned off, so the outer box's OK and Cancel decide the result and the colour button
    // can sit beside them.
    auto* fonts = new QFontDialog(initial.font, &box);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts->setWindowFlags(Qt::Widget);

    QColor colour = ToQColor(initial.colour);
    auto* colourButton = new QPushButton(QObject::tr("&Colour..."), &box);
    const auto showColour = [colourButton, &colour]() {
        QPixmap swatch(16, 16);
        swatch.fill(colour);
        colourButton->setIcon(QIcon(swatch));
    };
    showColour();
    // A cancelled colour dialog returns an invalid colour, which leaves the current colour and its
    // swatch unchanged.
    QObject::connect(colourButton, &QPushButton::clicked, &box, [&]() {
        const QColor chosen = QColorDialog::getColor(colour, &box);
        if (chosen.isValid()) {
            colour = chosen;
            showColour();
        }
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(colourButton);
    bottom->addStretch();
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(fonts);
    layout->addLayout(bottom);

    // On Cancel no value is returned, and OnFont then keeps the working font and colour as they
    // were.
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return CFontChoice{fonts->currentFont(), FromQColor(colour)};
}

} // namespace

// Lengths are shown in inches when the general display-units setting is 1 and in millimetres
// otherwise; the choice is fixed for the dialog's lifetime.
CHeaderFooterDlg::CHeaderFooterDlg(CPageLabels& labels, QWidget* parent)
    : QDialog(parent), m_labels(labels), m_inches(App().general.displayUnits == 1)
{
    setObjectName(IdName(IDD));
    setWindowTitle(tr("Header and Footer"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildItem(CPageLabels::HEADER, tr("Header")));
    layout->addWidget(BuildItem(CPageLabels::FOOTER, tr("Footer")));

    for (const QString& help :
         {tr("Left : Centre : Right"), tr("$p = Page Number  $d = Date<Format>  $t = Time<Format>"),
          tr("$f = File Name (No Path)  $w = File Name (With Path)"),
          tr("$u = User Name  $e<Text1> = Data From Template Element 'Text1'")})
        layout->addWidget(new QLabel(help, this));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(IdName(IDOK));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(IdName(IDCANCEL));
    connect(buttons, &QDialogButtonBox::accepted, this, &CHeaderFooterDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CHeaderFooterDlg::reject);
    layout->addWidget(buttons);

    // BuildItem checks the Print box before it connects the toggled signal, so each group's
    // enabled state has to be set once here. Items are used as indexes into two-slot arrays, so
    // HEADER through FOOTER must cover just those two slots.
    for (int item = CPageLabels::HEADER; item <= CPageLabels::FOOTER; ++item)
        UpdateEnabled(item);
}

CHeaderFooterDlg::~CHeaderFooterDlg() = default;

// Creates the group box for the header or footer, records its widgets in m_controls and seeds
// m_work with the stored font and colour. The font button edits that working copy, and only
// accept() writes it back.
QWidget* CHeaderFooterDlg::BuildItem(int item, const QString& title)
{
    const CPageLabelItem& source = m_labels.Item(item);
    Controls& c = m_controls[std::size_t(item)];
    Working& w = m_work[std::size_t(item)];
    w.font = source.font;
    w.colour = source.textColour;
    const bool header = item == CPageLabels::HEADER;

    auto* group = new QGroupBox(title, this);
    c.print = new QCheckBox(tr("&Print"), group);
    c.print->setObjectName(IdName(header ? IDC_PRINT_HEADER : IDC_PRINT_FOOTER));
    c.everyPage = new QRadioButton(tr("On &Every Page"), group);
    c.everyPage->setObjectName(IdName(header ? IDC_EVERY_PAGE_HEADER : IDC_EVERY_PAGE_FOOTER));
    c.firstPage = new QRadioButton(tr("As First &Page"), group);
    c.firstPage->setObjectName(IdName(header ? IDC_FIRST_PAGE_HEADER : IDC_FIRST_PAGE_FOOTER));
    c.pages = new QButtonGroup(group);
    c.pages->addButton(c.everyPage);
    c.pages->addButton(c.firstPage);
    c.offset = new QLineEdit(group);
    c.offset->setObjectName(IdName(header ? IDC_OFFSET_HEADER : IDC_OFFSET_FOOTER));
    c.units = new QLabel(m_inches ? tr("inches") : tr("mm"), group);
    c.units->setObjectName(header ? QStringLiteral("headerUnits") : QStringLiteral("footerUnits"));
    c.format = new QLineEdit(group);
    c.format->setObjectName(IdName(header ? IDC_FORMAT_HEADER : IDC_FORMAT_FOOTER));
    c.font = new QPushButton(tr("F&ont..."), group);
    c.font->setObjectName(IdName(header ? IDC_FONT_HEADER : IDC_FONT_FOOTER));

    // The radio buttons share a QButtonGroup, so they are exclusive; any asFirstPage value other
    // than 1 selects On Every Page.
    c.print->setChecked(source.print != 0);
    (source.asFirstPage == 1 ? c.firstPage : c.everyPage)->setChecked(true);
    // The stored offset is in tenths of a millimetre, so 125 shows as 12.5 mm or that length
    // converted to inches. The shown text is kept so that ReadOffset can detect an untouched
    // field.
    double shown = source.offset * 0.1;
    if (m_inches)
        MmToInches(shown);
    c.shownOffset = FormatOffset(shown);
    c.offset->setText(c.shownOffset);
    c.format->setText(source.format);

    auto* grid = new QGridLayout(group);
    grid->addWidget(c.print, 0, 0);
    grid->addWidget(c.everyPage, 0, 1);
    grid->addWidget(c.firstPage, 0, 2);
    auto* offsetLabel = new QLabel(tr("Offset &By"), group);
    offsetLabel->setBuddy(c.offset);
    grid->addWidget(offsetLabel, 1, 0);
    auto* offsetRow = new QHBoxLayout;
    offsetRow->addWidget(c.offset);
    offsetRow->addWidget(c.units);
    offsetRow->addStretch();
    grid->addLayout(offsetRow, 1, 1, 1, 2);
    auto* formatLabel = new QLabel(tr("F&ormat"), group);
    formatLabel->setBuddy(c.format);
    grid->addWidget(formatLabel, 2, 0);
    grid->addWidget(c.format, 2, 1, 1, 2);
    grid->addWidget(c.font, 2, 3);

    // Only the Print box changes which controls are enabled; font changes go to the working copy,
    // not to m_labels.
    connect(c.print, &QCheckBox::toggled, this, [this, item]() { UpdateEnabled(item); });
    connect(c.font, &QPushButton::clicked, this, [this, item]() { OnFont(item); });
    return group;
}

// Every control in the group except the Print box follows that box. ReadOffset ignores an invalid
// offset in a group that is not printed.
void CHeaderFooterDlg::UpdateEnabled(int item)
{
    Controls& c = m_controls[std::size_t(item)];
    const bool on = c.print->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{c.everyPage, c.firstPage, c.offset, c.format, c.font})
        w->setEnabled(on);
}

// A face height that does not convert to a positive point size leaves QFont's default size. A
// weight of 0 or less is treated as 400, and weights are kept within 1 to 1000.
QFont CHeaderFooterDlg::ToQFont(const CLogFont& font)
{
    const LogFontFields& lf = font.GetLogFont();
    QFont q(font.GetFaceName());
    const double points = font.HeightToPoints();
    if (points > 0)
        q.setPointSizeF(points);
    q.setWeight(QFont::Weight(std::clamp<int>(lf.lfWeight > 0 ? lf.lfWeight : 400, 1, 1000)));
    q.setItalic(lf.lfItalic != 0);
    q.setUnderline(lf.lfUnderline != 0);
    q.setStrikeOut(lf.lfStrikeOut != 0);
    return q;
}

// Starts from the previous record, so fields the dialog cannot show are kept. The face changes
// only when the chosen family matches none of the names the previous face is known by, and never
// to an empty name.
CLogFont CHeaderFooterDlg::FromQFont(const QFont& chosen, const CLogFont& previous)
{
    CLogFont font = previous;
    // The family the dialog was seeded with may come back as the installed
    // face that stands for it ("Liberation Sans" for "Arial"): that is no change.
    const QString family = chosen.family();
    const QString resolved = QFontInfo(QFont(previous.GetFaceName())).family();
    const bool same = family.compare(previous.GetFaceName(), Qt::CaseInsensitive) == 0 ||
                      family.compare(previous.GetMeasuredFace(), Qt::CaseInsensitive) == 0 ||
                      family.compare(resolved, Qt::CaseInsensitive) == 0;
    if (!same && !family.isEmpty())
        font.SetFaceName(CLogFont::FitFaceName(family));

    LogFontFields lf = font.GetLogFont();
    lf.lfWeight = std::clamp(int(chosen.weight()), 1, 1000);
    lf.lfItalic = chosen.italic() ? 1 : 0;
    lf.lfUnderline = chosen.underline() ? 1 : 0;
    lf.lfStrikeOut = chosen.strikeOut() ? 1 : 0;
    font.SetLogFont(lf);

    // The size in points is the em size; the record holds the cell height of
    // the (possibly new) face.
    const double points =
        chosen.pointSizeF() > 0 ? chosen.pointSizeF() : QFontInfo(chosen).pointSizeF();
    if (points > 0)
        font.SetHeight(font.PointsToHeight(points));
    return font;
}

void CHeaderFooterDlg::OnFont(int item)
{
    Working& w = m_work[std::size_t(item)];
    // The dialog starts from the working copy, so a second visit shows the first visit's choice
    // even though nothing is saved until OK.
    const CFontChoice initial{ToQFont(w.font), w.colour};
    const std::optional<CFontChoice> chosen =
        s_chooseFont ? s_chooseFont(this, initial) : RunFontDialog(this, initial);
    if (!chosen)
        return;
    w.font = FromQFont(chosen->font, w.font);
    w.colour = chosen->colour;
}

// Sets offset to the stored value first, so every true return that skips parsing keeps the stored
// value.
bool CHeaderFooterDlg::ReadOffset(int item, int& offset)
{
    Controls& c = m_controls[std::size_t(item)];
    offset = m_labels.Item(item).offset;
    // Untouched: the stored offset, without a round trip through the
    // displayed (for inches, rounded) value.
    if (c.offset->text() == c.shownOffset)
        return true;

    // The limit is in the shown unit. The negated test also refuses a NaN, which fails both
    // comparisons.
    const double limit = m_inches ? kMaxOffsetInches : kMaxOffsetMm;
    double value = 0;
    const bool number = ParseOffset(c.offset->text(), value);
    if (!number || !(value >= 0 && value <= limit)) {
        if (!c.print->isChecked())
            return true; // not printed and not editable: the stored value stays
        const QString text =
            number ? tr("Please enter a number between 0 and %1.").arg(FormatOffset(limit))
                   : tr("Please enter a number.");
        AppMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        c.offset->setFocus();
        c.offset->selectAll();
        return false;
    }
    if (m_inches)
        InchesToMm(value);
    // The cast truncates, so 12.57 mm becomes 125 tenths.
    offset = static_cast<int>(value * 10);
    return true;
}

void CHeaderFooterDlg::accept()
{
    // Both offsets are read before anything is written, so an offset refused in the footer leaves
    // the header unchanged too.
    std::array<int, 2> offsets{};
    for (int item = CPageLabels::HEADER; item <= CPageLabels::FOOTER; ++item) {
        if (!ReadOffset(item, offsets[std::size_t(item)]))
            return;
    }

    for (int item = CPageLabels::HEADER; item <= CPageLabels::FOOTER; ++item) {
        const Controls& c = m_controls[std::size_t(item)];
        const Working& w = m_work[std::size_t(item)];
        CPageLabelItem& target = m_labels.Item(item);
        target.format = c.format->text();
        // An empty format is never printed, whatever the box says; the text items on the page are
        // then created or removed to match.
        target.print = c.print->isChecked() && !target.format.isEmpty() ? 1 : 0;
        target.asFirstPage = c.firstPage->isChecked() ? 1 : 0;
        target.offset = offsets[std::size_t(item)];
        target.font = w.font;
        target.textColour = w.colour;
        if (target.print)
            m_labels.CreateTextItems(item, target.textColour);
        else
            m_labels.DeleteTextItems(item);
    }
    QDialog::accept();
}

// Edits the application's page labels in place and reports whether OK was pressed.
BOOL EditHeaderFooter(QWidget* parent)
{
    CHeaderFooterDlg dialog(ThePageLabels(), parent);
    return dialog.exec() == QDialog::Accepted ? TRUE : FALSE;
}
