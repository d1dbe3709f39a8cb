/*
 * Supplies the barcode panes' shared edit bracket and three blocks that edit a bound barcode: its
 * position and orientation, its style, check digit and height, and its human-readable text.
 * BeginEdit opens an Undo step when the pane's element is a barcode. EndEdit rebuilds the stored
 * data from the sample data, optionally lays the bars out again, reports the edit and updates the
 * rectangles; Edits() hands this bracket to the blocks. Each block is bound with Bind and fills
 * its controls with the binding flag set, which the handlers here check before writing. The
 * position block also listens to the pane's elementEdited so X and Y track the drawn corner.
 */
#include "SymbolBlocks.h"

#include "PaneControls.h"

#include "Barcode.h"
#include "BarcodeStyleDlg.h"
#include "ElementList.h"
#include "FontColourBlock.h"
#include "ListCtrlEx.h"
#include "MessageBox.h"
#include "Printer.h"
#include "ResourceIds.h"
#include "Strings.h"
#include "TypedAmount.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

using namespace PaneBuild;

// --- the edit bracket ----------------------------------------------------------------

CBarcode* CBarcodePaneBase::BeginEdit(QObject* control)
{
    // When the element is not a barcode no Undo step is opened and callers get null.
    if (!ElementAs<CBarcode>())
        return nullptr;
    // The static_cast relies on the element being a barcode, as checked above.
    return static_cast<CBarcode*>(BeginUndoStep(control));
}

void CBarcodePaneBase::EndEdit(CBarcode* b, bool newLayout)
{
    // The stored data starts from the sample data; with any source other than SOURCE_FIXED,
    // FormatDataText applies the data rules to it before it replaces m_data.
    QString data = b->m_sampleData;
    if (b->m_dataSource != SOURCE_FIXED)
        b->FormatDataText(data);
    b->m_data = data;
    // The bracket handed out by Edits() never passes newLayout, so an edit that changes the bars
    // calls ComputeLayout itself inside the edit, as the style handlers do.
    if (newLayout)
        b->ComputeLayout();
    ElementEdited(b);
    // Its rectangle keeps the handles round it: the next edit repaints
    // them where they were.
    b->UpdateRects(View());
}

// Bundles begin, end (with no new layout) and mark-modified as the callbacks a CPaneBlock is built
// with; the lambdas hold this pane's pointer, so the blocks must not outlive the pane.
CPaneBlock::Edits CBarcodePaneBase::Edits()
{
    return {[this](QObject* control) -> CElement* { return BeginEdit(control); },
            [this](CElement* e) { EndEdit(static_cast<CBarcode*>(e)); },
            [this] { MarkModified(); }};
}

bool CBarcodePaneBase::NativeFor(const CBarcode* barcode)
{
    // A null barcode counts as not drawn by the printer.
    return barcode && ThePrinter().IsNativeBarcodeSupported(barcode->GetSymbologyId());
}

void CBarcodePaneBase::AddDataNote(QGridLayout* grid, int row, int columns)
{
    // The note starts hidden and only appears once ShowDataNote finds a reason.
    m_dataNote = new QLabel(grid->parentWidget());
    m_dataNote->setObjectName(QStringLiteral("dataNote"));
    m_dataNote->setWordWrap(true);
    m_dataNote->setVisible(false);
    grid->addWidget(m_dataNote, row, 0, 1, columns);
    // From here on the note is re-evaluated after each elementEdited signal of the pane.
    connect(this, &CElementView::elementEdited, this, &CBarcodePaneBase::ShowDataNote);
}

void CBarcodePaneBase::ShowDataNote()
{
    // Guards calls made before AddDataNote created the label.
    if (!m_dataNote)
        return;
    const auto* b = ElementAs<CBarcode>();
    // No barcode, or a barcode with no reason, gives an empty text, which hides the note.
    const QString reason = b ? b->InvalidReason() : QString();
    m_dataNote->setText(reason);
    m_dataNote->setVisible(!reason.isEmpty());
}

// --- position ------------------------------------------------------------------------

