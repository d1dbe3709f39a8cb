/*
 * Builds a group box that shows a font's face, size and style, plus underline and strikeout checks
 * and a colour swatch when the options ask for them, and turns the user's picks into edits of a
 * bound element's font. Control handlers emit faceChosen, sizeChosen, styleChosen and
 * colourChosen. Bind connects those signals once to lambdas that run each edit through EditFont or
 * the colour callback, between the Edits begin and end calls. m_showing is held true while the
 * block writes its own controls, so handlers ignore the signals those writes raise. EditFont calls
 * ShowFont after face and style edits, so the size list matches the new face.
 */
#include "FontColourBlock.h"

#include "AppContext.h"
#include "ListCtrlEx.h"
#include "ResourceIds.h"
#include "Rounding.h"
#include "Strings.h"
#include "SystemCallbacks.h"
#include "ValueBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

using namespace PaneBuild;

namespace {

// Puts the label in column 0 and the control in column 1 of the row. The label is parented to the
// control's parent and made its buddy, so the label's mnemonic focuses the control.
QLabel* Row(QGridLayout* grid, int row, const QString& text, QWidget* control)
{
    auto* label = new QLabel(text, control->parentWidget());
    label->setBuddy(control);
    grid->addWidget(label, row, 0);
    grid->addWidget(control, row, 1);
    return label;
}

} // namespace

// Lays the controls out top to bottom, counting rows in row. The effect checks and the colour row
// are created only when options holds EFFECTS or COLOUR, so later code tests m_underline and
// m_colour before using them.
CFontColourBlock::CFontColourBlock(int options, QWidget* parent) : QGroupBox(tr("Font"), parent)
{
    setObjectName(QStringLiteral("fontBlock"));
    m_grid = new QGridLayout(this);
    int row = 0;
    m_faces = Named(new CListCtrlEx(this), 1164);
    FillFaces(m_faces);
    m_faces->setMinimumHeight(110);
    m_grid->addWidget(m_faces, row++, 0, 1, 3);
    connect(m_faces, &CListCtrlEx::itemSelectionChanged, this, [this] { OnFace(); });
    m_faceKind = Named(new QLabel(this), 1165);
    m_faceKind->setWordWrap(true);
    m_grid->addWidget(m_faceKind, row++, 0, 1, 3);
    m_size = Named(new QComboBox(this), 1040);
    MakeValueBox(m_size);
    Row(m_grid, row++, tr("Size"), m_size);
    // ShowFont selects an entry by font.GetStyleIndex() and ReadStyle sends currentIndex back, so
    // the order of these four entries must match that index.
    m_style = Combo(this, (options & SYMBOL_TEXT) ? 1539 : 1039, {tr("Regular"), tr("Italic"), tr("Bold"), tr("Bold Italic")});
    Row(m_grid, row++, tr("Style"), m_style);
    // Both a picked list entry and every keystroke in the edit field reach OnSize, which drops
    // text that is not yet a usable size.
    connect(m_size, &QComboBox::textActivated, this, &CFontColourBlock::OnSize);
    connect(m_size->lineEdit(), &QLineEdit::textEdited, this, &CFontColourBlock::OnSize);
    // Shared by the style list and both effect checks: one styleChosen makes ReadStyle re-read all
    // of them, and nothing is emitted while ShowFont writes the controls.
    const auto style = [this] {
        if (!m_showing)
            emit styleChosen();
    };
    connect(m_style, &QComboBox::activated, this, style);
    if (options & EFFECTS) {
        m_underline = Named(new QCheckBox(tr("Underline"), this), 1038);
        m_strikeOut = Named(new QCheckBox(tr("Strikeout"), this), 1037);
        m_grid->addWidget(m_underline, row++, 0, 1, 2);
        m_grid->addWidget(m_strikeOut, row++, 0, 1, 2);
        for (QCheckBox* check : {m_underline, m_strikeOut})
            connect(check, &QCheckBox::clicked, this, style);
    }
    if (options & COLOUR) {
        auto* swatch = Named(new QFrame(this), 1043);
        swatch->setFixedSize(40, 20);
        auto* select = Named(new QPushButton(tr("Select..."), this), 1044);
        // The swatch object is parented to the block and starts out editing m_ownColour.
        // SetColourField can later point it at a caller's COLORREF.
        m_colour = new CColourSwatch;
        m_colour->setParent(this);
        m_colour->Attach(swatch, this, &m_ownColour);
        m_colourSelect = select;
        Row(m_grid, row, tr("Colour"), swatch);
        m_grid->addWidget(select, row++, 2);
        // colourChosen is emitted only when ChooseColour reports a choice, so a cancelled colour
        // dialog makes no edit.
        connect(select, &QPushButton::clicked, this, [this] {
            if (m_colour->ChooseColour())
                emit colourChosen();
        });
    }
    m_nextRow = row;
}

