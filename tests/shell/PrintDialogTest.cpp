// File > Print and the sign's own dialogs, driven through the main frame's
// commands: the Print dialog's ranges and destinations, the sheet-reuse
// warning and its setting, signs printed to PDF files that are read back,
// the print queue, Print Setup, Properties and Header and Footer.
#include "PdfSupport.h"
#include "MainFrame.h"

#include "AppContext.h"
#include "Box.h"
#include "ElementList.h"
#include "HeaderFooterDlg.h"
#include "MessageBox.h"
#include "Messages.h"
#include "Paper.h"
#include "PaperStockDlg.h"
#include "PrintQueue.h"
#include "PrintSetupDlg.h"
#include "PrintSignDlg.h"
#include "Printer.h"
#include "ScopedEnv.h"
#include "SheetReuseWarningDlg.h"
#include "ShellTestSupport.h"
#include "SignApp.h"
#include "TestSupport.h"
#include "ui/SignPropertiesDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

// Lets gtest print QString values as quoted text in failure messages, instead of as raw bytes.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// A sheet of A4 with a grid of 60 x 120 mm cells, the first one 10 mm in
// and 20 mm down, 65 and 125 mm apart.
CPaperStock GridStock(int columns, int rows)
{
    // All lengths are in tenths of a millimetre, so 2100 x 2970 is A4's 210 x 297 mm. Three
    // columns end at 10 + 2 × 65 + 60 = 200 mm and two rows at 20 + 125 + 120 = 265 mm, so a 3 x 2
    // grid fits on the page.
    CPaperStock s;
    s.category = QStringLiteral("Test");
    s.name = QStringLiteral("Grid %1 x %2").arg(columns).arg(rows);
    s.pageWidth = s.selectionWidth = 2100;
    s.pageHeight = s.selectionHeight = 2970;
    s.columns = columns;
    s.rows = rows;
    s.leftMargin = 100;
    s.topMargin = 200;
    s.labelWidth = 600;
    s.labelHeight = 1200;
    s.horzPitch = 6500;
    s.vertPitch = 12500;
    return s;
}

// The black box drawn in every cell.
const CRect kBox(100, 100, 500, 1000);

// Kept low so that rendering each page is quick; CellPattern only samples one pixel per cell.
constexpr int kDpi = 50;

QImage RenderPage(const QString& pdf, int page)
{
    // Pages are numbered from 1, as PagePatterns counts them.
    return RenderPdfPage(pdf, page, kDpi);
}

// Converts tenths of a millimetre to pixels at kDpi. One inch is 254 tenths, so Px(254) = 50 and
// Px(2100) = qRound(413.39) = 413.
int Px(int tmm)
{
    return qRound(tmm * kDpi / 254.0);
}

// Which cells of a 3 x 2 page carry ink, row by row: "001/111".
std::string CellPattern(const QImage& image)
{
    // A page that failed to render gives a readable marker instead of sampling a null image.
    if (image.isNull())
        return "<no page>";
    // Always measures against a 3 x 2 grid, whatever stock the test printed on. Callers must
    // therefore print on that stock.
    const CPaperStock stock = GridStock(3, 2);
    std::string pattern;
    // The six cells are taken row by row. Cells 0–2 form the first row and 3–5 the second, which
    // is why a '/' goes in before cell 3.
    for (int cell = 0; cell < 6; ++cell) {
        if (cell == 3)
            pattern += '/';
        const CPoint o = stock.CellOrigin(cell);
        // Samples the centre of kBox placed at the cell's origin. That pixel is dark only if the
        // box was drawn in that cell.
        const QPoint centre(Px(o.x + kBox.CenterPoint().x), Px(o.y + kBox.CenterPoint().y));
        // A grey value below half scale counts as ink ('1'); anything lighter counts as blank
        // paper ('0').
        pattern += qGray(image.pixel(centre)) < 128 ? '1' : '0';
    }
    return pattern;
}

std::vector<std::string> PagePatterns(const QString& pdf)
{
    // Gives one pattern per page in page order, so comparisons also check the page count.
    std::vector<std::string> patterns;
    const int pages = PdfPageCount(pdf);
    for (int page = 1; page <= pages; ++page)
        patterns.push_back(CellPattern(RenderPage(pdf, page)));
    return patterns;
}

