// Barcodes as a user meets them in the designer's real main frame: the
// barcode tool with Select Barcode Type, the barcode pane with its
// symbology change, add-ons and styles, the Custom Barcode Style dialog's
// checks, and the printed sign read back by a barcode reader.
#include "AppContext.h"
#include "Archive.h"
#include "Barcode.h"
#include "BarcodeParts.h"
#include "BarcodeStyleDlg.h"
#include "BarcodeView.h"
#include "Commands.h"
#include "DesignView.h"
#include "DesignerTest.h"
#include "DialogAnswer.h"
#include "EanUpc.h"
#include "ElementList.h"
#include "GS1DataBar.h"
#include "GS1DataBarTypeDlg.h"
#include "ListCtrlEx.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "PaneParts.h"
#include "PdfSupport.h"
#include "PickSymbology.h"
#include "PrintBatchDlg.h"
#include "PrintCommands.h"
#include "PrintSignDlg.h"
#include "PrintToPdf.h"
#include "Printer.h"
#include "ScopedEnv.h"
#include "Selection.h"
#include "SelectBarcodeTypeDlg.h"
#include "SignApp.h"
#include "SignData.h"
#include "TestSupport.h"
#include "TypedAmount.h"
#include "UccEanDataDlg.h"
#include "WholeTexts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

// The decoder gives its text as UTF-8.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <array>
#include <climits>
#include <functional>

static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

void Type(QWidget* parent, int id, const QString& text)
{
    auto* edit = Control<QLineEdit>(parent, id);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void SaveShot(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("TABREL_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    widget->grab().save(folder + QLatin1Char('/') + name);
}

class BarcodePaneTest : public CDesignerTest
{
protected:
    BarcodePaneTest() : CDesignerTest(QSize(1300, 900), false) {}

    CBarcode* Primary() const { return dynamic_cast<CBarcode*>(view->Selection().Primary()); }

    // Draws a barcode with the tool: the type dialog, then a click.
    CBarcode* DrawBarcode(int symbology, CPoint at)
    {
        CAnswer<CSelectBarcodeTypeDlg> type(
            [symbology](CSelectBarcodeTypeDlg* dlg) { PickSymbology(dlg, symbology); });
        frame->UpdateActionsNow();
        frame->Action(ID_TOOL_BARCODE)->trigger();
        EXPECT_TRUE(type.Answered());
        EXPECT_EQ(view->Mode(), MODE_BARCODE_PLACE);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, Dp(at.x, at.y));
        EXPECT_EQ(view->Mode(), MODE_SELECT);
        return Primary();
    }

    // The pane's Change... with the symbology picked in the dialog.
    CBarcode* ChangeTo(int symbology)
    {
        CAnswer<CSelectBarcodeTypeDlg> type([symbology](CSelectBarcodeTypeDlg* dlg) {
            // The dialog opens on Code 39, whatever the element's symbology.
            EXPECT_EQ(dlg->SelectedId(), SYM_CODE39);
            PickSymbology(dlg, symbology);
        });
        // Change... is on the Barcode tab.
        Control<QTabWidget>(Pane(), 1092)->setCurrentIndex(0);
        auto* change = Control<QPushButton>(Pane(), 1241);
        if (!change)
            return nullptr;
        change->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return type.Answered(); }, 10000));
        QApplication::processEvents();
        return Primary();
    }
};

