// A price calculation as a chain of shops meets it: made in the designer
// under one language, saved, opened with File > Open under another and
// printed to a PDF that is read back; its pages show the amounts in the
// separator of whoever opens them.
#include "AppContext.h"
#include "ControlById.h"
#include "DataCtrl.h"
#include "DataView.h"
#include "DesignView.h"
#include "DesignerTest.h"
#include "DialogAnswer.h"
#include "ElementList.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "OptionListPage.h"
#include "PaneParts.h"
#include "PdfSupport.h"
#include "PriceCalcPage.h"
#include "PriceCalculation.h"
#include "PrintStation.h"
#include "SignApp.h"
#include "SourceChoice.h"
#include "TestSupport.h"
#include "VariableList.h"
#include "VariableSheet.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

void Retype(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // Each character as the keyboard gives it; one that no key of the test's
    // keyboard bears (a narrow no-break space) as its text alone.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

class PriceLocaleFlowTest : public CDesignerFlow, public ::testing::Test
{
protected:
    // The designer started, the user's locale then made the one given (the
    // standard price format keeps the separator of the program's start),
    // and the sign opened with File > Open when there is one.
    CMainFrame* StartUnder(const QLocale& locale)
    {
        m_locale.reset();
        CMainFrame* frame = Start();
        if (!frame)
            return nullptr;
        m_locale.emplace(locale);
        frame->resize(1200, 860);
        FrameHooks().chooseFile = [this](QWidget*, const CFileChoice&) { return sign; };
        if (QFile::exists(sign)) {
            frame->UpdateActionsNow();
            frame->Action(ID_FILE_OPEN)->trigger();
        }
        return frame;
    }

    // A price placed with the Price tool; the pane shows it.
    CElement* PlacePrice(CMainFrame* frame)
    {
        auto* view = qobject_cast<CDesignView*>(frame->Canvas());
        frame->UpdateActionsNow();
        frame->Action(ID_TOOL_PRICE)->trigger();
        const CPoint p = view->LPtoDP(CPoint(330, 60));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(p.x, p.y));
        CElement* placed = TheElementList().GetCount() > 0 ? TheElementList().GetAt(0) : nullptr;
        if (placed) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return frame->ShownElement() == placed; }, 10000));
        }
        QApplication::processEvents();
        return placed;
    }

    // A source kind chosen in the pane's Source list as the user does.
    static void ChooseSource(CMainFrame* frame, const QString& kind)
    {
        auto* source = Control<QComboBox>(frame->PropertyPane(), 1000);
        ASSERT_NE(source, nullptr);
        const int index = source->findText(kind);
        ASSERT_GE(index, 0) << kind.toStdString();
        source->setCurrentIndex(index);
        emit source->activated(index);
    }

    // The price chosen on the canvas, and the pane's Edit... of its price
    // calculation driven by the action.
    static void EditCalculation(CMainFrame* frame, CElement* price,
                                std::function<void(CVariableSheet*)> action)
    {
        auto* view = qobject_cast<CDesignView*>(frame->Canvas());
        const CPoint centre = view->LPtoDP(price->m_bounds.CenterPoint());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(centre.x, centre.y));
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->ShownElement() == price; }, 10000));
        QApplication::processEvents();
        CAnswer<CVariableSheet> edit([&action](CVariableSheet* sheet) {
            action(sheet);
            if (sheet->isVisible())
                sheet->reject();
        });
        Control<QPushButton>(frame->PropertyPane(), 1004)->click();
        ASSERT_TRUE(edit.Answered());
    }

    // File > Print: one sign from the print station to a PDF file; the
    // text printed, without spaces. The rows are filled in first when told.
    QString Printed(CMainFrame* frame, const QString& name,
                    const std::function<void(CDataCtrl*)>& fill = {})
    {
        const QString pdf = home.FilePath(name);
        FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
        CPrintCommands* commands = nullptr;
        CPrintBatchDlg* batch = nullptr;
        OpenStationToFile(frame, commands, batch);
        if (batch && fill)
            fill(commands->DataView()->Panel());
        if (batch) {
            BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_PRINT)->click();
            EjectAndLeaveStation(commands, batch);
        }
        FrameHooks().chooseFile = [this](QWidget*, const CFileChoice&) { return sign; };
        EXPECT_EQ(PdfPageCount(pdf), 1);
        return PdfText(pdf).simplified().remove(u' ');
    }

    void Save(CMainFrame* frame)
    {
        frame->UpdateActionsNow();
        frame->Action(ID_FILE_SAVE)->trigger();
        EXPECT_FALSE(frame->Document().IsModified()) << messages.LastText().toStdString();
    }

    QString sign = home.FilePath("Preis.sgn");