template <class W> W* Control(QWidget* dialog, int id)
{
    // Controls are found by object name "id" followed by the number; id 5 is looked up as "id5". A
    // missing control is reported as a test failure.
    W* w = dialog->findChild<W*>(QStringLiteral("id%1").arg(id));
    EXPECT_NE(w, nullptr) << "control " << id;
    return w;
}

// Types a number into a spin box as a user would: select all, type.
void TypeNumber(QSpinBox* box, const QString& text)
{
    // Focus is set first so the key clicks reach the spin box's editor.
    box->setFocus();
    // Ctrl+A selects the current value, so the typed text replaces it instead of being appended.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

// Clicks a check box or radio button on its box, where a user clicks.
void Tick(QAbstractButton* button)
{
    // Clicks 6 pixels in from the left at half height, where the indicator box sits, rather than
    // in the widget's centre over its label.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

void Click(QWidget* dialog, int id)
{
    // A real mouse click goes through the button's normal clicked handling, as a user's would.
    QTest::mouseClick(Control<QPushButton>(dialog, id), Qt::LeftButton);
}

class PrintDialogTest : public ::testing::Test
{
protected:
    PrintDialogTest()
    {
        // Resets the frame hooks before installing this test's own hook, so nothing from an
        // earlier test stays active.
        EnsureWidgetApp();
        FrameHooks() = CFrameHooks();
        // Every file box the frame opens is recorded in choices and answered with chosenPath. An
        // empty chosenPath stands for the user cancelling.
        FrameHooks().chooseFile = [this](QWidget*, const CFileChoice& choice) {
            choices.push_back(choice);
            return chosenPath;
        };
        // Every test starts on the 3 x 2 grid that CellPattern assumes.
        UseStock(GridStock(3, 2));
        // Adds one filled box with outline and fill colour 0. CellPattern reads such cells as ink,
        // so every printed label shows where it landed.
        auto* box = new CBox;
        box->SetBounds(nullptr, kBox);
        box->m_outlineColour = 0;
        box->m_fillInterior = TRUE;
        box->m_fillColour = 0;
        TheElementList().AddTail(box);
        // The frame is built only after the paper and element list are set up, and
        // UpdateActionsNow brings its command states up to date before tests read them.
        frame = std::make_unique<CMainFrame>();
        frame->UpdateActionsNow();
    }
    ~PrintDialogTest() override
    {
        // The frame goes first so it is torn down while the hooks it may call are still in place.
        frame.reset();
        FrameHooks() = CFrameHooks();
        // The printer's static hooks are cleared so they do not carry over into the next test.
        CPrinter::s_choosePrintFile = nullptr;
        CPrinter::s_openPrintWindow = nullptr;
    }

    static void UseStock(const CPaperStock& stock)
    {
        // SetStock stores the stock and SelectStock makes it current by name; both must succeed.
        EXPECT_TRUE(ThePaper().SetStock(stock));
        EXPECT_TRUE(ThePaper().SelectStock(stock.name));
    }

    void InstallQueue(const QString& folder)
    {
        // Writes the location into the user-scope INI settings, then reads it back through
        // ReadFolderSetting, so the queue gets its folder the same way the program reads it.
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Corvane"),
                  QStringLiteral("Pellox"))
            .setValue(QStringLiteral("Location"), folder);
        ThePrintQueue().SetFolder(CPrintQueue::ReadFolderSetting());
    }

    // Runs File > Print; the action answers the Print dialog.
    void RunPrint(std::function<void(CPrintSignDlg*)> answer)
    {
        // The answer runs when the Print dialog appears. Answered() confirms that the command
        // really opened it.
        CAnswerDialog<CPrintSignDlg> print(std::move(answer));
        frame->Action(ID_FILE_PRINT)->trigger();
        EXPECT_TRUE(print.Answered());
    }

    // Fills the Print dialog and presses Print.
    static std::function<void(CPrintSignDlg*)> Answer(int destination, const QString& copies,
                                                      const QString& skip)
    {
        // Captures by value because the returned function runs after Answer has returned.
        return [=](CPrintSignDlg* dialog) {
            Control<QComboBox>(dialog, CPrintSignDlg::IDC_DESTINATION)
                ->setCurrentIndex(destination);
            TypeNumber(Control<QSpinBox>(dialog, CPrintSignDlg::IDC_COPIES), copies);
            auto* skipBox = Control<QSpinBox>(dialog, CPrintSignDlg::IDC_SKIP);
            // Skip is typed only while enabled. For the queue it is disabled, and its value stays
            // 0.
            if (skipBox->isEnabled())
                TypeNumber(skipBox, skip);
            Click(dialog, IDOK);
        };
    }

    // Destroyed after frame, since members are destroyed in reverse order and frame is also reset
    // explicitly in the destructor.
    CTestHome home;
    CAppContext context;
    // Collects the message boxes shown. Tests read LastText and call Clear between runs.
    CMessageResponder messages;
    QString chosenPath;
    std::vector<CFileChoice> choices;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(PrintDialogTest, PrintIsOfferedInTheFileMenuAndOnTheToolbar)
{
    QAction* print = frame->Action(ID_FILE_PRINT);
    EXPECT_TRUE(print->isEnabled());
    EXPECT_EQ(print->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_TRUE(frame->MainToolBar()->actions().contains(print));
    for (int id : {ID_FILE_PRINT_SETUP, ID_SIGN_PROPERTIES, ID_HEADER_FOOTER})
        EXPECT_TRUE(frame->Action(id)->isEnabled()) << id;
}

TEST_F(PrintDialogTest, RangesFollowTheStockAndRefuseWhatIsOutside)
{
    struct Case
    {
        int columns, rows;
        int skipMax;
        bool skipEnabled;
    };
    // skipMax is one less than the labels per sheet: 3 × 2 − 1 = 5 and 3 × 8 − 1 = 23. A 1 x 1
    // sheet has nothing to skip, so its skip box is disabled.
    const Case cases[] = {{3, 2, 5, true}, {3, 8, 23, true}, {1, 1, 0, false}};
    for (const Case& c : cases) {
        // Labels each case by its grid, for example 32 for 3 x 2.
        SCOPED_TRACE(c.columns * 10 + c.rows);
        UseStock(GridStock(c.columns, c.rows));
        RunPrint([&](CPrintSignDlg* dialog) {
            auto* copies = Control<QSpinBox>(dialog, CPrintSignDlg::IDC_COPIES);
            auto* skip = Control<QSpinBox>(dialog, CPrintSignDlg::IDC_SKIP);
            EXPECT_EQ(copies->minimum(), 1);
            EXPECT_EQ(copies->maximum(), 9999);
            EXPECT_EQ(copies->value(), 1);
            EXPECT_EQ(skip->minimum(), 0);
            EXPECT_EQ(skip->maximum(), c.skipMax);
            EXPECT_EQ(skip->value(), 0);
            EXPECT_EQ(skip->isEnabled(), c.skipEnabled);
            EXPECT_EQ(dialog->LabelsPerSheet(), c.columns * c.rows);

            // What lies outside cannot be typed: a fifth digit is refused.
            TypeNumber(copies, QStringLiteral("123456"));
            // The limit of 9999 allows four digits, so "123456" stops at 1234.
            EXPECT_EQ(copies->value(), 1234);
            TypeNumber(skip, QString::number(c.skipMax + 1));
            // Only checks that the value did not pass the maximum, however the spin box refused
            // the extra input.
            EXPECT_LE(skip->value(), c.skipMax);
            Click(dialog, IDCANCEL);
        });
        // Keeps one case's messages out of the next.
        messages.Clear();
    }
    // Cancel in every case means no file box was ever opened.
    EXPECT_TRUE(choices.empty()) << "nothing printed after Cancel";
}

TEST_F(PrintDialogTest, DestinationsOfferTheQueueOnlyWhenItIsThere)
{
    const auto items = [](CPrintSignDlg* dialog) {
        QStringList texts;
        auto* box = Control<QComboBox>(dialog, CPrintSignDlg::IDC_DESTINATION);
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    };
    RunPrint([&](CPrintSignDlg* dialog) {
        // Without a queue folder, only Printer and File are offered.
        EXPECT_EQ(items(dialog), QStringList({"Printer", "File"}));
        Click(dialog, IDCANCEL);
    });

    InstallQueue(home.FilePath(QStringLiteral("queue")));
    // A sign never saved cannot be queued.
    RunPrint([&](CPrintSignDlg* dialog) {
        EXPECT_EQ(items(dialog), QStringList({"Printer", "File", "Queue"}));
        auto* destination = Control<QComboBox>(dialog, CPrintSignDlg::IDC_DESTINATION);
        destination->setCurrentIndex(CPrintSignDlg::DEST_QUEUE);
        // Choosing the queue for an unsaved sign shows this message and moves the choice back to
        // Printer.
        EXPECT_EQ(messages.LastText(), LoadStringId(IDS_SAVE_BEFORE_QUEUE));
        EXPECT_EQ(destination->currentIndex(), CPrintSignDlg::DEST_PRINTER);
        Click(dialog, IDCANCEL);
    });

    // A saved one can; the queue prints on fresh sheets, so there is no skip.
    frame->Document().SetPathName(home.FilePath(QStringLiteral("Shelf.sgn")));
    RunPrint([&](CPrintSignDlg* dialog) {
        auto* destination = Control<QComboBox>(dialog, CPrintSignDlg::IDC_DESTINATION);
        auto* skip = Control<QSpinBox>(dialog, CPrintSignDlg::IDC_SKIP);
        TypeNumber(skip, QStringLiteral("3"));
        destination->setCurrentIndex(CPrintSignDlg::DEST_QUEUE);
        EXPECT_EQ(destination->currentIndex(), CPrintSignDlg::DEST_QUEUE);
        // The skip that was typed (3) is reset to 0 when Queue is chosen, and choosing File
        // enables the box again.
        EXPECT_EQ(skip->value(), 0);
        EXPECT_FALSE(skip->isEnabled());
        destination->setCurrentIndex(CPrintSignDlg::DEST_FILE);
        EXPECT_TRUE(skip->isEnabled());
        Click(dialog, IDCANCEL);
    });
}

TEST_F(PrintDialogTest, QueuedSignGoesIntoTheQueueFolder)
{
    const QString queue = home.FilePath(QStringLiteral("queue"));
    QDir().mkpath(queue);
    InstallQueue(queue);
    frame->Document().SetPathName(home.FilePath(QStringLiteral("Shelf.sgn")));
    RunPrint(Answer(CPrintSignDlg::DEST_QUEUE, QStringLiteral("7"), QString()));
    // Jobs are named after the host with a four-digit counter, so the first job is the host name
    // followed by "0001".
    const QString job = QDir(queue).filePath(CPrintQueue::HostName() + QStringLiteral("0001"));
    EXPECT_TRUE(QFile::exists(job + QStringLiteral(".PJD")));
    EXPECT_TRUE(QFile::exists(job + QStringLiteral(".TXT")));
    QFile jobFile(job + QStringLiteral(".PJD"));
    ASSERT_TRUE(jobFile.open(QIODevice::ReadOnly));
    // The job file ends with the copies count typed in the dialog, 7, after a CRLF.
    EXPECT_TRUE(jobFile.readAll().endsWith("\r\n7"));
    EXPECT_TRUE(choices.empty()) << "no file asked for";
}

TEST_F(PrintDialogTest, SignPrintedToAFileFillsTheCellsAfterTheSkippedOnes)
{
    chosenPath = home.FilePath(QStringLiteral("Shelf.pdf"));
    CAnswerDialog<CSheetReuseWarningDlg> warning([](CSheetReuseWarningDlg* dialog) {
        Click(dialog, IDOK); // Yes
    });
    // Copies 5, skip 2 on a six-cell sheet. The first sheet leaves cells 0 and 1 blank and fills
    // 2–5 with four copies; the fifth copy starts a second sheet at cell 0.
    RunPrint(Answer(CPrintSignDlg::DEST_FILE, QStringLiteral("5"), QStringLiteral("2")));
    EXPECT_TRUE(warning.Answered());

    // Printing to File asks for exactly one save file, titled "Print to File" with a pdf suffix.
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_TRUE(choices[0].save);
    EXPECT_EQ(choices[0].title, QStringLiteral("Print to File"));
    EXPECT_EQ(choices[0].defaultSuffix, QStringLiteral("pdf"));
    EXPECT_EQ(PdfPageCount(chosenPath), 2);
    // "001/111" is the first sheet with its two skipped cells; "100/000" is the fifth copy alone.
    EXPECT_EQ(PagePatterns(chosenPath), std::vector<std::string>({"001/111", "100/000"}));
}

TEST_F(PrintDialogTest, VirtualPrinterAsksForItsFileAndWritesNothingWhenCancelled)
{
    // Printing to the printer, which is the virtual PDF printer here.
    const QString documents = home.FilePath(QStringLiteral("Output.pdf"));
    // The first run shows that cancelling the file box writes nothing at the suggested path.
    chosenPath.clear(); // the user cancels the file box
    RunPrint(Answer(CPrintSignDlg::DEST_PRINTER, QStringLiteral("2"), QStringLiteral("0")));
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].title, QStringLiteral("Print to File"));
    EXPECT_TRUE(choices[0].suggested.endsWith(QStringLiteral("Output.pdf")));
    EXPECT_FALSE(QFile::exists(choices[0].suggested)) << "nothing written when cancelled";

    // No suffix is given, and the file is read back from "Printed.pdf", so the pdf suffix is added
    // to the chosen name.
    chosenPath = home.FilePath(QStringLiteral("Printed"));
    RunPrint(Answer(CPrintSignDlg::DEST_PRINTER, QStringLiteral("2"), QStringLiteral("0")));
    // Two copies with no skip fill cells 0 and 1 of a single sheet.
    EXPECT_EQ(PagePatterns(chosenPath + QStringLiteral(".pdf")),
              std::vector<std::string>({"110/000"}));
    (void)documents;
}

TEST_F(PrintDialogTest, WarningComesWithASkipUntilTheUserTurnsItOff)
{
    chosenPath = home.FilePath(QStringLiteral("Warned.pdf"));
    {
        // A skip of 0 never warns.
        CAnswerDialog<CSheetReuseWarningDlg> warning(
            [](CSheetReuseWarningDlg* dialog) { Click(dialog, IDCANCEL); });
        RunPrint(Answer(CPrintSignDlg::DEST_FILE, QStringLiteral("1"), QStringLiteral("0")));
        EXPECT_FALSE(warning.Answered());
        // With no warning, printing went ahead and asked for one file.
        EXPECT_EQ(choices.size(), 1u);
    }
    {
        // No with "Don't warn me again": nothing printed, and never again.
        CAnswerDialog<CSheetReuseWarningDlg> warning([](CSheetReuseWarningDlg* dialog) {
            // The check box starts unticked, and ticking it turns it on before No is pressed.
            EXPECT_FALSE(Control<QCheckBox>(dialog, 1462)->isChecked());
            Tick(Control<QCheckBox>(dialog, 1462));
            EXPECT_TRUE(Control<QCheckBox>(dialog, 1462)->isChecked());
            Click(dialog, IDCANCEL);
        });
        RunPrint(Answer(CPrintSignDlg::DEST_FILE, QStringLiteral("1"), QStringLiteral("4")));
        EXPECT_TRUE(warning.Answered());
        // No adds no file box, so the count stays at 1.
        EXPECT_EQ(choices.size(), 1u) << "No stops the print";
        // The setting is read with a default of 1, so 0 can only come from the ticked box having
        // been saved.
        EXPECT_EQ(
            CSignApp::GetProfileInt(QStringLiteral("Settings"), QStringLiteral("SkipDialog"), 1),
            0);
    }
    {
        CAnswerDialog<CSheetReuseWarningDlg> warning(
            [](CSheetReuseWarningDlg* dialog) { Click(dialog, IDCANCEL); });
        RunPrint(Answer(CPrintSignDlg::DEST_FILE, QStringLiteral("1"), QStringLiteral("4")));
        // With the setting off, the warning is skipped and the print goes straight to the file
        // box.
        EXPECT_FALSE(warning.Answered());
        EXPECT_EQ(choices.size(), 2u);
        // A skip of 4 puts the single copy in cell 4, the middle of the second row.
        EXPECT_EQ(PagePatterns(chosenPath), std::vector<std::string>({"000/010"}));
    }
}

TEST_F(PrintDialogTest, PrintSetupChangesTheSignsPrinter)
{
    // The test relies on starting in portrait, so that landscape afterwards can only come from the
    // dialog.
    ASSERT_EQ(ThePrinter().GetOrientation(), DMORIENT_PORTRAIT);
    CAnswerDialog<CPrintSetupDlg> setup([](CPrintSetupDlg* dialog) {
        EXPECT_EQ(Control<QComboBox>(dialog, CPrintSetupDlg::IDC_PRINTER)->currentText(),
                  QStringLiteral("Tabrel PDF"));
        EXPECT_GT(Control<QComboBox>(dialog, CPrintSetupDlg::IDC_PAPER_SIZE)->count(), 1);
        EXPECT_GE(Control<QComboBox>(dialog, CPrintSetupDlg::IDC_PAPER_SOURCE)->count(), 1);
        EXPECT_TRUE(Control<QRadioButton>(dialog, CPrintSetupDlg::IDC_PORTRAIT)->isChecked());
        auto* size = Control<QComboBox>(dialog, CPrintSetupDlg::IDC_PAPER_SIZE);
        // Selects the first paper whose name starts with A5, whatever follows it in the name.
        size->setCurrentIndex(size->findText(QStringLiteral("A5"), Qt::MatchStartsWith));
        Tick(Control<QRadioButton>(dialog, CPrintSetupDlg::IDC_LANDSCAPE));
        Click(dialog, IDOK);
    });
    frame->Action(ID_FILE_PRINT_SETUP)->trigger();
    ASSERT_TRUE(setup.Answered());
    EXPECT_EQ(ThePrinter().GetOrientation(), DMORIENT_LANDSCAPE);
    EXPECT_TRUE(ThePrinter().GetDevMode().FormName().startsWith(QStringLiteral("A5")));
    // A new paper or orientation is stored with the sign, so OK marks the document modified.
    EXPECT_TRUE(frame->Document().IsModified());

    // Cancel changes nothing.
    CAnswerDialog<CPrintSetupDlg> cancelled([](CPrintSetupDlg* dialog) {
        Tick(Control<QRadioButton>(dialog, CPrintSetupDlg::IDC_PORTRAIT));
        Click(dialog, IDCANCEL);
    });
    frame->Action(ID_FILE_PRINT_SETUP)->trigger();
    // Portrait was ticked but cancelled, so the landscape set earlier remains.
    EXPECT_EQ(ThePrinter().GetOrientation(), DMORIENT_LANDSCAPE);
}

// A sign's paper stored by its Windows paper number and size, as older
// signs store it, or by a size the printer does not list: Print Setup shows
// that size, and OK keeps it.
TEST_F(PrintDialogTest, PrintSetupShowsTheStoredPaperBySize)
{
    struct Case
    {
        short number;
        short width;
        short length;
        const char* shown;
        QLocale locale;
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const Case cases[] = {
        {1, 2159, 2794, "Letter", english},
        {0, 1000, 1500, "100.0 x 150.0 mm", english},
        {0, 1000, 1500, "100,0 x 150,0 mm", QLocale(QLocale::German, QLocale::Germany)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The locale stays in force only for this case, so the German case does not leak into
        // later ones.
        const CScopedLocale user(c.locale);
        CDevMode& devMode = ThePrinter().DevMode();
        devMode.SetPaperSize(c.number);
        devMode.SetFormName(QString());
        // Removes the form-name flag, so the paper can only be identified by its number and size.
        devMode.SetFields(devMode.Fields() & ~DWORD(DM_FORMNAME));
        devMode.SetPaperWidth(c.width);
        devMode.SetPaperLength(c.length);
        QString shown;
        CAnswerDialog<CPrintSetupDlg> setup([&shown](CPrintSetupDlg* dialog) {
            shown = Control<QComboBox>(dialog, CPrintSetupDlg::IDC_PAPER_SIZE)->currentText();
            Click(dialog, IDOK);
        });
        frame->Action(ID_FILE_PRINT_SETUP)->trigger();
        ASSERT_TRUE(setup.Answered());
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
        // A0 is passed as the fallback size; the checks below fail if that fallback is used
        // instead of the stored size.
        const QPageSize kept = ThePrinter().GetDevMode().PageSize(
            CPrinterDevices::Forms(QStringLiteral("Tabrel PDF")), QPageSize(QPageSize::A0));
        const QSizeF mm = kept.size(QPageSize::Millimeter);
        // Allows half a millimetre of rounding between the stored tenths and the page size read
        // back.
        EXPECT_NEAR(mm.width(), c.width / 10.0, 0.5);
        EXPECT_NEAR(mm.height(), c.length / 10.0, 0.5);
    }
}

TEST_F(PrintDialogTest, PropertiesShowTheFileAndEditTitleAuthorAndDescription)
{
    {
        CAnswerDialog<CSignPropertiesDlg> properties([](CSignPropertiesDlg* dialog) {
            EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("fileName"))->text(),
                      QStringLiteral("Untitled"));
            // An unsaved sign has no version to show, so the label is hidden.
            EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("version"))->isHidden());
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("title")), "Shelf");
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("author")), "Ann");
            // setPlainText is used because key clicks would not put in the newline the test checks
            // for.
            dialog->findChild<QPlainTextEdit*>(QStringLiteral("description"))
                ->setPlainText(QStringLiteral("Two\nlines"));
            Click(dialog, IDOK);
        });
        frame->Action(ID_SIGN_PROPERTIES)->trigger();
        ASSERT_TRUE(properties.Answered());
    }
    CSignData& sign = frame->Document();
    EXPECT_EQ(sign.m_title, QStringLiteral("Shelf"));
    EXPECT_EQ(sign.m_author, QStringLiteral("Ann"));
    EXPECT_EQ(sign.m_description, QStringLiteral("Two\nlines"));
    EXPECT_TRUE(sign.IsModified());

    // A saved sign shows its file and the version that wrote it; Cancel keeps
    // the fields.
    const QString path = home.FilePath(QStringLiteral("Shelf.sgn"));
    // The sign must be saved before its file name, size and version can be shown. The modified
    // flag is then cleared so the Cancel run can prove it stays false.
    ASSERT_TRUE(sign.OnSaveDocument(path));
    sign.SetPathName(path);
    sign.SetModifiedFlag(false);
    CAnswerDialog<CSignPropertiesDlg> properties([](CSignPropertiesDlg* dialog) {
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("fileName"))->text(),
                  QStringLiteral("Shelf.sgn"));
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("version"))->text(),
                  QStringLiteral("5.14"));
        EXPECT_FALSE(dialog->findChild<QLabel*>(QStringLiteral("version"))->isHidden());
        EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("fileSize"))
                        ->text()
                        .endsWith(QStringLiteral(" bytes")));
        dialog->findChild<QLineEdit*>(QStringLiteral("title"))->setText(QStringLiteral("X"));
        Click(dialog, IDCANCEL);
    });
    frame->Action(ID_SIGN_PROPERTIES)->trigger();
    ASSERT_TRUE(properties.Answered());
    EXPECT_EQ(sign.m_title, QStringLiteral("Shelf"));
    // Cancel drops the "X" typed into the title and leaves the document unmodified.
    EXPECT_FALSE(sign.IsModified());
}

