// The data-entry pane of print time, through the designer's real main
// frame: a row for every typed value in data-entry order, values typed into
// every kind of row reaching the sign, values refused by the elements' data
// rules with their messages, and Print All over a price list of fifty
// records printed to a PDF that is read back label by label.
#include "AppContext.h"
#include "Barcode.h"
#include "DataCtrl.h"
#include "DataSourceMap.h"
#include "DataView.h"
#include "DatabaseLink.h"
#include "DateTime.h"
#include "DesignerTest.h"
#include "DialogAnswer.h"
#include "EditTextDlg.h"
#include "ElementList.h"
#include "Image.h"
#include "ImageSelect.h"
#include "IncNumber.h"
#include "LabelStock.h"
#include "MacroScript.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "OptionList.h"
#include "PaneParts.h"
#include "Paper.h"
#include "PdfSupport.h"
#include "PriceCalculation.h"
#include "PriceField.h"
#include "PriceFormatList.h"
#include "PrintBatchDlg.h"
#include "PrintCommands.h"
#include "Printer.h"
#include "ScriptStore.h"
#include "ScopedEnv.h"
#include "SignApp.h"
#include "SignData.h"
#include "Symbol.h"
#include "TestSupport.h"
#include "Text.h"
#include "VariableList.h"
#include "ui/ProgressDlg.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

template <class W> W* Control(QWidget* parent, int id)
{
    return parent ? parent->findChild<W*>(QStringLiteral("id%1").arg(id)) : nullptr;
}

class DataEntryPaneTest : public CDesignerFixture
{
protected:
    DataEntryPaneTest() { WriteLabelStockLibrary(home); }
    ~DataEntryPaneTest() override
    {
        FrameHooks().chooseFile = nullptr;
        CImageSelect::s_choose = nullptr;
    }

    bool Start()
    {
        if (!StartDesigner(QSize(1200, 860)))
            return false;
        // The user's window is the active one: the rows take the focus.
        frame->activateWindow();
        if (!QTest::qWaitForWindowActive(frame))
            return false;
        ThePaper().SelectStock(QStringLiteral("Labels 3x8"));
        FrameHooks().chooseFile = [this](QWidget*, const CFileChoice&) { return pdf; };
        return true;
    }

    CText* Text(const QString& name, int kind, const QString& source, int y, int index = 0)
    {
        auto* text = static_cast<CText*>(TheElementList().CreateElement("CText"));
        text->BeginCreate(nullptr, 20, y);
        text->m_name = name;
        text->m_prompt = name + QStringLiteral(":");
        text->m_maxLines = 1;
        text->m_dataEntryIndex = index;
        text->m_useSampleData = 0;
        text->SetDataSource(kind, source);
        return text;
    }
    template <class V> V* Variable(const QString& name, int index)
    {
        auto* variable = new V;
        variable->m_name = name;
        variable->m_dataEntryIndex = index;
        TheVariableList().AddVariable(variable);
        return variable;
    }

    // Print from the frame: the print station and its data-entry pane.
    CDataView* OpenStation()
    {
        frame->UpdateActionsNow();
        EXPECT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
        CPrintCommands* commands = CPrintCommands::Of(frame);
        if (!commands || !commands->IsStationOpen())
            return nullptr;
        auto* view = commands->DataView();
        EXPECT_EQ(frame->DataView(), view);
        return view;
    }
    CPrintBatchDlg* Batch() const { return CPrintCommands::Of(frame)->BatchDialog(); }
    // The print bar prints to the file pdf from now on.
    void PrintToFile()
    {
        auto* destination = Control<QComboBox>(Batch(), CPrintBatchDlg::IDC_DESTINATION);
        ASSERT_NE(destination, nullptr);
        destination->setCurrentIndex(1);
        ASSERT_EQ(Batch()->Destination(), 1);
    }
    void PressPrint(int count = 1)
    {
        auto* batch = Control<QSpinBox>(Batch(), CPrintBatchDlg::IDC_BATCH);
        ASSERT_NE(batch, nullptr);
        batch->setValue(count);
        Control<QPushButton>(Batch(), CPrintBatchDlg::IDC_PRINT)->click();
    }
    // Return: ejects a partly printed sheet, then leaves the station.
    void Leave()
    {
        auto* back = Control<QPushButton>(Batch(), CPrintBatchDlg::IDC_RETURN);
        back->click();
        if (CPrintCommands::Of(frame)->IsStationOpen())
            back->click();
        EXPECT_FALSE(CPrintCommands::Of(frame)->IsStationOpen());
    }

    static void Type(QWidget* edit, const QString& text)
    {
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            line->selectAll();
        QTest::keyClicks(edit, text);
    }

    QString pdf = home.FilePath("labels.pdf");
};

// A row whose prompt is empty is labelled with the name of what it feeds,
// an option list's as an element's; a prompt of blanks counts as empty.
TEST_F(DataEntryPaneTest, ARowWithoutAPromptIsLabelledWithItsName)
{
    ASSERT_TRUE(Start());
    auto* size = Variable<COptionList>("Size", 2);
    size->m_options = QStringList{"Small", "Large"};
    CText* caption = Text("Caption", SOURCE_KEYBOARD, QString(), 20, 1);
    caption->m_prompt = "  ";
    Text("SizeText", SOURCE_OPTION_LIST, "Size", 100);
    CDataView* view = OpenStation();
    ASSERT_NE(view, nullptr);
    CDataCtrl* panel = view->Panel();
    ASSERT_EQ(panel->RowCount(), 2);
    EXPECT_EQ(Control<QLabel>(panel, 1000)->text(), "Caption");
    EXPECT_EQ(Control<QLabel>(panel, 1001)->text(), "Size");
}

