// A grocery's shelf labels and a wholesaler's cartons from a linked file, as
// the shop makes them in the designer's real frame: the file linked with
// Database > Connect, the symbols drawn with the barcode tool and fed by a
// field chosen in the pane, the labels printed with Print All from the print
// station to a PDF that is read back as a scanner reads it. A check digit
// that would turn a label into another article, and a GS1 date that is no
// date, are named before anything prints; the person goes on, and the
// labels print as before.
#include "AppContext.h"
#include "Barcode.h"
#include "ControlById.h"
#include "DataView.h"
#include "DatabaseLink.h"
#include "DesignView.h"
#include "DesignerTest.h"
#include "DialogAnswer.h"
#include "EanUpc.h"
#include "ElementList.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "Paper.h"
#include "PdfSupport.h"
#include "PickSymbology.h"
#include "PrintBatchDlg.h"
#include "PrintCommands.h"
#include "PrintStation.h"
#include "Printer.h"
#include "RecordNavigator.h"
#include "SelectBarcodeTypeDlg.h"
#include "SymbolRead.h"
#include "TestSupport.h"
#include "Text.h"
#include "UccEanDataDlg.h"
#include "WizardSteps.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class ShopBarcodesTest : public CDesignerFixture
{
protected:
    ShopBarcodesTest() { EXPECT_TRUE(WriteLabelStockLibrary(home)); }
    ~ShopBarcodesTest() override { FrameHooks().chooseFile = nullptr; }

    // The designer on the paper of that name, the shop's file linked
    // through the wizard.
    void StartOn(const QString& csv, const QString& paper)
    {
        ASSERT_TRUE(StartDesigner(QSize(1200, 860)));
        view->FullSize();
        ASSERT_TRUE(ThePaper().SelectStock(paper));
        ConnectTextFile(frame, csv);
        FrameHooks().chooseFile = nullptr;
        ASSERT_TRUE(TheDatabaseLink().IsConnected()) << messages.LastText().toStdString();
    }

    // The element just drawn, once the pane shows it.
    template <class T> T* Drawn()
    {
        auto* element = dynamic_cast<T*>(view->Selection().Primary());
        if (element) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return frame->ShownElement() == element; }, 10000));
        }
        return element;
    }

    // A text drawn with its tool, fed by a field chosen in its pane.
    CText* PlaceField(int x, int y, const QString& field)
    {
        frame->UpdateActionsNow();
        frame->Action(ID_TOOL_TEXT)->trigger();
        QTest::mouseClick(Surface(), Qt::LeftButton, Qt::NoModifier, Dp(x, y));
        CText* text = Drawn<CText>();
        if (!text)
            return nullptr;
        Choose(Control<QComboBox>(Pane(), 1000), QStringLiteral("Database"));
        Choose(Control<QComboBox>(Pane(), 1001), field);
        return text->m_sourceName == field ? text : nullptr;
    }

    // A retail symbol drawn with the barcode tool, fed by a field.
    CBarcode* PlaceRetail(int symbology, int x, int y, const QString& field)
    {
        CAnswer<CSelectBarcodeTypeDlg> type(
            [symbology](CSelectBarcodeTypeDlg* dlg) { PickSymbology(dlg, symbology); });
        frame->UpdateActionsNow();
        frame->Action(ID_TOOL_BARCODE)->trigger();
        QTest::mouseClick(Surface(), Qt::LeftButton, Qt::NoModifier, Dp(x, y));
        EXPECT_TRUE(type.Answered());
        CBarcode* barcode = Drawn<CBarcode>();
        if (!barcode)
            return nullptr;
        Choose(Control<QComboBox>(Pane(), 1000), QStringLiteral("Database"));
        Choose(Control<QComboBox>(Pane(), 1001), field);
        return barcode->m_sourceName == field ? barcode : nullptr;
    }

    // A GS1 symbol drawn with the barcode tool; its GS1 data, made as the
    // symbol is placed: the carton's GTIN as the entry offers it, its
    // expiry date and its document number from the elements of those
    // names.
    CBarcode* PlaceGS1(int symbology, int x, int y, const QString& expiry, const QString& document)
    {
        CAnswer<CSelectBarcodeTypeDlg> type(
            [symbology](CSelectBarcodeTypeDlg* dlg) { PickSymbology(dlg, symbology); });
        CAnswer<CUccEanDataDlg> data([&](CUccEanDataDlg* dlg) {
            dlg->AddEntry(1);
            dlg->AddEntry(17);
            Choose(dlg->TypeCombo(), QStringLiteral("Another Element"));
            Choose(dlg->NameCombo(), expiry);
            dlg->AddEntry(253);
            Choose(dlg->TypeCombo(), QStringLiteral("Another Element"));
            Choose(dlg->NameCombo(), document);
            dlg->accept();
        });
        frame->UpdateActionsNow();
        frame->Action(ID_TOOL_BARCODE)->trigger();
        QTest::mouseClick(Surface(), Qt::LeftButton, Qt::NoModifier, Dp(x, y));
        EXPECT_TRUE(type.Answered());
        EXPECT_TRUE(data.Answered());
        return dynamic_cast<CBarcode*>(view->Selection().Primary());
    }

    // File > Print opens the station, printing to the PDF.
    void OpenStation(const QString& pdf)
    {
        FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
        ASSERT_NO_FATAL_FAILURE(OpenStationToFile(frame, commands, batch));
    }

    // Print All with the messages answered as queued; what was said.
    QStringList PrintAll()
    {
        messages.Clear();
        frame->UpdateActionsNow();
        frame->Action(ID_RECORD_PRINT_ALL)->trigger();
        QStringList said;
        for (const CMessageResponder::Message& m : messages.Messages())
            said << m.text;
        return said;
    }

    // What a scanner reads of the symbol on each of the first labels of
    // the PDF, sheet after sheet.
    static QStringList Scanned(const QString& pdf, const CBarcode& symbol, int labels,
                               ZXing::BarcodeFormat format)
    {
        const int dpi = 300;
        const CPaperStock* stock = ThePaper().Current();
        const int perSheet = std::max(stock->LabelsPerSheet(), 1);
        QImage page;
        QStringList read;
        for (int i = 0; i < labels; ++i) {
            if (i % perSheet == 0)
                page = RenderPdfPage(pdf, i / perSheet + 1, dpi);
            const CPoint origin = stock->LabelOrigin(i % perSheet, false);
            CRect around = symbol.m_bounds;
            around.InflateRect(100, 100, 100, 100);
            around.OffsetRect(origin.x, origin.y);
            read << ReadSymbolIn(page, around, dpi, format);
        }
        return read;
    }

    CPrintCommands* commands = nullptr;
    CPrintBatchDlg* batch = nullptr;
};

