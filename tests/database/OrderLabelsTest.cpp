// A mail-order shop's parcel labels from its orders file, as a new user
// makes them in the designer's real frame: the file linked with Database >
// Connect, the fields placed through the panes, the sign saved and opened
// again, and the labels printed with Print All from the print station, to
// the tests' own CUPS scheduler with CUPS's sample ZPL label printer or to
// a PDF, read back. An SSCC that breaks its application identifier's rule
// and a file saved in another character set are named before anything
// prints; the file put right, the labels print right.
#include "AppContext.h"
#include "Barcode.h"
#include "Code128.h"
#include "ConnectionPropertiesDlg.h"
#include "ConnectionWizard.h"
#include "ControlById.h"
#include "CupsServer.h"
#include "DataCtrl.h"
#include "DataView.h"
#include "DatabaseLink.h"
#include "DesignView.h"
#include "DesignerTest.h"
#include "DialogAnswer.h"
#include "ElementList.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "Paper.h"
#include "PdfSupport.h"
#include "PickSymbology.h"
#include "PrintBatchDlg.h"
#include "PrintCommands.h"
#include "PrintSetupDlg.h"
#include "PrintStation.h"
#include "Printer.h"
#include "ScopedEnv.h"
#include "SelectBarcodeTypeDlg.h"
#include "SignData.h"
#include "SymbolRead.h"
#include "TestSupport.h"
#include "Text.h"
#include "UccEanDataDlg.h"
#include "WizardSteps.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>

#include <shapefil.h>

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The same orders with Polish and Czech names, as a UTF-8 file and as the
// Windows-1250 one many Polish and Czech tools still write.
const QString kOrderNames[] = {QStringLiteral(u"\u0141ukasz W\u0119\u017Cyk"),
                               QStringLiteral(u"Anna Nowak"),
                               QStringLiteral(u"Ji\u0159\u00ED Dvo\u0159\u00E1k")};
const QString kStreets[] = {QStringLiteral(u"ul. \u015Awi\u0119tokrzyska 12"),
                            QStringLiteral(u"ul. Polna 5"),
                            QStringLiteral(u"N\u00E1m\u011Bst\u00ED M\u00EDru 3")};
QByteArray OrdersInUtf8()
{
    QString text = QStringLiteral("Order,Name,Street\r\n");
    for (int i = 0; i < 3; ++i)
        text += QStringLiteral("%1,%2,%3\r\n").arg(1001 + i).arg(kOrderNames[i], kStreets[i]);
    return text.toUtf8();
}
const QByteArray kOrdersIn1250 = "Order,Name,Street\r\n"
                                 "1001,\xA3ukasz W\xEA\xBFyk,ul. \x8Cwi\xEAtokrzyska 12\r\n"
                                 "1002,Anna Nowak,ul. Polna 5\r\n"
                                 "1003,Ji\xF8\xED Dvo\xF8\xE1k,N\xE1m\xECst\xED M\xEDru 3\r\n";

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The user's language as the system gives it to the program: LANG (none
// when not given) with LC_ALL and LC_CTYPE unset, and the locale the program
// takes from it; all put back as they were afterwards.
class CUserLanguage
{
public:
    CUserLanguage(const char* lang, const QLocale& locale)
        : m_lang("LANG"), m_all("LC_ALL"), m_ctype("LC_CTYPE")
    {
        if (lang)
            m_lang.Set(lang);
        else
            qunsetenv("LANG");
        qunsetenv("LC_ALL");
        qunsetenv("LC_CTYPE");
        m_locale.emplace(locale);
    }

private:
    CScopedEnv m_lang;
    CScopedEnv m_all;
    CScopedEnv m_ctype;
    std::optional<CScopedLocale> m_locale;
};

class OrderLabelsTest : public CDesignerFixture
{
protected:
    OrderLabelsTest() { EXPECT_TRUE(WriteLabelStockLibrary(home)); }
    ~OrderLabelsTest() override { FrameHooks().chooseFile = nullptr; }

    bool Start()
    {
        if (!StartDesigner(QSize(1200, 860)))
            return false;
        view->FullSize();
        ThePaper().SelectStock(QStringLiteral("Labels 3x8"));
        return true;
    }

    // Database > Connect to a text file as a user links it; the character
    // set the text page proposed.
    QString Connect(const QString& path)
    {
        const QString proposed = ConnectTextFile(frame, path);
        FrameHooks().chooseFile = nullptr;
        EXPECT_EQ(TheDatabaseLink().GetLinkKind(), 0) << messages.LastText().toStdString();
        return proposed;
    }

