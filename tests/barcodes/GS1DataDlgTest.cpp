// "GS1 Barcode Data" and "GS1 Application Identifiers" driven as a user
// does, through the GS1 data variable's own dialog road.

#include "AppContext.h"
#include "BarcodeParts.h"
#include "Code128.h"
#include "ElementList.h"
#include "MessageBox.h"
#include "ScriptStore.h"
#include "TestSupport.h"
#include "UccEanData.h"
#include "UccEanDataDlg.h"
#include "VariableList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Polls every 5 ms until the active modal widget is a Dialog, then stops, frees the timer and runs
// the action once. It must be called before the call that opens the dialog, since that call blocks
// in the dialog's own event loop, where the timer then fires. Nested calls work the same way for
// dialogs opened from within the action.
template <class Dialog> void WhenShown(std::function<void(Dialog*)> action)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start(5);
}

// Each test gets a widget application, the barcode classes and the GS1 dialogs. The destructor
// clears CUccEanData::s_dialog so that no dialog hook carries over to the next test.
class GS1DataDlgTest : public ::testing::Test
{
protected:
    GS1DataDlgTest()
    {
        EnsureWidgetApp();
        RegisterBarcodeClasses();
        InstallGS1DataDialogs(); // as the program does at start-up
    }
    ~GS1DataDlgTest() override { CUccEanData::s_dialog = nullptr; }

    CTestHome home;
    CAppContext context;
    // Records the message boxes raised, which are read through LastText, Count and Clear.
    CMessageResponder messages;
};

} // namespace

