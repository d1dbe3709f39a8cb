// Choosing "database field" as the source of an element in the designer's
// real main frame while the sign has no database: the connection wizard
// links the sign first, and a wizard cancelled halfway leaves the sign and
// the element as they were.
#include "AppContext.h"
#include "Commands.h"
#include "ConnectionWizard.h"
#include "DataSourceMap.h"
#include "DatabaseLink.h"
#include "DateTime.h"
#include "DateTimePage.h"
#include "DesignView.h"
#include "DesignerTest.h"
#include "DialogAnswer.h"
#include "ElementList.h"
#include "IncNumber.h"
#include "IncPage.h"
#include "MacroScript.h"
#include "MacroScriptDlg.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "OptionList.h"
#include "OptionListPage.h"
#include "PaneParts.h"
#include "Preferences.h"
#include "PriceCalcPage.h"
#include "PriceCalculation.h"
#include "ScriptPage.h"
#include "ScriptStore.h"
#include "SignApp.h"
#include "SignData.h"
#include "SourceChoice.h"
#include "TestSupport.h"
#include "Text.h"
#include "VariableList.h"
#include "VariableSheet.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Fixture for these tests. The constructor writes a small CSV into the test home folder. The
// destructor clears the file-choice hook. The helpers place a text element, reach the pane's
// source-kind combo and drive the connection wizard one page at a time.
class LinkFromPaneTest : public CDesignerFixture
{
protected:
    LinkFromPaneTest()
    {
        // The file has a header row and two records, Widget and Gadget, with CRLF line ends; later
        // checks rely on the fields Name, Code, Price and on a record count of 2.
        csv = home.FilePath("prices.csv");
        QFile file(csv);
        // A failure to create the file is recorded, but the constructor goes on, so the tests
        // still run and fail later on the missing data.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Name,Code,Price\r\nWidget,TAB0000001,2.50\r\nGadget,TAB0000002,7\r\n");
    }
    // Tests set chooseFile to lambdas that capture their own locals by reference; clearing it here
    // keeps a later test from calling into a finished test's stack.
    ~LinkFromPaneTest() override { FrameHooks().chooseFile = nullptr; }
    // True only when the designer started at the given size and a view exists; FullSize is applied
    // before any test clicks into the view.
    bool Start()
    {
        if (!StartDesigner(QSize(1300, 1000)))
            return false;
        if (view)
            view->FullSize();
        return view != nullptr;
    }
    CText* PlaceText(CPoint at = CPoint(300, 400))
    {
        // Refreshes action states first, since QAction::trigger does nothing on an action left
        // disabled from an earlier state.
        frame->UpdateActionsNow();
        frame->Action(ID_TOOL_TEXT)->trigger();
        // The click goes to the device point for the logical position; the result is null if the
        // click did not leave a text element as primary selection.
        const CPoint p = view->LPtoDP(at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(p.x, p.y));
        return dynamic_cast<CText*>(view->Selection().Primary());
    }
    QComboBox* SourceType() const
    {
        // The source-kind combo lives on the first tab of this tab widget, so that tab is made
        // current before the combo is searched for; a missing tab widget records a failure and
        // yields null.
        auto* tabs = frame->PropertyPane()->findChild<QTabWidget*>(QStringLiteral("id1092"));
        EXPECT_NE(tabs, nullptr);
        if (!tabs)
            return nullptr;
        tabs->setCurrentIndex(0);
        return tabs->widget(0)->findChild<QComboBox*>(QStringLiteral("id1000"));
    }
    // Chooses the source kind in the pane; the wizard it opens is answered
    // by drive once it is shown.
    void ChooseSource(int kind, std::function<void(CConnectionWizard&)> drive)
    {
        QComboBox* type = SourceType();
        ASSERT_NE(type, nullptr);
        // QComboBox::setCurrentIndex does not emit activated, which Qt sends only for user
        // choices, so the signal is emitted by hand to run the pane's handler.
        const int index = type->findData(kind);
        // WhileModal runs the first lambda, hands the wizard to drive once it is shown, and
        // reports whether the wizard appeared at all.
        EXPECT_TRUE(WhileModal<CConnectionWizard>(
            [&] {
                type->setCurrentIndex(index);
                emit type->activated(index);
            },
            std::move(drive)));
    }
    // Clicks a wizard button with the mouse; Next by default, Finish or Cancel when passed.
    static void Next(CConnectionWizard& wizard, QWizard::WizardButton which = QWizard::NextButton)
    {
        QTest::mouseClick(wizard.button(which), Qt::LeftButton);
    }
    // Searches only the current page, so each call must come after the Next that shows the page
    // holding the named control; null otherwise.
    template <class T> static T* On(CConnectionWizard& wizard, const char* name)
    {
        return wizard.currentPage()->findChild<T*>(QString::fromLatin1(name));
    }

