/*
 * Tests the font block by building a bare pane that holds only the block, bound to a text element
 * in the element list. Each test drives the face list (1164), the size box (1040), the style box
 * (1039) and the two check boxes (1038, 1037) as a user would, then reads the element's font back.
 * A recording view stands in as the current view and counts redraws, and the modified hook counts
 * edits. The fixture sets these hooks before any pane is built and clears them after the pane is
 * gone. One test installs a fake bitmap face whose heights are fixed.
 */
#include "AppContext.h"
#include "ElementList.h"
#include "ElementView.h"
#include "FontColourBlock.h"
#include "ListCtrlEx.h"
#include "LogFont.h"
#include "MessageBox.h"
#include "ScopedEnv.h"
#include "ShellParts.h"
#include "TestSupport.h"
#include "Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A view that maps tenths of a millimetre 1:1 and counts repaint requests.
class CRecordingView : public CViewSeam
{
public:
    // Logical and device coordinates are the same, so sizes the block computes reach the view
    // unchanged.
    CPoint LPtoDP(CPoint p) const override { return p; }
    CPoint DPtoLP(CPoint p) const override { return p; }
    CSize LPtoDPSize(CSize s) const override { return s; }
    CSize DPtoLPSize(CSize s) const override { return s; }
    // Every call counts, whatever the rectangle; the tests only check that an edit caused at least
    // one.
    void InvalidateRect(const CRect&, bool) override { ++invalidations; }
    int invalidations = 0;
};

// The printer's faces plus a bitmap face whose regular style comes in three
// sizes; its bold, italic and bold italic styles have sizes of their own,
// which a size list never offers. Its semibold counts as regular.
class CFixedFaceMetrics : public CPrinterFontMetrics
{
public:
    static inline const QString kFace = QStringLiteral("Tabrel Fixed Test");
    // A bitmap face in bold and italic only: no size of it is kept, so it
    // takes any size.
    static inline const QString kSlantedFace = QStringLiteral("Tabrel Slanted Test");

    CFaceInfo EnumerateFace(const QString& face) override
    {
        // Any other face goes to the real printer metrics, so the scalable faces the other tests
        // use behave as usual.
        if (face != kFace && face != kSlantedFace)
            return CPrinterFontMetrics::EnumerateFace(face);
        CFaceInfo info;
        info.found = true;
        info.pitchAndFamily = 0x22;
        info.tmPitchAndFamily = 0x21; // neither scalable nor TrueType
        struct Style
        {
            LONG weight;
            bool italic;
            std::vector<LONG> heights;
        };
        // Heights are in tenths of a millimetre. Weight 600 has no italic, so it counts as
        // regular, and the regular sizes of kFace become 35, 53 and 85. The slanted face has no
        // regular style at all.
        const std::vector<Style> styles =
            face == kFace ? std::vector<Style>{{400, false, {35, 85}},
                                               {600, false, {53}},
                                               {700, false, {42, 71}},
                                               {400, true, {46, 64}},
                                               {700, true, {106}}}
                          : std::vector<Style>{{700, false, {42}}, {400, true, {46}}};
        // Each height of each style becomes one raster variant: eight for kFace and two for the
        // slanted face.
        for (const Style& style : styles)
            for (LONG height : style.heights)
                info.variants.push_back(
                    {face, CFaceVariant::Raster, height, style.weight, style.italic});
        return info;
    }
};

// A bare pane with the font block only, bound to its element as the panes
// bind it.
class CFontPane : public CElementView
{
public:
    explicit CFontPane(CElement* element) : CElementView(element, 371, QStringLiteral("Text"))
    {
        auto* block = new CFontColourBlock(CFontColourBlock::EFFECTS, this);
        Form()->addWidget(block);
        CFontColourBlock::Edits edits;
        // While the pane is loading, the block gets no element to edit; otherwise it gets the
        // pane's element, and end reports that element as edited.
        edits.begin = [this](QObject*) -> CElement* { return IsLoading() ? nullptr : Element(); };
        edits.end = [this](CElement* e) { ElementEdited(e); };
        block->Bind(element, std::move(edits));
        // Loading is cleared only after Bind, so whatever Bind does to fill the controls happens
        // while the pane is still loading.
        SetLoading(false);
    }
};