private:
    std::optional<CScopedLocale> m_locale;
};

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

struct Shops
{
    const char* name;
    QLocale made;
    QLocale opened;
    // The net price as the maker types it, and as the other shop's pages
    // show it.
    const char* typed;
    const char* shown;
    const char* roundingShown;
    // 12.50 as the other shop types it.
    const char* retyped;
};

void PrintTo(const Shops& shops, std::ostream* out)
{
    *out << shops.name;
}

class PriceLocaleRoadTest : public PriceLocaleFlowTest, public ::testing::WithParamInterface<Shops>
{
};

// Purchase tax added to a net price fixed at 9.99: the shop that made the
// sign and the shop that opens it both print 10.98 (in the standard format
// the program started with); the other shop's pages show the net price and
// the rounding with its own separator, and the price it types there prints
// right where the sign was made.
TEST_P(PriceLocaleRoadTest, ATypedPriceGivesTheSameAmountUnderEveryLocale)
{
    const Shops& shops = GetParam();
    CMainFrame* frame = StartUnder(shops.made);
    ASSERT_NE(frame, nullptr);
    CElement* price = PlacePrice(frame);
    ASSERT_NE(price, nullptr);
    CAnswer<CVariableSheet> wizard([&shops](CVariableSheet* sheet) {
        auto* type = qobject_cast<CPriceCalcPage1*>(sheet->CurrentPage());
        ASSERT_NE(type, nullptr);
        type->TypeButton(CPriceCalculation::CALC_PURCHASE_TAX)->click();
        sheet->NextButton()->click();
        auto* net = qobject_cast<CPriceCalcPage2*>(sheet->CurrentPage());
        ASSERT_NE(net, nullptr);
        Retype(net->Source()->ValueEdit(), QString::fromUtf8(shops.typed));
        sheet->NextButton()->click();
        auto* tax = qobject_cast<CPriceCalcPage2*>(sheet->CurrentPage());
        ASSERT_NE(tax, nullptr);
        Retype(tax->Source()->ValueEdit(), QStringLiteral("10"));
        sheet->NextButton()->click();
        ASSERT_NE(qobject_cast<CPriceCalcPage3*>(sheet->CurrentPage()), nullptr);
        sheet->FinishButton()->click();
    });
    ASSERT_NO_FATAL_FAILURE(ChooseSource(frame, QStringLiteral("Price Calculation")));
    ASSERT_TRUE(wizard.Answered());
    ASSERT_EQ(price->m_dataSource, SOURCE_PRICE_CALC);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    EXPECT_EQ(Printed(frame, "made.pdf"), "10.98");
    frame->UpdateActionsNow();
    frame->Action(ID_FILE_SAVE_AS)->trigger();
    ASSERT_TRUE(QFile::exists(sign)) << messages.LastText().toStdString();
    Quit();

    // The other shop, twice: the sign prints the same each time it opens.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        frame = StartUnder(shops.opened);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(TheElementList().GetCount(), 1) << messages.LastText().toStdString();
        EXPECT_EQ(Printed(frame, QStringLiteral("opened%1.pdf").arg(run)), "10.98");
        Quit();
    }

    // The pages under the other locale: the amounts in its separator; a
    // new net price typed as that shop writes it.
    frame = StartUnder(shops.opened);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(TheElementList().GetCount(), 1);
    price = TheElementList().GetAt(0);
    bool walked = false;
    ASSERT_NO_FATAL_FAILURE(EditCalculation(frame, price, [&](CVariableSheet* sheet) {
        auto* net = qobject_cast<CPriceCalcPage2*>(sheet->Page(0));
        auto* rounding = qobject_cast<CPriceCalcPage3*>(sheet->Page(2));
        ASSERT_TRUE(net && rounding);
        EXPECT_EQ(net->Source()->ValueEdit()->text(), QString::fromUtf8(shops.shown));
        EXPECT_EQ(rounding->RoundEdit()->text(), QString::fromUtf8(shops.roundingShown));
        Retype(net->Source()->ValueEdit(), QString::fromUtf8(shops.retyped));
        walked = true;
        sheet->FinishButton()->click();
    }));
    ASSERT_TRUE(walked);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    Save(frame);
    Quit();

    frame = StartUnder(shops.made);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(TheElementList().GetCount(), 1);
    EXPECT_EQ(Printed(frame, "back.pdf"), "13.75");
    Quit();
}

