// The pages of the date/time stamp, the price calculation, the incrementing
// number and the option list, driven as the user does through each
// variable's own new-variable and edit dialogs.
#include "DateTimePage.h"
#include "IncPage.h"
#include "OptionListPage.h"
#include "PriceCalcPage.h"
#include "SourceChoice.h"
#include "VariableDialogs.h"
#include "VariableSheet.h"

#include "AppContext.h"
#include "DateTime.h"
#include "Element.h"
#include "ElementList.h"
#include "IncNumber.h"
#include "MessageBox.h"
#include "OptionList.h"
#include "PriceCalculation.h"
#include "Seams.h"
#include "SequenceStore.h"
#include "TestSupport.h"
#include "VariableList.h"
#include "VariableParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <ctime>
#include <functional>

#include <gtest/gtest.h>

// Drives the new-variable wizards and property sheets of four variable types page by page, as a
// user would, then checks the values each variable keeps and prints. DoNewDialog and DoEditDialog
// show the sheet modally and return only when it closes, so each test first queues an action with
// WhenShown. That action finds the sheet as the active modal widget and works its controls through
// Click, Retype and Current. It sets a walked flag just before its last Finish, so the test can
// tell the action ran to the end. The fixture fixes the clock and time zone, calls the variable
// parts and dialogs setup, and records the message boxes raised; tests read that record to see a
// refusal. PrintTo lets gtest print QString values in failure messages.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Runs the action on the variable's sheet once it shows.
void WhenShown(std::function<void(CVariableSheet*)> action)
{
    // The modal sheet blocks the test, so a heap timer polls for it from inside the dialog's event
    // loop; it is created before the dialog call and frees itself with deleteLater once it has
    // fired its action.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        // Only a CVariableSheet is taken; any other modal widget, or none yet, leaves the timer
        // ticking.
        if (auto* sheet = qobject_cast<CVariableSheet*>(QApplication::activeModalWidget())) {
            // Stopped before the action runs, because a click in the action can open a nested
            // modal loop, such as a message box, in which the timer would fire again and rerun the
            // action.
            timer->stop();
            timer->deleteLater();
            action(sheet);
            // A sheet the action left open is closed, so nothing waits.
            if (sheet->isVisible())
                sheet->reject();
        }
    });
    // A 5 ms poll: the action runs within a few ticks of the sheet showing.
    timer->start(5);
}

// A failed ASSERT here only returns from Click, not from the test; the test goes on, and its later
// checks or the walked flag show the failure.
void Click(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    // The button's text goes into the failure message, so a disabled button can be told from
    // others.
    ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
    button->click();
}

// Clears the edit with select-all and Delete instead of setText, so the edit gets key events as
// from a user and its change handlers run as they would for typing.
void Retype(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // A letter no key of the test's keyboard gives comes as typed text.
    for (QChar c : text) {
        // Characters below 0x80 go as key clicks; any other character is sent as a key event
        // carrying only its text.
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT needs a void function; callers that must
// not go on with null assert the result themselves.
template <class Page> Page* Current(CVariableSheet* sheet)
{
    auto* page = qobject_cast<Page*>(sheet->CurrentPage());
    EXPECT_NE(page, nullptr);
    return page;
}

// A data link with no fields, no records and no columns, whose link kind is whatever kind holds.
// Set in the context, it makes the date page refuse a database source.
class CStoreLink : public CDataLinkSeam
{
public:
    int kind = 1;
    int GetLinkKind() const override { return kind; }
    QString GetFieldValue(const QString&) override { return QString(); }
    int GetStoreRecordCount() override { return 0; }
    bool TableHasColumn(const QString&) override { return false; }
};

class VariablePagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The widgets need an application object before any sheet is built.
        EnsureWidgetApp();
        // UTC makes the fixed clock print 09:05 on any machine, whatever its own zone.
        tz.Set("UTC");
        RegisterVariableSignParts();
        InstallVariableDialogs();
        // 15 January 2026, 09:05 UTC, a Thursday.
        CDateTime::s_clock = [] { return std::time_t(1768467900); };
    }
    // Reset so later code reads the real clock again.
    void TearDown() override { CDateTime::s_clock = nullptr; }

    // dynamic_cast yields null if the list makes some other type or nothing, so every caller
    // asserts the pointer.
    template <class T> T* Create(int type, const char* name)
    {
        return dynamic_cast<T*>(TheVariableList().CreateVariable(type, QString::fromLatin1(name)));
    }

    // A home directory for the test; the sequences test writes Tabrel.sns into it.
    CTestHome home;
    // Holds TZ for the test while SetUp sets it to UTC.
    CScopedEnv tz{"TZ"};
    // Tests set its dataLink to a local link and clear it before that link goes out of scope.
    CAppContext context;
    // Answers the message boxes raised during a test; Count and LastText show how many came and
    // the last text.
    CMessageResponder messages;
};

} // namespace