    // A text drawn with its tool at a point of the label, fed by a field
    // chosen in its pane.
    CText* PlaceField(int x, int y, const QString& field)
    {
        frame->UpdateActionsNow();
        frame->Action(ID_TOOL_TEXT)->trigger();
        QTest::mouseClick(Surface(), Qt::LeftButton, Qt::NoModifier, Dp(x, y));
        auto* text = dynamic_cast<CText*>(view->Selection().Primary());
        if (!text)
            return nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame->ShownElement() == text; }, 10000));
        Choose(Control<QComboBox>(Pane(), 1000), QStringLiteral("Database"));
        Choose(Control<QComboBox>(Pane(), 1001), field);
        return text->m_sourceName == field ? text : nullptr;
    }

    // A GS1-128 drawn with the barcode tool; its GS1 data, made as the
    // symbol is placed, is an SSCC taken from the element of that name.
    CUccEan128* PlaceSscc(int x, int y, const QString& element)
    {
        CAnswer<CSelectBarcodeTypeDlg> type(
            [](CSelectBarcodeTypeDlg* dlg) { PickSymbology(dlg, SYM_GS1_128); });
        CAnswer<CUccEanDataDlg> data([&](CUccEanDataDlg* dlg) {
            dlg->AddEntry(0);
            Choose(dlg->TypeCombo(), QStringLiteral("Another Element"));
            Choose(dlg->NameCombo(), element);
            dlg->accept();
        });
        frame->UpdateActionsNow();
        frame->Action(ID_TOOL_BARCODE)->trigger();
        QTest::mouseClick(Surface(), Qt::LeftButton, Qt::NoModifier, Dp(x, y));
        EXPECT_TRUE(type.Answered());
        EXPECT_TRUE(data.Answered());
        return dynamic_cast<CUccEan128*>(view->Selection().Primary());
    }

    // File > Save As, File > New and File > Open of the saved sign.
    void SaveAndOpenAgain(const QString& path)
    {
        FrameHooks().chooseFile = [path](QWidget*, const CFileChoice&) { return path; };
        for (const int id : {ID_FILE_SAVE_AS, ID_FILE_NEW, ID_FILE_OPEN}) {
            frame->UpdateActionsNow();
            frame->Action(id)->trigger();
        }
        FrameHooks().chooseFile = nullptr;
        ASSERT_EQ(frame->Document().GetPathName(), path);
        ASSERT_TRUE(TheDatabaseLink().IsConnected()) << messages.LastText().toStdString();
    }

    // File > Print Setup: the printer chosen by its name, on A4.
    void ChoosePrinter(const QString& name)
    {
        CAnswer<CPrintSetupDlg> setup([&](CPrintSetupDlg* dialog) {
            auto* printers = Control<QComboBox>(dialog, CPrintSetupDlg::IDC_PRINTER);
            printers->setCurrentIndex(printers->findText(name));
            auto* sizes = Control<QComboBox>(dialog, CPrintSetupDlg::IDC_PAPER_SIZE);
            sizes->setCurrentIndex(sizes->findText(QStringLiteral("A4")));
            dialog->accept();
        });
        frame->UpdateActionsNow();
        frame->Action(ID_FILE_PRINT_SETUP)->trigger();
        ASSERT_TRUE(setup.Answered());
        ASSERT_EQ(ThePrinter().GetDeviceName(), name);
    }

    // File > Print opens the station (once); Print All runs with the
    // messages answered as queued.
    CPrintBatchDlg* PrintAll()
    {
        CPrintCommands* commands = CPrintCommands::Of(frame);
        frame->UpdateActionsNow();
        if (!commands->IsStationOpen())
            frame->Action(ID_FILE_PRINT)->trigger();
        if (!commands->IsStationOpen())
            return nullptr;
        frame->UpdateActionsNow();
        frame->Action(ID_RECORD_PRINT_ALL)->trigger();
        return commands->BatchDialog();
    }

    // A Polish user's designer, the shop's orders written as UTF-8 and
    // linked through the wizard, which proposes UTF-8; each label names its
    // order's customer.
    void StartOnPolishOrders(const QString& csv)
    {
        ASSERT_NO_FATAL_FAILURE(WriteFile(csv, OrdersInUtf8()));
        ASSERT_TRUE(Start());
        // The user's language, as the program takes it from the system.
        m_language.emplace(QLocale(QLocale::Polish, QLocale::Poland));
        EXPECT_EQ(Connect(csv), "Unicode (UTF-8)");
        ASSERT_NE(PlaceField(30, 40, QStringLiteral("Name")), nullptr);
    }

    // File > New, then File > Open of a sign, as on another day.
    void OpenAgain(const QString& path)
    {
        FrameHooks().chooseFile = [path](QWidget*, const CFileChoice&) { return path; };
        for (const int id : {ID_FILE_NEW, ID_FILE_OPEN}) {
            frame->UpdateActionsNow();
            frame->Action(id)->trigger();
        }
        FrameHooks().chooseFile = nullptr;
        ASSERT_EQ(frame->Document().GetPathName(), path);
        ASSERT_TRUE(TheDatabaseLink().IsConnected()) << messages.LastText().toStdString();
    }

    // File > Print to a PDF of that name, Print All with "Print n signs ?"
    // answered Yes and the messages after it answered as given, and back
    // from the station; the PDF.
    QString PrintAllToPdf(const QString& name, std::initializer_list<int> answers = {})
    {
        const QString pdf = home.FilePath(name);
        FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
        CPrintCommands* commands = nullptr;
        CPrintBatchDlg* batch = nullptr;
        EXPECT_NO_FATAL_FAILURE(OpenStationToFile(frame, commands, batch));
        FrameHooks().chooseFile = nullptr;
        messages.Clear();
        messages.QueueAnswer(IDYES);
        for (const int answer : answers)
            messages.QueueAnswer(answer);
        frame->UpdateActionsNow();
        frame->Action(ID_RECORD_PRINT_ALL)->trigger();
        EXPECT_NO_FATAL_FAILURE(EjectAndLeaveStation(commands, batch));
        return pdf;
    }

    // Database > Properties: the character set shown, then the one named
    // chosen and OK pressed (none: Cancel).
    QString ChooseInProperties(const QString& characterSet)
    {
        QString shown;
        CAnswer<CConnectionPropertiesDlg> properties([&](CConnectionPropertiesDlg* dialog) {
            auto* type = Control<QComboBox>(dialog, CConnectionPropertiesDlg::IDC_FILE_TYPE);
            shown = type->currentText();
            if (characterSet.isEmpty()) {
                dialog->reject();
                return;
            }
            EXPECT_TRUE(type->isEnabled());
            const int index = type->findText(characterSet);
            if (index < 0) {
                ADD_FAILURE() << "no " << characterSet.toStdString() << " offered";
                dialog->reject();
                return;
            }
            type->setCurrentIndex(index);
            QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
        });
        frame->UpdateActionsNow();
        frame->Action(ID_DATABASE_PROPERTIES)->trigger();
        EXPECT_TRUE(properties.Answered());
        return shown;
    }

    QStringList Said() const
    {
        QStringList texts;
        for (const CMessageResponder::Message& m : messages.Messages())
            texts << m.text;
        return texts;
    }

    std::optional<CScopedLocale> m_language;
    std::optional<CUserLanguage> m_userLanguage;
};