// A price list typed as the options of an option list in a German shop, the
// price shown in a format of points: the sign opened in an English shop
// prints the prices the German shop typed.
TEST_F(PriceLocaleFlowTest, AnOptionListOfPricesPrintsTheSameAmountUnderEveryLocale)
{
    CMainFrame* frame = StartUnder(kGerman);
    ASSERT_NE(frame, nullptr);
    CElement* price = PlacePrice(frame);
    ASSERT_NE(price, nullptr);
    CAnswer<CVariableSheet> wizard([](CVariableSheet* sheet) {
        auto* how = qobject_cast<COptionListPage1*>(sheet->CurrentPage());
        ASSERT_NE(how, nullptr);
        ASSERT_TRUE(how->TypedButton()->isChecked());
        sheet->NextButton()->click();
        auto* typed = qobject_cast<COptionListPage2*>(sheet->CurrentPage());
        ASSERT_NE(typed, nullptr);
        for (const char* option : {"9,99", "1.234,50"}) {
            Retype(typed->OptionEdit(), QString::fromLatin1(option));
            typed->AddButton()->click();
        }
        ASSERT_EQ(typed->Options(), (QStringList{"9,99", "1.234,50"}));
        sheet->NextButton()->click();
        sheet->FinishButton()->click();
    });
    ASSERT_NO_FATAL_FAILURE(ChooseSource(frame, QStringLiteral("Option List")));
    ASSERT_TRUE(wizard.Answered());
    ASSERT_EQ(price->m_dataSource, SOURCE_OPTION_LIST);
    frame->UpdateActionsNow();
    frame->Action(ID_FILE_SAVE_AS)->trigger();
    ASSERT_TRUE(QFile::exists(sign)) << messages.LastText().toStdString();
    Quit();

    frame = StartUnder(kEnglish);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(TheElementList().GetCount(), 1) << messages.LastText().toStdString();
    // The first option, as the print station offers it; then the second,
    // chosen in its row.
    EXPECT_EQ(Printed(frame, "first.pdf"), "9.99");
    EXPECT_EQ(Printed(frame, "second.pdf",
                      [](CDataCtrl* rows) {
                          // The option list's row, the first.
                          auto* options = Control<QComboBox>(rows, 5000);
                          ASSERT_NE(options, nullptr);
                          options->setCurrentIndex(1);
                      }),
              "1234.50");
    Quit();
}

// A shop and the ways its people type 1234.50 into the print station's row
// of a price.
struct TypingShop
{
    const char* name;
    QLocale locale;
    std::vector<const char*> typed;
};

void PrintTo(const TypingShop& shop, std::ostream* out)
{
    *out << shop.name;
}

class TypedPriceRoadTest : public PriceLocaleFlowTest,
                           public ::testing::WithParamInterface<TypingShop>
{
};