    // Absolute path of the CSV written by the constructor, shared by every test.
    QString csv;
};

TEST_F(LinkFromPaneTest, DatabaseFieldSourceLinksTheSignThroughTheWizard)
{
    ASSERT_TRUE(Start());
    CText* text = PlaceText();
    ASSERT_NE(text, nullptr);
    // Cleared so the later IsModified check shows that linking through the pane marked the
    // document changed.
    frame->Document().SetModifiedFlag(false);
    QString asked;
    // Stands in for the file box: records the filter offered and returns the CSV path as if the
    // user had picked it.
    FrameHooks().chooseFile = [&](QWidget*, const CFileChoice& choice) {
        asked = choice.filter;
        return csv;
    };

    ChooseSource(SOURCE_DATABASE, [&](CConnectionWizard& wizard) {
        // Picks the text-file database type, which leads from the file page to the text page.
        On<QListWidget>(wizard, "id1089")->setCurrentRow(kDatabaseTypeText);
        Next(wizard);
        // The file comes from the frame's file box.
        QTest::mouseClick(On<QPushButton>(wizard, "idBrowse"), Qt::LeftButton);
        Next(wizard);
        ASSERT_EQ(wizard.currentId(), CConnectionWizard::kTextPage);
        // The header-row box; with it set, the first CSV line gives the field names instead of
        // being read as a record.
        On<QCheckBox>(wizard, "id1098")->setChecked(true);
        Next(wizard);
        ASSERT_EQ(wizard.currentId(), CConnectionWizard::kSortPage);
        Next(wizard, QWizard::FinishButton);
    });

    // The filter passed to the file box has to offer *.csv files.
    EXPECT_TRUE(asked.contains("*.csv")) << asked.toStdString();
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    CDatabaseLink& link = TheDatabaseLink();
    // Kind 0 after a text file is linked; the cancelled test expects -1 while no link exists.
    EXPECT_EQ(link.GetLinkKind(), 0);
    EXPECT_EQ(link.m_dataSource, csv);
    // The file name prices.csv shows up as the table name prices#csv.
    EXPECT_EQ(link.CurrentTable(), "prices#csv");
    EXPECT_EQ(link.FieldNames(), (QStringList{"Name", "Code", "Price"}));
    // Two records; the header row is not counted as one.
    EXPECT_EQ(link.OpenRecordset(), 2);
    EXPECT_EQ(text->m_dataSource, SOURCE_DATABASE);
    // The Field list offers the new database's fields; the element reads the
    // first until another is chosen.
    auto* fields = frame->PropertyPane()->findChild<QComboBox*>(QStringLiteral("id1001"));
    ASSERT_NE(fields, nullptr);
    QStringList offered;
    for (int i = 0; i < fields->count(); ++i)
        offered << fields->itemText(i);
    EXPECT_EQ(offered, (QStringList{"Name", "Code", "Price"}));
    EXPECT_EQ(fields->currentText(), "Name");
    EXPECT_EQ(text->m_sourceName, "Name");
    // Picking the database source and its first field counts as a document change.
    EXPECT_TRUE(frame->Document().IsModified());
    // The next file box starts in the folder of this database.
    EXPECT_EQ(CShellSettings::Current().lastDatabaseFolder, QFileInfo(csv).absolutePath());
}

// Cancels on the text page, after the file is named but before Finish, and checks that nothing was
// kept.
TEST_F(LinkFromPaneTest, CancelledWizardLeavesTheSignUnlinked)
{
    ASSERT_TRUE(Start());
    CText* text = PlaceText();
    ASSERT_NE(text, nullptr);
    frame->Document().SetModifiedFlag(false);
    // The element's source kind before the wizard, to compare against once it is cancelled.
    const int before = text->m_dataSource;

    // Kept so the check can show that a cancelled wizard does not store its folder.
    const QString lastFolder = CShellSettings::Current().lastDatabaseFolder;
    ChooseSource(SOURCE_DATABASE, [&](CConnectionWizard& wizard) {
        On<QListWidget>(wizard, "id1089")->setCurrentRow(kDatabaseTypeText);
        Next(wizard);
        // The path is typed rather than browsed, so no chooseFile hook is needed here.
        QTest::keyClicks(On<QLineEdit>(wizard, "id1086"), csv);
        Next(wizard);
        ASSERT_EQ(wizard.currentId(), CConnectionWizard::kTextPage);
        Next(wizard, QWizard::CancelButton);
    });

    EXPECT_EQ(TheDatabaseLink().GetLinkKind(), -1);
    EXPECT_FALSE(TheDatabaseLink().IsConnected());
    EXPECT_EQ(text->m_dataSource, before);
    // The pane's combo has to return to the old kind as well, not only the element.
    EXPECT_EQ(SourceType()->currentData().toInt(), before);
    EXPECT_FALSE(frame->Document().IsModified());
    EXPECT_EQ(CShellSettings::Current().lastDatabaseFolder, lastFolder);
}

