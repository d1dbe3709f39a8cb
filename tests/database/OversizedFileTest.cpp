// A sign or a side file far larger than any a person makes (a sparse file, a
// damaged disk, something unpacked from a package) is refused before a byte
// of it is read, and the user is told its size and the most such a file may
// be: File > Open and the command line in the designer, a click in the print
// front end's list and its File > Open, and the side files the designer reads
// when it starts. The files stay as they were, the side files are not
// written over at exit, and the program goes on: a sign of ordinary size
// opens after it. The large files are sparse: they take no room on the disk.
#include "AppContext.h"
#include "BrowseInfoPane.h"
#include "BrowseView.h"
#include "Box.h"
#include "ElementList.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "Messages.h"
#include "Paper.h"
#include "PrintFrame.h"
#include "ResourceIds.h"
#include "SignApp.h"
#include "SignData.h"
#include "SignFolderSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

constexpr qint64 kMiB = 1 << 20;

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Each file of the folder with its size and the time it was last written:
// what a refused file must keep. The large files are never read for it.
QMap<QString, QString> Listing(const QString& folder)
{
    QMap<QString, QString> files;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        files.insert(info.fileName(), QStringLiteral("%1 bytes, %2")
                                          .arg(info.size())
                                          .arg(info.lastModified().toMSecsSinceEpoch()));
    }
    return files;
}

// Makes the file that long without writing its bytes (a hole).
void Lengthen(const QString& path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(size));
}

class OversizedFileTest : public ::testing::Test
{
protected:
    OversizedFileTest()
    {
        EnsureWidgetApp();
        WriteA4StockLibrary(home);
        // A sign the designer wrote, a byte longer than a sign may be: its
        // beginning is a sign, and only its size refuses it.
        big = signs.filePath("big.sgn");
        small = signs.filePath("small.sgn");
        const bool saved = SaveThroughDesigner([this](CSignData& document) {
            auto* box = static_cast<CBox*>(TheElementList().CreateElement("CBox"));
            box->SetBounds(nullptr, CRect(100, 100, 600, 400));
            box->m_name = "Frame";
            EXPECT_TRUE(document.OnSaveDocument(small));
            EXPECT_TRUE(document.OnSaveDocument(big));
        });
        EXPECT_TRUE(saved);
        Lengthen(big, 256 * kMiB + 1);
    }

    // The reason the designer and the front end give for the large sign.
    const QString kBigSignWhy = QStringLiteral(
        "it is 268435457 bytes, more than the 256 MB (268435456 bytes) a sign may be");

    CTestHome home;
    CMessageResponder messages;
    QTemporaryDir signs;
    QString big;
    QString small;
};

// The designer refuses the sign when it starts with it and on File > Open,
// the second time too, and opens an ordinary sign after it.
TEST_F(OversizedFileTest, DesignerTellsTheSizeOfASignTooLargeToOpen)
{
    const auto before = Listing(signs.path());
    const QString told =
        QStringLiteral("Unable to open file %1: %2.").arg(Native(big), kBigSignWhy);
    CAppContext context;
    CSignApp app;
    app.frameTemplate = CSignApp::DesignerFrameTemplate();
    ASSERT_TRUE(app.InitInstance({"tabrel", big}));
    auto* frame = qobject_cast<CMainFrame*>(app.GetMainWindow());
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.LastText(), told);
    EXPECT_TRUE(frame->Document().GetPathName().isEmpty());

    QString chosen;
    FrameHooks().chooseFile = [&chosen](QWidget*, const CFileChoice&) { return chosen; };
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        chosen = big;
        messages.Clear();
        frame->UpdateActionsNow();
        ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_OPEN));
        ASSERT_EQ(messages.Count(), 1);
        EXPECT_EQ(messages.LastText(), told);
        EXPECT_TRUE(frame->Document().GetPathName().isEmpty());
        EXPECT_EQ(TheElementList().GetCount(), 0);
    }

    chosen = small;
    messages.Clear();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_OPEN));
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    EXPECT_EQ(frame->Document().GetPathName(), small);
    EXPECT_EQ(TheElementList().GetCount(), 1);
    FrameHooks().chooseFile = nullptr;
    frame->Document().SetModifiedFlag(false);
    app.ExitInstance();
    EXPECT_EQ(Listing(signs.path()), before);
}

