// The filter dialogs driven as a user would: the grid page picks records by
// eye, the statement page composes, applies and saves a statement, the
// compound filter tries "starts with" texts on its own records, the Custom
// Views and SQL Format dialogs edit what they keep, and the connection
// wizard reaches both; each with its refusals.
#include "AppContext.h"
#include "CompoundFilterDlg.h"
#include "ConnectionPropertiesDlg.h"
#include "ConnectionWizard.h"
#include "CustomViewsDlg.h"
#include "DatabaseLink.h"
#include "DialogAnswer.h"
#include "Element.h"
#include "ElementList.h"
#include "FilterList.h"
#include "FilterSheet.h"
#include "MessageBox.h"
#include "ModelClasses.h"
#include "PictureButton.h"
#include "SignData.h"
#include "SqlFormatDlg.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Looks up a descendant widget by the object name "id" followed by the number. A miss is recorded
// as a non-fatal failure carrying the id, and the caller gets nullptr back, so the test goes on.
template <class T> T* Child(QWidget* parent, int id)
{
    T* found = parent->findChild<T*>(QStringLiteral("id%1").arg(id));
    EXPECT_NE(found, nullptr) << id;
    return found;
}

// Clicks only an enabled button. The ASSERT returns from this helper alone, not from the test, but
// the failure stays recorded. Every call therefore also checks that the button is enabled,
// including when nothing is selected.
void Click(QWidget* parent, int id)
{
    auto* button = Child<QAbstractButton>(parent, id);
    ASSERT_TRUE(button->isEnabled()) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

class FilterDialogsTest : public ::testing::Test
{
protected:
    // Each test gets a new SQLite file in its own temporary directory, holding 40 Stock rows. Row
    // i has Dept depts[i % 4] and Price i * 1.5. So Id 4, 8, …, 40 are Dairy (10 rows) and Id 3,
    // 7, …, 39 are O'Brien's (10 rows). Only Id 1 to 3 cost under 5.
    void SetUp() override
    {
        EnsureWidgetApp();
        ASSERT_TRUE(dir.isValid());
        database = dir.filePath("stock.db");
        {
            // The connection is scoped to the inner block so it is closed and destroyed before
            // removeDatabase. Qt warns when a named connection is removed while still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "filter-dialogs-fixture");
            db.setDatabaseName(database);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("CREATE TABLE Stock (Id INTEGER PRIMARY KEY, Name TEXT, "
                               "Dept TEXT, Price REAL)"));
            // The apostrophes in the last name give the statement page a value whose quotes must
            // be doubled.
            const char* depts[] = {"Dairy", "Bakery", "Fruit", "O'Brien's"};
            for (int i = 1; i <= 40; ++i) {
                q.prepare("INSERT INTO Stock VALUES (?, ?, ?, ?)");
                q.addBindValue(i);
                q.addBindValue(QStringLiteral("Item %1").arg(i));
                q.addBindValue(QString::fromLatin1(depts[i % 4]));
                q.addBindValue(i * 1.5);
                ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("filter-dialogs-fixture");
    }

    // Points the shared link at the fixture file through a connection string, opens Stock and
    // names Id as the key. The grid and the statement page order by this key and build their
    // conditions from it.
    CDatabaseLink& Linked()
    {
        CDatabaseLink& link = TheDatabaseLink();
        link.SetDatabaseType(kDatabaseTypeConnectionString);
        EXPECT_TRUE(link.Connect("Provider=QSQLITE;Data Source=" + database, TRUE));
        link.m_linkKind = 0;
        EXPECT_TRUE(link.OpenTable("Stock"));
        link.m_keyField = "Id";
        return link;
    }

    // Clicks the grid rows, the first plainly and the rest with Ctrl.
    static void SelectRows(QTableView* grid, std::initializer_list<int> rows)
    {
        bool first = true;
        for (const int row : rows) {
            const QModelIndex index = grid->model()->index(row, 1);
            grid->scrollTo(index);
            const QPoint at = grid->visualRect(index).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton,
                              first ? Qt::NoModifier : Qt::ControlModifier, at);
            first = false;
        }
    }

    // Fixture state kept for the whole test.
    CAppContext context;
    QTemporaryDir dir;
    // Full path of the fixture database file, also used to build connection strings.
    QString database;
    // Collects the message boxes raised during the test. Tests read them through Clear, LastText,
    // Count and LastHelpId.
    CMessageResponder messages;
};

// The grid page's four tool buttons are flat picture buttons: each paints
// its picture, carries no caption and names itself in its tool tip.
TEST_F(FilterDialogsTest, GridToolButtonsShowPictures)
{
    // The sheet gets an empty callback, so this test ignores change notices.
    CDatabaseLink& link = Linked();
    CFilterSheet sheet(link, nullptr, [] {});
    sheet.show();
    const struct
    {
        int id;
        const char* tip;
    } cases[] = {
        {CFilterSheet::IDC_BY_SELECTION, "Filter By Selection"},
        {CFilterSheet::IDC_EXCLUDING_SELECTION, "Filter Excluding Selection"},
        {CFilterSheet::IDC_REMOVE_FILTER, "Remove Filter"},
        {CFilterSheet::IDC_TOGGLE_FIELDS, "Toggle Field Display"},
    };
    QList<QImage> pictures;
    for (const auto& c : cases) {
        auto* button = Child<CPictureButton>(&sheet, c.id);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->text().isEmpty()) << c.id;
        EXPECT_TRUE(button->IsFlat()) << c.id;
        EXPECT_TRUE(button->HasIcon()) << c.id;
        EXPECT_EQ(button->toolTip().toStdString(), c.tip);
        // The picture is painted: dark pixels stand on the button's face.
        const QImage shot = button->grab().toImage();
        // Counts pixels darker than mid-grey, 128 on qGray's 0 to 255 scale. A blank face would
        // count zero.
        int inked = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                inked += qGray(shot.pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_GT(inked, 0) << c.id;
        // Each icon is rendered at 16 by 16 so the pairwise comparison below compares pixels of
        // the same size.
        pictures << button->CurrentIcon().pixmap(16, 16).toImage();
    }
    // Four different pictures.
    for (int i = 0; i < pictures.size(); ++i)
        for (int j = i + 1; j < pictures.size(); ++j)
            EXPECT_NE(pictures[i], pictures[j]) << i << " " << j;
}

TEST_F(FilterDialogsTest, GridPagePicksRecordsByEye)
{
    CDatabaseLink& link = Linked();
    // Element classes must be registered before CreateElement can build a CText. That element's
    // database source "name" is what makes the sign "use" the Name column in the field toggle
    // below.
    RegisterModelElementClasses();
    auto* name = TheElementList().CreateElement("CText");
    ASSERT_NE(name, nullptr);
    name->SetDataSource(SOURCE_DATABASE, "name");
    int modified = 0;
    // The callback counts each time the sheet marks the sign changed.
    CFilterSheet sheet(link, nullptr, [&modified] { ++modified; });
    sheet.show();
    auto* grid = Child<QTableView>(&sheet, CFilterSheet::IDC_GRID);
    ASSERT_EQ(grid->model()->rowCount(), 40);
    ASSERT_EQ(grid->model()->columnCount(), 4);

    // Nothing selected: the buttons change nothing.
    Click(&sheet, CFilterSheet::IDC_BY_SELECTION);
    Click(&sheet, CFilterSheet::IDC_EXCLUDING_SELECTION);
    EXPECT_EQ(link.GetFilter(), "");

    // Each step selects grid rows, presses one button, then checks the resulting filter text and
    // the record count. Rows map to Ids through the current filter. For example, after the first
    // step the grid shows only Id 3 and 30, so row 0 in the second step is Id 3, and excluding it
    // drops its condition.
    struct Step
    {
        std::initializer_list<int> rows;
        int button;
        const char* filter;
        int count;
    } steps[] = {
        {{2, 29}, CFilterSheet::IDC_BY_SELECTION, "[Id] = 3 OR [Id] = 30", 2},
        {{0}, CFilterSheet::IDC_EXCLUDING_SELECTION, "[Id] = 30", 1},
        {{}, CFilterSheet::IDC_REMOVE_FILTER, "", 40},
        {{2, 6}, CFilterSheet::IDC_EXCLUDING_SELECTION, "[Id] <> 3 AND [Id] <> 7", 38},
        {{0, 1, 2}, CFilterSheet::IDC_BY_SELECTION, "[Id] = 1 OR [Id] = 2 OR [Id] = 4", 3},
        {{1}, CFilterSheet::IDC_EXCLUDING_SELECTION, "[Id] = 1 OR [Id] = 4", 2},
    };
    // On 38 rows (3 and 7 excluded), rows 0 to 2 are Id 1, 2 and 4. "By selection" replaces the
    // exclusions with an OR of those three. Excluding row 1 (Id 2) then drops its term, leaving 1
    // OR 4.
    for (const Step& step : steps) {
        SelectRows(grid, step.rows);
        Click(&sheet, step.button);
        EXPECT_EQ(link.GetFilter(), step.filter);
        EXPECT_EQ(link.GetRecordCount(), step.count) << step.filter;
        EXPECT_EQ(grid->model()->rowCount(), step.count) << step.filter;
        // Every button clears the grid selection, so each step starts fresh.
        EXPECT_FALSE(grid->selectionModel()->hasSelection());
    }
    Click(&sheet, CFilterSheet::IDC_REMOVE_FILTER);

    // The conditions outlive the sheet: opened again on the same filter, a
    // record taken out removes its own condition.
    SelectRows(grid, {2, 29});
    Click(&sheet, CFilterSheet::IDC_BY_SELECTION);
    {
        CFilterSheet again(link);
        again.show();
        auto* rows = Child<QTableView>(&again, CFilterSheet::IDC_GRID);
        ASSERT_EQ(rows->model()->rowCount(), 2);
        SelectRows(rows, {1});
        Click(&again, CFilterSheet::IDC_EXCLUDING_SELECTION);
        EXPECT_EQ(link.GetFilter(), "[Id] = 3");
    }
    // A filter set elsewhere is kept whole.
    link.SetFilter("[Id] < 5");
    {
        CFilterSheet again(link);
        again.show();
        SelectRows(Child<QTableView>(&again, CFilterSheet::IDC_GRID), {0});
        Click(&again, CFilterSheet::IDC_EXCLUDING_SELECTION);
        EXPECT_EQ(link.GetFilter().toStdString(), "[Id] < 5 AND [Id] <> 1");
    }
    link.ClearFilter();
    // The grid page is entered anew, by way of the statement page, once the filter is cleared.
    sheet.Tabs()->setCurrentIndex(1);
    sheet.Tabs()->setCurrentIndex(0);

    // Only the fields the sign uses, and back; the sign is marked changed.
    ASSERT_EQ(TheSignSettings().allColumns, 1);
    Click(&sheet, CFilterSheet::IDC_TOGGLE_FIELDS);
    EXPECT_EQ(TheSignSettings().allColumns, 0);
    EXPECT_EQ(modified, 1);
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(grid->isColumnHidden(column), column != 1) << column;
    // Toggling back shows all columns and fires the callback again.
    Click(&sheet, CFilterSheet::IDC_TOGGLE_FIELDS);
    EXPECT_FALSE(grid->isColumnHidden(0));

    // A column resized keeps its width in the sign; a header click sorts.
    grid->horizontalHeader()->resizeSection(3, 123);
    // The resize stores 123 at index 3 of the sign's widths. The count of 3 is two toggles plus
    // this resize, one notice each.
    ASSERT_GE(TheSignSettings().columnWidths.size(), 4u);
    EXPECT_EQ(TheSignSettings().columnWidths[3], 123u);
    EXPECT_EQ(modified, 3);
    QHeaderView* header = grid->horizontalHeader();
    // Clicks 5 pixels into the Dept header at half its height. The sort goes to the recordset as
    // text, and Bakery comes first alphabetically among the four departments.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    EXPECT_EQ(link.m_recordset->sort, "[Dept] ASC");
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), "Bakery");
}