// A price taken from the keyboard, typed into its row of the data-entry pane
// as the shop writes it (its groups set apart by a blank, a no-break space,
// an apostrophe, or not at all; either decimal separator): each prints the
// same amount. A text that is no price is told by the element's name, and
// the sign is not printed; the row keeps it until it is put right.
TEST_P(TypedPriceRoadTest, APriceTypedAsTheShopWritesItPrintsThatAmount)
{
    const TypingShop& shop = GetParam();
    CMainFrame* frame = StartUnder(shop.locale);
    ASSERT_NE(frame, nullptr);
    CElement* price = PlacePrice(frame);
    ASSERT_NE(price, nullptr);
    ASSERT_NO_FATAL_FAILURE(ChooseSource(frame, QStringLiteral("Keyboard")));
    ASSERT_EQ(price->m_dataSource, SOURCE_KEYBOARD);
    const auto typeInto = [](const QString& text) {
        return [text](CDataCtrl* rows) {
            auto* edit = Control<QLineEdit>(rows, 2000);
            ASSERT_NE(edit, nullptr);
            Retype(edit, text);
        };
    };
    int printed = 0;
    for (const char* typed : shop.typed) {
        SCOPED_TRACE(typed);
        messages.Clear();
        EXPECT_EQ(Printed(frame, QStringLiteral("typed%1.pdf").arg(++printed),
                          typeInto(QString::fromUtf8(typed))),
                  "1234.50");
        EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    }

    // No price at all, twice: told each time, and no page printed.
    for (const char* typed : {"abc", "-"}) {
        SCOPED_TRACE(typed);
        const QString pdf = home.FilePath(QStringLiteral("refused.pdf"));
        FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
        CPrintCommands* commands = nullptr;
        CPrintBatchDlg* batch = nullptr;
        OpenStationToFile(frame, commands, batch);
        ASSERT_NE(batch, nullptr);
        typeInto(QString::fromUtf8(typed))(commands->DataView()->Panel());
        for (int press = 1; press <= 2; ++press) {
            messages.Clear();
            BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_PRINT)->click();
            QStringList said;
            for (const CMessageResponder::Message& message : messages.Messages())
                said << message.text;
            EXPECT_EQ(said, QStringList{QStringLiteral("Data for %1 is not a price: \"%2\".")
                                            .arg(price->m_name, QString::fromUtf8(typed))});
        }
        EXPECT_EQ(Control<QLineEdit>(commands->DataView()->Panel(), 2000)->text(),
                  QString::fromUtf8(typed));
        EjectAndLeaveStation(commands, batch);
        EXPECT_FALSE(QFile::exists(pdf));
    }

    // The same amount as the fixed net price of a price calculation, typed
    // with its groups set apart by a blank: taken, and printed.
    const QString grouped = QString::fromUtf8(shop.typed[3]);
    CAnswer<CVariableSheet> wizard([&grouped](CVariableSheet* sheet) {
        auto* type = qobject_cast<CPriceCalcPage1*>(sheet->CurrentPage());
        ASSERT_NE(type, nullptr);
        type->TypeButton(CPriceCalculation::CALC_PURCHASE_TAX)->click();
        sheet->NextButton()->click();
        auto* net = qobject_cast<CPriceCalcPage2*>(sheet->CurrentPage());
        ASSERT_NE(net, nullptr);
        Retype(net->Source()->ValueEdit(), grouped);
        sheet->NextButton()->click();
        auto* tax = qobject_cast<CPriceCalcPage2*>(sheet->CurrentPage());
        ASSERT_NE(tax, nullptr);
        Retype(tax->Source()->ValueEdit(), QStringLiteral("0"));
        sheet->NextButton()->click();
        ASSERT_NE(qobject_cast<CPriceCalcPage3*>(sheet->CurrentPage()), nullptr);
        sheet->FinishButton()->click();
    });
    auto* view = qobject_cast<CDesignView*>(frame->Canvas());
    const CPoint centre = view->LPtoDP(price->m_bounds.CenterPoint());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(centre.x, centre.y));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->ShownElement() == price; }, 10000));
    messages.Clear();
    ASSERT_NO_FATAL_FAILURE(ChooseSource(frame, QStringLiteral("Price Calculation")));
    ASSERT_TRUE(wizard.Answered());
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    ASSERT_EQ(price->m_dataSource, SOURCE_PRICE_CALC);
    EXPECT_EQ(Printed(frame, "calculated.pdf"), "1234.50");
}

