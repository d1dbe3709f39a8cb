// The print front end as a shop assistant uses it, through its real main
// window: browsing the sign folders, previewing a sign, a damaged file that
// only clears the preview, printing a plain sign through the Print dialog
// and a shelf-label sign linked to a CSV file through the print station,
// each printed to a PDF that is read back.
#include "AppContext.h"
#include "Barcode.h"
#include "BarcodeStyle.h"
#include "BrowseInfoPane.h"
#include "BrowseView.h"
#include "ControlById.h"
#include "CupsServer.h"
#include "CutSigns.h"
#include "Messages.h"
#include "PrinterDevices.h"
#include "DataCtrl.h"
#include "DataView.h"
#include "DatabaseLink.h"
#include "DialogAnswer.h"
#include "EventCount.h"
#include "ElementList.h"
#include "FindFilesDlg.h"
#include "LabelStock.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "NullView.h"
#include "Paper.h"
#include "PdfSupport.h"
#include "PersonCancels.h"
#include "PictureButton.h"
#include "Preferences.h"
#include "PrintBatchDlg.h"
#include "PrintFrame.h"
#include "PrintLog.h"
#include "PrintQueue.h"
#include "PrintSetupDlg.h"
#include "PrintSignDlg.h"
#include "PrintStation.h"
#include "PrintStationWnd.h"
#include "ProgramIcon.h"
#include "Printer.h"
#include "ProfileSession.h"
#include "ScopedEnv.h"
#include "RecordNavigator.h"
#include "SheetReuseWarningDlg.h"
#include "SignApp.h"
#include "SignData.h"
#include "SheetPreviewWnd.h"
#include "SignPreviewWnd.h"
#include "SplashWnd.h"
#include "TestSupport.h"
#include "Text.h"
#include "ZipPackage.h"
#include "ui/PreferencesSheet.h"
#include "ui/WelcomeDlg.h"
#include "ui/ZipImportDlg.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Waits until the condition holds, then lets the windows take in what
// changed (layouts, repaints) before the test looks at them.
bool Settle(const std::function<bool()>& condition)
{
    const bool held = QTest::qWaitFor(condition, 10000);
    QApplication::processEvents();
    return held;
}

constexpr int kRecords = 5;

QString Product(int i)
{
    return QStringLiteral("Apples%1").arg(i);
}

// The test's own CUPS scheduler is installed and running.
void ExpectCupsRunning(const CCupsServer& cups)
{
    ASSERT_TRUE(cups.Installed())
        << "CUPS is not installed (scripts/install-deps installs it): no test of printing "
           "through a spooler can run";
    ASSERT_TRUE(cups.Started()) << "the test's CUPS scheduler did not start: "
                                << cups.Error().toStdString();
}

class PrintFrontEndTest : public ::testing::Test
{
protected:
    PrintFrontEndTest()
    {
        EnsureWidgetApp();
        WriteLabelStockLibrary(home);
        QDir(home.Path()).mkpath(QStringLiteral("shop.signs"));
        folder = home.FilePath(QStringLiteral("shop.signs"));
    }
    ~PrintFrontEndTest() override
    {
        FrameHooks().chooseFile = nullptr;
        Quit();
    }

    // Starts the front end in a context of its own, as the program starts
    // with `arguments` on its command line, its window at the size the tests
    // lay out for; a run before it is ended first.
    CPrintFrame* Start(const QStringList& arguments = {})
    {
        Quit();
        m_app.reset();
        m_context.emplace();
        CSignApp& app = m_app.emplace(CSignApp::Program::PrintFrontEnd);
        app.frameTemplate = CPrintFrame::Template();
        m_started = app.InitInstance(QStringList{QStringLiteral("tabrel-print")} + arguments);
        auto* frame = m_started ? qobject_cast<CPrintFrame*>(app.GetMainWindow()) : nullptr;
        if (frame)
            frame->resize(1200, 860);
        return frame;
    }

    // Ends the run of the front end as leaving the program does; its context
    // lasts until the next start or the end of the test.
    void Quit()
    {
        if (m_app && m_started)
            m_app->ExitInstance();
        m_started = false;
    }

    CSignApp& Program() { return *m_app; }

    // A sign of fixed texts, one per line, on the named stock.
    void SaveSign(CPrintFrame* frame, const QString& name, const QStringList& lines,
                  const QString& stock = QStringLiteral("A4"))
    {
        CSignData& document = frame->Document();
        document.DeleteContents();
        ThePaper().SelectStock(stock);
        int y = 30;
        for (const QString& line : lines) {
            auto* text =
                static_cast<CText*>(TheElementList().CreateElement(QStringLiteral("CText")));
            text->BeginCreate(nullptr, 40, y);
            text->SetTextFromLines(line);
            y += 100;
        }
        document.m_title = name;
        document.m_author = QStringLiteral("Shop");
        ASSERT_TRUE(document.OnSaveDocument(QDir(folder).filePath(name)));
        document.DeleteContents();
        document.SetPathName(QString());
    }

    // Shelf labels whose product name is typed at print time.
    void SaveTypedSign(CPrintFrame* frame, const QString& name)
    {
        CSignData& document = frame->Document();
        document.DeleteContents();
        ThePaper().SelectStock(QStringLiteral("Labels 3x8"));
        auto* text = static_cast<CText*>(TheElementList().CreateElement(QStringLiteral("CText")));
        text->BeginCreate(nullptr, 30, 30);
        text->m_name = QStringLiteral("Product");
        text->SetDataSource(SOURCE_KEYBOARD, QString());
        ASSERT_TRUE(document.OnSaveDocument(QDir(folder).filePath(name)));
        document.DeleteContents();
        document.SetPathName(QString());
    }

    // Shelf labels whose product name and code come from a CSV file beside
    // the sign.
    void SaveLinkedSign(CPrintFrame* frame, const QString& stock = QStringLiteral("Labels 3x8"))
    {
        QByteArray csv = "Name,Code\r\n";
        for (int i = 1; i <= kRecords; ++i)
            csv += Product(i).toLatin1() + ",C" + QByteArray::number(i) + "\r\n";
        QFile data(QDir(folder).filePath(QStringLiteral("stock.csv")));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        data.write(csv);
        data.close();

        CSignData& document = frame->Document();
        document.DeleteContents();
        ASSERT_TRUE(ThePaper().SelectStock(stock));
        App().general.storeRelativePaths = 1;
        CDatabaseLink& link = TheDatabaseLink();
        link.SetDatabaseType(kDatabaseTypeText);
        link.m_textHeader = TRUE;
        ASSERT_TRUE(link.Connect(data.fileName(), TRUE)) << messages.LastText().toStdString();
        link.m_linkKind = 0;
        ASSERT_TRUE(link.OpenTable(QStringLiteral("stock#csv")));
        auto* name = static_cast<CText*>(TheElementList().CreateElement(QStringLiteral("CText")));
        name->BeginCreate(nullptr, 20, 20);
        name->m_name = QStringLiteral("Product");
        name->SetDataSource(SOURCE_DATABASE, QStringLiteral("Name"));
        document.m_title = QStringLiteral("Shelf labels");
        ASSERT_TRUE(document.OnSaveDocument(QDir(folder).filePath(QStringLiteral("shelf.sgn"))));
        document.DeleteContents();
        document.SetPathName(QString());
    }

    // Clicks the list's row of that name as the user does.
    static void ClickListItem(CBrowseView* view, const QString& name)
    {
        QListView* list = view->IconList();
        const QAbstractItemModel* model = list->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data().toString() == name) {
                list->scrollTo(index);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  list->visualRect(index).center());
                return;
            }
        }
        ADD_FAILURE() << "no row " << name.toStdString();
    }

    static QStringList ListNames(CBrowseView* view)
    {
        QStringList names;
        for (const BrowseItem& item : view->Items())
            names << item.name;
        return names;
    }

    // The info pane's Print (Data Entry for a sign that takes data) clicked
    // as the user does, and the print station it opens.
    static void OpenStation(CBrowseView* view)
    {
        QTest::mouseClick(view->InfoPane()->PrintButton(), Qt::LeftButton);
        ASSERT_TRUE(Settle([&] { return view->IsStationOpen(); }));
    }

    // The print bar's Return twice: the sheet is ejected, then the station
    // gives the browser back.
    static void LeaveStation(CPrintBatchDlg* batch, CBrowseView* view)
    {
        EjectAndReturn(batch);
        EXPECT_TRUE(Settle([&] { return !view->IsStationOpen(); }));
    }

    // Prints the batch to a file as the user does: File chosen with the
    // keyboard in the Destination list, then Print.
    static void PrintToFile(CPrintBatchDlg* batch)
    {
        ASSERT_NO_FATAL_FAILURE(ChooseFileDestination(batch));
        // The print bar's Print: a flat picture button.
        auto* print = BatchControl<CPictureButton>(batch, CPrintBatchDlg::IDC_PRINT);
        ASSERT_NE(print, nullptr);
        EXPECT_TRUE(print->IsFlat());
        EXPECT_TRUE(print->HasIcon());
        QTest::mouseClick(print, Qt::LeftButton);
    }

    // The Print dialog's answer that prints to a file.
    static void PrintToFileFromTheDialog(CPrintSignDlg* dialog)
    {
        dialog->findChild<QComboBox*>(QStringLiteral("id%1").arg(CPrintSignDlg::IDC_DESTINATION))
            ->setCurrentIndex(CPrintSignDlg::DEST_FILE);
        dialog->accept();
    }

    // The record navigator's Print All clicked as the user does, the
    // station's data-entry pane holding it.
    static void ClickPrintAll(CPrintFrame* frame)
    {
        auto* data = qobject_cast<CDataView*>(frame->DataView());
        ASSERT_NE(data, nullptr);
        auto* navigator = qobject_cast<CRecordNavigator*>(data->NavigatorBar());
        ASSERT_NE(navigator, nullptr);
        QTest::mouseClick(navigator->findChild<QAbstractButton*>(
                              QStringLiteral("id%1").arg(CRecordNavigator::IDC_PRINT_ALL)),
                          Qt::LeftButton);
    }

    // What the print bar says below its buttons; empty while it says nothing.
    static std::string BarSays(CPrintBatchDlg* batch)
    {
        auto* waiting = batch->findChild<QLabel*>(QStringLiteral("sheetWaiting"));
        return waiting && waiting->isVisible() ? waiting->text().toStdString() : std::string();
    }

    // The bar grows to hold what it says under its buttons: the line shows
    // its text whole, and the boxes above it keep their height.
    static void ExpectBarUnsqueezed(CPrintBatchDlg* batch)
    {
        QApplication::processEvents();
        auto* line = batch->findChild<QLabel*>(QStringLiteral("sheetWaiting"));
        ASSERT_NE(line, nullptr);
        EXPECT_GE(line->height(), line->heightForWidth(line->width()));
        for (QWidget* box : {static_cast<QWidget*>(BatchControl<QComboBox>(
                                 batch, CPrintBatchDlg::IDC_DESTINATION)),
                             static_cast<QWidget*>(BatchControl<QSpinBox>(
                                 batch, CPrintBatchDlg::IDC_COPIES))})
            EXPECT_GE(box->height(), box->sizeHint().height()) << box->objectName().toStdString();
    }

    // File > Print Setup: the printer chosen, then OK.
    static void ChooseInPrintSetup(CPrintFrame* frame, const QString& printer)
    {
        CAnswer<CPrintSetupDlg> setup([&printer](CPrintSetupDlg* dialog) {
            auto* printers = Control<QComboBox>(dialog, CPrintSetupDlg::IDC_PRINTER);
            printers->setCurrentIndex(printers->findText(printer));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("id%1").arg(IDOK)),
                              Qt::LeftButton);
        });
        frame->Action(ID_FILE_PRINT_SETUP)->trigger();
        ASSERT_TRUE(setup.Answered());
    }

    static QString Field(CPrintFrame* frame, int id)
    {
        auto* label = frame->findChild<QLabel*>(QStringLiteral("id%1").arg(id));
        return label ? label->text() : QStringLiteral("<none>");
    }

    // The pixels in which two pictures differ.
    static int Difference(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size())
            return a.width() * a.height();
        int count = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        return count;
    }

    CTestHome home;
    CMessageResponder messages;
    QString folder;

private:
    std::optional<CAppContext> m_context;
    std::optional<CSignApp> m_app;
    bool m_started = false;
};

} // namespace

