// Price labels from a price list, made as a new user makes them in the
// designer's real main frame: the sign is linked to a CSV file through the
// connection wizard from the Database menu, a text and a price take their
// fields from the Field list of their panes, the sign is saved and opened
// again, the records are stepped through at print time and Print All prints
// one label per record, read back from the PDF.
#include "AppContext.h"
#include "ConnectionWizard.h"
#include "ControlById.h"
#include "DataCtrl.h"
#include "DataView.h"
#include "DatabaseLink.h"
#include "DateTimePage.h"
#include "DesignView.h"
#include "DesignerTest.h"
#include "DialogAnswer.h"
#include "ElementList.h"
#include "LabelStock.h"
#include "MacroScriptDlg.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "PaneParts.h"
#include "Paper.h"
#include "PaperStockDlg.h"
#include "PdfSupport.h"
#include "PriceCalcPage.h"
#include "PriceCalculation.h"
#include "PrintBatchDlg.h"
#include "PrintCommands.h"
#include "Printer.h"
#include "RecordNavigator.h"
#include "ScopedEnv.h"
#include "ScriptPage.h"
#include "SignApp.h"
#include "SignData.h"
#include "SourceChoice.h"
#include "TestSupport.h"
#include "VariableList.h"
#include "VariableSheet.h"
#include "WizardSteps.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

QStringList Items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

class DatabaseFieldsFlowTest : public CDesignerFixture
{
protected:
    DatabaseFieldsFlowTest()
    {
        EXPECT_TRUE(WriteLabelStockLibrary(home));
        QFile list(csv);
        EXPECT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("Code,Name,Price\r\nA1,Apples,1.25\r\nF2,Figs,0.95\r\nG3,Grapes,2.15\r\n");
    }
    ~DatabaseFieldsFlowTest() override { FrameHooks().chooseFile = nullptr; }
    bool Start()
    {
        if (!StartDesigner(QSize(1200, 860)))
            return false;
        // The 3 x 8 label stock, through the pane's Change... button.
        CAnswer<CPaperStockDlg> stock([](CPaperStockDlg* dlg) {
            Control<QComboBox>(dlg, 1498)->setCurrentText(QStringLiteral("Labels"));
            auto* list = Control<QListWidget>(dlg, 1136);
            list->setCurrentItem(
                list->findItems(QStringLiteral("Labels 3x8"), Qt::MatchExactly)[0]);
            Control<QPushButton>(dlg, 1)->click();
        });
        Control<QPushButton>(frame->PropertyPane(), 1526)->click();
        return stock.Answered() && ThePaper().GetPaperName() == QLatin1String("Labels 3x8");
    }
    // Database > Connect: the price list, a text file, comma separated,
    // names in the first row.
    void Connect() { ConnectTextFile(frame, csv); }
    // Print All from the print station to the PDF file.
    void PrintAll(const QString& pdf, int records)
    {
        FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
        CPrintCommands* commands = CPrintCommands::Of(frame);
        frame->UpdateActionsNow();
        if (!commands->IsStationOpen()) {
            ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
        }
        CPrintBatchDlg* batch = commands->BatchDialog();
        ASSERT_NE(batch, nullptr);
        Control<QComboBox>(batch, CPrintBatchDlg::IDC_DESTINATION)->setCurrentIndex(1);
        ASSERT_EQ(batch->Destination(), 1);
        messages.Clear();
        messages.SetDefaultAnswer(IDYES);
        frame->UpdateActionsNow();
        frame->Action(ID_RECORD_PRINT_ALL)->trigger();
        ASSERT_EQ(messages.Count(), 1) << messages.LastText().toStdString();
        EXPECT_EQ(messages.LastText(), QStringLiteral("Print %1 signs ?").arg(records));
        auto* back = Control<QPushButton>(batch, CPrintBatchDlg::IDC_RETURN);
        back->click();
        back->click();
        EXPECT_FALSE(commands->IsStationOpen());
    }
    // The element's tool, then a click on the label.
    CElement* Place(int tool, int x, int y)
    {
        auto* view = qobject_cast<CDesignView*>(frame->Canvas());
        const int before = TheElementList().GetCount();
        frame->UpdateActionsNow();
        frame->Action(tool)->trigger();
        const CPoint p = view->LPtoDP(CPoint(x, y));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(p.x, p.y));
        CElement* placed =
            TheElementList().GetCount() > before ? TheElementList().GetAt(before) : nullptr;
        if (placed) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return frame->ShownElement() == placed; }, 10000));
        }
        QApplication::processEvents();
        return placed;
    }
    // Selects the element with a click on the canvas; its pane shows.
    void Select(CElement* element)
    {
        auto* view = qobject_cast<CDesignView*>(frame->Canvas());
        const CPoint p = view->LPtoDP(element->m_bounds.CenterPoint());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(p.x, p.y));
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame->ShownElement() == element; }, 10000));
        QApplication::processEvents();
    }
    // Picks an item of one of the pane's lists as the user does.
    static void Choose(QComboBox* combo, const QString& text)
    {
        ASSERT_NE(combo, nullptr);
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString() << " in " << Items(combo).join(',').toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    QComboBox* SourceType() { return Control<QComboBox>(frame->PropertyPane(), 1000); }
    QComboBox* SourceField() { return Control<QComboBox>(frame->PropertyPane(), 1001); }

    QString csv = home.FilePath("pricelist.csv");
};