class FontBlockTest : public ::testing::Test
{
protected:
    // The application and the element classes must exist before any widget or element is made. The
    // current view is set before a pane exists, so redraw requests land in the recorder.
    FontBlockTest()
    {
        EnsureWidgetApp();
        RegisterAllClasses();
        context.currentView = &view;
        CElementView::ModifiedHook() = [this] { ++modified; };
        // The faces the block's face list offers.
        CListCtrlEx offered;
        // A throwaway list is filled the same way as the block's face list, and its first column
        // becomes faces. If the printer offers no face, the list stays empty and the tests stop at
        // their first assertion.
        CFontColourBlock::FillFaces(&offered);
        for (int row = 0; row < offered.ItemCount(); ++row)
            faces << offered.CellText(row, 0);
    }
    ~FontBlockTest() override
    {
        // The pane goes first, while the hook and the view it may still call are set.
        pane.reset();
        CElementView::ModifiedHook() = nullptr;
        // A null provider undoes the fake metrics that SizeListShowsTheHeightsTheFaceAllows
        // installs.
        CFontMetricsProvider::Install(nullptr);
        context.currentView = nullptr;
    }

    CText* AddText(const QString& face, double points)
    {
        auto* text = new CText;
        text->m_name = QStringLiteral("Text1");
        text->SetTextFromLines(QStringLiteral("Sample"));
        CLogFont font;
        text->GetFont(font);
        font.SetFaceName(face);
        // The size is given in points and stored as a height, so the tests compare heights after
        // the same conversion.
        font.SetHeight(font.PointsToHeight(points));
        text->SetFont(nullptr, font);
        TheElementList().AddTail(text);
        return text;
    }
    void Open(CText* text)
    {
        // A new pane replaces and destroys the previous one. The counters are reset after it is
        // built, so only the test's own edits count.
        pane = std::make_unique<CFontPane>(text);
        modified = 0;
        view.invalidations = 0;
    }
    template <class T> T* Find(int id) const
    {
        // Controls are found by object name: for example, 1040 looks for "id1040".
        return pane->findChild<T*>(QStringLiteral("id%1").arg(id));
    }
    static CLogFont FontOf(const CText* text)
    {
        CLogFont font;
        text->GetFont(font);
        return font;
    }
    // A printer face other than the given one.
    QString OtherFace(const QString& face) const
    {
        for (const QString& f : faces)
            if (f != face && CLogFont::EnumerateFace(f) & 0x02)
                return f;
        // Empty when no other face passes the check; callers assert on that or use the result as a
        // face name.
        return QString();
    }

    CTestHome home;
    CAppContext context;
    CMessageResponder messages;
    CRecordingView view;
    std::unique_ptr<CFontPane> pane;
    QStringList faces;
    int modified = 0;
};

TEST_F(FontBlockTest, ShowsTheElementsFaceSizeAndStyle)
{
    ASSERT_FALSE(faces.isEmpty()) << "the printer offers no face";
    const QString face = faces.first();
    CText* text = AddText(face, 14);
    CLogFont font = FontOf(text);
    font.SetBold(TRUE);
    font.SetUnderline(TRUE);
    text->SetFont(nullptr, font);
    Open(text);

    ASSERT_GE(Find<CListCtrlEx>(1164)->SelectedItem(), 0);
    EXPECT_EQ(Find<CListCtrlEx>(1164)->CellText(Find<CListCtrlEx>(1164)->SelectedItem(), 0), face);
    EXPECT_EQ(Find<QComboBox>(1040)->currentText(), font.FormatPointSize());
    EXPECT_EQ(Find<QComboBox>(1039)->currentIndex(), 2) << "Bold";
    EXPECT_TRUE(Find<QCheckBox>(1038)->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(1037)->isChecked());
    EXPECT_EQ(modified, 0) << "showing is no edit";
}

