/*
 * Builds the panes of line, box and ellipse elements. Each control's handler obtains the element
 * through EditAs, changes it through a setter that takes View(), and then calls ElementEdited. The
 * line pane holds the endpoints in tenths and keeps the length and angle in step with them both
 * ways. The box pane puts position and size on a CPositionSizeBlock driven by reader, writer and
 * check lambdas, and turns by quarter turns. Each constructor loads the element's values, calls
 * UpdateFromElement and only then clears the loading flag. NativeOffered decides whether the print
 * options offer native printing.
 */
#include "ShapeViews.h"

#include "PaneControls.h"
#include "PositionSizeBlock.h"

#include "AppContext.h"
#include "Box.h"
#include "Line.h"
#include "MessageBox.h"
#include "Rounding.h"
#include "TypedAmount.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

using namespace PaneBuild;

namespace {

} // namespace

// An empty hook, until it is assigned, means no shape type is offered native printing.
std::function<bool(int typeCode)>& NativeShapeOffer()
{
    static std::function<bool(int)> offer;
    return offer;
}

static bool NativeOffered(int typeCode)
{
    // An ellipse never prints natively.
    if (typeCode == TYPE_ELLIPSE)
        return false;
    return NativeShapeOffer() && NativeShapeOffer()(typeCode);
}

// --- line -----------------------------------------------------------------------

CLineView::CLineView(CLine* line, QWidget* parent) : CElementView(line, 369, tr("Line"), parent)
{
    AddNameBlock();
    AddPrintOptions(NativeOffered(TYPE_LINE));

    QWidget* body = Form()->parentWidget();
    QGridLayout* geometry = AddGroup(Form(), body, tr("Position"));
    // applyStart(x) returns the handler for Start X or Start Y. It copies the stored start,
    // replaces the one coordinate and keeps the stored end: start (100, 200) with X typed as 150
    // becomes (150, 200).
    auto applyStart = [this](bool x) {
        return [this, x](int tenths) {
            if (auto* l = EditAs<CLine>(x ? m_startX : m_startY)) {
                CPoint start = l->m_start;
                (x ? start.x : start.y) = tenths;
                ApplyPoints(start, l->m_end);
            }
        };
    };
    auto applyEnd = [this](bool x) {
        return [this, x](int tenths) {
            if (auto* l = EditAs<CLine>(x ? m_endX : m_endY)) {
                CPoint end = l->m_end;
                (x ? end.x : end.y) = tenths;
                ApplyPoints(l->m_start, end);
            }
        };
    };
    m_startX =
        AddLengthField(geometry, 0, tr("Start X"), 1024, 1019, LENGTH_POSITION, applyStart(true));
    m_startY =
        AddLengthField(geometry, 1, tr("Start Y"), 1025, 1020, LENGTH_POSITION, applyStart(false));
    m_endX = AddLengthField(geometry, 2, tr("End X"), 1026, 1021, LENGTH_POSITION, applyEnd(true));
    m_endY = AddLengthField(geometry, 3, tr("End Y"), 1027, 1022, LENGTH_POSITION, applyEnd(false));
    m_length =
        AddLengthField(geometry, 4, tr("Length"), 1028, 1030, LENGTH_POSITION, [this](int tenths) {
            // Length goes with the angle field's current text; if that text does not parse,
            // nothing is applied.
            double degrees = 0;
            if (PaneUnits::Parse(m_angle->text(), degrees) && EditAs<CLine>(m_length))
                ApplyLengthAndAngle(tenths, degrees);
        });
    m_angle = new QLineEdit(geometry->parentWidget());
    m_angle->setObjectName(QStringLiteral("id1029"));
    AddRow(geometry, 5, tr("Angle"), m_angle);
    geometry->addWidget(new QLabel(tr("degrees"), geometry->parentWidget()), 5, 2);
    connect(m_angle, &QLineEdit::textEdited, this, [this] {
        auto* l = ElementAs<CLine>();
        double degrees = 0;
        double length = 0;
        // Both the angle and the length text must parse. The length is shown in display units, so
        // FromDisplay turns it back into tenths.
        if (!l || IsLoading() || !PaneUnits::Parse(m_angle->text(), degrees) ||
            !PaneUnits::Parse(m_length->text(), length) || !EditAs<CLine>(m_angle))
            return;
        ApplyLengthAndAngle(PaneUnits::FromDisplay(length), degrees);
    });

    QGridLayout* style = AddGroup(Form(), body, tr("Style"));
    m_thickness =
        AddLengthField(style, 0, tr("Thickness"), 1013, 1149, LENGTH_SIZE, [this](int tenths) {
            if (auto* l = EditAs<CLine>(m_thickness)) {
                l->SetThickness(View(), tenths);
                ElementEdited(l);
            }
        });
    m_endType = new QComboBox(style->parentWidget());
    m_endType->setObjectName(QStringLiteral("id1034"));
    m_endType->addItems({tr("Square"), tr("Rounded"), tr("Point-In"), tr("Point-Out")});
    AddRow(style, 1, tr("End Type"), m_endType);
    connect(m_endType, &QComboBox::activated, this, [this](int index) {
        if (auto* l = EditAs<CLine>(m_endType)) {
            l->SetEndStyle(View(), index);
            ElementEdited(l);
        }
    });
    // The callback's argument is ignored; the new colour is read from m_colour, whose address
    // AddColourRow was given.
    AddColourRow(style, 2, tr("Colour"), 1035, 1036, &m_colour, [this](COLORREF) {
        if (auto* l = EditAs<CLine>(nullptr)) {
            l->SetColour(View(), m_colour);
            ElementEdited(l);
        }
    });

    // With no line the fields stay empty, and UpdateFromElement returns at once.
    if (line) {
        m_thickness->setText(PaneUnits::Format(line->m_thickness));
        m_endType->setCurrentIndex(line->m_endStyle);
        m_colour = line->m_colour;
        LoadCommonBlocks(line, NativeOffered(TYPE_LINE));
    }
    UpdateFromElement();
    SetLoading(false);
}