// The shop's articles, one symbology a column; the second article's EAN-13,
// the third's EAN-8 and the fourth's UPC-A end in a check digit that is not
// the one their digits give.
const char kArticles[] = "Name,EAN13,EAN8,UPCA\r\n"
                         "Item 1 oats,4000012345379,01234565,036000291452\r\n"
                         "Item 2 rye,4000012345378,01234565,036000291452\r\n"
                         "Item 3 spelt,4000012345379,01234560,036000291452\r\n"
                         "Item 4 millet,4000012345379,01234565,036000291453\r\n";
const char kArticlesPutRight[] = "Name,EAN13\r\n"
                                 "Item 1 oats,4000012345379\r\n"
                                 "Item 2 rye,4000012345379\r\n"
                                 "Item 3 spelt,4000012345379\r\n"
                                 "Item 4 millet,4000012345379\r\n";

} // namespace

// Print All names each record whose EAN-13, EAN-8 or UPC-A carries a check
// digit other than the one its digits give, and the number its label would
// scan as; No prints nothing. Print All again and Yes: every label prints,
// and carries the check digit its digits give, as the symbol always did.
TEST_F(ShopBarcodesTest, AWrongCheckDigitFromTheFileIsNamedBeforeAnythingPrints)
{
    QTemporaryDir shop;
    const QString csv = shop.filePath("articles.csv");
    ASSERT_NO_FATAL_FAILURE(WriteFile(csv, kArticles));
    ASSERT_NO_FATAL_FAILURE(StartOn(csv, QStringLiteral("A4")));
    ASSERT_NE(PlaceField(100, 100, QStringLiteral("Name")), nullptr);
    CBarcode* ean13 = PlaceRetail(SYM_EAN13, 100, 300, QStringLiteral("EAN13"));
    ASSERT_NE(ean13, nullptr);
    CBarcode* ean8 = PlaceRetail(SYM_EAN8, 100, 700, QStringLiteral("EAN8"));
    ASSERT_NE(ean8, nullptr);
    CBarcode* upca = PlaceRetail(SYM_UPCA, 100, 1100, QStringLiteral("UPCA"));
    ASSERT_NE(upca, nullptr);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();

    const QString pdf = home.FilePath("articles.pdf");
    ASSERT_NO_FATAL_FAILURE(OpenStation(pdf));
    // The second record shown and printed alone: named, and No prints
    // nothing.
    auto* navigator = qobject_cast<CRecordNavigator*>(commands->DataView()->NavigatorBar());
    ASSERT_NE(navigator, nullptr);
    QTest::mouseClick(Control<QAbstractButton>(navigator, CRecordNavigator::IDC_NEXT),
                      Qt::LeftButton);
    ASSERT_EQ(TheDatabaseLink().GetPosition(), 2);
    messages.Clear();
    messages.QueueAnswer(IDNO);
    QTest::mouseClick(Control<QPushButton>(batch, CPrintBatchDlg::IDC_PRINT), Qt::LeftButton);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.LastText().toStdString(),
              "A barcode of the sign has a check digit that is not the one its digits give; the "
              "label would carry the right one, and scan as another number:\n"
              "\"4000012345378\": EAN-13 has the check digit 8, where its first 12 digits give 9; "
              "the label would scan as 4000012345379.\n\nPrint anyway?");
    EXPECT_EQ(ThePrinter().m_labelPosition, 0);
    EXPECT_FALSE(ThePrinter().m_jobOpen);

    // "Print 4 signs ?" Yes; the word on the check digits, No.
    messages.QueueAnswer(IDYES);
    messages.QueueAnswer(IDNO);
    QStringList said = PrintAll();
    ASSERT_EQ(said.size(), 2) << said.join("\n---\n").toStdString();
    EXPECT_EQ(said[0], "Print 4 signs ?");
    EXPECT_EQ(said[1].toStdString(),
              "3 of the 4 records have barcodes whose check digits are not the ones their "
              "digits give; their labels would carry the right ones, and scan as other "
              "numbers:\n"
              "Record 2, \"4000012345378\": EAN-13 has the check digit 8, where its first 12 "
              "digits give 9; the label would scan as 4000012345379.\n"
              "Record 3, \"01234560\": EAN-8 has the check digit 0, where its first 7 digits "
              "give 5; the label would scan as 01234565.\n"
              "Record 4, \"036000291453\": UPC-A has the check digit 3, where its first 11 "
              "digits give 2; the label would scan as 036000291452.\n\n"
              "Print anyway?");
    EXPECT_EQ(ThePrinter().m_labelPosition, 0);
    EXPECT_FALSE(ThePrinter().m_jobOpen);

    // The second time the person goes on: the labels print with the check
    // digits the digits give.
    messages.SetDefaultAnswer(IDYES);
    said = PrintAll();
    ASSERT_EQ(said.size(), 2) << said.join("\n---\n").toStdString();
    EXPECT_TRUE(said[1].startsWith("3 of the 4 records have barcodes whose check digits"));
    messages.SetDefaultAnswer(0);
    ASSERT_NO_FATAL_FAILURE(EjectAndLeaveStation(commands, batch));
    EXPECT_EQ(PdfPageCount(pdf), 4);
    EXPECT_EQ(Scanned(pdf, *ean13, 4, ZXing::BarcodeFormat::EAN13),
              QStringList(4, QStringLiteral("4000012345379")));
    EXPECT_EQ(Scanned(pdf, *ean8, 4, ZXing::BarcodeFormat::EAN8),
              QStringList(4, QStringLiteral("01234565")));
    EXPECT_EQ(Scanned(pdf, *upca, 4, ZXing::BarcodeFormat::UPCA),
              QStringList(4, QStringLiteral("036000291452")));
}