TEST_F(VariablePagesTest, DateTimeStampFormatAndOffset)
{
    auto* stamp = Create<CDateTime>(VARIABLE_DATE_TIME, "Packed");
    ASSERT_NE(stamp, nullptr);
    bool walked = false;
    WhenShown([&](CVariableSheet* sheet) {
        // A new variable opens as a wizard; the edit dialog later does not.
        EXPECT_TRUE(sheet->IsWizard());
        auto* format = Current<CDateTimePage1>(sheet);
        ASSERT_NE(format, nullptr);
        // The standard formats are shown as the time they print.
        ASSERT_EQ(format->FormatList()->count(), 21);
        EXPECT_EQ(format->FormatList()->item(0)->text(), "15.01.26");
        EXPECT_EQ(format->FormatList()->item(2)->text(), "Thursday 15 January 2026");
        EXPECT_EQ(format->FormatList()->currentRow(), 0);
        // While a listed format is chosen, the format edit is off; Finish is off on the first of
        // the two pages.
        EXPECT_FALSE(format->FormatEdit()->isEnabled());
        EXPECT_FALSE(sheet->FinishButton()->isEnabled());

        // Row 7 is the hour-and-minute format; choosing it copies its pattern into the edit and
        // the sample.
        format->FormatList()->setCurrentRow(7);
        EXPECT_EQ(format->FormatEdit()->text(), "%H:%M");
        EXPECT_EQ(format->Sample()->text(), "09:05");

        Click(format->CustomButton());
        EXPECT_TRUE(format->FormatEdit()->isEnabled());
        Retype(format->FormatEdit(), "week %U, %d %b %");
        // A trailing "%" is a conversion not yet typed: left out.
        EXPECT_EQ(format->Sample()->text(), "week 03, 15 Jan ");
        // Typing a custom format leaves no row chosen in the list.
        EXPECT_EQ(format->FormatList()->currentRow(), -1);
        Click(sheet->NextButton());

        auto* offset = Current<CDateTimePage2>(sheet);
        ASSERT_NE(offset, nullptr);
        EXPECT_TRUE(offset->NormalButton()->isChecked());
        // Under Normal, the offset fields and the extra-days check are off until Offset is chosen.
        EXPECT_FALSE(offset->DaysEdit()->isEnabled());
        EXPECT_FALSE(offset->AllowCheck()->isEnabled());
        Click(offset->OffsetButton());
        Retype(offset->DaysEdit(), "3");
        // Not a number, so Finish below must refuse it.
        Retype(offset->WeeksEdit(), "two");
        Click(offset->AllowCheck());
        EXPECT_TRUE(offset->PromptEdit()->isEnabled());
        // With the extra days allowed, the prompt is on but the field combo stays off, as the
        // keyboard is the source.
        EXPECT_FALSE(offset->FieldCombo()->isEnabled());
        Retype(offset->PromptEdit(), "Extra days");

        // Weeks that are no number: told, and the page stays.
        Click(sheet->FinishButton());
        // One message for the bad weeks, and the sheet stays open.
        EXPECT_EQ(messages.Count(), 1);
        EXPECT_TRUE(sheet->isVisible());
        Retype(offset->WeeksEdit(), "1");
        walked = true;
        Click(sheet->FinishButton());
    });
    // Finish makes DoNewDialog return true; walked shows the action got past all its asserts.
    ASSERT_TRUE(stamp->DoNewDialog(nullptr));
    ASSERT_TRUE(walked);
    EXPECT_EQ(stamp->m_format, "week %U, %d %b ");
    // 3 days plus 1 week: 3 + 7 = 10 days.
    EXPECT_EQ(stamp->m_offsetDays, 10);
    EXPECT_TRUE(stamp->m_allowAdditional);
    EXPECT_EQ(stamp->m_additionalSource, CDateTime::ADDITIONAL_KEYBOARD);
    EXPECT_EQ(stamp->m_prompt, "Extra days");
    // The fixed date of 15 January moved by 10 days gives 25 January, printed with the stored
    // format, trailing space and all.
    EXPECT_EQ(stamp->GetValue(), "week 04, 25 Jan ");

    // The property sheet shows 10 days as 1 week and 3 days; a database
    // source is refused while the link keeps the sign's data store.
    CStoreLink store;
    // The local link is in the context only for this dialog and is cleared below, before it goes
    // out of scope.
    context.dataLink = &store;
    WhenShown([&](CVariableSheet* sheet) {
        EXPECT_FALSE(sheet->IsWizard());
        EXPECT_EQ(sheet->windowTitle(), "Date/Time Stamp Properties");
        EXPECT_EQ(sheet->findChild<QTabWidget*>()->count(), 2);
        auto* offset = qobject_cast<CDateTimePage2*>(sheet->Page(1));
        ASSERT_NE(offset, nullptr);
        EXPECT_TRUE(offset->OffsetButton()->isChecked());
        // The 10 stored days are split back: 10 / 7 = 1 week and 10 % 7 = 3 days.
        EXPECT_EQ(offset->DaysEdit()->text(), "3");
        EXPECT_EQ(offset->WeeksEdit()->text(), "1");
        messages.Clear();
        offset->SourceCombo()->setCurrentIndex(1);
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice,
        // so the test emits it to run the page's handler.
        emit offset->SourceCombo()->activated(1);
        EXPECT_EQ(messages.LastText(),
                  "The database link is being used for data storage, and cannot be used as a "
                  "data source.");
        // The refusal turns the source combo back to its first entry.
        EXPECT_EQ(offset->SourceCombo()->currentIndex(), 0);
        Retype(offset->DaysEdit(), "4");
        Click(sheet->FinishButton());
    });
    ASSERT_TRUE(stamp->DoEditDialog(nullptr));
    // 4 days plus the 1 week still in the weeks edit: 11.
    EXPECT_EQ(stamp->m_offsetDays, 11);
    context.dataLink = nullptr;

    // Cancel leaves the variable as it was.
    WhenShown([](CVariableSheet* sheet) {
        auto* offset = qobject_cast<CDateTimePage2*>(sheet->Page(1));
        Click(offset->NormalButton());
        Click(sheet->CancelButton());
    });
    // Cancel makes DoEditDialog return false, and the Normal choice made before it is not kept.
    EXPECT_FALSE(stamp->DoEditDialog(nullptr));
    EXPECT_EQ(stamp->m_offsetDays, 11);
}

