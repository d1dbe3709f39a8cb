/*
 * The "Formatting" page of the text pane holds colours, the copy-fit frame and its size range,
 * justification, line spacing and the data rules. Each handler gets the element from the pane's
 * BeginEdit, which opens an undo step, writes its fields, then calls EndEdit. Several handlers
 * then have page 1 refresh its size. SetElement and LoadCopyFit fill the controls from the
 * element. Refills after an edit run inside CTextView::CFilling, so the controls' own signals are
 * not taken as new edits. ApplyCopyFitEnabling and ApplyRulesEnabling then set which controls are
 * usable.
 */
#include "TextViewPage2.h"

#include "DataRulesBlock.h"
#include "FontColourBlock.h"
#include "TextView.h"
#include "TextViewPage1.h"

#include "Box.h"
#include "Preferences.h"
#include "Rounding.h"
#include "SpellOCX.h"
#include "Text.h"
#include "ValueBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace PaneBuild;

namespace {

// Whether the spelling check can run: a dictionary is open, or one can be
// found for the user's setting.
bool SpellingAvailable()
{
    CSpellOCX& speller = CSpellOCX::Current();
    if (speller.IsAvailable())
        return true;
    // An empty path from FindMainDictionary means no dictionary was found for the setting.
    return !CSpellOCX::FindMainDictionary(CSpellPreferences::Current().dictionary).isEmpty();
}

// The font's line height in tenths of a millimetre.
int LineHeight(const CLogFont& font)
{
    const CTextMetrics& tm = font.GetTextMetrics();
    // The distance from one baseline to the next, which OnSpacingMode uses to convert between
    // percent and lines per inch.
    return tm.tmHeight + tm.tmExternalLeading;
}

} // namespace