// Browse to a linked shelf-label sign, preview it, open the print station,
// pick the records and print them to a PDF that is read back.
TEST_F(PrintFrontEndTest, BrowsesToALinkedSignAndPrintsItsRecords)
{
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), "Tabrel Print");
    SaveSign(frame, QStringLiteral("bread.sgn"), {QStringLiteral("Fresh bread")});
    SaveSign(frame, QStringLiteral("empty.sgn"), {});
    SaveLinkedSign(frame);
    QFile broken(QDir(folder).filePath(QStringLiteral("broken.sgn")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(3000, '\x7f'));
    broken.close();

    // The folder (its name has a dot) is walked and lists only its signs.
    CBrowseView* view = frame->View();
    ASSERT_TRUE(view->SelectPath(folder));
    EXPECT_EQ(view->CurrentFolder(), folder);
    EXPECT_EQ(ListNames(view), QStringList({"bread.sgn", "broken.sgn", "empty.sgn", "shelf.sgn"}));
    EXPECT_EQ(view->Tree()->currentIndex().data().toString(), "shop.signs");
    EXPECT_EQ(Field(frame, CBrowseInfoPane::IDC_FOLDER), QDir::toNativeSeparators(folder));
    frame->ExecuteCommand(CPrintFrame::ID_ALL_FILES);
    EXPECT_EQ(ListNames(view), QStringList({"bread.sgn", "broken.sgn", "empty.sgn", "SCHEMA.INI",
                                            "shelf.sgn", "stock.csv"}));
    frame->ExecuteCommand(CPrintFrame::ID_SIGNS_ONLY);

    // A damaged file clears the preview and says why in the status bar only.
    ClickListItem(view, QStringLiteral("broken.sgn"));
    QPushButton* print = view->InfoPane()->PrintButton();
    EXPECT_FALSE(print->isEnabled());
    EXPECT_EQ(Field(frame, CBrowseInfoPane::IDC_FILE), "");
    EXPECT_TRUE(frame->statusBar()->currentMessage().contains("broken.sgn"));
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    EXPECT_EQ(TheElementList().GetCount(), 0);

    // The plain sign: its details and its drawing in the preview, beside
    // the same paper without it.
    ClickListItem(view, QStringLiteral("empty.sgn"));
    ASSERT_EQ(Field(frame, CBrowseInfoPane::IDC_FILE), "empty.sgn");
    const QImage paper = view->InfoPane()->Preview()->grab().toImage();
    ClickListItem(view, QStringLiteral("bread.sgn"));
    EXPECT_EQ(Field(frame, CBrowseInfoPane::IDC_FILE), "bread.sgn");
    EXPECT_EQ(Field(frame, CBrowseInfoPane::IDC_TITLE), "bread.sgn");
    EXPECT_EQ(Field(frame, CBrowseInfoPane::IDC_AUTHOR), "Shop");
    EXPECT_TRUE(print->isEnabled());
    EXPECT_EQ(print->toolTip(), "Print");
    EXPECT_TRUE(frame->statusBar()->currentMessage().isEmpty());
    EXPECT_GT(Difference(view->InfoPane()->Preview()->grab().toImage(), paper), 20);
    // The shadow goes and comes back with the preview.
    const QImage shadowed = view->InfoPane()->Preview()->grab().toImage();
    ASSERT_TRUE(frame->ExecuteCommand(ID_VIEW_SHADOW));
    EXPECT_FALSE(frame->Action(ID_VIEW_SHADOW)->isChecked());
    EXPECT_GT(Difference(view->InfoPane()->Preview()->grab().toImage(), shadowed), 20);
    ASSERT_TRUE(frame->ExecuteCommand(ID_VIEW_SHADOW));
    EXPECT_EQ(Difference(view->InfoPane()->Preview()->grab().toImage(), shadowed), 0);

    // The shelf labels ask for data entry.
    ClickListItem(view, QStringLiteral("shelf.sgn"));
    ASSERT_EQ(Field(frame, CBrowseInfoPane::IDC_FILE), "shelf.sgn");
    EXPECT_TRUE(TheDatabaseLink().IsConnected()) << messages.LastText().toStdString();
    EXPECT_EQ(print->toolTip(), "Data Entry");
    EXPECT_EQ(Field(frame, CPrintFrame::ID_STATUS_STOCK), "Labels 3x8");
    EXPECT_EQ(Field(frame, CPrintFrame::ID_STATUS_PRINTER), "Tabrel PDF");

    // The menu bar greys its menus with one layout of its items, not one
    // a menu, and lights them again the same way.
    CEventCount news(QEvent::ActionChanged);
    frame->menuBar()->installEventFilter(&news);
    ASSERT_NO_FATAL_FAILURE(OpenStation(view));
    EXPECT_EQ(news.count, 1);
    EXPECT_TRUE(frame->IsDataEntryMode());
    EXPECT_FALSE(frame->StationToolBar()->isHidden());
    EXPECT_TRUE(frame->BrowseToolBar()->isHidden());
    for (QAction* menu : frame->menuBar()->actions())
        EXPECT_FALSE(menu->isEnabled()) << menu->text().toStdString();
    EXPECT_EQ(view->Station()->objectName(), "id363");
    // One sign or the whole sheet of labels.
    ASSERT_TRUE(frame->ExecuteCommand(ID_PREVIEW_SINGLE));
    EXPECT_FALSE(view->Station()->IsSheetView());
    EXPECT_TRUE(frame->Action(ID_PREVIEW_SINGLE)->isChecked());
    ASSERT_TRUE(frame->ExecuteCommand(ID_PREVIEW_SHEET));
    EXPECT_TRUE(view->Station()->IsSheetView());
    EXPECT_FALSE(frame->Action(ID_PREVIEW_SINGLE)->isChecked());

    // To a file: the third record picked in the navigator, then every
    // record of the CSV file.
    const QString pdf = home.FilePath(QStringLiteral("shelf.pdf"));
    FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
    CPrintBatchDlg* batch = view->BatchDialog();
    ASSERT_NE(batch, nullptr);
    auto* data = qobject_cast<CDataView*>(frame->DataView());
    ASSERT_NE(data, nullptr);
    auto* navigator = qobject_cast<CRecordNavigator*>(data->NavigatorBar());
    ASSERT_NE(navigator, nullptr);
    auto* row = data->Panel()->findChild<QLineEdit*>(QStringLiteral("id2000"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(), Product(1));
    auto* next = navigator->findChild<QAbstractButton*>(
        QStringLiteral("id%1").arg(CRecordNavigator::IDC_NEXT));
    ASSERT_NE(next, nullptr);
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(row->text(), Product(3));
    ASSERT_NO_FATAL_FAILURE(PrintToFile(batch));
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    EXPECT_EQ(ThePrinter().m_labelPosition, 1);
    messages.SetDefaultAnswer(IDYES);
    ASSERT_TRUE(frame->ExecuteCommand(ID_RECORD_PRINT_ALL));
    ASSERT_EQ(messages.Count(), 1) << messages.LastText().toStdString();
    EXPECT_EQ(messages.Messages().front().text, "Print 5 signs ?");
    EXPECT_EQ(ThePrinter().m_labelPosition, 1 + kRecords);
    // The run from the toolbar ends on the last record: the rows and the
    // navigator both show it, and the next Print prints what they show.
    EXPECT_TRUE(QTest::qWaitFor([&] { return row->text() == Product(kRecords); }));
    EXPECT_EQ(NavigatorShows(navigator),
              (QStringList{QString::number(kRecords), Product(kRecords)}));

    // Return ejects the sheet, then leaves data entry.
    news.count = 0;
    LeaveStation(batch, view);
    EXPECT_EQ(news.count, 1);
    frame->menuBar()->removeEventFilter(&news);
    EXPECT_FALSE(frame->IsDataEntryMode());
    EXPECT_FALSE(frame->BrowseToolBar()->isHidden());
    for (QAction* menu : frame->menuBar()->actions())
        EXPECT_TRUE(menu->isEnabled());
    EXPECT_TRUE(view->InfoPane()->isVisible());

    ASSERT_EQ(PdfPageCount(pdf), 1);
    const QString text = PdfText(pdf);
    for (int i = 1; i <= kRecords; ++i)
        EXPECT_EQ(text.count(Product(i)), i == 3 ? 2 : 1) << i << ": " << text.toStdString();
    EXPECT_EQ(CBrowseView::RememberedFolder(), folder);
}

// The rows of the print log, 0 while it has none.
static int LogRows()
{
    if (!QFileInfo::exists(CPrintLog::GetDatabasePath()))
        return 0;
    int rows = -1;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("front-end-log"));
        db.setDatabaseName(CPrintLog::GetDatabasePath());
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT COUNT(*) FROM PrintLog")) && query.next())
                rows = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("front-end-log"));
    return rows;
}

// A sign whose product name is typed at print time: the data-entry pane
// stands beside the print station with the print bar below its rows; what
// is typed shows in the preview and reaches the page.
TEST_F(PrintFrontEndTest, EntersDataAndPrintsIt)
{
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    SaveTypedSign(frame, QStringLiteral("tag.sgn"));
    CBrowseView* view = frame->View();
    ASSERT_TRUE(view->SelectPath(folder));
    ClickListItem(view, QStringLiteral("tag.sgn"));
    QPushButton* print = view->InfoPane()->PrintButton();
    ASSERT_TRUE(print->isEnabled());
    EXPECT_EQ(print->toolTip(), "Data Entry");
    // A raised picture button with the print picture.
    auto* pictureButton = qobject_cast<CPictureButton*>(print);
    ASSERT_NE(pictureButton, nullptr);
    EXPECT_FALSE(pictureButton->IsFlat());
    EXPECT_TRUE(pictureButton->HasIcon());
    ASSERT_NO_FATAL_FAILURE(OpenStation(view));
    auto* data = qobject_cast<CDataView*>(frame->DataView());
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->isVisible());
    CPrintBatchDlg* batch = view->BatchDialog();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(data->PrintBar(), batch);
    // The station takes the browser's place; the pane sits to its right.
    EXPECT_GT(data->mapTo(frame, QPoint(0, 0)).x(),
              view->Station()->mapTo(frame, QPoint(0, 0)).x());
    // The sign joins the recent files, whose items stay off while the
    // station is open.
    EXPECT_EQ(frame->RecentFiles().value(0), QDir(folder).filePath(QStringLiteral("tag.sgn")));
    EXPECT_FALSE(frame->Action(ID_FILE_MRU_FIRST)->isEnabled());

    auto* row = data->Panel()->findChild<QLineEdit*>(QStringLiteral("id2000"));
    ASSERT_NE(row, nullptr);
    row->setFocus();
    row->selectAll();
    QTest::keyClicks(row, QStringLiteral("Plums"));
    data->Panel()->FlushPending();
    EXPECT_EQ(
        static_cast<CText*>(TheElementList().FindByName(QStringLiteral("Product")))->GetText(),
        "Plums");

    // The typed texts are spell-checked from the station's tool bar.
    ASSERT_TRUE(frame->ExecuteCommand(ID_SPELLING));
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.LastText(), "The spelling check is complete");
    messages.Clear();

    const QString pdf = home.FilePath(QStringLiteral("tag.pdf"));
    FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
    ASSERT_NO_FATAL_FAILURE(PrintToFile(batch));
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    EXPECT_EQ(ThePrinter().m_labelPosition, 1);
    LeaveStation(batch, view);
    EXPECT_EQ(frame->DataView(), nullptr);
    ASSERT_EQ(PdfPageCount(pdf), 1);
    EXPECT_TRUE(PdfText(pdf).contains("Plums")) << PdfText(pdf).toStdString();
}

// A run to the print queue that stops at a refused sign hands nothing to
// the queue when the station is left; a run that printed everything does.
TEST_F(PrintFrontEndTest, QueueRunThatStopsSubmitsNothing)
{
    const QString queue = home.FilePath(QStringLiteral("queue"));
    QDir().mkpath(queue);
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Corvane"),
              QStringLiteral("Pellox"))
        .setValue(QStringLiteral("Location"), queue);
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    ThePrintQueue().SetFolder(CPrintQueue::ReadFolderSetting());
    ASSERT_TRUE(ThePrintQueue().IsAvailable());
    {
        CSignData& document = frame->Document();
        document.DeleteContents();
        ThePaper().SelectStock(QStringLiteral("Labels 3x8"));
        auto* code = static_cast<CText*>(TheElementList().CreateElement(QStringLiteral("CText")));
        code->BeginCreate(nullptr, 30, 30);
        code->m_name = QStringLiteral("Code");
        code->SetDataSource(SOURCE_KEYBOARD, QString());
        code->m_mustEnterData = TRUE;
        ASSERT_TRUE(document.OnSaveDocument(QDir(folder).filePath(QStringLiteral("code.sgn"))));
        document.DeleteContents();
        document.SetPathName(QString());
    }
    CBrowseView* view = frame->View();
    ASSERT_TRUE(view->SelectPath(QDir(folder).filePath(QStringLiteral("code.sgn"))));

    struct Case
    {
        const char* what;
        int batch; // the code must be typed again after each sign
        bool submitted;
    };
    const Case cases[] = {{"stopped at the second sign", 2, false}, {"one sign", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QFileInfo& file : QDir(queue).entryInfoList(QDir::Files))
            QFile::remove(file.filePath());
        ASSERT_NO_FATAL_FAILURE(OpenStation(view));
        auto* data = qobject_cast<CDataView*>(frame->DataView());
        ASSERT_NE(data, nullptr);
        CPrintBatchDlg* batch = view->BatchDialog();
        BatchControl<QComboBox>(batch, CPrintBatchDlg::IDC_DESTINATION)->setCurrentIndex(2);
        ASSERT_EQ(batch->Destination(), 2);
        auto* row = data->Panel()->findChild<QLineEdit*>(QStringLiteral("id2000"));
        ASSERT_NE(row, nullptr);
        row->setFocus();
        row->selectAll();
        QTest::keyClicks(row, QStringLiteral("XY-1"));
        BatchControl<QSpinBox>(batch, CPrintBatchDlg::IDC_BATCH)->setValue(c.batch);
        messages.Clear();
        BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_PRINT)->click();
        EXPECT_EQ(messages.Count(), c.submitted ? 0 : 1) << messages.LastText().toStdString();
        auto* back = BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_RETURN);
        back->click();
        if (view->IsStationOpen())
            back->click();
        ASSERT_TRUE(Settle([&] { return !view->IsStationOpen(); }));
        EXPECT_FALSE(ThePrintQueue().IsPending());
        EXPECT_EQ(!QDir(queue).entryList(QDir::Files).isEmpty(), c.submitted)
            << QDir(queue).entryList(QDir::Files).join(' ').toStdString();
    }
}