TEST_F(VariablePagesTest, PriceCalculationTypeInputsAndRounding)
{
    auto* calc = Create<CPriceCalculation>(VARIABLE_PRICE_CALC, "Offer");
    ASSERT_NE(calc, nullptr);
    bool walked = false;
    WhenShown([&](CVariableSheet* sheet) {
        auto* type = Current<CPriceCalcPage1>(sheet);
        ASSERT_NE(type, nullptr);
        // The first calculation type is chosen at the start.
        EXPECT_TRUE(type->TypeButton(0)->isChecked());
        Click(type->TypeButton(2));
        EXPECT_EQ(type->Description()->text(),
                  "The result of applying a percentage discount to a price.");
        Click(sheet->NextButton());

        auto* a = Current<CPriceCalcPage2>(sheet);
        EXPECT_EQ(a->Description()->text(), "Please specify, or select the source of, the price "
                                            "to which the discount should be applied.");
        // No element to take from, no database: those choices are off.
        EXPECT_FALSE(a->Source()->Button(SOURCE_ELEMENT)->isEnabled());
        EXPECT_FALSE(a->Source()->Button(SOURCE_DATABASE)->isEnabled());
        Retype(a->Source()->ValueEdit(), "12.50");
        Click(sheet->NextButton());

        auto* b = Current<CPriceCalcPage2>(sheet);
        // The second input has its own page, a second instance of the same page class.
        ASSERT_NE(b, a);
        Click(a->Source()->Button(SOURCE_FIXED)); // the other page's button: no effect here
        b->Source()->ValueEdit()->clear();
        Click(sheet->NextButton());
        // An empty fixed value is refused and the wizard stays on that page.
        EXPECT_EQ(messages.LastText(), "No fixed value specified.");
        EXPECT_EQ(sheet->CurrentPage(), b);
        // A value that is no number (a letter O for a nought) is refused,
        // not read as the 1 it begins with.
        Retype(b->Source()->ValueEdit(), "1O.50");
        Click(sheet->NextButton());
        EXPECT_EQ(messages.LastText(), "Please enter a number.");
        EXPECT_EQ(sheet->CurrentPage(), b);
        Click(b->Source()->Button(SOURCE_KEYBOARD));
        // Choosing the keyboard moves focus to the prompt edit and turns the value edit off.
        EXPECT_EQ(b->window()->focusWidget(), b->Source()->PromptEdit());
        EXPECT_FALSE(b->Source()->ValueEdit()->isEnabled());
        QTest::keyClicks(b->Source()->PromptEdit(), "Discount %");
        Click(sheet->NextButton());

        auto* rounding = Current<CPriceCalcPage3>(sheet);
        // A price step starts at 0.01, rounding down.
        EXPECT_EQ(rounding->RoundEdit()->text(), "0.01");
        EXPECT_TRUE(rounding->RoundDownCheck()->isChecked());
        Retype(rounding->RoundEdit(), "0.001");
        // Back to the type, and a percentage is rounded in whole percent.
        Click(sheet->BackButton());
        Click(sheet->BackButton());
        Click(sheet->BackButton());
        Click(Current<CPriceCalcPage1>(sheet)->TypeButton(1));
        Click(sheet->NextButton());
        Click(sheet->NextButton());
        Click(sheet->NextButton());
        // For the percentage type, the unit label shows % and the step edit is reset to 0.
        EXPECT_EQ(rounding->UnitLabel()->text(), "%");
        EXPECT_EQ(rounding->RoundEdit()->text(), "0");
        Retype(rounding->RoundEdit(), "250");
        walked = true;
        Click(sheet->FinishButton());
    });
    ASSERT_TRUE(calc->DoNewDialog(nullptr));
    ASSERT_TRUE(walked);
    EXPECT_EQ(calc->m_type, CPriceCalculation::CALC_DISCOUNT);
    EXPECT_EQ(calc->m_inputs[0].sourceKind, SOURCE_FIXED);
    EXPECT_EQ(calc->m_inputs[0].data, "12.50");
    EXPECT_EQ(calc->m_inputs[1].sourceKind, SOURCE_KEYBOARD);
    // The keyboard input is given the source name source1, which SetSourceValue names below.
    EXPECT_EQ(calc->m_inputs[1].sourceName, "source1");
    EXPECT_EQ(calc->m_inputs[1].prompt, "Discount %");
    // The 250 typed on the rounding page is kept as 100.
    EXPECT_DOUBLE_EQ(calc->m_roundTo, 100.0); // a percentage step is 1 to 100
    EXPECT_FALSE(calc->m_roundUp);
    calc->SetSourceValue("2.5", SOURCE_KEYBOARD, "source1", TRUE);
    // Rounded down to a step of 100, 80 gives 0.
    EXPECT_EQ(calc->GetValue(), "0"); // 80 % to a step of 100 %

    // The property sheet has the inputs and the rounding only; a step below
    // a hundredth becomes one.
    calc->m_type = CPriceCalculation::CALC_DISCOUNTED_PRICE;
    WhenShown([&](CVariableSheet* sheet) {
        EXPECT_EQ(sheet->windowTitle(), "Price Calculation Properties");
        // Two input pages and the rounding page; the type page is left out.
        ASSERT_EQ(sheet->PageCount(), 3);
        auto* rounding = qobject_cast<CPriceCalcPage3*>(sheet->Page(2));
        ASSERT_NE(rounding, nullptr);
        Retype(rounding->RoundEdit(), "0.001");
        Click(rounding->RoundDownCheck());
        Click(sheet->FinishButton());
    });
    ASSERT_TRUE(calc->DoEditDialog(nullptr));
    // The 0.001 typed is raised to 0.01, and the click turns rounding down off, so rounding goes
    // up.
    EXPECT_DOUBLE_EQ(calc->m_roundTo, 0.01);
    EXPECT_TRUE(calc->m_roundUp);
    calc->SetSourceValue("20", SOURCE_KEYBOARD, "source1", TRUE);
    // 20 taken off 12.50 as a percent is exactly 10, so rounding up to 0.01 still prints 10.00.
    EXPECT_EQ(calc->GetValue(), "10.00");
}