CSymbolPositionBlock::CSymbolPositionBlock(CBarcodePaneBase& pane, QWidget* parent)
    : CPositionSizeBlock(
          {tr("Position")}, pane.Edits(),
          // X and Y are where the symbol is drawn from, at its left and top
          // whichever way it is turned; the origin it keeps moves with them.
          [](const CElement* e) {
              // DrawnTopLeft is the left and top of what is drawn after turning, which can differ
              // from m_origin.
              const CPoint at = static_cast<const CBarcode*>(e)->DrawnTopLeft();
              return Place{at.x, at.y};
          },
          [](CElement* e, Field field, int tenths) {
              // The origin is shifted by the gap between the typed value and the current drawn
              // corner, so the drawn corner lands on the typed value: drawn x 120 with origin x
              // 300, typing 150 gives origin 330.
              auto* b = static_cast<CBarcode*>(e);
              // The old area is marked for repaint before the origin moves.
              b->Invalidate(View(), TRUE);
              const CPoint at = b->DrawnTopLeft();
              if (field == FIELD_X)
                  b->m_origin.x += tenths - at.x;
              else
                  b->m_origin.y += tenths - at.y;
          },
          parent)
{
    m_orientation = OrientationCombo(this);
    AddRow(Grid(), NextRow(), tr("Orientation"), m_orientation);
    // The combo index becomes degrees: index 2 gives 180; the mask keeps the result within 0 to
    // 270.
    connect(m_orientation, &QComboBox::activated, this, [this](int index) {
        EditAs<CBarcode>(m_orientation, [index](CBarcode* b) {
            b->Invalidate(View(), TRUE);
            b->m_orientation = (index & 3) * 90;
        });
    });
    // Each edit made anywhere in the pane (a turn, longer data) re-shows X and Y through Follow.
    connect(&pane, &CElementView::elementEdited, this, &CSymbolPositionBlock::Follow);
}

void CSymbolPositionBlock::Bind(CBarcode* barcode)
{
    SetBound(barcode);
    Refresh();
}

void CSymbolPositionBlock::Follow()
{
    const auto* b = BoundAs<CBarcode>();
    // Skipped while the block is filling its own fields, which would otherwise re-enter.
    if (!b || IsBinding())
        return;
    const CPoint at = b->DrawnTopLeft();
    SetBinding(true);
    // A field is rewritten only when its typed value differs from the drawn corner, so text the
    // user typed that already reads the right value is left as typed.
    for (const auto& [field, value] : {std::pair{FIELD_X, at.x}, std::pair{FIELD_Y, at.y}}) {
        if (Typed(field, INT_MIN) != value)
            Show(field, value);
    }
    SetBinding(false);
}

void CSymbolPositionBlock::Refresh()
{
    auto* b = BoundAs<CBarcode>();
    if (!b)
        return;
    CPositionSizeBlock::Refresh();
    SetBinding(true);
    // Degrees back to an index: 270 gives 3, and the mask folds 360 to 0.
    m_orientation->setCurrentIndex((b->m_orientation / 90) & 3);
    SetBinding(false);
}

// --- style, check digit and height ----------------------------------------------------