// Browse in the wizard of a new link starts in the folder of the file last
// chosen with it in this run of the program, also when that wizard was
// cancelled after.
TEST_F(LinkFromPaneTest, BrowseStartsInTheFolderLastChosen)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(PlaceText(), nullptr);
    frame->Document().SetModifiedFlag(false);
    // A file in a folder of its own, other than where the file boxes start.
    ASSERT_TRUE(QDir(home.Path()).mkpath(QStringLiteral("shop")));
    const QString chosen = home.FilePath(QStringLiteral("shop/stock.csv"));
    ASSERT_TRUE(QFile::copy(csv, chosen));
    // Guards the premise: if the setting already held this folder, the test would prove nothing.
    ASSERT_NE(CShellSettings::Current().lastDatabaseFolder, QFileInfo(chosen).absolutePath());
    QStringList startedIn;
    // Records the folder suggested to each file box and always answers with the copied file.
    FrameHooks().chooseFile = [&](QWidget*, const CFileChoice& choice) {
        startedIn << choice.suggested;
        return chosen;
    };
    // Both runs pick the file with Browse and then cancel; the first run's pick has to decide
    // where the second one starts.
    for (int run = 0; run < 2; ++run) {
        ChooseSource(SOURCE_DATABASE, [&](CConnectionWizard& wizard) {
            On<QListWidget>(wizard, "id1089")->setCurrentRow(kDatabaseTypeText);
            Next(wizard);
            QTest::mouseClick(On<QPushButton>(wizard, "idBrowse"), Qt::LeftButton);
            EXPECT_EQ(On<QLineEdit>(wizard, "id1086")->text(), chosen);
            Next(wizard, QWizard::CancelButton);
        });
    }
    ASSERT_EQ(startedIn.size(), 2);
    // Only the second suggestion is checked, since the first depends on settings left from before
    // this test.
    EXPECT_EQ(startedIn[1].toStdString(), QFileInfo(chosen).absolutePath().toStdString());
    EXPECT_FALSE(TheDatabaseLink().IsConnected());
}

// The connection wizard as a user finishes it for the CSV file: Text File,
// the file typed, header row, Finish.
void LinkCsv(CConnectionWizard& wizard, const QString& csv)
{
    // A free function with no fixture, so it carries its own copies of the Next and On helpers.
    const auto next = [&wizard](QWizard::WizardButton which = QWizard::NextButton) {
        QTest::mouseClick(wizard.button(which), Qt::LeftButton);
    };
    const auto on = [&wizard](const char* name) {
        return wizard.currentPage()->findChild<QWidget*>(QString::fromLatin1(name));
    };
    // on returns QWidget, so each control is cast to the type expected at that name.
    static_cast<QListWidget*>(on("id1089"))->setCurrentRow(kDatabaseTypeText);
    next();
    QTest::keyClicks(on("id1086"), csv);
    next();
    ASSERT_EQ(wizard.currentId(), CConnectionWizard::kTextPage);
    static_cast<QCheckBox*>(on("id1098"))->setChecked(true);
    next();
    ASSERT_EQ(wizard.currentId(), CConnectionWizard::kSortPage);
    // Finish from the sort page commits the link; the caller decides what the link belongs to.
    next(QWizard::FinishButton);
}