TEST_F(VariablePagesTest, IncrementingNumberStartIncrementAndLimit)
{
    // No sequences file is loaded here; the store gets its one name by hand on the next line.
    ASSERT_FALSE(LoadSequenceStore());
    TheSequenceStore().SetValue("Tickets", "0100");
    // An element in the list makes the element source available on the start page.
    auto* element = new CElement;
    element->m_name = "Batch";
    TheElementList().AddTail(element);

    auto* n = Create<CIncNumber>(VARIABLE_INCREMENTING, "Serial");
    ASSERT_NE(n, nullptr);
    bool walked = false;
    WhenShown([&](CVariableSheet* sheet) {
        auto* start = Current<CIncPage1>(sheet);
        CSourceChoice* source = start->Source();
        EXPECT_TRUE(source->Button(SOURCE_FIXED)->isChecked());
        EXPECT_EQ(source->ValueEdit()->text(), "1");
        EXPECT_TRUE(source->Button(SOURCE_ELEMENT)->isEnabled());
        source->ValueEdit()->clear();
        Click(sheet->NextButton());
        // An empty fixed start is refused; this is the first of four messages counted at the end.
        EXPECT_EQ(messages.LastText(), "No start value specified.");

        // A serial number: a known name (any case) shows its next number; a
        // new name needs one.
        Click(source->Button(CIncNumber::SOURCE_SEQUENCE));
        EXPECT_EQ(source->SequenceCombo()->currentText(), "Tickets");
        EXPECT_EQ(source->NextNumberEdit()->text(), "0100");
        // An unknown name clears the next-number edit, and Next then refuses it.
        source->SequenceCombo()->setEditText("Crates");
        EXPECT_EQ(source->NextNumberEdit()->text(), "");
        Click(sheet->NextButton());
        EXPECT_EQ(messages.LastText(), "Invalid serial number definition");
        // The name is matched in any case and shows the stored number again.
        source->SequenceCombo()->setEditText("TICKETS");
        EXPECT_EQ(source->NextNumberEdit()->text(), "0100");
        Retype(source->NextNumberEdit(), "0120");
        Click(sheet->NextButton());

        auto* increment = Current<CIncPage2>(sheet);
        EXPECT_TRUE(increment->IncrementButton()->isChecked());
        EXPECT_EQ(increment->ByBox()->value(), 1);
        // The style combo's index is the style value; the custom style needs a sequence.
        increment->StyleCombo()->setCurrentIndex(CIncNumber::STYLE_CUSTOM);
        EXPECT_TRUE(increment->SequenceEdit()->isEnabled());
        Click(sheet->NextButton());
        EXPECT_EQ(messages.LastText(), "No custom sequence specified.");
        increment->StyleCombo()->setCurrentIndex(CIncNumber::STYLE_DECIMAL);
        // Decrement with a step of 2 every 3 labels; stored as an amount of -2 and a frequency of
        // 3.
        Click(increment->DecrementButton());
        increment->ByBox()->setValue(2);
        increment->LabelsBox()->setValue(3);
        Click(sheet->NextButton());

        auto* limit = Current<CIncPage3>(sheet);
        EXPECT_EQ(limit->ActionCombo()->currentText(), "No Limit");
        // Under No Limit, the limit source is off until an action is chosen.
        EXPECT_FALSE(limit->Source()->isEnabled());
        limit->ActionCombo()->setCurrentIndex(CIncNumber::LIMIT_RESTART);
        limit->Source()->ValueEdit()->clear();
        Click(sheet->FinishButton());
        EXPECT_EQ(messages.LastText(), "No limit value specified.");
        Retype(limit->Source()->ValueEdit(), "0110");
        walked = true;
        Click(sheet->FinishButton());
    });
    ASSERT_TRUE(n->DoNewDialog(nullptr));
    ASSERT_TRUE(walked);
    EXPECT_EQ(n->m_startSource, CIncNumber::SOURCE_SEQUENCE);
    // The store's own spelling is kept, not the TICKETS typed.
    EXPECT_EQ(n->m_startName, "Tickets");
    // The next number typed on the start page is written to the store when the wizard finishes.
    EXPECT_EQ(TheSequenceStore().GetValue("Tickets"), "0120");
    EXPECT_EQ(n->GetValue(), "0120");
    EXPECT_EQ(n->m_amount, -2);
    EXPECT_EQ(n->m_frequency, 3);
    EXPECT_EQ(n->m_incrementType, CIncNumber::INCREMENT_LABELS);
    EXPECT_EQ(n->m_limitAction, CIncNumber::LIMIT_RESTART);
    EXPECT_EQ(n->m_limitValue, "0110");

    // The property sheet: every page at once; Every Page is taken.
    WhenShown([&](CVariableSheet* sheet) {
        EXPECT_EQ(sheet->windowTitle(), "Incrementing Number Properties");
        auto* increment = qobject_cast<CIncPage2*>(sheet->Page(1));
        ASSERT_NE(increment, nullptr);
        EXPECT_TRUE(increment->DecrementButton()->isChecked());
        EXPECT_EQ(increment->LabelsBox()->value(), 3);
        // setChecked, not a click, chooses Every Page; the sheet reads the radio state when Finish
        // is clicked.
        increment->PageButton()->setChecked(true);
        Click(sheet->FinishButton());
    });
    ASSERT_TRUE(n->DoEditDialog(nullptr));
    EXPECT_EQ(n->m_incrementType, CIncNumber::INCREMENT_PAGE);
    // The four refusals from the new dialog; the edit dialog adds none.
    EXPECT_EQ(messages.Count(), 4);
}