CBarcodeStyleBlock::CBarcodeStyleBlock(const QString& title, bool checkEditable, Edits edits,
                                       QWidget* parent)
    : CPaneBlock(title, std::move(edits), parent)
{
    auto* grid = new QGridLayout(this);
    m_style = Named(new QComboBox(this), 1039);
    grid->addWidget(m_style, 0, 0, 1, 3);
    m_description = Named(new QLabel(this), 1200);
    m_description->setWordWrap(true);
    grid->addWidget(m_description, 1, 0, 1, 3);
    m_new = Named(new QPushButton(tr("New..."), this), 1538);
    m_edit = Named(new QPushButton(tr("Edit..."), this), 1537);
    grid->addWidget(m_new, 2, 0);
    grid->addWidget(m_edit, 2, 1);
    m_calcCheck = Named(new QCheckBox(tr("Calculate Check Digit"), this), 1201);
    grid->addWidget(m_calcCheck, 3, 0, 1, 3);
    // The callback gets the typed height in tenths; anything under one tenth is not written, so
    // the symbol keeps its height while the user is still typing.
    m_height = AddLengthRow(grid, 4, tr("Symbol Height"), 1007, 1021, LENGTH_SIZE, [this](int tenths) {
        // The bars are at least a tenth of a millimetre.
        if (tenths >= 1)
            EditAs<CBarcode>(m_height, [tenths](CBarcode* b) { b->m_height = tenths; });
    });
    // A height under a tenth of a millimetre is refused once the field is
    // left (on the way to "0.5" the field reads "0"), with the range message;
    // the field shows the height the symbol keeps before the message says
    // why, never a height it does not have.
    connect(m_height, &QLineEdit::editingFinished, this, [this] {
        // Runs when the field is left: unparsable text or a height of at least one tenth needs
        // nothing here.
        auto* b = BoundAs<CBarcode>();
        double value = 0;
        if (!b || IsBinding() || !PaneUnits::Parse(m_height->text().trimmed(), value) ||
            PaneUnits::FromDisplay(value) >= 1)
            return;
        // The field is reset to the height the symbol still has before the message appears.
        m_height->setText(PaneUnits::Format(b->m_height));
        // The bounds in the message are given in the current display units: one tenth converted to
        // them, and 60 for inches or 1500 otherwise.
        const double limit = PaneUnits::Inches() ? 60.0 : 1500.0;
        AppMessageBox(tr("Please enter a number between %1 and %2.")
                          .arg(UserNumberText(PaneUnits::ToDisplay(1)), UserNumberText(limit)),
                      MB_OK | MB_ICONEXCLAMATION);
    });
    connect(m_style, &QComboBox::activated, this, &CBarcodeStyleBlock::OnStyleChosen);
    connect(m_new, &QPushButton::clicked, this, &CBarcodeStyleBlock::OnNewStyle);
    connect(m_edit, &QPushButton::clicked, this, &CBarcodeStyleBlock::OnEditStyle);
    // Without checkEditable the box has no handler and only reflects the symbology's state.
    if (checkEditable) {
        connect(m_calcCheck, &QCheckBox::clicked, this, [this](bool on) {
            // Turning calculation off also clears m_showCheck, since a check digit that is not
            // calculated cannot be shown.
            EditAs<CBarcode>(m_calcCheck, [on](CBarcode* b) {
                b->m_calculateCheck = on ? TRUE : FALSE;
                if (!on)
                    b->m_showCheck = FALSE;
            });
            emit edited();
        });
    }
}

void CBarcodeStyleBlock::Bind(CBarcode* b)
{
    SetBound(b);
    if (!b)
        return;
    SetBinding(true);
    const SymbologyInfo& info = b->Symbology();
    // The family comes from the element's style when it has one, else from its symbology; the list
    // offers only that family's styles.
    const int family = b->m_style ? b->m_style->family : info.family;
    m_style->clear();
    m_style->addItems(TheBarcodeStyleList().StyleNames(family));
    // findText gives -1 for a name not in the list; the clamp then shows the first entry without
    // changing the element.
    m_style->setCurrentIndex(std::max(0, m_style->findText(b->m_styleName)));
    m_calcCheck->setEnabled(info.checkOptional);
    // When the check digit is not optional, the box is disabled and shows the symbology's default
    // rather than the element's flag.
    m_calcCheck->setChecked(info.checkOptional ? b->m_calculateCheck : info.checkDefault);
    m_height->setEnabled(info.heightAdjustable);
    SetBinding(false);
    // Refresh and ApplyEnabling run after the flag is cleared; Refresh sets it again itself.
    Refresh();
    ApplyEnabling();
}

void CBarcodeStyleBlock::Refresh()
{
    if (auto* b = BoundAs<CBarcode>()) {
        SetBinding(true);
        m_height->setText(PaneUnits::Format(b->m_height));
        SetBinding(false);
    }
}

void CBarcodeStyleBlock::ApplyEnabling()
{
    auto* b = BoundAs<CBarcode>();
    if (!b)
        return;
    const CBarcodeStyle* style = b->m_style;
    m_description->setText(style ? style->description : QString());
    // New... needs a style outside the postal family; Edit... needs a user-defined style.
    m_new->setEnabled(style && style->family != FAMILY_POSTAL);
    m_edit->setEnabled(style && style->userDefined);
}

void CBarcodeStyleBlock::OnStyleChosen()
{
    const QString name = m_style->currentText();
    EditAs<CBarcode>(m_style, [&name](CBarcode* b) {
        // The name is looked up within the family the element already uses.
        const int family = b->m_style ? b->m_style->family : b->Symbology().family;
        b->SetStyle(TheBarcodeStyleList().Find(name, family));
        // Layout is redone inside the edit because the bracket's EndEdit does not lay out.
        b->ComputeLayout();
    });
    ApplyEnabling();
}