// Every kind of row in data-entry order, and a value typed or chosen in
// each reaching the element or variable it feeds and what that feeds.
TEST_F(DataEntryPaneTest, EveryKindOfPromptTakesItsValue)
{
    ASSERT_TRUE(Start());
    // An option list listed first with the index of the first element: the
    // element rows come before the variable rows, and the sort keeps it so.
    auto* size = Variable<COptionList>("Size", 2);
    size->m_prompt = "Size?";
    size->m_options = QStringList{"Small", "Large"};
    Variable<COptionList>("Unused", 0)->m_options = QStringList{"x"};
    auto* count = Variable<CIncNumber>("Count", 7);
    count->m_startSource = SOURCE_KEYBOARD;
    count->m_startName = "start";
    count->m_startPrompt = "Start at";
    count->m_limitSource = SOURCE_KEYBOARD;
    count->m_limitName = "limit";
    count->m_limitPrompt = "Stop at";
    auto* sale = Variable<CPriceCalculation>("Sale", 8);
    sale->m_type = CPriceCalculation::CALC_DISCOUNTED_PRICE;
    sale->m_inputs[0].sourceKind = SOURCE_KEYBOARD;
    sale->m_inputs[0].sourceName = "source0";
    sale->m_inputs[0].prompt = "Price";
    sale->m_inputs[1].data = "20";
    auto* when = Variable<CDateTime>("When", 9);
    when->m_format = "%Y-%m-%d";
    when->m_allowAdditional = TRUE;
    when->m_additionalSource = CDateTime::ADDITIONAL_KEYBOARD;
    when->m_prompt = "Days ahead";

    CText* second = Text("Second", SOURCE_KEYBOARD, QString(), 20, 5);
    CText* first = Text("First", SOURCE_KEYBOARD, QString(), 60, 2);
    CText* sizeText = Text("SizeText", SOURCE_OPTION_LIST, "Size", 100);
    CText* countText = Text("CountText", SOURCE_INCREMENTING, "Count", 140);
    CText* saleText = Text("SaleText", SOURCE_PRICE_CALC, "Sale", 180);
    Text("WhenText", SOURCE_DATE_TIME, "When", 220);
    auto* mark = static_cast<CSymbol*>(TheElementList().CreateElement("CSymbol"));
    mark->BeginCreate(nullptr, 400, 20);
    mark->m_name = "Mark";
    mark->m_prompt = "Mark";
    mark->m_dataEntryIndex = 10;
    mark->SetDataSource(SOURCE_KEYBOARD, QString());
    auto* photo = static_cast<CImage*>(TheElementList().CreateElement("CImage"));
    photo->m_name = "Photo";
    photo->m_prompt = "Photo";
    photo->m_dataEntryIndex = 11;
    photo->SetDataSource(SOURCE_KEYBOARD, QString());
    CText* notes = Text("Notes", SOURCE_KEYBOARD, QString(), 260, 12);
    notes->m_maxLines = -1;
    notes->m_prompt = "Notes\nfor the label";

    CDataView* view = OpenStation();
    ASSERT_NE(view, nullptr);
    CDataCtrl* panel = view->Panel();
    const QStringList prompts{
        "First:", "Size?",      "Second:", "Start at", "Stop at",
        "Price",  "Days ahead", "Mark",    "Photo",    "Notes\nfor the label"};
    ASSERT_EQ(panel->RowCount(), prompts.size());
    for (int i = 0; i < panel->RowCount(); ++i) {
        auto* label = Control<QLabel>(panel, 1000 + i);
        ASSERT_NE(label, nullptr) << i;
        EXPECT_EQ(label->text(), prompts[i]) << i;
    }
    // The two rows of the counter both take its one index.
    EXPECT_EQ(panel->Row(3).owner, count);
    EXPECT_EQ(panel->Row(4).owner, count);
    EXPECT_EQ(panel->Row(3).partName, "start");
    EXPECT_EQ(panel->Row(4).partName, "limit");
    // The controls of each kind: combo boxes for the option list and the
    // symbol, Select and Clear for the picture, a many-line edit with its
    // ">" button for the text of many lines.
    EXPECT_NE(Control<QComboBox>(panel, 5001), nullptr);
    EXPECT_EQ(Control<QLineEdit>(panel, 2001), nullptr);
    EXPECT_NE(Control<QComboBox>(panel, 5007), nullptr);
    EXPECT_NE(Control<QPushButton>(panel, 3008), nullptr);
    EXPECT_NE(Control<QPushButton>(panel, 4008), nullptr);
    EXPECT_FALSE(Control<QLineEdit>(panel, 2008)->isEnabled());
    EXPECT_NE(Control<QPlainTextEdit>(panel, 2009), nullptr);
    EXPECT_NE(Control<QPushButton>(panel, 6009), nullptr);
    // The first row has the focus.
    EXPECT_TRUE(Control<QLineEdit>(panel, 2000)->hasFocus());

    Type(Control<QLineEdit>(panel, 2000), "Hello");
    EXPECT_EQ(first->GetText(), "Hello");
    Type(Control<QLineEdit>(panel, 2002), "World");
    EXPECT_EQ(second->GetText(), "World");
    Control<QComboBox>(panel, 5001)->setCurrentIndex(1);
    EXPECT_EQ(sizeText->GetText(), "Large");
    Type(Control<QLineEdit>(panel, 2003), "5");
    EXPECT_EQ(count->m_startValue, "5");
    EXPECT_EQ(countText->GetText(), "5");
    Type(Control<QLineEdit>(panel, 2004), "9");
    EXPECT_EQ(count->m_limitValue, "9");
    Type(Control<QLineEdit>(panel, 2005), "10.00");
    EXPECT_EQ(sale->m_inputs[0].data, "10.00");
    EXPECT_EQ(sale->GetValue(), "8.00");
    EXPECT_EQ(saleText->GetText(), "8.00");
    Type(Control<QLineEdit>(panel, 2006), "3");
    EXPECT_EQ(when->m_additionalDays, 3);
    auto* symbols = Control<QComboBox>(panel, 5007);
    symbols->setCurrentIndex(symbols->findText("A"));
    EXPECT_EQ(mark->GetText(), "A");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = home.FilePath("photo.png");
    ASSERT_TRUE(picture.save(path));
    CImageSelect::s_choose = [path](QWidget*, bool) { return path; };
    Control<QPushButton>(panel, 3008)->click();
    EXPECT_EQ(photo->GetText(), path);
    EXPECT_EQ(Control<QLineEdit>(panel, 2008)->text(), path);
    Control<QPushButton>(panel, 4008)->click();
    EXPECT_EQ(photo->GetText(), "");
    auto* many = Control<QPlainTextEdit>(panel, 2009);
    many->setFocus();
    QTest::keyClicks(many, "one");
    QTest::keyClick(many, Qt::Key_Return);
    QTest::keyClicks(many, "two");
    EXPECT_EQ(notes->GetText(), "one\ntwo");
    // ">" edits the text in the Edit Text dialog.
    CAnswer<CEditTextDlg> longer([](CEditTextDlg* dlg) {
        EXPECT_EQ(dlg->Field()->toPlainText(), "one\ntwo");
        dlg->Field()->setPlainText("three\nfour");
        dlg->accept();
    });
    Control<QPushButton>(panel, 6009)->click();
    ASSERT_TRUE(longer.Answered());
    EXPECT_EQ(notes->GetText(), "three\nfour");
    EXPECT_EQ(many->toPlainText(), "three\nfour");
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();

    // The sign prints with what was typed.
    PrintToFile();
    PressPrint();
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    EXPECT_EQ(ThePrinter().m_labelPosition, 1);
    // Restart starts data entry afresh: the rows show the sign's values.
    Control<QPushButton>(Batch(), CPrintBatchDlg::IDC_RESTART)->click();
    EXPECT_EQ(Control<QComboBox>(view->Panel(), 5001)->currentIndex(), 0);
    Leave();
    ASSERT_EQ(PdfPageCount(pdf), 1);
    EXPECT_EQ(CellText(pdf, 1, 0).left(15), "WorldHelloLarge");
    // Back in the design, the elements show their design data again.
    EXPECT_EQ(frame->DataView(), nullptr);
}