// A sequences file that names "Parcel" twice: its reading says so; the
// Serial Number list offers the name once with the later number, and a
// number taken from it is not written over the file, which keeps both.
TEST_F(VariablePagesTest, ASequenceNamedTwiceInItsFileIsOfferedOnceAndTheFileKept)
{
    // "Parcel" with 0041, "Tray" with 7, "Parcel" with 0057.
    const QByteArray file("\x03\x00\x06Parcel\x04" "0041\x04Tray\x01" "7\x06Parcel\x04" "0057", 33);
    {
        // The file is written into the test home before the store is loaded, so the load reads it.
        QFile sns(home.FilePath("Tabrel.sns"));
        ASSERT_TRUE(sns.open(QIODevice::WriteOnly));
        ASSERT_EQ(sns.write(file), file.size());
    }
    // The load reports failure and raises exactly one message about the repeated name.
    EXPECT_FALSE(LoadSequenceStore());
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().contains(
        "it holds two number sequences named \"Parcel\"; the later one is used"))
        << messages.LastText().toStdString();

    auto* n = Create<CIncNumber>(VARIABLE_INCREMENTING, "Serial");
    ASSERT_NE(n, nullptr);
    bool walked = false;
    WhenShown([&](CVariableSheet* sheet) {
        auto* start = Current<CIncPage1>(sheet);
        CSourceChoice* source = start->Source();
        Click(source->Button(CIncNumber::SOURCE_SEQUENCE));
        QStringList offered;
        for (int i = 0; i < source->SequenceCombo()->count(); ++i)
            offered << source->SequenceCombo()->itemText(i);
        // Each name is listed once, even though the file names Parcel twice.
        EXPECT_EQ(offered, QStringList({"Parcel", "Tray"}));
        source->SequenceCombo()->setEditText("Parcel");
        // The later of the two Parcel numbers is shown.
        EXPECT_EQ(source->NextNumberEdit()->text(), "0057");
        Retype(source->NextNumberEdit(), "0060");
        Click(sheet->NextButton());
        Click(sheet->NextButton());
        walked = true;
        Click(sheet->FinishButton());
    });
    ASSERT_TRUE(n->DoNewDialog(nullptr));
    ASSERT_TRUE(walked);
    // The store holds the new number 0060 for Parcel.
    EXPECT_EQ(TheSequenceStore().GetValue("Parcel"), "0060");
    // Saving reports failure, the file on disk is byte for byte as written, and no message is
    // added.
    EXPECT_FALSE(SaveSequenceStore());
    QFile sns(home.FilePath("Tabrel.sns"));
    ASSERT_TRUE(sns.open(QIODevice::ReadOnly));
    EXPECT_EQ(sns.readAll(), file);
    EXPECT_EQ(messages.Count(), 1);
}