void CLineView::ShowDerived(CLine* line)
{
    // The length is rounded half up to whole tenths and the angle is shown with no decimals.
    const int length = RoundHalfUp(line->GetLength());
    m_length->setText(PaneUnits::Format(length));
    m_angle->setText(UserNumberText(line->GetAngleDegrees(), 0));
}

void CLineView::UpdateFromElement()
{
    auto* line = ElementAs<CLine>();
    if (!line)
        return;
    // The loading flag is saved and restored, not simply cleared. A call made from the constructor
    // therefore leaves it set, and handlers that check IsLoading treat the new texts as no edit.
    const bool loading = IsLoading();
    SetLoading(true);
    SetLength(m_startX, line->m_start.x);
    SetLength(m_startY, line->m_start.y);
    SetLength(m_endX, line->m_end.x);
    SetLength(m_endY, line->m_end.y);
    ShowDerived(line);
    SetLoading(loading);
}

void CLineView::ApplyPoints(CPoint start, CPoint end)
{
    auto* line = ElementAs<CLine>();
    if (!line)
        return;
    line->SetPoints(View(), start, end);
    // Length and angle are derived again from the new endpoints; the endpoint fields keep the text
    // the user typed.
    ShowDerived(line);
    ElementEdited(line);
}

void CLineView::ApplyLengthAndAngle(int lengthTenths, double degrees)
{
    auto* line = ElementAs<CLine>();
    if (!line)
        return;
    double radians = degrees * std::numbers::pi / 180.0;
    // Angles past 180 are moved down by a full turn: 270 becomes -90, pointing the same way, so
    // the cosine and sine are unchanged.
    if (radians > std::numbers::pi)
        radians -= 2 * std::numbers::pi;
    // y grows downward: a positive angle turns clockwise on the sheet.
    const CPoint end(line->m_start.x + RoundHalfAway(std::cos(radians) * lengthTenths),
                     line->m_start.y + RoundHalfAway(std::sin(radians) * lengthTenths));
    // Only the end moves. Start (0, 0), length 100 and 90 degrees give cos about 0 and sin 1, so
    // the end becomes (0, 100), 100 tenths straight below the start. The end fields are rewritten,
    // but the length and angle fields keep their typed text.
    line->SetPoints(View(), line->m_start, end);
    SetLength(m_endX, end.x);
    SetLength(m_endY, end.y);
    ElementEdited(line);
}

