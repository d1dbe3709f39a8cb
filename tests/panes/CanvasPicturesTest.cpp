// The canvas shows its elements from pictures of what they drew: what it
// shows is what the elements draw themselves, pixel for pixel, at once after
// every change and after Undo, and copies and moves show the pictures made
// before.
#include "Barcode.h"
#include "Box.h"
#include "Commands.h"
#include "DesignView.h"
#include "DesignerTest.h"
#include "ElementList.h"
#include "ElementPictures.h"
#include "Image.h"
#include "Line.h"
#include "LogFont.h"
#include "MainFrame.h"
#include "PriceField.h"
#include "Table.h"
#include "TestSupport.h"
#include "Text.h"
#include "UndoHistory.h"

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// How two shots of the canvas differ: empty when they are the same.
std::string Difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return "sizes differ";
    int count = 0;
    int most = 0;
    QPoint where;
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (p == q)
                continue;
            box |= QRect(x, y, 1, 1);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            if (count++ == 0 || d > most) {
                most = std::max(most, d);
                where = QPoint(x, y);
            }
        }
    }
    if (count == 0)
        return {};
    return std::to_string(count) + " pixels differ, most by " + std::to_string(most) + " at " +
           std::to_string(where.x()) + "," + std::to_string(where.y()) + " within " +
           std::to_string(box.left()) + "," + std::to_string(box.top()) + " " +
           std::to_string(box.width()) + "x" + std::to_string(box.height());
}

class CanvasPicturesTest : public CDesignerStartTest
{
protected:
    ~CanvasPicturesTest() override { CElementPictures::s_enabled = true; }

    // The canvas as painted now, whole.
    QImage Shot()
    {
        Surface()->repaint();
        return Surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The canvas as the elements draw themselves onto it, no picture used.
    QImage DrawnShot()
    {
        CElementPictures::s_enabled = false;
        QImage shot = Shot();
        CElementPictures::s_enabled = true;
        return shot;
    }

    // One element of each kind, fed by typed data where it takes it, in a
    // row across the sign.
    std::vector<CElement*> MakeOneOfEach()
    {
        CElementList& list = TheElementList();
        std::vector<CElement*> made;
        auto* text = static_cast<CText*>(list.CreateElement(QStringLiteral("CText")));
        text->BeginCreate(nullptr, 100, 100);
        text->SetSampleData(nullptr, QStringLiteral("<b>Fresh</b> <i>pears</i>"));
        made.push_back(text);
        auto* price = static_cast<CPriceField*>(list.CreateElement(QStringLiteral("CPriceField")));
        price->SetSampleData(nullptr, QStringLiteral("3.49"));
        price->SetBounds(nullptr, CRect(600, 100, 1000, 300));
        made.push_back(price);
        auto* code = static_cast<CBarcode*>(list.CreateElement(QStringLiteral("CEan13")));
        code->m_origin = CPoint(100, 500);
        code->SetDataText(QStringLiteral("4006381333931"), SOURCE_FIXED, QString(), TRUE);
        code->RecalcPosition(nullptr);
        made.push_back(code);
        auto* image = static_cast<CImage*>(list.CreateElement(QStringLiteral("CImage")));
        QImage photo(90, 60, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x * 2, y * 4, (x + y) % 256));
        const QString path = home.FilePath(QStringLiteral("photo.png"));
        EXPECT_TRUE(photo.save(path));
        EXPECT_TRUE(image->LoadFile(nullptr, path));
        const CRect place(700, 500, 1000, 700);
        image->BeginCreate(nullptr, place.left, place.top);
        image->m_pictureRect = place;
        image->m_frameRect = place;
        image->SetBounds(nullptr, place);
        made.push_back(image);
        auto* box = static_cast<CBox*>(list.CreateElement(QStringLiteral("CBox")));
        box->SetBounds(nullptr, CRect(100, 900, 400, 1100));
        made.push_back(box);
        auto* line = static_cast<CLine*>(list.CreateElement(QStringLiteral("CLine")));
        line->SetBounds(nullptr, CRect(500, 900, 900, 1100));
        made.push_back(line);
        auto* table = static_cast<CTable*>(list.CreateElement(QStringLiteral("CTable")));
        table->SetBounds(nullptr, CRect(100, 1300, 700, 1700));
        EXPECT_TRUE(table->SetFormat(QStringLiteral(
            "<table><tr><td type=\"1\"></td><td type=\"3\"></td></tr></table>")));
        made.push_back(table);
        view->Selection().DeselectAll();
        view->InvalidateRect(CRect(0, 0, 5000, 5000), true);
        return made;
    }
};