TEST_F(DatabaseFieldsFlowTest, PriceListLinkedFieldsChosenInThePanesAndEveryRecordPrinted)
{
    ASSERT_TRUE(Start());

    Connect();
    ASSERT_EQ(TheDatabaseLink().GetLinkKind(), 0) << messages.LastText().toStdString();

    // A text and a price, each fed by a field chosen in its pane.
    const QStringList fields{"Code", "Name", "Price"};
    CElement* name = Place(ID_TOOL_TEXT, 30, 40);
    ASSERT_NE(name, nullptr);
    Choose(SourceType(), QStringLiteral("Database"));
    EXPECT_EQ(Items(SourceField()), fields);
    Choose(SourceField(), QStringLiteral("Name"));
    EXPECT_EQ(name->m_dataSource, SOURCE_DATABASE);
    EXPECT_EQ(name->m_sourceName, "Name");

    CElement* price = Place(ID_TOOL_PRICE, 330, 160);
    ASSERT_NE(price, nullptr);
    Choose(SourceType(), QStringLiteral("Database"));
    // Chosen as Database, the element takes the first field until another
    // is chosen.
    EXPECT_EQ(Items(SourceField()), fields);
    EXPECT_EQ(SourceField()->currentText(), "Code");
    EXPECT_EQ(price->m_sourceName, "Code");
    Choose(SourceField(), QStringLiteral("Price"));
    EXPECT_EQ(price->m_sourceName, "Price");
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();

    // Saved, a new sign, the saved one opened again: the panes show the
    // fields with each element's own selected.
    const QString sign = home.FilePath("prices.sgn");
    const QString pdf = home.FilePath("prices.pdf");
    FrameHooks().chooseFile = [sign, pdf](QWidget*, const CFileChoice& choice) {
        return choice.defaultSuffix == QLatin1String("pdf") ? pdf : sign;
    };
    frame->UpdateActionsNow();
    frame->Action(ID_FILE_SAVE_AS)->trigger();
    ASSERT_TRUE(QFile::exists(sign)) << messages.LastText().toStdString();
    frame->Action(ID_FILE_NEW)->trigger();
    ASSERT_EQ(TheElementList().GetCount(), 0);
    frame->Action(ID_FILE_OPEN)->trigger();
    ASSERT_EQ(TheElementList().GetCount(), 2) << messages.LastText().toStdString();
    ASSERT_EQ(TheDatabaseLink().GetLinkKind(), 0);
    for (const auto& [index, field] : {std::pair{0, "Name"}, std::pair{1, "Price"}}) {
        CElement* element = TheElementList().GetAt(index);
        Select(element);
        ASSERT_EQ(frame->PropertyPane()->findChild<QComboBox*>("id1001"), SourceField());
        EXPECT_EQ(Items(SourceField()), fields) << field;
        EXPECT_EQ(SourceField()->currentText(), field);
        EXPECT_EQ(element->m_sourceName, field);
    }

    // File > Print: the rows follow the records stepped through.
    frame->UpdateActionsNow();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
    CPrintCommands* commands = CPrintCommands::Of(frame);
    CDataView* view = commands->DataView();
    ASSERT_NE(view, nullptr);
    auto* navigator = qobject_cast<CRecordNavigator*>(view->NavigatorBar());
    ASSERT_NE(navigator, nullptr);
    auto* nameRow = Control<QLineEdit>(view->Panel(), 2000);
    auto* priceRow = Control<QLineEdit>(view->Panel(), 2001);
    ASSERT_TRUE(nameRow && priceRow);
    EXPECT_EQ(nameRow->text(), "Apples");
    EXPECT_EQ(priceRow->text(), "1.25");
    Control<QAbstractButton>(navigator, CRecordNavigator::IDC_NEXT)->click();
    EXPECT_EQ(nameRow->text(), "Figs");
    EXPECT_EQ(priceRow->text(), "0.95");
    Control<QAbstractButton>(navigator, CRecordNavigator::IDC_FIRST)->click();

    // Print All to a file: one label per record, each with its own values.
    PrintAll(pdf, 3);
    ASSERT_EQ(PdfPageCount(pdf), 1);
    const QStringList expected{"Apples1.25", "Figs0.95", "Grapes2.15", ""};
    for (int cell = 0; cell < expected.size(); ++cell)
        EXPECT_EQ(CellText(pdf, 1, cell), expected[cell]) << cell;
}