// Item texts of a combo in order; a null combo gives an empty list instead of a crash.
QStringList Items(QComboBox* combo)
{
    QStringList items;
    for (int i = 0; combo && i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// An option list taken from a database, made from a text's pane: the
// list's wizard links the list, not the sign, through the connection
// wizard, and its database page names the type and offers the table's
// fields and Change.... The sign then links a database of its own, and the
// list keeps reading its table.
TEST_F(LinkFromPaneTest, OptionListFromADatabaseHasALinkOfItsOwn)
{
    ASSERT_TRUE(Start());
    CText* text = PlaceText();
    ASSERT_NE(text, nullptr);
    // Flags and values are captured inside the modal handlers and checked after they return,
    // outside the dialogs.
    bool sheetMet = false;
    bool wizardMet = false;
    QStringList selections;
    QString typeShown;
    bool changeOffered = false;
    const bool ran = WhileModal<CVariableSheet>(
        [&] {
            QComboBox* type = SourceType();
            ASSERT_NE(type, nullptr);
            const int index = type->findData(SOURCE_OPTION_LIST);
            type->setCurrentIndex(index);
            // Choosing the option-list kind opens the variable sheet, not the connection wizard.
            emit type->activated(index);
        },
        [&](CVariableSheet& sheet) {
            sheetMet = true;
            auto* how = qobject_cast<COptionListPage1*>(sheet.CurrentPage());
            ASSERT_NE(how, nullptr);
            // Asks for the list's values to come from a database, so the sheet's Next opens the
            // connection wizard.
            how->DatabaseButton()->click();
            // Nested modal: the connection wizard opens from the sheet's Next, and LinkCsv
            // finishes it before the sheet goes on.
            wizardMet = WhileModal<CConnectionWizard>(
                [&] { sheet.NextButton()->click(); },
                [&](CConnectionWizard& wizard) { LinkCsv(wizard, csv); });
            // A null page here means the sheet did not advance, and the last message shown is
            // printed to explain why.
            auto* page = qobject_cast<COptionListPage5*>(sheet.CurrentPage());
            ASSERT_NE(page, nullptr) << messages.LastText().toStdString();
            selections = Items(page->SelectionCombo());
            typeShown = page->TypeLabel()->text();
            changeOffered = page->ChangeButton()->isEnabled();
            // Name is the key that orders the options; Code, with separate data checked, is the
            // value each option gives.
            page->SelectionCombo()->setCurrentIndex(page->SelectionCombo()->findText("Name"));
            page->SeparateCheck()->setChecked(true);
            EXPECT_EQ(Items(page->DataCombo()), (QStringList{"Name", "Code", "Price"}));
            page->DataCombo()->setCurrentIndex(page->DataCombo()->findText("Code"));
            sheet.FinishButton()->click();
        });
    ASSERT_TRUE(ran && sheetMet);
    EXPECT_TRUE(wizardMet);
    EXPECT_EQ(selections, (QStringList{"Name", "Code", "Price"}));
    EXPECT_TRUE(changeOffered);
    EXPECT_EQ(typeShown, "Text File");
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    // The link belongs to the list, so the sign itself stays unlinked.
    EXPECT_EQ(TheDatabaseLink().GetLinkKind(), -1);
    EXPECT_FALSE(TheDatabaseLink().IsConnected());
    EXPECT_EQ(text->m_dataSource, SOURCE_OPTION_LIST);
    auto* list = dynamic_cast<COptionList*>(
        TheVariableList().FindVariable(VARIABLE_OPTION_LIST, text->m_sourceName));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsLinked());
    EXPECT_EQ(list->m_link.dataSource, csv);
    // The records come in the order of the key field chosen in the wizard.
    EXPECT_EQ(list->FillOptionCombo(), (QStringList{"Gadget", "Widget"}));
    // Choosing Gadget gives its Code; in the CSV, Gadget's row holds TAB0000002.
    list->SetSourceValue("Gadget", SOURCE_KEYBOARD, QString(), TRUE);
    EXPECT_EQ(list->GetValue(), "TAB0000002");

    // The sign's own data beside it: Database > Connect links another file.
    const QString sizes = home.FilePath("sizes.csv");
    {
        // The file lives in a scope of its own so it is closed and written out before the wizard
        // reads it.
        QFile file(sizes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Size,Width\r\nSmall,10\r\nLarge,20\r\nHuge,40\r\n");
    }
    EXPECT_TRUE(WhileModal<CConnectionWizard>(
        [&] {
            frame->UpdateActionsNow();
            // Actions are refreshed first so the Connect command is available to run.
            frame->ExecuteCommand(ID_DATABASE_CONNECT);
        },
        [&](CConnectionWizard& wizard) { LinkCsv(wizard, sizes); }));
    EXPECT_EQ(TheDatabaseLink().GetLinkKind(), 0);
    EXPECT_EQ(TheDatabaseLink().m_dataSource, sizes);
    // Three records, Small, Large and Huge, under the header row.
    EXPECT_EQ(TheDatabaseLink().GetColumnValues("Size").size(), 3);
    // The sign's new link leaves the list still reading prices.csv, and it still maps Widget to
    // TAB0000001.
    EXPECT_EQ(list->FillOptionCombo(), (QStringList{"Gadget", "Widget"}));
    EXPECT_EQ(list->m_link.dataSource, csv);
    list->SetSourceValue("Widget", SOURCE_KEYBOARD, QString(), TRUE);
    EXPECT_EQ(list->GetValue(), "TAB0000001");
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
}

// A date/time stamp whose extra days come from a database field, chosen
// while the sign has no database: the connection wizard links it, and the
// field list offers its fields; a cancelled wizard keeps the typed choice.
TEST_F(LinkFromPaneTest, DateStampDatabaseChoiceOffersTheConnectionWizard)
{
    ASSERT_TRUE(Start());
    // The cancelled run comes first: once the finished run links the sign, the cancelled run's
    // expectation of kind -1 could no longer hold.
    for (const bool finish : {false, true}) {
        SCOPED_TRACE(finish ? "finished" : "cancelled");
        auto* stamp = static_cast<CDateTime*>(
            TheVariableList().CreateVariable(VARIABLE_DATE_TIME, finish ? "Packed" : "Made"));
        ASSERT_NE(stamp, nullptr);
        QStringList fields;
        int source = -1;
        bool wizardMet = false;
        WhileModal<CVariableSheet>([&] { stamp->DoEditDialog(frame); },
                                   [&](CVariableSheet& sheet) {
                                       CDateTimePage2* page = nullptr;
                                       // The date/time page is searched for instead of taken by
                                       // index.
                                       for (int i = 0; i < sheet.PageCount() && !page; ++i)
                                           page = qobject_cast<CDateTimePage2*>(sheet.Page(i));
                                       ASSERT_NE(page, nullptr);
                                       // Turns on the offset and lets it come from a source, so
                                       // the source combo is active.
                                       page->OffsetButton()->click();
                                       page->AllowCheck()->setChecked(true);
                                       QComboBox* combo = page->SourceCombo();
                                       wizardMet = WhileModal<CConnectionWizard>(
                                           [&] {
                                               combo->setCurrentIndex(1);
                                               // Index 1 is the database choice; emitting activated
                                               // by hand runs the page's handler, which opens the
                                               // wizard while the sign has no database.
                                               emit combo->activated(1);
                                           },
                                           [&](CConnectionWizard& wizard) {
                                               if (finish)
                                                   LinkCsv(wizard, csv);
                                               else
                                                   wizard.reject();
                                           });
                                       // Read after the wizard closed: a cancel returns the combo
                                       // to 0 and leaves the field list empty.
                                       source = combo->currentIndex();
                                       fields = Items(page->FieldCombo());
                                   });
        EXPECT_TRUE(wizardMet);
        EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
        EXPECT_EQ(source, finish ? 1 : 0);
        EXPECT_EQ(fields, finish ? QStringList({"Name", "Code", "Price"}) : QStringList());
        EXPECT_EQ(TheDatabaseLink().GetLinkKind(), finish ? 0 : -1);
    }
}

// Edit > Delete on an element that feeds another: refused with the message
// naming it, and the element stays; the element it feeds may go, and then
// the first may too.
TEST_F(LinkFromPaneTest, DeletingAnElementThatFeedsAnotherIsRefused)
{
    ASSERT_TRUE(Start());
    CText* t1 = PlaceText();
    ASSERT_NE(t1, nullptr);
    t1->m_name = "T1";
    // T1 reads the keyboard, so deleting it breaks no input of its own.
    t1->SetDataSource(SOURCE_KEYBOARD, QString());
    auto* t2 = static_cast<CText*>(TheElementList().CreateElement("CText"));
    t2->BeginCreate(nullptr, 300, 800);
    t2->m_name = "T2";
    // T2 reads T1, which makes T1 a data source.
    t2->SetDataSource(SOURCE_ELEMENT, "T1");
    // The map is rebuilt so the delete command sees that T2 depends on T1.
    ASSERT_TRUE(TheDataSourceMap().Rebuild());
    // Clicks the centre of the element's bounds; true when that element became the primary
    // selection.
    const auto select = [&](CElement* element) {
        const CPoint p = view->LPtoDP(element->m_bounds.CenterPoint());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(p.x, p.y));
        return view->Selection().Primary() == element;
    };
    const auto remove = [&] {
        // Refreshes action states so Edit > Delete can run against the current selection.
        frame->UpdateActionsNow();
        return frame->ExecuteCommand(ID_EDIT_DELETE);
    };
    ASSERT_TRUE(select(t1));
    messages.Clear();
    remove();
    // One message and no deletion: T1 stays in the list and stays selected.
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.LastText(),
              "Element 'T1' is acting as a data source and may not be deleted.");
    EXPECT_EQ(TheElementList().FindByName("T1"), t1);
    EXPECT_TRUE(view->Selection().Contains(t1));

    ASSERT_TRUE(select(t2));
    messages.Clear();
    // Nothing reads T2, so it goes with no message.
    remove();
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_EQ(TheElementList().FindByName("T2"), nullptr);
    ASSERT_TRUE(select(t1));
    // With T2 gone, T1 feeds nothing and can be deleted too, which leaves no elements.
    remove();
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_EQ(TheElementList().GetCount(), 0);
}

