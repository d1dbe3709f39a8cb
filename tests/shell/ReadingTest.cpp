// Reading signs through the main frame: the Missing File dialog for a
// picture, a paper stock's picture and a database that moved, the progress
// window of loading with its Cancel, and the open box with its preview.
#include "MainFrame.h"

#include "AppContext.h"
#include "Box.h"
#include "Damage.h"
#include "DatabaseLink.h"
#include "DesignView.h"
#include "DialogAnswer.h"
#include "ElementList.h"
#include "Image.h"
#include "MessageBox.h"
#include "Paper.h"
#include "PictureBitmap.h"
#include "ResourceIds.h"
#include "ShellParts.h"
#include "ShellTestSupport.h"
#include "SignPreviewWnd.h"
#include "TestSupport.h"
#include "ui/MissingFileDlg.h"
#include "ui/ProgressDlg.h"
#include "ui/SignSelect.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

// Google Test cases that drive the main frame through its menu commands and check what reading or
// writing a sign asks of the person: the Missing File dialog, the progress window, and the open
// and save box with its preview. The ReadingTest fixture builds one CMainFrame per test and
// replaces the frame's chooseFile hook with a queue: each file box takes the front of answers and
// is logged in choices, and an empty queue gives an empty path. Dialogs that open inside a command
// are answered by callbacks given to CAnswer, CShownWatch or CWhenProgressShown, so these objects
// must exist before the command runs. The element list, paper, database link and picture cache are
// shared between tests, which is why the fixture resets the hooks and clears the cache when a test
// ends. PrintTo lets failing checks print a QString in quotes.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Finds a child widget by its object name, "id" followed by the number (id 2 gives "id2"); returns
// null when there is no such child of type W.
template <class W> W* Control(QWidget* dialog, int id)
{
    return dialog->findChild<W*>(QStringLiteral("id%1").arg(id));
}

void Press(QWidget* dialog, int id)
{
    // The ASSERT returns only from Press, so a missing button fails the test but the caller goes
    // on.
    auto* button = Control<QPushButton>(dialog, id);
    ASSERT_NE(button, nullptr) << "button " << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

// A 40 by 20 picture of one colour; QImage::save takes the format from the suffix, so a path
// ending in .png writes a PNG. The path is returned so the call can be nested.
QString WritePicture(const QString& path, QColor colour = Qt::black)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path));
    return path;
}

// Dark pixels of a picture: the black parts of the sign shown.
int DarkPixels(const QImage& image)
{
    // qGray weights red, green and blue, and only values under 60 count: black (0) counts, a mid
    // grey of 128 does not.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 60 ? 1 : 0;
    return dark;
}

// With TABREL_SHOTS set, a picture of the window for the record.
void SaveShot(QWidget* window, const char* name)
{
    // Unset or empty, the variable leaves the test without pictures.
    if (qEnvironmentVariableIsEmpty("TABREL_SHOTS"))
        return;
    // Pending paints are done first, so the grab shows the window as it is now.
    QApplication::processEvents();
    window->grab().save(qEnvironmentVariable("TABREL_SHOTS") + u'/' + QString::fromLatin1(name));
}

