// A sign from someone else may name a data file that is no regular file, or
// be none itself: a device, a FIFO, or a link to either. Opened with File >
// Open in the designer or a click in the print front end's list, each is
// refused at once with the file named, and nothing is read from it (a FIFO
// would hold the program in open() for ever, a device would be read until
// memory runs out: the tests finishing is the proof). So is a file of the
// kernel's own file system: /proc/self/pagemap says it is a regular file of
// size 0, and reads without end. A sign whose data file
// is refused opens without its link; nothing in either folder changes.
#include "AppContext.h"
#include "BrowseView.h"
#include "DatabaseLink.h"
#include "ElementList.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "Messages.h"
#include "PaneParts.h"
#include "Paper.h"
#include "PrintFrame.h"
#include "ResourceIds.h"
#include "SignApp.h"
#include "SignData.h"
#include "SignFolderSupport.h"
#include "TestSupport.h"
#include "Text.h"

#include <QAbstractItemModel>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

const QString kZero = QStringLiteral("/dev/zero");
// Regular and empty by what stat says, yet read without end.
const QString kPagemap = QStringLiteral("/proc/self/pagemap");
const QString kNotRegular = QStringLiteral("it is not a regular file");
const QString kKernelFile = QStringLiteral("it is a file of the kernel's own file system (proc)");

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// What a folder holds, looked at without reading anything but regular
// files: each entry's kind, a link's target and a regular file's digest.
QMap<QString, QString> Entries(const QString& folder)
{
    QMap<QString, QString> entries;
    const QFileInfoList infos = QDir(folder).entryInfoList(QDir::AllEntries | QDir::System |
                                                           QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : infos) {
        QString what;
        struct stat st;
        if (info.isSymLink()) {
            what = QStringLiteral("link to ") + info.symLinkTarget();
        } else if (::lstat(QFile::encodeName(info.filePath()).constData(), &st) == 0 &&
                   S_ISFIFO(st.st_mode)) {
            what = QStringLiteral("fifo");
        } else if (info.isFile()) {
            QFile file(info.filePath());
            file.open(QIODevice::ReadOnly);
            what = QString::fromLatin1(
                QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
        } else {
            what = QStringLiteral("other");
        }
        entries.insert(info.fileName(), what);
    }
    return entries;
}

class NonRegularFileTest : public ::testing::Test
{
protected:
    NonRegularFileTest()
    {
        EnsureWidgetApp();
        RegisterPanes();
        WriteA4StockLibrary(home);
        csv = data.filePath("stock.csv");
        QFile text(csv);
        text.open(QIODevice::WriteOnly);
        text.write("Name\r\nApples\r\nPears\r\n");
        text.close();
        // The data files a sign may name.
        const QString pipe = data.filePath("pipe.csv");
        MakeFifo(pipe);
        MakeLink(kZero, data.filePath("zero-link.csv"));
        MakeLink(pipe, data.filePath("pipe-link.csv"));
        MakeLink(kPagemap, data.filePath("pagemap-link.csv"));
        targets = {kZero, pipe, data.filePath("zero-link.csv"), data.filePath("pipe-link.csv"),
                   data.filePath("pagemap-link.csv")};
        reasons = {kNotRegular, kNotRegular, kNotRegular, kNotRegular, kKernelFile};
        // Sign files that are none, beside the signs.
        MakeFifo(signs.filePath("pipe.sgn"));
        MakeLink(kZero, signs.filePath("zero.sgn"));
        MakeLink(signs.filePath("pipe.sgn"), signs.filePath("pipe-link.sgn"));
        MakeLink(kPagemap, signs.filePath("pagemap.sgn"));
    }
    ~NonRegularFileTest() override { FrameHooks().chooseFile = nullptr; }

    static void MakeFifo(const QString& path)
    {
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    static void MakeLink(const QString& target, const QString& link)
    {
        ASSERT_TRUE(QFile::link(target, link));
    }

    QString LinkedSign(int i) const
    {
        return signs.filePath(QStringLiteral("linked-%1.sgn").arg(i));
    }

    // One sign for each data file, written by the designer's own writer: a
    // label and a link to the text file, whose name is then the data file.
    void SaveSigns(CSignData& document)
    {
        for (int i = 0; i < targets.size(); ++i) {
            document.DeleteContents();
            ThePaper().SelectStock("A4");
            auto* text = static_cast<CText*>(TheElementList().CreateElement("CText"));
            text->BeginCreate(nullptr, 20, 20);
            text->m_name = "Label";
            text->SetTextFromLines("Fresh today");
            CDatabaseLink& link = TheDatabaseLink();
            link.SetDatabaseType(kDatabaseTypeText);
            link.m_textHeader = TRUE;
            ASSERT_TRUE(link.Connect(csv, TRUE)) << messages.LastText().toStdString();
            link.m_linkKind = 0;
            link.m_dataSource = targets[i];
            ASSERT_TRUE(document.OnSaveDocument(LinkedSign(i)));
            document.DeleteContents();
            document.SetPathName(QString());
        }
        ASSERT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    }

    // A linked sign opened: the question whether to go on without the link
    // (answered Yes) comes last, after what named the data file and why
    // (in the front end, whose list only looks at a sign, in the status
    // bar).
    void ExpectOpenedWithoutLink(const QString& target, const QString& why,
                                 const QString& statusBar = QString())
    {
        QStringList texts;
        for (const auto& m : messages.Messages())
            texts << m.text;
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.takeLast(),
                  FormatStringId(IDS_CANNOT_RECREATE_DATA_LINK, {ElideMiddle(target)}));
        const QString told = statusBar.isNull() ? texts.join(u'\n') : statusBar;
        EXPECT_TRUE(told.contains(Native(target))) << told.toStdString();
        EXPECT_TRUE(told.contains(why)) << told.toStdString();
        if (!statusBar.isNull()) {
            EXPECT_TRUE(texts.isEmpty()) << texts.join(u'\n').toStdString();
        }
        EXPECT_FALSE(TheDatabaseLink().IsConnected());
        EXPECT_EQ(TheElementList().GetCount(), 1);
    }

    CTestHome home;
    CMessageResponder messages;
    QTemporaryDir signs;
    QTemporaryDir data;
    QString csv;
    QStringList targets;
    QStringList reasons; // why each target is refused
};

TEST_F(NonRegularFileTest, DesignerRefusesThemOnOpen)
{
    CAppContext context;
    CSignApp app;
    app.frameTemplate = CSignApp::DesignerFrameTemplate();
    ASSERT_TRUE(app.InitInstance({"tabrel"}));
    auto* frame = qobject_cast<CMainFrame*>(app.GetMainWindow());
    ASSERT_NE(frame, nullptr);
    SaveSigns(frame->Document());
    const auto signsBefore = Entries(signs.path());
    const auto dataBefore = Entries(data.path());

    messages.SetDefaultAnswer(IDYES);
    QString chosen;
    FrameHooks().chooseFile = [&chosen](QWidget*, const CFileChoice&) { return chosen; };
    const auto open = [&](const QString& path) {
        frame->Document().SetModifiedFlag(false);
        chosen = path;
        messages.Clear();
        frame->UpdateActionsNow();
        ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_OPEN));
    };
    for (int i = 0; i < targets.size(); ++i) {
        SCOPED_TRACE(targets[i].toStdString());
        open(LinkedSign(i));
        EXPECT_EQ(frame->Document().GetPathName(), LinkedSign(i));
        ExpectOpenedWithoutLink(targets[i], reasons[i]);
    }
    const struct
    {
        QString sign;
        QString why;
    } refused[] = {
        {kZero, kNotRegular},
        {signs.filePath("pipe.sgn"), kNotRegular},
        {signs.filePath("zero.sgn"), kNotRegular},
        {signs.filePath("pipe-link.sgn"), kNotRegular},
        {signs.filePath("pagemap.sgn"), kKernelFile},
        {kPagemap, kKernelFile},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.sign.toStdString());
        open(c.sign);
        EXPECT_TRUE(frame->Document().GetPathName().isEmpty());
        ASSERT_EQ(messages.Count(), 1);
        EXPECT_EQ(messages.LastText(),
                  QStringLiteral("Unable to open file %1: %2.").arg(Native(c.sign), c.why));
    }
    frame->Document().SetModifiedFlag(false);
    app.ExitInstance();
    EXPECT_EQ(Entries(signs.path()), signsBefore);
    EXPECT_EQ(Entries(data.path()), dataBefore);
}