// The inputs of a price calculation and the start and limit of an
// incrementing number refuse an element that the variable itself feeds,
// with message 63087, on the page that chooses them.
TEST_F(LinkFromPaneTest, VariablePagesRefuseACircularDataPath)
{
    ASSERT_TRUE(Start());
    CVariableList& variables = TheVariableList();
    auto* calc =
        static_cast<CPriceCalculation*>(variables.CreateVariable(VARIABLE_PRICE_CALC, "Calc"));
    auto* number = static_cast<CIncNumber*>(variables.CreateVariable(VARIABLE_INCREMENTING, "Num"));
    ASSERT_TRUE(calc && number);
    // The limit action is set before the number's sheet is opened in check.
    number->m_limitAction = CIncNumber::LIMIT_STOP;
    auto* total = static_cast<CText*>(TheElementList().CreateElement("CText"));
    total->BeginCreate(nullptr, 300, 400);
    total->m_name = "Total";
    // Total reads Calc and Count reads Num, so Total as an input of Calc, or Count as an input of
    // Num, would close a loop.
    total->SetDataSource(SOURCE_PRICE_CALC, "Calc");
    auto* count = static_cast<CText*>(TheElementList().CreateElement("CText"));
    count->BeginCreate(nullptr, 300, 800);
    count->m_name = "Count";
    count->SetDataSource(SOURCE_INCREMENTING, "Num");
    ASSERT_TRUE(TheDataSourceMap().Rebuild());

    const QString circular = "Element or variable forms part of a circular data path.";
    // Each page: the element the variable feeds is refused, another is
    // taken.
    const auto check = [&](CVariable* variable, int pageIndex, const QString& fed) {
        SCOPED_TRACE(variable->GetName().toStdString());
        bool refused = false;
        bool taken = false;
        WhileModal<CVariableSheet>([&] { variable->DoEditDialog(frame); },
                                   [&](CVariableSheet& sheet) {
                                       CVariablePage* page = sheet.Page(pageIndex);
                                       auto* choice = page->findChild<CSourceChoice*>();
                                       ASSERT_NE(choice, nullptr);
                                       choice->Button(SOURCE_ELEMENT)->click();
                                       QComboBox* elements = choice->ElementCombo();
                                       elements->setCurrentIndex(elements->findText(fed));
                                       ASSERT_EQ(elements->currentText(), fed);
                                       messages.Clear();
                                       // Leave returns false when the page keeps the user on it.
                                       refused = !page->Leave();
                                       EXPECT_EQ(messages.LastText(), circular);
                                       // The other element reads a different variable, so it forms
                                       // no loop.
                                       const QString other = fed == "Total" ? "Count" : "Total";
                                       elements->setCurrentIndex(elements->findText(other));
                                       messages.Clear();
                                       taken = page->Leave();
                                       EXPECT_EQ(messages.Count(), 0);
                                   });
        EXPECT_TRUE(refused);
        EXPECT_TRUE(taken);
    };
    // The price calculation's sheet: input 1, input 2, rounding.
    check(calc, 0, "Total");
    check(calc, 1, "Total");
    // The incrementing number's: start, increment, limit.
    check(number, 0, "Count");
    check(number, 2, "Count");
}