// A value that the element's rules refuse stops the print with the rule's
// message; nothing is printed and the counter does not move.
// A turned picture the user selects for each sign is turned again for each
// one printed, too often for a window: however large, it shows no progress
// window, when selected nor when printed.
TEST_F(DataEntryPaneTest, APictureOfThePrintDataShowsNoProgressWindow)
{
    ASSERT_TRUE(Start());
    auto* photo = static_cast<CImage*>(TheElementList().CreateElement("CImage"));
    photo->m_name = "Photo";
    photo->m_prompt = "Photo";
    photo->m_angle = 3000;
    photo->SetDataSource(SOURCE_KEYBOARD, QString());
    QImage picture(1200, 1000, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString path = home.FilePath("large.png");
    ASSERT_TRUE(picture.save(path));
    CImageSelect::s_choose = [path](QWidget*, bool) { return path; };
    CShownWatch<CProgressDlg> watch([](CProgressDlg*) {});

    CDataView* view = OpenStation();
    ASSERT_NE(view, nullptr);
    Control<QPushButton>(view->Panel(), 3000)->click();
    ASSERT_EQ(photo->GetText(), path);
    EXPECT_GT(photo->m_bitmap.Width(), 1200) << "the picture is turned";
    PrintToFile();
    PressPrint(2);
    EXPECT_EQ(ThePrinter().m_labelPosition, 2);
    EXPECT_EQ(watch.Count(), 0);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    Leave();
}

// A picture fed by another element while its file's name is typed into
// that element's row: a name no file answers yet is no error at each key
// nor when typing pauses (a box then would take the next key); it is said
// once the field is left, and a name that a file answers shows it.
TEST_F(DataEntryPaneTest, APictureFedByATypedNameWaitsForTheWholeName)
{
    ASSERT_TRUE(Start());
    Text("Code", SOURCE_KEYBOARD, QString(), 20);
    auto* photo = static_cast<CImage*>(TheElementList().CreateElement("CImage"));
    photo->m_name = "Photo";
    photo->SetDataSource(SOURCE_ELEMENT, "Code");
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString path = home.FilePath("photo.png");
    ASSERT_TRUE(picture.save(path));

    CDataView* view = OpenStation();
    ASSERT_NE(view, nullptr);
    auto* edit = Control<QLineEdit>(view->Panel(), 2000);
    ASSERT_NE(edit, nullptr);
    messages.Clear();
    const QString missing = home.FilePath("PLU");
    Type(edit, missing);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    EXPECT_FALSE(photo->m_bitmap.IsAllocated());
    const CDataEntryField& row = view->Panel()->Row(0);
    ASSERT_TRUE(QTest::qWaitFor([&row] { return !row.timer->isActive(); }, 10000));
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    // Typing on after the pause: every key reaches the field.
    edit->end(false);
    QTest::keyClicks(edit, "-7");
    ASSERT_TRUE(QTest::qWaitFor([&row] { return !row.timer->isActive(); }, 10000));
    EXPECT_EQ(edit->text(), missing + "-7");
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    // Left for the next field: now it is said, once.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }));
    QTest::keyClick(edit, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([this] { return messages.Count() > 0; }, 10000));
    EXPECT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.LastText(), "Unable to find file " + missing + "-7");

    messages.Clear();
    edit->clear();
    Type(edit, path);
    EXPECT_TRUE(photo->m_bitmap.IsAllocated());
    EXPECT_EQ(photo->GetText(), path);
    // The pause after typing passes without a word.
    ASSERT_TRUE(QTest::qWaitFor([view] { return !view->Panel()->Row(0).pending; }, 10000));
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    Leave();
}

// A picture fed by a typed text whose sample names no file: opening the
// station says so once, and so does opening it again.
TEST_F(DataEntryPaneTest, OpeningTheStationTellsOnceOfAPictureFileNotFound)
{
    ASSERT_TRUE(Start());
    CText* code = Text("Code", SOURCE_KEYBOARD, QString(), 20);
    code->m_useSampleData = 1;
    ASSERT_EQ(code->GetSampleData(), "Sample Text");
    auto* photo = static_cast<CImage*>(TheElementList().CreateElement("CImage"));
    photo->m_name = "Photo";
    photo->SetDataSource(SOURCE_ELEMENT, "Code");
    TheDataSourceMap().Rebuild();
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        messages.Clear();
        CDataView* view = OpenStation();
        ASSERT_NE(view, nullptr);
        QApplication::processEvents();
        EXPECT_EQ(messages.Count(), 1);
        EXPECT_EQ(messages.LastText(), "Unable to find file Sample Text");
        Leave();
    }
}