// The orders as the shop system exports them, one SSCC an order; the
// second lacks its check digit and the third has a wrong one.
const char kOrders[] = "Order,Name,SSCC\r\n"
                       "1001,Anna Nowak,059012340000010016\r\n"
                       "1002,Jan Kowalski,05901234000001002\r\n"
                       "1003,Ewa Zielinska,059012340000010041\r\n"
                       "1004,Piotr Wojcik,059012340000010054\r\n";
const char kOrdersPutRight[] = "Order,Name,SSCC\r\n"
                               "1001,Anna Nowak,059012340000010016\r\n"
                               "1002,Jan Kowalski,059012340000010023\r\n"
                               "1003,Ewa Zielinska,059012340000010047\r\n"
                               "1004,Piotr Wojcik,059012340000010054\r\n";

// The GS1-128 of each label on a page of the label printer's raster, as a
// scanner reads it.
QStringList ScannedLabels(const QImage& page, const CBarcode& symbol, int labels, int dpi)
{
    const CPaperStock* stock = ThePaper().Current();
    QStringList read;
    for (int i = 0; i < labels; ++i) {
        CRect around = symbol.m_barRect;
        around.InflateRect(50, 50, 50, 50);
        around.OffsetRect(stock->LabelOrigin(i, false).x, stock->LabelOrigin(i, false).y);
        read << ReadSymbolIn(page, around, dpi);
    }
    return read;
}

} // namespace

// An SSCC from the orders file that lacks its check digit and one whose
// check digit is wrong: Print All names both, with the line people read and
// why (and the one whose odd length makes it wider than the label), before
// anything reaches the label printer; stopped there, nothing
// prints. The file put right, the next Print All says nothing more and
// every label carries its SSCC as a scanner reads it.
TEST_F(OrderLabelsTest, AnSsccThatBreaksItsRuleIsNamedBeforeAnythingPrints)
{
    CCupsServer cups({{QStringLiteral("Label-203"), {}, false, CCupsServer::LabelPrinterPpd(203)}});
    ASSERT_TRUE(cups.Installed()) << "CUPS is not installed (scripts/install-deps installs it)";
    ASSERT_TRUE(cups.Started()) << cups.Error().toStdString();
    QTemporaryDir shop;
    const QString csv = shop.filePath("orders.csv");
    ASSERT_NO_FATAL_FAILURE(WriteFile(csv, kOrders));
    ASSERT_TRUE(Start());
    Connect(csv);
    ASSERT_TRUE(TheDatabaseLink().IsConnected());
    CText* sscc = PlaceField(40, 40, QStringLiteral("SSCC"));
    ASSERT_NE(sscc, nullptr);
    ASSERT_NE(PlaceSscc(40, 150, sscc->m_name), nullptr);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(shop.filePath("parcels.sgn")));
    ASSERT_NO_FATAL_FAILURE(ChoosePrinter(QStringLiteral("Label-203")));
    auto* symbol = dynamic_cast<CUccEan128*>(TheElementList().GetAt(1));
    ASSERT_NE(symbol, nullptr);

    // "Print 4 signs ?" Yes; the word on the SSCCs, No.
    messages.Clear();
    messages.QueueAnswer(IDYES);
    messages.QueueAnswer(IDNO);
    CPrintBatchDlg* batch = PrintAll();
    ASSERT_NE(batch, nullptr);
    ASSERT_EQ(messages.Count(), 2) << Said().join("\n---\n").toStdString();
    EXPECT_EQ(messages.Messages()[0].text, "Print 4 signs ?");
    const QString word = messages.LastText();
    EXPECT_EQ(word.toStdString(),
              "2 of the 4 records have barcodes whose GS1 data breaks the rule of its "
              "application identifier; a reader would reject their labels:\n"
              "Record 2, \"(00)05901234000001002\": (00) SSCC has 17 digits, and takes 18 "
              "numeric digits.\n"
              "Record 3, \"(00)059012340000010041\": (00) SSCC has the check digit 1, where its "
              "digits give 7.\n\n"
              "1 of the 4 records has a barcode or text that reaches past the edge of the "
              "63.5 x 33.9 mm label; its sign would print it cut off:\n"
              "Record 2, \"" +
                  symbol->m_name.toStdString() +
                  "\" (\"(00)05901234000001002\"): its bars reach "
                  "3.2 mm past the right edge, and no reader could scan what is left.\n\n"
                  "Print anyway?");
    EXPECT_EQ(ThePrinter().m_labelPosition, 0);
    EXPECT_FALSE(ThePrinter().m_jobOpen);
    EXPECT_TRUE(cups.Jobs("Label-203").isEmpty());

    // The file put right, Print All again: the file read again is told,
    // and the labels print without another word.
    ASSERT_NO_FATAL_FAILURE(WriteFile(csv, kOrdersPutRight));
    messages.Clear();
    messages.SetDefaultAnswer(IDYES);
    ASSERT_NE(PrintAll(), nullptr);
    const QStringList said = Said();
    ASSERT_EQ(said.size(), 2) << said.join("\n---\n").toStdString();
    EXPECT_TRUE(said[0].startsWith("orders.csv has changed since it was read"))
        << said[0].toStdString();
    EXPECT_EQ(said[1], "Print 4 signs ?");
    EXPECT_EQ(ThePrinter().m_labelPosition, 4);
    messages.SetDefaultAnswer(0);
    ASSERT_NO_FATAL_FAILURE(EjectAndLeaveStation(CPrintCommands::Of(frame), batch));
    ASSERT_TRUE(cups.WaitForJobs("Label-203")) << cups.Error().toStdString();
    const QList<CCupsServer::RasterPage> pages = CCupsServer::ReadRaster(cups.Output("Label-203"));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(ScannedLabels(pages[0].image, *symbol, 4, pages[0].dpiX),
              QStringList({"00059012340000010016", "00059012340000010023", "00059012340000010047",
                           "00059012340000010054"}));
}