// Acts on the progress window at the first events it lets through once it
// is shown, as a user's click would arrive, however quickly the sign loads.
class CWhenProgressShown : public QObject
{
public:
    // The filter is set on the whole application for as long as this object lives, so it must be
    // made before the command and outlive it.
    explicit CWhenProgressShown(std::function<void(CProgressDlg*)> action)
        : m_action(std::move(action))
    {
        qApp->installEventFilter(this);
    }
    ~CWhenProgressShown() override { qApp->removeEventFilter(this); }
    bool Answered() const { return m_answered; }

protected:
    // Only the first Show of a CProgressDlg counts. The action is queued, so it runs when the
    // loading lets events through, not inside the show itself. Returning false lets every event go
    // on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !m_shown) {
            if (auto* window = dynamic_cast<CProgressDlg*>(watched)) {
                m_shown = true;
                // The QPointer becomes null if the window is deleted before the queued call runs,
                // and the visibility check skips a window already closed.
                QPointer<CProgressDlg> shown(window);
                // With this object as context, the queued call is dropped if the watcher is gone
                // first.
                QMetaObject::invokeMethod(
                    this,
                    [this, shown] {
                        if (shown && shown->isVisible()) {
                            // Set only when the action really ran, so Answered is false when the
                            // window closed before any event got through.
                            m_answered = true;
                            m_action(shown);
                        }
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    std::function<void(CProgressDlg*)> m_action;
    bool m_shown = false;
    bool m_answered = false;
};

// The first CImage in the element list, or null when there is none.
CImage* OnlyPicture()
{
    for (CElement* element : TheElementList().Elements()) {
        if (auto* image = dynamic_cast<CImage*>(element))
            return image;
    }
    return nullptr;
}

class ReadingTest : public ::testing::Test
{
protected:
    // The frame is built last, after the application, the classes and the hooks, so it sees the
    // test's chooseFile from the start.
    ReadingTest()
    {
        EnsureWidgetApp();
        RegisterAllClasses();
        // FrameHooks is shared by every test, so it is reset before this test's hook is put in.
        FrameHooks() = CFrameHooks();
        // Each request is logged in choices, answered or not; with answers empty it returns an
        // empty path, which the tests use as a cancelled file box.
        FrameHooks().chooseFile = [this](QWidget*, const CFileChoice& choice) {
            choices.push_back(choice);
            if (answers.empty())
                return QString();
            const QString answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
        frame = std::make_unique<CMainFrame>();
        frame->UpdateActionsNow();
    }
    // The flag is cleared before the frame goes, so it is destroyed with nothing marked unsaved;
    // the hooks are reset only after, as the frame could still use them while it is destroyed.
    ~ReadingTest() override
    {
        frame->Document().SetModifiedFlag(false);
        frame.reset();
        FrameHooks() = CFrameHooks();
        // Bitmaps loaded in this test would otherwise be found by the next one.
        CPictureBitmap::ClearCache();
    }

    // mkpath also succeeds when the folder exists, so the same name can be asked for twice.
    QString Folder(const QString& name)
    {
        QDir(dir.path()).mkpath(name);
        return dir.filePath(name);
    }

    // A sign with a black box and a picture, saved through File > Save As.
    QString SavePictureSign(const QString& picture)
    {
        auto* box = new CBox;
        box->SetBounds(nullptr, CRect(100, 100, 500, 400));
        box->m_fillInterior = TRUE;
        box->m_fillColour = 0;
        TheElementList().AddTail(box);
        auto* image = new CImage;
        EXPECT_TRUE(image->LoadFile(nullptr, picture));
        image->BeginCreate(nullptr, 100, 500);
        TheElementList().AddTail(image);
        const QString sign = dir.filePath("pictured.sgn");
        answers = {sign};
        EXPECT_TRUE(frame->ExecuteCommand(ID_FILE_SAVE_AS));
        return sign;
    }

    // The sign is put at the front, so answers set before for later file boxes stay behind it. The
    // result is true only when the document now has the sign's absolute path.
    BOOL OpenThroughMenu(const QString& sign)
    {
        answers.insert(answers.begin(), sign);
        frame->UpdateActionsNow();
        frame->ExecuteCommand(ID_FILE_OPEN);
        return frame->Document().GetPathName() == QFileInfo(sign).absoluteFilePath();
    }

    // Fields are destroyed in reverse order, so the frame, declared last, goes before the
    // temporary folder and the context.
    CTestHome home;
    CAppContext context;
    // Records the message boxes shown, their text and cursor, and gives answers queued with
    // QueueAnswer.
    CMessageResponder messages;
    QTemporaryDir dir;
    std::vector<QString> answers;
    std::vector<CFileChoice> choices;
    std::unique_ptr<CMainFrame> frame;
};

// --- the Missing File dialog on its own --------------------------------------------

TEST_F(ReadingTest, MissingFileBoxOffersTheFilesOwnTypeFirst)
{
    // FilterFor puts the missing file's own type first, then all files. The type is everything
    // after the first dot of the file name, not of a folder: "list.backup.csv" in "Old.dir" gives
    // "*.backup.csv". A name with no dot, "Readme", gives "*.*" twice.
    struct Case
    {
        const char* missing;
        const char* filter;
    };
    const Case cases[] = {
        {"C:\\Data\\Shop.mdb", "*.mdb (*.mdb);;*.* (*)"},
        {"/data/Readme", "*.* (*);;*.* (*)"},
        {"C:\\Old.dir\\list.backup.csv", "*.backup.csv (*.backup.csv);;*.* (*)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMissingFileDlg::FilterFor(c.missing), c.filter) << c.missing;

    CMissingFileDlg box("C:\\Data\\Shop.mdb");
    EXPECT_EQ(box.windowTitle(), "Missing File");
    // No close button: the dialog ends only through its own buttons.
    EXPECT_FALSE(box.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(Control<QLabel>(&box, CMissingFileDlg::IDC_PATH)->text(), "C:\\Data\\Shop.mdb");
    EXPECT_TRUE(Control<QPushButton>(&box, CMissingFileDlg::IDC_BROWSE)->isDefault());
    EXPECT_EQ(Control<QPushButton>(&box, IDABORT)->text(), "&Abort");
}

TEST_F(ReadingTest, MissingFileBoxEndsOnlyWithAFileThatServesOrAbort)
{
    const QString picture = WritePicture(dir.filePath("found.png"));
    // A file named as a picture but holding text, so only the file check, not the suffix, can
    // refuse it.
    QFile text(dir.filePath("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    // The check answers an empty string for a file it takes and a message for one it refuses.
    const auto pictureCheck = [](const QString& path) {
        CPictureBitmap bitmap;
        return bitmap.Load(path) == PICTURE_OK ? QString() : QStringLiteral("no picture");
    };

    // Escape and a cancelled file box end it as Abort does.
    {
        CMissingFileDlg box("/gone/a.png");
        box.show();
        QTest::keyClick(&box, Qt::Key_Escape);
        EXPECT_EQ(box.result(), IDABORT);
    }
    {
        CMissingFileDlg box("/gone/a.png");
        box.show();
        // The empty answer is a cancelled file box, which ends the dialog as Abort.
        answers = {QString()};
        Press(&box, CMissingFileDlg::IDC_BROWSE);
        EXPECT_EQ(box.result(), IDABORT);
        ASSERT_EQ(choices.size(), 1u);
        // The file box starts at the missing path, with the filter for its type.
        EXPECT_EQ(choices.back().suggested, "/gone/a.png");
        EXPECT_EQ(choices.back().filter, "*.png (*.png);;*.* (*)");
    }
    // A file that is not a picture is refused and the box stays; a picture
    // ends it with its path.
    CMissingFileDlg box("/gone/a.png");
    box.SetFileCheck(pictureCheck);
    box.show();
    // Refused: one message naming the file, the dialog still shown, and its path still the missing
    // one.
    answers = {text.fileName()};
    Press(&box, CMissingFileDlg::IDC_BROWSE);
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().contains("notes.png")) << messages.LastText().toStdString();
    EXPECT_EQ(box.GetPathName(), "/gone/a.png");
    answers = {picture};
    Press(&box, CMissingFileDlg::IDC_BROWSE);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), IDOK);
    EXPECT_EQ(box.GetPathName(), picture);
}

// --- signs whose files moved -------------------------------------------------------

TEST_F(ReadingTest, APictureThatMovedIsLocatedAndShows)
{
    const QString old = WritePicture(Folder("old") + "/logo.png");
    const QString sign = SavePictureSign(old);
    const QString moved = Folder("new") + "/logo.png";
    // The picture moves after saving; clearing the cache keeps the open from using the bitmap
    // loaded during the save.
    ASSERT_TRUE(QFile::rename(old, moved));
    CPictureBitmap::ClearCache();
    frame->ExecuteCommand(ID_FILE_NEW);

    QString shownPath;
    // Records the path shown, then browses to the picture's new place.
    CAnswer<CMissingFileDlg> locate([&](CMissingFileDlg* box) {
        shownPath = Control<QLabel>(box, CMissingFileDlg::IDC_PATH)->text();
        SaveShot(box, "missing-file.png");
        answers = {moved};
        Press(box, CMissingFileDlg::IDC_BROWSE);
    });
    ASSERT_TRUE(OpenThroughMenu(sign));
    EXPECT_TRUE(locate.Answered());
    // The dialog shows the old path with the platform's separators.
    EXPECT_EQ(shownPath, QDir::toNativeSeparators(old));
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    CImage* image = OnlyPicture();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->m_filePath, moved);
    EXPECT_TRUE(image->m_bitmap.IsAllocated());
    EXPECT_TRUE(frame->Document().IsModified()) << "the sign now names the new place";

    // Saved, it opens without asking.
    ASSERT_TRUE(frame->SaveSign());
    ASSERT_TRUE(OpenThroughMenu(sign));
    EXPECT_EQ(OnlyPicture()->m_filePath, moved);
    EXPECT_FALSE(frame->Document().IsModified());
}

TEST_F(ReadingTest, AbandonedPictureKeepsItsPathAndTheSignOpens)
{
    const QString old = WritePicture(Folder("old") + "/logo.png");
    const QString sign = SavePictureSign(old);
    CImage* before = OnlyPicture();
    const CRect rect = before->m_pictureRect;
    // The picture is deleted, so each open asks for it and is abandoned.
    ASSERT_TRUE(QFile::remove(old));
    CPictureBitmap::ClearCache();
    QByteArray resaved;
    frame->ExecuteCommand(ID_FILE_NEW);

    // Round 1 opens the sign saved in round 0; equal bytes show that abandoning and saving loses
    // nothing.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CAnswer<CMissingFileDlg> abandon([&](CMissingFileDlg* box) { Press(box, IDABORT); });
        ASSERT_TRUE(OpenThroughMenu(sign));
        EXPECT_TRUE(abandon.Answered());
        EXPECT_EQ(messages.Count(), 0) << "the user knows: " << messages.LastText().toStdString();
        CImage* image = OnlyPicture();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->m_filePath, old);
        // The picture keeps its place and size although its bitmap could not be loaded.
        EXPECT_EQ(image->m_pictureRect, rect);
        EXPECT_FALSE(image->m_bitmap.IsAllocated());
        EXPECT_EQ(TheElementList().GetCount(), 2);
        // Saving keeps the picture's name and settings: the same file.
        ASSERT_TRUE(frame->SaveSign());
        QFile file(sign);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        // The old path is still written in the file, as Latin-1 bytes.
        EXPECT_TRUE(saved.contains(old.toLatin1()));
        if (round == 0)
            resaved = saved;
        else
            EXPECT_EQ(saved, resaved) << "opened and saved again: the same file";
    }
}

// The pointer the program sets now: a Qt::CursorShape, -1 for none.
int OverrideShape()
{
    // Qt::CursorShape values are never negative, so -1 cannot be taken for a shape.
    const QCursor* shown = QGuiApplication::overrideCursor();
    return shown ? int(shown->shape()) : -1;
}

// A sign is read under the wait cursor, but what it asks on the way (the
// Missing File dialog, its file box, a message) the person answers under
// the arrow; the wait cursor is back once the answer is given, and gone
// when the sign is open. The second time the same.
TEST_F(ReadingTest, WhatIsAskedWhileASignIsReadIsAnsweredUnderTheArrow)
{
    const QString picture = WritePicture(Folder("old") + "/logo.png");
    const QString pictured = SavePictureSign(picture);
    // Removing the picture makes the Missing File dialog come up when this sign is opened.
    ASSERT_TRUE(QFile::remove(picture));
    CPictureBitmap::ClearCache();
    const QString damaged = dir.filePath("back.sgn");
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(SignReferringBackToAnOleObject());
    }
    frame->ExecuteCommand(ID_FILE_NEW);
    ASSERT_EQ(OverrideShape(), -1);

    // -2 stays only if signReset never came.
    int shapeAfter = -2; // the pointer as the step goes on after the answers
    // Every signReset overwrites shapeAfter, so the check at the end sees the cursor at the last
    // one of each open, which must still be the wait cursor.
    QObject::connect(frame.get(), &CMainFrame::signReset, frame.get(),
                     [&shapeAfter] { shapeAfter = OverrideShape(); });
    // No cursor set at all counts as the arrow too.
    const auto underTheArrow = [](int shape) { return shape == -1 || shape == Qt::ArrowCursor; };

    enum Answer
    {
        Abort,
        BrowseAndCancel, // the file box asks too
        Message,         // no dialog: the sign is damaged
    };
    struct Case
    {
        const char* what;
        Answer answer;
    };
    const Case cases[] = {
        {"a missing picture abandoned", Abort},
        {"a missing picture looked for and abandoned in the file box", BrowseAndCancel},
        {"a damaged sign", Message},
    };
    // The same three cases run twice, so a cursor or state left by the first round would show in
    // the second.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", round " << round);
            messages.Clear();
            shapeAfter = -2;
            int shapeInDialog = -2;
            int shapeInFileBox = -2;
            // File > Open names the sign; the file box of the Missing File
            // dialog is cancelled.
            FrameHooks().chooseFile = [&](QWidget*, const CFileChoice& choice) {
                if (!choice.signPreview)
                    shapeInFileBox = OverrideShape();
                return choice.signPreview ? answers.front() : QString();
            };
            // Made in the damaged case too, so the test can show the dialog never came.
            CAnswer<CMissingFileDlg> answer([&](CMissingFileDlg* box) {
                shapeInDialog = OverrideShape();
                if (c.answer == BrowseAndCancel)
                    Press(box, CMissingFileDlg::IDC_BROWSE);
                else
                    Press(box, IDABORT);
            });
            // A damaged sign asks nothing but one message; the cursor it was shown under is kept
            // with the message.
            if (c.answer == Message) {
                answers = {damaged};
                frame->UpdateActionsNow();
                frame->ExecuteCommand(ID_FILE_OPEN);
                ASSERT_EQ(messages.Count(), 1);
                EXPECT_EQ(messages.LastText(), "The sign \"back.sgn\" is damaged or is not a "
                                               "sign, and cannot be opened.");
                EXPECT_TRUE(underTheArrow(messages.Messages().back().cursor))
                    << messages.Messages().back().cursor;
                EXPECT_FALSE(answer.Answered());
            } else {
                answers = {pictured};
                frame->UpdateActionsNow();
                frame->ExecuteCommand(ID_FILE_OPEN);
                ASSERT_TRUE(answer.Answered());
                EXPECT_TRUE(underTheArrow(shapeInDialog)) << shapeInDialog;
                if (c.answer == BrowseAndCancel) {
                    EXPECT_TRUE(underTheArrow(shapeInFileBox)) << shapeInFileBox;
                }
                // The step went on: the sign is open, the picture kept as named.
                EXPECT_EQ(frame->Document().GetPathName(), QFileInfo(pictured).absoluteFilePath());
                ASSERT_NE(OnlyPicture(), nullptr);
                EXPECT_EQ(OnlyPicture()->m_filePath, picture);
                EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
            }
            // Checked after every case, damaged or not: the wait cursor came back after the
            // answer, and no cursor is left.
            EXPECT_EQ(shapeAfter, int(Qt::WaitCursor)) << "the wait cursor is not back";
            EXPECT_EQ(OverrideShape(), -1) << "a cursor left after the step";
        }
    }
}