void CBarcodeStyleBlock::OnNewStyle()
{
    auto* b = BoundAs<CBarcode>();
    if (!b || !b->m_style)
        return;
    // The new style starts as a copy of the current one with its name and description cleared for
    // the dialog to fill.
    CBarcodeStyle style = *b->m_style;
    style.name.clear();
    style.description.clear();
    CBarcodeStyleDlg dialog(style, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    EditAs<CBarcode>(m_new, [this, &style](CBarcode* e) {
        QString reason;
        // When AddTyped refuses the style it returns null and the barcode is left on its old
        // style; the reason is not shown.
        CBarcodeStyle* added = TheBarcodeStyleList().AddTyped(style, reason);
        if (!added)
            return;
        e->SetStyle(added);
        // The new name is appended and selected so the list matches the style just set.
        m_style->addItem(added->name);
        m_style->setCurrentIndex(m_style->count() - 1);
        e->ComputeLayout();
    });
    ApplyEnabling();
}

void CBarcodeStyleBlock::OnEditStyle()
{
    auto* b = BoundAs<CBarcode>();
    if (!b || !b->m_style || !b->m_style->userDefined)
        return;
    // The style is shared by pointer, so the dialog's changes reach every barcode that uses it.
    CBarcodeStyle* edited = b->m_style;
    CBarcodeStyleDlg dialog(*edited, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Every barcode drawn with the style is drawn anew.
    for (int i = 0; i < TheElementList().GetCount(); ++i) {
        auto* other = dynamic_cast<CBarcode*>(TheElementList().GetAt(i));
        if (other && other->m_style == edited) {
            other->ComputeLayout();
            other->Refresh();
        }
    }
    MarkModified();
    ApplyEnabling();
}

// --- human-readable text ------------------------------------------------------------

CHumanReadableBlock::CHumanReadableBlock(Edits edits, QWidget* parent)
    : CPaneBlock(tr("Human-Readable"), std::move(edits), parent)
{
    auto* grid = new QGridLayout(this);
    m_show = Named(new QCheckBox(tr("Show Human-Readable"), this), 1198);
    m_showCheck = Named(new QCheckBox(tr("Include Check Digit(s)"), this), 1199);
    grid->addWidget(m_show, 0, 0, 1, 2);
    grid->addWidget(m_showCheck, 1, 0, 1, 2);
    m_font = new CFontColourBlock(CFontColourBlock::SYMBOL_TEXT, this);
    grid->addWidget(m_font, 2, 0, 1, 2);
    m_justify = Combo(this, 1079, {tr("Left"), tr("Centre"), tr("Right")});
    AddRow(grid, 3, tr("Justification"), m_justify);
    m_position = Combo(this, 1080, {tr("Bottom"), tr("Top")});
    AddRow(grid, 4, tr("Position"), m_position);

    // Every control in the block writes through the single Apply, which rewrites all flags,
    // placement and font together.
    for (QCheckBox* check : {m_show, m_showCheck})
        connect(check, &QCheckBox::clicked, this, &CHumanReadableBlock::Apply);
    for (QComboBox* combo : {m_justify, m_position})
        connect(combo, &QComboBox::activated, this, &CHumanReadableBlock::Apply);
    connect(m_font, &CFontColourBlock::sizeChosen, this, &CHumanReadableBlock::Apply);
    connect(m_font, &CFontColourBlock::styleChosen, this, &CHumanReadableBlock::Apply);
    connect(m_font, &CFontColourBlock::faceChosen, this, [this] {
        // A face change during binding is only the block being filled, not a choice.
        if (IsBinding())
            return;
        Apply();
        // The sizes the chosen face offers.
        if (auto* b = BoundAs<CBarcode>(); b && b->Symbology().humanReadable)
            m_font->ShowFont(b->m_texts[std::size_t(b->ChosenFontPart())].GetFont());
    });
}

void CHumanReadableBlock::Bind(CBarcode* b)
{
    SetBound(b);
    if (!b)
        return;
    SetBinding(true);
    // The clamp keeps a stored value outside 0 to 2 on one of the three entries.
    m_justify->setCurrentIndex(std::clamp(b->m_hJustify, 0, 2));
    // Any nonzero vertical justification shows as Top.
    m_position->setCurrentIndex(b->m_vJustify ? 1 : 0);
    // A face the printer lacks still shows, first in the list.
    if (b->Symbology().humanReadable)
        m_font->ShowFont(b->m_texts[std::size_t(b->ChosenFontPart())].GetFont());
    else
        m_font->FaceKind()->clear(); // no text, no note on its face
    SetBinding(false);
    ApplyEnabling();
}

void CHumanReadableBlock::ApplyEnabling()
{
    auto* b = BoundAs<CBarcode>();
    if (!b)
        return;
    // The caller's binding state is saved and restored, so when called from Bind the flag is not
    // cleared before Bind clears it.
    const bool binding = IsBinding();
    SetBinding(true);
    const SymbologyInfo& info = b->Symbology();
    const bool hr = info.humanReadable;
    m_show->setEnabled(hr);
    m_show->setChecked(hr && b->m_showHumanReadable);
    // Three cases: no text means the box is off and disabled; an optional check digit is offered
    // only while the text is shown and calculated; otherwise the box shows the symbology's fixed
    // state, disabled.
    if (!hr) {
        m_showCheck->setEnabled(false);
        m_showCheck->setChecked(false);
    } else if (info.checkOptional) {
        const bool on = b->m_showHumanReadable && b->m_calculateCheck;
        m_showCheck->setEnabled(on);
        m_showCheck->setChecked(on && b->m_showCheck);
    } else {
        m_showCheck->setEnabled(false);
        m_showCheck->setChecked(info.checkDefault && !info.checkHidden);
    }
    // The font and placement controls are usable only while the text is shown.
    const bool text = hr && b->m_showHumanReadable;
    for (QWidget* w : std::initializer_list<QWidget*>{m_font->Faces(), m_font->Size(),
                                                      m_font->Style(), m_justify, m_position})
        w->setEnabled(text);
    SetBinding(binding);
}

void CHumanReadableBlock::Apply()
{
    // The control values are read before the edit so the lambda works from one snapshot.
    const QString face = m_font->Faces()->CellText(m_font->Faces()->currentRow(), 0);
    const int style = m_font->Style()->currentIndex();
    const QString size = m_font->Size()->currentText();
    Edit(m_show, [&](CElement* e) {
        // Edit hands over a CElement; anything other than a barcode is left untouched.
        auto* b = dynamic_cast<CBarcode*>(e);
        if (!b)
            return;
        const SymbologyInfo& info = b->Symbology();
        // A disabled box counts as unchecked.
        b->m_showHumanReadable = m_show->isEnabled() && m_show->isChecked();
        // The check box may only now become enabled (shown again below).
        if (info.checkOptional)
            b->m_showCheck =
                b->m_showHumanReadable && b->m_calculateCheck && m_showCheck->isChecked();
        else
            b->m_showCheck = info.checkDefault && !info.checkHidden;
        // Placement is stored even for symbologies with no text; only the font is skipped for
        // them.
        b->m_hJustify = m_justify->currentIndex();
        b->m_vJustify = m_position->currentIndex();
        if (!info.humanReadable)
            return;
        // The font goes to all four text parts; the symbol's layout then
        // makes the parts it draws smaller from it.
        const CTextBase& shown = b->m_texts[std::size_t(b->ChosenFontPart())];
        LogFontFields lf = shown.GetFont().GetLogFont();
        if (!face.isEmpty())
            lf.lfFaceName = face;
        // The style index maps to weight and slant: 2 or more is weight 700, odd is italic, so
        // index 3 gives weight 700 and italic 1.
        lf.lfWeight = style >= 2 ? 700 : 400;
        lf.lfItalic = (style & 1) ? 1 : 0;
        double points = 0;
        // A size is applied only when it parses and lies from 1 to 400 points; otherwise each part
        // keeps its size.
        const bool sized = PaneUnits::Parse(size, points) && points >= 1.0 && points <= 400.0;
        for (CTextBase& part : b->m_texts) {
            // A part that does not own a font first gets its own copy of the shown part's font, so
            // setting it changes only this barcode's parts.
            if (!part.OwnsFont())
                part.CreateOwnFont(&shown.GetFont());
            part.SetLogFont(lf);
            if (sized)
                part.SetPointSize(points);
        }
    });
    // Enabling follows the flags just written, such as the check box becoming usable once the text
    // is shown.
    ApplyEnabling();
}