// A sign of fixed texts goes through the Print dialog to a file and is
// logged; a file box that is cancelled, or a file that cannot be written,
// prints nothing, leaves no job open and adds no row to the print log.
TEST_F(PrintFrontEndTest, PlainSignPrintsThroughThePrintDialog)
{
    CSignApp::WriteProfileInt(QStringLiteral("Admin/Print Logging"), QStringLiteral("mode"),
                              CPrintLog::LogJobs, true);
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    SaveSign(frame, QStringLiteral("bread.sgn"),
             {QStringLiteral("Fresh bread"), QStringLiteral("2.40")});
    CBrowseView* view = frame->View();
    ASSERT_TRUE(view->SelectPath(QDir(folder).filePath(QStringLiteral("bread.sgn"))));
    ASSERT_EQ(Field(frame, CBrowseInfoPane::IDC_FILE), "bread.sgn");

    struct Case
    {
        const char* what;
        const char* file; // empty: the file box is cancelled
        bool printed;
        int messages;
    };
    const Case cases[] = {
        {"to a file", "bread.pdf", true, 0},
        {"file box cancelled", "", false, 0},
        {"folder that is not there", "nowhere/bread.pdf", false, 1},
    };
    int rows = LogRows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString pdf = *c.file ? home.FilePath(QString::fromLatin1(c.file)) : QString();
        FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice& choice) {
            EXPECT_EQ(choice.defaultSuffix, "pdf");
            return pdf;
        };
        CAnswer<CPrintSignDlg> answer(PrintToFileFromTheDialog);
        messages.Clear();
        QTest::mouseClick(view->InfoPane()->PrintButton(), Qt::LeftButton);
        ASSERT_TRUE(Settle([&] { return answer.Answered(); }));
        EXPECT_FALSE(view->IsStationOpen());
        EXPECT_FALSE(ThePrinter().m_jobOpen);
        EXPECT_EQ(messages.Count(), c.messages) << messages.LastText().toStdString();
        EXPECT_EQ(!pdf.isEmpty() && QFile::exists(pdf), c.printed);
        if (c.printed) {
            ++rows;
            EXPECT_EQ(PdfPageCount(pdf), 1);
            const QString text = PdfText(pdf);
            EXPECT_TRUE(text.contains("Fresh bread")) << text.toStdString();
            EXPECT_TRUE(text.contains("2.40")) << text.toStdString();
        }
        EXPECT_EQ(LogRows(), rows);
    }
    EXPECT_EQ(rows, 1);
}

// A sign named and typed in Polish, Greek, Czech and Japanese is shown in
// the browser with its title whole and prints every letter.
TEST_F(PrintFrontEndTest, ASignInEveryLanguageShowsAndPrintsWhole)
{
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    const QStringList lines{
        QStringLiteral(u"\u015Awie\u017Ce pierogi 4,99 \u20AC"),
        QStringLiteral(u"\u03A6\u03AD\u03C4\u03B1 \u0394\u03C9\u03B4\u03CE\u03BD\u03B7\u03C2"),
        QStringLiteral(u"\u0158\u00EDzky \u0160vestkov\u00E1"),
        QStringLiteral(u"\u62B9\u8336 Uji")};
    const QString name = QStringLiteral(u"\u0141\u00F3d\u017A.sgn");
    SaveSign(frame, name, lines);
    CBrowseView* view = frame->View();
    ASSERT_TRUE(view->SelectPath(QDir(folder).filePath(name)));
    EXPECT_EQ(Field(frame, CBrowseInfoPane::IDC_FILE), name);
    EXPECT_EQ(Field(frame, CBrowseInfoPane::IDC_TITLE), name);

    const QString pdf = home.FilePath(QStringLiteral("lodz.pdf"));
    FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
    CAnswer<CPrintSignDlg> answer(PrintToFileFromTheDialog);
    messages.Clear();
    QTest::mouseClick(view->InfoPane()->PrintButton(), Qt::LeftButton);
    ASSERT_TRUE(Settle([&] { return answer.Answered(); }));
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    ASSERT_EQ(PdfPageCount(pdf), 1);
    const QString text = PdfText(pdf);
    for (const QString& line : lines)
        EXPECT_TRUE(text.contains(line)) << text.toStdString();
}

// A print scheduler that takes the connection and never answers holds the
// front end's window up no longer than one bounded request: the window
// shows, the person is told which scheduler did not answer, and Print
// Setup offers the PDF printer.
TEST_F(PrintFrontEndTest, ASchedulerThatNeverAnswersHoldsNoWindow)
{
    const CSilentScheduler scheduler;
    ASSERT_TRUE(scheduler.Listening());
    messages.Clear();
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    ASSERT_EQ(messages.Count(), 1) << messages.LastText().toStdString();
    EXPECT_EQ(messages.LastText(),
              FormatPlaceholders(CPrinterDevices::kSchedulerSilent,
                                 {scheduler.Address(),
                                  QString::number(CPrinterDevices::kSchedulerSeconds),
                                  "Tabrel PDF"}));
    EXPECT_EQ(CPrinterDevices::PrinterNames(), QStringList{"Tabrel PDF"});
}

// A CUPS printer chosen in Print Setup: the front end lists the queue and
// prints the sign there; the spooler has the job, under the sign's title.
TEST_F(PrintFrontEndTest, PlainSignPrintsOnACupsPrinter)
{
    CCupsServer cups({{QStringLiteral("Office"), {QStringLiteral("A4")}}});
    ASSERT_NO_FATAL_FAILURE(ExpectCupsRunning(cups));
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    SaveSign(frame, QStringLiteral("bread.sgn"),
             {QStringLiteral("Fresh bread"), QStringLiteral("2.40")});
    CBrowseView* view = frame->View();
    ASSERT_TRUE(view->SelectPath(QDir(folder).filePath(QStringLiteral("bread.sgn"))));

    QStringList listed;
    CAnswer<CPrintSetupDlg> setup([&listed](CPrintSetupDlg* dialog) {
        auto* printers = Control<QComboBox>(dialog, CPrintSetupDlg::IDC_PRINTER);
        for (int i = 0; i < printers->count(); ++i)
            listed << printers->itemText(i);
        printers->setCurrentIndex(printers->findText(QStringLiteral("Office")));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("id%1").arg(IDOK)),
                          Qt::LeftButton);
    });
    frame->Action(ID_FILE_PRINT_SETUP)->trigger();
    ASSERT_TRUE(setup.Answered());
    EXPECT_EQ(listed, QStringList({"Tabrel PDF", "Office"}));
    ASSERT_EQ(ThePrinter().GetDeviceName(), "Office");

    CAnswer<CPrintSignDlg> answer([](CPrintSignDlg* dialog) {
        Control<QComboBox>(dialog, CPrintSignDlg::IDC_DESTINATION)->setCurrentIndex(0);
        dialog->accept();
    });
    // The sign's first line starts 3 mm from the paper's top edge, within
    // the printer's margin: it is named first, and printed anyway.
    messages.Clear();
    messages.QueueAnswer(IDYES);
    QTest::mouseClick(view->InfoPane()->PrintButton(), Qt::LeftButton);
    ASSERT_TRUE(Settle([&] { return answer.Answered(); }));
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().contains("label 1 of each sheet reaches into that margin"))
        << messages.LastText().toStdString();
    EXPECT_FALSE(ThePrinter().m_jobOpen);
    const QList<CCupsServer::Job> jobs = cups.Jobs(QStringLiteral("Office"));
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].title, "bread.sgn");
    ASSERT_TRUE(cups.WaitForJobs(QStringLiteral("Office"))) << cups.Error().toStdString();
    const QList<QImage> pages = CCupsServer::Render(cups.Output(QStringLiteral("Office")), 150);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_GT(PageInk(pages[0], CRect(0, 0, 2100, 2970), 150), 0);
    Quit();
}

// A print scheduler that answered at start-up and then hangs holds the
// front end no longer than one bounded request: a sign printed on its queue
// fails, the person is told once which scheduler did not answer, Print
// Setup offers the PDF printer alone, and that printer still prints.
TEST_F(PrintFrontEndTest, ASchedulerThatStopsAnsweringHoldsNoPrint)
{
    CCupsServer cups({{QStringLiteral("Office"), {QStringLiteral("A4")}}});
    ASSERT_NO_FATAL_FAILURE(ExpectCupsRunning(cups));
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    SaveSign(frame, QStringLiteral("bread.sgn"),
             {QStringLiteral("Fresh bread"), QStringLiteral("2.40")});
    CBrowseView* view = frame->View();
    ASSERT_TRUE(view->SelectPath(QDir(folder).filePath(QStringLiteral("bread.sgn"))));
    ASSERT_NO_FATAL_FAILURE(ChooseInPrintSetup(frame, QStringLiteral("Office")));
    ASSERT_EQ(ThePrinter().GetDeviceName(), "Office");

    ASSERT_TRUE(cups.Hang());
    // The person acts once the program has gone back to its events.
    QApplication::processEvents();
    const QString silent = FormatPlaceholders(
        CPrinterDevices::kSchedulerSilent,
        {cups.Address(), QString::number(CPrinterDevices::kSchedulerSeconds), "Tabrel PDF"});
    CAnswer<CPrintSignDlg> toQueue([](CPrintSignDlg* dialog) {
        Control<QComboBox>(dialog, CPrintSignDlg::IDC_DESTINATION)->setCurrentIndex(0);
        dialog->accept();
    });
    messages.Clear();
    messages.SetDefaultAnswer(IDYES);
    QTest::mouseClick(view->InfoPane()->PrintButton(), Qt::LeftButton);
    ASSERT_TRUE(Settle([&] { return toQueue.Answered(); }));
    QStringList told;
    for (const auto& message : messages.Messages())
        told << message.text;
    EXPECT_EQ(told.count(silent), 1) << told.join("\n").toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("The printer \"Office\" did not take the job: the "
                                             "print scheduler %1 did not answer")
                                  .arg(cups.Address())))
        << told.join("\n").toStdString();
    EXPECT_FALSE(ThePrinter().m_jobOpen);

    QStringList listed;
    CAnswer<CPrintSetupDlg> setup([&listed](CPrintSetupDlg* dialog) {
        auto* printers = Control<QComboBox>(dialog, CPrintSetupDlg::IDC_PRINTER);
        for (int i = 0; i < printers->count(); ++i)
            listed << printers->itemText(i);
        printers->setCurrentIndex(0);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("id%1").arg(IDOK)),
                          Qt::LeftButton);
    });
    messages.Clear();
    frame->Action(ID_FILE_PRINT_SETUP)->trigger();
    ASSERT_TRUE(setup.Answered());
    EXPECT_EQ(listed, QStringList{"Tabrel PDF"});
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    ASSERT_EQ(ThePrinter().GetDeviceName(), "Tabrel PDF");

    const QString pdf = home.FilePath(QStringLiteral("bread.pdf"));
    FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
    CAnswer<CPrintSignDlg> toFile(PrintToFileFromTheDialog);
    QTest::mouseClick(view->InfoPane()->PrintButton(), Qt::LeftButton);
    ASSERT_TRUE(Settle([&] { return toFile.Answered(); }));
    ASSERT_EQ(PdfPageCount(pdf), 1);
    EXPECT_TRUE(PdfText(pdf).contains("Fresh bread"));

    // Nothing reached the queue.
    cups.Answer();
    EXPECT_TRUE(cups.Jobs(QStringLiteral("Office")).isEmpty());
    Quit();
}

// The printer chosen in the front end's Print Setup is the one its signs
// print on, also a sign chosen afterwards that was saved on another
// printer: the status bar and the print station name it, and the job
// reaches its queue.
TEST_F(PrintFrontEndTest, ThePrinterChosenInPrintSetupPrintsSignsSavedOnAnother)
{
    CCupsServer cups({{QStringLiteral("Office"), {QStringLiteral("A4")}}});
    ASSERT_NO_FATAL_FAILURE(ExpectCupsRunning(cups));
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(ThePrinter().SelectPrinterByName(QStringLiteral("Tabrel PDF")));
    ThePrinter().Reset(TRUE);
    ASSERT_EQ(ThePrinter().GetDeviceName(), "Tabrel PDF");
    ASSERT_NO_FATAL_FAILURE(SaveTypedSign(frame, QStringLiteral("labels.sgn")));

    ASSERT_NO_FATAL_FAILURE(ChooseInPrintSetup(frame, QStringLiteral("Office")));

    CBrowseView* view = frame->View();
    ASSERT_TRUE(view->SelectPath(QDir(folder).filePath(QStringLiteral("labels.sgn"))));
    ASSERT_EQ(ThePrinter().GetDeviceName(), "Office");
    EXPECT_EQ(Field(frame, CPrintFrame::ID_STATUS_PRINTER), "Office");

    ASSERT_NO_FATAL_FAILURE(OpenStation(view));
    CPrintBatchDlg* batch = view->BatchDialog();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(BatchControl<QLabel>(batch, CPrintBatchDlg::IDC_DESTINATION_TEXT)->text(), "Office");
    // The label's text lies in the printer's margin: printed anyway.
    messages.Clear();
    messages.QueueAnswer(IDYES);
    QTest::mouseClick(BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_PRINT), Qt::LeftButton);
    auto* back = BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_RETURN);
    back->click();
    EXPECT_EQ(cups.Jobs(QStringLiteral("Office")).size(), 1);
    back->click();
    Quit();
}