TEST_F(ReadingTest, TheCanvasLetsGoOfTheOldSignWhileANewOneIsRead)
{
    // The frame is the view's parent and owns it, so the test does not delete it.
    auto* view = new CDesignView(frame.get(), &frame->Document());
    frame->resize(900, 700);
    const QString old = WritePicture(Folder("old") + "/logo.png");
    const QString sign = SavePictureSign(old);
    ASSERT_TRUE(QFile::remove(old));
    CPictureBitmap::ClearCache();
    // Both elements are selected before the open, so the test sees whether the selection lets go
    // of them.
    for (CElement* element : TheElementList().Elements())
        view->Selection().AddElement(element);
    ASSERT_EQ(view->Selection().GetCount(), 2);

    // While the dialog waits the program goes on: its commands are brought
    // up to date and the canvas asked to paint, with the old elements gone.
    int selectedMeanwhile = -1;
    bool paintedMeanwhile = true;
    CAnswer<CMissingFileDlg> abandon([&](CMissingFileDlg* box) {
        selectedMeanwhile = view->Selection().GetCount();
        paintedMeanwhile = view->viewport()->updatesEnabled();
        // Updating the commands, repainting and letting events run while the old elements are
        // gone: the open must go on after all of these.
        frame->UpdateActionsNow();
        view->viewport()->repaint();
        QApplication::processEvents();
        Press(box, IDABORT);
    });
    ASSERT_TRUE(OpenThroughMenu(sign));
    EXPECT_TRUE(abandon.Answered());
    EXPECT_EQ(selectedMeanwhile, 0);
    EXPECT_FALSE(paintedMeanwhile);
    // Painting comes back once the open is done.
    EXPECT_TRUE(view->viewport()->updatesEnabled());
    EXPECT_EQ(TheElementList().GetCount(), 2);
}