// A symbol height under a tenth of a millimetre is refused with the range
// message the pane gives for other heights once the field is left, and the
// field shows the height the symbol keeps, whatever was typed, already
// while the message is up.
TEST_F(BarcodePaneTest, AHeightUnderATenthIsRefusedWithTheRangeMessage)
{
    ASSERT_NE(frame, nullptr);
    CBarcode* barcode = DrawBarcode(SYM_CODE39, CPoint(200, 200));
    ASSERT_NE(barcode, nullptr);
    const int height = barcode->m_height;
    // The height is on the Formatting tab.
    Control<QTabWidget>(Pane(), 1092)->setCurrentIndex(1);
    auto* field = Control<QLineEdit>(Pane(), 1007);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isEnabled());
    // What the field reads while a message is up; the messages are still
    // answered and recorded as before.
    QStringList readWhileUp;
    struct CWatch
    {
        MessageBoxPresenter answer;
        ~CWatch() { SetMessageBoxPresenter(answer); }
    } watch{SetMessageBoxPresenter(nullptr)};
    SetMessageBoxPresenter([&](const QString& text, unsigned style, int help) {
        readWhileUp << field->text();
        return watch.answer(text, style, help);
    });
    for (const char* typed : {"0.04", "0", "0.0"}) {
        SCOPED_TRACE(typed);
        messages.Clear();
        readWhileUp.clear();
        Type(Pane(), 1007, QString::fromLatin1(typed));
        EXPECT_EQ(messages.Count(), 0) << "not while typing";
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_EQ(messages.Count(), 1);
        EXPECT_EQ(readWhileUp, QStringList{PaneUnits::Format(height)});
        EXPECT_EQ(messages.LastText(), QStringLiteral("Please enter a number between %1 and %2.")
                                           .arg(UserNumberText(0.1), UserNumberText(1500.0)));
        EXPECT_EQ(messages.Messages().back().style & MB_ICONMASK, unsigned(MB_ICONEXCLAMATION));
        ASSERT_NE(Primary(), nullptr);
        EXPECT_EQ(Primary()->m_height, height);
        EXPECT_EQ(field->text(), PaneUnits::Format(height));
    }
    // A height on the way through "0" is taken as typed.
    messages.Clear();
    Type(Pane(), 1007, QStringLiteral("0.5"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    EXPECT_EQ(Primary()->m_height, 5);

    // A height with more digits than the symbol keeps: once the field is
    // left it shows the height kept, not what was typed.
    const struct
    {
        const char* typed;
        int kept;
    } finer[] = {{"0.05", 1}, {"12.34", 123}, {"7.25", 73}, {"20.0", 200}};
    for (const auto& c : finer) {
        SCOPED_TRACE(c.typed);
        messages.Clear();
        Type(Pane(), 1007, QString::fromLatin1(c.typed));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
        EXPECT_EQ(Primary()->m_height, c.kept);
        EXPECT_EQ(field->text(), PaneUnits::Format(c.kept));
    }
}

// Data the symbology cannot encode shows the whole "BARCODE DATA INVALID"
// inside the placeholder's frame, whatever the width of the barcode face.
TEST_F(BarcodePaneTest, TheInvalidPlaceholderShowsItsWholeMessage)
{
    ASSERT_NE(frame, nullptr);
    CBarcode* barcode = DrawBarcode(SYM_EAN13, CPoint(200, 200));
    ASSERT_NE(barcode, nullptr);
    Type(Pane(), 1049, QStringLiteral("ABC"));
    barcode = Primary();
    ASSERT_NE(barcode, nullptr);
    ASSERT_TRUE(barcode->IsShowingInvalid());
    const QImage bitmap = barcode->m_bitmap.convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(bitmap.isNull());
    // The frame's columns are the outermost black ones; the message keeps
    // clear of them, and it is there between them.
    const auto inkIn = [&bitmap](int x) {
        int ink = 0;
        for (int y = 3; y < bitmap.height() - 3; ++y)
            ink += qGray(bitmap.pixel(x, y)) < 128;
        return ink;
    };
    int left = 0;
    while (left < bitmap.width() && inkIn(left) == 0)
        ++left;
    int right = bitmap.width() - 1;
    while (right > left && inkIn(right) == 0)
        --right;
    ASSERT_GT(right - left, 100);
    EXPECT_EQ(inkIn(left + 1), 0);
    EXPECT_EQ(inkIn(right - 1), 0);
    int message = 0;
    for (int x = left + 2; x < right - 1; ++x)
        message += inkIn(x);
    EXPECT_GT(message, 200);
}

// Data the symbology refuses brings a note beneath the data field saying
// why, in the encoder's words; data it takes clears the note.
TEST_F(BarcodePaneTest, TheDataNoteSaysWhyTheDataIsRefused)
{
    ASSERT_NE(frame, nullptr);
    const struct
    {
        int symbology;
        const char* refused;
        const char* note;
        const char* taken;
    } cases[] = {
        {SYM_EAN13, "12345", "EAN-13 takes 12 or 13 digits; the data has 5.", "590123412345"},
        {SYM_EAN13, "12345678901A", "EAN-13 takes digits only.", "590123412345"},
        {SYM_EAN13, "12AB", "EAN-13 takes digits only.", "590123412345"},
        {SYM_CODE39, "AB#CD", "\"#\" cannot be encoded in Code39.", "ABCD"},
        {SYM_CODE128_C, "123", "Code128 Set C takes digits in pairs.", "1234"},
        {SYM_TELEPEN_NUMERIC, "12A4", "\"A\" cannot be encoded in Telepen Numeric.", "1234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        CBarcode* barcode = DrawBarcode(c.symbology, CPoint(200, 200));
        ASSERT_NE(barcode, nullptr);
        Control<QTabWidget>(Pane(), 1092)->setCurrentIndex(0);
        auto* note = Pane()->findChild<QLabel*>(QStringLiteral("dataNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_FALSE(note->isVisibleTo(Pane()));
        Type(Pane(), 1049, QString::fromLatin1(c.refused));
        ASSERT_TRUE(Primary()->IsShowingInvalid());
        EXPECT_TRUE(note->isVisibleTo(Pane()));
        EXPECT_EQ(note->text(), QString::fromLatin1(c.note));
        Type(Pane(), 1049, QString::fromLatin1(c.taken));
        EXPECT_FALSE(Primary()->IsShowingInvalid());
        EXPECT_FALSE(note->isVisibleTo(Pane()));
        EXPECT_TRUE(note->text().isEmpty());
        // Back to the refused data, then away to the sign and back: the
        // pane opened again on the element says why at once.
        Type(Pane(), 1049, QString::fromLatin1(c.refused));
        const CPoint middle = Primary()->m_bounds.CenterPoint();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, Dp(50, 2500));
        ASSERT_EQ(Primary(), nullptr);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          Dp(middle.x, middle.y));
        ASSERT_NE(Primary(), nullptr);
        note = Pane()->findChild<QLabel*>(QStringLiteral("dataNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisibleTo(Pane()));
        EXPECT_EQ(note->text(), QString::fromLatin1(c.note));
        frame->UpdateActionsNow();
        frame->Action(ID_EDIT_DELETE)->trigger();
        ASSERT_EQ(Primary(), nullptr);
    }
}

// The dialog's checks, typed into the dialog that the pane's New... opens on
// a Code 39 barcode (family of the ratio codes).
TEST_F(BarcodePaneTest, CustomStyleDialogChecksWhatIsTyped)
{
    ASSERT_NE(frame, nullptr);
    CBarcode* barcode = DrawBarcode(SYM_CODE39, CPoint(100, 100));
    ASSERT_NE(barcode, nullptr);
    struct Case
    {
        const char* name;
        const char* x;
        const char* ratio;
        const char* gain;
        const char* refusal; // empty: accepted
    };
    const Case cases[] = {
        {"", "15", "3", "1.7", "Invalid or non-unique style name"},
        {"Standard", "15", "3", "1.7", "Invalid or non-unique style name"},
        {"Wide", "abc", "3", "1.7", "The X dimension must be greater than 0."},
        {"Wide", "0", "3", "1.7", "The X dimension must be greater than 0."},
        {"Wide", "15", "0.5", "1.7", "The ratio must be from 1:1 to 100:1."},
        {"Wide", "15", "x", "1.7", "The ratio must be from 1:1 to 100:1."},
        {"Wide", "15", "1e300", "1.7", "The ratio must be from 1:1 to 100:1."},
        {"Wide", "15", "3", "-1", "The print gain must be from 0 to the X dimension"},
        {"Wide", "15", "3", "20", "The print gain must be from 0 to the X dimension"},
        {"Wide", "15", "3", "", "The print gain must be from 0 to the X dimension"},
        {"Wide", "25", "2.5", "1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.x + " " + c.ratio + " " + c.gain);
        const int before = TheBarcodeStyleList().GetCount();
        messages.Clear();
        bool stayedOpen = false;
        CAnswer<CBarcodeStyleDlg> answer([&](CBarcodeStyleDlg* dlg) {
            // Each label's Alt key leads to its edit; none shows its "&".
            EXPECT_EQ(StrayAmpersands(*dlg), QStringList());
            // A new style: its name is typed, its ratio is offered.
            EXPECT_TRUE(Control<QLineEdit>(dlg, 1050)->isEnabled());
            EXPECT_TRUE(Control<QLineEdit>(dlg, 1375)->isEnabled());
            Type(dlg, 1050, QString::fromLatin1(c.name));
            Type(dlg, 1126, QString::fromLatin1(c.x));
            Type(dlg, 1375, QString::fromLatin1(c.ratio));
            Type(dlg, 1270, QString::fromLatin1(c.gain));
            QTest::keyClick(dlg, Qt::Key_Return);
            stayedOpen = dlg->isVisible();
            if (stayedOpen)
                dlg->reject();
        });
        Control<QTabWidget>(Pane(), 1092)->setCurrentIndex(1);
        Control<QPushButton>(Pane(), 1538)->click();
        ASSERT_TRUE(answer.Answered());
        const bool refused = c.refusal[0] != 0;
        EXPECT_EQ(stayedOpen, refused);
        if (refused) {
            ASSERT_EQ(messages.Count(), 1);
            EXPECT_TRUE(messages.LastText().startsWith(QString::fromLatin1(c.refusal)))
                << messages.LastText().toStdString();
            EXPECT_EQ(TheBarcodeStyleList().GetCount(), before);
            EXPECT_EQ(barcode->m_styleName, QStringLiteral("Standard"));
        } else {
            EXPECT_EQ(messages.Count(), 0);
            ASSERT_EQ(TheBarcodeStyleList().GetCount(), before + 1);
            EXPECT_EQ(barcode->m_styleName, QStringLiteral("Wide"));
            ASSERT_NE(barcode->m_style, nullptr);
            EXPECT_TRUE(barcode->m_style->userDefined);
            EXPECT_EQ(barcode->m_style->ratio, 250);
            EXPECT_FLOAT_EQ(barcode->m_style->xDimension, 0.025f);
            EXPECT_EQ(Control<QComboBox>(Pane(), 1039)->currentText(), QStringLiteral("Wide"));
            EXPECT_TRUE(Control<QPushButton>(Pane(), 1537)->isEnabled());
            EXPECT_TRUE(frame->Document().IsModified());
        }
    }
    // Editing the user's style keeps its name and draws its barcodes anew.
    const WORD narrowBefore = barcode->m_elementWidths[0];
    CAnswer<CBarcodeStyleDlg> edit([](CBarcodeStyleDlg* dlg) {
        EXPECT_FALSE(Control<QLineEdit>(dlg, 1050)->isEnabled());
        EXPECT_EQ(Control<QLineEdit>(dlg, 1126)->text(), QStringLiteral("25.00"));
        EXPECT_EQ(Control<QLineEdit>(dlg, 1375)->text(), QStringLiteral("2.50"));
        Type(dlg, 1126, QStringLiteral("50"));
        dlg->accept();
    });
    Control<QPushButton>(Pane(), 1537)->click();
    ASSERT_TRUE(edit.Answered());
    EXPECT_EQ(barcode->m_style->name, QStringLiteral("Wide"));
    EXPECT_FLOAT_EQ(barcode->m_style->xDimension, 0.05f);
    EXPECT_EQ(barcode->m_elementWidths[0], 2 * narrowBefore);

    // "Wide" in another family is a name of its own.
    CBarcode* code128 = ChangeTo(SYM_CODE128_AUTO);
    ASSERT_NE(code128, nullptr);
    CAnswer<CBarcodeStyleDlg> other([](CBarcodeStyleDlg* dlg) {
        // Module codes have no ratio.
        EXPECT_FALSE(Control<QLineEdit>(dlg, 1375)->isEnabled());
        Type(dlg, 1050, QStringLiteral("Wide"));
        dlg->accept();
    });
    Control<QTabWidget>(Pane(), 1092)->setCurrentIndex(1);
    Control<QPushButton>(Pane(), 1538)->click();
    ASSERT_TRUE(other.Answered());
    EXPECT_EQ(code128->m_styleName, QStringLiteral("Wide"));
    EXPECT_EQ(code128->m_style->family, FAMILY_CODE128);
    EXPECT_EQ(code128->m_style->ratio, 300) << "kept from the style it was made from";
}

// The dialog's numbers typed as a German and an English shop write them:
// either decimal separator is read as one, and a point or comma before three
// digits as the shop's locale reads it, as the panes read it. An X
// dimension the panes do not take (1500 mils) is refused with their range
// message, and no style is made.
TEST_F(BarcodePaneTest, CustomStyleDialogReadsNumbersAsThePanesDo)
{
    ASSERT_NE(frame, nullptr);
    CBarcode* barcode = DrawBarcode(SYM_CODE39, CPoint(100, 100));
    ASSERT_NE(barcode, nullptr);
    struct Case
    {
        const char* x;
        const char* ratio;
        const char* gain;
        float germanX;  // inches; 0: refused
        float englishX; // inches; 0: refused
        int ratioTimes100;
        // X dimension and ratio as the dialog shows them again.
        const char* germanShown[2];
        const char* englishShown[2];
    };
    const Case cases[] = {
        {"25,00", "2,5", "1,0", 0.025f, 0.025f, 250, {"25,00", "2,50"}, {"25.00", "2.50"}},
        {"25.00", "2.5", "1.0", 0.025f, 0.025f, 250, {"25,00", "2,50"}, {"25.00", "2.50"}},
        {"1.500", "3", "1", 0.0f, 0.0015f, 300, {"", ""}, {"1.50", "3.00"}},
        {"1,500", "3", "0,5", 0.0015f, 0.0f, 300, {"1,50", "3,00"}, {"", ""}},
    };
    int made = 0;
    for (const QLocale::Country country : {QLocale::Germany, QLocale::UnitedStates}) {
        const bool german = country == QLocale::Germany;
        const CScopedLocale user{german ? QLocale(QLocale::German, QLocale::Germany)
                                        : QLocale(QLocale::English, QLocale::UnitedStates)};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(german ? "German " : "English ") + c.x + " " + c.ratio +
                         " " + c.gain);
            messages.Clear();
            const QString name = QStringLiteral("Style%1").arg(++made);
            CAnswer<CBarcodeStyleDlg> answer([&](CBarcodeStyleDlg* dlg) {
                Type(dlg, 1050, name);
                Type(dlg, 1126, QString::fromLatin1(c.x));
                Type(dlg, 1375, QString::fromLatin1(c.ratio));
                Type(dlg, 1270, QString::fromLatin1(c.gain));
                QTest::keyClick(dlg, Qt::Key_Return);
                if (dlg->isVisible())
                    dlg->reject();
            });
            Control<QTabWidget>(Pane(), 1092)->setCurrentIndex(1);
            const QString before = barcode->m_styleName;
            Control<QPushButton>(Pane(), 1538)->click();
            ASSERT_TRUE(answer.Answered());
            if ((german ? c.germanX : c.englishX) == 0.0f) {
                ASSERT_EQ(messages.Count(), 1);
                EXPECT_EQ(messages.LastText().toStdString(),
                          german ? "Please enter a number between 0,01 and 1000."
                                 : "Please enter a number between 0.01 and 1000.");
                EXPECT_EQ(barcode->m_styleName, before);
                EXPECT_FALSE(barcode->IsShowingInvalid());
                continue;
            }
            EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
            ASSERT_EQ(barcode->m_styleName, name);
            ASSERT_NE(barcode->m_style, nullptr);
            EXPECT_FLOAT_EQ(barcode->m_style->xDimension, german ? c.germanX : c.englishX);
            EXPECT_EQ(barcode->m_style->ratio, c.ratioTimes100);

            // Opened again, the style shows its numbers as the shop writes
            // them, and OK with nothing typed leaves it as it was.
            const float x = barcode->m_style->xDimension;
            const float gain = barcode->m_style->printGain;
            const char* const* shown = german ? c.germanShown : c.englishShown;
            CAnswer<CBarcodeStyleDlg> again([&](CBarcodeStyleDlg* dlg) {
                EXPECT_EQ(Control<QLineEdit>(dlg, 1126)->text().toStdString(), shown[0]);
                EXPECT_EQ(Control<QLineEdit>(dlg, 1375)->text().toStdString(), shown[1]);
                QTest::keyClick(dlg, Qt::Key_Return);
                if (dlg->isVisible())
                    dlg->reject();
            });
            Control<QPushButton>(Pane(), 1537)->click();
            ASSERT_TRUE(again.Answered());
            EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
            EXPECT_FLOAT_EQ(barcode->m_style->xDimension, x);
            EXPECT_FLOAT_EQ(barcode->m_style->printGain, gain);
            EXPECT_EQ(barcode->m_style->ratio, c.ratioTimes100);
        }
    }
}

// What the Formatting tab offers follows the symbology: an optional check
// digit can be switched and then shown, a fixed one is shown as the
// symbology has it; the human-readable font reaches every text part.
TEST_F(BarcodePaneTest, FormattingFollowsTheSymbology)
{
    ASSERT_NE(frame, nullptr);
    CBarcode* barcode = DrawBarcode(SYM_CODE39, CPoint(100, 100));
    ASSERT_NE(barcode, nullptr);
    Control<QTabWidget>(Pane(), 1092)->setCurrentIndex(1);
    auto* calc = Control<QCheckBox>(Pane(), 1201);
    auto* include = Control<QCheckBox>(Pane(), 1199);
    if (barcode->m_calculateCheck)
        calc->click();
    EXPECT_FALSE(barcode->m_calculateCheck);
    EXPECT_TRUE(calc->isEnabled());
    EXPECT_FALSE(include->isEnabled());
    EXPECT_FALSE(include->isChecked());
    calc->click();
    EXPECT_TRUE(barcode->m_calculateCheck);
    EXPECT_TRUE(include->isEnabled());
    if (!include->isChecked())
        include->click();
    EXPECT_TRUE(barcode->m_showCheck);
    EXPECT_TRUE(barcode->m_humanReadable.contains(barcode->m_checkChars));
    // The note on the face: the outline faces installed draw alike on the
    // screen and the printer.
    EXPECT_EQ(Control<QLabel>(Pane(), 1165)->text(),
              QStringLiteral("This is a TrueType font. This same font will be used on both your "
                             "screen and your printer."));

    // The font: size and style for all four parts.
    auto* size = Control<QComboBox>(Pane(), 1040);
    size->setFocus();
    size->lineEdit()->selectAll();
    QTest::keyClicks(size->lineEdit(), QStringLiteral("14"));
    QTest::keyClick(size->lineEdit(), Qt::Key_Return);
    auto* style = Control<QComboBox>(Pane(), 1539);
    style->setCurrentIndex(2);
    emit style->activated(2);
    for (const CTextBase& part : barcode->m_texts) {
        EXPECT_NEAR(part.GetFont().HeightToPoints(), 14.0, 0.5);
        EXPECT_EQ(part.GetFont().GetLogFont().lfWeight, 700);
    }

    CBarcode* ean = ChangeTo(SYM_EAN13);
    ASSERT_NE(ean, nullptr);
    calc = Control<QCheckBox>(Pane(), 1201);
    include = Control<QCheckBox>(Pane(), 1199);
    EXPECT_FALSE(calc->isEnabled());
    EXPECT_TRUE(calc->isChecked());
    EXPECT_FALSE(include->isEnabled());
    EXPECT_TRUE(include->isChecked());
    // With fixed data every data rule is off and shows none.
    for (int id : {1076, 1078, 1277})
        EXPECT_FALSE(Control<QComboBox>(Pane(), id)->isEnabled()) << id;
}

// A symbology chosen in the preferences is placed without the dialog.
TEST_F(BarcodePaneTest, PreferredSymbologyIsPlacedWithoutAsking)
{
    ASSERT_NE(frame, nullptr);
    CBarcodePreferences::Current().type = SYM_CODE93;
    CAnswer<CSelectBarcodeTypeDlg> none([](CSelectBarcodeTypeDlg* dlg) { dlg->reject(); });
    frame->UpdateActionsNow();
    frame->Action(ID_TOOL_BARCODE)->trigger();
    EXPECT_FALSE(none.Answered());
    ASSERT_EQ(view->Mode(), MODE_BARCODE_PLACE);
    // Leaving the tool before the click places nothing.
    frame->Action(ID_TOOL_SELECT)->trigger();
    EXPECT_EQ(TheElementList().GetCount(), 0);
    frame->Action(ID_TOOL_BARCODE)->trigger();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, Dp(200, 200));
    ASSERT_NE(Primary(), nullptr);
    EXPECT_EQ(Primary()->GetSymbologyId(), SYM_CODE93);
    EXPECT_EQ(TheElementList().GetCount(), 1);
}

// The add-on radios of an EAN-13: adding puts the add-on's digits after the
// data, switching cuts the old ones first, and None cuts them only when the
// data really ends in the add-on.
TEST_F(BarcodePaneTest, AddOnsAddedAndRemoved)
{
    ASSERT_NE(frame, nullptr);
    DrawBarcode(SYM_CODE39, CPoint(100, 100));
    CBarcode* ean = ChangeTo(SYM_EAN13);
    ASSERT_NE(ean, nullptr);
    ASSERT_EQ(ean->GetSymbologyId(), SYM_EAN13);
    Type(Pane(), 1049, QStringLiteral("501234567890"));
    EXPECT_EQ(ean->m_data, QStringLiteral("501234567890"));
    frame->Document().SetModifiedFlag(false);
    struct Step
    {
        int radio;
        const char* data;
        int addOn;
    };
    const Step steps[] = {
        {1392, "50123456789012345", 5},
        {1391, "50123456789012", 2},
        {1220, "501234567890", 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.radio);
        Control<QRadioButton>(Pane(), s.radio)->click();
        EXPECT_EQ(ean->m_sampleData, QString::fromLatin1(s.data));
        EXPECT_EQ(ean->m_data, QString::fromLatin1(s.data));
        EXPECT_EQ(Control<QLineEdit>(Pane(), 1049)->text(), QString::fromLatin1(s.data));
        EXPECT_EQ(ean->GetAddOnDigits(), s.addOn);
        EXPECT_FALSE(ean->IsShowingInvalid());
        EXPECT_TRUE(frame->Document().IsModified());
    }
    // Data the add-on never took (too short for symbol and add-on) keeps
    // every character when the add-on goes.
    Control<QRadioButton>(Pane(), 1392)->click();
    Type(Pane(), 1049, QStringLiteral("5012345678"));
    EXPECT_TRUE(ean->IsShowingInvalid());
    Control<QRadioButton>(Pane(), 1220)->click();
    EXPECT_EQ(ean->m_data, QStringLiteral("5012345678"));
    EXPECT_EQ(ean->GetAddOnDigits(), 0);
    // A symbology without add-ons offers none.
    CBarcode* code39 = ChangeTo(SYM_CODE39);
    ASSERT_NE(code39, nullptr);
    EXPECT_FALSE(Control<QRadioButton>(Pane(), 1392)->isEnabled());
    EXPECT_TRUE(Control<QRadioButton>(Pane(), 1220)->isChecked());
}

// The pane shown for a barcode shows the next barcode of its symbology (a
// duplicate, another one clicked) in its place, as a pane made for it
// would: that one's values, its first page up, and an edit in it goes to
// that barcode alone and is taken back by Undo.
TEST_F(BarcodePaneTest, APaneShowsTheNextBarcodeOfItsSymbologyAsItsOwn)
{
    ASSERT_NE(frame, nullptr);
    CBarcode* a = DrawBarcode(SYM_CODE39, CPoint(100, 100));
    ASSERT_NE(a, nullptr);
    Type(Pane(), 1049, QStringLiteral("AAA111"));
    CBarcode* b = DrawBarcode(SYM_CODE39, CPoint(300, 700));
    ASSERT_NE(b, nullptr);
    Type(Pane(), 1049, QStringLiteral("BBB222"));
    const QString bName = b->m_name;
    const auto command = [this](int id) {
        frame->UpdateActionsNow();
        ASSERT_TRUE(frame->Action(id)->isEnabled()) << id;
        frame->Action(id)->trigger();
    };
    // What the pane shows: its first page up, and the name, data and
    // place, as a pane built afresh for the barcode shows them.
    const auto fields = [this] {
        QStringList texts{QString::number(Control<QTabWidget>(Pane(), 1092)->currentIndex())};
        for (const int id : {1050, 1049, 1002, 1005})
            texts << Control<QLineEdit>(Pane(), id)->text();
        return texts;
    };
    const auto shows = [&](const CBarcode* barcode) {
        EXPECT_EQ(Primary(), barcode);
        const QStringList shown = fields();
        EXPECT_EQ(shown[1], barcode->m_name);
        EXPECT_EQ(shown[2], barcode->m_sampleData);
        frame->RefreshElementView();
        EXPECT_EQ(shown, fields());
    };

    // A duplicate of the first, then the second clicked and duplicated, the
    // pane left on its Formatting page each time.
    const auto duplicate = [&](CBarcode* source) -> CBarcode* {
        const CPoint centre = CSelection::PositionRect(source).CenterPoint();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, Dp(centre.x, centre.y));
        EXPECT_EQ(Primary(), source);
        Control<QTabWidget>(Pane(), 1092)->setCurrentIndex(1);
        const int built = frame->PanesBuilt();
        command(ID_EDIT_DUPLICATE);
        EXPECT_EQ(frame->PanesBuilt(), built);
        CBarcode* copy = Primary();
        EXPECT_NE(copy, source);
        return copy;
    };
    CBarcode* aCopy = duplicate(a);
    ASSERT_NE(aCopy, nullptr);
    shows(aCopy);
    EXPECT_EQ(aCopy->m_sampleData, QStringLiteral("AAA111"));
    CBarcode* bCopy = duplicate(b);
    ASSERT_NE(bCopy, nullptr);
    shows(bCopy);
    EXPECT_EQ(bCopy->m_sampleData, QStringLiteral("BBB222"));
    EXPECT_NE(bCopy->m_name, bName);
    const QString copyName = bCopy->m_name;

    // Typed into the pane: the second's copy alone takes it.
    Type(Pane(), 1049, QStringLiteral("CCC333"));
    EXPECT_EQ(bCopy->m_sampleData, QStringLiteral("CCC333"));
    EXPECT_EQ(b->m_sampleData, QStringLiteral("BBB222"));
    EXPECT_EQ(aCopy->m_sampleData, QStringLiteral("AAA111"));
    EXPECT_EQ(a->m_sampleData, QStringLiteral("AAA111"));

    // Undo takes the edit back, then the duplicate.
    command(ID_EDIT_UNDO);
    const auto named = [](const QString& name) {
        return dynamic_cast<CBarcode*>(TheElementList().FindByName(name));
    };
    ASSERT_NE(named(copyName), nullptr);
    EXPECT_EQ(named(copyName)->m_sampleData, QStringLiteral("BBB222"));
    EXPECT_EQ(named(bName)->m_sampleData, QStringLiteral("BBB222"));
    command(ID_EDIT_UNDO);
    EXPECT_EQ(named(copyName), nullptr);
    EXPECT_EQ(named(bName)->m_sampleData, QStringLiteral("BBB222"));
}

// A user draws a barcode, types its data, walks it through symbologies in
// the pane (the data stays), undoes an edit and prints the sign; the printed
// page reads back.
TEST_F(BarcodePaneTest, DrawnPickedThroughSymbologiesAndPrinted)
{
    ASSERT_NE(frame, nullptr);
    // At full size a click lands on the sign point it aims at, whatever
    // width the pane beside the canvas takes.
    view->FullSize();
    // The type dialog: Code 39 first, a live preview of the entry chosen.
    CAnswer<CSelectBarcodeTypeDlg> look([](CSelectBarcodeTypeDlg* dlg) {
        EXPECT_EQ(dlg->SelectedId(), SYM_CODE39);
        ASSERT_NE(dlg->Preview(), nullptr);
        EXPECT_EQ(dlg->Preview()->GetSymbologyId(), SYM_CODE39);
        EXPECT_FALSE(Control<QCheckBox>(dlg, 1386)->isEnabled()) << "no printer draws it";
        dlg->resize(600, 360);
        auto* list = Control<QListWidget>(dlg, 1089);
        EXPECT_TRUE(list->findItems(QStringLiteral("Code39 ASCII"), Qt::MatchExactly).isEmpty());
        list->setCurrentItem(list->findItems(QStringLiteral("UPC-A"), Qt::MatchExactly)[0]);
        EXPECT_EQ(dlg->Preview()->GetSymbologyId(), SYM_UPCA);
        EXPECT_FALSE(dlg->Preview()->IsShowingInvalid());
        SaveShot(dlg, QStringLiteral("select-barcode-type.png"));
        dlg->reject();
    });
    frame->UpdateActionsNow();
    frame->Action(ID_TOOL_BARCODE)->trigger();
    ASSERT_TRUE(look.Answered());
    EXPECT_EQ(view->Mode(), MODE_SELECT) << "Cancel places nothing";
    EXPECT_EQ(TheElementList().GetCount(), 0);

    CBarcode* barcode = DrawBarcode(SYM_CODE128_AUTO, CPoint(150, 200));
    ASSERT_NE(barcode, nullptr);
    EXPECT_EQ(TheElementList().GetCount(), 1);
    EXPECT_EQ(barcode->m_origin, CPoint(150, 200));
    EXPECT_TRUE(frame->Document().IsModified());
    ASSERT_STREQ(Pane()->metaObject()->className(), "CBarcodeView");
    EXPECT_EQ(Pane()->objectName(), QStringLiteral("id381"));
    EXPECT_EQ(Control<QLabel>(Pane(), 1181)->text(), QStringLiteral("Code128 - Auto"));

    frame->Document().SetModifiedFlag(false);
    Type(Pane(), 1049, QStringLiteral("TABREL42"));
    EXPECT_EQ(barcode->m_data, QStringLiteral("TABREL42"));
    EXPECT_TRUE(frame->Document().IsModified());
    // The orientation is its own edit, and Undo takes it back alone.
    auto* orientation = Control<QComboBox>(Pane(), 1012);
    orientation->setCurrentIndex(1);
    emit orientation->activated(1);
    EXPECT_EQ(barcode->m_orientation, 90);
    frame->UpdateActionsNow();
    frame->Action(ID_EDIT_UNDO)->trigger();
    ASSERT_EQ(TheElementList().GetCount(), 1);
    auto* undone = dynamic_cast<CBarcode*>(TheElementList().GetAt(0));
    ASSERT_NE(undone, nullptr);
    EXPECT_EQ(undone->m_orientation, 0);
    EXPECT_EQ(undone->m_data, QStringLiteral("TABREL42"));
    ASSERT_TRUE(frame->SwitchElementView(undone));
    view->Selection().AddElement(undone);

    // Through the pane's Change..., each symbology in turn; the data, the
    // name and the prompt stay and the pane follows the symbology.
    const QString name = undone->m_name;
    const QString prompt = undone->m_prompt;
    ASSERT_EQ(prompt, name);
    std::vector<int> symbologies;
    for (int id = 0; id < kSymbologyCount; ++id) {
        if (GetSymbology(id).listed && BarcodeClassName(id) && CBarcodeView::EditsSymbology(id) &&
            id != SYM_CODE128_AUTO)
            symbologies.push_back(id);
    }
    EXPECT_GE(symbologies.size(), 20u);
    symbologies.push_back(SYM_CODE39);
    for (int id : symbologies) {
        SCOPED_TRACE(id);
        CBarcode* changed = ChangeTo(id);
        ASSERT_NE(changed, nullptr);
        EXPECT_EQ(changed->GetSymbologyId(), id);
        EXPECT_EQ(changed->m_sampleData, QStringLiteral("TABREL42"));
        EXPECT_EQ(changed->m_origin, CPoint(150, 200));
        EXPECT_EQ(changed->m_name, name);
        EXPECT_EQ(changed->m_prompt, prompt);
        EXPECT_EQ(TheElementList().GetCount(), 1);
        ASSERT_STREQ(Pane()->metaObject()->className(), "CBarcodeView");
        EXPECT_EQ(Control<QLineEdit>(Pane(), 1050)->text(), name);
        EXPECT_EQ(Control<QLineEdit>(Pane(), 1049)->text(), QStringLiteral("TABREL42"));
        EXPECT_EQ(Control<QLabel>(Pane(), 1181)->text(),
                  QString::fromLatin1(GetSymbology(id).name));
        // The postal codes have no height, style or human-readable line to
        // edit.
        Control<QTabWidget>(Pane(), 1092)->setCurrentIndex(1);
        const bool postal = GetSymbology(id).family == FAMILY_POSTAL;
        EXPECT_EQ(Control<QLineEdit>(Pane(), 1007)->isEnabled(), !postal);
        EXPECT_EQ(Control<QPushButton>(Pane(), 1538)->isEnabled(), !postal);
        EXPECT_EQ(Control<QCheckBox>(Pane(), 1198)->isEnabled(), !postal);
    }
    CBarcode* code39 = Primary();
    ASSERT_NE(code39, nullptr);
    // A barcode fed by a data path keeps its symbology.
    code39->m_dataSource = SOURCE_KEYBOARD;
    messages.Clear();
    frame->UpdateActionsNow();
    frame->Action(ID_CHANGE_SYMBOLOGY)->trigger();
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.LastText(),
              QStringLiteral("Symbology change not permitted for variable barcodes."));
    EXPECT_EQ(Primary(), code39);
    code39->m_dataSource = SOURCE_FIXED;
    EXPECT_FALSE(code39->IsShowingInvalid());
    // Code 39's check digit is optional: shown only once it is calculated.
    Control<QTabWidget>(Pane(), 1092)->setCurrentIndex(1);
    SaveShot(Pane(), QStringLiteral("barcode-pane-formatting.png"));
    Control<QTabWidget>(Pane(), 1092)->setCurrentIndex(0);
    SaveShot(Pane(), QStringLiteral("barcode-pane.png"));

    // Printed to a file through File > Print.
    const QString pdf = home.FilePath("barcode.pdf");
    FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
    CAnswer<CPrintSignDlg> print([](CPrintSignDlg* dlg) {
        auto* where = Control<QComboBox>(dlg, CPrintSignDlg::IDC_DESTINATION);
        where->setCurrentIndex(where->findText(QStringLiteral("File")));
        Control<QSpinBox>(dlg, CPrintSignDlg::IDC_COPIES)->setValue(1);
        dlg->accept();
    });
    frame->UpdateActionsNow();
    frame->Action(ID_FILE_PRINT)->trigger();
    ASSERT_TRUE(print.Answered());
    FrameHooks().chooseFile = nullptr;
    ASSERT_TRUE(QFile::exists(pdf));
    const QString prefix = pdf + QStringLiteral("-page");
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                  QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix});
    ASSERT_TRUE(render.waitForFinished(60000));
    const QImage page =
        QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(page.isNull());
    const ZXing::ImageView image(page.constBits(), page.width(), page.height(),
                                 ZXing::ImageFormat::Lum, int(page.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code39);
    const ZXing::Result result = ZXing::ReadBarcode(image, hints);
    ASSERT_TRUE(result.isValid());
    // The reader leaves Code 39's check character (when one is made) on.
    EXPECT_EQ(result.text(), (QStringLiteral("TABREL42") + code39->m_checkChars).toStdString());
}

} // namespace