CTextViewPage2::CTextViewPage2(CTextView* pane, QWidget* parent) : CPanePage(parent), m_pane(pane)
{
    Named(this, 373);
    auto* layout = new QVBoxLayout(this);

    QGridLayout* colours = AddGroup(layout, tr("Colours"));
    // The handler ignores its argument and writes m_textColour, the field handed to AddColourRow.
    m_textSwatch = pane->AddColourRow(colours, 0, tr("Text Colour"), 1043, 1044, &m_textColour,
                                      [this](COLORREF) {
                                          if (CText* t = m_pane->BeginEdit(m_textSwatch)) {
                                              t->m_textColour = m_textColour;
                                              m_pane->EndEdit(t);
                                          }
                                      });
    m_coloured = Named(new QCheckBox(tr("Coloured Background"), colours->parentWidget()), 1204);
    colours->addWidget(m_coloured, 1, 0, 1, 3);
    CColourSwatch* background = pane->AddColourRow(
        colours, 2, tr("Background Colour"), 1045, 1046, &m_backgroundColour, [this](COLORREF) {
            // The row's third widget, stored just below, is the control the undo step is keyed to.
            if (CText* t = m_pane->BeginEdit(m_backgroundRow[2])) {
                t->m_backgroundColour = m_backgroundColour;
                // A frame box, when there is one, is filled in the same colour as the text's
                // background.
                if (t->m_frameBox)
                    t->m_frameBox->m_fillColour = m_backgroundColour;
                m_pane->EndEdit(t);
            }
        });
    // The row's label, swatch and third cell are kept together so the check box can show or hide
    // the whole row.
    m_backgroundRow[0] = colours->itemAtPosition(2, 0)->widget();
    m_backgroundRow[0]->setObjectName(QStringLiteral("id1205"));
    m_backgroundRow[1] = background->Swatch();
    m_backgroundRow[2] = colours->itemAtPosition(2, 2)->widget();
    connect(m_coloured, &QCheckBox::clicked, this, [this](bool on) {
        if (CText* t = m_pane->BeginEdit(m_coloured)) {
            t->m_colouredBackground = on ? TRUE : FALSE;
            if (t->m_frameBox) {
                t->m_frameBox->m_fillInterior = t->m_colouredBackground;
                t->m_frameBox->m_fillColour = t->m_backgroundColour;
            }
            m_pane->EndEdit(t);
        }
        // The row follows the box's state even when BeginEdit gave no element.
        for (QWidget* w : m_backgroundRow)
            w->setVisible(on);
    });

    QGridLayout* fit = AddGroup(layout, tr("Copy Fit"));
    QWidget* fitBox = fit->parentWidget();
    m_copyFit = Named(new QCheckBox(tr("Copy Fit"), fitBox), 1173);
    fit->addWidget(m_copyFit, 0, 0, 1, 3);
    connect(m_copyFit, &QCheckBox::clicked, this, [this] { OnCopyFit(); });
    m_frameHeight = pane->AddLengthField(fit, 1, tr("Height"), 1007, 1021, LENGTH_SIZE,
                                         [this](int tenths) { OnFrameSize(true, tenths); });
    m_frameWidth = pane->AddLengthField(fit, 2, tr("Width"), 1008, 1022, LENGTH_SIZE,
                                        [this](int tenths) { OnFrameSize(false, tenths); });
    m_minSize = Named(new QComboBox(fitBox), 1206);
    m_maxSize = Named(new QComboBox(fitBox), 1207);
    for (QComboBox* combo : {m_minSize, m_maxSize})
        MakeValueBox(combo);
    pane->AddRow(fit, 3, tr("Min Size"), m_minSize);
    pane->AddRow(fit, 4, tr("Max Size"), m_maxSize);
    for (bool minimum : {true, false}) {
        QComboBox* combo = minimum ? m_minSize : m_maxSize;
        // Each list reacts both to a chosen item and to typed text. OnSizeRange drops text it
        // cannot parse, so a half-typed size makes no edit.
        connect(combo, &QComboBox::textActivated, this,
                [this, minimum](const QString& t) { OnSizeRange(minimum, t); });
        connect(combo->lineEdit(), &QLineEdit::textEdited, this,
                [this, minimum](const QString& t) { OnSizeRange(minimum, t); });
    }
    m_horz = Combo(fitBox, 1079, {tr("Left"), tr("Centre"), tr("Right"), tr("Block Centre")});
    pane->AddRow(fit, 5, tr("Horz"), m_horz);
    m_vert = Combo(fitBox, 1080, {tr("Top"), tr("Middle"), tr("Bottom")});
    pane->AddRow(fit, 6, tr("Vert"), m_vert);
    for (QComboBox* combo : {m_horz, m_vert})
        connect(combo, &QComboBox::activated, this, [this] { OnJustify(); });
    m_preserve = Named(new QCheckBox(tr("Preserve Line Breaks"), fitBox), 1208);
    fit->addWidget(m_preserve, 7, 0, 1, 3);
    connect(m_preserve, &QCheckBox::clicked, this, [this](bool on) {
        if (CText* t = m_pane->BeginEdit(m_preserve)) {
            t->m_preserveBreaks = on ? TRUE : FALSE;
            m_pane->EndEdit(t);
        }
    });

    QGridLayout* spacing = AddGroup(layout, tr("Line Spacing"));
    QWidget* spacingBox = spacing->parentWidget();
    m_spacingMode = Combo(spacingBox, 1387, {tr("Normal"), tr("Relative"), tr("Fixed")});
    pane->AddRow(spacing, 0, tr("Spacing"), m_spacingMode);
    m_spacing = Spin(spacingBox, 1104, 1, 999);
    pane->AddRow(spacing, 1, tr("Amount"), m_spacing);
    m_spacingUnit = new QLabel(QStringLiteral("%"), spacingBox);
    spacing->addWidget(m_spacingUnit, 1, 2);
    m_restrict = Named(new QCheckBox(tr("Restrict Lines To"), spacingBox), 1209);
    m_lineCount = Spin(spacingBox, 1105, 1, 999);
    spacing->addWidget(m_restrict, 2, 0);
    spacing->addWidget(m_lineCount, 2, 1);
    connect(m_spacingMode, &QComboBox::activated, this, [this](int mode) { OnSpacingMode(mode); });
    // valueChanged also fires on setValue. Refills therefore run under CFilling, where BeginEdit
    // gives null and the handler does nothing.
    connect(m_spacing, &QSpinBox::valueChanged, this, [this] { OnSpacing(); });
    connect(m_restrict, &QCheckBox::clicked, this, [this] { OnRestrict(); });
    connect(m_lineCount, &QSpinBox::valueChanged, this, [this] { OnRestrict(); });

    // The data rules, as every pane with data rules shows them.
    CDataRulesBlock::Edits edits;
    // The rules block edits through the same undo step and layout as the rest of the pane.
    edits.begin = [this](QObject* control) -> CElement* { return m_pane->BeginEdit(control); };
    edits.end = [this](CElement* e) { m_pane->EndEdit(static_cast<CText*>(e)); };
    m_rules = new CDataRulesBlock(true, CDataRulesBlock::LENGTH_LINKED, std::move(edits), this);
    layout->addWidget(m_rules);
    m_spellCheck = Named(new QCheckBox(tr("Spell check prior to print"), m_rules), 1274);
    // The box gets row 10 only when the block lays itself out on a grid.
    if (auto* grid = qobject_cast<QGridLayout*>(m_rules->layout()))
        grid->addWidget(m_spellCheck, 10, 0, 1, 3);
    connect(m_spellCheck, &QCheckBox::clicked, this, [this](bool on) {
        if (CText* t = m_pane->BeginEdit(m_spellCheck)) {
            t->m_forceSpellCheck = on ? TRUE : FALSE;
            // Only marked modified: this flag does not go through EndEdit's layout and redraw.
            m_pane->MarkModified();
        }
    });
    layout->addStretch(1);
}