// A price calculation whose net price is typed at the print station: typed
// with its groups apart it prints its amount; a text that is no price is
// told by the row's prompt, twice, and no page is printed.
TEST_P(TypedPriceRoadTest, ANetPriceTypedAtTheStationIsReadAsTheShopWritesIt)
{
    const TypingShop& shop = GetParam();
    CMainFrame* frame = StartUnder(shop.locale);
    ASSERT_NE(frame, nullptr);
    CElement* price = PlacePrice(frame);
    ASSERT_NE(price, nullptr);
    CAnswer<CVariableSheet> wizard([](CVariableSheet* sheet) {
        auto* type = qobject_cast<CPriceCalcPage1*>(sheet->CurrentPage());
        ASSERT_NE(type, nullptr);
        type->TypeButton(CPriceCalculation::CALC_PURCHASE_TAX)->click();
        sheet->NextButton()->click();
        auto* net = qobject_cast<CPriceCalcPage2*>(sheet->CurrentPage());
        ASSERT_NE(net, nullptr);
        net->Source()->Button(SOURCE_KEYBOARD)->click();
        Retype(net->Source()->PromptEdit(), QStringLiteral("Net"));
        sheet->NextButton()->click();
        auto* tax = qobject_cast<CPriceCalcPage2*>(sheet->CurrentPage());
        ASSERT_NE(tax, nullptr);
        Retype(tax->Source()->ValueEdit(), QStringLiteral("0"));
        sheet->NextButton()->click();
        sheet->FinishButton()->click();
    });
    ASSERT_NO_FATAL_FAILURE(ChooseSource(frame, QStringLiteral("Price Calculation")));
    ASSERT_TRUE(wizard.Answered());
    ASSERT_EQ(price->m_dataSource, SOURCE_PRICE_CALC);
    const auto typeInto = [](const QString& text) {
        return [text](CDataCtrl* rows) {
            auto* edit = Control<QLineEdit>(rows, 2000);
            ASSERT_NE(edit, nullptr);
            Retype(edit, text);
        };
    };
    messages.Clear();
    EXPECT_EQ(Printed(frame, "net.pdf", typeInto(QString::fromUtf8(shop.typed[3]))), "1234.50");
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();

    const QString pdf = home.FilePath(QStringLiteral("refused.pdf"));
    FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
    CPrintCommands* commands = nullptr;
    CPrintBatchDlg* batch = nullptr;
    OpenStationToFile(frame, commands, batch);
    ASSERT_NE(batch, nullptr);
    typeInto(QStringLiteral("abc"))(commands->DataView()->Panel());
    for (int press = 1; press <= 2; ++press) {
        messages.Clear();
        BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_PRINT)->click();
        QStringList said;
        for (const CMessageResponder::Message& message : messages.Messages())
            said << message.text;
        EXPECT_EQ(said, QStringList{"Data for Net is not a price: \"abc\"."});
    }
    EjectAndLeaveStation(commands, batch);
    EXPECT_FALSE(QFile::exists(pdf));
}

INSTANTIATE_TEST_SUITE_P(
    Shops, TypedPriceRoadTest,
    ::testing::Values(
        TypingShop{"English", kEnglish, {"1234.50", "1,234.50", "1 234.50", "1 234,50", "1234,50"}},
        TypingShop{"Swiss",
                   QLocale(QLocale::German, QLocale::Switzerland),
                   {"1234.50", "1'234.50", "1\u2019234.50", "1 234.50", "1 234,50"}},
        TypingShop{"Polish",
                   QLocale(QLocale::Polish, QLocale::Poland),
                   {"1234,50", "1 234,50", "1\u00a0234,50", "1\u202f234,50", "1.234,50"}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Shops, PriceLocaleRoadTest,
                         ::testing::Values(Shops{"MadeInEnglishOpenedInGerman", kEnglish, kGerman,
                                                 "9.99", "9,99", "0,01", "12,50"},
                                           Shops{"MadeInGermanOpenedInEnglish", kGerman, kEnglish,
                                                 "9,99", "9.99", "0.01", "12.50"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