// A price calculation fed by a field: the text shows the list price less
// 20 %, the price chosen on the input page of the calculation's wizard from
// the fields of the linked database.
TEST_F(DatabaseFieldsFlowTest, PriceCalculationTakesItsPriceFromAField)
{
    ASSERT_TRUE(Start());
    Connect();
    ASSERT_EQ(TheDatabaseLink().GetLinkKind(), 0) << messages.LastText().toStdString();
    CElement* offer = Place(ID_TOOL_TEXT, 30, 40);
    ASSERT_NE(offer, nullptr);
    QStringList offered;
    CAnswer<CVariableSheet> calculation([&offered](CVariableSheet* sheet) {
        auto* type = qobject_cast<CPriceCalcPage1*>(sheet->CurrentPage());
        ASSERT_NE(type, nullptr);
        type->TypeButton(CPriceCalculation::CALC_DISCOUNTED_PRICE)->click();
        sheet->NextButton()->click();
        auto* a = qobject_cast<CPriceCalcPage2*>(sheet->CurrentPage());
        ASSERT_NE(a, nullptr);
        a->Source()->Button(SOURCE_DATABASE)->click();
        offered = Items(a->Source()->FieldCombo());
        Choose(a->Source()->FieldCombo(), QStringLiteral("Price"));
        sheet->NextButton()->click();
        auto* b = qobject_cast<CPriceCalcPage2*>(sheet->CurrentPage());
        ASSERT_NE(b, nullptr);
        b->Source()->ValueEdit()->setText(QStringLiteral("20"));
        sheet->NextButton()->click();
        sheet->FinishButton()->click();
    });
    Choose(SourceType(), QStringLiteral("Price Calculation"));
    ASSERT_TRUE(calculation.Answered());
    EXPECT_EQ(offered, (QStringList{"Code", "Name", "Price"}));
    ASSERT_EQ(offer->m_dataSource, SOURCE_PRICE_CALC);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();

    const QString pdf = home.FilePath("offers.pdf");
    PrintAll(pdf, 3);
    ASSERT_EQ(PdfPageCount(pdf), 1);
    const QStringList expected{"1.00", "0.76", "1.72"};
    for (int cell = 0; cell < expected.size(); ++cell)
        EXPECT_EQ(CellText(pdf, 1, cell), expected[cell]) << cell;
}

// A date stamp whose extra days come from a field: the Offset page of its
// wizard lists the linked database's fields.
TEST_F(DatabaseFieldsFlowTest, DateStampOffsetPageListsTheFields)
{
    ASSERT_TRUE(Start());
    Connect();
    ASSERT_EQ(TheDatabaseLink().GetLinkKind(), 0) << messages.LastText().toStdString();
    CElement* date = Place(ID_TOOL_TEXT, 30, 40);
    ASSERT_NE(date, nullptr);
    QStringList offered;
    CAnswer<CVariableSheet> stamp([&offered](CVariableSheet* sheet) {
        auto* format = qobject_cast<CDateTimePage1*>(sheet->CurrentPage());
        ASSERT_NE(format, nullptr);
        format->FormatList()->setCurrentRow(0);
        sheet->NextButton()->click();
        auto* offset = qobject_cast<CDateTimePage2*>(sheet->CurrentPage());
        ASSERT_NE(offset, nullptr);
        offset->OffsetButton()->click();
        offset->AllowCheck()->click();
        Choose(offset->SourceCombo(), QStringLiteral("Database"));
        offered = Items(offset->FieldCombo());
        Choose(offset->FieldCombo(), QStringLiteral("Price"));
        sheet->FinishButton()->click();
    });
    Choose(SourceType(), QStringLiteral("Date/Time Stamp"));
    ASSERT_TRUE(stamp.Answered());
    EXPECT_EQ(offered, (QStringList{"Code", "Name", "Price"}));
    CVariable* variable = TheVariableList().FindVariable(VARIABLE_DATE_TIME, date->m_sourceName);
    ASSERT_NE(variable, nullptr);
    EXPECT_TRUE(variable->IsDatabaseSourced());
    EXPECT_EQ(variable->GetSourceFieldName(), "Price");
}