void CTextViewPage2::SetElement(CText* t)
{
    m_textColour = t->m_textColour;
    m_backgroundColour = t->m_backgroundColour;
    m_coloured->setChecked(t->m_colouredBackground);
    for (QWidget* w : m_backgroundRow)
        w->setVisible(t->m_colouredBackground);
    LoadRules(t);
    LoadCopyFit(t);
}

void CTextViewPage2::Refresh(bool /*full*/)
{
    // Returns early while the pane is loading, because SetElement fills the controls then.
    auto* t = m_pane->ElementAs<CText>();
    if (!t || m_pane->IsLoading())
        return;
    {
        const CTextView::CFilling filling(m_pane);
        LoadCopyFit(t);
    }
    // Run outside the inner scope, because ApplyRulesEnabling opens its own CFilling.
    ApplyRulesEnabling();
}

void CTextViewPage2::RefreshGeometry()
{
    auto* t = m_pane->ElementAs<CText>();
    if (!t)
        return;
    const CTextView::CFilling filling(m_pane);
    // With copy-fit the fields show the format frame, otherwise the text's own rectangle.
    const CRect frame = t->m_copyFit ? t->m_formatRect : t->m_textRect;
    m_pane->SetLength(m_frameHeight, std::abs(frame.Height()));
    m_pane->SetLength(m_frameWidth, std::max(std::abs(frame.Width()), 1));
}

void CTextViewPage2::LoadRules(CText* t)
{
    m_rules->Bind(t);
    m_spellCheck->setChecked(t->m_forceSpellCheck);
    // Without spelling there is nothing to check before printing.
    m_spellCheck->setVisible(SpellingAvailable());
}

void CTextViewPage2::LoadSizeLists(const CLogFont& font)
{
    const QStringList sizes = CFontColourBlock::SizeItems(font);
    for (QComboBox* combo : {m_minSize, m_maxSize}) {
        // The shown text is kept across clear(), which would otherwise blank the editable field.
        const QString shown = combo->currentText();
        combo->clear();
        combo->addItems(sizes);
        combo->setEditText(shown);
    }
}