// The data rules of a typed barcode: each length rule stores the length
// the pane shows, Minimum pads with the character given, Custom and Pad
// move the focus to their boxes, and the sign prints through the print
// station with the rule in force.
TEST_F(BarcodePaneTest, LengthRulesKeepTheLengthShownAndPrint)
{
    ASSERT_NE(frame, nullptr);
    CBarcode* code = DrawBarcode(SYM_CODE39, CPoint(150, 200));
    ASSERT_NE(code, nullptr);
    code->m_name = QStringLiteral("Code");
    Type(Pane(), 1049, QStringLiteral("TAB42"));
    auto* source = Control<QComboBox>(Pane(), 1000);
    const int keyboard = source->findData(SOURCE_KEYBOARD);
    source->setCurrentIndex(keyboard);
    emit source->activated(keyboard);
    ASSERT_EQ(code->m_dataSource, SOURCE_KEYBOARD);
    Control<QTabWidget>(Pane(), 1092)->setCurrentIndex(1);

    auto* length = Control<QComboBox>(Pane(), 1277);
    auto* value = Control<QLineEdit>(Pane(), 1278);
    auto* pad = Control<QComboBox>(Pane(), 1280);
    auto* padChar = Control<QLineEdit>(Pane(), 1272);
    auto* filter = Control<QComboBox>(Pane(), 1076);
    ASSERT_TRUE(length && value && pad && padChar && filter);
    auto choose = [](QComboBox* combo, const QString& text) {
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    };
    for (const char* rule : {"Fixed", "Maximum", "Minimum"}) {
        SCOPED_TRACE(rule);
        choose(length, QString::fromLatin1(rule));
        EXPECT_EQ(code->m_lengthConstraint, length->currentIndex());
        EXPECT_EQ(value->text(), QStringLiteral("5")) << "the length of the data entered";
        EXPECT_EQ(code->m_lengthLimit, 5) << "the rule keeps the length it shows";
        EXPECT_EQ(frame->focusWidget(), value);
        choose(length, QStringLiteral("Unrestricted"));
    }
    // Minimum pads to the length typed, with the character typed.
    choose(length, QStringLiteral("Minimum"));
    Type(Pane(), 1278, QStringLiteral("8"));
    EXPECT_EQ(code->m_lengthLimit, 8);
    choose(pad, QStringLiteral("Left"));
    EXPECT_EQ(frame->focusWidget(), padChar);
    QTest::keyClicks(padChar, QStringLiteral("0"));
    EXPECT_EQ(code->m_paddingChar, BYTE('0'));
    EXPECT_EQ(code->m_data, QStringLiteral("000TAB42"));
    EXPECT_FALSE(code->IsShowingInvalid());
    choose(filter, QStringLiteral("Custom"));
    EXPECT_EQ(frame->focusWidget(), Control<QLineEdit>(Pane(), 1271));
    choose(filter, QStringLiteral("None"));
    // The pane shown again shows what the element holds.
    frame->SwitchElementView(nullptr);
    ASSERT_TRUE(frame->SwitchElementView(code));
    EXPECT_EQ(Control<QComboBox>(Pane(), 1277)->currentText(), QStringLiteral("Minimum"));
    EXPECT_EQ(Control<QLineEdit>(Pane(), 1278)->text(), QStringLiteral("8"));
    EXPECT_EQ(Control<QComboBox>(Pane(), 1280)->currentText(), QStringLiteral("Left"));
    EXPECT_EQ(Control<QLineEdit>(Pane(), 1272)->text(), QStringLiteral("0"));

    // At most 8 characters: the typed data prints and reads back.
    Control<QTabWidget>(Pane(), 1092)->setCurrentIndex(1);
    choose(Control<QComboBox>(Pane(), 1277), QStringLiteral("Maximum"));
    EXPECT_EQ(code->m_lengthLimit, 8);
    EXPECT_EQ(code->m_data, QStringLiteral("TAB42"));
    const QString pdf = home.FilePath("rules.pdf");
    FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
    frame->UpdateActionsNow();
    frame->Action(ID_FILE_PRINT)->trigger();
    CPrintCommands* commands = CPrintCommands::Of(frame);
    ASSERT_NE(commands, nullptr);
    ASSERT_TRUE(commands->IsStationOpen());
    CPrintBatchDlg* batch = commands->BatchDialog();
    ASSERT_NE(batch, nullptr);
    Control<QComboBox>(batch, CPrintBatchDlg::IDC_DESTINATION)->setCurrentIndex(1);
    ASSERT_EQ(batch->Destination(), 1);
    messages.Clear();
    Control<QPushButton>(batch, CPrintBatchDlg::IDC_PRINT)->click();
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    auto* back = Control<QPushButton>(batch, CPrintBatchDlg::IDC_RETURN);
    back->click();
    if (commands->IsStationOpen())
        back->click();
    FrameHooks().chooseFile = nullptr;
    ASSERT_EQ(PdfPageCount(pdf), 1);
    const QImage page = RenderPdfPage(pdf, 1, 300).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(page.isNull());
    const ZXing::Result result =
        ZXing::ReadBarcode(ZXing::ImageView(page.constBits(), page.width(), page.height(),
                                            ZXing::ImageFormat::Lum, int(page.bytesPerLine())),
                           ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::Code39));
    ASSERT_TRUE(result.isValid());
    EXPECT_EQ(result.text(), (QStringLiteral("TAB42") + code->m_checkChars).toStdString());
}