// The Title a PDF reader shows for the file (pdfinfo).
QString PdfTitle(const QString& pdf)
{
    QProcess info;
    // Runs the external pdfinfo tool and waits up to 20 seconds. On a timeout the returned marker
    // cannot equal an expected title.
    info.start(QStringLiteral("pdfinfo"), {pdf});
    if (!info.waitForFinished(20000))
        return QStringLiteral("(pdfinfo failed)");
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    for (const QString& line : out.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Title:")))
            return line.mid(6).trimmed();
    }
    // Returns an empty string when pdfinfo prints no Title line.
    return QString();
}

TEST_F(PrintDialogTest, ASavedSignPrintsToAFileBesideItTitledAfterIt)
{
    QDir(home.FilePath(QString())).mkpath(QStringLiteral("signs"));
    const QString folder = home.FilePath(QStringLiteral("signs"));
    const QString path = QDir(folder).filePath(QStringLiteral("apples.sgn"));
    CSignData& sign = frame->Document();
    ASSERT_TRUE(sign.OnSaveDocument(path));
    sign.SetPathName(path);
    sign.SetModifiedFlag(false);

    // Save As starts on the sign itself.
    chosenPath.clear();
    // chosenPath is empty, so the Save As box is recorded and then cancelled.
    frame->Action(ID_FILE_SAVE_AS)->trigger();
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(QFileInfo(choices[0].suggested).absoluteFilePath(), path);

    // Print to File, from the Print dialog and from the virtual printer,
    // proposes its file in the sign's folder; the PDF is titled with the
    // sign's file name until the sign has a title of its own.
    struct Case
    {
        int destination;
        QString title;
        QString expectedTitle;
    };
    const Case cases[] = {
        {CPrintSignDlg::DEST_FILE, QString(), QStringLiteral("apples")},
        {CPrintSignDlg::DEST_PRINTER, QStringLiteral("Fresh Apples"),
         QStringLiteral("Fresh Apples")},
    };
    // Gives each case its own output file, out1.pdf and then out2.pdf.
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        choices.clear();
        // With an empty title the PDF is titled after the file name without its suffix, "apples".
        // With a title set, that title is used.
        sign.m_title = c.title;
        chosenPath = home.FilePath(QStringLiteral("out%1.pdf").arg(++run));
        // Answers the warning in case it appears; the skip is 0 here.
        CAnswerDialog<CSheetReuseWarningDlg> warning(
            [](CSheetReuseWarningDlg* dialog) { Click(dialog, IDOK); });
        RunPrint(Answer(c.destination, QStringLiteral("1"), QStringLiteral("0")));
        ASSERT_EQ(choices.size(), 1u);
        // The suggestion lies in the sign's own folder, not in the home folder where chosenPath
        // points.
        EXPECT_EQ(QFileInfo(choices[0].suggested).absolutePath(), folder);
        ASSERT_EQ(PdfPageCount(chosenPath), 1);
        EXPECT_EQ(PdfTitle(chosenPath), c.expectedTitle);
    }
}

