/*
 * Builds the pane for an arc text element: name, a "Do Not Print" box, the circle (centre, radius,
 * start angle), font and colour, the text with its alignment, direction and spelling option, and
 * the data source. Each control handler gets the element through EditAs, writes its one field and
 * reports it through ElementEdited, or MarkModified for the spelling option alone.
 * UpdateFromElement re-reads the geometry and font with the loading flag raised, and restores the
 * flag as it found it. UpdateSpellCheck keeps the spelling option in step with the source type,
 * both on every element edit and whenever the source type combo changes.
 */
#include "ArcTextView.h"

#include "PaneControls.h"
#include "PositionSizeBlock.h"
#include "RotationBlock.h"

#include "AppContext.h"
#include "ArcText.h"
#include "FontColourBlock.h"
#include "Helpers.h"
#include "MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace PaneBuild;

CArcTextView::CArcTextView(CArcText* arc, QWidget* parent)
    : CElementView(arc, kFormId, tr("Arc Text"), parent)
{
    AddNameBlock();
    QWidget* body = Form()->parentWidget();

    // Only "Do Not Print": an arc text is always drawn through its picture.
    m_doNotPrint = Named(new QCheckBox(tr("Do Not Print"), body), 1133);
    Form()->addWidget(m_doNotPrint);
    // Writes TRUE or FALSE rather than the bool, since the element's flag is a BOOL-style int.
    connect(m_doNotPrint, &QCheckBox::clicked, this, [this](bool on) {
        if (auto* a = EditAs<CArcText>(m_doNotPrint)) {
            a->m_notPrinted = on ? TRUE : FALSE;
            ElementEdited(a);
        }
    });

    // The block reads the centre as its place, and its setter writes only the field it was given,
    // X or Y, so moving the circle never touches the radius.
    m_position = new CPositionSizeBlock(
        {tr("Circle"), true}, DirectEdits(),
        [](const CElement* e) {
            const auto* a = static_cast<const CArcText*>(e);
            return CPositionSizeBlock::Place{a->m_centreX, a->m_centreY};
        },
        [](CElement* e, CPositionSizeBlock::Field field, int tenths) {
            auto* a = static_cast<CArcText*>(e);
            (field == CPositionSizeBlock::FIELD_X ? a->m_centreX : a->m_centreY) = tenths;
            // A negative radius the element may already hold is raised to 0 here, so any edit of
            // the centre also leaves the radius at least 0.
            a->m_radius = std::max(a->m_radius, 0);
        },
        body);
    Form()->addWidget(m_position);
    QGridLayout* circle = m_position->Grid();
    // The radius field goes through ApplyCircle with the current centre, so only the radius
    // changes; ApplyCircle clamps it at 0 and ignores edits while loading.
    m_radius = AddLengthField(circle, m_position->NextRow(), tr("Radius"), 1110, 1021, LENGTH_SIZE,
                              [this](int tenths) {
                                  if (auto* a = EditAs<CArcText>(m_radius))
                                      ApplyCircle(a->m_centreX, a->m_centreY, tenths);
                              });
    m_position->AddRotation(
        tr("Start Angle"), 359,
        [](const CElement* e) { return static_cast<const CArcText*>(e)->m_startAngle; },
        [](CElement* e, int degrees) {
            // The setter returns true after storing the degrees unchanged.
            static_cast<CArcText*>(e)->m_startAngle = degrees;
            return true;
        });

    m_font = new CFontColourBlock(CFontColourBlock::EFFECTS | CFontColourBlock::COLOUR, body);
    Form()->addWidget(m_font);
    // The block keeps the chosen colour in m_colour; the callback given to Bind below copies it
    // into the arc, which is how a colour change reaches the element.
    m_font->SetColourField(&m_colour);
    CFontColourBlock::Edits edits;
    // Each font edit opens an undo step for its control and is closed through ElementEdited, like
    // the pane's own controls.
    edits.begin = [this](QObject* control) -> CElement* { return BeginUndoStep(control); };
    edits.end = [this](CElement* e) { ElementEdited(e); };
    m_font->Bind(arc, std::move(edits), [this](CElement* e) {
        if (auto* a = dynamic_cast<CArcText*>(e))
            a->m_colour = m_colour;
    });

    QGridLayout* text = AddGroup(Form(), body, tr("Text"));
    m_text = Named(new QPlainTextEdit(text->parentWidget()), 1049);
    m_text->setMaximumHeight(80);
    text->addWidget(m_text, 0, 0, 1, 3);
    m_alignment = Named(new QComboBox(text->parentWidget()), 1177);
    m_alignment->addItems({tr("Left"), tr("Centre"), tr("Right")});
    AddRow(text, 1, tr("Alignment"), m_alignment);
    m_direction = Named(new QComboBox(text->parentWidget()), 1541);
    m_direction->addItems({tr("Clockwise"), tr("Anticlockwise")});
    AddRow(text, 2, tr("Direction"), m_direction);
    m_spellCheck =
        Named(new QCheckBox(tr("Spell check prior to print"), text->parentWidget()), 1274);
    text->addWidget(m_spellCheck, 3, 0, 1, 3);
    connect(m_text, &QPlainTextEdit::textChanged, this, &CArcTextView::OnTextEdited);
    connect(m_alignment, &QComboBox::activated, this, &CArcTextView::OnArrangement);
    connect(m_direction, &QComboBox::activated, this, &CArcTextView::OnArrangement);
    connect(m_spellCheck, &QCheckBox::clicked, this, [this](bool on) {
        if (auto* a = EditAs<CArcText>(m_spellCheck)) {
            // Only marks the sign modified: the option changes nothing that UpdateFromElement
            // would show.
            a->m_forceSpellCheck = on ? TRUE : FALSE;
            MarkModified();
        }
    });

    AddSourceBlock(true);
    // The spelling option belongs to typed data only.
    connect(this, &CElementView::elementEdited, this, &CArcTextView::UpdateSpellCheck);
    // The source block's type combo is found by its object name, so the spelling option is updated
    // as soon as the type changes, not just after the edit is applied.
    if (auto* type = findChild<QComboBox*>(QStringLiteral("id1000")))
        connect(type, &QComboBox::currentIndexChanged, this, &CArcTextView::UpdateSpellCheck);

    if (arc) {
        m_colour = arc->m_colour;
        m_doNotPrint->setChecked(arc->m_notPrinted != 0);
        m_text->setPlainText(ExpandLineBreaks(arc->m_sampleText));
        // Stored values outside the combos' items are clamped to the last or first item: an
        // alignment of 5 shows "Right", and −1 shows "Left".
        m_alignment->setCurrentIndex(std::clamp(arc->m_alignment, 0, 2));
        m_direction->setCurrentIndex(std::clamp(arc->m_direction, 0, 1));
        LoadCommonBlocks(arc, false);
        m_position->Bind(arc);
    }
    // Geometry and font are shown through the same path used after later edits, then the loading
    // flag is cleared, so handlers only edit the element from here on.
    UpdateFromElement();
    UpdateSpellCheck();
    SetLoading(false);
}