// A GS1 DataBar is placed in the kind picked in Select GS1 DataBar Type;
// Cancel places nothing.
TEST_F(BarcodePaneTest, DataBarIsPlacedInTheKindPicked)
{
    ASSERT_NE(frame, nullptr);
    CBarcodePreferences::Current().type = SYM_GS1_DATABAR;
    frame->UpdateActionsNow();
    {
        CAnswer<CGS1DataBarTypeDlg> cancel([](CGS1DataBarTypeDlg* dlg) {
            // Wide enough for its title.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg));
            EXPECT_TRUE(TitleFits(*dlg)) << dlg->width();
            dlg->reject();
        });
        frame->Action(ID_TOOL_BARCODE)->trigger();
        EXPECT_TRUE(cancel.Answered());
        EXPECT_NE(view->Mode(), MODE_BARCODE_PLACE);
    }
    CAnswer<CGS1DataBarTypeDlg> limited([](CGS1DataBarTypeDlg* dlg) {
        dlg->SelectIndex(CGS1DataBar::kLimited - 1);
        dlg->accept();
    });
    // Its GS1 data is made with it: a GTIN alone, for a kind other than
    // Expanded.
    bool gtinAlone = false;
    CAnswer<CUccEanDataDlg> data([&gtinAlone](CUccEanDataDlg* dlg) {
        gtinAlone = !dlg->AddButton()->isEnabled() && dlg->List()->topLevelItemCount() == 1;
        dlg->SampleEdit()->selectAll();
        QTest::keyClicks(dlg->SampleEdit(), QStringLiteral("09501101530003"));
        dlg->accept();
    });
    frame->Action(ID_TOOL_BARCODE)->trigger();
    ASSERT_EQ(view->Mode(), MODE_BARCODE_PLACE);
    ASSERT_TRUE(data.Answered());
    EXPECT_TRUE(gtinAlone);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, Dp(200, 200));
    auto* bar = dynamic_cast<CGS1DataBar*>(Primary());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetDataBarType(), CGS1DataBar::kLimited);
    EXPECT_FALSE(bar->IsShowingInvalid());
    EXPECT_EQ(bar->m_dataSource, SOURCE_GS1);
    EXPECT_EQ(bar->m_data, QStringLiteral("0109501101530003"));
    EXPECT_EQ(TheElementList().GetCount(), 1);
}