// A date stamp whose extra days come from a field: the data-entry row of
// the extra days is captioned with the field chosen last, in the wizard and
// in the stamp's properties, not with the first field the list showed.
TEST_F(DatabaseFieldsFlowTest, DateStampExtraDaysRowIsCaptionedWithTheFieldChosen)
{
    ASSERT_TRUE(Start());
    Connect();
    ASSERT_EQ(TheDatabaseLink().GetLinkKind(), 0) << messages.LastText().toStdString();
    CElement* date = Place(ID_TOOL_TEXT, 30, 40);
    ASSERT_NE(date, nullptr);
    // The field chosen on the Offset page, and the prompt the page shows
    // once it is chosen.
    const auto chooseField = [](CVariableSheet* sheet, const QString& field, QString& prompt) {
        CDateTimePage2* offset = nullptr;
        for (int i = 0; i < sheet->PageCount() && !offset; ++i)
            offset = qobject_cast<CDateTimePage2*>(sheet->Page(i));
        ASSERT_NE(offset, nullptr);
        if (!offset->AllowCheck()->isChecked()) {
            offset->OffsetButton()->click();
            offset->AllowCheck()->click();
            Choose(offset->SourceCombo(), QStringLiteral("Database"));
            EXPECT_EQ(offset->FieldCombo()->currentText(), "Code");
            EXPECT_EQ(offset->PromptEdit()->text(), "Code");
        }
        Choose(offset->FieldCombo(), field);
        prompt = offset->PromptEdit()->text();
        sheet->FinishButton()->click();
    };
    const auto rowCaption = [this] {
        frame->UpdateActionsNow();
        EXPECT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
        CDataView* view = CPrintCommands::Of(frame)->DataView();
        QString caption;
        if (view && view->Panel()->RowCount() == 1) {
            if (auto* label = Control<QLabel>(view->Panel(), 1000))
                caption = label->text();
        }
        frame->ExecuteCommand(ID_DATA_CANCEL);
        return caption;
    };

    QString prompt;
    CAnswer<CVariableSheet> stamp([&](CVariableSheet* sheet) {
        auto* format = qobject_cast<CDateTimePage1*>(sheet->CurrentPage());
        ASSERT_NE(format, nullptr);
        format->FormatList()->setCurrentRow(0);
        sheet->NextButton()->click();
        chooseField(sheet, QStringLiteral("Price"), prompt);
    });
    Choose(SourceType(), QStringLiteral("Date/Time Stamp"));
    ASSERT_TRUE(stamp.Answered());
    EXPECT_EQ(prompt, "Price");
    CVariable* variable = TheVariableList().FindVariable(VARIABLE_DATE_TIME, date->m_sourceName);
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(variable->GetSourceFieldName(), "Price");
    EXPECT_EQ(rowCaption(), "Price");

    // Its properties, from the pane's Edit...: another field.
    CAnswer<CVariableSheet> edit(
        [&](CVariableSheet* sheet) { chooseField(sheet, QStringLiteral("Name"), prompt); });
    Select(date);
    auto* editButton = Control<QPushButton>(frame->PropertyPane(), 1004);
    ASSERT_NE(editButton, nullptr);
    editButton->click();
    ASSERT_TRUE(edit.Answered());
    EXPECT_EQ(prompt, "Name");
    EXPECT_EQ(variable->GetSourceFieldName(), "Name");
    EXPECT_EQ(rowCaption(), "Name");

    // Saved and opened again, the row keeps its caption.
    const QString sign = home.FilePath("stamped.sgn");
    FrameHooks().chooseFile = [sign](QWidget*, const CFileChoice&) { return sign; };
    for (const int id : {ID_FILE_SAVE_AS, ID_FILE_NEW, ID_FILE_OPEN}) {
        frame->UpdateActionsNow();
        frame->Action(id)->trigger();
    }
    ASSERT_EQ(TheElementList().GetCount(), 1) << messages.LastText().toStdString();
    EXPECT_EQ(rowCaption(), "Name");
}