// One parcel label typed in the data-entry pane: Print names an SSCC typed
// without its check digit, and No prints nothing; typed whole, it prints
// without a word.
TEST_F(OrderLabelsTest, TheDataEntryPanesPrintNamesATypedSsccThatBreaksItsRule)
{
    ASSERT_TRUE(Start());
    frame->UpdateActionsNow();
    frame->Action(ID_TOOL_TEXT)->trigger();
    QTest::mouseClick(Surface(), Qt::LeftButton, Qt::NoModifier, Dp(40, 40));
    auto* typed = dynamic_cast<CText*>(view->Selection().Primary());
    ASSERT_NE(typed, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->ShownElement() == typed; }, 10000));
    Choose(Control<QComboBox>(Pane(), 1000), QStringLiteral("Keyboard"));
    ASSERT_EQ(typed->m_dataSource, SOURCE_KEYBOARD);
    ASSERT_NE(PlaceSscc(40, 150, typed->m_name), nullptr);

    const QString pdf = home.FilePath("parcel.pdf");
    FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
    CPrintCommands* commands = nullptr;
    CPrintBatchDlg* batch = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenStationToFile(frame, commands, batch));
    auto* row = Control<QLineEdit>(commands->DataView()->Panel(), 2000);
    ASSERT_NE(row, nullptr);
    const auto printTyped = [&](const char* sscc) {
        row->setFocus();
        row->selectAll();
        QTest::keyClicks(row, QString::fromLatin1(sscc));
        Control<QPushButton>(batch, CPrintBatchDlg::IDC_PRINT)->click();
    };

    messages.Clear();
    messages.QueueAnswer(IDNO);
    printTyped("05901234000001002");
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.LastText().toStdString(),
              "A barcode of the sign holds GS1 data that breaks the rule of its application "
              "identifier; a reader would reject the label:\n"
              "\"(00)05901234000001002\": (00) SSCC has 17 digits, and takes 18 numeric "
              "digits.\n\nPrint anyway?");
    EXPECT_EQ(ThePrinter().m_labelPosition, 0);
    EXPECT_FALSE(ThePrinter().m_jobOpen);

    messages.Clear();
    printTyped("059012340000010023");
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    EXPECT_EQ(ThePrinter().m_labelPosition, 1);
    ASSERT_NO_FATAL_FAILURE(EjectAndLeaveStation(commands, batch));
    EXPECT_TRUE(PdfText(pdf).contains("(00)059012340000010023")) << PdfText(pdf).toStdString();
}

// A GS1-128 whose fixed SSCC lacks its check digit: the GS1 data dialog
// shows it as it is typed, and File > Print names it before the label
// prints; Yes prints it as it is.
TEST_F(OrderLabelsTest, APrintOfAFixedSsccThatBreaksItsRuleNamesItFirst)
{
    ASSERT_TRUE(Start());
    QString shown;
    CAnswer<CSelectBarcodeTypeDlg> type(
        [](CSelectBarcodeTypeDlg* dlg) { PickSymbology(dlg, SYM_GS1_128); });
    CAnswer<CUccEanDataDlg> data([&](CUccEanDataDlg* dlg) {
        dlg->AddEntry(0);
        dlg->SampleEdit()->selectAll();
        QTest::keyClicks(dlg->SampleEdit(), QStringLiteral("05901234000001002"));
        shown = dlg->FaultLabel()->text();
        dlg->accept();
    });
    frame->UpdateActionsNow();
    frame->Action(ID_TOOL_BARCODE)->trigger();
    QTest::mouseClick(Surface(), Qt::LeftButton, Qt::NoModifier, Dp(40, 150));
    ASSERT_TRUE(data.Answered());
    const QString fault = QStringLiteral("(00) SSCC has 17 digits, and takes 18 numeric digits.");
    EXPECT_EQ(shown, fault);

    const QString pdf = home.FilePath("fixed.pdf");
    FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
    CPrintCommands* commands = nullptr;
    CPrintBatchDlg* batch = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenStationToFile(frame, commands, batch));
    messages.Clear();
    messages.QueueAnswer(IDYES);
    Control<QPushButton>(batch, CPrintBatchDlg::IDC_PRINT)->click();
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().contains("\"(00)05901234000001002\": " + fault))
        << messages.LastText().toStdString();
    EXPECT_EQ(ThePrinter().m_labelPosition, 1);
    ASSERT_NO_FATAL_FAILURE(EjectAndLeaveStation(commands, batch));
    EXPECT_EQ(PdfPageCount(pdf), 1);
}