void CTextViewPage2::LoadCopyFit(CText* t)
{
    m_copyFit->setChecked(t->m_copyFit);
    const CRect frame = t->m_copyFit ? t->m_formatRect : t->m_textRect;
    m_pane->SetLength(m_frameHeight, std::abs(frame.Height()));
    // The width shown is at least the smallest width a field takes.
    m_pane->SetLength(m_frameWidth, std::max(std::abs(frame.Width()), 1));
    // Clamped to the lists' and spin boxes' ranges, so an out-of-range stored value still selects
    // an item.
    m_horz->setCurrentIndex(std::clamp(t->m_horzJustify, 0, 3));
    m_vert->setCurrentIndex(std::clamp(t->m_vertJustify, 0, 2));
    m_spacingMode->setCurrentIndex(std::clamp(t->m_lineSpaceMode, 0, 2));
    m_spacing->setValue(std::clamp(t->m_lineSpaceAmount, 1, 999));
    m_preserve->setChecked(t->m_preserveBreaks);
    // A limit of -1 means unrestricted. Without a positive limit the count shows the current
    // number of lines, so 3 lines with no limit shows 3 with the box unchecked.
    m_restrict->setChecked(t->m_maxLines != -1);
    const int lines = t->m_maxLines > 0 ? t->m_maxLines : static_cast<int>(t->m_lines.size());
    m_lineCount->setValue(std::clamp(lines, 1, 999));
    m_minSize->setEditText(t->m_font.FormatPointSize(t->m_minHeight));
    m_maxSize->setEditText(t->m_font.FormatPointSize(t->m_maxHeight));
    ApplyCopyFitEnabling();
}

void CTextViewPage2::OnCopyFit()
{
    CText* t = m_pane->BeginEdit(m_copyFit);
    if (!t)
        return;
    const bool on = m_copyFit->isChecked();
    // The frame is seeded only when copy-fit goes from off to on. Turning it off keeps the old
    // frame for a later switch back on.
    if (on && !t->m_copyFit) {
        // The frame starts as the text stands; no line limit with copy-fit.
        const CRect r = t->m_textRect;
        // The frame sits at the text's position with the text's size made positive and at least 1.
        // For example, a text rectangle 250 wide from right to left gives a frame 250 wide.
        t->m_formatRect = CRect(t->m_position.x, t->m_position.y,
                                t->m_position.x + std::max(std::abs(r.Width()), 1),
                                t->m_position.y + std::max(std::abs(r.Height()), 1));
        t->m_maxLines = -1;
    }
    t->m_copyFit = on ? TRUE : FALSE;
    m_pane->EndEdit(t);
    {
        // The refill runs under CFilling, so setting the controls makes no second edit.
        const CTextView::CFilling filling(m_pane);
        LoadCopyFit(t);
    }
    m_pane->Page1()->RefreshSize();
}

void CTextViewPage2::OnFrameSize(bool height, int tenths)
{
    // The frame is at least a tenth of a millimetre each way.
    if (tenths < 1)
        return;
    CText* t = m_pane->BeginEdit(height ? m_frameHeight : m_frameWidth);
    if (!t)
        return;
    CRect& f = t->m_formatRect;
    // The frame is first moved to the element's position with its size kept, then one side is set
    // from there. For example, position y 200 with a typed height of 50 gives a bottom of 250.
    f = CRect(t->m_position.x, t->m_position.y, t->m_position.x + f.Width(),
              t->m_position.y + f.Height());
    if (height)
        f.bottom = f.top + tenths;
    else
        f.right = f.left + tenths;
    m_pane->EndEdit(t);
    m_pane->Page1()->RefreshSize();
}

void CTextViewPage2::OnJustify()
{
    // Both justifications go in one step, keyed to the horizontal list.
    if (CText* t = m_pane->BeginEdit(m_horz)) {
        t->m_horzJustify = m_horz->currentIndex();
        t->m_vertJustify = m_vert->currentIndex();
        m_pane->EndEdit(t);
    }
}