// The human-readable text takes its face from the list of the printer's
// faces: a face clicked goes to all four text parts and the note says how
// it is drawn; a click beside the faces keeps the face chosen.
TEST_F(BarcodePaneTest, HumanReadableFaceIsPickedFromTheFaceList)
{
    ASSERT_NE(frame, nullptr);
    CBarcode* barcode = DrawBarcode(SYM_CODE39, CPoint(100, 100));
    ASSERT_NE(barcode, nullptr);
    Control<QTabWidget>(Pane(), 1092)->setCurrentIndex(1);
    auto* human = Control<QCheckBox>(Pane(), 1198);
    auto* faces = Control<CListCtrlEx>(Pane(), 1164);
    ASSERT_TRUE(human && faces);
    if (!barcode->m_showHumanReadable)
        human->click();
    ASSERT_TRUE(barcode->m_showHumanReadable);
    ASSERT_TRUE(faces->isEnabled());
    ASSERT_GE(faces->ItemCount(), 2);
    const QString before = barcode->m_texts[0].GetFont().GetFaceName();
    ASSERT_GE(faces->SelectedItem(), 0);
    const QString shown = faces->CellText(faces->SelectedItem(), 0);
    EXPECT_EQ(shown.compare(before, Qt::CaseInsensitive), 0);
    // Each face with the picture of its kind.
    for (int row = 0; row < faces->ItemCount(); ++row)
        EXPECT_FALSE(faces->item(row, 0)->icon().isNull()) << faces->CellText(row, 0).toStdString();

    int row = 0;
    while (row < faces->ItemCount() && faces->CellText(row, 0) == shown)
        ++row;
    QTableWidgetItem* other = faces->item(row, 0);
    const QString chosen = other->text();
    faces->scrollToItem(other);
    QTest::mouseClick(faces->viewport(), Qt::LeftButton, Qt::NoModifier,
                      faces->visualItemRect(other).center());
    EXPECT_EQ(faces->SelectedItem(), row);
    for (const CTextBase& part : barcode->m_texts)
        EXPECT_EQ(part.GetFont().GetFaceName(), chosen);
    const bool trueType = (CLogFont::EnumerateFace(chosen) & 0x04) != 0;
    EXPECT_EQ(Control<QLabel>(Pane(), 1165)->text(),
              trueType ? QStringLiteral("This is a TrueType font. This same font will be used on "
                                        "both your screen and your printer.")
                       : QStringLiteral("This is a printer font. The closest matching Windows "
                                        "font will be used on your screen."));
    EXPECT_TRUE(frame->Document().IsModified());

    // Ctrl+click takes the face out of the selection: it is selected again.
    QTest::mouseClick(faces->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      faces->visualItemRect(other).center());
    ASSERT_GE(faces->SelectedItem(), 0);
    EXPECT_EQ(faces->CellText(faces->SelectedItem(), 0), chosen);
    EXPECT_EQ(barcode->m_texts[0].GetFont().GetFaceName(), chosen);

    // Shown again, the pane selects the element's face.
    frame->SwitchElementView(nullptr);
    ASSERT_TRUE(frame->SwitchElementView(barcode));
    faces = Control<CListCtrlEx>(Pane(), 1164);
    ASSERT_TRUE(faces && faces->SelectedItem() >= 0);
    EXPECT_EQ(faces->CellText(faces->SelectedItem(), 0), chosen);
}