// Shelf labels whose price per kilogram a macro script works out from the
// price and the weight of the linked price list. The link shows the fields'
// numbers in the user's separators ("2,49" and "0,5" in a German shop),
// and that text is what the script's number inputs and FVAL read: every
// label prints the amount per kilogram, in a German shop as in an English
// one.
class ScriptNumbersFlowTest : public DatabaseFieldsFlowTest,
                              public ::testing::WithParamInterface<QLocale::Country>
{
protected:
    // The designer started with the shop's locale as the user's (the
    // program takes the system's as it starts); the test's own is given
    // back at its end.
    bool StartInShop()
    {
        if (!Start())
            return false;
        QLocale::setDefault(GetParam() == QLocale::Germany
                                ? QLocale(QLocale::German, QLocale::Germany)
                                : QLocale(QLocale::English, QLocale::UnitedStates));
        return true;
    }

private:
    CScopedLocale m_before{QLocale()};
};

TEST_P(ScriptNumbersFlowTest, AScriptReadsTheFieldsNumbersAsTheLinkShowsThem)
{
    const QString weighed = home.FilePath("weighed.csv");
    {
        QFile file(weighed);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Code,Price,Weight\r\nA1,2.49,0.500\r\nB2,1.25,0.250\r\nC3,3.00,1.5\r\n");
    }
    struct Script
    {
        const char* name;
        const char* text;
    };
    const Script scripts[] = {
        {"PerKilo", "RETURN Text1# / Text2#"},
        {"PerKiloText", "RETURN FVAL(Text1$) / FVAL(Text2$)"},
    };
    {
        ASSERT_TRUE(StartInShop());
        ConnectTextFile(frame, weighed);
        ASSERT_EQ(TheDatabaseLink().GetLinkKind(), 0) << messages.LastText().toStdString();
        for (const auto& [field, y] : {std::pair{"Price", 40}, std::pair{"Weight", 80}}) {
            CElement* text = Place(ID_TOOL_TEXT, 30, y);
            ASSERT_NE(text, nullptr);
            Choose(SourceType(), QStringLiteral("Database"));
            Choose(SourceField(), QString::fromLatin1(field));
        }
        int y = 120;
        for (const Script& script : scripts) {
            SCOPED_TRACE(script.name);
            CElement* text = Place(ID_TOOL_TEXT, 30, y);
            y += 40;
            ASSERT_NE(text, nullptr);
            QComboBox* type = SourceType();
            const int index = type->findData(SOURCE_MACRO);
            ASSERT_GE(index, 0);
            EXPECT_TRUE(WhileModal<CMacroScriptDlg>(
                [&] {
                    type->setCurrentIndex(index);
                    emit type->activated(index);
                    // With a script in the store the list offers it: the
                    // pane's New... writes another.
                    if (&script != scripts)
                        QTest::mouseClick(Pane()->findChild<QPushButton*>("id1137"),
                                          Qt::LeftButton);
                },
                [&](CMacroScriptDlg& dlg) {
                    CScriptPage1* page = dlg.Page();
                    page->Editor()->setPlainText(QString::fromLatin1(script.text));
                    QTest::keyClicks(page->NameCombo()->lineEdit(),
                                     QString::fromLatin1(script.name));
                    QTest::mouseClick(page->SaveButton(), Qt::LeftButton);
                    ASSERT_TRUE(page->IsSaved()) << messages.LastText().toStdString();
                    QTest::mouseClick(dlg.FinishButton(), Qt::LeftButton);
                }));
            ASSERT_EQ(text->m_dataSource, SOURCE_MACRO);
        }
        EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();

        const QString pdf = home.FilePath(QStringLiteral("kilo.pdf"));
        PrintAll(pdf, 3);
        ASSERT_EQ(PdfPageCount(pdf), 1);
        const QString shown = QLocale().decimalPoint();
        const QStringList expected{"2" + shown + "490" + shown + "54.9800004.980000",
                                   "1" + shown + "250" + shown + "255.0000005.000000",
                                   "3" + shown + "001" + shown + "52.0000002.000000"};
        for (int cell = 0; cell < expected.size(); ++cell)
            EXPECT_EQ(CellText(pdf, 1, cell), expected[cell]) << cell;
    }
}