TEST_F(GS1DataDlgTest, ANewGS1DataIsMadeEntryByEntry)
{
    auto* data = dynamic_cast<CUccEanData*>(
        TheVariableList().CreateVariable(VARIABLE_GS1, QStringLiteral("Pallet")));
    ASSERT_NE(data, nullptr);
    bool ran = false;
    // Registered before DoNewDialog below, which shows the dialog and blocks until it closes.
    WhenShown<CUccEanDataDlg>([&](CUccEanDataDlg* dlg) {
        EXPECT_EQ(dlg->List()->topLevelItemCount(), 0);
        EXPECT_FALSE(dlg->DeleteButton()->isEnabled());
        // Every control carries its number, as in every dialog.
        for (int id : {1219, 1243, 1515, 1168, 1170, 1000, 1001, 1132, 1072, 1254, 1178, 1521, 1522,
                       1238, 1214, 1215, 1201})
            EXPECT_NE(dlg->findChild<QWidget*>(QStringLiteral("id%1").arg(id)), nullptr) << id;
        // Add... picks from the table: 01, then 10.
        for (const char* ai : {"01", "10"}) {
            // Queued before Add is clicked, because Add opens the identifier picker modally. OK
            // stays off until a row is chosen.
            WhenShown<CGS1AISelectDlg>([ai](CGS1AISelectDlg* select) {
                EXPECT_FALSE(select->OkButton()->isEnabled());
                const auto found =
                    select->List()->findItems(QString::fromLatin1(ai), Qt::MatchExactly, 0);
                ASSERT_EQ(found.size(), 1);
                select->List()->setCurrentItem(found[0]);
                EXPECT_TRUE(select->OkButton()->isEnabled());
                QTest::mouseClick(select->OkButton(), Qt::LeftButton);
            });
            QTest::mouseClick(dlg->AddButton(), Qt::LeftButton);
        }
        ASSERT_EQ(dlg->List()->topLevelItemCount(), 2);
        EXPECT_EQ(dlg->List()->topLevelItem(0)->text(1), QStringLiteral("GTIN"));
        // The new entry is selected; "Down" is off on the last row.
        EXPECT_TRUE(dlg->UpButton()->isEnabled());
        EXPECT_FALSE(dlg->DownButton()->isEnabled());
        EXPECT_FALSE(dlg->CheckDigitBox()->isEnabled()); // 10 has no check digit
        // Selecting all first makes the typed text replace the sample instead of adding to it.
        dlg->SampleEdit()->selectAll();
        QTest::keyClicks(dlg->SampleEdit(), "LOT-9");
        // Back to the GTIN: its check digit is computed.
        dlg->List()->setCurrentItem(dlg->List()->topLevelItem(0));
        EXPECT_FALSE(dlg->UpButton()->isEnabled());
        EXPECT_TRUE(dlg->CheckDigitBox()->isEnabled());
        EXPECT_FALSE(dlg->DecimalsEdit()->isEnabled());
        dlg->SampleEdit()->selectAll();
        // Thirteen digits with the check computed. The weighted sum of 0950110153000 is 47, so the
        // check digit is 3, and the entry becomes "09501101530003".
        QTest::keyClicks(dlg->SampleEdit(), "0950110153000");
        dlg->CheckDigitBox()->click();
        // With no data-linked element, "Another Element" is refused.
        const int another = dlg->TypeCombo()->findData(CUccSubString::kElement);
        dlg->TypeCombo()->setCurrentIndex(another);
        // setCurrentIndex does not emit activated, so the signal is raised here as a user's pick
        // would raise it.
        emit dlg->TypeCombo()->activated(another);
        EXPECT_EQ(messages.LastText(),
                  QStringLiteral("No variable elements from which to source data."));
        EXPECT_EQ(dlg->TypeCombo()->currentData().toInt(), CUccSubString::kFixed);
        ran = true;
        dlg->accept();
    });
    ASSERT_TRUE(data->DoNewDialog(nullptr));
    ASSERT_TRUE(ran);
    // Each entry is written as its identifier followed by its value, in list order.
    EXPECT_EQ(data->GetBarcodeData(), QStringLiteral("0109501101530003"
                                                     "10LOT-9"));
    EXPECT_EQ(data->m_scriptName, QStringLiteral("GS1_1"));
    EXPECT_TRUE(TheScriptStore().Contains(QStringLiteral("GS1_1")));

    // A GS1-128 fed by it shows the line people read.
    CUccEan128 symbol;
    symbol.SetDataSource(SOURCE_GS1, QStringLiteral("Pallet"));
    EXPECT_EQ(symbol.m_humanReadable, QStringLiteral("(01)09501101530003(10)LOT-9"));

    // Edited: the order changed and a weight with three decimals added; a
    // decimal-point digit of 7 is refused until it is put right.
    WhenShown<CUccEanDataDlg>([&](CUccEanDataDlg* dlg) {
        // Moves the selected GTIN entry below the lot entry.
        QTest::mouseClick(dlg->DownButton(), Qt::LeftButton); // 01 below 10
        EXPECT_EQ(dlg->List()->topLevelItem(1)->text(0), QStringLiteral("01"));
        WhenShown<CGS1AISelectDlg>([](CGS1AISelectDlg* select) {
            const auto found =
                select->List()->findItems(QStringLiteral("310"), Qt::MatchExactly, 0);
            ASSERT_EQ(found.size(), 1);
            select->List()->setCurrentItem(found[0]);
            QTest::mouseClick(select->OkButton(), Qt::LeftButton);
        });
        QTest::mouseClick(dlg->AddButton(), Qt::LeftButton);
        EXPECT_TRUE(dlg->DecimalsEdit()->isEnabled());
        EXPECT_EQ(dlg->DecimalsEdit()->text(), QStringLiteral("3"));
        dlg->DecimalsEdit()->selectAll();
        // A decimals digit of 7 is refused on accept: the dialog stays open and exactly one
        // message is raised.
        QTest::keyClicks(dlg->DecimalsEdit(), "7");
        messages.Clear();
        dlg->accept();
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(messages.Count(), 1);
        dlg->DecimalsEdit()->selectAll();
        QTest::keyClicks(dlg->DecimalsEdit(), "2");
        dlg->accept();
    });
    ASSERT_TRUE(data->DoEditDialog(nullptr));
    // The 310 entry comes out as its identifier, the decimals digit 2 and six digits after the
    // GTIN.
    EXPECT_EQ(data->GetBarcodeData(), QStringLiteral("10LOT-9%10109501101530003"
                                                     "3102123456"));
    EXPECT_EQ(data->m_scriptName, QStringLiteral("GS1_1"));

    // Cancelled: nothing changes.
    WhenShown<CUccEanDataDlg>([](CUccEanDataDlg* dlg) {
        // Deleting an entry and then rejecting leaves the data untouched: DoEditDialog returns
        // false and all three entries remain.
        QTest::mouseClick(dlg->DeleteButton(), Qt::LeftButton);
        dlg->reject();
    });
    EXPECT_FALSE(data->DoEditDialog(nullptr));
    EXPECT_EQ(data->m_entries.GetSize(), 3);
}

TEST_F(GS1DataDlgTest, ADataBarOtherThanExpandedKeepsOneGtin)
{
    CUccEanData data;
    WhenShown<CUccEanDataDlg>([](CUccEanDataDlg* dlg) {
        ASSERT_EQ(dlg->List()->topLevelItemCount(), 1);
        EXPECT_EQ(dlg->List()->topLevelItem(0)->text(0), QStringLiteral("01"));
        EXPECT_FALSE(dlg->AddButton()->isEnabled());
        EXPECT_FALSE(dlg->DeleteButton()->isEnabled());
        EXPECT_FALSE(dlg->UpButton()->isEnabled());
        EXPECT_FALSE(dlg->DownButton()->isEnabled());
        dlg->accept();
    });
    // The 1 passed here yields a list holding only a 01 entry. Adding, deleting and moving are all
    // disabled, and the entry keeps its sample.
    ASSERT_TRUE(data.DoNewDialog(nullptr, 1));
    EXPECT_EQ(data.GetBarcodeData(), QStringLiteral("0101234567812342"));
}