// Columns the sign keeps no width for show their values whole; a width the
// sign keeps is used as it is.
TEST_F(FilterDialogsTest, GridColumnsShowTheirValuesWhole)
{
    {
        // A second table in the same file, under its own connection name. Its long description and
        // 13-digit code need wide columns.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "filter-dialogs-codes");
        db.setDatabaseName(database);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE Codes (Id INTEGER PRIMARY KEY, EAN TEXT, "
                           "Description TEXT)"));
        ASSERT_TRUE(q.exec("INSERT INTO Codes VALUES (1, '4005208010995', "
                           "'Wholemeal rye bread, sliced, 500 g')"));
        ASSERT_TRUE(q.exec("INSERT INTO Codes VALUES (2, '4005208010001', 'Rolls')"));
        db.close();
    }
    QSqlDatabase::removeDatabase("filter-dialogs-codes");
    CDatabaseLink& link = TheDatabaseLink();
    link.SetDatabaseType(kDatabaseTypeConnectionString);
    ASSERT_TRUE(link.Connect("Provider=QSQLITE;Data Source=" + database, TRUE));
    link.m_linkKind = 0;
    ASSERT_TRUE(link.OpenTable("Codes"));
    link.m_keyField = "Id";
    // Only column 0 has a stored width. Columns 1 and 2 must be sized by the sheet.
    TheSignSettings().columnWidths = {60};

    CFilterSheet sheet(link);
    // The window is made large enough that content-sized columns are not squeezed.
    sheet.resize(700, 400);
    sheet.show();
    auto* grid = Child<QTableView>(&sheet, CFilterSheet::IDC_GRID);
    ASSERT_EQ(grid->model()->columnCount(), 3);
    EXPECT_EQ(grid->columnWidth(0), 60);
    // For each unsized column, every value's text width plus 6 pixels of margin must fit. The
    // width chosen is then written back into the sign at that column's index.
    for (int column = 1; column < 3; ++column) {
        for (int row = 0; row < 2; ++row) {
            const QString text = grid->model()->index(row, column).data().toString();
            EXPECT_LE(grid->fontMetrics().horizontalAdvance(text) + 6, grid->columnWidth(column))
                << text.toStdString();
        }
        EXPECT_EQ(TheSignSettings().columnWidths.at(std::size_t(column)),
                  DWORD(grid->columnWidth(column)));
    }
}