// An EAN-13 of the file printed at "EAN 80%", chosen in the pane: its
// digits shrink with the symbol, each group under its own half, apart from
// the other and from the outer digit and ">"; the label still scans.
TEST_F(ShopBarcodesTest, AtEanEightyPercentTheDigitsSitUnderTheirHalves)
{
    QTemporaryDir shop;
    const QString csv = shop.filePath("articles.csv");
    ASSERT_NO_FATAL_FAILURE(WriteFile(csv, kArticlesPutRight));
    ASSERT_NO_FATAL_FAILURE(StartOn(csv, QStringLiteral("Labels 3x8")));
    CBarcode* ean13 = PlaceRetail(SYM_EAN13, 20, 80, QStringLiteral("EAN13"));
    ASSERT_NE(ean13, nullptr);
    const LONG given = ean13->m_texts[1].GetFont().GetHeight();
    // The style is on the Formatting tab.
    Control<QTabWidget>(Pane(), 1092)->setCurrentIndex(1);
    Choose(Control<QComboBox>(Pane(), 1039), QStringLiteral("EAN 80%"));
    ASSERT_EQ(ean13->m_styleName, QStringLiteral("EAN 80%"));

    const QString pdf = home.FilePath("small.pdf");
    ASSERT_NO_FATAL_FAILURE(OpenStation(pdf));
    messages.SetDefaultAnswer(IDYES);
    const QStringList said = PrintAll();
    EXPECT_EQ(said, QStringList({"Print 4 signs ?"}));
    messages.SetDefaultAnswer(0);
    ASSERT_NO_FATAL_FAILURE(EjectAndLeaveStation(commands, batch));

    // As the sign printed them: the four pieces left to right, each clear
    // of the next; the groups within their halves of the bars.
    auto* symbol = dynamic_cast<CEanUpc*>(ean13);
    ASSERT_NE(symbol, nullptr);
    EXPECT_LT(symbol->m_texts[1].GetDrawnFont().GetHeight(), given);
    EXPECT_EQ(symbol->m_texts[1].GetFont().GetHeight(), given);
    int previousRight = INT_MIN;
    for (int i = 0; i < 4; ++i) {
        const CTextBase& part = symbol->m_texts[std::size_t(i)];
        const int left = part.GetOrigin().x;
        const int right = left + (part.GetTextWidth() + 5) / 10;
        EXPECT_LT(previousRight, left) << i << " " << part.GetText().toStdString();
        previousRight = right;
        if (i == 1 || i == 2) {
            EXPECT_LE(right - left, symbol->m_groupPlace) << i;
            const int centre =
                symbol->m_barRect.left + (i == 1 ? symbol->m_leftCentre : symbol->m_rightCentre);
            EXPECT_LE(std::abs((left + right) / 2 - centre), 1) << i;
        }
    }
    EXPECT_EQ(Scanned(pdf, *ean13, 4, ZXing::BarcodeFormat::EAN13),
              QStringList(4, QStringLiteral("4000012345379")));
}

