// Signs on a 100 x 150 mm roll label whose elements lie across the label's
// edge in the ways shops build them, for the checks before printing: each
// says whether its printed label is cut, and the printed page is read back
// to see it. Only the last one is cut; the others print whole, though a box
// of theirs reaches past the edge.
#pragma once

#include "ArcText.h"
#include "ElementList.h"
#include "LabelStock.h"
#include "Paper.h"
#include "Text.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

struct CCutSign
{
    const char* id; // a name for a test parameter
    const char* what;
    bool cut; // whether the printed label is cut at its edge
    // Adds the sign's elements to the sign in hand (the roll selected);
    // the name of the element that reaches past the edge.
    QString (*make)();
};

// Names the sign in a test's parameters.
inline void PrintTo(const CCutSign& sign, std::ostream* out)
{
    *out << sign.id;
}

namespace cut_signs {

constexpr int kWidth = 1000; // the roll's label, tenths of a millimetre
constexpr int kHeight = 1500;

inline CText* AddText(int x, int y, const QString& text)
{
    auto* element = static_cast<CText*>(TheElementList().CreateElement(QStringLiteral("CText")));
    element->BeginCreate(nullptr, x, y);
    element->SetSampleData(nullptr, text);
    return element;
}

// A helper text for a script, set not to print, lying across the right
// edge.
inline QString HelperText()
{
    CText* helper = AddText(700, 200, QStringLiteral("Weight for the script 0.742 kg"));
    helper->m_name = QStringLiteral("Helper");
    helper->m_notPrinted = TRUE;
    EXPECT_GT(helper->m_bounds.right, kWidth);
    return helper->m_name;
}

// A copy-fit text drawn as a frame 135 mm wide, 35 mm past the right edge,
// whose few letters end far inside the label.
inline QString CopyFitFrame()
{
    auto* fitted = static_cast<CText*>(TheElementList().CreateElement(QStringLiteral("CText")));
    fitted->BeginCreateFrame(nullptr, 50, 400);
    fitted->TrackCreate(nullptr, 1350, 560, FALSE);
    fitted->EndCreate(nullptr, 0);
    fitted->SetSampleData(nullptr, QStringLiteral("12,50"));
    fitted->m_name = QStringLiteral("Fitted");
    EXPECT_TRUE(fitted->m_copyFit);
    EXPECT_GT(fitted->m_bounds.right, kWidth);
    return fitted->m_name;
}

// The same frame turned a quarter turn, reading downwards near the right
// edge: 160 mm long, 20 mm past the bottom edge.
inline QString TurnedCopyFitFrame()
{
    auto* fitted = static_cast<CText*>(TheElementList().CreateElement(QStringLiteral("CText")));
    fitted->BeginCreateFrame(nullptr, 850, 100);
    fitted->TrackCreate(nullptr, 2450, 260, FALSE);
    fitted->EndCreate(nullptr, 0);
    fitted->SetSampleData(nullptr, QStringLiteral("12,50"));
    CLogFont font = fitted->m_font;
    font.SetRotation(90);
    fitted->SetFont(nullptr, font);
    fitted->m_name = QStringLiteral("Turned");
    EXPECT_TRUE(fitted->m_copyFit);
    EXPECT_EQ(fitted->GetAngle(), 90);
    EXPECT_GT(fitted->m_bounds.bottom, kHeight);
    return fitted->m_name;
}

// An arc text whose circle reaches past the left, right and bottom edges,
// its letters along the top of the circle, inside the label.
inline QString ArcOverTheEdges()
{
    auto* arc = static_cast<CArcText*>(TheElementList().CreateElement(QStringLiteral("CArcText")));
    arc->SetBounds(nullptr, CRect(-200, 200, 1200, 1600));
    CLogFont font = arc->m_font;
    font.SetHeight(80);
    arc->SetFont(nullptr, font);
    arc->SetSampleData(nullptr, QStringLiteral("FRESH BREAD"));
    arc->m_name = QStringLiteral("Arc");
    EXPECT_LT(arc->m_bounds.left, 0);
    EXPECT_GT(arc->m_bounds.right, kWidth);
    EXPECT_GT(arc->m_bounds.bottom, kHeight);
    return arc->m_name;
}

// The control: a text whose letters run past the right edge.
inline QString TextOffTheEdge()
{
    CText* text = AddText(600, 1100, QStringLiteral("Baked this morning in Lyon"));
    text->m_name = QStringLiteral("Baked");
    EXPECT_GT(text->m_bounds.right, kWidth + 50);
    return text->m_name;
}

} // namespace cut_signs

inline const CCutSign kCutSigns[] = {
    {"DoNotPrint", "a text set to Do Not Print across the edge", false, &cut_signs::HelperText},
    {"CopyFitFrame", "a copy-fit frame wider than the label", false, &cut_signs::CopyFitFrame},
    {"TurnedCopyFitFrame", "a copy-fit frame turned a quarter turn, longer than the label", false,
     &cut_signs::TurnedCopyFitFrame},
    {"ArcText", "an arc text whose circle reaches past the label", false,
     &cut_signs::ArcOverTheEdges},
    {"TextOffTheEdge", "a text whose letters run past the edge", true, &cut_signs::TextOffTheEdge},
};

// Selects the roll (AddThermalRollStock must have added it to the library).
inline bool SelectCutSignStock()
{
    return ThePaper().SelectStock(QString::fromLatin1(kThermalRollStock)) &&
           ThePaper().GetSignWidth() == cut_signs::kWidth &&
           ThePaper().GetSignHeight() == cut_signs::kHeight;
}

// Whether the printed page shows the label cut: ink within a millimetre
// and a half of an edge of the label's cell, whose origin on the page is
// given (a letter the edge cuts leaves its stroke there; the signs that
// print whole keep their letters farther in).
inline bool PageShowsCut(const QImage& page, int dpi, CPoint origin)
{
    const auto px = [dpi](int tenths) { return int(tenths * dpi / 254.0 + 0.5); };
    const int band = px(15);
    const QRect cell(QPoint(px(origin.x), px(origin.y)),
                     QPoint(std::min(page.width(), px(origin.x + cut_signs::kWidth)) - 1,
                            std::min(page.height(), px(origin.y + cut_signs::kHeight)) - 1));
    const QRect inner = cell.adjusted(band, band, -band, -band);
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            if (!inner.contains(x, y) && qGray(page.pixel(x, y)) < 128)
                return true;
        }
    }
    return false;
}