TEST_F(VariablePagesTest, OptionListTypedWithSeparateData)
{
    auto* list = Create<COptionList>(VARIABLE_OPTION_LIST, "Size");
    ASSERT_NE(list, nullptr);
    bool walked = false;
    WhenShown([&](CVariableSheet* sheet) {
        auto* how = Current<COptionListPage1>(sheet);
        // Typed options are chosen at the start.
        EXPECT_TRUE(how->TypedButton()->isChecked());
        // No database can be reached: the page stays.
        Click(how->DatabaseButton());
        Click(sheet->NextButton());
        EXPECT_EQ(sheet->CurrentPage(), how);
        // The unreachable database gives one message and no page change.
        EXPECT_EQ(messages.Count(), 1);
        Click(how->TypedButton());
        Click(sheet->NextButton());

        auto* typed = Current<COptionListPage2>(sheet);
        Click(sheet->NextButton());
        // Next refuses an empty list; with an empty edit, Add is off.
        EXPECT_EQ(messages.LastText(), "An option list must contain at least one option.");
        EXPECT_FALSE(typed->AddButton()->isEnabled());
        QTest::keyClicks(typed->OptionEdit(), "Small");
        // Return adds the option without moving to the next page.
        QTest::keyClick(typed->OptionEdit(), Qt::Key_Return); // Enter adds, and stays
        EXPECT_EQ(sheet->CurrentPage(), typed);
        QTest::keyClicks(typed->OptionEdit(), "Large");
        Click(typed->AddButton());
        QTest::keyClicks(typed->OptionEdit(), "Large");
        // Add is off again while the edit holds a name already listed.
        EXPECT_FALSE(typed->AddButton()->isEnabled()); // already listed
        Retype(typed->OptionEdit(), "Extra");
        Click(typed->AddButton());
        QTest::keyClicks(typed->OptionEdit(), "Medium");
        Click(typed->AddButton());
        EXPECT_EQ(typed->Options(), (QStringList{"Small", "Large", "Extra", "Medium"}));
        // Move the last to the top, sort, remove one.
        typed->List()->setCurrentItem(typed->List()->topLevelItem(3));
        // MoveButton(0) moves the chosen option to the top.
        Click(typed->MoveButton(0));
        EXPECT_EQ(typed->Options().first(), "Medium");
        Click(typed->SortButton());
        EXPECT_EQ(typed->Options(), (QStringList{"Extra", "Large", "Medium", "Small"}));
        QTest::mouseClick(typed->List()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          typed->List()->visualItemRect(typed->List()->topLevelItem(0)).center());
        // Clicking a row copies its option into the edit; Remove then takes Extra out.
        EXPECT_EQ(typed->OptionEdit()->text(), "Extra");
        Click(typed->RemoveButton());
        QTest::keyClicks(typed->PromptEdit(), "Size?");
        Click(sheet->NextButton());

        auto* kind = Current<COptionListPage3>(sheet);
        EXPECT_TRUE(kind->NormalButton()->isChecked());
        EXPECT_TRUE(sheet->FinishButton()->isEnabled());
        Click(kind->SeparateButton());
        // Choosing separate data turns Finish off until the page of pairs is reached.
        EXPECT_FALSE(sheet->FinishButton()->isEnabled());
        Click(sheet->NextButton());

        auto* pairs = Current<COptionListPage2>(sheet);
        ASSERT_NE(pairs, typed);
        // The three options left after Extra was removed.
        ASSERT_EQ(pairs->List()->topLevelItemCount(), 3);
        const char* codes[] = {"L", "M", "S"};
        for (int i = 0; i < 3; ++i) {
            QTreeWidgetItem* item = pairs->List()->topLevelItem(i);
            pairs->List()->setCurrentItem(item);
            QTest::mouseClick(pairs->List()->viewport(), Qt::LeftButton, Qt::NoModifier,
                              pairs->List()->visualItemRect(item).center());
            // Each row is chosen by click, given a code and updated, so the codes follow the
            // sorted options.
            Retype(pairs->DataEdit(), QString::fromLatin1(codes[i]));
            Click(pairs->UpdateButton());
        }
        walked = true;
        Click(sheet->FinishButton());
    });
    ASSERT_TRUE(list->DoNewDialog(nullptr));
    ASSERT_TRUE(walked);
    EXPECT_EQ(list->m_options, (QStringList{"Large", "Medium", "Small"}));
    EXPECT_EQ(list->m_dataValues, (QStringList{"L", "M", "S"}));
    EXPECT_TRUE(list->m_separateData);
    EXPECT_EQ(list->m_prompt, "Size?");
    // With no source value set, the first option's data is printed.
    EXPECT_EQ(list->GetValue(), "L");
    // Choosing Small by keyboard prints its data, S.
    list->SetSourceValue("Small", SOURCE_KEYBOARD, QString(), TRUE);
    EXPECT_EQ(list->GetValue(), "S");

    // The property sheet edits the pairs on one page.
    WhenShown([&](CVariableSheet* sheet) {
        EXPECT_EQ(sheet->windowTitle(), "Option List Properties");
        ASSERT_EQ(sheet->PageCount(), 1);
        auto* pairs = qobject_cast<COptionListPage2*>(sheet->Page(0));
        ASSERT_NE(pairs, nullptr);
        EXPECT_EQ(pairs->List()->topLevelItem(2)->text(1), "S");
        pairs->List()->setCurrentItem(pairs->List()->topLevelItem(2));
        // The pairs move together: Small goes to the top with its S.
        Click(pairs->MoveButton(0));
        Click(sheet->FinishButton());
    });
    ASSERT_TRUE(list->DoEditDialog(nullptr));
    EXPECT_EQ(list->m_options, (QStringList{"Small", "Large", "Medium"}));
    EXPECT_EQ(list->m_dataValues, (QStringList{"S", "L", "M"}));
}