// --- box and ellipse ------------------------------------------------------------

CBoxView::CBoxView(CBox* box, QWidget* parent)
    : CElementView(box, 370, box && box->GetTypeCode() == TYPE_ELLIPSE ? tr("Ellipse") : tr("Box"),
                   parent),
      m_ellipse(box && box->GetTypeCode() == TYPE_ELLIPSE)
{
    AddNameBlock();
    const int type = m_ellipse ? TYPE_ELLIPSE : TYPE_BOX;
    AddPrintOptions(NativeOffered(type));

    QWidget* body = Form()->parentWidget();
    // Each field moves or sizes the box by its own value; the other values
    // are taken from the element, not from the rounded texts shown. Sizes
    // are typed against the position range, so that a negative one reaches
    // the check that refuses it.
    m_position = new CPositionSizeBlock(
        {tr("Position"), false, true, LENGTH_POSITION}, DirectEdits(),
        [](const CElement* e) {
            const CRect r = static_cast<const CBox*>(e)->GetPointRect();
            return CPositionSizeBlock::Place{r.left, r.top, std::abs(r.Width()),
                                             std::abs(r.Height())};
        },
        [](CElement* e, CPositionSizeBlock::Field field, int tenths) {
            auto* b = static_cast<CBox*>(e);
            b->SetBounds(View(), TypedRect(b, field, tenths));
        },
        body,
        [this](CPositionSizeBlock::Field field, int tenths) {
            auto* b = ElementAs<CBox>();
            return !b || AcceptRect(TypedRect(b, field, tenths));
        });
    Form()->addWidget(m_position);
    QGridLayout* geometry = m_position->Grid();
    m_orientation = OrientationCombo(geometry->parentWidget());
    AddRow(geometry, m_position->NextRow(), tr("Orientation"), m_orientation);
    connect(m_orientation, &QComboBox::activated, this, [this](int index) {
        auto* b = EditAs<CBox>(m_orientation);
        if (!b)
            return;
        const CRect r = b->GetPointRect();
        // The index counts quarter turns. ApplyRect then sets the same rectangle again, so
        // SetBounds lays the box out with its new orientation.
        b->m_orientation = index * 90;
        ApplyRect(r.left, r.top, r.Width(), r.Height());
    });

    QGridLayout* style = AddGroup(Form(), body, tr("Style"));
    m_thickness = AddLengthField(style, 0, tr("Outline Thickness"), 1013, 1030, LENGTH_SIZE,
                                 [this](int tenths) {
                                     if (auto* b = EditAs<CBox>(m_thickness)) {
                                         b->SetThickness(View(), tenths);
                                         ElementEdited(b);
                                     }
                                 });
    m_corner = new QComboBox(style->parentWidget());
    m_corner->setObjectName(QStringLiteral("id1009"));
    m_corner->addItems({tr("Square"), tr("Rounded"), tr("Chamfered")});
    QLabel* cornerLabel = AddRow(style, 1, tr("Corner Type"), m_corner, 1064);
    m_radius = new QSpinBox(style->parentWidget());
    m_radius->setObjectName(QStringLiteral("id1110"));
    m_radius->setRange(0, 100);
    m_radius->setSuffix(QStringLiteral(" %"));
    QLabel* radiusLabel = AddRow(style, 2, tr("Corner Radius"), m_radius, 1253);
    connect(m_corner, &QComboBox::activated, this, [this](int index) {
        if (auto* b = EditAs<CBox>(m_corner)) {
            b->SetCornerType(View(), index);
            // A corner radius is editable only for corners other than square.
            m_radius->setEnabled(index != CORNER_SQUARE);
            ElementEdited(b);
        }
    });
    connect(m_radius, &QSpinBox::valueChanged, this, [this](int percent) {
        if (auto* b = EditAs<CBox>(m_radius)) {
            b->SetCornerRadius(View(), percent);
            ElementEdited(b);
        }
    });
    // An ellipse has no corners, so its corner type and radius rows are hidden.
    if (m_ellipse) {
        for (QWidget* w : {static_cast<QWidget*>(cornerLabel), static_cast<QWidget*>(m_corner),
                           static_cast<QWidget*>(radiusLabel), static_cast<QWidget*>(m_radius)})
            w->hide();
    }
    AddColourRow(style, 3, tr("Outline Colour"), 1018, 1015, &m_outlineColour, [this](COLORREF) {
        if (auto* b = EditAs<CBox>(nullptr)) {
            b->SetOutlineColour(View(), m_outlineColour);
            ElementEdited(b);
        }
    });
    m_fill = new QCheckBox(tr("Fill Colour"), style->parentWidget());
    m_fill->setObjectName(QStringLiteral("id1203"));
    style->addWidget(m_fill, 4, 0, 1, 3);
    CColourSwatch* fillSwatch =
        AddColourRow(style, 5, tr("Fill"), 1017, 1016, &m_fillColour, [this](COLORREF) {
            if (auto* b = EditAs<CBox>(nullptr)) {
                // A colour change keeps the element's fill-interior flag as it is.
                b->SetFill(View(), b->m_fillInterior, m_fillColour);
                ElementEdited(b);
            }
        });
    m_fillSwatch = fillSwatch->Swatch();
    // The swatch row's button is found by the object name given through AddColourRow, so ShowFill
    // can hide it together with the swatch.
    m_fillButton = findChild<QPushButton*>(QStringLiteral("id1016"));
    connect(m_fill, &QCheckBox::clicked, this, [this](bool on) {
        if (auto* b = EditAs<CBox>(m_fill)) {
            b->SetFill(View(), on ? TRUE : FALSE, m_fillColour);
            ShowFill(on);
            ElementEdited(b);
        }
    });

    AddSourceBlock(false);

    if (box) {
        m_thickness->setText(PaneUnits::Format(box->m_thickness));
        m_corner->setCurrentIndex(box->m_cornerType);
        m_radius->setValue(box->m_cornerRadius);
        m_radius->setEnabled(box->m_cornerType != CORNER_SQUARE);
        m_outlineColour = box->m_outlineColour;
        m_fillColour = box->m_fillColour;
        m_fill->setChecked(box->m_fillInterior);
        ShowFill(box->m_fillInterior);
        LoadCommonBlocks(box, NativeOffered(type));
        m_position->Bind(box);
    }
    UpdateFromElement();
    SetLoading(false);
}