// A Polish shop's orders linked as UTF-8, then saved over as Windows-1250:
// Print All tells how many records UTF-8 does not read and that Windows
// (ANSI), the Polish user's code page 1250, reads them. Cancel prints
// nothing; Yes reads the file so and every letter prints. Saved as UTF-8
// again, the next Print All proposes UTF-8, and once read so, the one after
// prints without a word.
TEST_F(OrderLabelsTest, AFileInAnotherCharacterSetIsNamedBeforeAnythingPrints)
{
    QTemporaryDir shop;
    const QString csv = shop.filePath("orders.csv");
    ASSERT_NO_FATAL_FAILURE(StartOnPolishOrders(csv));
    ASSERT_NE(PlaceField(30, 120, QStringLiteral("Street")), nullptr);
    ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(shop.filePath("orders.sgn")));
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    ASSERT_NO_FATAL_FAILURE(WriteFile(csv, kOrdersIn1250));

    int run = 0;
    // File > Print, the print bar to a file of its own, and Print All with
    // "Print 3 signs ?" answered Yes and the word on the character set so.
    const auto printAll = [&](int answer) -> QString {
        const QString pdf = home.FilePath(QStringLiteral("orders-%1.pdf").arg(++run));
        FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
        CPrintCommands* commands = nullptr;
        CPrintBatchDlg* batch = nullptr;
        EXPECT_NO_FATAL_FAILURE(OpenStationToFile(frame, commands, batch));
        messages.Clear();
        messages.QueueAnswer(IDYES);
        if (answer != 0)
            messages.QueueAnswer(answer);
        frame->UpdateActionsNow();
        frame->Action(ID_RECORD_PRINT_ALL)->trigger();
        EXPECT_NO_FATAL_FAILURE(EjectAndLeaveStation(commands, batch));
        return pdf;
    };
    const auto expectNamesPrinted = [](const QString& pdf) {
        const QString text = PdfText(pdf);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(text.contains(kOrderNames[i])) << kOrderNames[i].toStdString();
            EXPECT_TRUE(text.contains(kStreets[i])) << kStreets[i].toStdString();
        }
        EXPECT_FALSE(text.contains(QChar(0xFFFD))) << text.toStdString();
    };
    const QString notUtf8 = QStringLiteral(
        u"2 of the 3 records of orders.csv hold bytes that do not read in Unicode (UTF-8), the "
        u"character set the file is read in: they would print replacement marks in place of "
        u"letters. In Windows (ANSI), code page 1250 (Central European), they read: "
        u"\"\u0141ukasz W\u0119\u017Cyk\". Database > Properties reads it in another code "
        u"page.\n\n"
        u"Read orders.csv as code page 1250 (Central European)? Yes reads it so from now on, No "
        u"prints it as it is read now, Cancel prints nothing.");

    // Cancel: nothing prints.
    QString pdf = printAll(IDCANCEL);
    ASSERT_EQ(messages.Count(), 2) << Said().join("\n---\n").toStdString();
    EXPECT_EQ(messages.Messages()[0].text, "Print 3 signs ?");
    EXPECT_EQ(messages.LastText().toStdString(), notUtf8.toStdString());
    EXPECT_FALSE(QFile::exists(pdf));

    // Yes: read in code page 1250, kept in the schema file by its number,
    // every letter prints.
    pdf = printAll(IDYES);
    ASSERT_EQ(messages.Count(), 2) << Said().join("\n---\n").toStdString();
    EXPECT_EQ(messages.LastText().toStdString(), notUtf8.toStdString());
    EXPECT_EQ(TheDatabaseLink().m_textFileType, 0);
    EXPECT_TRUE(ReadFile(shop.filePath("SCHEMA.INI")).contains("CharacterSet=1250\r\n"));
    ASSERT_EQ(PdfPageCount(pdf), 1) << messages.LastText().toStdString();
    expectNamesPrinted(pdf);

    // The file saved as UTF-8 again: UTF-8 is proposed, and Yes prints it.
    ASSERT_NO_FATAL_FAILURE(WriteFile(csv, OrdersInUtf8()));
    pdf = printAll(IDYES);
    ASSERT_EQ(messages.Count(), 2) << Said().join("\n---\n").toStdString();
    EXPECT_EQ(messages.LastText().toStdString(),
              QStringLiteral(u"2 of the 3 records of orders.csv are written in UTF-8, but the "
                             u"file is read in Windows (ANSI), code page 1250 (Central "
                             u"European): they would print other letters in place of theirs. "
                             u"They read right in Unicode (UTF-8): "
                             u"\"\u0141ukasz W\u0119\u017Cyk\".\n\n"
                             u"Read orders.csv as Unicode (UTF-8)? Yes reads it so from now on, "
                             u"No prints it as it is read now, Cancel prints nothing.")
                  .toStdString());
    expectNamesPrinted(pdf);

    // Read as it was written: no word.
    pdf = printAll(0);
    EXPECT_EQ(Said(), QStringList{"Print 3 signs ?"});
    expectNamesPrinted(pdf);
}

// The record shown printed with the print bar's Print: the word comes
// before it too. No prints the file as it is read, replacement marks and
// all, and the next Print asks no more; once the file changes, it asks
// again.
TEST_F(OrderLabelsTest, APrintOfARecordAsTheFileIsReadIsAskedOnceForTheFileAsItIs)
{
    QTemporaryDir shop;
    const QString csv = shop.filePath("orders.csv");
    ASSERT_NO_FATAL_FAILURE(StartOnPolishOrders(csv));
    ASSERT_NO_FATAL_FAILURE(WriteFile(csv, kOrdersIn1250));

    const QString pdf = home.FilePath("record.pdf");
    FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
    CPrintCommands* commands = nullptr;
    CPrintBatchDlg* batch = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenStationToFile(frame, commands, batch));
    auto* print = Control<QPushButton>(batch, CPrintBatchDlg::IDC_PRINT);

    messages.Clear();
    messages.QueueAnswer(IDNO);
    print->click();
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().startsWith("2 of the 3 records of orders.csv hold bytes"))
        << messages.LastText().toStdString();
    EXPECT_EQ(ThePrinter().m_labelPosition, 1);
    messages.Clear();
    print->click();
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    EXPECT_EQ(ThePrinter().m_labelPosition, 2);

    // Another order comes in: the file is read again, and asked about again.
    ASSERT_NO_FATAL_FAILURE(
        WriteFile(csv, kOrdersIn1250 + "1004,Zofia Ma\xB3\x65\x63ka,ul. Kr\xF3tka 1\r\n"));
    messages.Clear();
    messages.QueueAnswer(IDOK);
    messages.QueueAnswer(IDCANCEL);
    print->click();
    ASSERT_EQ(messages.Count(), 2) << Said().join("\n---\n").toStdString();
    EXPECT_TRUE(messages.Messages()[0].text.startsWith("orders.csv has changed since it was read"));
    EXPECT_TRUE(messages.LastText().startsWith("3 of the 4 records of orders.csv hold bytes"))
        << messages.LastText().toStdString();
    EXPECT_EQ(ThePrinter().m_labelPosition, 2);
    ASSERT_NO_FATAL_FAILURE(EjectAndLeaveStation(commands, batch));
    // The two labels printed as the file was read.
    const QString text = PdfText(pdf);
    EXPECT_EQ(text.count(QStringLiteral(u"\uFFFDukasz W\uFFFD\uFFFDyk")), 2) << text.toStdString();
}