// --- the face lists ---------------------------------------------------------------

void CFontColourBlock::FillFaces(CListCtrlEx* list)
{
    PrepareFaceList(list);
    FillFaceList(list);
}

int CFontColourBlock::SelectFace(CListCtrlEx* list, const QString& face)
{
    return SelectFaceInList(list, face);
}

bool CFontColourBlock::IsTrueType(DWORD faceData)
{
    // Tests bit 0x04 of the item data stored with a face row. The result picks which note
    // ShowFaceKind displays.
    return (faceData & 0x04) != 0;
}

QStringList CFontColourBlock::SizeItems(const CLogFont& font)
{
    return FaceSizeItems(font);
}

// --- showing --------------------------------------------------------------------------

void CFontColourBlock::ShowFaceKind(DWORD faceData)
{
    m_faceKind->setText(
        LoadStringId(IsTrueType(faceData) ? IDS_TRUETYPE_FONT_NOTE : IDS_PRINTER_FONT_NOTE));
}

// Saves and restores the old m_showing instead of clearing it, so a call made while it is already
// true leaves it true. A face missing from the list gives m_faceRow -1 and face data 0, and so the
// note shown for data 0.
void CFontColourBlock::ShowFont(const CLogFont& font)
{
    const bool wasShowing = m_showing;
    m_showing = true;
    m_faceRow = SelectFace(m_faces, font.GetFaceName());
    const DWORD data = m_faceRow >= 0 ? DWORD(m_faces->ItemData(m_faceRow)) : 0;
    ShowFaceKind(data);
    // The size list is rebuilt for each font because SizeItems depends on the font. The edit text
    // is set even when findText fails, so a size absent from the list still appears in the field.
    m_size->clear();
    m_size->addItems(SizeItems(font));
    const QString shown = font.FormatPointSize();
    const int index = m_size->findText(shown);
    if (index >= 0)
        m_size->setCurrentIndex(index);
    m_size->setEditText(shown);
    m_style->setCurrentIndex(font.GetStyleIndex());
    // Both checks are created together or not at all, so testing m_underline covers m_strikeOut as
    // well.
    if (m_underline) {
        m_underline->setChecked(font.GetLogFont().lfUnderline != 0);
        m_strikeOut->setChecked(font.GetLogFont().lfStrikeOut != 0);
    }
    m_showing = wasShowing;
}

void CFontColourBlock::ShowSize(const QString& points)
{
    const bool wasShowing = m_showing;
    m_showing = true;
    m_size->setEditText(points);
    m_showing = wasShowing;
}

// A null pointer points the swatch back at the block's own m_ownColour. Without a colour row,
// nothing happens.
void CFontColourBlock::SetColourField(COLORREF* colour)
{
    if (m_colour)
        m_colour->SetColourField(colour ? colour : &m_ownColour);
}

// Returns a copy of font with the style index and effects taken from the controls. The size text
// handed over is the font's own, and the height is saved and restored around ReadFontControls.
CLogFont CFontColourBlock::ReadStyle(const CLogFont& font) const
{
    CFontControlValues values;
    values.styleIndex = m_style->currentIndex();
    values.sizeText = font.FormatPointSize(); // the font's own size
    values.underline = m_underline && m_underline->isChecked() ? 1 : 0;
    values.strikeOut = m_strikeOut && m_strikeOut->isChecked() ? 1 : 0;
    // Without effect checks, the font's existing underline and strikeout carry over, replacing the
    // zeros set above.
    if (!m_underline) {
        values.underline = font.GetLogFont().lfUnderline ? 1 : 0;
        values.strikeOut = font.GetLogFont().lfStrikeOut ? 1 : 0;
    }
    CLogFont styled = font;
    const LONG height = styled.GetHeight();
    styled.ReadFontControls(values);
    styled.SetHeight(height); // the style leaves the size as it was
    return styled;
}

// --- the user's choices -----------------------------------------------------------------