TEST_F(FilterDialogsTest, StatementPageComposesAppliesAndSavesFilters)
{
    CDatabaseLink& link = Linked();
    // A saved filter exists before the sheet opens, so the name list already offers "Cheap".
    TheFilterList().Set("Cheap", "SELECT * FROM [Stock] WHERE [Price] < 5");
    CFilterSheet sheet(link);
    sheet.show();
    sheet.Tabs()->setCurrentIndex(1);
    auto* statement = Child<QPlainTextEdit>(&sheet, CFilterSheet::IDC_STATEMENT);
    // With no filter, the page shows the whole table ordered by the key field. Clear and Apply
    // stay disabled until the statement changes.
    EXPECT_EQ(statement->toPlainText(), "SELECT * FROM [Stock] ORDER BY [Id] ASC");
    EXPECT_FALSE(Child<QPushButton>(&sheet, CFilterSheet::IDC_CLEAR)->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(&sheet, CFilterSheet::IDC_APPLY)->isEnabled());

    // A field, an operator and a typed value with a quote in it.
    auto* fields = Child<QListWidget>(&sheet, CFilterSheet::IDC_FIELDS);
    const QListWidgetItem* dept = fields->findItems("Dept", Qt::MatchExactly).front();
    QTest::mouseClick(fields->viewport(), Qt::LeftButton, Qt::NoModifier,
                      fields->visualItemRect(dept).center());
    // Operator buttons are named "token" plus their position in Tokens(), so the "=" button is
    // found by its index.
    auto* equals = sheet.findChild<QPushButton*>(
        QStringLiteral("token%1").arg(CFilterSheet::Tokens().indexOf("=")));
    QTest::mouseClick(equals, Qt::LeftButton);
    auto* value = Child<QLineEdit>(&sheet, CFilterSheet::IDC_VALUE);
    QTest::keyClicks(value, "O'Brien's");
    EXPECT_TRUE(Child<QPushButton>(&sheet, CFilterSheet::IDC_VALUE_ADD)->isEnabled());
    // Return adds the value the same way the Add button would. It empties the edit and doubles
    // each quote inside the string literal, and the new condition goes before ORDER BY.
    QTest::keyClick(value, Qt::Key_Return);
    EXPECT_EQ(value->text(), "");
    const QString irish = "SELECT * FROM [Stock] WHERE [Dept] = 'O''Brien''s' ORDER BY [Id] ASC";
    EXPECT_EQ(statement->toPlainText().toStdString(), irish.toStdString());
    Click(&sheet, CFilterSheet::IDC_APPLY);
    // Ten records are O'Brien's (Id 3, 7, …, 39). Apply turns itself off once the statement is in
    // force.
    EXPECT_EQ(link.GetRecordCount(), 10);
    EXPECT_FALSE(Child<QPushButton>(&sheet, CFilterSheet::IDC_APPLY)->isEnabled());

    // Saved under a new name; a listed name offers Remove instead.
    auto* list = Child<QComboBox>(&sheet, CFilterSheet::IDC_FILTER_LIST);
    // A name not yet listed can be added but not removed.
    QTest::keyClicks(list->lineEdit(), "Irish");
    EXPECT_FALSE(Child<QPushButton>(&sheet, CFilterSheet::IDC_FILTER_REMOVE)->isEnabled());
    // Adding stores the full statement text under the name, after which the name counts as listed.
    Click(&sheet, CFilterSheet::IDC_FILTER_ADD);
    EXPECT_EQ(TheFilterList().Find("Irish"), irish);
    EXPECT_FALSE(Child<QPushButton>(&sheet, CFilterSheet::IDC_FILTER_ADD)->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(&sheet, CFilterSheet::IDC_FILTER_REMOVE)->isEnabled());
    list->lineEdit()->clear();
    QTest::keyClicks(list->lineEdit(), "Cheap");
    EXPECT_FALSE(Child<QPushButton>(&sheet, CFilterSheet::IDC_FILTER_ADD)->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(&sheet, CFilterSheet::IDC_FILTER_REMOVE)->isEnabled());

    // A saved filter chosen and applied.
    list->setCurrentIndex(list->findText("Cheap"));
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the signal
    // is emitted by hand. The saved text is loaded exactly as saved, without an ORDER BY.
    emit list->activated(list->currentIndex());
    EXPECT_EQ(statement->toPlainText(), "SELECT * FROM [Stock] WHERE [Price] < 5");
    Click(&sheet, CFilterSheet::IDC_APPLY);
    // Price below 5 leaves Id 1 to 3.
    EXPECT_EQ(link.GetRecordCount(), 3);
    // Remove deletes the current name both from the program's filter list and from the combo box.
    Click(&sheet, CFilterSheet::IDC_FILTER_REMOVE);
    EXPECT_FALSE(TheFilterList().Contains("Cheap"));
    EXPECT_EQ(list->findText("Cheap"), -1);

    // Refused: a typed value that is not a number goes in as a string, and
    // a statement that yields nothing is reported, the whole table in force.
    Click(&sheet, CFilterSheet::IDC_CLEAR);
    EXPECT_EQ(statement->toPlainText(), "SELECT * FROM [Stock] ORDER BY [Id] ASC");
    const QListWidgetItem* price = fields->findItems("Price", Qt::MatchExactly).front();
    QTest::mouseClick(fields->viewport(), Qt::LeftButton, Qt::NoModifier,
                      fields->visualItemRect(price).center());
    QTest::mouseClick(equals, Qt::LeftButton);
    QTest::keyClicks(value, "0 OR 1=1");
    // A value that does not read as a number is quoted whole. The condition therefore compares
    // Price with one string, no REAL price equals it, and no record matches.
    Click(&sheet, CFilterSheet::IDC_VALUE_ADD);
    EXPECT_EQ(statement->toPlainText().toStdString(),
              "SELECT * FROM [Stock] WHERE [Price] = '0 OR 1=1' ORDER BY [Id] ASC");
    messages.Clear();
    Click(&sheet, CFilterSheet::IDC_APPLY);
    EXPECT_EQ(messages.LastText(), "No records generated by this filter.");
    // After the report the link shows all 40 records.
    EXPECT_EQ(link.GetRecordCount(), 40);

    // Back on the grid page after a filter of the statement page: excluding
    // a record keeps that filter whole.
    Click(&sheet, CFilterSheet::IDC_CLEAR);
    // Ids under 4 or over 38 give 1, 2, 3, 39 and 40, five records. Row 0 on the grid is Id 1.
    statement->setPlainText("SELECT * FROM [Stock] WHERE [Id] < 4 OR [Id] > 38");
    Click(&sheet, CFilterSheet::IDC_APPLY);
    EXPECT_EQ(link.GetRecordCount(), 5);
    sheet.Tabs()->setCurrentIndex(0);
    auto* grid = Child<QTableView>(&sheet, CFilterSheet::IDC_GRID);
    SelectRows(grid, {0});
    Click(&sheet, CFilterSheet::IDC_EXCLUDING_SELECTION);
    EXPECT_EQ(link.GetRecordCount(), 4);
    sheet.Tabs()->setCurrentIndex(1);
    // The earlier WHERE part is wrapped in parentheses before the AND. Without them the AND would
    // bind only to "[Id] > 38" and the OR would still admit Id 1.
    EXPECT_EQ(
        statement->toPlainText().toStdString(),
        "SELECT * FROM [Stock] WHERE ([Id] < 4 OR [Id] > 38) AND [Id] <> 1 ORDER BY [Id] ASC");
}