TEST_F(ReadingTest, ARecentSignThatMovedIsLocatedAndTakesItsPlaceInTheList)
{
    const QString sign = SavePictureSign(WritePicture(dir.filePath("element.png")));
    const QString moved = Folder("new") + "/pictured.sgn";
    ASSERT_TRUE(QFile::rename(sign, moved));
    const QString notASign = dir.filePath("element.png");
    frame->ExecuteCommand(ID_FILE_NEW);
    // value(0) gives an empty string when the list is empty, so this also checks that the saved
    // sign went into the recent list.
    ASSERT_EQ(frame->RecentFiles().value(0), sign);

    // A file that is not a sign is refused; the sign in its new place opens.
    CAnswer<CMissingFileDlg> locate([&](CMissingFileDlg* box) {
        // First a picture, refused as not a sign with the dialog still open, then the sign in its
        // new place.
        answers = {notASign};
        Press(box, CMissingFileDlg::IDC_BROWSE);
        EXPECT_TRUE(box->isVisible());
        answers = {moved};
        Press(box, CMissingFileDlg::IDC_BROWSE);
    });
    frame->UpdateActionsNow();
    frame->Action(ID_FILE_MRU_FIRST)->trigger();
    EXPECT_TRUE(locate.Answered());
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().contains("not a sign")) << messages.LastText().toStdString();
    EXPECT_EQ(frame->Document().GetPathName(), moved);
    EXPECT_EQ(TheElementList().GetCount(), 2);
    // The moved path takes the first place and the old path leaves the list.
    EXPECT_EQ(frame->RecentFiles().value(0), moved);
    EXPECT_FALSE(frame->RecentFiles().contains(sign));
}