namespace {

// A German supplier's price list as its Windows tools write it: Windows-1252.
const QString kSupplierNames[] = {QStringLiteral(u"Se\u00F1or Cr\u00E8me"),
                                  QStringLiteral(u"K\u00E4se W\u00FCrfel"),
                                  QStringLiteral(u"Cr\u00E8me br\u00FBl\u00E9e")};
const QByteArray kSupplierIn1252 = "Name,Price\r\n"
                                   "Se\xF1or Cr\xE8me,2.49\r\n"
                                   "K\xE4se W\xFCrfel,3.10\r\n"
                                   "Cr\xE8me br\xFBl\xE9" "e,4.20\r\n";
QByteArray SupplierInUtf8()
{
    QString text = QStringLiteral("Name,Price\r\n");
    const char* prices[] = {"2.49", "3.10", "4.20"};
    for (int i = 0; i < 3; ++i)
        text += kSupplierNames[i] + QStringLiteral(",%1\r\n").arg(QLatin1String(prices[i]));
    return text.toUtf8();
}

// Every name of the list on the labels of a PDF, letter for letter.
void ExpectPrinted(const QString& pdf, const QStringList& names)
{
    const QString text = PdfText(pdf);
    for (const QString& name : names)
        EXPECT_TRUE(text.contains(name)) << name.toStdString() << " in " << text.toStdString();
    EXPECT_FALSE(text.contains(QChar(0xFFFD))) << text.toStdString();
}

QStringList SupplierNames()
{
    return {kSupplierNames[0], kSupplierNames[1], kSupplierNames[2]};
}

} // namespace

// A Polish shop links a German supplier's Windows-1252 price list: the text
// page proposes the shop's own Windows (ANSI) and offers the supplier's code
// page, which is kept by its number. Saved and opened again, the labels
// print every letter, and so they do on a German computer and on one with
// no language set, where Database > Properties shows that code page.
TEST_F(OrderLabelsTest, ASuppliersFileLinkedInItsCodePageReadsTheSameUnderEveryLanguage)
{
    QTemporaryDir shop;
    const QString csv = shop.filePath("prices.csv");
    ASSERT_NO_FATAL_FAILURE(WriteFile(csv, kSupplierIn1252));
    ASSERT_TRUE(Start());
    m_userLanguage.emplace("pl_PL.UTF-8", QLocale(QLocale::Polish, QLocale::Poland));

    QString proposed, note;
    FrameHooks().chooseFile = [csv](QWidget*, const CFileChoice&) { return csv; };
    CAnswer<CConnectionWizard> wizard([&](CConnectionWizard* w) {
        const CWizardSteps steps(w);
        steps.ChooseTextFile();
        ASSERT_EQ(w->currentId(), CConnectionWizard::kTextPage);
        auto* type = steps.On<QComboBox>("id1097");
        proposed = type->currentText();
        const int western = type->findText(QStringLiteral("code page 1252 (Western)"));
        if (western < 0)
            w->reject();
        ASSERT_GE(western, 0) << "the page offers no such code page";
        type->setCurrentIndex(western);
        note = steps.On<QLabel>("idFileTypeNote")->text();
        steps.On<QCheckBox>("id1098")->setChecked(true);
        steps.Press(QWizard::NextButton);
        ASSERT_EQ(w->currentId(), CConnectionWizard::kSortPage);
        steps.Press(QWizard::FinishButton);
    });
    frame->UpdateActionsNow();
    frame->Action(ID_DATABASE_CONNECT)->trigger();
    ASSERT_TRUE(wizard.Answered());
    FrameHooks().chooseFile = nullptr;
    ASSERT_EQ(TheDatabaseLink().GetLinkKind(), 0) << messages.LastText().toStdString();
    EXPECT_EQ(proposed, "Windows (ANSI)");
    EXPECT_EQ(note, "Read in code page 1252 (Western).");
    EXPECT_TRUE(ReadFile(shop.filePath("SCHEMA.INI")).contains("CharacterSet=1252\r\n"));
    ASSERT_NE(PlaceField(30, 40, QStringLiteral("Name")), nullptr);
    const QString sign = shop.filePath("prices.sgn");
    ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(sign));
    ExpectPrinted(PrintAllToPdf("polish.pdf"), SupplierNames());
    EXPECT_EQ(Said(), QStringList{"Print 3 signs ?"});

    const struct
    {
        const char* lang;
        QLocale locale;
        const char* pdf;
    } elsewhere[] = {{"de_DE.UTF-8", QLocale(QLocale::German, QLocale::Germany), "german.pdf"},
                     {nullptr, QLocale::c(), "none.pdf"}};
    for (const auto& language : elsewhere) {
        SCOPED_TRACE(language.pdf);
        m_userLanguage.reset();
        m_userLanguage.emplace(language.lang, language.locale);
        ASSERT_NO_FATAL_FAILURE(OpenAgain(sign));
        EXPECT_EQ(ChooseInProperties(QString()), "code page 1252 (Western)");
        ExpectPrinted(PrintAllToPdf(QString::fromLatin1(language.pdf)), SupplierNames());
        EXPECT_EQ(Said(), QStringList{"Print 3 signs ?"});
    }
}