// A print changes nothing of the sign saved after it: a QR Code fed by a
// macro script prints the script's result, and once the station is left it
// shows its sample again; the sign saved then is the sign saved before,
// byte for byte, and opened again the QR Code holds its sample as its data.
// A script over a typed text, one without inputs beside a typed text, and
// one without inputs on a sign where nothing is typed; each printed twice.
TEST_F(DataEntryPaneTest, APrintLeavesTheSavedSignAsItWas)
{
    ASSERT_TRUE(Start());
    struct Case
    {
        const char* what;
        const char* script;
        bool typed;
    };
    const Case cases[] = {
        {"over a typed text", "RETURN \"https://example.com/p/\" + CODE$", true},
        {"without inputs", "RETURN \"https://example.com/today\"", true},
        {"without inputs, nothing typed", "RETURN \"https://example.com/today\"", false},
    };
    const QString path = home.FilePath("shelf.sgn");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_NEW));
        ThePaper().SelectStock(QStringLiteral("Labels 3x8"));
        if (c.typed)
            Text("Code", SOURCE_KEYBOARD, QString(), 20);
        TheScriptStore().SetScriptText("LINK", c.script);
        auto* script = new CMacroScript;
        script->m_name = "LINK";
        script->m_scriptName = "LINK";
        script->CompileFromStore();
        TheVariableList().AddVariable(script);
        auto* qr = static_cast<CBarcode*>(TheElementList().CreateElement("CQRCode"));
        ASSERT_NE(qr, nullptr);
        qr->m_origin = CPoint(300, 100);
        qr->SetDataSource(SOURCE_MACRO, "LINK");
        qr->SetSampleData(nullptr, "Sample Text");
        qr->EndDataEntry();
        ASSERT_EQ(qr->GetText(), "Sample Text");
        const QString name = qr->m_name;
        const auto opened = [&name] {
            return dynamic_cast<CBarcode*>(TheElementList().FindByName(name));
        };
        // The station shows the whole sheet of this stock, and keeps that.
        TheSignSettings().sheetPreview = 1;
        ASSERT_TRUE(frame->Document().OnSaveDocument(path));
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray before = saved.readAll();
        saved.close();

        FrameHooks().chooseFile = [&path](QWidget*, const CFileChoice&) { return path; };
        ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_OPEN));
        for (const QString typed : {"4711", "4712"}) {
            SCOPED_TRACE(typed.toStdString());
            CDataView* view = OpenStation();
            ASSERT_TRUE(CPrintCommands::Of(frame)->IsStationOpen());
            if (c.typed) {
                ASSERT_NE(view, nullptr);
                Type(Control<QLineEdit>(view->Panel(), 2000), typed);
            }
            FrameHooks().chooseFile = [this](QWidget*, const CFileChoice&) { return pdf; };
            PrintToFile();
            PressPrint();
            EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
            Leave();
            qr = opened();
            ASSERT_NE(qr, nullptr);
            EXPECT_EQ(qr->GetText(), "Sample Text");
            FrameHooks().chooseFile = [&path](QWidget*, const CFileChoice&) { return path; };
            frame->Document().SetModifiedFlag(true);
            ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_SAVE));
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
            EXPECT_TRUE(saved.readAll() == before);
            saved.close();
            ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_OPEN));
            qr = opened();
            ASSERT_NE(qr, nullptr);
            EXPECT_EQ(qr->GetText(), "Sample Text");
            EXPECT_EQ(qr->GetSampleData(), "Sample Text");
        }
        frame->Document().SetModifiedFlag(false);
    }
}

// Text longer than its label is named before it prints, and printed anyway
// is cut at the label's edge on paper; what the cut hides reaches neither
// the page's text nor the next label's.
TEST_F(DataEntryPaneTest, TextCutAtTheLabelsEdgeStaysOutOfThePagesText)
{
    ASSERT_TRUE(Start());
    Text("Code", SOURCE_KEYBOARD, QString(), 20);
    CDataView* view = OpenStation();
    ASSERT_NE(view, nullptr);
    PrintToFile();
    const QString typed = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    Type(Control<QLineEdit>(view->Panel(), 2000), typed);
    messages.Clear();
    messages.SetDefaultAnswer(IDYES);
    PressPrint(2);
    messages.SetDefaultAnswer(0);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().startsWith(
        "An element of the sign reaches past the edge of the 63.5 x 33.9 mm label and would "
        "print cut off:\n\"Code\" (\"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD...\"): it reaches "))
        << messages.LastText().toStdString();
    EXPECT_TRUE(messages.LastText().endsWith(" mm past the right edge.\n\nPrint anyway?"))
        << messages.LastText().toStdString();
    Leave();
    ASSERT_EQ(PdfPageCount(pdf), 1);
    const QString first = CellText(pdf, 1, 0);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_TRUE(typed.startsWith(first)) << first.toStdString();
    EXPECT_LT(first.size(), typed.size()) << "the label cuts the text";
    EXPECT_EQ(CellText(pdf, 1, 1), first);
    EXPECT_EQ(PdfText(pdf).remove(QRegularExpression("\\s")), first + first);
}

// The station's sign shows what a chosen option and a calculated price make
// of it from the moment the station opens, and again after Restart.
TEST_F(DataEntryPaneTest, TheStationsSignShowsTheVariablesValuesBeforeTheFirstPrint)
{
    ASSERT_TRUE(Start());
    auto* dessert = Variable<COptionList>("Dessert", 1);
    dessert->m_options = QStringList{QStringLiteral("Crème brûlée"), "Tarte"};
    dessert->m_dataValues = dessert->m_options;
    auto* sale = Variable<CPriceCalculation>("Sale", 2);
    sale->m_type = CPriceCalculation::CALC_DISCOUNTED_PRICE;
    sale->m_inputs[0].sourceKind = SOURCE_KEYBOARD;
    sale->m_inputs[0].sourceName = "source0";
    sale->m_inputs[0].prompt = "Price";
    sale->m_inputs[1].data = "20";
    CText* dessertText = Text("DessertText", SOURCE_OPTION_LIST, "Dessert", 20);
    CText* saleText = Text("SaleText", SOURCE_PRICE_CALC, "Sale", 60);

    CDataView* view = OpenStation();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(dessertText->GetText(), QStringLiteral("Crème brûlée"));
    EXPECT_EQ(saleText->GetText(), "0.00");

    PrintToFile();
    // The price was left empty: said before the sign prints, and Yes
    // prints it.
    messages.QueueAnswer(IDYES);
    PressPrint(1);
    Control<QPushButton>(Batch(), CPrintBatchDlg::IDC_RESTART)->click();
    EXPECT_EQ(dessertText->GetText(), QStringLiteral("Crème brûlée"));
    EXPECT_EQ(saleText->GetText(), "0.00");
    ASSERT_EQ(messages.Count(), 1) << messages.LastText().toStdString();
    EXPECT_TRUE(messages.LastText().contains("\"Sale\": the price from \"Price\" is empty."))
        << messages.LastText().toStdString();
    Leave();
    EXPECT_EQ(PdfPageCount(pdf), 1);
}