namespace {

// The wholesaler's cartons: expiry dates and document numbers. The second
// carton's month is 13, the third's day is February 31; a day 00 (a month
// without its day) and a 29th of February of a leap year are dates.
const char kCartons[] = "Carton,Expiry,Document\r\n"
                        "C1,251231,5901234000017AB7\r\n"
                        "C2,251340,5901234000017AB7\r\n"
                        "C3,250231,5901234000017\r\n"
                        "C4,240229,5901234000017X\r\n"
                        "C5,250200,5901234000017AB7\r\n";

} // namespace

// Print All names the cartons whose expiry date is no date, in GS1-128 and
// in GS1 DataMatrix; a document number with a serial of letters is no
// fault. No prints nothing; Yes prints every carton, and the symbol carries
// what the file holds.
TEST_F(ShopBarcodesTest, AGS1DateThatIsNoDateIsNamedBeforeAnythingPrints)
{
    struct Case
    {
        int symbology;
        ZXing::BarcodeFormat format;
    } cases[] = {
        {SYM_GS1_128, ZXing::BarcodeFormat::Code128},
        {SYM_GS1_DATAMATRIX, ZXing::BarcodeFormat::DataMatrix},
    };
    QTemporaryDir shop;
    const QString csv = shop.filePath("cartons.csv");
    ASSERT_NO_FATAL_FAILURE(WriteFile(csv, kCartons));
    ASSERT_NO_FATAL_FAILURE(StartOn(csv, QStringLiteral("A4")));
    CText* expiry = PlaceField(100, 100, QStringLiteral("Expiry"));
    ASSERT_NE(expiry, nullptr);
    CText* document = PlaceField(100, 200, QStringLiteral("Document"));
    ASSERT_NE(document, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbology);
        messages.Clear();
        CBarcode* symbol = PlaceGS1(c.symbology, 100, 400, expiry->m_name, document->m_name);
        ASSERT_NE(symbol, nullptr);
        ASSERT_EQ(symbol->GetSymbologyId(), c.symbology);
        EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();

        const QString pdf = home.FilePath(QStringLiteral("cartons%1.pdf").arg(c.symbology));
        ASSERT_NO_FATAL_FAILURE(OpenStation(pdf));
        messages.QueueAnswer(IDYES);
        messages.QueueAnswer(IDNO);
        QStringList said = PrintAll();
        ASSERT_EQ(said.size(), 2) << said.join("\n---\n").toStdString();
        EXPECT_EQ(said[0], "Print 5 signs ?");
        EXPECT_EQ(said[1].toStdString(),
                  "2 of the 5 records have barcodes whose GS1 data breaks the rule of its "
                  "application identifier; a reader would reject their labels:\n"
                  "Record 2, \"(01)01234567812342(17)251340(253)5901234...\": (17) "
                  "Expiration Date holds \"251340\": 13 is not a month.\n"
                  "Record 3, \"(01)01234567812342(17)250231(253)5901234...\": (17) "
                  "Expiration Date holds \"250231\": month 02 of 25 has 28 days, not 31.\n\n"
                  "Print anyway?");
        EXPECT_EQ(ThePrinter().m_labelPosition, 0);
        EXPECT_FALSE(ThePrinter().m_jobOpen);

        messages.SetDefaultAnswer(IDYES);
        said = PrintAll();
        ASSERT_EQ(said.size(), 2) << said.join("\n---\n").toStdString();
        messages.SetDefaultAnswer(0);
        ASSERT_NO_FATAL_FAILURE(EjectAndLeaveStation(commands, batch));
        EXPECT_EQ(PdfPageCount(pdf), 5);
        const QStringList read = Scanned(pdf, *symbol, 5, c.format);
        ASSERT_EQ(read.size(), 5);
        EXPECT_EQ(read[1], "01012345678123421725134025359012340000"
                           "17AB7");
        EXPECT_EQ(read[2], "0101234567812342172502312535901234000017");

        // The next carton symbol takes the place of this one.
        const CPoint middle = symbol->m_bounds.CenterPoint();
        QTest::mouseClick(Surface(), Qt::LeftButton, Qt::NoModifier, Dp(middle.x, middle.y));
        ASSERT_EQ(view->Selection().Primary(), symbol);
        frame->UpdateActionsNow();
        frame->Action(ID_EDIT_DELETE)->trigger();
        ASSERT_EQ(view->Selection().Primary(), nullptr);
    }
}