TEST_F(PrintDialogTest, TheStockListSortsTheNumbersInNamesByValue)
{
    // Stocks stored in a muddled order, names differing in a number.
    for (const char* name : {"Grid 14 x 1", "Grid 2 x 1", "grid 21 x 1", "Grid 8 x 1",
                             "Grid 02 x 2", "Grid 2 x 10", "Grid 2 x 9"}) {
        // Each stock is a 1 x 1 grid with only its name changed, so sorting can depend on the name
        // alone.
        CPaperStock stock = GridStock(1, 1);
        stock.name = QString::fromLatin1(name);
        ASSERT_TRUE(ThePaper().SetStock(stock));
    }
    QStringList shown;
    CAnswerDialog<CPaperStockDlg> choose([&shown](CPaperStockDlg* dialog) {
        // Picks the category GridStock gives every stock, so the list shows only these stocks and
        // the fixture's.
        Control<QComboBox>(dialog, 1498)->setCurrentText(QStringLiteral("Test"));
        auto* list = Control<QListWidget>(dialog, 1136);
        for (int row = 0; row < list->count(); ++row)
            shown << list->item(row)->text();
        // The stock in use is still the one selected.
        EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Grid 3 x 2"));
        // Rejecting leaves the selected stock unchanged.
        dialog->reject();
    });
    // Refreshes command states after the new stocks were added, before triggering the command.
    frame->UpdateActionsNow();
    frame->Action(ID_PAPER_SELECT)->trigger();
    ASSERT_TRUE(choose.Answered());
    // Numbers compare by value, so 2 and 02 tie and the next number decides (1 before 2), and 9
    // comes before 10. Letter case is ignored, so "grid 21" sorts after "Grid 14".
    EXPECT_EQ(shown, QStringList({"Grid 2 x 1", "Grid 02 x 2", "Grid 2 x 9", "Grid 2 x 10",
                                  "Grid 3 x 2", "Grid 8 x 1", "Grid 14 x 1", "grid 21 x 1"}));
}

TEST_F(PrintDialogTest, HeaderAndFooterCommandOpensItsDialog)
{
    CAnswerDialog<CHeaderFooterDlg> labels([](CHeaderFooterDlg* dialog) {
        // Turns on header printing before the format is typed.
        Tick(Control<QCheckBox>(dialog, CHeaderFooterDlg::IDC_PRINT_HEADER));
        QTest::keyClicks(Control<QLineEdit>(dialog, CHeaderFooterDlg::IDC_FORMAT_HEADER),
                         "Page $p::");
        Click(dialog, IDOK);
    });
    frame->Action(ID_HEADER_FOOTER)->trigger();
    ASSERT_TRUE(labels.Answered());
    // OK on the dialog marks the sign as modified.
    EXPECT_TRUE(frame->Document().IsModified());
}

} // namespace