TEST_F(DataEntryPaneTest, RefusedValuesNameTheElementAndPrintNothing)
{
    ASSERT_TRUE(Start());
    CText* code = Text("Code", SOURCE_KEYBOARD, QString(), 20);
    auto* number = Variable<CIncNumber>("Number", 1);
    Text("NumberText", SOURCE_INCREMENTING, "Number", 100);

    struct Case
    {
        BOOL mustEnter;
        int constraint;
        int limit;
        const char* typed;
        const char* message;
    } cases[] = {
        {TRUE, 0, -1, "", "Data must be supplied for Code."},
        {FALSE, 2, 4, "ABCDEF", "Data for Code is too long ( max = 4 )."},
        {FALSE, 3, 4, "AB", "Data for Code is too short ( min = 4 )."},
        {FALSE, 1, 4, "ABC", "Data for Code is too short ( min = 4 )."},
        {FALSE, 1, 4, "ABCDE", "Data for Code is too long ( max = 4 )."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        code->m_mustEnterData = c.mustEnter;
        code->m_lengthConstraint = c.constraint;
        code->m_lengthLimit = c.limit;
        CDataView* view = OpenStation();
        ASSERT_NE(view, nullptr);
        PrintToFile();
        auto* edit = Control<QLineEdit>(view->Panel(), 2000);
        Type(edit, c.typed);
        if (QString(c.typed).isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        const QString before = number->GetValue();
        messages.Clear();
        PressPrint();
        ASSERT_EQ(messages.Count(), 1);
        EXPECT_EQ(messages.LastText(), c.message);
        EXPECT_EQ(ThePrinter().m_labelPosition, 0);
        EXPECT_FALSE(ThePrinter().m_jobOpen);
        EXPECT_EQ(number->GetValue(), before);
        // The row keeps what was typed, for the user to mend.
        EXPECT_EQ(edit->text(), c.typed);
        Leave();
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

// A weighed article at the counter: a price per kilogram times the weight
// typed into a Keyboard text, on computers of three languages. A weight
// written with a comma or a point prints its price; a text that is no
// number is refused as the row is left, in the user's separator, and the
// print (which leaves the row again: it is not refused twice) names it
// before anything prints; an empty weight is named too. No prints nothing.
TEST_F(DataEntryPaneTest, AWeightACalculationReadsIsTakenOnlyAsANumber)
{
    ASSERT_TRUE(Start());
    CText* weight = Text("Weight", SOURCE_KEYBOARD, QString(), 20);
    auto* total = Variable<CPriceCalculation>("Total", 1);
    total->m_type = CPriceCalculation::CALC_CURRENCY;
    total->m_inputs[0].sourceKind = SOURCE_FIXED;
    total->m_inputs[0].data = "10.00";
    total->m_inputs[1].sourceKind = SOURCE_ELEMENT;
    total->m_inputs[1].sourceName = weight->m_name;
    Text("TotalText", SOURCE_PRICE_CALC, "Total", 100);
    struct Typed
    {
        const char* text;
        const char* price;    // the calculation's, when it prints ("." the user's)
        const char* refusal;  // as the row is left, "%1" the user's example
        const char* question; // before printing
    };
    const Typed amounts[] = {
        {"0,742", "7.42", nullptr, nullptr},
        {"0.742", "7.42", nullptr, nullptr},
        {"abc", nullptr, "\"abc\" is not a number. Type a number for Weight, as %1.",
         "A value the sign reads as a number is no number, or a price is left empty; the sign "
         "would print it blank or as 0:\n\"Total\": \"abc\" from \"Weight\" is not a "
         "number.\n\nPrint anyway?"},
        {"", nullptr, nullptr,
         "A value the sign reads as a number is no number, or a price is left empty; the sign "
         "would print it blank or as 0:\n\"Total\": the number from \"Weight\" is empty."
         "\n\nPrint anyway?"},
    };
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedStates),
          QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::French, QLocale::France)}) {
        const CScopedLocale language(locale);
        for (const Typed& typed : amounts) {
            SCOPED_TRACE(locale.name().toStdString() + " \"" + typed.text + "\"");
            QFile::remove(pdf);
            CDataView* view = OpenStation();
            ASSERT_NE(view, nullptr);
            PrintToFile();
            auto* edit = Control<QLineEdit>(view->Panel(), 2000);
            ASSERT_NE(edit, nullptr);
            messages.Clear();
            Type(edit, QString::fromUtf8(typed.text));
            if (!*typed.text)
                QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClick(edit, Qt::Key_Tab);
            if (typed.refusal) {
                ASSERT_EQ(messages.Count(), 1);
                EXPECT_EQ(messages.LastText(),
                          QString::fromUtf8(typed.refusal).arg(locale.toString(0.742, 'f', 3)));
                // Back in the row, to be typed again.
                QTRY_VERIFY(edit->hasFocus());
                EXPECT_EQ(edit->text(), QString::fromUtf8(typed.text));
            } else {
                EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
                EXPECT_FALSE(edit->hasFocus());
            }
            messages.Clear();
            messages.QueueAnswer(IDNO);
            PressPrint();
            if (typed.question) {
                ASSERT_EQ(messages.Count(), 1) << messages.Messages()[0].text.toStdString();
                EXPECT_EQ(messages.LastText(), QString::fromUtf8(typed.question));
                EXPECT_EQ(ThePrinter().m_labelPosition, 0);
                EXPECT_FALSE(ThePrinter().m_jobOpen);
            } else {
                EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
                EXPECT_EQ(total->GetValue(),
                          QString::fromUtf8(typed.price).replace(u'.', locale.decimalPoint()));
                EXPECT_EQ(ThePrinter().m_labelPosition, 1);
            }
            messages.SetDefaultAnswer(0);
            Leave();
            EXPECT_EQ(QFile::exists(pdf), typed.question == nullptr);
        }
    }
}