TEST_F(FontBlockTest, EditsReachTheElementsFont)
{
    ASSERT_FALSE(faces.isEmpty());
    const QString face = faces.first();
    const QString other = OtherFace(face);
    ASSERT_FALSE(other.isEmpty()) << "needs two scalable faces";
    enum Edit
    {
        FACE,
        SIZE_TYPED,
        SIZE_LISTED,
        BOLD,
        ITALIC,
        UNDERLINE,
        STRIKEOUT
    };
    const Edit edits[] = {FACE, SIZE_TYPED, SIZE_LISTED, BOLD, ITALIC, UNDERLINE, STRIKEOUT};
    // Each edit gets a fresh text and a fresh pane, so only the one property edited can differ
    // from the defaults.
    for (Edit edit : edits) {
        CText* text = AddText(face, 12);
        Open(text);
        const CLogFont before = FontOf(text);
        switch (edit) {
        case FACE: {
            CListCtrlEx* list = Find<CListCtrlEx>(1164);
            ASSERT_GE(list->SelectItemText(other), 0);
            break;
        }
        case SIZE_TYPED: {
            QComboBox* size = Find<QComboBox>(1040);
            size->lineEdit()->selectAll();
            // No Enter is pressed: typing alone must reach the font.
            QTest::keyClicks(size->lineEdit(), QStringLiteral("24"));
            break;
        }
        case SIZE_LISTED: {
            QComboBox* size = Find<QComboBox>(1040);
            const int index = size->findText(QStringLiteral("36"));
            ASSERT_GE(index, 0);
            size->setCurrentIndex(index);
            // setCurrentIndex does not emit textActivated, so the signal is sent by hand, as a
            // pick from the list would send it.
            emit size->textActivated(size->itemText(index));
            break;
        }
        case BOLD:
        case ITALIC: {
            QComboBox* style = Find<QComboBox>(1039);
            style->setCurrentIndex(edit == BOLD ? 2 : 1);
            emit style->activated(style->currentIndex());
            break;
        }
        case UNDERLINE:
            Find<QCheckBox>(1038)->click();
            break;
        case STRIKEOUT:
            Find<QCheckBox>(1037)->click();
            break;
        }
        const CLogFont after = FontOf(text);
        const LogFontFields& lf = after.GetLogFont();
        EXPECT_EQ(after.GetFaceName(), edit == FACE ? other : face) << edit;
        // Expected heights go through SnapHeight, as the block's do. A face change may also change
        // the height, so its height is not checked.
        if (edit == SIZE_TYPED) {
            EXPECT_EQ(after.GetHeight(), after.SnapHeight(after.PointsToHeight(24)));
        } else if (edit == SIZE_LISTED) {
            EXPECT_EQ(after.GetHeight(), after.SnapHeight(after.PointsToHeight(36)));
        } else if (edit != FACE) {
            EXPECT_EQ(after.GetHeight(), before.GetHeight()) << edit;
        }
        // Each flag must be on for its own edit and off for every other, so an edit touches one
        // property only.
        EXPECT_EQ(lf.lfWeight >= 700, edit == BOLD) << edit;
        EXPECT_EQ(lf.lfItalic != 0, edit == ITALIC) << edit;
        EXPECT_EQ(lf.lfUnderline != 0, edit == UNDERLINE) << edit;
        EXPECT_EQ(lf.lfStrikeOut != 0, edit == STRIKEOUT) << edit;
        EXPECT_GT(modified, 0) << "the sign is marked modified: " << edit;
        EXPECT_GT(view.invalidations, 0) << "the element redraws: " << edit;
    }
}

// A size typed with either decimal separator, in an English and a German
// shop, is the size typed.
TEST_F(FontBlockTest, ASizeTypedWithEitherSeparatorIsTaken)
{
    ASSERT_FALSE(faces.isEmpty());
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        const CScopedLocale user(locale);
        // Four cases: both separators in both locales. The check at 896 shows 10.5 was not cut to
        // 10.
        for (const char* typed : {"10,5", "10.5"}) {
            SCOPED_TRACE(locale.name().toStdString() + " " + typed);
            CText* text = AddText(faces.first(), 12);
            Open(text);
            QComboBox* size = Find<QComboBox>(1040);
            size->lineEdit()->selectAll();
            QTest::keyClicks(size->lineEdit(), QString::fromLatin1(typed));
            const CLogFont after = FontOf(text);
            EXPECT_EQ(after.GetHeight(), after.SnapHeight(after.PointsToHeight(10.5)));
            EXPECT_NE(after.GetHeight(), after.SnapHeight(after.PointsToHeight(10)));
        }
    }
}