// The label printer chosen in the front end's Print Setup is still its
// printer at the next start: the status bar names it, Print Setup opens on
// it, and a roll of labels saved on another printer prints there at the
// roll's own size. Print Setup says where each printer is: the location the
// queue gives, else the device it prints to.
TEST_F(PrintFrontEndTest, ThePrinterChosenInPrintSetupIsKeptForTheNextStart)
{
    const QByteArray ppd = CCupsServer::LabelPrinterPpd(203);
    ASSERT_FALSE(ppd.isEmpty()) << "CUPS's driver tools did not make the sample ZPL printer";
    CCupsServer cups({{QStringLiteral("Office"), {QStringLiteral("A4")}, false, {},
                       QStringLiteral("Back office, first floor")},
                      {QStringLiteral("Labels"), {}, false, ppd}});
    ASSERT_NO_FATAL_FAILURE(ExpectCupsRunning(cups));
    ASSERT_TRUE(AddThermalRollStock(home));
    {
        CPrintFrame* frame = Start();
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(ThePrinter().GetDeviceName(), "Tabrel PDF");
        SaveSign(frame, QStringLiteral("parcel.sgn"), {QStringLiteral("Parcel 1")},
                 QString::fromLatin1(kThermalRollStock));
        std::map<QString, std::string> where;
        CAnswer<CPrintSetupDlg> setup([&where](CPrintSetupDlg* dialog) {
            auto* printers = Control<QComboBox>(dialog, CPrintSetupDlg::IDC_PRINTER);
            for (const char* name : {"Office", "Labels"}) {
                printers->setCurrentIndex(printers->findText(QString::fromLatin1(name)));
                // Shown whole in its tip, where a long place gives way.
                const auto* label = dialog->findChild<QLabel*>(QStringLiteral("printerWhere"));
                EXPECT_FALSE(label->text().isEmpty());
                where[QString::fromLatin1(name)] = label->toolTip().toStdString();
            }
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("id%1").arg(IDOK)),
                              Qt::LeftButton);
        });
        frame->Action(ID_FILE_PRINT_SETUP)->trigger();
        ASSERT_TRUE(setup.Answered());
        EXPECT_EQ(where[QStringLiteral("Office")], "Back office, first floor");
        EXPECT_EQ(where[QStringLiteral("Labels")],
                  QUrl::fromLocalFile(cups.Output(QStringLiteral("Labels"))).toString().toStdString());
        ASSERT_EQ(ThePrinter().GetDeviceName(), "Labels");
        Quit();
    }

    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(ThePrinter().GetDeviceName(), "Labels");
    EXPECT_EQ(Field(frame, CPrintFrame::ID_STATUS_PRINTER), "Labels");
    {
        QString opened;
        CAnswer<CPrintSetupDlg> look([&opened](CPrintSetupDlg* dialog) {
            opened = Control<QComboBox>(dialog, CPrintSetupDlg::IDC_PRINTER)->currentText();
            dialog->reject();
        });
        frame->Action(ID_FILE_PRINT_SETUP)->trigger();
        ASSERT_TRUE(look.Answered());
        EXPECT_EQ(opened, "Labels");
    }

    CBrowseView* view = frame->View();
    ASSERT_TRUE(view->SelectPath(QDir(folder).filePath(QStringLiteral("parcel.sgn"))));
    ASSERT_EQ(ThePrinter().GetDeviceName(), "Labels");
    CAnswer<CPrintSignDlg> answer([](CPrintSignDlg* dialog) {
        Control<QComboBox>(dialog, CPrintSignDlg::IDC_DESTINATION)->setCurrentIndex(0);
        dialog->accept();
    });
    messages.Clear();
    QTest::mouseClick(view->InfoPane()->PrintButton(), Qt::LeftButton);
    ASSERT_TRUE(Settle([&] { return answer.Answered(); }));
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    ASSERT_TRUE(cups.WaitForJobs(QStringLiteral("Labels"))) << cups.Error().toStdString();
    const QList<CCupsServer::Job> jobs = cups.Jobs(QStringLiteral("Labels"));
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(cups.JobAttribute(jobs[0].id, QStringLiteral("media")), "Custom.100x150mm");
    const QSizeF page = PdfPageSize(cups.JobDocument(jobs[0].id));
    EXPECT_NEAR(page.width(), 283.46, 0.5);
    EXPECT_NEAR(page.height(), 425.2, 0.5);
    Quit();
}

// With "End Print Job Each Page" every sheet of the station's run is a job
// of its own. A person clicks the shown Cancel button of the Printing
// window as sheets go, on Print All of the records and on the print bar's
// Print of many copies: one window stays up for the whole run, the rest of
// the run never reaches the spooler, its sheet files go at once, and the
// print bar says what was printed and that nothing waits.
TEST_F(PrintFrontEndTest, APersonCancelsARunOfOneJobPerSheetAtTheStation)
{
    CCupsServer cups({{QStringLiteral("Office"), {QStringLiteral("A4")}}});
    ASSERT_NO_FATAL_FAILURE(ExpectCupsRunning(cups));
    const QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const CScopedEnv tmpdir("TMPDIR", QFile::encodeName(temporary.path()));
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(SaveLinkedSign(frame));
    App().general.endJobWithPage = 1;
    ASSERT_NO_FATAL_FAILURE(ChooseInPrintSetup(frame, QStringLiteral("Office")));
    CBrowseView* view = frame->View();
    ASSERT_TRUE(view->SelectPath(QDir(folder).filePath(QStringLiteral("shelf.sgn"))));
    ASSERT_EQ(ThePrinter().GetDeviceName(), "Office");
    // The count question and the label reaching into the printer's margin.
    messages.SetDefaultAnswer(IDYES);

    // 5 records of 240 copies and 1,100 copies of one: 50 and 46 sheets.
    for (const bool printAll : {true, false}) {
        SCOPED_TRACE(printAll ? "Print All" : "Print");
        ASSERT_NO_FATAL_FAILURE(OpenStation(view));
        CPrintBatchDlg* batch = view->BatchDialog();
        ASSERT_NE(batch, nullptr);
        BatchControl<QSpinBox>(batch, CPrintBatchDlg::IDC_COPIES)->setValue(printAll ? 240 : 1100);
        const qsizetype before = cups.Jobs("Office").size();
        int sheetsAtCancel = -1;
        qsizetype sheetsSeen = -1;
        {
            // The person takes two more sheets to reach Cancel.
            const CPersonCancels person(
                CancelBy::Button, [&] { sheetsSeen = cups.Jobs("Office").size(); },
                [&] { return cups.Jobs("Office").size() >= sheetsSeen + 2; },
                [&] { sheetsAtCancel = int(cups.Jobs("Office").size() - before); }, 1);
            if (printAll) {
                ASSERT_NO_FATAL_FAILURE(ClickPrintAll(frame));
            } else {
                QTest::mouseClick(BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_PRINT),
                                  Qt::LeftButton);
            }
            ASSERT_TRUE(person.Cancelled());
            EXPECT_TRUE(person.SameWindow()) << "the Printing window was built again";
            EXPECT_TRUE(person.ButtonShown());
        }
        const qsizetype sent = cups.Jobs("Office").size() - before;
        ASSERT_NO_FATAL_FAILURE(ExpectCancelledRun(batch, sheetsAtCancel, sent, temporary.path()));
        // Return leaves at once: nothing is ejected.
        BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_RETURN)->click();
        EXPECT_TRUE(Settle([&] { return !view->IsStationOpen(); }));
        EXPECT_EQ(cups.Jobs("Office").size() - before, sent);
    }
    App().general.endJobWithPage = 0;
    Quit();
}

// Once the Print dialog has closed, the keyboard is back in the list: a
// second Ctrl+P opens the dialog again without a click first.
TEST_F(PrintFrontEndTest, KeyboardComesBackToTheListWhenThePrintDialogCloses)
{
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    SaveSign(frame, QStringLiteral("bread.sgn"), {QStringLiteral("Fresh bread")});
    CBrowseView* view = frame->View();
    ASSERT_TRUE(view->SelectPath(QDir(folder).filePath(QStringLiteral("bread.sgn"))));
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(Settle([&] { return QApplication::activeWindow() == frame; }));
    QListView* list = view->IconList();
    list->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), list);

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        CAnswer<CPrintSignDlg> cancel([](CPrintSignDlg* dialog) { dialog->reject(); });
        QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : frame;
        QTest::keyClick(keys, Qt::Key_P, Qt::ControlModifier);
        ASSERT_TRUE(Settle([&] { return cancel.Answered(); }));
        EXPECT_TRUE(Settle([&] { return QApplication::activeWindow() == frame; }));
        EXPECT_EQ(QApplication::focusWidget(), list);
    }
}

// A sign printed, or sent to the Print dialog and cancelled there, is put
// first in the File menu's recent files (one stopped at the sheet-reuse
// warning is not); the list is kept for the next start,
// where choosing a sign from it shows that sign in the browser.
TEST_F(PrintFrontEndTest, PrintedSignsJoinTheRecentFilesAndAreShownFromThere)
{
    const QString bread = QDir(folder).filePath(QStringLiteral("bread.sgn"));
    const QString milk = QDir(folder).filePath(QStringLiteral("milk.sgn"));
    const QString labels = QDir(folder).filePath(QStringLiteral("labels.sgn"));
    {
        CPrintFrame* frame = Start();
        ASSERT_NE(frame, nullptr);
        SaveSign(frame, QStringLiteral("bread.sgn"), {QStringLiteral("Fresh bread")});
        SaveSign(frame, QStringLiteral("milk.sgn"), {QStringLiteral("Milk")});
        SaveSign(frame, QStringLiteral("labels.sgn"), {QStringLiteral("Eggs")},
                 QStringLiteral("Labels 3x8"));
        EXPECT_TRUE(frame->RecentFiles().isEmpty());
        EXPECT_FALSE(frame->Action(ID_FILE_MRU_FIRST)->isEnabled());
        CBrowseView* view = frame->View();

        // Cancelled in the Print dialog.
        ASSERT_TRUE(view->SelectPath(bread));
        {
            CAnswer<CPrintSignDlg> cancel([](CPrintSignDlg* dialog) { dialog->reject(); });
            // The button's request is queued: the dialog opens once events run.
            QTest::mouseClick(view->InfoPane()->PrintButton(), Qt::LeftButton);
            QTRY_VERIFY(cancel.Answered());
            ASSERT_TRUE(cancel.Answered());
        }
        EXPECT_EQ(frame->RecentFiles(), QStringList{bread});

        // Sent on with labels to skip, then stopped at the sheet-reuse
        // warning: nothing printed, nothing asked for, no recent file.
        ASSERT_TRUE(view->SelectPath(labels));
        int asked = 0;
        FrameHooks().chooseFile = [&asked](QWidget*, const CFileChoice&) {
            ++asked;
            return QString();
        };
        {
            CAnswer<CPrintSignDlg> skipTwo([](CPrintSignDlg* dialog) {
                auto* skip = Control<QSpinBox>(dialog, CPrintSignDlg::IDC_SKIP);
                ASSERT_TRUE(skip->isEnabled());
                skip->setValue(2);
                PrintToFileFromTheDialog(dialog);
            });
            CAnswer<CSheetReuseWarningDlg> decline(
                [](CSheetReuseWarningDlg* dialog) { dialog->reject(); });
            QTest::mouseClick(view->InfoPane()->PrintButton(), Qt::LeftButton);
            QTRY_VERIFY(decline.Answered());
            ASSERT_TRUE(skipTwo.Answered());
        }
        EXPECT_EQ(asked, 0);
        EXPECT_FALSE(ThePrinter().m_jobOpen);
        EXPECT_EQ(frame->RecentFiles(), QStringList{bread});

        // Printed to a file.
        ASSERT_TRUE(view->SelectPath(milk));
        const QString pdf = home.FilePath(QStringLiteral("milk.pdf"));
        FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
        {
            CAnswer<CPrintSignDlg> print(PrintToFileFromTheDialog);
            QTest::mouseClick(view->InfoPane()->PrintButton(), Qt::LeftButton);
            QTRY_VERIFY(print.Answered());
            ASSERT_TRUE(print.Answered());
        }
        EXPECT_TRUE(QFile::exists(pdf));
        EXPECT_EQ(frame->RecentFiles(), (QStringList{milk, bread}));
        frame->UpdateActions();
        QAction* first = frame->Action(ID_FILE_MRU_FIRST);
        EXPECT_TRUE(first->isEnabled());
        EXPECT_TRUE(first->text().startsWith(QStringLiteral("&1 "))) << first->text().toStdString();
        EXPECT_TRUE(first->text().endsWith(QStringLiteral("milk.sgn")))
            << first->text().toStdString();
        // The items stand in the File menu.
        QMenu* file = frame->menuBar()->actions().first()->menu();
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->actions().contains(first));
        EXPECT_TRUE(file->actions().contains(frame->Action(ID_FILE_MRU_FIRST + 1)));

        // A sign printed goes to the profile in one write of the whole list;
        // the sign first in the list printed again writes nothing.
        int written = CProfileSession::FilesWritten();
        frame->AddToRecentFiles(bread);
        EXPECT_EQ(CProfileSession::FilesWritten() - written, 1);
        EXPECT_EQ(frame->RecentFiles(), (QStringList{bread, milk}));
        written = CProfileSession::FilesWritten();
        frame->AddToRecentFiles(bread);
        EXPECT_EQ(CProfileSession::FilesWritten() - written, 0);
        frame->AddToRecentFiles(milk);
        EXPECT_EQ(frame->RecentFiles(), (QStringList{milk, bread}));
    }
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->RecentFiles(), (QStringList{milk, bread}));
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_MRU_FIRST + 1));
    EXPECT_EQ(frame->Document().GetPathName(), bread);
    EXPECT_EQ(Field(frame, CBrowseInfoPane::IDC_FILE), "bread.sgn");
    // Shown, not printed: the order stays.
    EXPECT_EQ(frame->RecentFiles(), (QStringList{milk, bread}));
}