void CArcTextView::UpdateFromElement()
{
    auto* arc = ElementAs<CArcText>();
    if (!arc)
        return;
    // Saves the flag to put back at the end, so a call made while the constructor is still loading
    // leaves loading on.
    const bool loading = IsLoading();
    SetLoading(true);
    m_position->Refresh();
    SetLength(m_radius, arc->m_radius);
    CLogFont font;
    // The font is shown only when the arc can give one; otherwise the block keeps what it showed
    // before.
    if (arc->GetFont(font))
        m_font->ShowFont(font);
    SetLoading(loading);
}

void CArcTextView::UpdateSpellCheck()
{
    auto* arc = ElementAs<CArcText>();
    if (!arc)
        return;
    const bool keyboard = arc->m_dataSource == SOURCE_KEYBOARD;
    m_spellCheck->setEnabled(keyboard);
    // The box is set from the element with its signals blocked. A non-keyboard element shows it
    // unchecked and disabled, while its stored flag stays as it was.
    const QSignalBlocker block(m_spellCheck);
    m_spellCheck->setChecked(keyboard && arc->m_forceSpellCheck);
}

void CArcTextView::ApplyCircle(int centreX, int centreY, int radius)
{
    auto* arc = ElementAs<CArcText>();
    if (!arc || IsLoading())
        return;
    arc->m_centreX = centreX;
    arc->m_centreY = centreY;
    // A negative radius is stored as 0; for example, −5 tenths becomes 0.
    arc->m_radius = std::max(radius, 0);
    ElementEdited(arc);
}

void CArcTextView::OnTextEdited()
{
    auto* arc = EditAs<CArcText>(m_text);
    if (!arc)
        return;
    // The text is converted with NormalizeLineBreaks before storing, while loading shows it
    // through ExpandLineBreaks.
    arc->m_sampleText = NormalizeLineBreaks(m_text->toPlainText());
    ElementEdited(arc);
}

void CArcTextView::OnArrangement()
{
    // Either combo can be the sender. Both values are written every time, and −1 (no item
    // selected) is stored as 0.
    auto* arc = EditAs<CArcText>(sender());
    if (!arc)
        return;
    arc->m_alignment = std::max(m_alignment->currentIndex(), 0);
    arc->m_direction = std::max(m_direction->currentIndex(), 0);
    ElementEdited(arc);
}