namespace {

// A font record as a sign file holds it.
QByteArray FontRecord(const CLogFont& font)
{
    QByteArray bytes;
    CArchive ar(&bytes, CArchive::store);
    CLogFont copy(font);
    copy.Serialize(ar);
    return bytes;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// An EAN-13 at "EAN 80%" draws its digits smaller to fit under their halves
// of the bars, but keeps the digit font the person chose in the pane: the
// pane shows its size, the file holds it byte for byte, and a sign opened
// and saved again is the file it was opened from.
TEST_F(BarcodePaneTest, AnEanAtEightyPercentKeepsTheDigitFontChosen)
{
    ASSERT_NE(frame, nullptr);
    view->FullSize();
    CBarcode* barcode = DrawBarcode(SYM_EAN13, CPoint(100, 100));
    ASSERT_NE(barcode, nullptr);
    Control<QTabWidget>(Pane(), 1092)->setCurrentIndex(1);
    ASSERT_TRUE(barcode->m_showHumanReadable);
    auto* size = Control<QComboBox>(Pane(), 1040);
    ASSERT_TRUE(size && size->isEnabled());
    size->lineEdit()->selectAll();
    QTest::keyClicks(size->lineEdit(), "14");
    const QString chosenSize = QStringLiteral("14");
    for (const CTextBase& part : barcode->m_texts)
        EXPECT_EQ(part.GetFont().FormatPointSize(), chosenSize);
    std::array<QByteArray, CBarcode::kTextCount> chosen;
    for (std::size_t i = 0; i < chosen.size(); ++i)
        chosen[i] = FontRecord(barcode->m_texts[i].GetFont());

    Choose(Control<QComboBox>(Pane(), 1039), QStringLiteral("EAN 80%"));
    ASSERT_EQ(barcode->m_styleName, QStringLiteral("EAN 80%"));

    QString file = home.FilePath("shelf.sgn");
    FrameHooks().chooseFile = [&file](QWidget*, const CFileChoice&) { return file; };
    struct Unhook
    {
        ~Unhook() { FrameHooks().chooseFile = nullptr; }
    } unhook;
    const auto command = [this](int id) {
        frame->UpdateActionsNow();
        frame->Action(id)->trigger();
    };
    // As drawn, and as opened from the file, twice over.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto* symbol = dynamic_cast<CEanUpc*>(barcode);
        ASSERT_NE(symbol, nullptr);
        for (std::size_t i = 0; i < chosen.size(); ++i)
            EXPECT_EQ(FontRecord(symbol->m_texts[i].GetFont()), chosen[i]) << i;
        for (int i : {1, 2}) {
            const CTextBase& group = symbol->m_texts[std::size_t(i)];
            EXPECT_LE((group.GetTextWidth() + 5) / 10, symbol->m_groupPlace) << i;
        }
        // Picked on the sign, the pane shows the size chosen.
        frame->SwitchElementView(nullptr);
        const CPoint centre = barcode->m_barRect.CenterPoint();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, Dp(centre.x, centre.y));
        ASSERT_EQ(Primary(), barcode);
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->ShownElement() == barcode; }, 10000));
        Control<QTabWidget>(Pane(), 1092)->setCurrentIndex(1);
        EXPECT_EQ(Control<QComboBox>(Pane(), 1040)->currentText(), chosenSize);

        const QString before = file;
        file = home.FilePath(QStringLiteral("shelf%1.sgn").arg(round));
        command(ID_FILE_SAVE_AS);
        ASSERT_TRUE(QFile::exists(file));
        if (round > 0) {
            EXPECT_EQ(FileBytes(file), FileBytes(before)) << "saved again unchanged";
        }
        command(ID_FILE_NEW);
        command(ID_FILE_OPEN);
        ASSERT_EQ(TheElementList().GetCount(), 1);
        barcode = dynamic_cast<CBarcode*>(TheElementList().GetAt(0));
        ASSERT_NE(barcode, nullptr);
        ASSERT_EQ(barcode->m_styleName, QStringLiteral("EAN 80%"));
    }

    // Copied and pasted, the symbol takes the font along.
    const CPoint centre = barcode->m_barRect.CenterPoint();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, Dp(centre.x, centre.y));
    ASSERT_EQ(Primary(), barcode);
    command(ID_EDIT_COPY);
    command(ID_EDIT_PASTE);
    ASSERT_EQ(TheElementList().GetCount(), 2);
    auto* pasted = dynamic_cast<CBarcode*>(TheElementList().GetAt(1));
    QGuiApplication::clipboard()->clear();
    ASSERT_NE(pasted, nullptr);
    for (std::size_t i = 0; i < chosen.size(); ++i)
        EXPECT_EQ(FontRecord(pasted->m_texts[i].GetFont()), chosen[i]) << i;
}