// The weight read by a macro script's FVAL, for an in-store code: a text
// that is no number is refused as the row is left, a weight with a comma is
// not; a text the script reads as a text is never refused.
TEST_F(DataEntryPaneTest, AWeightAScriptReadsWithFvalIsTakenOnlyAsANumber)
{
    ASSERT_TRUE(Start());
    const CScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    CText* weight = Text("Weight", SOURCE_KEYBOARD, QString(), 20);
    Text("Note", SOURCE_KEYBOARD, QString(), 60, 1);
    TheScriptStore().SetScriptText("CODE", "RETURN Note$ + STR$(INT(FVAL(Weight$) * FLOAT(1000)))");
    auto* script = new CMacroScript;
    script->m_name = "CODE";
    script->m_scriptName = "CODE";
    script->CompileFromStore();
    TheVariableList().AddVariable(script);
    Text("CodeText", SOURCE_MACRO, "CODE", 100);
    ASSERT_EQ(weight->m_name, QStringLiteral("Weight"));
    CDataView* view = OpenStation();
    ASSERT_NE(view, nullptr);
    const struct
    {
        int row;
        const char* typed;
        bool refused;
    } cases[] = {{0, "abc", true}, {0, "0,75", false}, {1, "abc", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + c.typed);
        auto* edit = Control<QLineEdit>(view->Panel(), 2000 + c.row);
        ASSERT_NE(edit, nullptr);
        messages.Clear();
        Type(edit, QString::fromUtf8(c.typed));
        QTest::keyClick(edit, Qt::Key_Tab);
        if (c.refused) {
            ASSERT_EQ(messages.Count(), 1);
            EXPECT_EQ(messages.LastText(),
                      "\"abc\" is not a number. Type a number for Weight, as 0,742.");
            QTRY_VERIFY(edit->hasFocus());
        } else {
            EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
        }
    }
    EXPECT_EQ(script->GetValue(), QStringLiteral("abc750"));
    Leave();
}

// Three signs with a field that must be typed for each: the first prints,
// the field is emptied after it, and the second is refused by name.
TEST_F(DataEntryPaneTest, MustEnterFieldIsAskedForAgainForEverySign)
{
    ASSERT_TRUE(Start());
    CText* code = Text("Code", SOURCE_KEYBOARD, QString(), 20);
    code->m_mustEnterData = TRUE;
    auto* number = Variable<CIncNumber>("Number", 1);
    Text("NumberText", SOURCE_INCREMENTING, "Number", 100);
    CDataView* view = OpenStation();
    ASSERT_NE(view, nullptr);
    PrintToFile();
    auto* edit = Control<QLineEdit>(view->Panel(), 2000);
    Type(edit, "XY-1");
    messages.Clear();
    PressPrint(3);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.LastText(), "Data must be supplied for Code.");
    EXPECT_EQ(ThePrinter().m_labelPosition, 1);
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(code->GetText(), "");
    // The counter advanced for the one printed sign only.
    EXPECT_EQ(number->GetValue(), "2");
    Leave();
    ASSERT_EQ(PdfPageCount(pdf), 1);
    EXPECT_EQ(CellText(pdf, 1, 0), "XY-11");
    EXPECT_EQ(CellText(pdf, 1, 1), "");
}

// Print All over a price list of fifty records: one label per record; a
// record whose data is refused ends the run, and the user is told which.
class PrintAllTest : public DataEntryPaneTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(PrintAllTest, OneLabelPerRecordUpToARefusedOne)
{
    const int refused = GetParam(); // 0: none
    constexpr int kRecords = 50;
    QByteArray csv = "Name,Price\r\n";
    for (int i = 1; i <= kRecords; ++i)
        csv += (i == refused ? QByteArray() : "Item" + QByteArray::number(i)) + "," +
               QByteArray::number(i) + ".99\r\n";
    const QString data = home.FilePath("prices.csv");
    QFile file(data);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(csv);
    file.close();

    ASSERT_TRUE(Start());
    CDatabaseLink& link = TheDatabaseLink();
    link.SetDatabaseType(kDatabaseTypeText);
    link.m_textHeader = TRUE;
    ASSERT_TRUE(link.Connect(data, TRUE)) << messages.LastText().toStdString();
    link.m_linkKind = 0;
    ASSERT_TRUE(link.OpenTable("prices#csv")) << messages.LastText().toStdString();
    CText* name = Text("Name", SOURCE_DATABASE, "Name", 20);
    name->m_mustEnterData = TRUE;
    Text("Price", SOURCE_DATABASE, "Price", 120);
    auto* number = Variable<CIncNumber>("Number", 1);
    Text("NumberText", SOURCE_INCREMENTING, "Number", 220);

    CDataView* view = OpenStation();
    ASSERT_NE(view, nullptr);
    // The rows show the first record, read only.
    auto* nameRow = Control<QLineEdit>(view->Panel(), 2000);
    ASSERT_NE(nameRow, nullptr);
    EXPECT_EQ(nameRow->text(), "Item1");
    EXPECT_FALSE(nameRow->isEnabled());
    PrintToFile();
    messages.Clear();
    messages.SetDefaultAnswer(IDYES);
    frame->UpdateActionsNow();
    QAction* printAll = frame->Action(ID_RECORD_PRINT_ALL);
    ASSERT_TRUE(printAll->isEnabled());
    printAll->trigger();
    const int printed = refused ? refused - 1 : kRecords;
    if (refused) {
        ASSERT_EQ(messages.Count(), 3) << messages.LastText().toStdString();
        EXPECT_EQ(messages.Messages()[1].text, "Data must be supplied for Name.");
        EXPECT_TRUE(messages.LastText().startsWith(
            QStringLiteral("Print All stopped at record %1 of 50").arg(refused)))
            << messages.LastText().toStdString();
        // The rows show the refused record; the counter stands at its number.
        EXPECT_EQ(nameRow->text(), "");
        EXPECT_EQ(number->GetValue(), QString::number(refused));
    } else {
        ASSERT_EQ(messages.Count(), 1) << messages.LastText().toStdString();
    }
    EXPECT_EQ(messages.Messages()[0].text, "Print 50 signs ?");
    Leave();

    const int pages = (printed + 23) / 24;
    ASSERT_EQ(PdfPageCount(pdf), pages);
    // Each label is its own record's, with its own number; nothing after
    // the last printed one.
    for (int label : {0, 1, printed - 2, printed - 1, printed}) {
        const int page = label / 24 + 1;
        if (page > pages)
            continue;
        const QString text = CellText(pdf, page, label % 24);
        if (label < printed)
            EXPECT_EQ(text, QStringLiteral("Item%1%1.99%1").arg(label + 1)) << label;
        else
            EXPECT_EQ(text, "") << label;
    }
}

INSTANTIATE_TEST_SUITE_P(Records, PrintAllTest, ::testing::Values(0, 23), [](const auto& info) {
    return info.param ? std::string("RefusedRecord") : std::string("All");
});

} // namespace