TEST_F(FilterDialogsTest, CompoundFilterTriesStartsWithTextsOnItsOwnRecords)
{
    CDatabaseLink& link = Linked();
    // The recordset is opened and then filtered to Id 11 to 40, 30 records. The dialog works from
    // this filter.
    link.OpenRecordset();
    link.SetFilter("[Id] > 10");
    CCompoundFilterDlg dialog(link);
    dialog.show();
    auto* field1 = Child<QComboBox>(&dialog, CCompoundFilterDlg::IDC_FIELD1);
    // The first field box starts on the first column. Apply and OK stay disabled while every text
    // is empty.
    EXPECT_EQ(field1->currentText(), "Id");
    auto* apply = Child<QPushButton>(&dialog, CCompoundFilterDlg::IDC_APPLY);
    auto* okButton = dialog.findChild<QPushButton*>("idOK");
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_FALSE(okButton->isEnabled());

    field1->setCurrentText("Dept");
    // Dept starting with "Dai" within Id over 10 gives Dairy Id 12, 16, …, 40, which is 8 records.
    QTest::keyClicks(Child<QLineEdit>(&dialog, CCompoundFilterDlg::IDC_DATA1), "Dai");
    EXPECT_TRUE(apply->isEnabled());
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(Child<QLabel>(&dialog, CCompoundFilterDlg::IDC_COUNT)->text(), "8");
    EXPECT_TRUE(okButton->isEnabled());
    Child<QComboBox>(&dialog, CCompoundFilterDlg::IDC_FIELD2)->setCurrentText("Name");
    // Adding Name starting with "Item 1" leaves Item 12 and Item 16, so the count reads 2.
    QTest::keyClicks(Child<QLineEdit>(&dialog, CCompoundFilterDlg::IDC_DATA2), "Item 1");
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(Child<QLabel>(&dialog, CCompoundFilterDlg::IDC_COUNT)->text(), "2");
    // The sign's records are untouched until OK.
    EXPECT_EQ(link.GetRecordCount(), 30);
    // The result keeps the link's own filter first and ANDs the starts-with conditions after it.
    const QString result = dialog.ResultStatement();
    EXPECT_TRUE(result.startsWith("SELECT * FROM [Stock] WHERE [Id] > 10 AND "))
        << result.toStdString();

    // Reset empties the texts; the records are the sign's again.
    Click(&dialog, CCompoundFilterDlg::IDC_RESET);
    EXPECT_EQ(Child<QLineEdit>(&dialog, CCompoundFilterDlg::IDC_DATA1)->text(), "");
    EXPECT_EQ(Child<QLabel>(&dialog, CCompoundFilterDlg::IDC_COUNT)->text(), "0");
    EXPECT_FALSE(okButton->isEnabled());
    EXPECT_FALSE(apply->isEnabled());
    QTest::keyClicks(Child<QLineEdit>(&dialog, CCompoundFilterDlg::IDC_DATA1), "Dai");

    // A number field is sought by its first characters too: a text that
    // starts no number generates no record, and says so.
    QTest::keyClicks(Child<QLineEdit>(&dialog, CCompoundFilterDlg::IDC_DATA3), "x");
    messages.Clear();
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(messages.LastText(), "No records generated by this filter.");
    EXPECT_EQ(Child<QLabel>(&dialog, CCompoundFilterDlg::IDC_COUNT)->text(), "0");

    // Refused: texts that match nothing.
    Child<QComboBox>(&dialog, CCompoundFilterDlg::IDC_FIELD3)->setCurrentText("Name");
    messages.Clear();
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(messages.LastText(), "No records generated by this filter.");
    EXPECT_EQ(Child<QLabel>(&dialog, CCompoundFilterDlg::IDC_COUNT)->text(), "0");
    EXPECT_FALSE(okButton->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(&dialog, CCompoundFilterDlg::IDC_RESET)->isEnabled());
    dialog.close();

    // From the grid page: the sign's records opened on the result.
    CFilterSheet sheet(link);
    sheet.show();
    // The callback drives the dialog that the Compound click opens, and Answered reports that it
    // ran. Names starting with "Item 2" include Item 2 itself, but the link's Id over 10 filter
    // keeps it out.
    CAnswer<CCompoundFilterDlg> answer([](CCompoundFilterDlg* d) {
        Child<QComboBox>(d, CCompoundFilterDlg::IDC_FIELD1)->setCurrentText("Name");
        QTest::keyClicks(Child<QLineEdit>(d, CCompoundFilterDlg::IDC_DATA1), "Item 2");
        Click(d, CCompoundFilterDlg::IDC_APPLY);
        QTest::mouseClick(d->findChild<QPushButton*>("idOK"), Qt::LeftButton);
    });
    Click(&sheet, CFilterSheet::IDC_COMPOUND);
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(link.GetRecordCount(), 10); // Item 20 to Item 29
    EXPECT_EQ(Child<QTableView>(&sheet, CFilterSheet::IDC_GRID)->model()->rowCount(), 10);
}