// The same price list linked as proposed prints Polish letters in place of
// the supplier's; Database > Properties offers the code pages, and the one
// chosen reads the file from then on, after File > Open too.
TEST_F(OrderLabelsTest, ASuppliersFileReadInTheWrongCodePageIsPutRightInTheLinksProperties)
{
    QTemporaryDir shop;
    const QString csv = shop.filePath("prices.csv");
    ASSERT_NO_FATAL_FAILURE(WriteFile(csv, kSupplierIn1252));
    ASSERT_TRUE(Start());
    m_userLanguage.emplace("pl_PL.UTF-8", QLocale(QLocale::Polish, QLocale::Poland));
    EXPECT_EQ(Connect(csv), "Windows (ANSI)");
    ASSERT_NE(PlaceField(30, 40, QStringLiteral("Name")), nullptr);
    EXPECT_TRUE(PdfText(PrintAllToPdf("as-proposed.pdf"))
                    .contains(QStringLiteral(u"Se\u0144or Cr\u010Dme")));

    messages.Clear();
    EXPECT_EQ(ChooseInProperties(QStringLiteral("code page 1252 (Western)")), "Windows (ANSI)");
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    EXPECT_TRUE(ReadFile(shop.filePath("SCHEMA.INI")).contains("CharacterSet=1252\r\n"));
    ExpectPrinted(PrintAllToPdf("chosen.pdf"), SupplierNames());
    const QString sign = shop.filePath("prices.sgn");
    ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(sign));
    ExpectPrinted(PrintAllToPdf("opened.pdf"), SupplierNames());
    EXPECT_EQ(Said(), QStringList{"Print 3 signs ?"});
}

// A German shop's list, linked as UTF-8, comes back as Windows-1252: the
// question before printing names code page 1252, and Yes keeps that code
// page, so that the sign prints the same letters when a Polish colleague
// opens it.
TEST_F(OrderLabelsTest, YesToTheQuestionBeforePrintingHoldsOnEveryComputer)
{
    QTemporaryDir shop;
    const QString csv = shop.filePath("prices.csv");
    ASSERT_NO_FATAL_FAILURE(WriteFile(csv, SupplierInUtf8()));
    ASSERT_TRUE(Start());
    m_userLanguage.emplace("de_DE.UTF-8", QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Connect(csv), "Unicode (UTF-8)");
    ASSERT_NE(PlaceField(30, 40, QStringLiteral("Name")), nullptr);
    const QString sign = shop.filePath("prices.sgn");
    ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(sign));
    ASSERT_NO_FATAL_FAILURE(WriteFile(csv, kSupplierIn1252));

    QString pdf = PrintAllToPdf("german.pdf", {IDYES});
    ASSERT_EQ(messages.Count(), 2) << Said().join("\n---\n").toStdString();
    EXPECT_EQ(messages.LastText().toStdString(),
              QStringLiteral(
                  u"3 of the 3 records of prices.csv hold bytes that do not read in Unicode "
                  u"(UTF-8), the character set the file is read in: they would print replacement "
                  u"marks in place of letters. In Windows (ANSI), code page 1252 (Western), they "
                  u"read: \"Se\u00F1or Cr\u00E8me\". Database > Properties reads it in another "
                  u"code page.\n\n"
                  u"Read prices.csv as code page 1252 (Western)? Yes reads it so from now on, No "
                  u"prints it as it is read now, Cancel prints nothing.")
                  .toStdString());
    EXPECT_TRUE(ReadFile(shop.filePath("SCHEMA.INI")).contains("CharacterSet=1252\r\n"));
    ExpectPrinted(pdf, SupplierNames());
    ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(sign));

    m_userLanguage.reset();
    m_userLanguage.emplace("pl_PL.UTF-8", QLocale(QLocale::Polish, QLocale::Poland));
    ASSERT_NO_FATAL_FAILURE(OpenAgain(sign));
    pdf = PrintAllToPdf("polish.pdf");
    EXPECT_EQ(Said(), QStringList{"Print 3 signs ?"});
    ExpectPrinted(pdf, SupplierNames());
}

// A DOS (852) file in place of the Windows-1250 one the orders were linked
// as: the question counts every record that code page 852 reads otherwise,
// not only the one with a byte Windows-1250 does not hold, and Yes prints
// them all right.
TEST_F(OrderLabelsTest, ADosFileReadAsWindowsIsToldForEveryRecordItReadsOtherwise)
{
    QTemporaryDir shop;
    const QString csv = shop.filePath("orders.csv");
    ASSERT_NO_FATAL_FAILURE(WriteFile(csv, kOrdersIn1250));
    ASSERT_TRUE(Start());
    m_userLanguage.emplace("pl_PL.UTF-8", QLocale(QLocale::Polish, QLocale::Poland));
    EXPECT_EQ(Connect(csv), "Windows (ANSI)");
    ASSERT_NE(PlaceField(30, 40, QStringLiteral("Name")), nullptr);
    ASSERT_NO_FATAL_FAILURE(WriteFile(csv, "Order,Name,Street\r\n"
                                           "1001,\x9Dukasz W\xA9\xBEyk,ul. Polna 5\r\n"
                                           "1002,Ji\xFD\xA1 Dvo\xFD\xA0k,ul. Polna 6\r\n"
                                           "1003,Zofia Ma\x88" "ecka,ul. Polna 7\r\n"
                                           "1004,Ewa K\xA9sik,ul. Polna 8\r\n"));

    const QString pdf = PrintAllToPdf("orders.pdf", {IDYES});
    ASSERT_EQ(messages.Count(), 2) << Said().join("\n---\n").toStdString();
    EXPECT_EQ(messages.Messages()[0].text, "Print 4 signs ?");
    EXPECT_EQ(messages.LastText().toStdString(),
              QStringLiteral(
                  u"4 of the 4 records of orders.csv read in Windows (ANSI), code page 1250 "
                  u"(Central European), the character set the file is read in, otherwise than in "
                  u"DOS (ASCII), code page 852 (Central European): they would print replacement "
                  u"marks or other letters in place of theirs. In DOS (ASCII), code page 852 "
                  u"(Central European), they read: \"\u0141ukasz W\u0119\u017Cyk\". Database > "
                  u"Properties reads it in another code page.\n\n"
                  u"Read orders.csv as code page 852 (Central European)? Yes reads it so from now "
                  u"on, No prints it as it is read now, Cancel prints nothing.")
                  .toStdString());
    EXPECT_TRUE(ReadFile(shop.filePath("SCHEMA.INI")).contains("CharacterSet=852\r\n"));
    ExpectPrinted(pdf, {QStringLiteral(u"\u0141ukasz W\u0119\u017Cyk"),
                        QStringLiteral(u"Ji\u0159\u00ED Dvo\u0159\u00E1k"),
                        QStringLiteral(u"Zofia Ma\u0142ecka"), QStringLiteral(u"Ewa K\u0119sik")});
}