TEST_F(ReadingTest, AStocksMissingPictureIsAskedForAndKept)
{
    const QString old = WritePicture(Folder("old") + "/back.png");
    // A stock with one label whose background picture is moved after the sign is saved, so opening
    // the sign asks for it.
    CPaperStock stock;
    stock.category = "Test";
    stock.name = "Pictured";
    stock.pageWidth = stock.selectionWidth = 2100;
    stock.pageHeight = stock.selectionHeight = 2970;
    stock.columns = stock.rows = 1;
    stock.leftMargin = 100;
    stock.topMargin = 200;
    stock.labelWidth = 600;
    stock.labelHeight = 1200;
    stock.horzPitch = 6500;
    stock.vertPitch = 12500;
    stock.backgroundImage = old;
    ASSERT_TRUE(ThePaper().SetStock(stock));
    ASSERT_TRUE(ThePaper().SelectStock(stock.name));
    const QString sign = SavePictureSign(WritePicture(dir.filePath("element.png")));
    const QString moved = Folder("new") + "/back.png";
    ASSERT_TRUE(QFile::rename(old, moved));
    frame->ExecuteCommand(ID_FILE_NEW);

    struct Case
    {
        const char* what;
        bool locate;
        QString expected;
    };
    // Abandoned runs first; the sign is never saved again, so the second case is asked for the
    // same old path.
    const Case cases[] = {{"abandoned", false, old}, {"located", true, moved}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString asked;
        CAnswer<CMissingFileDlg> answer([&](CMissingFileDlg* box) {
            // The dialog starts with the stock's old picture path.
            asked = box->GetPathName();
            if (c.locate) {
                answers = {moved};
                Press(box, CMissingFileDlg::IDC_BROWSE);
            } else {
                Press(box, IDABORT);
            }
        });
        ASSERT_TRUE(OpenThroughMenu(sign));
        EXPECT_EQ(asked, old);
        CPaperStock back;
        ASSERT_TRUE(ThePaper().GetStock(QString(), back));
        EXPECT_EQ(back.backgroundImage, c.expected);
        // Only finding the picture changes the sign; the flag is cleared so the next case starts
        // clean.
        EXPECT_EQ(frame->Document().IsModified(), c.locate);
        frame->Document().SetModifiedFlag(false);
    }
}

