// The file boxes of both programs as a person answers them: each road
// starts where the person starts (a menu item, a button of a dialog), and
// the box the program shows, Qt's own on every desktop, is answered by
// typing the name into its file name field and pressing Return. No file
// chooser of the tests is installed: what is chosen comes through the box.
#include "AppContext.h"
#include "BrowseInfoPane.h"
#include "BrowseView.h"
#include "Commands.h"
#include "ConnectionWizard.h"
#include "DatabaseLink.h"
#include "DesignerTest.h"
#include "DialogAnswer.h"
#include "ElementList.h"
#include "FileBox.h"
#include "Image.h"
#include "LabelStock.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "PdfSupport.h"
#include "PictureBitmap.h"
#include "PictureSelect.h"
#include "PrintFrame.h"
#include "PrintSignDlg.h"
#include "SignApp.h"
#include "SignData.h"
#include "TestSupport.h"
#include "Text.h"
#include "WizardSteps.h"
#include "ui/MissingFileDlg.h"
#include "ui/ZipExport.h"
#include "ui/ZipImportDlg.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

// Drives the file boxes of the designer and the print front end from their menu commands and
// dialog buttons, and checks what each program did with the name typed. CFileBoxAnswer answers
// each box and records how it was answered. DesignerFileBoxTest clears the test hooks for choosing
// files and pictures, so each choice goes through a box. FrontEndFileBoxTest starts the print
// front end itself. Dialogs opened along the way are driven inside CAnswer callbacks, and their
// controls are found by "id<number>" object names. PrintTo makes googletest show a QString as
// quoted text in a failure.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

template <class W> W* Control(QWidget* dialog, int id)
{
    // Looks the child up by the object name "id" followed by the number, so control 5 is searched
    // as "id5". The result is null when the dialog has no such child.
    return dialog->findChild<W*>(QStringLiteral("id%1").arg(id));
}

void ClickButton(QWidget* dialog, int id)
{
    auto* button = Control<QPushButton>(dialog, id);
    // A fatal failure here returns from this helper only, so the click is skipped but the caller's
    // later checks still run.
    ASSERT_NE(button, nullptr) << "button " << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

// What a box asked and how it was answered, for the messages of a failure.
void ExpectAnsweredBox(const CFileBoxAnswer& box, const char* title)
{
    // Asserted first, so the title, focus and acceptance checks are skipped when no box appeared:
    // one failure instead of four.
    ASSERT_TRUE(box.Answered()) << "no file box showed";
    EXPECT_EQ(box.Title(), title);
    EXPECT_TRUE(box.QtsOwn()) << "the box is the desktop's, not the one the program is tested with";
    EXPECT_TRUE(box.Focused()) << "the box's name field did not take the keyboard";
    EXPECT_TRUE(box.Accepted()) << "the box did not take the name typed";
}

QString WritePicture(const QString& path, QColor colour)
{
    // A 60 by 40 picture in one colour. QImage::save picks the format from the path's suffix, so
    // ".png" writes a PNG. The path is returned even when saving failed; the failure is recorded
    // by the expectation.
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path));
    return path;
}

class DesignerFileBoxTest : public CDesignerCanvasTest
{
protected:
    DesignerFileBoxTest()
    {
        // Both choosing hooks are null and the remembered picture folder is emptied, so no test
        // chooser stands in for a box. Insert Picture also does not start in a folder left by an
        // earlier test.
        FrameHooks().chooseFile = nullptr;
        CPictureSelect::s_choose = nullptr;
        CPictureSelect::LastPictureFolder().clear();
    }
};