namespace {

// Typing delivers each key at once but lays the sign out again only once,
// a second after the last key or when the row loses the focus; Switch
// Docking moves the pane, rows and bars, to the lower row and back.
TEST_F(DataEntryPaneTest, TypingRelaysOutOnceAndThePaneFollowsTheDocking)
{
    ASSERT_TRUE(Start());
    CText* first = Text("First", SOURCE_KEYBOARD, QString(), 20);
    Text("Second", SOURCE_KEYBOARD, QString(), 60);
    CDataView* view = OpenStation();
    ASSERT_NE(view, nullptr);
    CDataCtrl* panel = view->Panel();
    auto* edit = Control<QLineEdit>(panel, 2000);
    Type(edit, "abc");
    EXPECT_EQ(first->GetText(), "abc");
    EXPECT_TRUE(panel->Row(0).pending);
    EXPECT_TRUE(panel->Row(0).timer->isActive());
    EXPECT_EQ(panel->Row(0).timer->interval(), CDataCtrl::kRefreshMs);
    // Tabbing away lays out at once; no timer is left to fire.
    Control<QLineEdit>(panel, 2001)->setFocus();
    EXPECT_FALSE(panel->Row(0).pending);
    EXPECT_FALSE(panel->Row(0).timer->isActive());
    Type(edit, "abcd");
    ASSERT_TRUE(panel->Row(0).pending);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->Row(0).pending; }, 10000));
    EXPECT_EQ(first->GetText(), "abcd");

    // The lower row: the bars stand at the right of the rows.
    const int side = TheSignSettings().dataViewDocking;
    ASSERT_TRUE(frame->ExecuteCommand(ID_SWITCH_DOCKING));
    EXPECT_EQ(frame->DataView(), view);
    EXPECT_EQ(view->Docking(), side == 2 ? 3 : 2);
    QApplication::processEvents();
    // In the lower row the bars stand at the right of the rows, in the
    // right column below them.
    const QPoint bar = Batch()->mapTo(view, QPoint(0, 0));
    const QPoint rows = panel->mapTo(view, QPoint(0, 0));
    if (view->Docking() == 3)
        EXPECT_GT(bar.x(), rows.x());
    else
        EXPECT_GT(bar.y(), rows.y());
    ASSERT_TRUE(frame->ExecuteCommand(ID_SWITCH_DOCKING));
    EXPECT_EQ(view->Docking(), side);
    Leave();
}

} // namespace

namespace {

// Leaving the station from the lower row fits the whole sign into the
// canvas as it is once the pane has gone, as View > Whole Sign does.
TEST_F(DataEntryPaneTest, ReturnFromTheLowerRowFitsTheSignToTheWholeCanvas)
{
    ASSERT_TRUE(Start());
    Text("Item", SOURCE_KEYBOARD, QString(), 20);
    this->view->WholeSign();
    const int before = this->view->ZoomPercent();
    CDataView* station = OpenStation();
    ASSERT_NE(station, nullptr);
    for (int i = 0; i < 2 && station->Docking() != 3; ++i)
        ASSERT_TRUE(frame->ExecuteCommand(ID_SWITCH_DOCKING));
    ASSERT_EQ(station->Docking(), 3);
    QApplication::processEvents();
    Leave();
    QApplication::processEvents();
    const int returned = this->view->ZoomPercent();
    EXPECT_EQ(returned, before);
    frame->UpdateActionsNow();
    frame->Action(ID_VIEW_WHOLE_SIGN)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(this->view->ZoomPercent(), returned);
}

// The print bar stands where the user last put the data-entry pane: moved
// to the lower row with Switch Docking, it is there again, at the same
// place, the next time the sign is printed, and after the sign has been
// saved, another opened and this one opened again.
TEST_F(DataEntryPaneTest, ThePrintBarComesBackWhereItWasLastPlaced)
{
    ASSERT_TRUE(Start());
    Text("Item", SOURCE_KEYBOARD, QString(), 20);
    const auto barPlace = [this] {
        QApplication::processEvents();
        return QRect(Batch()->mapTo(frame, QPoint(0, 0)), Batch()->size());
    };
    const auto inLowerRow = [this] {
        auto* lowerRow = frame->findChild<QScrollArea*>(QStringLiteral("lowerRow"));
        return lowerRow && lowerRow->widget() == frame->DataView();
    };

    ASSERT_NE(OpenStation(), nullptr);
    const int side = TheSignSettings().dataViewDocking;
    const QRect first = barPlace();
    ASSERT_TRUE(Batch()->isVisible());
    ASSERT_TRUE(frame->ExecuteCommand(ID_SWITCH_DOCKING));
    const int moved = side == 2 ? 3 : 2;
    ASSERT_EQ(TheSignSettings().dataViewDocking, moved);
    const QRect placed = barPlace();
    ASSERT_NE(placed.topLeft(), first.topLeft()) << "Switch Docking moves the bar";
    EXPECT_EQ(placed.size(), first.size()) << "the bar is not squeezed in its new place";
    EXPECT_EQ(inLowerRow(), moved == 3);
    Leave();

    // Printed again: the same place.
    ASSERT_NE(OpenStation(), nullptr);
    ASSERT_TRUE(Batch()->isVisible());
    EXPECT_EQ(inLowerRow(), moved == 3);
    EXPECT_EQ(barPlace(), placed);
    Leave();

    // The place is kept with the sign: saved, another sign, this one again.
    const QString sign = home.FilePath("placed.sgn");
    FrameHooks().chooseFile = [sign](QWidget*, const CFileChoice&) { return sign; };
    frame->UpdateActionsNow();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_SAVE));
    ASSERT_TRUE(QFile::exists(sign));
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_NEW));
    EXPECT_EQ(TheSignSettings().dataViewDocking, 2) << "a new sign docks at the side";
    ASSERT_TRUE(frame->OpenSign(sign));
    EXPECT_EQ(TheSignSettings().dataViewDocking, moved);
    FrameHooks().chooseFile = [this](QWidget*, const CFileChoice&) { return pdf; };
    ASSERT_NE(OpenStation(), nullptr);
    ASSERT_TRUE(Batch()->isVisible());
    EXPECT_EQ(inLowerRow(), moved == 3);
    EXPECT_EQ(barPlace(), placed);
    Leave();
}

} // namespace