namespace {

// The digits of a UPC symbol: the two groups under the bars, in the font
// chosen in the pane, and the single digits outside them, at three
// quarters of its height.
struct UpcCase
{
    const char* name;
    int symbology;
    std::vector<int> groups;
    std::vector<int> outer;
};

int DigitHeight(const CLogFont& font)
{
    return font.GetHeight() > 0 ? int(font.GetHeight()) : int(font.GetTextMetrics().tmHeight);
}

// Every digit in the face and style chosen; the groups at the size chosen,
// the outer digits at three quarters of it.
void ExpectUpcDigits(const CBarcode* barcode, const UpcCase& c, const QString& face, int style,
                     const QString& size)
{
    ASSERT_NE(barcode, nullptr);
    const CLogFont& group = barcode->m_texts[std::size_t(c.groups.front())].GetFont();
    for (int i : c.groups) {
        const CLogFont& font = barcode->m_texts[std::size_t(i)].GetFont();
        EXPECT_EQ(font.FormatPointSize(), size) << "group " << i;
        EXPECT_EQ(font.GetLogFont(), group.GetLogFont()) << "group " << i;
    }
    for (int i : c.outer) {
        const CLogFont& font = barcode->m_texts[std::size_t(i)].GetFont();
        EXPECT_EQ(DigitHeight(font), DigitHeight(group) * 3 / 4) << "outer " << i;
        EXPECT_FALSE(barcode->m_texts[std::size_t(i)].GetText().isEmpty()) << "outer " << i;
    }
    for (int i : c.groups)
        EXPECT_FALSE(barcode->m_texts[std::size_t(i)].GetText().isEmpty()) << "group " << i;
    for (std::size_t i = 0; i < std::size_t(CBarcode::kTextCount); ++i) {
        const CLogFont& font = barcode->m_texts[i].GetFont();
        EXPECT_EQ(font.GetFaceName(), face) << i;
        EXPECT_EQ(font.GetStyleIndex(), style) << i;
    }
}

} // namespace

// A UPC symbol's pane shows and sets the size of the digit groups: a face,
// a style and a size chosen there keep the outer digits at three quarters
// of the groups, however often the font is touched, and the sign saved and
// opened again keeps them.
TEST_F(BarcodePaneTest, UpcDigitFontChosenInThePaneKeepsItsSize)
{
    ASSERT_NE(frame, nullptr);
    view->FullSize();
    const UpcCase cases[] = {
        {"UPC-A", SYM_UPCA, {1, 2}, {0, 3}},
        {"UPC-E", SYM_UPCE, {1}, {0, 2}},
        {"UPC-E number system 1", SYM_UPCE_SYS1, {1}, {0, 2}},
    };
    QString file;
    FrameHooks().chooseFile = [&file](QWidget*, const CFileChoice&) { return file; };
    struct Unhook
    {
        ~Unhook() { FrameHooks().chooseFile = nullptr; }
    } unhook;
    const auto command = [this](int id) {
        frame->UpdateActionsNow();
        frame->Action(id)->trigger();
    };
    const auto sizeBox = [this] { return Control<QComboBox>(Pane(), 1040); };
    for (const UpcCase& c : cases) {
        SCOPED_TRACE(c.name);
        command(ID_FILE_NEW);
        CBarcode* barcode = DrawBarcode(c.symbology, CPoint(100, 100));
        ASSERT_NE(barcode, nullptr);
        Control<QTabWidget>(Pane(), 1092)->setCurrentIndex(1);
        ASSERT_TRUE(barcode->m_showHumanReadable);
        const CLogFont drawn = barcode->m_texts[std::size_t(c.groups.front())].GetFont();
        QString face = drawn.GetFaceName();
        int style = drawn.GetStyleIndex();
        const QString firstSize = drawn.FormatPointSize();
        ExpectUpcDigits(barcode, c, face, style, firstSize);
        EXPECT_EQ(sizeBox()->currentText(), firstSize) << "as drawn";

        // Another face, then the first one again.
        auto* faces = Control<CListCtrlEx>(Pane(), 1164);
        ASSERT_TRUE(faces && faces->isEnabled());
        ASSERT_GE(faces->ItemCount(), 2);
        int other = 0;
        while (other < faces->ItemCount() &&
               faces->CellText(other, 0).compare(face, Qt::CaseInsensitive) == 0)
            ++other;
        ASSERT_LT(other, faces->ItemCount());
        const int first = faces->SelectedItem();
        ASSERT_GE(first, 0);
        for (int row : {other, first}) {
            QTableWidgetItem* item = faces->item(row, 0);
            faces->scrollToItem(item);
            QTest::mouseClick(faces->viewport(), Qt::LeftButton, Qt::NoModifier,
                              faces->visualItemRect(item).center());
            ASSERT_EQ(faces->SelectedItem(), row);
            face = item->text();
            SCOPED_TRACE(face.toStdString());
            ExpectUpcDigits(barcode, c, face, style, firstSize);
            EXPECT_EQ(sizeBox()->currentText(), firstSize) << "face chosen";
        }

        // A style and a justification, then a size typed.
        style = 2;
        Choose(Control<QComboBox>(Pane(), 1539), QStringLiteral("Bold"));
        ExpectUpcDigits(barcode, c, face, style, firstSize);
        EXPECT_EQ(sizeBox()->currentText(), firstSize) << "style chosen";
        Choose(Control<QComboBox>(Pane(), 1079), QStringLiteral("Right"));
        ASSERT_EQ(barcode->m_hJustify, 2);
        ExpectUpcDigits(barcode, c, face, style, firstSize);
        EXPECT_EQ(sizeBox()->currentText(), firstSize) << "justification chosen";
        const QString chosenSize = QStringLiteral("14");
        sizeBox()->lineEdit()->selectAll();
        QTest::keyClicks(sizeBox()->lineEdit(), chosenSize);
        ExpectUpcDigits(barcode, c, face, style, chosenSize);
        EXPECT_EQ(sizeBox()->currentText(), chosenSize) << "size typed";
        std::array<QByteArray, CBarcode::kTextCount> chosen;
        for (std::size_t i = 0; i < chosen.size(); ++i)
            chosen[i] = FontRecord(barcode->m_texts[i].GetFont());

        // Saved and opened, twice over; picked on the sign, the pane shows
        // the size chosen.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            file = home.FilePath(QStringLiteral("upc%1-%2.sgn").arg(c.symbology).arg(round));
            command(ID_FILE_SAVE_AS);
            ASSERT_TRUE(QFile::exists(file));
            command(ID_FILE_NEW);
            command(ID_FILE_OPEN);
            ASSERT_EQ(TheElementList().GetCount(), 1);
            barcode = dynamic_cast<CBarcode*>(TheElementList().GetAt(0));
            ASSERT_NE(barcode, nullptr);
            ExpectUpcDigits(barcode, c, face, style, chosenSize);
            for (std::size_t i = 0; i < chosen.size(); ++i)
                EXPECT_EQ(FontRecord(barcode->m_texts[i].GetFont()), chosen[i]) << i;
            frame->SwitchElementView(nullptr);
            const CPoint centre = barcode->m_barRect.CenterPoint();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                              Dp(centre.x, centre.y));
            ASSERT_EQ(Primary(), barcode);
            ASSERT_TRUE(QTest::qWaitFor([&] { return frame->ShownElement() == barcode; }, 10000));
            Control<QTabWidget>(Pane(), 1092)->setCurrentIndex(1);
            EXPECT_EQ(sizeBox()->currentText(), chosenSize);
        }
    }
}