TEST_F(ReadingTest, ASignLinkedToACsvThatMovedIsLinkedToItsNewPlace)
{
    const QString csv = Folder("old") + "/prices.csv";
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A header line and two rows, with CRLF line ends.
        file.write("Name,Price\r\nApples,1.20\r\nPears,2.10\r\n");
    }
    CDatabaseLink& link = TheDatabaseLink();
    link.SetDatabaseType(kDatabaseTypeText);
    link.m_textHeader = TRUE;
    ASSERT_TRUE(link.Connect(csv, TRUE)) << messages.LastText().toStdString();
    link.m_linkKind = 0;
    // The sign saved next records this link.
    ASSERT_TRUE(link.OpenTable("prices#csv")) << messages.LastText().toStdString();
    const QString sign = SavePictureSign(WritePicture(dir.filePath("element.png")));
    {
        // The open box shows a linked sign without linking it, and the
        // sign on the canvas keeps its link.
        CSignSelect box(frame.get(), true, sign);
        box.PreviewFile(sign);
        EXPECT_FALSE(box.Preview()->FilePicture().isNull());
        EXPECT_TRUE(link.IsConnected());
        EXPECT_EQ(link.m_dataSource, csv);
    }
    const QString moved = Folder("new") + "/prices.csv";
    ASSERT_TRUE(QFile::rename(csv, moved));
    // The bytes before any open, to compare with the file after the abandoned open.
    const QByteArray bytes = [&] {
        QFile file(sign);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    frame->ExecuteCommand(ID_FILE_NEW);
    // File > New drops the link, so the next open has to make it again.
    ASSERT_FALSE(link.IsConnected());

    // Abort: the sign is not opened, and stays on disk as it was.
    {
        CAnswer<CMissingFileDlg> abandon([&](CMissingFileDlg* box) { Press(box, IDABORT); });
        // Abort refuses the whole sign: the open fails, nothing is linked and the canvas is empty.
        EXPECT_FALSE(OpenThroughMenu(sign));
        EXPECT_TRUE(abandon.Answered());
        EXPECT_FALSE(link.IsConnected());
        EXPECT_EQ(TheElementList().GetCount(), 0);
        QFile file(sign);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytes);
    }
    // Located: the link is made again on the moved file.
    QString asked;
    // Records the path asked for and browses to the moved file.
    CAnswer<CMissingFileDlg> locate([&](CMissingFileDlg* box) {
        asked = box->GetPathName();
        answers = {moved};
        Press(box, CMissingFileDlg::IDC_BROWSE);
    });
    ASSERT_TRUE(OpenThroughMenu(sign));
    EXPECT_EQ(asked, csv);
    // The file box was given the filter for the CSV's own type.
    EXPECT_EQ(choices.back().filter, "*.csv (*.csv);;*.* (*)");
    ASSERT_TRUE(link.IsConnected()) << messages.LastText().toStdString();
    EXPECT_EQ(link.m_dataSource, moved);
    EXPECT_EQ(link.GetLinkKind(), 0);
    EXPECT_TRUE(frame->Document().IsModified());
}

// --- the progress window -----------------------------------------------------------

TEST_F(ReadingTest, ProgressPercentFollowsTheBar)
{
    struct Case
    {
        int pos, low, high, percent;
    };
    // Positions past the top wrap back by the range: 110 in 0..100 gives 10, but 100 stays 100.
    // Below the bottom gives 0, and the result is cut, not rounded: 2000000 in 0..1000004 wraps to
    // 999996, which is 99.9996%, so 99.
    const Case cases[] = {
        {50, 0, 100, 50}, {100, 0, 100, 100}, {110, 0, 100, 10}, {0, 0, 4, 0},
        {3, 0, 4, 75},    {-5, 0, 100, 0},    {15, 10, 20, 50},  {2000000, 0, 1000004, 99}};
    for (const Case& c : cases) {
        EXPECT_EQ(CProgressDlg::PercentFor(c.pos, c.low, c.high), c.percent)
            << c.pos << " in " << c.low << ".." << c.high;
    }

    CProgressDlg window(IDS_LOADING_TEMPLATE);
    window.SetRange(0, 100);
    window.SetStep(10);
    // SetPos(100) reads 100%; one step of 10 takes it to 110, which wraps to 10%.
    window.SetPos(100);
    EXPECT_EQ(window.PercentText(), "100%");
    window.StepIt();
    EXPECT_EQ(window.PercentText(), "10%");
    EXPECT_EQ(window.windowTitle(), "Loading Sign Template...");
}

TEST_F(ReadingTest, LoadingShowsProgressAndCancelLeavesANewSign)
{
    // Two hundred boxes, enough for the progress window to be shown and stepped.
    for (int i = 0; i < 200; ++i) {
        auto* box = new CBox;
        box->SetBounds(nullptr, CRect(10 + i, 10, 100 + i, 100));
        TheElementList().AddTail(box);
    }
    const QString sign = dir.filePath("many.sgn");
    answers = {sign};
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_SAVE_AS));
    frame->ExecuteCommand(ID_FILE_NEW);

    // Shown while the sign loads, over the frame, with nothing else taking
    // input; the sign opens whole.
    {
        int seenMax = 0;
        QString caption;
        bool modal = false;
        CWhenProgressShown watch([&](CProgressDlg* window) {
            caption = window->windowTitle();
            // The bar's maximum read while loading: the element count plus four.
            seenMax = Control<QProgressBar>(window, CProgressDlg::IDC_PROGRESS)->maximum();
            modal = window->isModal();
            SaveShot(window, "progress-loading.png");
        });
        ASSERT_TRUE(OpenThroughMenu(sign));
        EXPECT_TRUE(watch.Answered());
        EXPECT_EQ(caption, "Loading Sign Template...");
        EXPECT_EQ(seenMax, 200 + 4);
        EXPECT_TRUE(modal);
        EXPECT_EQ(TheElementList().GetCount(), 200);
        // No modal window is left once loading ends.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the window went";
    }
    // Cancel: nothing is read, the frame shows a new sign, the file stays.
    frame->ExecuteCommand(ID_FILE_NEW);
    // This watcher lives to the end of the test, but it acts only on the first window shown, so
    // the open at the end is not cancelled.
    CWhenProgressShown cancel([&](CProgressDlg* window) { Press(window, IDCANCEL); });
    // Cancel is pressed at the first events let through, so the open fails without a message and
    // leaves an empty sign with no path.
    EXPECT_FALSE(OpenThroughMenu(sign));
    EXPECT_TRUE(cancel.Answered());
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    EXPECT_EQ(TheElementList().GetCount(), 0);
    EXPECT_TRUE(frame->Document().GetPathName().isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The cancelled read left the file as it was: it opens whole.
    ASSERT_TRUE(OpenThroughMenu(sign));
    EXPECT_EQ(TheElementList().GetCount(), 200);
}