// A linked sign joins the recent files the moment its print station opens,
// and the profile when the station closes: opening the station puts nothing
// on disk. A sign printed through the Print dialog is written at once.
TEST_F(PrintFrontEndTest, StationSignsReachTheProfileWhenTheStationCloses)
{
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    frame->show();
    SaveLinkedSign(frame);
    const QString shelf = QDir(folder).filePath(QStringLiteral("shelf.sgn"));
    const auto stored = [] {
        return CSignApp::GetProfileString(QStringLiteral("Recent File List"),
                                          QStringLiteral("File1"));
    };
    CBrowseView* view = frame->View();
    ASSERT_TRUE(view->SelectPath(shelf));
    const int written = CProfileSession::FilesWritten();
    ASSERT_NO_FATAL_FAILURE(OpenStation(view));
    EXPECT_EQ(frame->RecentFiles(), QStringList{shelf});
    EXPECT_TRUE(frame->Action(ID_FILE_MRU_FIRST)->text().endsWith(QStringLiteral("shelf.sgn")));
    EXPECT_EQ(CProfileSession::FilesWritten(), written);
    EXPECT_EQ(stored(), QString());

    auto* back = BatchControl<QPushButton>(view->BatchDialog(), CPrintBatchDlg::IDC_RETURN);
    ASSERT_NE(back, nullptr);
    back->click();
    QTRY_VERIFY(!view->IsStationOpen());
    EXPECT_EQ(CProfileSession::FilesWritten(), written + 1);
    EXPECT_EQ(stored(), shelf);

    // Open again and the program ended with the station open: the list
    // is written as the frame goes.
    SaveSign(frame, QStringLiteral("bread.sgn"), {QStringLiteral("Fresh bread")});
    const QString bread = QDir(folder).filePath(QStringLiteral("bread.sgn"));
    frame->AddToRecentFiles(bread);
    EXPECT_EQ(stored(), bread);
    ASSERT_TRUE(view->SelectPath(shelf));
    ASSERT_NO_FATAL_FAILURE(OpenStation(view));
    EXPECT_EQ(stored(), bread);
    Quit();
    EXPECT_EQ(stored(), shelf);
}

// File > Print Setup lays the sign shown out again for the printer: a
// barcode read while the printer had 300 dots per inch lays its bars on the
// dots of the 600 dpi printer chosen.
TEST_F(PrintFrontEndTest, PrintSetupLaysTheShownSignOutForThePrinter)
{
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    {
        CSignData& document = frame->Document();
        document.DeleteContents();
        auto* barcode = dynamic_cast<CBarcode*>(TheElementList().CreateElement("CEan13"));
        ASSERT_NE(barcode, nullptr);
        barcode->m_data = barcode->m_sampleData = QStringLiteral("501234567890");
        barcode->BeginCreate(nullptr, 100, 100);
        ASSERT_TRUE(document.OnSaveDocument(QDir(folder).filePath(QStringLiteral("code.sgn"))));
        document.DeleteContents();
        document.SetPathName(QString());
    }
    CBarcode::SetResolutionOverride(300);
    const bool shown = frame->View()->SelectPath(QDir(folder).filePath(QStringLiteral("code.sgn")));
    CBarcode::SetResolutionOverride(0);
    ASSERT_TRUE(shown);
    ASSERT_EQ(TheElementList().GetCount(), 1);
    auto* barcode = dynamic_cast<CBarcode*>(TheElementList().GetAt(0));
    ASSERT_NE(barcode, nullptr);
    ASSERT_NE(barcode->m_style, nullptr);
    const double xDimension = barcode->m_style->xDimension;
    EXPECT_LE(std::abs(barcode->m_elementWidths[0] - xDimension * 300), 0.5);

    CAnswer<CPrintSetupDlg> setup([](CPrintSetupDlg* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("id%1").arg(IDOK)),
                          Qt::LeftButton);
    });
    frame->Action(ID_FILE_PRINT_SETUP)->trigger();
    ASSERT_TRUE(setup.Answered());
    EXPECT_LE(std::abs(barcode->m_elementWidths[0] - xDimension * 600), 0.5);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
}

// Import From Zip unpacks a package into a folder and shows its sign there.
TEST_F(PrintFrontEndTest, ImportFromZipShowsTheUnpackedSign)
{
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    SaveSign(frame, QStringLiteral("bread.sgn"), {QStringLiteral("Fresh bread")});
    const QString package = home.FilePath(QStringLiteral("job.zip"));
    ASSERT_TRUE(ExportZipPackage(package, {QDir(folder).filePath(QStringLiteral("bread.sgn"))}, {})
                    .Complete());
    const QString target = home.FilePath(QStringLiteral("unpacked"));
    FrameHooks().chooseFile = [package](QWidget*, const CFileChoice& choice) {
        EXPECT_EQ(choice.title, "Import From");
        return package;
    };
    CAnswer<CZipImportDlg> answer([target](CZipImportDlg* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("id%1").arg(CZipImportDlg::IDC_FOLDER))
            ->setText(target);
        dialog->accept();
    });
    ASSERT_TRUE(frame->ExecuteCommand(ID_IMPORT_ZIP));
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(frame->View()->CurrentFolder(), target);
    EXPECT_EQ(Field(frame, CBrowseInfoPane::IDC_FILE), "bread.sgn");
    EXPECT_EQ(frame->Document().GetPathName(), target + QStringLiteral("/bread.sgn"));
}

// A sign named on the command line is browsed to and shown at start-up.
TEST_F(PrintFrontEndTest, SignNamedOnTheCommandLineIsShown)
{
    const QString sign = QDir(folder).filePath(QStringLiteral("bread.sgn"));
    {
        // The front end reads the designer's switches: "/NoSplash" is no
        // sign to show.
        CPrintFrame* frame = Start({QStringLiteral("/NoSplash")});
        ASSERT_NE(frame, nullptr);
        EXPECT_FALSE(Program().IsSplashEnabled());
        EXPECT_EQ(Program().GetCommandLineInfo().shellCommand, CCommandLineInfo::FileNew);
        SaveSign(frame, QStringLiteral("bread.sgn"), {QStringLiteral("Fresh bread")});
    }
    CPrintFrame* frame = Start({sign});
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->View()->CurrentFolder(), folder);
    EXPECT_EQ(Field(frame, CBrowseInfoPane::IDC_FILE), "bread.sgn");
    EXPECT_EQ(frame->Document().GetPathName(), sign);
    EXPECT_TRUE(frame->Action(ID_FILE_PRINT)->isEnabled());
}