void CFontColourBlock::OnFace()
{
    // Ignored while the block changes the selection itself.
    if (m_showing)
        return;
    const int row = m_faces->SelectedItem();
    if (row < 0) {
        // A click on no item: the face shown is selected again.
        if (m_faceRow >= 0 && m_faceRow < m_faces->ItemCount()) {
            m_showing = true;
            m_faces->SelectItem(m_faceRow);
            m_showing = false;
        }
        return;
    }
    // The face name comes from column 0, and the row's item data goes with it so the font can be
    // set from the list entry.
    m_faceRow = row;
    const QString face = m_faces->CellText(row, 0);
    const DWORD data = DWORD(m_faces->ItemData(row));
    ShowFaceKind(data);
    emit faceChosen(face, data);
}

void CFontColourBlock::OnSize(const QString& text)
{
    if (m_showing)
        return;
    double points = 0;
    // Accepts only values that parse and lie in (0, 10000]. Typing 12 emits 12, while 0 or 20000
    // returns without an edit.
    if (!PaneUnits::Parse(text, points) || points <= 0 || points > 10000)
        return; // nothing to apply while the number is being typed
    emit sizeChosen(points);
}

// --- a bound element --------------------------------------------------------------------

void CFontColourBlock::Bind(CElement* element, Edits edits,
                            std::function<void(CElement*)> colourApply)
{
    // first holds only when no element handle has been set and no begin callback is stored. So the
    // connections below are made once, and later Bind calls only swap the element, the callbacks
    // and the font shown.
    const bool first = !m_element.WasSet() && !m_edits.begin;
    m_element = CElementHandle(element);
    m_edits = std::move(edits);
    m_colourApply = std::move(colourApply);
    CLogFont font;
    // A null element, or one without a font, leaves the controls as they were.
    if (element && element->GetFont(font))
        ShowFont(font);
    if (!first)
        return;
    connect(this, &CFontColourBlock::faceChosen, this, [this](const QString& face, DWORD data) {
        // The face list is the control passed to the begin callback for this edit.
        EditFont(m_faces, [&](CLogFont& font) {
            font.SetFaceFromList(face, data);
            font.SetHeight(font.GetHeight()); // the nearest size the new face allows
        });
    });
    // The new height is computed on a scratch copy, and the edit runs only if the height differs.
    // Typing the size the font already has therefore makes no edit. m_size is passed as the
    // control, so EditFont leaves the field being typed in alone.
    connect(this, &CFontColourBlock::sizeChosen, this, [this](double points) {
        CElement* e = m_element.Get();
        CLogFont font;
        if (!e || !e->GetFont(font))
            return;
        const LONG before = font.GetHeight();
        font.SetHeight(font.PointsToHeight(points));
        if (font.GetHeight() != before)
            EditFont(m_size, [&](CLogFont& edited) { edited.SetHeight(font.GetHeight()); });
    });
    connect(this, &CFontColourBlock::styleChosen, this,
            [this] { EditFont(m_style, [this](CLogFont& font) { font = ReadStyle(font); }); });
    // Colour edits skip EditFont. begin returns the element, m_colourApply writes the colour into
    // it, and end closes the edit. If there is no element, no begin callback, or begin returns
    // null, nothing is applied.
    connect(this, &CFontColourBlock::colourChosen, this, [this] {
        CElement* e = m_element.Get();
        if (!e || !m_edits.begin || !(e = m_edits.begin(m_colourSelect)))
            return;
        if (m_colourApply)
            m_colourApply(e);
        if (m_edits.end)
            m_edits.end(e);
    });
}

// begin(control) gives the element to change. The font is read, changed by the caller's function,
// written back for the view, and then end is called. If begin gives null or the element has no
// font, it returns without calling end.
void CFontColourBlock::EditFont(QObject* control, const std::function<void(CLogFont&)>& change)
{
    if (!m_edits.begin || !m_element.Get())
        return;
    CElement* e = m_edits.begin(control);
    CLogFont font;
    if (!e || !e->GetFont(font))
        return;
    change(font);
    e->SetFont(PaneBuild::View(), font);
    if (m_edits.end)
        m_edits.end(e);
    // A new face may allow other sizes.
    CLogFont shown;
    // Skipped for size edits, so the field the user is typing in keeps its text.
    if (control != m_size && e->GetFont(shown))
        ShowFont(shown);
}