TEST_F(FilterDialogsTest, CustomViewsAreAddedUpdatedTestedAndUsed)
{
    CDatabaseLink& link = Linked();
    // A list local to the test, given to the dialog. The dialog's copy is read back through
    // Views().
    CCustomViewList views;
    views.Set("Dear", "Price > 30");
    CCustomViewsDlg dialog(views, link);
    dialog.show();
    auto* name = Child<QLineEdit>(&dialog, CCustomViewsDlg::IDC_NAME);
    auto* query = Child<QPlainTextEdit>(&dialog, CCustomViewsDlg::IDC_QUERY);
    auto* add = Child<QPushButton>(&dialog, CCustomViewsDlg::IDC_ADD);
    auto* update = Child<QPushButton>(&dialog, CCustomViewsDlg::IDC_UPDATE);
    auto* use = dialog.findChild<QPushButton*>("idOK");
    EXPECT_FALSE(use->isEnabled());
    query->setPlainText("Price < 10");
    QTest::keyClicks(name, "dear");
    // Names are compared ignoring case, so "dear" counts as the existing "Dear".
    EXPECT_FALSE(add->isEnabled()); // listed, whatever the case
    name->clear();
    QTest::keyClicks(name, "Cheap");
    ASSERT_TRUE(add->isEnabled());
    // Adding selects the new view. Update stays off because the fields equal what was just stored.
    QTest::mouseClick(add, Qt::LeftButton);
    auto* list = Child<QListWidget>(&dialog, CCustomViewsDlg::IDC_VIEWS);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentItem()->text(), "Cheap");
    EXPECT_EQ(dialog.Views().Find("cheap"), "Price < 10");
    EXPECT_FALSE(update->isEnabled());

    // The selected view changed, its name typed in another case.
    query->setPlainText("Price < 4");
    // The name matches the selected view ignoring case, and the query differs, so Update is
    // enabled and rewrites that view.
    name->setText("CHEAP");
    ASSERT_TRUE(update->isEnabled());
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(dialog.Views().Find("Cheap"), "Price < 4");

    // Test opens the query as a view would be.
    messages.Clear();
    // Price under 4 means i * 1.5 < 4, which holds for Id 1 and 2 only.
    Click(&dialog, CCustomViewsDlg::IDC_TEST);
    EXPECT_EQ(messages.LastText(), "2 records created.");
    // A query on a missing table reports zero records. Testing never stores the query on the link.
    query->setPlainText("SELECT Nothing FROM Nowhere");
    messages.Clear();
    Click(&dialog, CCustomViewsDlg::IDC_TEST);
    EXPECT_EQ(messages.LastText(), "0 records created.");
    EXPECT_EQ(link.m_customViewQuery, "");
    // A typed query that would reach a file only reads: refused, with why.
    query->setPlainText("SELECT * FROM Stock WHERE load_extension('" +
                        QFileInfo(database).absolutePath() + "/library') IS NULL");
    messages.Clear();
    Click(&dialog, CCustomViewsDlg::IDC_TEST);
    // The refusal alone, in its own box: the view was not run, so no count
    // follows.
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().contains("it calls load_extension") &&
                messages.LastText().contains("A custom view may only read data."))
        << messages.LastText().toStdString();
    EXPECT_EQ(messages.LastHelpId(), kRefusedViewBox);

    // Delete selects the first view left; Use takes it.
    Click(&dialog, CCustomViewsDlg::IDC_DELETE);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(name->text(), "Dear");
    EXPECT_EQ(query->toPlainText(), "Price > 30");
    Click(&dialog, CCustomViewsDlg::IDC_DELETE);
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(name->text(), "");
    EXPECT_FALSE(use->isEnabled());
    EXPECT_TRUE(dialog.Views().Views().isEmpty());
}