// Views, sort and the folder tree, and what the next start finds in the
// profile: the column widths are kept whenever the list shows details.
TEST_F(PrintFrontEndTest, ViewModesSortingAndColumnWidthsSurviveARestart)
{
    QDir(folder).mkpath(QStringLiteral("older.signs"));
    {
        CPrintFrame* frame = Start();
        ASSERT_NE(frame, nullptr);
        SaveSign(frame, QStringLiteral("b.sgn"), {QStringLiteral("short")});
        SaveSign(frame, QStringLiteral("a.sgn"),
                 {QStringLiteral("a longer sign"), QStringLiteral("with"), QStringLiteral("more"),
                  QStringLiteral("lines")});
        CBrowseView* view = frame->View();
        ASSERT_TRUE(view->SelectPath(folder));
        frame->ExecuteCommand(CPrintFrame::ID_VIEW_DETAILS);
        EXPECT_TRUE(frame->Action(CPrintFrame::ID_VIEW_DETAILS)->isChecked());
        EXPECT_EQ(ListNames(view), QStringList({"a.sgn", "b.sgn"}));

        // Size ascending, descending, then name ascending.
        QHeaderView* header = view->DetailsList()->header();
        const auto clickHeader = [header](int column) {
            QTest::mouseClick(
                header->viewport(), Qt::LeftButton, Qt::NoModifier,
                QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        };
        clickHeader(1);
        EXPECT_EQ(view->SortModeWord(), SORT_SIZE);
        EXPECT_EQ(ListNames(view), QStringList({"b.sgn", "a.sgn"}));
        clickHeader(1);
        EXPECT_EQ(view->SortModeWord(), SORT_SIZE | SORT_DESCENDING);
        EXPECT_EQ(ListNames(view), QStringList({"a.sgn", "b.sgn"}));
        clickHeader(0);
        EXPECT_EQ(view->SortModeWord(), SORT_NAME);

        // A double click on a folder opens it in the tree.
        frame->ExecuteCommand(CPrintFrame::ID_ALL_FILES);
        EXPECT_EQ(ListNames(view), QStringList({"older.signs", "a.sgn", "b.sgn"}));
        QTreeView* details = view->DetailsList();
        const QRect row = details->visualRect(details->model()->index(0, 0));
        QTest::mouseClick(details->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        QTest::mouseDClick(details->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        EXPECT_EQ(view->CurrentFolder(), QDir(folder).filePath("older.signs"));
        frame->ExecuteCommand(CPrintFrame::ID_UP_ONE_LEVEL);
        EXPECT_EQ(view->CurrentFolder(), folder);

        // Find... looks below the selected folder and selects the file found.
        QDir(folder).mkpath(QStringLiteral("older.signs/2025"));
        QFile::copy(QDir(folder).filePath(QStringLiteral("b.sgn")),
                    QDir(folder).filePath(QStringLiteral("older.signs/2025/c.sgn")));
        CAnswer<CFindFilesDlg> find([](CFindFilesDlg* dialog) {
            dialog->OnFindNow();
            auto* results = dialog->findChild<QTreeWidget*>(QStringLiteral("id1087"));
            const auto found = results->findItems(QStringLiteral("c.sgn"), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            results->setCurrentItem(found[0]);
            dialog->accept();
        });
        ASSERT_TRUE(frame->ExecuteCommand(CPrintFrame::ID_FIND));
        ASSERT_TRUE(find.Answered());
        EXPECT_EQ(view->CurrentFolder(), QDir(folder).filePath(QStringLiteral("older.signs/2025")));
        EXPECT_EQ(Field(frame, CBrowseInfoPane::IDC_FILE), "c.sgn");
        ASSERT_TRUE(view->SelectPath(folder));
        // A sign that came into the folder shown since is found.
        ASSERT_TRUE(QFile::copy(QDir(folder).filePath(QStringLiteral("b.sgn")),
                                QDir(folder).filePath(QStringLiteral("new.sgn"))));
        ASSERT_TRUE(view->SelectPath(QDir(folder).filePath(QStringLiteral("new.sgn"))));
        EXPECT_EQ(Field(frame, CBrowseInfoPane::IDC_FILE), "new.sgn");
        QFile::remove(QDir(folder).filePath(QStringLiteral("new.sgn")));
        ASSERT_TRUE(view->SelectPath(folder));
        // A path that is not there leaves the selection as it was.
        EXPECT_FALSE(view->SelectPath(QDir(folder).filePath(QStringLiteral("gone/x.sgn"))));
        EXPECT_EQ(view->CurrentFolder(), folder);

        // Without the tree the list takes the whole width, and the tree's
        // commands are off.
        frame->ExecuteCommand(CPrintFrame::ID_EXPLORER);
        EXPECT_FALSE(view->Tree()->isVisible());
        EXPECT_EQ(view->DetailsList()->parentWidget()->width(), view->width());
        EXPECT_FALSE(frame->Action(CPrintFrame::ID_FIND)->isEnabled());
        EXPECT_FALSE(frame->Action(CPrintFrame::ID_UP_ONE_LEVEL)->isEnabled());
        details->setColumnWidth(0, 250);
        frame->close();
    }
    {
        CPrintFrame* frame = Start();
        ASSERT_NE(frame, nullptr);
        CBrowseView* view = frame->View();
        EXPECT_EQ(view->ViewModeWord(), CBrowseView::STYLE_DETAILS | CBrowseView::VIEW_ALL_FILES |
                                            CBrowseView::VIEW_TREE_HIDDEN);
        EXPECT_EQ(view->DetailsList()->columnWidth(0), 250);
    }
}

// A sign stays in the info pane only while the list shows its folder:
// another folder chosen in the tree, the folder tree's Up One Level or a
// double-clicked sub-folder clears it and Print with it; showing the same
// folder otherwise keeps it.
TEST_F(PrintFrontEndTest, ChangingFolderLetsGoOfTheSignOfTheFolderBefore)
{
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    SaveSign(frame, QStringLiteral("bread.sgn"), {QStringLiteral("Fresh bread")});
    QDir(folder).mkpath(QStringLiteral("sub"));
    ASSERT_TRUE(QFile::copy(QDir(folder).filePath(QStringLiteral("bread.sgn")),
                            QDir(folder).filePath(QStringLiteral("sub/copy.sgn"))));
    CBrowseView* view = frame->View();
    QPushButton* print = view->InfoPane()->PrintButton();
    const QString copy = QDir(folder).filePath(QStringLiteral("sub/copy.sgn"));

    enum How
    {
        TreeClick,
        UpOneLevel,
        SignsAgain, // the same folder, filled again
    };
    struct Case
    {
        const char* what;
        How how;
        bool kept;
    };
    const Case cases[] = {
        {"another folder chosen in the tree", TreeClick, false},
        {"Up One Level", UpOneLevel, false},
        {"All Files in the same folder", SignsAgain, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The copy found in its sub-folder, as Find Files hands it over.
        ASSERT_TRUE(view->SelectPath(copy));
        ASSERT_EQ(Field(frame, CBrowseInfoPane::IDC_FILE), "copy.sgn");
        ASSERT_TRUE(print->isEnabled());
        switch (c.how) {
        case TreeClick: {
            QTreeView* tree = view->Tree();
            const auto* folders = qobject_cast<const QFileSystemModel*>(tree->model());
            ASSERT_NE(folders, nullptr);
            const QModelIndex parent = folders->index(folder);
            ASSERT_TRUE(parent.isValid());
            tree->scrollTo(parent);
            tree->selectionModel()->setCurrentIndex(parent, QItemSelectionModel::ClearAndSelect);
            break;
        }
        case UpOneLevel:
            ASSERT_TRUE(frame->ExecuteCommand(CPrintFrame::ID_UP_ONE_LEVEL));
            break;
        case SignsAgain:
            ASSERT_TRUE(frame->ExecuteCommand(CPrintFrame::ID_ALL_FILES));
            ASSERT_TRUE(frame->ExecuteCommand(CPrintFrame::ID_SIGNS_ONLY));
            break;
        }
        const QString shownFolder = c.kept ? QDir(folder).filePath(QStringLiteral("sub")) : folder;
        EXPECT_EQ(view->CurrentFolder(), shownFolder);
        EXPECT_EQ(Field(frame, CBrowseInfoPane::IDC_FOLDER), QDir::toNativeSeparators(shownFolder));
        EXPECT_EQ(Field(frame, CBrowseInfoPane::IDC_FILE), c.kept ? "copy.sgn" : "");
        EXPECT_EQ(Field(frame, CBrowseInfoPane::IDC_TITLE), c.kept ? "bread.sgn" : "");
        EXPECT_EQ(print->isEnabled(), c.kept);
        EXPECT_EQ(frame->Action(ID_FILE_PRINT)->isEnabled(), c.kept);
        EXPECT_EQ(frame->Document().GetPathName(), c.kept ? copy : QString());
        EXPECT_EQ(TheElementList().GetCount(), c.kept ? 1 : 0);
    }
    // Print with nothing shown opens nothing.
    ASSERT_TRUE(view->SelectPath(folder));
    view->OnPrint();
    EXPECT_FALSE(view->IsStationOpen());
    // A sign of the folder shown is loaded from it when clicked.
    ClickListItem(view, QStringLiteral("bread.sgn"));
    EXPECT_EQ(Field(frame, CBrowseInfoPane::IDC_FILE), "bread.sgn");
    EXPECT_TRUE(print->isEnabled());
}

// The print station of a linked sign shows its data-entry column whole:
// every row's field inside the pane with no horizontal scroll bar, and the
// record navigator above the print bar, docked right or at the bottom; the
// bar comes back where Switch Docking last put it.
TEST_F(PrintFrontEndTest, DataEntryColumnShowsItsFieldsWhole)
{
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    SaveLinkedSign(frame);
    frame->show();
    frame->resize(1200, 860);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
    CBrowseView* view = frame->View();
    ASSERT_TRUE(view->SelectPath(QDir(folder).filePath(QStringLiteral("shelf.sgn"))));
    ASSERT_EQ(Field(frame, CBrowseInfoPane::IDC_FILE), "shelf.sgn");
    // Browsing, the places beside and below the browser are empty and take
    // no room; the pane takes the one it is docked at.
    auto emptyPlaces = [frame] {
        const QList<CNullView*> empty = frame->findChildren<CNullView*>();
        for (CNullView* place : empty)
            EXPECT_TRUE(place->width() == 0 || place->height() == 0);
        return empty;
    };
    auto expectDockedAt = [&](int side) {
        QWidget* data = frame->DataView();
        ASSERT_NE(data, nullptr);
        // Beside the browser, at its top; or below it, at its left.
        EXPECT_TRUE(Settle([&] {
            const QPoint at = data->mapTo(frame, QPoint(0, 0));
            const QPoint browser = view->mapTo(frame, QPoint(0, 0));
            return data->isVisible() && data->width() > 0 && data->height() > 0 &&
                   (side == 2 ? at.x() > browser.x() && at.y() == browser.y()
                              : at.y() > browser.y() && at.x() == browser.x());
        }));
        const QList<CNullView*> empty = emptyPlaces();
        ASSERT_EQ(empty.size(), 1);
        EXPECT_NE(empty.first()->parentWidget(), data->parentWidget());
    };
    EXPECT_EQ(emptyPlaces().size(), 2);
    for (int docking : {2, 3}) {
        SCOPED_TRACE(docking);
        TheSignSettings().dataViewDocking = docking;
        ASSERT_NO_FATAL_FAILURE(OpenStation(view));
        auto* data = qobject_cast<CDataView*>(frame->DataView());
        ASSERT_NE(data, nullptr);
        auto* navigator = qobject_cast<CRecordNavigator*>(data->NavigatorBar());
        ASSERT_NE(navigator, nullptr);
        EXPECT_TRUE(navigator->isVisible());
        EXPECT_TRUE(data->PrintBar()->isVisible());
        EXPECT_LT(navigator->geometry().bottom(), data->PrintBar()->geometry().top());
        auto* row = data->Panel()->findChild<QLineEdit*>(QStringLiteral("id2000"));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text(), Product(1));
        const QRect inPane(row->mapTo(data, QPoint(0, 0)), row->size());
        EXPECT_TRUE(data->rect().contains(inPane))
            << inPane.x() << "," << inPane.width() << " in " << data->width();
        auto* scroll = data->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        // Every control of the navigator and the print bar lies inside too.
        for (QWidget* bar : {static_cast<QWidget*>(navigator), data->PrintBar()}) {
            const QRect r(bar->mapTo(data, QPoint(0, 0)), bar->size());
            EXPECT_TRUE(data->rect().contains(r)) << bar->objectName().toStdString();
        }
        // The station beside or above it keeps a usable part of the window.
        EXPECT_GT(view->width(), 200);
        EXPECT_GT(view->height(), 200);
        // Switch Docking moves the pane to the other place and empties this one.
        expectDockedAt(docking);
        ASSERT_TRUE(frame->ExecuteCommand(ID_SWITCH_DOCKING));
        expectDockedAt(docking == 2 ? 3 : 2);
        const auto barPlace = [frame] {
            QApplication::processEvents();
            auto* shown = qobject_cast<CDataView*>(frame->DataView());
            return shown ? QRect(shown->PrintBar()->mapTo(frame, QPoint(0, 0)),
                                 shown->PrintBar()->size())
                         : QRect();
        };
        const QRect placed = barPlace();
        ASSERT_TRUE(frame->ExecuteCommand(ID_DATA_CANCEL));
        ASSERT_TRUE(Settle([&] { return !view->IsStationOpen(); }));
        EXPECT_EQ(frame->DataView(), nullptr);
        EXPECT_EQ(emptyPlaces().size(), 2);
        // Printed again, the bar comes back where it was last placed.
        ASSERT_NO_FATAL_FAILURE(OpenStation(view));
        expectDockedAt(docking == 2 ? 3 : 2);
        EXPECT_EQ(barPlace(), placed);
        ASSERT_TRUE(frame->ExecuteCommand(ID_DATA_CANCEL));
        ASSERT_TRUE(Settle([&] { return !view->IsStationOpen(); }));
    }
}

// The front end shows the splash and then Getting Started as the designer
// does: "Open an Existing Sign Design" asks for a sign with the open box and
// shows the chosen one in the browser; a cancelled box changes nothing.
TEST_F(PrintFrontEndTest, GettingStartedOpensAnExistingSignInTheBrowser)
{
    ASSERT_TRUE(QFile::copy(TABREL_SOURCE_DIR "/resources/files/Splash.dib",
                            home.FilePath(CSplashWnd::kFileName)));
    const QString sign = QDir(folder).filePath(QStringLiteral("bread.sgn"));
    for (bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "chosen");
        CPrintFrame* frame = Start();
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(CSplashWnd::Current(), nullptr);
        SaveSign(frame, QStringLiteral("bread.sgn"), {QStringLiteral("Fresh bread")});
        ASSERT_TRUE(frame->View()->SelectPath(home.Path()));
        int asked = 0;
        FrameHooks().chooseFile = [&](QWidget*, const CFileChoice& choice) {
            asked += choice.save ? 0 : 1;
            return cancelled ? QString() : sign;
        };
        CAnswer<CWelcomeDlg> open([](CWelcomeDlg* dialog) {
            QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("id1512")),
                              Qt::LeftButton);
        });
        CSplashWnd::HideSplashScreen();
        // Getting Started has had its turn once nothing waits to show it.
        EXPECT_TRUE(Settle([&] {
            return asked > 0 && !frame->findChild<QTimer*>(QStringLiteral("welcome"));
        }));
        EXPECT_TRUE(open.Answered());
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(frame->View()->CurrentFolder(), cancelled ? home.Path() : folder);
        EXPECT_EQ(Field(frame, CBrowseInfoPane::IDC_FILE), cancelled ? "" : "bread.sgn");
        EXPECT_EQ(frame->Document().GetPathName(), cancelled ? QString() : sign);
        EXPECT_EQ(frame->Action(ID_FILE_PRINT)->isEnabled(), !cancelled);
        EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
        FrameHooks().chooseFile = nullptr;
    }
}

// The bars show at start and their View items are checked; Toolbar hides
// and shows the browse bar.
TEST_F(PrintFrontEndTest, ViewToolbarAndStatusBarAreCheckedAtStart)
{
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    frame->show();
    QAction* toolbar = frame->Action(ID_VIEW_TOOLBAR);
    QAction* status = frame->Action(ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(toolbar->isChecked());
    EXPECT_TRUE(status->isChecked());
    EXPECT_FALSE(frame->BrowseToolBar()->isHidden());
    toolbar->trigger();
    EXPECT_TRUE(frame->BrowseToolBar()->isHidden());
    EXPECT_FALSE(toolbar->isChecked());
    toolbar->trigger();
    EXPECT_FALSE(frame->BrowseToolBar()->isHidden());
    EXPECT_TRUE(toolbar->isChecked());
    status->trigger();
    EXPECT_TRUE(frame->statusBar()->isHidden());
    EXPECT_FALSE(status->isChecked());
}

// The front end's window carries its own picture, not the designer's.
TEST_F(PrintFrontEndTest, WindowShowsTheFrontEndsOwnPicture)
{
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    const QIcon icon = frame->windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QIcon designer = ProgramIcon(CSignApp::Program::Designer);
    for (int size : {16, 48, 256}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        const QImage image =
            icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        EXPECT_GT(opaque, size * size / 3);
        EXPECT_NE(image, designer.pixmap(QSize(size, size), 1.0)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32));
    }
}

// Print All to a file from the station, as the shop prints its labels: the
// file is named once, as the run starts, and every record prints into it.
// On a roll every label fills its sheet, so the file is complete as the run
// ends and the bar says so; on a sheet of labels the last sheet waits for
// more, the bar says that Eject completes the file, and Eject does. Each
// time the bar says the file is complete it reads whole. The next run names
// a file of its own and leaves the one before as it was.
TEST_F(PrintFrontEndTest, PrintAllToAFileCompletesTheFileAndTheBarSaysSo)
{
    ASSERT_TRUE(AddThermalRollStock(home));
    struct Case
    {
        const char* stock;
        int destination; // 0: the printer, Tabrel PDF, which asks; 1: File
        int sheets;
    };
    const Case cases[] = {
        {kThermalRollStock, 0, kRecords},
        {"Labels 3x8", 1, 1},
        {kThermalRollStock, 1, kRecords},
    };
    for (const Case& c : cases) {
        const QString stock = QString::fromLatin1(c.stock);
        SCOPED_TRACE(stock.toStdString() + (c.destination == 0 ? " to Tabrel PDF" : " to File"));
        CPrintFrame* frame = Start();
        ASSERT_NE(frame, nullptr);
        frame->show();
        ASSERT_NO_FATAL_FAILURE(SaveLinkedSign(frame, stock));
        CBrowseView* view = frame->View();
        ASSERT_TRUE(view->SelectPath(QDir(folder).filePath(QStringLiteral("shelf.sgn"))));
        ASSERT_EQ(ThePrinter().GetDeviceName(), "Tabrel PDF");
        ASSERT_NO_FATAL_FAILURE(OpenStation(view));
        CPrintBatchDlg* batch = view->BatchDialog();
        ASSERT_NE(batch, nullptr);
        const bool roll = ThePaper().Current()->continuous != 0;
        messages.SetDefaultAnswer(IDYES);

        QStringList asked;
        QString pdf;
        FrameHooks().chooseFile = [&](QWidget*, const CFileChoice& choice) {
            asked << choice.title;
            return pdf;
        };
        for (const int run : {1, 2}) {
            SCOPED_TRACE(run);
            pdf = home.FilePath(QStringLiteral("labels-%1-%2.pdf").arg(c.stock).arg(run));
            asked.clear();
            if (c.destination == 1 && run == 1) {
                ASSERT_NO_FATAL_FAILURE(ChooseFileDestination(batch));
            }
            ASSERT_NO_FATAL_FAILURE(ClickPrintAll(frame));
            EXPECT_EQ(asked, QStringList{"Print to File"});
            EXPECT_EQ(messages.LastText(), "Print 5 signs ?");
            const std::string complete = QStringLiteral("The file %1 is complete. Sheets in it: %2.")
                                             .arg(QDir::toNativeSeparators(pdf))
                                             .arg(c.sheets)
                                             .toStdString();
            if (!roll) {
                EXPECT_EQ(BarSays(batch),
                          QStringLiteral("The last sheet waits for more signs: Eject Sheet "
                                         "prints it and completes the file %1.")
                              .arg(QDir::toNativeSeparators(pdf))
                              .toStdString());
                EXPECT_EQ(PdfPageCount(pdf), -1) << "complete before the bar said so";
                BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_RETURN)->click();
                EXPECT_TRUE(view->IsStationOpen());
            }
            EXPECT_EQ(BarSays(batch), complete);
            ASSERT_NO_FATAL_FAILURE(ExpectBarUnsqueezed(batch));
            EXPECT_FALSE(ThePrinter().m_jobOpen);
            // Read right away, as the person opens it.
            EXPECT_EQ(PdfPageCount(pdf), c.sheets);
            const QImage first = RenderPdfPage(pdf, 1, 50);
            ASSERT_FALSE(first.isNull());
            EXPECT_GT(PageInk(first, CRect(0, 0, 600, 300), 50), 0);
            const QString text = PdfText(pdf);
            for (int i = 1; i <= kRecords; ++i)
                EXPECT_EQ(text.count(Product(i)), 1) << i << ": " << text.toStdString();
        }
        // The first run's file is as it was completed.
        EXPECT_EQ(PdfPageCount(home.FilePath(QStringLiteral("labels-%1-1.pdf").arg(c.stock))),
                  c.sheets);
        if (roll) {
            // Print prints one sign into a file that waits for more, as the
            // bar says, until Restart completes it.
            pdf = home.FilePath(QStringLiteral("labels-%1-3.pdf").arg(c.stock));
            asked.clear();
            QTest::mouseClick(BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_PRINT),
                              Qt::LeftButton);
            EXPECT_EQ(asked, QStringList{"Print to File"});
            const QString shown = QDir::toNativeSeparators(pdf);
            EXPECT_EQ(BarSays(batch), QStringLiteral("The file %1 waits for more signs: Restart "
                                                     "or Return to Sign Browser completes it.")
                                          .arg(shown)
                                          .toStdString());
            EXPECT_EQ(PdfPageCount(pdf), -1);
            QTest::mouseClick(BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_RESTART),
                              Qt::LeftButton);
            EXPECT_EQ(BarSays(batch),
                      QStringLiteral("The file %1 is complete. Sheets in it: 1.").arg(shown).toStdString());
            EXPECT_EQ(PdfPageCount(pdf), 1);
        }
        LeaveStation(batch, view);
        FrameHooks().chooseFile = nullptr;
        Quit();
    }
}