// A German shop's price list written with decimal commas, its price per
// kilogram worked out by macro scripts: linked and saved under German,
// opened with File > Open and printed on the shop's computer set to
// English, every amount and every script reads the numbers the file wrote.
TEST_F(DatabaseFieldsFlowTest, AFileOfDecimalCommasFeedsItsScriptsUnderAnotherLanguage)
{
    const CScopedLocale before{QLocale()};
    const QString weighed = home.FilePath("gewogen.csv");
    {
        QFile file(weighed);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Code;Preis;Gewicht\r\nA1;2,49;0,500\r\nB2;1,25;0,250\r\nC3;3,00;1,500\r\n");
    }
    ASSERT_TRUE(Start());
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ConnectTextFile(frame, weighed);
    FrameHooks().chooseFile = nullptr;
    ASSERT_EQ(TheDatabaseLink().GetLinkKind(), 0) << messages.LastText().toStdString();
    for (const auto& [field, y] : {std::pair{"Preis", 40}, std::pair{"Gewicht", 80}}) {
        CElement* text = Place(ID_TOOL_TEXT, 30, y);
        ASSERT_NE(text, nullptr);
        Choose(SourceType(), QStringLiteral("Database"));
        Choose(SourceField(), QString::fromLatin1(field));
    }
    const std::pair<const char*, const char*> scripts[] = {
        {"ProKilo", "RETURN Text1# / Text2#"},
        {"ProKiloText", "RETURN FVAL(Text1$) / FVAL(Text2$)"},
    };
    for (int i = 0; i < 2; ++i) {
        const auto& [name, script] = scripts[i];
        SCOPED_TRACE(name);
        CElement* text = Place(ID_TOOL_TEXT, 30, 120 + 40 * i);
        ASSERT_NE(text, nullptr);
        QComboBox* type = SourceType();
        const int index = type->findData(SOURCE_MACRO);
        ASSERT_GE(index, 0);
        const bool first = i == 0;
        EXPECT_TRUE(WhileModal<CMacroScriptDlg>(
            [&] {
                type->setCurrentIndex(index);
                emit type->activated(index);
                // With a script in the store the list offers it: the pane's
                // New... writes another.
                if (!first)
                    QTest::mouseClick(Pane()->findChild<QPushButton*>("id1137"), Qt::LeftButton);
            },
            [&](CMacroScriptDlg& dlg) {
                CScriptPage1* page = dlg.Page();
                page->Editor()->setPlainText(QString::fromLatin1(script));
                QTest::keyClicks(page->NameCombo()->lineEdit(), QString::fromLatin1(name));
                QTest::mouseClick(page->SaveButton(), Qt::LeftButton);
                ASSERT_TRUE(page->IsSaved()) << messages.LastText().toStdString();
                QTest::mouseClick(dlg.FinishButton(), Qt::LeftButton);
            }));
        ASSERT_EQ(text->m_dataSource, SOURCE_MACRO);
    }
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();

    // Saved; on the English computer, a new sign and the saved one opened.
    const QString sign = home.FilePath("gewogen.sgn");
    FrameHooks().chooseFile = [sign](QWidget*, const CFileChoice&) { return sign; };
    frame->UpdateActionsNow();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_SAVE_AS));
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_NEW));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_OPEN));
    FrameHooks().chooseFile = nullptr;
    ASSERT_EQ(frame->Document().GetPathName(), sign);
    ASSERT_TRUE(TheDatabaseLink().IsConnected()) << messages.LastText().toStdString();

    const QString pdf = home.FilePath(QStringLiteral("pro-kilo.pdf"));
    PrintAll(pdf, 3);
    ASSERT_EQ(PdfPageCount(pdf), 1);
    const QStringList expected{"2.490.5004.9800004.980000", "1.250.2505.0000005.000000",
                               "3.001.5002.0000002.000000"};
    for (int cell = 0; cell < expected.size(); ++cell)
        EXPECT_EQ(CellText(pdf, 1, cell), expected[cell]) << cell;
}