// Saving shows the same window, stepped once for every part written, and it
// offers no Cancel: a save always finishes.
TEST_F(ReadingTest, SavingShowsProgressThatCannotBeCancelled)
{
    for (int i = 0; i < 150; ++i) {
        auto* box = new CBox;
        box->SetBounds(nullptr, CRect(10 + i, 10, 100 + i, 100));
        TheElementList().AddTail(box);
    }
    QString caption;
    int maximum = 0;
    bool cancelOffered = true;
    std::vector<int> positions;
    // Runs for each window shown; Count must be 1 for the save. The connection has the window as
    // context, so it ends when the window goes.
    CShownWatch<CProgressDlg> watch([&](CProgressDlg* window) {
        caption = window->windowTitle();
        auto* bar = Control<QProgressBar>(window, CProgressDlg::IDC_PROGRESS);
        maximum = bar->maximum();
        // isHidden rather than isVisible: it tells whether the button is hidden itself, whatever
        // its parent shows.
        cancelOffered = !Control<QPushButton>(window, IDCANCEL)->isHidden();
        QObject::connect(bar, &QProgressBar::valueChanged, window,
                         [&](int value) { positions.push_back(value); });
    });
    const QString sign = dir.filePath("saved-with-progress.sgn");
    answers = {sign};
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_SAVE_AS));
    EXPECT_EQ(watch.Count(), 1);
    EXPECT_EQ(caption, "Saving Sign Template...");
    EXPECT_EQ(maximum, 150 + 4);
    EXPECT_FALSE(cancelOffered);
    // One step per box at least, in order.
    EXPECT_GE(positions.size(), 150u);
    // is_sorted allows equal values, so the bar may stay put but never goes back.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the window went";
    EXPECT_TRUE(QFileInfo::exists(sign));
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
}

// --- the open box --------------------------------------------------------------------

TEST_F(ReadingTest, OpenBoxPreviewsGoodAndDamagedSignsWithoutTouchingTheCurrentOne)
{
    const QString sign = SavePictureSign(WritePicture(dir.filePath("element.png")));
    QFile file(sign);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    frame->ExecuteCommand(ID_FILE_NEW);
    // The sign on the canvas while the box is open: a single box, which the previews must not
    // touch.
    auto* current = new CBox;
    current->SetBounds(nullptr, CRect(0, 0, 50, 50));
    TheElementList().AddTail(current);

    CSignSelect box(frame.get(), true, sign);
    box.show();
    box.PreviewFile(sign);
    const QImage shown = box.Preview()->FilePicture();
    ASSERT_FALSE(shown.isNull());
    // More than 100 dark pixels can only come from the black box drawn in the sign.
    EXPECT_GT(DarkPixels(shown), 100) << "the black box of the sign in the file";
    ASSERT_EQ(TheElementList().GetCount(), 1);
    EXPECT_EQ(TheElementList().Elements().front(), current);

    // Damaged copies clear the preview (or show what could be read), ask
    // nothing, and a good file shows again afterwards.
    std::mt19937 rng(142);
    const QString damaged = dir.filePath("damaged.sgn");
    for (int i = 0; i < 60; ++i) {
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The first copy is the first half of the good file, a sign cut short; the other 59 come
        // from DamagedCopy and may still show part of a sign.
        out.write(i == 0 ? good.left(good.size() / 2) : DamagedCopy(good, rng));
        out.close();
        box.PreviewFile(damaged);
        if (i == 0) {
            EXPECT_TRUE(box.Preview()->FilePicture().isNull()) << "a sign cut short";
        }
    }
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    box.PreviewFile(dir.filePath("element.png"));
    EXPECT_TRUE(box.Preview()->FilePicture().isNull()) << "not a sign";
    box.PreviewFile(sign);
    // The same picture as before: the damaged files left nothing behind in the preview.
    EXPECT_EQ(box.Preview()->FilePicture(), shown);
    EXPECT_EQ(TheElementList().GetCount(), 1);
    EXPECT_EQ(TheElementList().Elements().front(), current);
}