// The print bar's Return leads back to the browser and says so; once a
// label of a sheet has printed it reads "Eject Sheet", drawn at once.
TEST_F(PrintFrontEndTest, PrintBarReturnNamesTheBrowserAndEjectShowsAtOnce)
{
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    frame->show();
    SaveLinkedSign(frame);
    CBrowseView* view = frame->View();
    ASSERT_TRUE(view->SelectPath(QDir(folder).filePath(QStringLiteral("shelf.sgn"))));
    ASSERT_NO_FATAL_FAILURE(OpenStation(view));
    CPrintBatchDlg* batch = view->BatchDialog();
    ASSERT_NE(batch, nullptr);
    auto* back = BatchControl<QPushButton>(batch, CPrintBatchDlg::IDC_RETURN);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text(), "Return to Sign Browser");
    QTRY_VERIFY(back->isVisible());

    // What the window shows of the button, paint by paint.
    QImage shown = back->grab().toImage();
    struct CPaints : QObject
    {
        QPushButton* button;
        QImage* shown;
        bool grabbing = false;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched == button && event->type() == QEvent::Paint && !grabbing) {
                grabbing = true;
                const QImage now = button->grab().toImage();
                grabbing = false;
                QPainter painter(shown);
                painter.setClipRegion(static_cast<QPaintEvent*>(event)->region());
                painter.drawImage(0, 0, now);
            }
            return false;
        }
    } paints;
    paints.button = back;
    paints.shown = &shown;
    back->installEventFilter(&paints);

    const QString pdf = home.FilePath(QStringLiteral("one.pdf"));
    FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
    ASSERT_NO_FATAL_FAILURE(PrintToFile(batch));
    ASSERT_EQ(ThePrinter().m_labelPosition, 1) << messages.LastText().toStdString();
    ASSERT_EQ(back->text(), "Eject Sheet");
    QApplication::processEvents();
    back->removeEventFilter(&paints);
    EXPECT_EQ(Difference(shown.convertToFormat(QImage::Format_RGB32),
                         back->grab().toImage().convertToFormat(QImage::Format_RGB32)),
              0);

    // Return ejects, then leaves for the browser.
    back->click();
    EXPECT_EQ(back->text(), "Return to Sign Browser");
    back->click();
    QTRY_VERIFY(!view->IsStationOpen());
    FrameHooks().chooseFile = nullptr;
}

// A picture of the front end browsing a folder of ten signs with one of
// them previewed, written when TABREL_SHOT_DIR names a folder.
TEST_F(PrintFrontEndTest, PictureOfTenSignsBrowsed)
{
    const QString shots = qEnvironmentVariable("TABREL_SHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "TABREL_SHOT_DIR is not set";
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    const char* goods[] = {"Apples", "Bread",  "Cheese", "Dates",     "Eggs",
                           "Figs",   "Grapes", "Honey",  "Ice cream", "Juice"};
    for (int i = 0; i < 10; ++i) {
        SaveSign(frame, QStringLiteral("%1.sgn").arg(QString::fromLatin1(goods[i]).toLower()),
                 {QString::fromLatin1(goods[i]), QStringLiteral("Special offer"),
                  QStringLiteral("%1.99").arg(i + 1)},
                 QStringLiteral("Labels 3x8"));
    }
    CBrowseView* view = frame->View();
    frame->ExecuteCommand(CPrintFrame::ID_VIEW_DETAILS);
    ASSERT_TRUE(view->SelectPath(QDir(folder).filePath(QStringLiteral("honey.sgn"))));
    ASSERT_EQ(Field(frame, CBrowseInfoPane::IDC_FILE), "honey.sgn");
    frame->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
    QApplication::processEvents();
    QDir().mkpath(shots);
    EXPECT_TRUE(
        frame->grab().save(QDir(shots).filePath(QStringLiteral("tabrel-print-browser.png"))));

    // A sign whose product is typed at print time, in the print station.
    SaveTypedSign(frame, QStringLiteral("offer.sgn"));
    ASSERT_TRUE(view->SelectPath(QDir(folder).filePath(QStringLiteral("offer.sgn"))));
    ASSERT_NO_FATAL_FAILURE(OpenStation(view));
    auto* data = qobject_cast<CDataView*>(frame->DataView());
    ASSERT_NE(data, nullptr);
    auto* row = data->Panel()->findChild<QLineEdit*>(QStringLiteral("id2000"));
    ASSERT_NE(row, nullptr);
    row->setFocus();
    row->selectAll();
    QTest::keyClicks(row, QStringLiteral("Fresh plums"));
    data->Panel()->FlushPending();
    QApplication::processEvents();
    EXPECT_TRUE(
        frame->grab().save(QDir(shots).filePath(QStringLiteral("tabrel-print-station.png"))));
    view->ClosePrintStation();
}

// Tools > Spelling... opens a sheet of the spelling page alone; OK stores
// what was changed on it.
TEST_F(PrintFrontEndTest, SpellingOptionsOpenTheSpellingPageAlone)
{
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    frame->UpdateActions();
    QAction* spelling = frame->Action(ID_PREF_SPELLING);
    ASSERT_TRUE(spelling->isEnabled());
    QStringList tabs;
    CAnswer<CPreferencesSheet> answer([&tabs](CPreferencesSheet* sheet) {
        for (int i = 0; i < sheet->Tabs()->count(); ++i)
            tabs << sheet->Tabs()->tabText(i);
        auto* display = sheet->findChild<QSpinBox*>(QStringLiteral("id1248"));
        ASSERT_NE(display, nullptr);
        display->setValue(25);
        sheet->accept();
    });
    spelling->trigger();
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(tabs, QStringList{"Spelling"});
    EXPECT_EQ(CSpellPreferences::Current().displayLimit, 25);
    EXPECT_EQ(messages.Count(), 0);
}

// The list follows the folder it shows, as a file browser does: a sign
// saved into it by the designer appears, one taken away goes, and the sign
// selected stays selected and shown; F5 reads the folder again at once.
TEST_F(PrintFrontEndTest, TheListFollowsItsFolder)
{
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    SaveSign(frame, QStringLiteral("bread.sgn"), {QStringLiteral("Fresh bread")});
    CBrowseView* view = frame->View();
    ASSERT_TRUE(view->SelectPath(folder));
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(Settle([&] { return QApplication::activeWindow() == frame; }));
    ClickListItem(view, QStringLiteral("bread.sgn"));
    const QString bread = QDir(folder).filePath(QStringLiteral("bread.sgn"));
    ASSERT_EQ(frame->Document().GetPathName(), bread);
    EXPECT_EQ(ListNames(view), QStringList{"bread.sgn"});
    const auto selected = [view] {
        return view->IconList()->currentIndex().data().toString();
    };

    // Saved beside it while the list shows the folder.
    ASSERT_TRUE(QFile::copy(bread, QDir(folder).filePath(QStringLiteral("milk.sgn"))));
    EXPECT_TRUE(Settle([&] { return ListNames(view).contains(QStringLiteral("milk.sgn")); }));
    EXPECT_EQ(selected(), "bread.sgn");
    EXPECT_EQ(frame->Document().GetPathName(), bread);
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(QStringLiteral("milk.sgn"))));
    EXPECT_TRUE(Settle([&] { return !ListNames(view).contains(QStringLiteral("milk.sgn")); }));

    // F5 reads the folder before the change has been heard of.
    ASSERT_TRUE(QFile::copy(bread, QDir(folder).filePath(QStringLiteral("rolls.sgn"))));
    view->IconList()->setFocus();
    QTest::keyClick(view->IconList(), Qt::Key_F5);
    EXPECT_EQ(ListNames(view), (QStringList{"bread.sgn", "rolls.sgn"}));
    EXPECT_EQ(selected(), "bread.sgn");
    EXPECT_EQ(frame->Document().GetPathName(), bread);
}

namespace {

// The front end's Print asks what the designer's does, in the same order:
// a sign whose barcode cannot be made is named first (No prints nothing and
// asks nothing more), then the sheet-reuse warning comes for the used cells
// (No, taken by Return on its default, prints nothing and asks for no
// file). At the station, No at the warning from Print All prints none of
// the records, and the print bar's Sheet Usage and the sheet preview show
// no used cell.
TEST_F(PrintFrontEndTest, PrintAsksTheDesignersQuestionsAndNoPrintsNothing)
{
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    {
        CSignData& document = frame->Document();
        document.DeleteContents();
        ASSERT_TRUE(ThePaper().SelectStock(QStringLiteral("Labels 3x8")));
        auto* ean = static_cast<CBarcode*>(TheElementList().CreateElement(QStringLiteral("CEan13")));
        ASSERT_NE(ean, nullptr);
        ean->m_origin = CPoint(40, 40);
        ean->m_data = ean->m_sampleData = QStringLiteral("NOT DIGITS");
        ean->Regenerate();
        ean->RecalcPosition(nullptr);
        ASSERT_TRUE(ean->IsShowingInvalid());
        ASSERT_TRUE(document.OnSaveDocument(QDir(folder).filePath(QStringLiteral("bad.sgn"))));
        document.DeleteContents();
        document.SetPathName(QString());
    }
    SaveLinkedSign(frame);
    CBrowseView* view = frame->View();
    int fileBoxes = 0;
    FrameHooks().chooseFile = [&](QWidget*, const CFileChoice&) {
        ++fileBoxes;
        return home.FilePath(QStringLiteral("out.pdf"));
    };
    const auto returnOnDefault = [](CSheetReuseWarningDlg* dialog) {
        QTest::keyClick(dialog, Qt::Key_Return);
    };

    ASSERT_TRUE(view->SelectPath(QDir(folder).filePath(QStringLiteral("bad.sgn"))));
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        messages.Clear();
        messages.QueueAnswer(answer);
        CAnswer<CPrintSignDlg> skip([](CPrintSignDlg* dialog) {
            Control<QSpinBox>(dialog, CPrintSignDlg::IDC_SKIP)->setValue(9);
            PrintToFileFromTheDialog(dialog);
        });
        CAnswer<CSheetReuseWarningDlg> warning(returnOnDefault);
        QTest::mouseClick(view->InfoPane()->PrintButton(), Qt::LeftButton);
        ASSERT_TRUE(Settle([&] { return skip.Answered() && messages.Count() == 1; }));
        EXPECT_TRUE(messages.LastText().startsWith(
            "A barcode of the sign cannot be made; the label would print \"BARCODE DATA "
            "INVALID\" in its place:\n\"NOT DIGITS\": "))
            << messages.LastText().toStdString();
        if (answer == IDYES)
            EXPECT_TRUE(Settle([&] { return warning.Answered(); }));
        else
            EXPECT_FALSE(warning.Answered());
        EXPECT_EQ(fileBoxes, 0);
        EXPECT_FALSE(ThePrinter().m_jobOpen);
        EXPECT_FALSE(QFile::exists(home.FilePath(QStringLiteral("out.pdf"))));
    }