TEST_F(FilterDialogsTest, SqlFormatStoresOneVisibleCharacterEach)
{
    CDatabaseLink& link = Linked();
    {
        CSqlFormatDlg dialog(link);
        dialog.show();
        // Each of the seven edits is checked by numeric id against the character it shows.
        const int ids[] = {1445, 1446, 1447, 1448, 1449, 1450, 1120};
        // A file read through SQLite takes its dates between single quotes.
        const char* shown[] = {"[", "]", "'", "'", "'", "'", "%"};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(Child<QLineEdit>(&dialog, ids[i])->text(), shown[i]);
        auto* wildcard = Child<QLineEdit>(&dialog, CSqlFormatDlg::IDC_WILDCARD);
        // Selecting all first makes the typed star replace the current wildcard rather than join
        // it.
        wildcard->selectAll();
        QTest::keyClicks(wildcard, "*");
        // Refused: an emptied edit.
        Child<QLineEdit>(&dialog, CSqlFormatDlg::IDC_DATE_OPEN)->clear();
        QTest::mouseClick(dialog.findChild<QPushButton*>("idOK"), Qt::LeftButton);
        EXPECT_EQ(messages.LastText(), "Error - Invalid delimiter");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(link.m_wildcard, '%');
        // Both date edits get a single quote again before OK. OK then closes the dialog and stores
        // the characters on the link.
        QTest::keyClicks(Child<QLineEdit>(&dialog, CSqlFormatDlg::IDC_DATE_OPEN), "'");
        Child<QLineEdit>(&dialog, CSqlFormatDlg::IDC_DATE_CLOSE)->setText("'");
        QTest::mouseClick(dialog.findChild<QPushButton*>("idOK"), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(link.m_wildcard, '*');
    // Dates are wrapped in the stored date characters. The starts-with condition ends in the
    // stored wildcard.
    EXPECT_EQ(link.QuoteDate("2024-03-01"), "'2024-03-01'");
    EXPECT_TRUE(link.StartsWithCondition("Name", "ab").contains("LIKE 'ab*'"));

    // The connection properties' Advanced... opens it on the sign's link;
    // Cancel keeps the characters.
    CConnectionPropertiesDlg properties(link);
    properties.show();
    // The callback changes the wildcard and then cancels, so the link must still hold the star.
    CAnswer<CSqlFormatDlg> answer([](CSqlFormatDlg* d) {
        Child<QLineEdit>(d, CSqlFormatDlg::IDC_WILDCARD)->setText("?");
        QTest::mouseClick(d->findChild<QPushButton*>("idCancel"), Qt::LeftButton);
    });
    Click(&properties, CConnectionPropertiesDlg::IDC_ADVANCED);
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(link.m_wildcard, '*');
}

// The wizard's Advanced... and Custom Views... buttons.
TEST_F(FilterDialogsTest, WizardReachesSqlFormatAndCustomViews)
{
    CDatabaseLink& link = TheDatabaseLink();
    // The program-wide view list gets a view that matches no record, since the table stops at Id
    // 40.
    TheCustomViewList().Set("Nothing", "SELECT * FROM Stock WHERE Id > 1000");
    CConnectionWizard wizard(link);
    wizard.show();
    auto* page = wizard.currentPage();
    {
        CAnswer<CSqlFormatDlg> answer([](CSqlFormatDlg* d) {
            Child<QLineEdit>(d, CSqlFormatDlg::IDC_WILDCARD)->setText("*");
            QTest::mouseClick(d->findChild<QPushButton*>("idOK"), Qt::LeftButton);
        });
        // The button clicked on the first page opens the SQL format dialog answered above.
        Click(page, 1196);
        EXPECT_TRUE(answer.Answered());
    }
    // The wizard keeps its choices in its own working link. The real link gets them only at
    // Finish, checked after the last page.
    EXPECT_EQ(wizard.Work().m_wildcard, '*');
    EXPECT_EQ(link.m_wildcard, '%');
    // Rows of this list are chosen by database type value, here the connection string type.
    Child<QListWidget>(page, 1089)->setCurrentRow(kDatabaseTypeConnectionString);
    QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
    QTest::keyClicks(Child<QLineEdit>(wizard.currentPage(), 1086),
                     "Provider=QSQLITE;Data Source=" + database);
    QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
    ASSERT_EQ(wizard.currentId(), CConnectionWizard::kViewPage);

    // A view that selects nothing keeps the page; the new one is kept in
    // the program's list all the same.
    {
        // The dialog adds "Dairy" and then leaves "Nothing" selected for OK. Because that view
        // yields no records, the wizard stays on the view page.
        CAnswer<CCustomViewsDlg> answer([](CCustomViewsDlg* d) {
            auto* list = Child<QListWidget>(d, CCustomViewsDlg::IDC_VIEWS);
            list->setCurrentItem(list->findItems("Nothing", Qt::MatchExactly).front());
            Child<QLineEdit>(d, CCustomViewsDlg::IDC_NAME)->setText("Dairy");
            Child<QPlainTextEdit>(d, CCustomViewsDlg::IDC_QUERY)
                ->setPlainText("SELECT Id, Name FROM Stock WHERE Dept = 'Dairy' ORDER BY Name");
            Click(d, CCustomViewsDlg::IDC_ADD);
            auto* items = list->findItems("Nothing", Qt::MatchExactly).front();
            list->setCurrentItem(items);
            QTest::mouseClick(d->findChild<QPushButton*>("idOK"), Qt::LeftButton);
        });
        Click(wizard.currentPage(), 1260);
        EXPECT_TRUE(answer.Answered());
    }
    EXPECT_EQ(wizard.currentId(), CConnectionWizard::kViewPage);
    // The added view reached the program's own list even though the chosen one was refused.
    EXPECT_FALSE(TheCustomViewList().Find("Dairy").isNull());
    {
        // Choosing the Dairy view lets the wizard move on to the sort page.
        CAnswer<CCustomViewsDlg> answer([](CCustomViewsDlg* d) {
            auto* list = Child<QListWidget>(d, CCustomViewsDlg::IDC_VIEWS);
            list->setCurrentItem(list->findItems("Dairy", Qt::MatchExactly).front());
            QTest::mouseClick(d->findChild<QPushButton*>("idOK"), Qt::LeftButton);
        });
        Click(wizard.currentPage(), 1260);
        EXPECT_TRUE(answer.Answered());
    }
    ASSERT_EQ(wizard.currentId(), CConnectionWizard::kSortPage);
    // Finish copies the working link into the real one, both the view query and the star wildcard.
    QTest::mouseClick(wizard.button(QWizard::FinishButton), Qt::LeftButton);
    EXPECT_EQ(link.m_customViewQuery,
              "SELECT Id, Name FROM Stock WHERE Dept = 'Dairy' ORDER BY Name");
    EXPECT_EQ(link.m_wildcard, '*');
    // The view yields the ten Dairy rows. Names sort as text, so "Item 12" comes before "Item 16",
    // "Item 20" and "Item 4".
    EXPECT_EQ(link.OpenRecordset(), 10);
    EXPECT_EQ(link.GetFieldValue("Name"), "Item 12");
}

} // namespace