// An in-store code whose amount a macro script works out from a linked
// weight: a weight the file writes as "abc" would make a code worth 0. Print
// All names the script, the record and the value before anything prints;
// No prints nothing, Yes prints every record. An empty weight is no number
// typed wrong, and is not named.
TEST_P(ScriptNumbersFlowTest, AWeightAScriptCannotReadIsNamedBeforeTheRun)
{
    const QString weighed = home.FilePath("weighed.csv");
    {
        QFile file(weighed);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Code,Weight\r\nA1,0.75\r\nB2,abc\r\nC3,\r\nD4,1.5\r\n");
    }
    ASSERT_TRUE(StartInShop());
    ConnectTextFile(frame, weighed);
    ASSERT_EQ(TheDatabaseLink().GetLinkKind(), 0) << messages.LastText().toStdString();
    CElement* weight = Place(ID_TOOL_TEXT, 30, 40);
    ASSERT_NE(weight, nullptr);
    Choose(SourceType(), QStringLiteral("Database"));
    Choose(SourceField(), QStringLiteral("Weight"));
    CElement* amount = Place(ID_TOOL_TEXT, 30, 120);
    ASSERT_NE(amount, nullptr);
    QComboBox* type = SourceType();
    const int index = type->findData(SOURCE_MACRO);
    ASSERT_GE(index, 0);
    EXPECT_TRUE(WhileModal<CMacroScriptDlg>(
        [&] {
            type->setCurrentIndex(index);
            emit type->activated(index);
        },
        [&](CMacroScriptDlg& dlg) {
            CScriptPage1* page = dlg.Page();
            page->Editor()->setPlainText(
                QStringLiteral("RETURN STR$(INT(FVAL(%1$) * FLOAT(1000)))").arg(weight->m_name));
            QTest::keyClicks(page->NameCombo()->lineEdit(), QStringLiteral("Amount"));
            QTest::mouseClick(page->SaveButton(), Qt::LeftButton);
            ASSERT_TRUE(page->IsSaved()) << messages.LastText().toStdString();
            QTest::mouseClick(dlg.FinishButton(), Qt::LeftButton);
        }));
    ASSERT_EQ(amount->m_dataSource, SOURCE_MACRO);
    CVariable* script = nullptr;
    for (int i = 0; i < TheVariableList().GetCount(); ++i)
        if (TheVariableList().GetAt(i)->GetTypeCode() == VARIABLE_MACRO)
            script = TheVariableList().GetAt(i);
    ASSERT_NE(script, nullptr);
    const QString name = script->m_name.isEmpty() ? script->GetName() : script->m_name;

    const QString pdf = home.FilePath(QStringLiteral("codes.pdf"));
    FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
    CPrintCommands* commands = CPrintCommands::Of(frame);
    frame->UpdateActionsNow();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
    CPrintBatchDlg* batch = commands->BatchDialog();
    ASSERT_NE(batch, nullptr);
    Control<QComboBox>(batch, CPrintBatchDlg::IDC_DESTINATION)->setCurrentIndex(1);
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        messages.Clear();
        messages.QueueAnswer(IDYES); // "Print 4 signs ?"
        messages.QueueAnswer(answer);
        frame->UpdateActionsNow();
        frame->Action(ID_RECORD_PRINT_ALL)->trigger();
        ASSERT_EQ(messages.Count(), 2) << messages.LastText().toStdString();
        EXPECT_EQ(messages.LastText().toStdString(),
                  QStringLiteral("1 of the 4 records has a value the sign reads as a number that "
                                 "is no number, or a price left empty; its sign would print it "
                                 "blank or as 0:\nRecord 2, \"%1\": \"abc\" is not a number."
                                 "\n\nPrint anyway?")
                      .arg(name)
                      .toStdString());
        EXPECT_EQ(ThePrinter().m_labelPosition, answer == IDYES ? 4 : 0);
    }
    auto* back = Control<QPushButton>(batch, CPrintBatchDlg::IDC_RETURN);
    back->click();
    back->click();
    ASSERT_EQ(PdfPageCount(pdf), 1);
    // The weights as the file writes them (a column with a word in it is
    // text), and the amounts; the word's as 0, as agreed.
    const QStringList expected{"0.75750", "abc0", "0", "1.51500"};
    for (int cell = 0; cell < expected.size(); ++cell)
        EXPECT_EQ(CellText(pdf, 1, cell), expected[cell]) << cell;
}

INSTANTIATE_TEST_SUITE_P(Shops, ScriptNumbersFlowTest,
                         ::testing::Values(QLocale::Germany, QLocale::UnitedStates),
                         [](const auto& info) {
                             return QLocale::territoryToCode(info.param).toStdString();
                         });

} // namespace