void CTextViewPage2::OnSpacingMode(int mode)
{
    CText* t = m_pane->BeginEdit(m_spacingMode);
    if (!t)
        return;
    const int before = t->m_lineSpaceMode;
    int amount = t->m_lineSpaceAmount;
    const double lineHeight = LineHeight(t->m_font);
    // Switching to the mode tested first resets the amount to 100. Between percent and lines per
    // inch the amount converts through the line height. Any other switch keeps the amount
    // unchanged.
    if (mode == LINESPACE_OWN) {
        amount = 100;
    } else if (mode == LINESPACE_PERCENT && before == LINESPACE_PER_INCH) {
        if (amount > 0 && lineHeight > 0)
            amount = RoundHalfUp(254.0 / (amount * lineHeight) * 100.0);
    } else if (mode == LINESPACE_PER_INCH && before != LINESPACE_PER_INCH) {
        if (amount > 0 && lineHeight > 0)
            amount = RoundHalfUp(254.0 / (lineHeight * amount * 0.01));
    }
    t->m_lineSpaceMode = mode;
    // Clamped to the spin box's range of 1 to 999.
    t->m_lineSpaceAmount = std::clamp(amount, 1, 999);
    m_pane->EndEdit(t);
    {
        const CTextView::CFilling filling(m_pane);
        m_spacing->setValue(t->m_lineSpaceAmount);
    }
    ApplyCopyFitEnabling();
}

void CTextViewPage2::OnSpacing()
{
    if (CText* t = m_pane->BeginEdit(m_spacing)) {
        t->m_lineSpaceAmount = m_spacing->value();
        m_pane->EndEdit(t);
    }
}

void CTextViewPage2::OnRestrict()
{
    if (CText* t = m_pane->BeginEdit(m_restrict)) {
        // An unchecked box stores -1, which means no line limit.
        t->m_maxLines = m_restrict->isChecked() ? m_lineCount->value() : -1;
        m_pane->EndEdit(t);
        ApplyCopyFitEnabling();
    }
}

void CTextViewPage2::OnSizeRange(bool minimum, const QString& text)
{
    // OnSizeRange reads the element before any BeginEdit, so loading must be checked here.
    if (m_pane->IsLoading())
        return;
    double points = 0;
    // Sizes outside 0 to 10000 points, and text that does not parse, are dropped.
    if (!PaneUnits::Parse(text, points) || points <= 0 || points > 10000)
        return;
    auto* t = m_pane->ElementAs<CText>();
    if (!t)
        return;
    // The point size becomes a font height, snapped to one the font takes.
    const int height = t->m_font.SnapHeight(t->m_font.PointsToHeight(points));
    // An unchanged height opens no undo step, so typing or choosing the same size adds nothing to
    // Undo.
    if ((minimum ? t->m_minHeight : t->m_maxHeight) == height)
        return;
    if (!(t = m_pane->BeginEdit(minimum ? m_minSize : m_maxSize)))
        return;
    // A minimum above the maximum is the maximum.
    if (minimum)
        t->m_minHeight = std::min(height, t->m_maxHeight);
    else
        t->m_maxHeight = height;
    m_pane->EndEdit(t);
    m_pane->Page1()->RefreshSize();
}

void CTextViewPage2::ApplyCopyFitEnabling()
{
    const bool fit = m_copyFit->isChecked();
    // The frame size, size range, vertical justification and line breaks take effect only with
    // copy-fit on.
    for (QWidget* w : std::initializer_list<QWidget*>{m_frameHeight, m_frameWidth, m_minSize,
                                                      m_maxSize, m_vert, m_preserve})
        w->setEnabled(fit);
    m_lineCount->setEnabled(m_restrict->isChecked());
    const int mode = m_spacingMode->currentIndex();
    m_spacing->setEnabled(mode != LINESPACE_OWN);
    // The unit label follows the spacing mode: "lpi" for lines per inch, "%" otherwise.
    m_spacingUnit->setText(mode == LINESPACE_PER_INCH ? tr("lpi") : QStringLiteral("%"));
}

void CTextViewPage2::ApplyRulesEnabling()
{
    auto* t = m_pane->ElementAs<CText>();
    if (!t)
        return;
    // The pane counts as loading while the block and the box are set, so neither is taken as an
    // edit.
    const CTextView::CFilling filling(m_pane);
    m_rules->ApplyEnabling();
    // Fixed text has nothing to check before printing; only typed data is
    // checked.
    if (t->m_dataSource == SOURCE_FIXED)
        m_spellCheck->setChecked(false);
    else
        m_spellCheck->setChecked(t->m_forceSpellCheck);
    // The box is enabled only for keyboard data.
    m_spellCheck->setEnabled(t->m_dataSource == SOURCE_KEYBOARD);
}