// A size typed and taken with Enter is the size typed, also where it begins
// a size of the list ("7" of 72, "1" of 10): the list offers sizes, it does
// not finish the typing.
TEST_F(FontBlockTest, ASizeThatBeginsAListedSizeIsTakenAsTyped)
{
    ASSERT_FALSE(faces.isEmpty());
    // Each value begins a listed size: 7 of 72, 1 of 10, 2 of 20, 4 of 48. The text is checked
    // before and after Enter, so Enter must not replace it with the listed size.
    for (const char* typed : {"7", "1", "2", "4"}) {
        SCOPED_TRACE(typed);
        CText* text = AddText(faces.first(), 12);
        Open(text);
        QComboBox* size = Find<QComboBox>(1040);
        ASSERT_NE(size, nullptr);
        // As a person types there: the window active, the box with the keys.
        QWidget* window = size->window();
        // The box only completes typing as it does for a person when its window is active and its
        // line edit holds the focus.
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        size->setFocus();
        ASSERT_TRUE(size->lineEdit()->hasFocus());
        size->lineEdit()->selectAll();
        QTest::keyClicks(size->lineEdit(), QString::fromLatin1(typed));
        EXPECT_EQ(size->currentText(), QString::fromLatin1(typed));
        QTest::keyClick(size->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(size->currentText(), QString::fromLatin1(typed));
        const CLogFont after = FontOf(text);
        const int points = QString::fromLatin1(typed).toInt();
        EXPECT_EQ(after.GetHeight(), after.SnapHeight(after.PointsToHeight(points)));
    }
}

TEST_F(FontBlockTest, SizeListShowsTheHeightsTheFaceAllows)
{
    // Installed before the texts are made, so the fake faces are resolved through it.
    CFontMetricsProvider::Install(std::make_unique<CFixedFaceMetrics>());
    ASSERT_FALSE(faces.isEmpty());
    CText* fixed = AddText(CFixedFaceMetrics::kFace, 10);
    // With an empty argument, OtherFace returns the first face that passes its check.
    CText* scalable = AddText(OtherFace(QString()), 10);
    CText* slanted = AddText(CFixedFaceMetrics::kSlantedFace, 10);
    struct Case
    {
        CText* text;
        QStringList expected;
    };
    // The em heights 35, 53 and 85 tenths are 9.9, 15.0 and 24.1 points.
    const QStringList fixedSizes = {"10", "15", "24"};
    const QStringList standard = {"2",  "4",  "6",  "8",   "9",   "10",  "11",  "12",
                                  "14", "16", "18", "20",  "22",  "24",  "26",  "28",
                                  "36", "48", "72", "108", "144", "192", "288", "432"};
    // The fixed face lists only its regular heights. The slanted face keeps no size, so like a
    // scalable face it gets the standard list.
    const Case cases[] = {{fixed, fixedSizes}, {scalable, standard}, {slanted, standard}};
    for (const Case& c : cases) {
        Open(c.text);
        QComboBox* size = Find<QComboBox>(1040);
        QStringList shown;
        for (int i = 0; i < size->count(); ++i)
            shown << size->itemText(i);
        EXPECT_EQ(shown, c.expected) << FontOf(c.text).GetFaceName().toStdString();
    }

    // A typed size the fixed face lacks becomes its nearest allowed height.
    Open(fixed);
    QComboBox* size = Find<QComboBox>(1040);
    size->lineEdit()->selectAll();
    // 20 points is about 70.6 tenths. That is 17.6 from 53 and 14.4 from 85, so the height becomes
    // 85, the last allowed one.
    QTest::keyClicks(size->lineEdit(), QStringLiteral("20"));
    const CLogFont after = FontOf(fixed);
    const std::vector<int>& allowed = after.GetAllowedHeights();
    ASSERT_EQ(allowed.size(), 3u);
    EXPECT_EQ(after.GetHeight(), allowed.back()) << "20 points is nearest 24";
}

} // namespace