// A click on the sign in the front end's list says why in the status bar,
// without a box, and leaves nothing to print; so does its File > Open. The
// ordinary sign beside it is shown after it.
TEST_F(OversizedFileTest, PrintFrontEndTellsTheSizeOfASignTooLargeToShow)
{
    const auto before = Listing(signs.path());
    const QString told = QStringLiteral("big.sgn cannot be opened: %1.").arg(kBigSignWhy);
    CAppContext context;
    CSignApp app(CSignApp::Program::PrintFrontEnd);
    CPrintFrame* frame = StartPrintFrontEnd(app, signs.path());
    ASSERT_NE(frame, nullptr);
    QPushButton* print = frame->View()->InfoPane()->PrintButton();

    const auto expectRefused = [&] {
        EXPECT_EQ(frame->statusBar()->currentMessage(), told);
        EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
        EXPECT_TRUE(frame->Document().GetPathName().isEmpty());
        EXPECT_FALSE(print->isEnabled());
    };
    messages.Clear();
    ASSERT_TRUE(ClickSignInList(frame, "small.sgn"));
    EXPECT_TRUE(print->isEnabled());
    ASSERT_TRUE(ClickSignInList(frame, "big.sgn"));
    expectRefused();

    ASSERT_TRUE(ClickSignInList(frame, "small.sgn"));
    EXPECT_EQ(frame->Document().GetPathName(), small);
    EXPECT_TRUE(print->isEnabled());
    EXPECT_EQ(TheElementList().GetCount(), 1);

    QString chosen = big;
    FrameHooks().chooseFile = [&chosen](QWidget*, const CFileChoice&) { return chosen; };
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_OPEN));
    expectRefused();
    FrameHooks().chooseFile = nullptr;
    app.ExitInstance();
    EXPECT_EQ(Listing(signs.path()), before);
}

// Every side file the designer reads at start-up, and the branding file,
// a byte over what such a file may be: each is named once with its size,
// the designer starts without it, and at exit none is written over. The
// second start finds them as they were and says so again.
TEST_F(OversizedFileTest, SideFilesTooLargeAreNamedWithTheirSizeAndKept)
{
    const QString kSideWhy = QStringLiteral(
        "it is 16777217 bytes, more than the 16 MB (16777216 bytes) such a file may be");
    const struct
    {
        QString path;
        qint64 size;
        QString why;
    } cases[] = {
        {CSignApp::GetProgramFileName(".sns"), 16 * kMiB + 1, kSideWhy},
        {CSignApp::GetProgramFileName(".mss"), 16 * kMiB + 1, kSideWhy},
        {CSignApp::GetProgramFileName(".flf"), 16 * kMiB + 1, kSideWhy},
        {CSignApp::GetProgramFileName(".vlf"), 16 * kMiB + 1, kSideWhy},
        {CSignApp::GetProgramFileName(".cbs"), 16 * kMiB + 1, kSideWhy},
        {CSignApp::GetProgramFileName(".pff"), 16 * kMiB + 1, kSideWhy},
        {CSignApp::GetProgramFileName(".plf"), 16 * kMiB + 1, kSideWhy},
        {CPaper::UserLibraryPath(), 16 * kMiB + 1, kSideWhy},
        {home.FilePath("OEM.zel"), kMiB + 1,
         "it is 1048577 bytes, more than the 1 MB (1048576 bytes) a branding file may be"},
    };
    for (const auto& c : cases) {
        QFile(c.path).open(QIODevice::WriteOnly);
        Lengthen(c.path, c.size);
    }
    const auto before = Listing(home.Path());

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        messages.Clear();
        CAppContext context;
        CSignApp app;
        app.frameTemplate = CSignApp::DesignerFrameTemplate();
        ASSERT_TRUE(app.InitInstance({"tabrel"}));
        ASSERT_NE(qobject_cast<CMainFrame*>(app.GetMainWindow()), nullptr);
        QStringList texts;
        for (const auto& m : messages.Messages())
            texts << m.text;
        const QString all = texts.join(u'\n');
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path.toStdString());
            const QString name = QFileInfo(c.path).fileName();
            EXPECT_EQ(all.count(name), 1) << all.toStdString();
            const qsizetype at = all.indexOf(name);
            const qsizetype end = all.indexOf(u'\n', at);
            EXPECT_TRUE(all.mid(at, end < 0 ? -1 : end - at).contains(c.why))
                << all.toStdString();
        }
        app.ExitInstance();
        EXPECT_EQ(Listing(home.Path()), before);
    }
}

} // namespace