TEST_F(ReadingTest, FileOpenUsesTheBoxWithThePreview)
{
    const QString sign = SavePictureSign(WritePicture(dir.filePath("element.png")));
    frame->ExecuteCommand(ID_FILE_NEW);
    FrameHooks().chooseFile = nullptr; // the program's own box

    bool previewed = false;
    QString title;
    // Chooses the sign, previews it and accepts, all while the box is open inside File > Open.
    CAnswer<CSignSelect> choose([&](CSignSelect* box) {
        title = box->windowTitle();
        ChooseFile(box, sign);
        box->PreviewFile(sign);
        previewed = !box->Preview()->FilePicture().isNull();
        SaveShot(box, "open-box-preview.png");
        QMetaObject::invokeMethod(box, "accept");
    });
    frame->ExecuteCommand(ID_FILE_OPEN);
    EXPECT_TRUE(choose.Answered());
    EXPECT_EQ(title, "Open");
    EXPECT_TRUE(previewed);
    EXPECT_EQ(frame->Document().GetPathName(), sign);
    // The document has the sign's path and its two elements.
    EXPECT_EQ(TheElementList().GetCount(), 2);
}

// A sign whose element list refers back to an OLE object, which this system
// leaves out, is refused as damaged wherever it is read: File > Open, and
// the open box's preview as the file is selected. Reading it used to hand
// out the object already deleted, and the designer crashed.
TEST_F(ReadingTest, ASignReferringBackToALeftOutObjectIsRefusedAsDamaged)
{
    const QString good = SavePictureSign(WritePicture(dir.filePath("element.png")));
    const QString bad = dir.filePath("back.sgn");
    {
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(SignReferringBackToAnOleObject());
    }

    // File > Open
    messages.Clear();
    // A refused open leaves an empty sign with no path, not the one saved just before.
    EXPECT_FALSE(OpenThroughMenu(bad));
    EXPECT_EQ(messages.LastText(),
              "The sign \"back.sgn\" is damaged or is not a sign, and cannot be opened.");
    EXPECT_EQ(TheElementList().GetCount(), 0);
    EXPECT_TRUE(frame->Document().GetPathName().isEmpty());

    // The preview of the open box, as the user selects one file and then the other.
    FrameHooks().chooseFile = nullptr; // the program's own box
    messages.Clear();
    bool goodShown = false, badCleared = false;
    CAnswer<CSignSelect> choose([&](CSignSelect* box) {
        // Points the box at the folder that holds both signs.
        box->setDirectory(dir.path());
        auto* list = box->findChild<QListView*>(QStringLiteral("listView"));
        auto* model = box->findChild<QFileSystemModel*>();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(model, nullptr);
        // A click on the file's row in the list, as the user selects it.
        const auto click = [&](const QString& path) {
            QModelIndex row;
            ASSERT_TRUE(QTest::qWaitFor([&] {
                row = model->index(path);
                return row.isValid() && !list->visualRect(row).isEmpty();
            }));
            list->scrollTo(row);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualRect(row).center());
        };
        click(good);
        // The preview may be made after the click, so it is waited for.
        goodShown = QTest::qWaitFor([&] { return !box->Preview()->FilePicture().isNull(); });
        click(bad);
        badCleared = QTest::qWaitFor([&] { return box->Preview()->FilePicture().isNull(); });
        // Rejecting ends File > Open without opening anything, so the document keeps no path.
        box->reject();
    });
    frame->ExecuteCommand(ID_FILE_OPEN);
    ASSERT_TRUE(choose.Answered());
    EXPECT_TRUE(goodShown);
    EXPECT_TRUE(badCleared);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    EXPECT_TRUE(frame->Document().GetPathName().isEmpty());
}

TEST_F(ReadingTest, SaveAsBoxAsksBeforeWritingOverASign)
{
    const QString sign = SavePictureSign(WritePicture(dir.filePath("element.png")));
    const QString other = dir.filePath("other.sgn");
    {
        // Bytes that are not a sign, to show whether Save As wrote over them.
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("someone's sign");
    }
    FrameHooks().chooseFile = nullptr; // the program's own box
    // With no current path, Save As has no name of its own to use.
    frame->Document().SetPathName(QString());

    struct Case
    {
        int answer;
        bool written;
    };
    // The queued answer replies to the question about writing over other.sgn: No keeps the box
    // open and nothing is written, Yes writes the sign.
    for (const Case& c : {Case{IDNO, false}, Case{IDYES, true}}) {
        SCOPED_TRACE(c.answer);
        messages.Clear();
        messages.QueueAnswer(c.answer);
        bool stayed = false;
        CAnswer<CSignSelect> choose([&](CSignSelect* box) {
            EXPECT_EQ(box->windowTitle(), "Save As");
            ChooseFile(box, other);
            // If the question is answered No, the box is still shown after accept; the callback
            // then rejects it, so SaveSignAs returns FALSE.
            QMetaObject::invokeMethod(box, "accept");
            stayed = box->isVisible();
            if (stayed)
                box->reject();
        });
        EXPECT_EQ(frame->SaveSignAs(), c.written ? TRUE : FALSE);
        EXPECT_TRUE(choose.Answered());
        ASSERT_EQ(messages.Count(), 1);
        EXPECT_TRUE(messages.LastText().contains("other.sgn")) << messages.LastText().toStdString();
        EXPECT_EQ(stayed, !c.written);
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll() == "someone's sign", !c.written);
    }
    // Set by the Yes case, which saved the sign under the other name.
    EXPECT_EQ(frame->Document().GetPathName(), other);
    (void)sign;
}

} // namespace
