// A sign and each side file written through the archive, holding only text
// of the Windows-1252 byte set, are written byte for byte as the program
// always wrote them: the files under data/byteset/ were written by the
// program's own writers, and the writers must go on producing them exactly.
#include "MainFrame.h"

#include "AppContext.h"
#include "BarcodeStyle.h"
#include "Commands.h"
#include "DatabaseLink.h"
#include "ElementList.h"
#include "FilterList.h"
#include "Image.h"
#include "MessageBox.h"
#include "PriceField.h"
#include "PriceFormatList.h"
#include "ScriptStore.h"
#include "SequenceStore.h"
#include "ShellParts.h"
#include "SignData.h"
#include "TestSupport.h"
#include "Text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Text of the byte set beyond ASCII: accents, the euro sign, typographic
// quotes and dashes.
const QString kByteText =
    QStringLiteral(u"Cr\u00E8me br\u00FBl\u00E9e \u2013 5 \u20AC \u201EStra\u00DFe\u201C");

// Reads the whole file, or gives an empty array when the file cannot be opened, so a missing file
// and an empty one look the same to the caller.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder comes from the TABREL_SOURCE_DIR macro joined to the literal at compile time, so the
// expected bytes are read from the source tree wherever the test runs.
QByteArray Fixture(const char* name)
{
    return Bytes(QStringLiteral(TABREL_SOURCE_DIR "/tests/shell/data/byteset/") +
                 QLatin1String(name));
}

// Builds one price format with the euro sign as primary symbol, a comma decimal separator, a point
// thousands separator and the symbol after the amount. The same format is given to the sign's
// price field and added to the format library, so its name is written into both the sign and the
// library file.
CPriceFormat Format(const QString& name)
{
    CPriceFormat f;
    f.m_name = name;
    f.m_partText[CPriceFormat::PART_PRIMARY_SYMBOL] = QStringLiteral(u"\u20AC");
    f.m_partText[CPriceFormat::PART_DECIMAL_SEPARATOR] = QStringLiteral(",");
    f.m_partText[CPriceFormat::PART_SECONDARY_SYMBOL] = QStringLiteral("ct");
    f.m_thousandsSeparator = QStringLiteral(".");
    f.m_symbolAfterAmount = TRUE;
    return f;
}

// Members are built before the constructor body runs and destroyed after the destructor body, so
// the home folder, context and message responder exist for the frame's whole life.
class ByteSetFilesTest : public ::testing::Test
{
protected:
    ByteSetFilesTest()
    {
        // A widget application must exist before the main frame or any dialog is created.
        EnsureWidgetApp();
        RegisterAllClasses();
        FrameHooks() = CFrameHooks();
        // Save As takes its path from the member chosen, read each time the hook runs, so a test
        // sets chosen before it issues the command.
        FrameHooks().chooseFile = [this](QWidget*, const CFileChoice&) { return chosen; };
        frame = std::make_unique<CMainFrame>();
        // Refreshes the action states at once instead of waiting for the event loop.
        frame->UpdateActionsNow();
    }
    ~ByteSetFilesTest() override
    {
        // The frame is destroyed with its sign marked unchanged, so no unsaved changes are pending
        // when it goes.
        frame->Document().SetModifiedFlag(false);
        frame.reset();
        // Restores default hooks after the frame is gone, so no hook keeps the lambda that
        // captured this fixture.
        FrameHooks() = CFrameHooks();
    }