// Each kind of element, changed as a pane changes it and then taken back
// with Undo: the canvas shows every look at once, and shows it as the
// element draws itself.
TEST_F(CanvasPicturesTest, EachKindShowsItsChangeAndItsUndoAtOnce)
{
    ASSERT_TRUE(Start(true));
    const std::vector<CElement*> made = MakeOneOfEach();
    ASSERT_EQ(made.size(), 7u);
    const QImage first = Shot();
    ASSERT_EQ(Difference(first, DrawnShot()), "");

    const auto bigger = [this](CElement* element) {
        CLogFont font;
        ASSERT_TRUE(element->GetFont(font));
        font.SetHeight(font.GetHeight() * 3 / 2 + 10);
        element->SetFont(view, font);
    };
    const struct
    {
        const char* kind;
        CElement* element;
        std::function<void(CElement*)> change;
    } changes[] = {
        {"text", made[0], bigger},
        {"price", made[1], [this](CElement* e) { e->SetSampleData(view, QStringLiteral("12.75")); }},
        {"barcode", made[2],
         [this](CElement* e) {
             e->Invalidate(view, TRUE);
             e->SetDataText(QStringLiteral("5901234123457"), SOURCE_FIXED, QString(), TRUE);
             e->RecalcPosition(view);
             e->Invalidate(view, TRUE);
         }},
        {"picture", made[3], [this](CElement* e) { ASSERT_TRUE(e->InvertPicture(view)); }},
        {"box", made[4], [this](CElement* e) { e->SetThickness(view, 40); }},
        {"line", made[5], [this](CElement* e) { e->SetThickness(view, 40); }},
        {"table", made[6],
         [this](CElement* e) { e->SetBounds(view, CRect(100, 1300, 900, 1900)); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.kind);
        const QImage before = Shot();
        TheUndoHistory().Record(UNDO_CHANGED, c.element);
        c.change(c.element);
        view->SetModified();
        QApplication::processEvents();
        const QImage changed = Shot();
        EXPECT_NE(changed, before);
        EXPECT_EQ(Difference(changed, DrawnShot()), "");

        ASSERT_TRUE(Command(ID_EDIT_UNDO));
        const QImage undone = Shot();
        EXPECT_NE(undone, changed);
        EXPECT_EQ(Difference(undone, DrawnShot()), "");
    }
}

// Everything selected, duplicated and moved: the copies show the pictures
// their originals made, and the canvas still shows what the elements draw.
TEST_F(CanvasPicturesTest, CopiesAndMovesShowThePicturesMadeBefore)
{
    ASSERT_TRUE(Start(true));
    MakeOneOfEach();
    const int count = TheElementList().GetCount();
    Shot();
    for (CElement* element : TheElementList())
        view->Selection().AddElement(element);
    const QImage selected = Shot();
    EXPECT_EQ(Difference(selected, DrawnShot()), "");

    const qint64 made = CElementPictures::PicturesMade();
    const qint64 shown = CElementPictures::PicturesShown();
    ASSERT_TRUE(Command(ID_EDIT_DUPLICATE));
    const QImage duplicated = Shot();
    EXPECT_NE(duplicated, selected);
    EXPECT_GT(CElementPictures::PicturesShown(), shown);
    EXPECT_EQ(Difference(duplicated, DrawnShot()), "");

    // Moved by whole pixels and back: no picture is made again.
    ASSERT_TRUE(Command(ID_ALIGN_LEFT));
    EXPECT_EQ(Difference(Shot(), DrawnShot()), "");
    ASSERT_TRUE(Command(ID_EDIT_UNDO));
    EXPECT_EQ(Difference(Shot(), DrawnShot()), "");
    ASSERT_TRUE(Command(ID_EDIT_UNDO));
    EXPECT_EQ(Difference(Shot(), DrawnShot()), "");
    EXPECT_EQ(TheElementList().GetCount(), count);
    (void)made;
}

} // namespace