// Save As, Export As Text, Open and Insert Picture, each answered in its box
// by the name typed; a name typed without its extension gets the box's.
TEST_F(DesignerFileBoxTest, TheDesignersBoxesTakeTheNameTyped)
{
    ASSERT_NE(DrawBox(CRect(100, 100, 400, 300)), nullptr);
    const QString sign = home.FilePath(QStringLiteral("shelf.sgn"));
    const QString photo = WritePicture(home.FilePath(QStringLiteral("photo.png")), Qt::red);
    struct Road
    {
        const char* what;
        int command;
        const char* title;
        QString typed;
        std::function<void()> check;
    };
    // The roads depend on their order: Save As writes shelf.sgn, and both Open roads read it. A
    // name typed without an extension gets the box's, so "shelf" becomes shelf.sgn and "settings"
    // becomes settings.txt.
    const Road roads[] = {
        {"File > Save As", ID_FILE_SAVE_AS, "Save As", home.FilePath(QStringLiteral("shelf")),
         [&] {
             EXPECT_TRUE(QFileInfo(sign).isFile());
             EXPECT_EQ(frame->Document().GetPathName(), sign);
             EXPECT_FALSE(frame->Document().IsModified());
         }},
        {"File > Export As Text", ID_EXPORT_TEXT, "Export As",
         home.FilePath(QStringLiteral("settings")),
         [&] {
             QFile text(home.FilePath(QStringLiteral("settings.txt")));
             ASSERT_TRUE(text.open(QIODevice::ReadOnly));
             EXPECT_GT(text.size(), 0);
         }},
        {"File > Open", ID_FILE_OPEN, "Open", sign,
         [&] {
             EXPECT_EQ(frame->Document().GetPathName(), sign);
             // One element, the box drawn at the start, shows that the saved drawing was read
             // back.
             EXPECT_EQ(TheElementList().GetCount(), 1);
         }},
        {"File > Open, the name typed without .sgn", ID_FILE_OPEN, "Open",
         home.FilePath(QStringLiteral("shelf")),
         [&] {
             EXPECT_EQ(frame->Document().GetPathName(), sign);
             EXPECT_EQ(TheElementList().GetCount(), 1);
         }},
        {"Insert Picture", ID_TOOL_PICTURE, "Select Picture", photo,
         [&] {
             // Insert Picture leaves an element waiting to be placed. The click at 600,700 places
             // it, and the new image becomes the selection's primary element.
             ASSERT_NE(view->PendingElement(), nullptr);
             Click(600, 700);
             auto* image = dynamic_cast<CImage*>(view->Selection().Primary());
             ASSERT_NE(image, nullptr);
             EXPECT_EQ(image->m_filePath, photo);
             EXPECT_TRUE(image->m_bitmap.IsAllocated());
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        // File > New runs before each Open, so the path and element count checked afterwards can
        // only come from the file just opened, not from the document Save As left behind.
        if (road.command == ID_FILE_OPEN)
            Command(ID_FILE_NEW);
        // Set up before the command that shows the box, and alive for this road only.
        CFileBoxAnswer box(road.typed);
        Command(road.command);
        ExpectAnsweredBox(box, road.title);
        road.check();
    }
    // Counted once over all roads, so no road may have shown a message.
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
}

// Export As Zip: a second sign added through the Add box and the package
// named through the Browse box; Import From Zip: the package named in its
// box, unpacked and its sign opened.
TEST_F(DesignerFileBoxTest, TheZipPackagesBoxesTakeTheNameTyped)
{
    ASSERT_NE(DrawBox(CRect(100, 100, 400, 300)), nullptr);
    const QString sign = home.FilePath(QStringLiteral("shelf.sgn"));
    const QString other = home.FilePath(QStringLiteral("other.sgn"));
    {
        // Saved first as other.sgn and then as shelf.sgn, so other.sgn exists for the Add box
        // while the document's own path is shelf.sgn. Both answers end with the block.
        CFileBoxAnswer save(other);
        Command(ID_FILE_SAVE_AS);
        ExpectAnsweredBox(save, "Save As");
        CFileBoxAnswer again(sign);
        Command(ID_FILE_SAVE_AS);
        ExpectAnsweredBox(again, "Save As");
    }
    ASSERT_EQ(frame->Document().GetPathName(), sign);

    const QString package = home.FilePath(QStringLiteral("job.zip"));
    bool exported = false;
    CAnswer<CZipExport> exportDialog([&](CZipExport* dialog) {
        CFileBoxAnswer add(other);
        ClickButton(dialog, CZipExport::IDC_ADD);
        ExpectAnsweredBox(add, "Add");
        // The export dialog lists the open sign first, and Add appends the one typed.
        EXPECT_EQ(dialog->Templates(), QStringList({sign, other}));
        // "job" is typed without an extension, and the package path comes back as job.zip.
        CFileBoxAnswer name(home.FilePath(QStringLiteral("job")));
        ClickButton(dialog, CZipExport::IDC_BROWSE);
        ExpectAnsweredBox(name, "Export As");
        EXPECT_EQ(dialog->PackagePath(), package);
        // Cleared just before OK, so the last message is the export's success message.
        messages.Clear();
        ClickButton(dialog, IDOK);
        // Set only when the callback runs to its end. A failed assertion inside returns early and
        // leaves it false, which the check after the command catches.
        exported = true;
    });
    Command(ID_EXPORT_ZIP);
    ASSERT_TRUE(exported);
    EXPECT_EQ(messages.LastText(),
              "Export file " + QDir::toNativeSeparators(package) + " successfully created");
    ASSERT_TRUE(QFileInfo(package).isFile());

    const QString target = home.FilePath(QStringLiteral("unpacked"));
    // Answers the box Import From Zip shows before its dialog, so it is set up ahead of the
    // command.
    CFileBoxAnswer choose(package);
    CAnswer<CZipImportDlg> importDialog([&](CZipImportDlg* dialog) {
        auto* folder = Control<QLineEdit>(dialog, CZipImportDlg::IDC_FOLDER);
        ASSERT_NE(folder, nullptr);
        folder->setFocus();
        // Selected first, so the typed path replaces what the folder field already holds instead
        // of being appended to it.
        folder->selectAll();
        QTest::keyClicks(folder, target);
        ClickButton(dialog, IDOK);
    });
    Command(ID_IMPORT_ZIP);
    ExpectAnsweredBox(choose, "Import From");
    ASSERT_TRUE(importDialog.Answered());
    // shelf.sgn, the sign that was open at export, is opened from the typed folder. other.sgn is
    // only checked on disk.
    EXPECT_EQ(frame->Document().GetPathName(), target + QStringLiteral("/shelf.sgn"));
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/other.sgn")).isFile());
}

// A sign whose picture moved: the Missing File dialog's Browse shows a box
// at the file's old place, and the picture typed there is the one shown.
TEST_F(DesignerFileBoxTest, TheMissingFilesBoxTakesTheNameTyped)
{
    QDir(home.Path()).mkpath(QStringLiteral("old"));
    QDir(home.Path()).mkpath(QStringLiteral("new"));
    // The picture is made in old/, inserted and saved with the sign, then moved to new/, so the
    // saved sign names a file that is gone.
    const QString old = WritePicture(home.FilePath(QStringLiteral("old/logo.png")), Qt::blue);
    const QString moved = home.FilePath(QStringLiteral("new/logo.png"));
    {
        CFileBoxAnswer choose(old);
        Command(ID_TOOL_PICTURE);
        ExpectAnsweredBox(choose, "Select Picture");
        Click(300, 300);
    }
    const QString sign = home.FilePath(QStringLiteral("pictured.sgn"));
    {
        CFileBoxAnswer save(sign);
        Command(ID_FILE_SAVE_AS);
        ExpectAnsweredBox(save, "Save As");
    }
    ASSERT_TRUE(QFile::rename(old, moved));
    // Cleared so that opening the sign has to load the picture again and finds it missing.
    CPictureBitmap::ClearCache();
    Command(ID_FILE_NEW);

    QString startFolder;
    // Built only inside the Missing File dialog's answer, so has_value later also proves the
    // Browse button was pressed. Its callback records the folder the box started in.
    std::optional<CFileBoxAnswer> browse;
    CAnswer<CMissingFileDlg> missing([&](CMissingFileDlg* dialog) {
        browse.emplace(moved, [&startFolder](QFileDialog* box) {
            startFolder = box->directory().absolutePath();
        });
        ClickButton(dialog, CMissingFileDlg::IDC_BROWSE);
    });
    CFileBoxAnswer open(sign);
    Command(ID_FILE_OPEN);
    ExpectAnsweredBox(open, "Open");
    ASSERT_TRUE(missing.Answered());
    ASSERT_TRUE(browse.has_value());
    ExpectAnsweredBox(*browse, "Browse");
    // The Browse box must start in old/, where the picture lay when the sign was saved.
    EXPECT_EQ(startFolder, home.FilePath(QStringLiteral("old")));
    EXPECT_EQ(frame->Document().GetPathName(), sign);
    ASSERT_EQ(TheElementList().GetCount(), 1);
    auto* image = dynamic_cast<CImage*>(TheElementList().GetAt(0));
    ASSERT_NE(image, nullptr);
    // The element now names the moved file, and its bitmap is loaded from there.
    EXPECT_EQ(image->m_filePath, moved);
    EXPECT_TRUE(image->m_bitmap.IsAllocated());
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
}

// Database > Connect: the text file named in the box that the wizard's
// Browse... shows becomes the sign's link.
TEST_F(DesignerFileBoxTest, TheWizardsBoxTakesTheNameTyped)
{
    const QString csv = home.FilePath(QStringLiteral("stock.csv"));
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Name,Price\r\nApples,1.20\r\nPears,2.10\r\n");
    }
    std::optional<CFileBoxAnswer> browse;
    CAnswer<CConnectionWizard> wizard([&](CConnectionWizard* w) {
        const CWizardSteps steps(w);
        // Steps: the text kind in list id1089, then Next. The Browse box is answered, then Next to
        // the text page, where id1098 is ticked. Then Next to the sort page, and Finish. The
        // answer is emplaced just before Browse is clicked.
        steps.On<QListWidget>("id1089")->setCurrentRow(kDatabaseTypeText);
        steps.Press(QWizard::NextButton);
        browse.emplace(csv);
        QTest::mouseClick(steps.On<QPushButton>("idBrowse"), Qt::LeftButton);
        steps.Press(QWizard::NextButton);
        ASSERT_EQ(w->currentId(), CConnectionWizard::kTextPage);
        steps.On<QCheckBox>("id1098")->setChecked(true);
        steps.Press(QWizard::NextButton);
        ASSERT_EQ(w->currentId(), CConnectionWizard::kSortPage);
        steps.Press(QWizard::FinishButton);
    });
    Command(ID_DATABASE_CONNECT);
    ASSERT_TRUE(wizard.Answered());
    ASSERT_TRUE(browse.has_value());
    ExpectAnsweredBox(*browse, "Select Database File");
    // The path typed in the box becomes the link's data source exactly.
    EXPECT_EQ(TheDatabaseLink().m_dataSource, csv);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
}

// The print front end: File > Open and the Print dialog's Print to File,
// each answered in its box; a sign's name typed without its extension gets
// it.
class FrontEndFileBoxTest : public ::testing::Test
{
protected:
    FrontEndFileBoxTest()
    {
        EnsureWidgetApp();
        WriteLabelStockLibrary(home);
        FrameHooks().chooseFile = nullptr;
    }
    ~FrontEndFileBoxTest() override
    {
        // ExitInstance runs only when InitInstance succeeded.
        if (started)
            app.ExitInstance();
    }

    // Members are built in declaration order, so the home folder, the message responder and the
    // context exist before app and are destroyed after it.
    CTestHome home;
    CMessageResponder messages;
    CAppContext context;
    CSignApp app{CSignApp::Program::PrintFrontEnd};
    bool started = false;
};

TEST_F(FrontEndFileBoxTest, OpenAndPrintToFileTakeTheNameTyped)
{
    // The template must be set before InitInstance. frame stays null when the start failed, and
    // the next assertion then stops the test.
    app.frameTemplate = CPrintFrame::Template();
    started = app.InitInstance({QStringLiteral("tabrel-print")});
    auto* frame = started ? qobject_cast<CPrintFrame*>(app.GetMainWindow()) : nullptr;
    ASSERT_NE(frame, nullptr);
    frame->resize(1200, 860);
    QDir(home.Path()).mkpath(QStringLiteral("signs"));
    const QString sign = home.FilePath(QStringLiteral("signs/bread.sgn"));
    {
        // The sign is written through the document directly. The document is then emptied and its
        // path cleared, so the first Open starts from an unnamed, empty document.
        CSignData& document = frame->Document();
        document.DeleteContents();
        auto* text = static_cast<CText*>(TheElementList().CreateElement(QStringLiteral("CText")));
        text->BeginCreate(nullptr, 40, 30);
        text->SetTextFromLines(QStringLiteral("Fresh bread"));
        ASSERT_TRUE(document.OnSaveDocument(sign));
        document.DeleteContents();
        document.SetPathName(QString());
    }

    // A name typed without ".sgn" gets it, as in the designer's box.
    const QString rolls = home.FilePath(QStringLiteral("signs/rolls.sgn"));
    // A copy under a second name, so typing "signs/rolls" checks that ".sgn" is added.
    ASSERT_TRUE(QFile::copy(sign, rolls));
    {
        CFileBoxAnswer open(home.FilePath(QStringLiteral("signs/rolls")));
        frame->Action(ID_FILE_OPEN)->trigger();
        ExpectAnsweredBox(open, "Open");
        EXPECT_EQ(frame->Document().GetPathName(), rolls);
    }

    CFileBoxAnswer open(sign);
    frame->Action(ID_FILE_OPEN)->trigger();
    ExpectAnsweredBox(open, "Open");
    EXPECT_EQ(frame->Document().GetPathName(), sign);
    ASSERT_TRUE(frame->Action(ID_FILE_PRINT)->isEnabled());

    const QString pdf = home.FilePath(QStringLiteral("bread.pdf"));
    CFileBoxAnswer printTo(home.FilePath(QStringLiteral("bread")));
    // The Print dialog's answer chooses the file destination and accepts. The Print to File box
    // then receives "bread", and the file is expected as bread.pdf.
    CAnswer<CPrintSignDlg> print([](CPrintSignDlg* dialog) {
        Control<QComboBox>(dialog, CPrintSignDlg::IDC_DESTINATION)
            ->setCurrentIndex(CPrintSignDlg::DEST_FILE);
        dialog->accept();
    });
    QTest::mouseClick(frame->View()->InfoPane()->PrintButton(), Qt::LeftButton);
    // The PDF may be written after the click returns. This waits, up to QTest's default five
    // seconds, until the box was answered and the file exists.
    ASSERT_TRUE(QTest::qWaitFor([&] { return printTo.Answered() && QFileInfo(pdf).isFile(); }));
    EXPECT_TRUE(print.Answered());
    ExpectAnsweredBox(printTo, "Print to File");
    EXPECT_EQ(PdfPageCount(pdf), 1);
    EXPECT_TRUE(PdfText(pdf).contains("Fresh bread")) << PdfText(pdf).toStdString();
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
}

} // namespace