// Sort orders the options as their Windows-1252 bytes are ordered, and
// options in letters beyond that encoding after them, each in its own order
// rather than all as one "?".
TEST_F(VariablePagesTest, OptionListSortKeepsLettersBeyondWindows1252Apart)
{
    auto* list = Create<COptionList>(VARIABLE_OPTION_LIST, "Cheese");
    ASSERT_NE(list, nullptr);
    // Mixes plain letters, letters within Windows-1252, letters outside it, and a real "?".
    const QStringList typedOrder = {"Жёлтый", "Ωmega", "Zucker", "€ Preis", "Βήτα",
                                    "apple", "Äpfel", "?"};
    bool walked = false;
    WhenShown([&](CVariableSheet* sheet) {
        Click(sheet->NextButton());
        auto* typed = Current<COptionListPage2>(sheet);
        for (const QString& option : typedOrder) {
            Retype(typed->OptionEdit(), option);
            Click(typed->AddButton());
        }
        ASSERT_EQ(typed->Options(), typedOrder);
        Click(typed->SortButton());
        // ? (0x3F), Z (0x5A), a (0x61), € (0x80) and Ä (0xC4) follow their Windows-1252 bytes; the
        // Greek and Cyrillic options come after them in their own order, not folded together with
        // the real "?".
        EXPECT_EQ(typed->Options(), (QStringList{"?", "Zucker", "apple", "€ Preis", "Äpfel",
                                                 "Βήτα", "Ωmega", "Жёлтый"}));
        walked = true;
        Click(sheet->NextButton());
        Click(sheet->FinishButton());
    });
    ASSERT_TRUE(list->DoNewDialog(nullptr));
    ASSERT_TRUE(walked);
    // The order from the sort is the order the variable keeps after Finish.
    EXPECT_EQ(list->m_options.first(), "?");
    EXPECT_EQ(list->m_options.last(), "Жёлтый");
}