// A variable made from the pane for an element refuses that element as its
// input (a price calculation's first input, an incrementing number's start)
// on the page that chooses it, as editing it later would; another element
// is taken.
TEST_F(LinkFromPaneTest, NewVariablePagesRefuseTheElementTheyAreMadeFor)
{
    ASSERT_TRUE(Start());
    // A second element, so the element list holds a choice that forms no loop.
    auto* other = static_cast<CText*>(TheElementList().CreateElement("CText"));
    other->BeginCreate(nullptr, 300, 900);
    other->m_name = "Other";
    other->SetDataSource(SOURCE_KEYBOARD, QString());
    ASSERT_TRUE(TheDataSourceMap().Rebuild());
    CText* text = PlaceText();
    ASSERT_NE(text, nullptr);
    // The name the new text received; the variable made from the pane is for this element.
    const QString own = text->m_name;
    ASSERT_FALSE(own.isEmpty());
    const QString circular = "Element or variable forms part of a circular data path.";

    const struct
    {
        int kind;
        int page; // the page that chooses the input
    } cases[] = {{SOURCE_PRICE_CALC, 1}, {SOURCE_INCREMENTING, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        QComboBox* type = SourceType();
        ASSERT_NE(type, nullptr);
        const int index = type->findData(c.kind);
        ASSERT_GE(index, 0);
        bool refused = false;
        bool taken = false;
        const bool met = WhileModal<CVariableSheet>(
            [&] {
                type->setCurrentIndex(index);
                emit type->activated(index);
            },
            [&](CVariableSheet& sheet) {
                // Steps forward with Next until the page that chooses the input is current.
                while (sheet.CurrentPage() != sheet.Page(c.page))
                    QTest::mouseClick(sheet.NextButton(), Qt::LeftButton);
                auto* choice = sheet.CurrentPage()->findChild<CSourceChoice*>();
                ASSERT_NE(choice, nullptr);
                choice->Button(SOURCE_ELEMENT)->click();
                QComboBox* elements = choice->ElementCombo();
                elements->setCurrentIndex(elements->findText(own));
                ASSERT_EQ(elements->currentText(), own);
                messages.Clear();
                QTest::mouseClick(sheet.NextButton(), Qt::LeftButton);
                // Still on the same page after Next means the choice was refused.
                refused = sheet.CurrentPage() == sheet.Page(c.page);
                EXPECT_EQ(messages.LastText(), circular);
                elements->setCurrentIndex(elements->findText("Other"));
                messages.Clear();
                QTest::mouseClick(sheet.NextButton(), Qt::LeftButton);
                // Moving to the following page means the other element was taken.
                taken = sheet.CurrentPage() == sheet.Page(c.page + 1);
                EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
                // Cancels the sheet so nothing is created and the next case starts clean.
                sheet.reject();
            });
        EXPECT_TRUE(met);
        EXPECT_TRUE(refused);
        EXPECT_TRUE(taken);
        // Cancelled: the element keeps its source and no variable is left.
        EXPECT_EQ(TheVariableList().FindVariable(c.kind + 8, own), nullptr);
    }
}

// Two scripts whose names differ only in case would stand for one variable:
// the second name is refused as taken, and each text keeps its own script.
TEST_F(LinkFromPaneTest, AScriptNameDifferingOnlyInCaseIsTaken)
{
    ASSERT_TRUE(Start());
    const QString taken = "A macro script with this name already exists.";
    // Writes a script on the page of the dialog the pane opened: each name
    // is tried in turn; true when the last was saved.
    const auto write = [&](CMacroScriptDlg& dlg, const QStringList& names, const QString& text,
                           QStringList* said) {
        // For each name: clear the name box, type the name, save, and record the message shown, or
        // an empty string when none appears, so the list lines up with the names.
        CScriptPage1* page = dlg.Page();
        page->Editor()->setPlainText(text);
        for (const QString& name : names) {
            page->NameCombo()->lineEdit()->clear();
            QTest::keyClicks(page->NameCombo()->lineEdit(), name);
            messages.Clear();
            QTest::mouseClick(page->SaveButton(), Qt::LeftButton);
            *said << (messages.Count() ? messages.LastText() : QString());
        }
        // Finishes only when a save succeeded; otherwise the dialog stays open.
        if (page->IsSaved())
            QTest::mouseClick(dlg.FinishButton(), Qt::LeftButton);
    };

    CText* first = PlaceText(CPoint(300, 400));
    ASSERT_NE(first, nullptr);
    QComboBox* type = SourceType();
    ASSERT_NE(type, nullptr);
    int index = type->findData(SOURCE_MACRO);
    QStringList said;
    EXPECT_TRUE(WhileModal<CMacroScriptDlg>(
        [&] {
            type->setCurrentIndex(index);
            emit type->activated(index);
        },
        [&](CMacroScriptDlg& dlg) {
            // The script returns a string with non-ASCII characters, read later to check the value
            // round trips.
            write(dlg, {"Taken"}, QString::fromUtf8("RETURN \"Crème 5 €\""), &said);
        }));
    // One name tried and no message, so it was saved.
    EXPECT_EQ(said, QStringList{QString()});
    EXPECT_EQ(first->m_dataSource, SOURCE_MACRO);
    EXPECT_EQ(first->m_sourceName, "Taken");

    CText* second = PlaceText(CPoint(300, 900));
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    type = SourceType();
    ASSERT_NE(type, nullptr);
    index = type->findData(SOURCE_MACRO);
    type->setCurrentIndex(index);
    // This choice is made outside WhileModal; the dialog is then opened through the pane's button,
    // which must be visible.
    emit type->activated(index);
    auto* create = frame->PropertyPane()->findChild<QPushButton*>(QStringLiteral("id1137"));
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(create->isVisible());
    said.clear();
    EXPECT_TRUE(WhileModal<CMacroScriptDlg>(
        [&] { QTest::mouseClick(create, Qt::LeftButton); },
        [&](CMacroScriptDlg& dlg) { write(dlg, {"taken", "TAKEN", "Taken2"}, "RETURN 42", &said); }));
    EXPECT_EQ(said, (QStringList{taken, taken, QString()}));
    EXPECT_EQ(second->m_sourceName, "Taken2");
    EXPECT_EQ(first->m_sourceName, "Taken");
    // The first script's text is untouched, and no lowercase copy was stored.
    EXPECT_EQ(TheScriptStore().GetScriptText("Taken"), QString::fromUtf8("RETURN \"Crème 5 €\""));
    EXPECT_FALSE(TheScriptStore().Contains("taken"));
    auto* variable =
        dynamic_cast<CMacroScript*>(TheVariableList().FindVariable(VARIABLE_MACRO, "Taken"));
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(variable->m_scriptName, "Taken");
    // Reset first so GetValue runs the script; the quoted string comes back without quotes.
    variable->ResetValue();
    EXPECT_EQ(variable->GetValue(), QString::fromUtf8("Crème 5 €"));
    auto* own = dynamic_cast<CMacroScript*>(TheVariableList().FindVariable(VARIABLE_MACRO, "Taken2"));
    ASSERT_NE(own, nullptr);
    own->ResetValue();
    EXPECT_EQ(own->GetValue(), "42");
}

// Database > Connect: the file page opens in the folder of the last
// database linked, and lists its files of the type.
TEST_F(LinkFromPaneTest, FilePageOpensInTheFolderOfTheLastDatabase)
{
    ASSERT_TRUE(Start());
    // A reference, so assigning to it changes the live setting; the old value is kept so it can be
    // put back.
    QString& last = CShellSettings::Current().lastDatabaseFolder;
    const QString kept = last;
    // Points the setting at the CSV's folder before the wizard opens.
    last = QFileInfo(csv).absolutePath();
    QString folder;
    QStringList listed;
    const bool met = WhileModal<CConnectionWizard>(
        [&] {
            frame->UpdateActionsNow();
            frame->ExecuteCommand(ID_DATABASE_CONNECT);
        },
        [&](CConnectionWizard& wizard) {
            wizard.currentPage()->findChild<QListWidget*>("id1089")->setCurrentRow(
                kDatabaseTypeText);
            Next(wizard);
            ASSERT_EQ(wizard.currentId(), CConnectionWizard::kFilePage);
            auto* tree = wizard.currentPage()->findChild<QTreeView*>("id1085");
            auto* list = wizard.currentPage()->findChild<QTreeWidget*>("id1087");
            ASSERT_TRUE(tree && list);
            // The tree's current item shows the folder's own name, the last part of the path.
            folder = tree->currentIndex().data().toString();
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                listed << list->topLevelItem(i)->text(0);
            // Cancels after reading, so no link is made.
            wizard.reject();
        });
    // Restored after the wizard closes, so later tests see the setting as it was.
    last = kept;
    EXPECT_TRUE(met);
    // The expected name is the final part of the CSV folder's path.
    EXPECT_EQ(folder, QFileInfo(QFileInfo(csv).absolutePath()).fileName());
    EXPECT_TRUE(listed.contains("prices.csv")) << listed.join(u',').toStdString();
    // Cancelling from the file page left the sign unlinked.
    EXPECT_EQ(TheDatabaseLink().GetLinkKind(), -1);
}

} // namespace