    CTestHome home;
    CAppContext context;
    CMessageResponder messages;
    // Temporary folder that receives the sign; the side files go to the home folder instead.
    QTemporaryDir dir;
    QString chosen;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(ByteSetFilesTest, SignsAndSideFilesOfTheByteSetAreWrittenAsBefore)
{
    // The sign: texts, names, a sample text, a price format's name and a
    // picture's path, saved with File > Save As.
    CSignData& sign = frame->Document();
    sign.m_title = QStringLiteral(u"D\u00E9j\u00E0 vu");
    sign.m_author = QStringLiteral(u"J\u00FCrgen M\u00FCller");
    sign.m_description = kByteText;
    auto* text = dynamic_cast<CText*>(TheElementList().CreateElement(QStringLiteral("CText")));
    ASSERT_NE(text, nullptr);
    text->m_name = QStringLiteral(u"Pr\u00E9nom");
    text->SetBounds(nullptr, CRect(100, 100, 900, 300));
    text->SetSampleData(nullptr, kByteText);
    auto* price =
        dynamic_cast<CPriceField*>(TheElementList().CreateElement(QStringLiteral("CPriceField")));
    ASSERT_NE(price, nullptr);
    price->m_name = QStringLiteral(u"Pr\u00EDs");
    price->SetBounds(nullptr, CRect(100, 400, 900, 800));
    const CPriceFormat format = Format(QStringLiteral(u"Caf\u00E9 \u20AC"));
    price->SetFormat(nullptr, &format);
    auto* picture = dynamic_cast<CImage*>(TheElementList().CreateElement(QStringLiteral("CImage")));
    ASSERT_NE(picture, nullptr);
    picture->m_name = QStringLiteral(u"Bild \u00C4");
    picture->m_filePath = QStringLiteral(u"/srv/Caf\u00E9/cr\u00E8me.png");
    picture->SetBounds(nullptr, CRect(1000, 100, 1400, 500));

    // The chooseFile hook hands this path to Save As, so no dialog opens.
    chosen = dir.filePath(QStringLiteral("byteset.sgn"));
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_SAVE_AS));
    // Compares every byte, so any change in encoding, field order or number formatting fails here.
    EXPECT_EQ(Bytes(chosen), Fixture("byteset.sgn"));

    // The side files, each through its own store as at exit.
    CPriceFormatList& formats = ThePriceFormatList();
    // Each store is loaded before it is changed and saved: the same load, change, save order is
    // used for all six side files below.
    formats.LoadLibrary();
    formats.AddFormat(format);
    formats.AddFormat(Format(QStringLiteral(u"\u00A3 Sterling \u2022")));
    ASSERT_TRUE(formats.SaveLibrary());

    CBarcodeStyleList& styles = TheBarcodeStyleList();
    CBarcodeStyle style;
    style.name = QStringLiteral(u"Cr\u00E8me");
    style.description = kByteText;
    style.family = 1;
    // Floating values take part in the byte comparison, so the way they are formatted is fixed by
    // the fixture.
    style.xDimension = 3.3f;
    style.ratio = 25;
    style.printGain = 0.5f;
    style.userDefined = TRUE;
    // Add returns null when the style is not taken, which would leave the file without it.
    ASSERT_NE(styles.Add(style), nullptr);
    ASSERT_TRUE(styles.Save());

    LoadScriptStore();
    // The script text carries its own CRLF line end, and it is written as given.
    TheScriptStore().SetScriptText(QStringLiteral(u"Pr\u00E9fixe"), QStringLiteral(u"Result = \"") +
                                                                        kByteText +
                                                                        QStringLiteral("\"\r\n"));
    ASSERT_TRUE(SaveScriptStore());
    LoadSequenceStore();
    TheSequenceStore().SetValue(QStringLiteral(u"N\u00B0 \u00C9tiquette"), QStringLiteral("0042"));
    ASSERT_TRUE(SaveSequenceStore());
    LoadFilterFile();
    TheFilterList().Set(QStringLiteral(u"Caf\u00E9"),
                        QStringLiteral(u"SELECT * FROM [Goods] WHERE [Name] = 'Cr\u00E8me'"));
    ASSERT_TRUE(SaveFilterFile());
    LoadViewFile();
    TheCustomViewList().Set(QStringLiteral(u"S\u00FC\u00DF"),
                            QStringLiteral(u"SELECT [Name], [Pr\u00EDs] FROM [Goods]"));
    ASSERT_TRUE(SaveViewFile());

    // The side files are written to the home folder, not to the temporary folder of the sign.
    const QDir program(home.Path());
    for (const char* name :
         {"Tabrel.pff", "Tabrel.cbs", "Tabrel.mss", "Tabrel.sns", "Tabrel.flf", "Tabrel.vlf"}) {
        const QByteArray written = Bytes(program.filePath(QLatin1String(name)));
        // Checked apart from the comparison: Bytes and Fixture both give an empty array for a
        // missing file, so a file that was never written and a missing fixture would still compare
        // equal.
        EXPECT_FALSE(written.isEmpty()) << name;
        EXPECT_EQ(written, Fixture(name)) << name;
    }
    // No message box may appear anywhere in the run; on failure the last message text is printed.
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
}

} // namespace