// Fixed data that breaks its identifier's rule is shown as it is typed,
// entry by entry, and goes when it is put right: a missing check digit, a
// wrong one, the digit worked out by the program.
TEST_F(GS1DataDlgTest, FixedDataThatBreaksItsRuleIsShownAsItIsTyped)
{
    auto* data = dynamic_cast<CUccEanData*>(
        TheVariableList().CreateVariable(VARIABLE_GS1, QStringLiteral("Parcel")));
    ASSERT_NE(data, nullptr);
    bool ran = false;
    WhenShown<CUccEanDataDlg>([&](CUccEanDataDlg* dlg) {
        QLabel* fault = dlg->FaultLabel();
        ASSERT_NE(fault, nullptr);
        EXPECT_EQ(fault->objectName(), QStringLiteral("idDataFault"));
        // The new 00 entry starts from its identifier's sample, which raises no fault.
        dlg->AddEntry(0);
        EXPECT_EQ(fault->text(), QString()) << "the identifier's own sample keeps its rule";
        const struct
        {
            const char* typed;
            bool worksOutDigit;
            const char* shown;
        } steps[] = {
            {"05901234000001002", false, "(00) SSCC has 17 digits, and takes 18 numeric digits."},
            {"059012340000010029", false,
             "(00) SSCC has the check digit 9, where its digits give 3."},
            {"059012340000010023", false, ""},
            {"05901234000001002", true, ""},
            {"0590123400000100", true, "(00) SSCC has 17 digits, and takes 18 numeric digits."},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.typed);
            dlg->SampleEdit()->selectAll();
            QTest::keyClicks(dlg->SampleEdit(), QString::fromLatin1(step.typed));
            // The box is toggled only when its state differs from the step's, so each step sets it
            // without reading it back.
            if (dlg->CheckDigitBox()->isChecked() != step.worksOutDigit)
                dlg->CheckDigitBox()->click();
            EXPECT_EQ(fault->text().toStdString(), step.shown);
        }
        // Each entry shows its own.
        dlg->AddEntry(10);
        EXPECT_EQ(fault->text(), QString());
        dlg->List()->setCurrentItem(dlg->List()->topLevelItem(0));
        EXPECT_EQ(fault->text(),
                  QStringLiteral("(00) SSCC has 17 digits, and takes 18 numeric digits."));
        ran = true;
        dlg->accept();
    });
    // Shown, not refused: the data is the user's.
    ASSERT_TRUE(data->DoNewDialog(nullptr));
    ASSERT_TRUE(ran);
    // After acceptance the data itself reports the first entry's fault.
    EXPECT_EQ(data->Fault(),
              QStringLiteral("(00) SSCC has 17 digits, and takes 18 numeric digits."));
}

// A date typed into a date entry is shown when it is no date, and goes when
// it is one; a document number with a serial of letters is shown as keeping
// its rule.
TEST_F(GS1DataDlgTest, ADateThatIsNoDateIsShownAsItIsTyped)
{
    auto* data = dynamic_cast<CUccEanData*>(
        TheVariableList().CreateVariable(VARIABLE_GS1, QStringLiteral("Carton")));
    ASSERT_NE(data, nullptr);
    bool ran = false;
    WhenShown<CUccEanDataDlg>([&](CUccEanDataDlg* dlg) {
        QLabel* fault = dlg->FaultLabel();
        ASSERT_NE(fault, nullptr);
        const struct
        {
            int ai; // 0: the entry stays
            const char* typed;
            const char* shown;
        } steps[] = {
            {17, "251340", "(17) Expiration Date holds \"251340\": 13 is not a month."},
            {0, "250231",
             "(17) Expiration Date holds \"250231\": month 02 of 25 has 28 days, not 31."},
            {0, "240229", ""},
            {0, "250200", ""},
            {11, "250229",
             "(11) Production Date holds \"250229\": month 02 of 25 has 28 days, not 29."},
            {7003, "2512312400", "(7003) Expiration Date and Time holds \"2512312400\": 24 is "
                                 "not an hour."},
            {0, "2512312359", ""},
            {253, "5901234000017AB7", ""},
            {0, "590123400001AB7", "(253) GDTI holds \"A\", and takes 13 numeric digits, then up "
                                   "to 17 alphanumeric characters."},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.typed);
            if (step.ai)
                dlg->AddEntry(step.ai);
            dlg->SampleEdit()->selectAll();
            QTest::keyClicks(dlg->SampleEdit(), QString::fromLatin1(step.typed));
            EXPECT_EQ(fault->text().toStdString(), step.shown);
        }
        ran = true;
        dlg->accept();
    });
    ASSERT_TRUE(data->DoNewDialog(nullptr));
    ASSERT_TRUE(ran);
}