    // The linked sign at the station: Sheet Usage 9, Print All, Yes to the
    // records, No at the warning.
    ASSERT_TRUE(view->SelectPath(QDir(folder).filePath(QStringLiteral("shelf.sgn"))));
    ASSERT_NO_FATAL_FAILURE(OpenStation(view));
    CPrintBatchDlg* batch = view->BatchDialog();
    auto* usage = BatchControl<QSpinBox>(batch, CPrintBatchDlg::IDC_SHEET_USAGE);
    batch->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(batch->window()));
    usage->setFocus();
    QTest::keyClick(usage, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(usage, QStringLiteral("9"));
    ASSERT_EQ(view->Station()->Sheet()->UsedCount(), 9);
    messages.Clear();
    messages.SetDefaultAnswer(IDYES);
    CAnswer<CSheetReuseWarningDlg> warning(returnOnDefault);
    ASSERT_NO_FATAL_FAILURE(ClickPrintAll(frame));
    ASSERT_TRUE(Settle([&] { return warning.Answered(); }));
    EXPECT_EQ(messages.Count(), 1) << messages.LastText().toStdString();
    EXPECT_EQ(fileBoxes, 0);
    EXPECT_FALSE(ThePrinter().m_jobOpen);
    EXPECT_EQ(ThePrinter().m_labelPosition, 0);
    EXPECT_EQ(usage->value(), 0);
    EXPECT_EQ(view->Station()->Sheet()->UsedCount(), 0);
    EXPECT_FALSE(QFile::exists(home.FilePath(QStringLiteral("out.pdf"))));
    FrameHooks().chooseFile = nullptr;
}

// A roll sign of 57 x 32 mm labels whose GS1-128 is wider than the label,
// printed from the front end: its Print names the symbol that the label's
// edge cuts before the file box; No prints nothing, Yes prints the sign.
TEST_F(PrintFrontEndTest, ASymbolTheLabelCutsIsNamedBeforeItPrints)
{
    {
        QFile library(home.FilePath(QStringLiteral("Stock.zel")));
        ASSERT_TRUE(library.open(QIODevice::Append));
        library.write("Thermal,Thermal roll 57 x 32 mm,570,320,1,0,0,0,0,570,1,0,320,1,0\r\n");
    }
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    QString name;
    {
        CSignData& document = frame->Document();
        document.DeleteContents();
        ASSERT_TRUE(ThePaper().SelectStock(QStringLiteral("Thermal roll 57 x 32 mm")));
        auto* gs1 =
            static_cast<CBarcode*>(TheElementList().CreateElement(QStringLiteral("CUccEan128")));
        ASSERT_NE(gs1, nullptr);
        gs1->m_origin = CPoint(20, 40);
        gs1->m_data = gs1->m_sampleData = QStringLiteral("01095011015300031726113010LOT001");
        gs1->Regenerate();
        gs1->RecalcPosition(nullptr);
        ASSERT_FALSE(gs1->IsShowingInvalid());
        ASSERT_GT(gs1->PrintedBarsRect().right, 570);
        name = gs1->m_name;
        ASSERT_TRUE(document.OnSaveDocument(QDir(folder).filePath(QStringLiteral("lots.sgn"))));
        document.DeleteContents();
        document.SetPathName(QString());
    }
    CBrowseView* view = frame->View();
    const QString pdf = home.FilePath(QStringLiteral("lots.pdf"));
    int fileBoxes = 0;
    int fileBoxAfter = -1;
    FrameHooks().chooseFile = [&](QWidget*, const CFileChoice&) {
        ++fileBoxes;
        fileBoxAfter = messages.Count();
        return pdf;
    };
    ASSERT_TRUE(view->SelectPath(QDir(folder).filePath(QStringLiteral("lots.sgn"))));
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        messages.Clear();
        messages.QueueAnswer(answer);
        CAnswer<CPrintSignDlg> dialog(PrintToFileFromTheDialog);
        QTest::mouseClick(view->InfoPane()->PrintButton(), Qt::LeftButton);
        ASSERT_TRUE(Settle([&] { return dialog.Answered() && messages.Count() == 1; }));
        const QString question = messages.LastText();
        EXPECT_TRUE(question.startsWith(
            QStringLiteral("An element of the sign reaches past the edge of the 57 x 32 mm label "
                           "and would print cut off:\n\"%1\" (\"(01)09501101530003(17)261130(10)"
                           "LOT001\"): its bars reach ")
                .arg(name)))
            << question.toStdString();
        EXPECT_TRUE(question.endsWith(QStringLiteral(
            " mm past the right edge, and no reader could scan what is left.\n\nPrint anyway?")))
            << question.toStdString();
        EXPECT_FALSE(ThePrinter().m_jobOpen);
        EXPECT_EQ(fileBoxes, answer == IDYES ? 1 : 0);
        EXPECT_EQ(QFile::exists(pdf), answer == IDYES);
    }
    EXPECT_EQ(fileBoxAfter, 1);
    EXPECT_EQ(PdfPageCount(pdf), 1);
    FrameHooks().chooseFile = nullptr;
}

// Roll signs with an element across the label's edge, saved, opened in the
// front end and printed from its Print to a file, Yes to every question: the
// check names the sign as cut exactly when its printed label shows a letter
// at the edge. A text set not to print, a copy-fit frame longer than the
// label (upright or turned) and an arc text whose circle reaches past it are
// not named; a text whose letters run off the label is.
TEST_F(PrintFrontEndTest, ASignIsNamedAsCutExactlyWhenItsPrintedLabelIsCut)
{
    ASSERT_TRUE(AddThermalRollStock(home));
    const QString pdf = home.FilePath(QStringLiteral("bread.pdf"));
    FrameHooks().chooseFile = [&pdf](QWidget*, const CFileChoice&) { return pdf; };
    constexpr int kDpi = 300;
    for (const CCutSign& sign : kCutSigns) {
        SCOPED_TRACE(sign.what);
        CPrintFrame* frame = Start();
        ASSERT_NE(frame, nullptr);
        const QString path = QDir(folder).filePath(QStringLiteral("bread.sgn"));
        {
            CSignData& document = frame->Document();
            document.DeleteContents();
            ASSERT_TRUE(SelectCutSignStock());
            cut_signs::AddText(50, 50, QStringLiteral("Baguette"));
            sign.make();
            ASSERT_TRUE(document.OnSaveDocument(path));
            document.DeleteContents();
            document.SetPathName(QString());
        }
        CBrowseView* view = frame->View();
        ASSERT_TRUE(view->SelectPath(path));
        QFile::remove(pdf);
        messages.Clear();
        messages.SetDefaultAnswer(IDYES);
        CAnswer<CPrintSignDlg> dialog(PrintToFileFromTheDialog);
        QTest::mouseClick(view->InfoPane()->PrintButton(), Qt::LeftButton);
        ASSERT_TRUE(Settle([&] { return dialog.Answered() && PdfPageCount(pdf) == 1; }));
        const bool named =
            messages.Count() > 0 && messages.LastText().contains(QStringLiteral("cut off"));
        const QImage page = RenderPdfPage(pdf, 1, kDpi);
        ASSERT_FALSE(page.isNull());
        const bool shown = PageShowsCut(page, kDpi, CPoint(0, 0));
        EXPECT_EQ(named, shown) << messages.LastText().toStdString();
        EXPECT_EQ(shown, sign.cut);
        EXPECT_EQ(messages.Count(), sign.cut ? 1 : 0) << messages.LastText().toStdString();
        if (named) {
            EXPECT_TRUE(messages.LastText().startsWith(
                QStringLiteral("An element of the sign reaches past the edge of the 100 x 150 mm "
                               "label and would print cut off:\n\"Baked\" (\"Baked this morning "
                               "in Lyon\"): it reaches ")))
                << messages.LastText().toStdString();
        }
    }
    FrameHooks().chooseFile = nullptr;
}

// The shop's office printer stopped by its scheduler: the front end's
// station says so when Print All is about to send the labels, with the
// queue's reason. No sends nothing, and the print bar says that nothing was
// printed; Yes prints every record, and the job waits in the stopped queue.
TEST_F(PrintFrontEndTest, PrintAllToAStoppedPrinterSaysSoFirst)
{
    CCupsServer cups({{QStringLiteral("Office"), {QStringLiteral("A4")}}});
    ASSERT_NO_FATAL_FAILURE(ExpectCupsRunning(cups));
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    SaveLinkedSign(frame);
    ASSERT_NO_FATAL_FAILURE(ChooseInPrintSetup(frame, QStringLiteral("Office")));
    ASSERT_EQ(ThePrinter().GetDeviceName(), "Office");
    ASSERT_TRUE(cups.Stop(QStringLiteral("Office"), QStringLiteral("Out of paper")));
    CBrowseView* view = frame->View();
    ASSERT_TRUE(view->SelectPath(QDir(folder).filePath(QStringLiteral("shelf.sgn"))));
    ASSERT_NO_FATAL_FAILURE(OpenStation(view));
    CPrintBatchDlg* batch = view->BatchDialog();
    ASSERT_EQ(batch->Destination(), 0);

    const std::string question =
        "The printer \"Office\" is stopped: it keeps the jobs it is sent and prints none of "
        "them until it is started again. Its queue says: \"Out of paper\".\n\n"
        "Send the job to it anyway?";
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        messages.Clear();
        messages.QueueAnswer(IDYES); // Print 5 signs ?
        messages.QueueAnswer(answer);
        ASSERT_NO_FATAL_FAILURE(ClickPrintAll(frame));
        ASSERT_TRUE(Settle([&] { return messages.Count() == 2; }));
        EXPECT_EQ(messages.LastText().toStdString(), question);
        if (answer == IDNO) {
            EXPECT_FALSE(ThePrinter().m_jobOpen);
            EXPECT_EQ(ThePrinter().m_labelPosition, 0);
            EXPECT_EQ(BarSays(batch), "Printing was stopped before it began: nothing was printed.");
            EXPECT_TRUE(cups.Jobs(QStringLiteral("Office")).isEmpty());
        } else {
            EXPECT_EQ(ThePrinter().m_labelPosition, kRecords);
        }
    }
    LeaveStation(batch, view);
    const QList<CCupsServer::Job> jobs = cups.Jobs(QStringLiteral("Office"));
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_FALSE(jobs[0].finished);
    Quit();
}

// The office printer's queue set to refuse jobs, with the scheduler's
// reason: Print All names it and the reason before anything is sent, as it
// does a stopped one, and the run ends there: the print bar says that
// nothing was printed, and the queue holds no job.
TEST_F(PrintFrontEndTest, PrintAllToAQueueThatRefusesJobsSaysSoFirst)
{
    CCupsServer cups({{QStringLiteral("Office"), {QStringLiteral("A4")}}});
    ASSERT_NO_FATAL_FAILURE(ExpectCupsRunning(cups));
    CPrintFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    SaveLinkedSign(frame);
    ASSERT_NO_FATAL_FAILURE(ChooseInPrintSetup(frame, QStringLiteral("Office")));
    ASSERT_TRUE(cups.Reject(QStringLiteral("Office"), QStringLiteral("Moved to the back office")));
    CBrowseView* view = frame->View();
    ASSERT_TRUE(view->SelectPath(QDir(folder).filePath(QStringLiteral("shelf.sgn"))));
    ASSERT_NO_FATAL_FAILURE(OpenStation(view));
    CPrintBatchDlg* batch = view->BatchDialog();

    messages.Clear();
    messages.QueueAnswer(IDYES); // Print 5 signs ?
    ASSERT_NO_FATAL_FAILURE(ClickPrintAll(frame));
    ASSERT_TRUE(Settle([&] { return messages.Count() == 2; }));
    EXPECT_EQ(messages.LastText().toStdString(),
              "The printer \"Office\" is not accepting jobs: its scheduler refuses every job sent "
              "to it until it is set to accept them again. Its queue says: \"Moved to the back "
              "office\".\n\nNothing is sent to it.");
    EXPECT_FALSE(ThePrinter().m_jobOpen);
    EXPECT_EQ(ThePrinter().m_labelPosition, 0);
    EXPECT_EQ(BarSays(batch), "Printing was stopped before it began: nothing was printed.");
    EXPECT_EQ(messages.Count(), 2) << messages.LastText().toStdString();
    LeaveStation(batch, view);
    EXPECT_TRUE(cups.Jobs(QStringLiteral("Office")).isEmpty());
    Quit();
}

} // namespace