// With no language set the program cannot know which code page the orders
// were written in: the question shows what code page 1252 makes of them,
// claims no more, and says where another is chosen; chosen there, they
// print right.
TEST_F(OrderLabelsTest, WithNoLanguageSetTheQuestionSaysOnlyWhatIsKnown)
{
    QTemporaryDir shop;
    const QString csv = shop.filePath("orders.csv");
    ASSERT_NO_FATAL_FAILURE(WriteFile(csv, OrdersInUtf8()));
    ASSERT_TRUE(Start());
    m_userLanguage.emplace(nullptr, QLocale::c());
    EXPECT_EQ(Connect(csv), "Unicode (UTF-8)");
    ASSERT_NE(PlaceField(30, 40, QStringLiteral("Name")), nullptr);
    ASSERT_NO_FATAL_FAILURE(WriteFile(csv, kOrdersIn1250));

    QString pdf = PrintAllToPdf("cancelled.pdf", {IDCANCEL});
    ASSERT_EQ(messages.Count(), 2) << Said().join("\n---\n").toStdString();
    EXPECT_EQ(messages.LastText().toStdString(),
              QStringLiteral(
                  u"2 of the 3 records of orders.csv hold bytes that do not read in Unicode "
                  u"(UTF-8), the character set the file is read in: they would print replacement "
                  u"marks in place of letters. In Windows (ANSI), code page 1252 (Western), they "
                  u"read: \"\u00A3ukasz W\u00EA\u00BFyk\". No language is set for this computer, "
                  u"so which code page the file was written in is not known. Database > "
                  u"Properties reads it in another code page.\n\n"
                  u"Read orders.csv as code page 1252 (Western)? Yes reads it so from now on, No "
                  u"prints it as it is read now, Cancel prints nothing.")
                  .toStdString());
    EXPECT_FALSE(QFile::exists(pdf));

    EXPECT_EQ(ChooseInProperties(QStringLiteral("code page 1250 (Central European)")),
              "Unicode (UTF-8)");
    pdf = PrintAllToPdf("chosen.pdf");
    EXPECT_EQ(Said(), QStringList{"Print 3 signs ?"});
    ExpectPrinted(pdf, {kOrderNames[0], kOrderNames[1], kOrderNames[2]});
}

// A Polish shop's dBASE table whose header names code page 1250, linked
// through the wizard, saved and opened again, prints its Polish letters.
TEST_F(OrderLabelsTest, ADbaseTableInCodePage1250PrintsItsLetters)
{
    QTemporaryDir shop;
    const QString dbf = shop.filePath("goods.dbf");
    {
        DBFHandle h = DBFCreateEx(QFile::encodeName(dbf).constData(), "LDID/200");
        ASSERT_NE(h, nullptr);
        DBFAddField(h, "NAME", FTString, 30, 0);
        DBFWriteStringAttribute(h, 0, 0, "\xAF\xF3\xB3te jab\xB3ka");
        DBFWriteStringAttribute(h, 1, 0, "\xA3\xF3" "d\x9F");
        DBFClose(h);
    }
    ASSERT_TRUE(Start());
    m_userLanguage.emplace("pl_PL.UTF-8", QLocale(QLocale::Polish, QLocale::Poland));
    FrameHooks().chooseFile = [dbf](QWidget*, const CFileChoice&) { return dbf; };
    CAnswer<CConnectionWizard> wizard([](CConnectionWizard* w) {
        const CWizardSteps steps(w);
        steps.On<QListWidget>("id1089")->setCurrentRow(1);
        steps.Press(QWizard::NextButton);
        QTest::mouseClick(steps.On<QPushButton>("idBrowse"), Qt::LeftButton);
        steps.Press(QWizard::NextButton);
        ASSERT_EQ(w->currentId(), CConnectionWizard::kSortPage);
        steps.Press(QWizard::FinishButton);
    });
    frame->UpdateActionsNow();
    frame->Action(ID_DATABASE_CONNECT)->trigger();
    ASSERT_TRUE(wizard.Answered());
    FrameHooks().chooseFile = nullptr;
    ASSERT_EQ(TheDatabaseLink().GetLinkKind(), 0) << messages.LastText().toStdString();
    ASSERT_NE(PlaceField(30, 40, QStringLiteral("NAME")), nullptr);
    ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(shop.filePath("goods.sgn")));
    const QString pdf = PrintAllToPdf("goods.pdf");
    EXPECT_EQ(Said(), QStringList{"Print 2 signs ?"});
    ExpectPrinted(pdf, {QStringLiteral(u"\u017B\u00F3\u0142te jab\u0142ka"),
                        QStringLiteral(u"\u0141\u00F3d\u017A")});
}