TEST_F(NonRegularFileTest, PrintFrontEndRefusesThemInItsPreview)
{
    ASSERT_TRUE(SaveThroughDesigner([this](CSignData& doc) { SaveSigns(doc); }));
    const auto signsBefore = Entries(signs.path());
    const auto dataBefore = Entries(data.path());

    CAppContext context;
    CSignApp app(CSignApp::Program::PrintFrontEnd);
    CPrintFrame* frame = StartPrintFrontEnd(app, signs.path());
    ASSERT_NE(frame, nullptr);
    messages.SetDefaultAnswer(IDYES);
    // A click on the sign's row in the list; false when the list has none.
    const auto click = [&](const QString& path) {
        messages.Clear();
        return ClickSignInList(frame, QFileInfo(path).fileName());
    };
    for (int i = 0; i < targets.size(); ++i) {
        SCOPED_TRACE(targets[i].toStdString());
        ASSERT_TRUE(click(LinkedSign(i)));
        EXPECT_EQ(frame->Document().GetPathName(), LinkedSign(i));
        ExpectOpenedWithoutLink(targets[i], reasons[i], frame->statusBar()->currentMessage());
    }

    // Links are listed and refused when clicked; the list shows no FIFO or
    // device, and one chosen with File > Open is refused with the reason.
    const struct
    {
        QString sign;
        bool listed;
        QString why;
    } cases[] = {
        {signs.filePath("zero.sgn"), true, kNotRegular},
        {signs.filePath("pipe-link.sgn"), true, kNotRegular},
        {signs.filePath("pagemap.sgn"), true, kKernelFile},
        {signs.filePath("pipe.sgn"), false, kNotRegular},
        {kZero, false, kNotRegular},
        {kPagemap, false, kKernelFile},
    };
    QString chosen;
    FrameHooks().chooseFile = [&chosen](QWidget*, const CFileChoice&) { return chosen; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sign.toStdString());
        if (c.listed) {
            ASSERT_TRUE(click(c.sign));
            EXPECT_EQ(frame->statusBar()->currentMessage(),
                      QStringLiteral("%1 cannot be opened: %2.")
                          .arg(QFileInfo(c.sign).fileName(), c.why));
            EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
        } else {
            ASSERT_FALSE(click(c.sign));
            chosen = c.sign;
            ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_OPEN));
            ASSERT_EQ(messages.Count(), 1);
            EXPECT_EQ(messages.LastText(),
                      QStringLiteral("Unable to open file %1: %2.").arg(Native(c.sign), c.why));
        }
        EXPECT_TRUE(frame->Document().GetPathName().isEmpty());
    }
    app.ExitInstance();
    EXPECT_EQ(Entries(signs.path()), signsBefore);
    EXPECT_EQ(Entries(data.path()), dataBefore);
}

} // namespace