namespace {

// Where a page rendered at dpi has ink inside a rectangle in tenths of a
// millimetre: the dark pixels' bounds, in tenths of a millimetre (their
// outer edges), or an empty rectangle where there is none.
CRect InkIn(const QImage& page, const CRect& r, int dpi)
{
    const auto px = [dpi](int tenths) { return qRound(tenths * dpi / 254.0); };
    const auto tenths = [dpi](int pixels) { return qRound(pixels * 254.0 / dpi); };
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = std::max(0, px(r.top)); y < std::min(page.height(), px(r.bottom)); ++y) {
        for (int x = std::max(0, px(r.left)); x < std::min(page.width(), px(r.right)); ++x) {
            if (qGray(page.pixel(x, y)) >= 128)
                continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return CRect();
    return CRect(tenths(left), tenths(top), tenths(right + 1), tenths(bottom + 1));
}

// What the symbol draws (its bars, its digits and any add-on) on the sign.
CRect DrawnRect(const CBarcode* barcode)
{
    return CRect::Union(barcode->m_barRect, barcode->m_textRect);
}

} // namespace

// A symbol turned in the pane stands where the pane says: X and Y are the
// left and top of what it draws at every orientation, with its digits and
// without them. Typed in, they place it there; the sign saved and opened
// again shows them and prints the symbol there.
TEST_F(BarcodePaneTest, ATurnedSymbolPrintsAtThePositionThePaneShows)
{
    ASSERT_NE(frame, nullptr);
    view->FullSize();
    struct Placed
    {
        int orientation;
        bool digits;
        CPoint at; // tenths of a millimetre, as typed
        CSize size;
    };
    std::vector<Placed> placed;
    for (const bool digits : {false, true}) {
        for (int turn = 0; turn < 4; ++turn)
            placed.push_back({turn * 90, digits, CPoint(100 + 500 * turn, digits ? 1000 : 200)});
    }
    for (Placed& p : placed) {
        SCOPED_TRACE(testing::Message() << p.orientation << (p.digits ? " with digits" : ""));
        CBarcode* barcode = DrawBarcode(SYM_CODE128_AUTO, CPoint(1000, 2200));
        ASSERT_NE(barcode, nullptr);
        Control<QTabWidget>(Pane(), 1092)->setCurrentIndex(1);
        auto* humanReadable = Control<QCheckBox>(Pane(), 1198);
        ASSERT_NE(humanReadable, nullptr);
        if (humanReadable->isChecked() != p.digits)
            humanReadable->click();
        ASSERT_EQ(bool(barcode->m_showHumanReadable), p.digits);
        Control<QTabWidget>(Pane(), 1092)->setCurrentIndex(0);
        Type(Pane(), 1049, QStringLiteral("TABREL42"));
        auto* orientation = Control<QComboBox>(Pane(), 1012);
        ASSERT_NE(orientation, nullptr);
        orientation->setCurrentIndex(p.orientation / 90);
        emit orientation->activated(p.orientation / 90);
        ASSERT_EQ(barcode->m_orientation, p.orientation);
        // Turned, the pane says where the symbol now begins.
        const CRect turned = DrawnRect(barcode);
        EXPECT_EQ(Control<QLineEdit>(Pane(), 1002)->text(), PaneUnits::Format(turned.left));
        EXPECT_EQ(Control<QLineEdit>(Pane(), 1005)->text(), PaneUnits::Format(turned.top));

        Type(Pane(), 1002, PaneUnits::Format(p.at.x));
        Type(Pane(), 1005, PaneUnits::Format(p.at.y));
        const CRect drawn = DrawnRect(barcode);
        EXPECT_EQ(drawn.TopLeft(), p.at);
        EXPECT_EQ(drawn.Width(), turned.Width());
        EXPECT_EQ(drawn.Height(), turned.Height());
        p.size = CSize(drawn.Width(), drawn.Height());
    }

    const QString file = home.FilePath("turned.sgn");
    FrameHooks().chooseFile = [&file](QWidget*, const CFileChoice&) { return file; };
    struct Unhook
    {
        ~Unhook() { FrameHooks().chooseFile = nullptr; }
    } unhook;
    for (const int id : {ID_FILE_SAVE_AS, ID_FILE_NEW, ID_FILE_OPEN}) {
        frame->UpdateActionsNow();
        frame->Action(id)->trigger();
    }
    ASSERT_EQ(TheElementList().GetCount(), int(placed.size()));
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Placed& p = placed[i];
        SCOPED_TRACE(testing::Message()
                     << "opened " << p.orientation << (p.digits ? " with digits" : ""));
        auto* barcode = dynamic_cast<CBarcode*>(TheElementList().GetAt(int(i)));
        ASSERT_NE(barcode, nullptr);
        ASSERT_EQ(barcode->m_orientation, p.orientation);
        frame->SwitchElementView(nullptr);
        const CPoint centre = barcode->m_barRect.CenterPoint();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, Dp(centre.x, centre.y));
        ASSERT_EQ(Primary(), barcode);
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->ShownElement() == barcode; }, 10000));
        Control<QTabWidget>(Pane(), 1092)->setCurrentIndex(0);
        EXPECT_EQ(Control<QLineEdit>(Pane(), 1002)->text(), PaneUnits::Format(p.at.x));
        EXPECT_EQ(Control<QLineEdit>(Pane(), 1005)->text(), PaneUnits::Format(p.at.y));
    }

    // Printed, each symbol's ink begins at the X and Y typed: the bars to
    // a pixel, the digits' letters a little inside their line.
    constexpr int kDpi = 300;
    constexpr int kPixel = (254 + kDpi - 1) / kDpi;
    QImage page;
    ASSERT_NO_FATAL_FAILURE(PrintSignToPdf(frame, home.FilePath("turned.pdf"), kDpi, page));
    const CPoint label = FirstLabelOrigin();
    for (const Placed& p : placed) {
        SCOPED_TRACE(testing::Message()
                     << "printed " << p.orientation << (p.digits ? " with digits" : ""));
        CRect expected(p.at.x, p.at.y, p.at.x + p.size.cx, p.at.y + p.size.cy);
        expected.OffsetRect(label.x, label.y);
        CRect around = expected;
        around.InflateRect(60, 60, 60, 60);
        const CRect ink = InkIn(page, around, kDpi);
        ASSERT_FALSE(ink.IsEmpty());
        // The digits lie on the left at 90 degrees and on top at 180.
        const int slackX = p.digits && p.orientation == 90 ? 10 : 0;
        const int slackY = p.digits && p.orientation == 180 ? 10 : 0;
        EXPECT_GE(ink.left, expected.left - 2 * kPixel);
        EXPECT_LE(ink.left, expected.left + 2 * kPixel + slackX);
        EXPECT_GE(ink.top, expected.top - 2 * kPixel);
        EXPECT_LE(ink.top, expected.top + 2 * kPixel + slackY);
        EXPECT_LE(ink.right, expected.right + 2 * kPixel);
        EXPECT_LE(ink.bottom, expected.bottom + 2 * kPixel);
    }
}