namespace {

// Counts the times a scroll bar of the data-entry rows is shown or painted.
class RowsScrollBarWatch : public QObject
{
public:
    RowsScrollBarWatch() { qApp->installEventFilter(this); }
    ~RowsScrollBarWatch() override { qApp->removeEventFilter(this); }
    int shown = 0;
    int painted = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::Show && event->type() != QEvent::Paint)
            return false;
        auto* bar = qobject_cast<QScrollBar*>(object);
        if (!bar || bar->orientation() != Qt::Horizontal)
            return false;
        for (QObject* up = bar->parent(); up; up = up->parent()) {
            if (up->objectName() == QLatin1String("dataEntryScroll")) {
                ++(event->type() == QEvent::Show ? shown : painted);
                break;
            }
        }
        return false;
    }
};

// The pane opens as wide as its rows at the side of the frame: no
// horizontal scroll bar comes up, not even for the first paint. (One came
// up for a moment, since the rows were made while the pane still had the
// width of an empty one.)
TEST_F(DataEntryPaneTest, ThePaneOpensWithoutAFlashOfAScrollBar)
{
    ASSERT_TRUE(Start());
    Text("Item", SOURCE_KEYBOARD, QString(), 20);
    Text("Price", SOURCE_KEYBOARD, QString(), 60, 1);
    TheSignSettings().dataViewDocking = 2;
    frame->Canvas()->update();
    QApplication::processEvents();
    RowsScrollBarWatch watch;
    CDataView* view = OpenStation();
    ASSERT_NE(view, nullptr);
    auto* scroll = view->findChild<QScrollArea*>(QStringLiteral("dataEntryScroll"));
    ASSERT_NE(scroll, nullptr);
    frame->repaint();
    QApplication::processEvents();
    ASSERT_TRUE(view->isVisible());
    EXPECT_GE(scroll->viewport()->width(), view->Panel()->width());
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_EQ(watch.shown, 0);
    EXPECT_EQ(watch.painted, 0);
    Leave();
}

} // namespace

namespace {

// A German shop's prices in a format that draws no separator, the cents
// raised after the euros: the row of a price from the till's file (decimal
// commas) or from a database's real number shows it with the user's decimal
// comma, as every other number shown, and a price typed with a comma is
// taken as euros and cents, in that format and in the standard one alike.
class PriceSeparatorTest : public DataEntryPaneTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(PriceSeparatorTest, PricesShowAndTakeTheUsersDecimalSeparator)
{
    const bool database = GetParam();
    const QString data = home.FilePath(database ? "kasse.db" : "kasse.csv");
    if (database) {
        const QString name = QStringLiteral("price-separator-fixture");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(data);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("CREATE TABLE Kasse (Artikel TEXT, Preis REAL)"));
            ASSERT_TRUE(q.exec("INSERT INTO Kasse VALUES ('Apfel', 11.05)"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    } else {
        QFile file(data);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Artikel;Preis\r\nApfel;11,05\r\n");
    }
    ASSERT_TRUE(Start());
    const CScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    CDatabaseLink& link = TheDatabaseLink();
    link.SetDatabaseType(database ? kDatabaseTypeAccess : kDatabaseTypeText);
    link.m_textDelimiter = ';';
    link.m_textHeader = TRUE;
    ASSERT_TRUE(link.Connect(data, TRUE)) << messages.LastText().toStdString();
    link.m_linkKind = 0;
    ASSERT_TRUE(link.OpenTable(database ? "Kasse" : "kasse#csv"))
        << messages.LastText().toStdString();

    CPriceFormat cents = *ThePriceFormatList().GetStandardFormat();
    cents.m_name = "Cent";
    cents.SetPartText(CPriceFormat::PART_PRIMARY_SYMBOL, QString::fromUtf8("\u20AC"));
    cents.SetPartText(CPriceFormat::PART_DECIMAL_SEPARATOR, QString());
    cents.m_symbolAfterAmount = TRUE;
    CPriceFormat* format = ThePriceFormatList().AddFormat(cents);
    ASSERT_NE(format, nullptr);
    const auto place = [format](const QString& name, int index, int kind, bool inCents) {
        auto* price = static_cast<CPriceField*>(TheElementList().CreateElement("CPriceField"));
        price->BeginCreate(nullptr, 20, 20 + 150 * index);
        price->m_name = name;
        price->m_prompt = name;
        price->m_dataEntryIndex = index;
        if (inCents)
            price->SetFormat(nullptr, format);
        price->SetDataSource(kind, kind == SOURCE_DATABASE ? QStringLiteral("Preis") : QString());
        return price;
    };
    CPriceField* till = place("Kasse", 0, SOURCE_DATABASE, true);
    CPriceField* offer = place("Angebot", 1, SOURCE_KEYBOARD, true);
    CPriceField* plain = place("Normal", 2, SOURCE_KEYBOARD, false);

    CDataView* view = OpenStation();
    ASSERT_NE(view, nullptr);
    CDataCtrl* panel = view->Panel();
    ASSERT_EQ(panel->RowCount(), 3);
    EXPECT_EQ(Control<QLineEdit>(panel, 2000)->text(), "11,05");
    EXPECT_EQ(till->GetText(), "11,05");
    Type(Control<QLineEdit>(panel, 2001), "9,99");
    EXPECT_EQ(offer->GetText(), "9,99");
    Type(Control<QLineEdit>(panel, 2002), "3,5");
    // The standard format was made as the program started, in its own
    // separator.
    const QString standard =
        ThePriceFormatList().GetStandardFormat()->GetPartText(CPriceFormat::PART_DECIMAL_SEPARATOR);
    EXPECT_EQ(plain->GetText(), "3" + standard + "50");
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();

    // Printed: euros and cents raised after them, never a thousand and more.
    PrintToFile();
    PressPrint();
    Leave();
    QStringList lines;
    for (const QString& line : PdfText(pdf).split(u'\n', Qt::SkipEmptyParts)) {
        if (const QString text = line.simplified().remove(u' '); !text.isEmpty())
            lines << text;
    }
    const QString euro = QString::fromUtf8("\u20AC");
    EXPECT_EQ(lines.mid(0, 2), (QStringList{"1105" + euro, "999" + euro}));
}

INSTANTIATE_TEST_SUITE_P(Sources, PriceSeparatorTest, ::testing::Bool(), [](const auto& info) {
    return info.param ? std::string("Database") : std::string("TextFile");
});

} // namespace