void CBoxView::ShowFill(bool on)
{
    m_fillSwatch->setVisible(on);
    m_fillButton->setVisible(on);
}

void CBoxView::UpdateFromElement()
{
    auto* box = ElementAs<CBox>();
    if (!box)
        return;
    const bool loading = IsLoading();
    SetLoading(true);
    m_position->Refresh();
    // Degrees become a quarter-turn index wrapped to 0 to 3: 270 gives 3, and 450 gives 5 & 3 = 1.
    m_orientation->setCurrentIndex((box->m_orientation / 90) & 3);
    SetLoading(loading);
}

CRect CBoxView::TypedRect(const CBox* box, CPositionSizeBlock::Field field, int tenths)
{
    const CRect r = box->GetPointRect();
    // v is indexed by the field, in the order left, top, width, height. Rectangle (10, 20)-(110,
    // 70) gives {10, 20, 100, 50}; width typed as 80 gives (10, 20)-(90, 70).
    int v[4] = {r.left, r.top, r.Width(), r.Height()};
    v[field] = tenths;
    return CRect(v[0], v[1], v[0] + v[2], v[1] + v[3]);
}

bool CBoxView::AcceptRect(const CRect& rect)
{
    // Zero width or height is accepted; only a negative one is refused.
    if (rect.Width() < 0 || rect.Height() < 0) {
        AppMessageBox(tr("The width and height of a box cannot be negative."));
        return false;
    }
    return true;
}

void CBoxView::ApplyRect(int left, int top, int width, int height)
{
    auto* box = ElementAs<CBox>();
    if (!box)
        return;
    const CRect rect(left, top, left + width, top + height);
    if (!AcceptRect(rect))
        return;
    box->SetBounds(View(), rect);
    ElementEdited(box);
}
