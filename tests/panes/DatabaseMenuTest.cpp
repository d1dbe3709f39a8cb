// The Database menu of the designer's real main frame: Connect, Change
// Database and Disconnect through the connection wizard (a cancelled wizard
// leaves the link and the elements' links to its fields as they were), the
// Data Entry Order dialog, whose order reaches the data-entry pane, and the
// Data Tree.
#include "AppContext.h"
#include "ConnectionWizard.h"
#include "DataCtrl.h"
#include "DataEntryOrderDlg.h"
#include "ListCtrlEx.h"
#include "PictureButton.h"
#include "DataSourceMap.h"
#include "DataTreeDlg.h"
#include "DataView.h"
#include "DatabaseLink.h"
#include "DialogAnswer.h"
#include "ElementList.h"
#include "LabelStock.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "NodeIcons.h"
#include "OptionList.h"
#include "PaneParts.h"
#include "Paper.h"
#include "PdfSupport.h"
#include "PrintBatchDlg.h"
#include "PrintCommands.h"
#include "ui/ProgressDlg.h"
#include "Printer.h"
#include "RecordNavigator.h"
#include "SignApp.h"
#include "SignData.h"
#include "TestSupport.h"
#include "Text.h"
#include "VariableList.h"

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
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Drives the designer's real main frame from a fixture that owns the application, a temporary home
// folder holding the test's data files, and a message responder that counts message boxes and
// answers them from a queue. Each test calls Start first; Text, Enabled and RunWizard all use the
// frame it sets. Commands are triggered through the frame's actions. Any modal dialog they open is
// handed to a CAnswer callback, which clicks through it; the test then checks Answered() to know
// the callback ran. Results are read back from the database link, the elements' data sources and
// entry indexes, SCHEMA.INI in the home folder, the data-entry pane's rows and a printed PDF.
template <class W> W* Control(QWidget* parent, const QString& name)
{
    // A null parent gives null instead of a crash, so a dialog that failed to appear ends in a
    // failed ASSERT_NE rather than a fault.
    return parent ? parent->findChild<W*>(name) : nullptr;
}
template <class W> W* Control(QWidget* parent, int id)
{
    // Dialog controls are named "id" plus their number, so id 1098 is found as "id1098", the same
    // name the wizard lookups below spell out.
    return Control<W>(parent, QStringLiteral("id%1").arg(id));
}

class DatabaseMenuTest : public ::testing::Test
{
protected:
    // The CSV files are written before any test starts the frame, so the file box hook can hand
    // out their paths. The files prices and again share the Name,Code,Price header, while other
    // has only Title and Amount. A change from one to the other therefore breaks the Name field's
    // links.
    DatabaseMenuTest()
    {
        EnsureWidgetApp();
        RegisterPanes();
        prices = WriteCsv("prices.csv", "Name,Code,Price\r\nWidget,TAB1,2.50\r\nGadget,TAB2,7\r\n");
        again = WriteCsv("again.csv", "Name,Code,Price\r\nSprocket,TAB9,1.25\r\n");
        other = WriteCsv("other.csv", "Title,Amount\r\nBolt,3\r\n");
    }
    // The file hook is cleared so its lambda, which holds a path, does not outlive the test. The
    // frame stays null when Start failed, hence the check. ExitInstance runs in the destructor
    // body, before the members are destroyed; home is declared first, so it is destroyed last.
    ~DatabaseMenuTest() override
    {
        FrameHooks().chooseFile = nullptr;
        if (frame)
            frame->Document().SetModifiedFlag(false);
        app.ExitInstance();
    }
    // The bytes are written as given, with no encoding step, so bytes outside ASCII such as 0xE8
    // reach the file unchanged. A failed open is only an EXPECT failure, and the path is still
    // returned.
    QString WriteCsv(const QString& name, const QByteArray& bytes)
    {
        const QString path = home.FilePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // The designer frame template must be set before InitInstance. frame stays null if
    // initialisation fails or the main window is not a CMainFrame. The frame is shown at a fixed
    // size so that child widgets have real geometry for the QTest mouse clicks made later.
    bool Start()
    {
        app.frameTemplate = CSignApp::DesignerFrameTemplate();
        if (app.InitInstance({"tabrel"}))
            frame = qobject_cast<CMainFrame*>(app.GetMainWindow());
        if (!frame)
            return false;
        frame->resize(1200, 860);
        frame->show();
        return true;
    }
    // Each new one-line text is placed 40 units below the previous one, according to how many
    // elements the list holds. The data source map is rebuilt after SetDataSource, so dependent
    // counts, the data tree and the data-entry order see the new link at once. index becomes the
    // element's data-entry index.
    CText* Text(const QString& name, int kind, const QString& source, int index = 0)
    {
        auto* text = static_cast<CText*>(TheElementList().CreateElement("CText"));
        text->BeginCreate(nullptr, 20, 20 + 40 * TheElementList().GetCount());
        text->m_name = name;
        text->m_prompt = name;
        text->m_maxLines = 1;
        text->m_dataEntryIndex = index;
        text->SetDataSource(kind, source);
        TheDataSourceMap().Rebuild();
        return text;
    }
    // The actions are updated first so the answer reflects the model as the test has just changed
    // it, not as it was at the last idle update.
    bool Enabled(int id)
    {
        frame->UpdateActionsNow();
        return frame->Action(id)->isEnabled();
    }

    // In the wizard: a text file, the one the file box chooses, up to the
    // text page; false (and the wizard closed) when the page is not reached.
    static bool ToTextPage(CConnectionWizard* wizard)
    {
        const auto on = [wizard](const char* name) {
            return wizard->currentPage()->findChild<QWidget*>(QString::fromLatin1(name));
        };
        // List id1089 picks the database type. Browse then calls the chooseFile hook, which
        // returns the path the caller set.
        qobject_cast<QListWidget*>(on("id1089"))->setCurrentRow(kDatabaseTypeText);
        QTest::mouseClick(wizard->button(QWizard::NextButton), Qt::LeftButton);
        QTest::mouseClick(qobject_cast<QPushButton*>(on("idBrowse")), Qt::LeftButton);
        QTest::mouseClick(wizard->button(QWizard::NextButton), Qt::LeftButton);
        if (wizard->currentId() == CConnectionWizard::kTextPage)
            return true;
        wizard->reject();
        return false;
    }

    // Runs the command from the menu; the wizard it opens links the file
    // (finish) or is cancelled on its text page.
    void RunWizard(int command, const QString& file, bool finish)
    {
        // Set before the command runs, because the wizard's Browse button asks this hook for the
        // file.
        FrameHooks().chooseFile = [file](QWidget*, const CFileChoice&) { return file; };
        CAnswer<CConnectionWizard> answer([finish](CConnectionWizard* wizard) {
            if (!ToTextPage(wizard))
                return;
            const auto next = [wizard](QWizard::WizardButton which) {
                QTest::mouseClick(wizard->button(which), Qt::LeftButton);
            };
            const auto on = [wizard](const char* name) {
                return wizard->currentPage()->findChild<QWidget*>(QString::fromLatin1(name));
            };
            if (!finish) {
                next(QWizard::CancelButton);
                return;
            }
            // Checkbox id1098 makes the first row the field names, so Name, Code and Price become
            // fields rather than a record.
            qobject_cast<QCheckBox*>(on("id1098"))->setChecked(true);
            next(QWizard::NextButton);
            next(QWizard::FinishButton);
            // If Finish left the wizard open, it is rejected so that the modal command returns and
            // the test can go on.
            if (wizard->isVisible())
                wizard->reject();
        });
        // An ASSERT inside this helper returns from the helper only; the calling test goes on, and
        // Answered() is then not checked.
        ASSERT_TRUE(Enabled(command));
        frame->Action(command)->trigger();
        EXPECT_TRUE(answer.Answered());
    }

    // home holds every file the tests write, including SCHEMA.INI and the printed PDF.
    CTestHome home;
    // Message boxes raised by the app are counted here and answered from the queue or the default
    // answer.
    CMessageResponder messages;
    CAppContext context;
    CSignApp app;
    CMainFrame* frame = nullptr;
    // Paths of the three CSV files the constructor writes.
    QString prices, again, other;
};

TEST_F(DatabaseMenuTest, ConnectChangeAndDisconnectThroughTheWizard)
{
    ASSERT_TRUE(Start());
    CDatabaseLink& link = TheDatabaseLink();
    // With no link yet, only Connect is enabled.
    EXPECT_TRUE(Enabled(ID_DATABASE_CONNECT));
    EXPECT_FALSE(Enabled(ID_DATABASE_CHANGE));
    EXPECT_FALSE(Enabled(ID_DATABASE_DISCONNECT));

    // Connect links the sign to the price list.
    frame->Document().SetModifiedFlag(false);
    RunWizard(ID_DATABASE_CONNECT, prices, true);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    // A linked text file reports link kind 0; once disconnected, the kind is -1.
    ASSERT_EQ(link.GetLinkKind(), 0);
    EXPECT_EQ(link.m_dataSource, prices);
    // The flag was cleared just before the connect, so this shows that linking itself marks the
    // document modified.
    EXPECT_TRUE(frame->Document().IsModified());
    EXPECT_TRUE(Enabled(ID_DATABASE_CHANGE));
    EXPECT_TRUE(Enabled(ID_DATABASE_DISCONNECT));
    // Created after the link so that its Name field exists when the data source is set.
    CText* name = Text("Name", SOURCE_DATABASE, "Name");

    // Connect again, agreed to and then cancelled: the link and the
    // element's field stay as they were.
    messages.Clear();
    // Yes answers the one-connection prompt, so the wizard opens and can then be cancelled.
    messages.QueueAnswer(IDYES);
    RunWizard(ID_DATABASE_CONNECT, other, false);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().startsWith("Only one database connection per sign"));
    EXPECT_EQ(link.GetLinkKind(), 0);
    EXPECT_EQ(link.m_dataSource, prices);
    EXPECT_EQ(name->m_dataSource, SOURCE_DATABASE);
    // Two records, Widget and Gadget, show that prices is still the open file after the cancel.
    EXPECT_EQ(link.OpenRecordset(), 2);

    // Change Database, cancelled: nothing breaks.
    messages.Clear();
    messages.QueueAnswer(IDYES);
    RunWizard(ID_DATABASE_CHANGE, other, false);
    EXPECT_EQ(messages.Count(), 1);
    EXPECT_EQ(link.m_dataSource, prices);
    EXPECT_EQ(name->m_dataSource, SOURCE_DATABASE);

    // Change Database to one of the same structure: the links hold.
    messages.Clear();
    messages.QueueAnswer(IDYES);
    RunWizard(ID_DATABASE_CHANGE, again, true);
    // Two messages: the Yes prompt and the success notice.
    ASSERT_EQ(messages.Count(), 2);
    EXPECT_EQ(messages.LastText(), "The database link has been successfully changed.");
    EXPECT_EQ(link.m_dataSource, again);
    EXPECT_EQ(name->m_dataSource, SOURCE_DATABASE);

    // ... and to one without the field: that link is broken, and said so.
    messages.Clear();
    messages.QueueAnswer(IDYES);
    RunWizard(ID_DATABASE_CHANGE, other, true);
    ASSERT_EQ(messages.Count(), 2);
    EXPECT_TRUE(messages.LastText().contains("some links between sign elements and database "
                                             "fields have been broken"))
        << messages.LastText().toStdString();
    EXPECT_EQ(link.m_dataSource, other);
    // A field missing from the new file sends its element back to the keyboard source.
    EXPECT_EQ(name->m_dataSource, SOURCE_KEYBOARD);

    // Disconnect asks while an element takes a field: No keeps everything.
    CText* title = Text("Title", SOURCE_DATABASE, "Title");
    messages.Clear();
    // No declines the disconnect prompt.
    messages.QueueAnswer(IDNO);
    ASSERT_TRUE(Enabled(ID_DATABASE_DISCONNECT));
    frame->Action(ID_DATABASE_DISCONNECT)->trigger();
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().startsWith("Disconnecting from the database will break"));
    EXPECT_EQ(link.GetLinkKind(), 0);
    EXPECT_EQ(title->m_dataSource, SOURCE_DATABASE);
    // The same command again, this time with Yes, disconnects and breaks the Title link.
    messages.QueueAnswer(IDYES);
    frame->Action(ID_DATABASE_DISCONNECT)->trigger();
    EXPECT_EQ(link.GetLinkKind(), -1);
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(title->m_dataSource, SOURCE_KEYBOARD);
    EXPECT_TRUE(Enabled(ID_DATABASE_CONNECT));
    EXPECT_FALSE(Enabled(ID_DATABASE_CHANGE));
    EXPECT_FALSE(Enabled(ID_DATABASE_DISCONNECT));
}

// A second link proposes its own file's format, never the first one's: a
// UTF-8 file with commas, then a Windows-1252 file with semicolons in the
// same folder, then, after File > New, a comma-separated file again.
// A large data file linked through the wizard is read under a window of
// its own: its Cancel ends the read and keeps the text page, and the next
// Next reads the file whole.
TEST_F(DatabaseMenuTest, ALargeFileLinkedThroughTheWizardIsReadUnderAWindowWithCancel)
{
    // Rows are added until the file reaches 5 MiB, that is 5 << 20 = 5,242,880 bytes, and records
    // counts them for the final check. Each row looks like 1,Item number 1,TAB1000000001,1.95, and
    // adding 1,000,000,000 keeps every code ten digits wide.
    QByteArray bytes = "Id,Name,Code,Price\r\n";
    int records = 0;
    while (bytes.size() < (qint64(5) << 20)) {
        ++records;
        bytes += QByteArray::number(records) + ",Item number " + QByteArray::number(records) +
                 ",TAB" + QByteArray::number(1000000000 + records) + ",1.95\r\n";
    }
    const QString large = WriteCsv("large.csv", bytes);
    ASSERT_TRUE(Start());
    FrameHooks().chooseFile = [large](QWidget*, const CFileChoice&) { return large; };
    // Filled by the wizard callback and checked after the modal command returns.
    struct Seen
    {
        QString caption;
        int pageAfterCancel = -1;
        int pageAfterRead = -1;
    } seen;
    CAnswer<CConnectionWizard> answer([&](CConnectionWizard* wizard) {
        if (!ToTextPage(wizard))
            return;
        const auto next = [wizard](QWizard::WizardButton which) {
            QTest::mouseClick(wizard->button(which), Qt::LeftButton);
        };
        wizard->currentPage()->findChild<QCheckBox*>(QStringLiteral("id1098"))->setChecked(true);
        {
            // Cancel, clicked in the window shown while the file is read.
            QTimer watch;
            // A zero-interval timer fires whenever the event loop runs during the read started by
            // Next. It clicks the visible progress window's Cancel button once and records the
            // window's caption; the caption check stops any second click.
            QObject::connect(&watch, &QTimer::timeout, [&] {
                for (QWidget* window : QApplication::topLevelWidgets()) {
                    auto* progress = qobject_cast<CProgressDlg*>(window);
                    if (!seen.caption.isEmpty() || !progress || !progress->isVisible())
                        continue;
                    for (auto* button : progress->findChildren<QPushButton*>()) {
                        if (seen.caption.isEmpty() && button->isVisible() &&
                            button->text() == "Cancel") {
                            seen.caption = progress->windowTitle();
                            QTest::mouseClick(button, Qt::LeftButton);
                        }
                    }
                }
            });
            // The timer lives only in this block, so it is gone before the second Next, and that
            // read runs to the end.
            watch.start(0);
            next(QWizard::NextButton);
        }
        // A cancelled read must leave the wizard on the text page.
        seen.pageAfterCancel = wizard->currentId();
        next(QWizard::NextButton);
        // The uncancelled read moves the wizard on to the sort page.
        seen.pageAfterRead = wizard->currentId();
        next(QWizard::FinishButton);
        if (wizard->isVisible())
            wizard->reject();
    });
    frame->Document().SetModifiedFlag(false);
    messages.Clear();
    frame->Action(ID_DATABASE_CONNECT)->trigger();
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(seen.caption, "Reading the Data File...");
    EXPECT_EQ(seen.pageAfterCancel, CConnectionWizard::kTextPage);
    EXPECT_EQ(seen.pageAfterRead, CConnectionWizard::kSortPage);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    // No progress window may stay visible once the command ends.
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<CProgressDlg*>(window) && window->isVisible());
    CDatabaseLink& link = TheDatabaseLink();
    ASSERT_EQ(link.GetLinkKind(), 0);
    // The record count matches the rows written, so the second read was not cut short.
    EXPECT_EQ(link.OpenRecordset(), records);
}

TEST_F(DatabaseMenuTest, EachLinkedTextFileIsProposedItsOwnFormat)
{
    ASSERT_TRUE(Start());
    CDatabaseLink& link = TheDatabaseLink();
    // Three files in the same folder: UTF-8 with commas, Windows-1252 bytes with semicolons, and
    // plain ASCII with commas.
    const QString utf8 = WriteCsv("utf8.csv", "Name,Code\r\nCr\xC3\xA8me,1\r\n");
    const QString ansi = WriteCsv("ansi.csv", "Name;Code\r\nCr\xE8me br\xFBl\xE9" "e;2\r\n");
    const QString plain = WriteCsv("plain.csv", "Name,Code\r\nBolt,3\r\n");
    struct CProposal
    {
        QString delimiter, fileType;
    };
    // Runs the command; the wizard links the file as its text page
    // proposes it, with the field names in the first row.
    const auto linkFile = [&](int command, const QString& file) {
        CProposal proposal;
        FrameHooks().chooseFile = [file](QWidget*, const CFileChoice&) { return file; };
        CAnswer<CConnectionWizard> answer([&proposal](CConnectionWizard* wizard) {
            const auto next = [wizard](QWizard::WizardButton which) {
                QTest::mouseClick(wizard->button(which), Qt::LeftButton);
            };
            const auto on = [wizard](const char* name) {
                return wizard->currentPage()->findChild<QWidget*>(QString::fromLatin1(name));
            };
            qobject_cast<QListWidget*>(on("id1089"))->setCurrentRow(kDatabaseTypeText);
            next(QWizard::NextButton);
            QTest::mouseClick(qobject_cast<QPushButton*>(on("idBrowse")), Qt::LeftButton);
            next(QWizard::NextButton);
            if (wizard->currentId() != CConnectionWizard::kTextPage) {
                wizard->reject();
                return;
            }
            // Radio buttons 1092 to 1096 are the delimiter choices. The checked one's text, with
            // its & mnemonic removed, is taken as the proposal.
            for (int id : {1092, 1093, 1094, 1095, 1096})
                if (auto* button = qobject_cast<QRadioButton*>(
                        on(QStringLiteral("id%1").arg(id).toLatin1().constData()));
                    button && button->isChecked())
                    proposal.delimiter = button->text().remove(u'&');
            // Combo box id1097 holds the proposed file type.
            proposal.fileType = qobject_cast<QComboBox*>(on("id1097"))->currentText();
            qobject_cast<QCheckBox*>(on("id1098"))->setChecked(true);
            next(QWizard::NextButton);
            next(QWizard::FinishButton);
            if (wizard->isVisible())
                wizard->reject();
        });
        EXPECT_TRUE(Enabled(command));
        frame->Action(command)->trigger();
        EXPECT_TRUE(answer.Answered());
        return proposal;
    };
    // Returns the section of SCHEMA.INI headed by this file's name, up to the next '[' or the end.
    // For example, with [utf8.csv] followed by [ansi.csv], section(utf8) stops just before
    // [ansi.csv].
    const auto section = [&](const QString& file) {
        QFile schema(home.FilePath("SCHEMA.INI"));
        EXPECT_TRUE(schema.open(QIODevice::ReadOnly));
        const QByteArray all = schema.readAll();
        const QByteArray head = "[" + QFileInfo(file).fileName().toLatin1() + "]";
        const qsizetype from = all.indexOf(head);
        EXPECT_GE(from, 0) << head.constData();
        const qsizetype to = all.indexOf('[', from + 1);
        return all.mid(from, to < 0 ? -1 : to - from);
    };

    CProposal first = linkFile(ID_DATABASE_CONNECT, utf8);
    EXPECT_EQ(first.delimiter, "Comma");
    EXPECT_EQ(first.fileType, "Unicode (UTF-8)");
    ASSERT_EQ(link.m_dataSource, utf8);
    ASSERT_EQ(link.OpenRecordset(), 1);
    EXPECT_EQ(link.GetFieldValue("Name"), QString::fromUtf8("Crème"));

    messages.Clear();
    // Yes answers the prompt that Change Database raises while a link exists.
    messages.QueueAnswer(IDYES);
    CProposal second = linkFile(ID_DATABASE_CHANGE, ansi);
    EXPECT_EQ(second.delimiter, "Semicolon");
    EXPECT_EQ(second.fileType, "Windows (ANSI)");
    ASSERT_EQ(link.m_dataSource, ansi);
    ASSERT_EQ(link.OpenRecordset(), 1);
    EXPECT_EQ(link.GetFieldValue("Name"), QString::fromUtf8("Crème brûlée"));
    // The semicolon file gets a delimiter of its own and the ANSI character set in its section.
    EXPECT_TRUE(section(ansi).contains("Format=Delimited(;)\r\n")) << section(ansi).constData();
    EXPECT_TRUE(section(ansi).contains("CharacterSet=ANSI\r\n")) << section(ansi).constData();
    // The first file's section is its own still.
    EXPECT_TRUE(section(utf8).contains("CharacterSet=65001\r\n")) << section(utf8).constData();

    // The flag is cleared so File > New starts from a document with no pending changes.
    frame->Document().SetModifiedFlag(false);
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_NEW));
    messages.Clear();
    // No Yes is queued, because after File > New there is no link to replace.
    CProposal third = linkFile(ID_DATABASE_CONNECT, plain);
    EXPECT_EQ(third.delimiter, "Comma");
    // The ASCII file is proposed ANSI, not the UTF-8 of the first link, and its commas give
    // CSVDelimited.
    EXPECT_EQ(third.fileType, "Windows (ANSI)");
    ASSERT_EQ(link.OpenRecordset(), 1);
    EXPECT_EQ(link.GetFieldValue("Name"), "Bolt");
    EXPECT_TRUE(section(plain).contains("Format=CSVDelimited\r\n")) << section(plain).constData();
}

// An element and a variable of the same name keep their own places, and
// the data-entry pane asks in the new order.
TEST_F(DatabaseMenuTest, DataEntryOrderMovesEachEntryByItsOwner)
{
    ASSERT_TRUE(Start());
    // The option list is named Code, like the text element below, so two entries share one name
    // and must keep their own places.
    auto* list = new COptionList;
    list->m_name = "Code";
    list->m_prompt = "Code list";
    list->m_options = QStringList{"A", "B"};
    TheVariableList().AddVariable(list);
    CText* code = Text("Code", SOURCE_KEYBOARD, QString());
    // Size takes its value from the option list, which gives the list its one dependent.
    Text("Size", SOURCE_OPTION_LIST, "Code");
    // Index 1 puts Price after the two index-0 entries.
    CText* price = Text("Price", SOURCE_KEYBOARD, QString(), 1);
    ASSERT_EQ(TheDataSourceMap().GetDependentCount(list), 1);

    const auto names = [](CDataEntryOrderDlg* dlg) {
        QStringList texts;
        for (const auto& entry : dlg->Entries())
            texts << entry.name + "/" + entry.prompt;
        return texts;
    };
    // Cancel changes nothing, whatever was moved.
    CAnswer<CDataEntryOrderDlg> cancelled([&](CDataEntryOrderDlg* dlg) {
        // The move to Bottom is made and then thrown away by the reject.
        Control<QPushButton>(dlg, CDataEntryOrderDlg::IDC_BOTTOM)->click();
        dlg->reject();
    });
    ASSERT_TRUE(Enabled(ID_DATA_ENTRY_ORDER));
    frame->Action(ID_DATA_ENTRY_ORDER)->trigger();
    ASSERT_TRUE(cancelled.Answered());
    EXPECT_EQ(code->m_dataEntryIndex, 0);
    EXPECT_EQ(list->m_dataEntryIndex, 0);

    // Each entry shows the icon of its kind: the text and the option list
    // of one name are told apart at a glance.
    const auto image = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    CAnswer<CDataEntryOrderDlg> moved([&](CDataEntryOrderDlg* dlg) {
        // Only the two Code entries and Price are listed, with Price last because of its index.
        // Size, fed by the option list, is not among them.
        EXPECT_EQ(names(dlg), (QStringList{"Code/Code", "Code/Code list", "Price/Price"}));
        auto* items = Control<CListCtrlEx>(dlg, CDataEntryOrderDlg::IDC_LIST);
        ASSERT_NE(items, nullptr);
        EXPECT_EQ(items->horizontalHeaderItem(0)->text(), "Name");
        EXPECT_EQ(items->horizontalHeaderItem(1)->text(), "Prompt");
        EXPECT_EQ(items->CellText(1, 1), "Code list");
        const int kinds[] = {TYPE_TEXT, VARIABLE_OPTION_LIST, TYPE_TEXT};
        for (int i = 0; i < 3; ++i) {
            const QIcon icon = items->item(i, 0)->icon();
            ASSERT_FALSE(icon.isNull()) << i;
            EXPECT_EQ(image(icon), image(NodeKindIcon(kinds[i]))) << i;
        }
        EXPECT_NE(image(NodeKindIcon(TYPE_TEXT)), image(NodeKindIcon(VARIABLE_OPTION_LIST)));
        // The four moves are picture buttons, each with a picture of its own.
        QList<QImage> pictures;
        for (int id : {CDataEntryOrderDlg::IDC_TOP, CDataEntryOrderDlg::IDC_UP,
                       CDataEntryOrderDlg::IDC_DOWN, CDataEntryOrderDlg::IDC_BOTTOM}) {
            auto* button = Control<CPictureButton>(dlg, id);
            ASSERT_NE(button, nullptr) << id;
            ASSERT_TRUE(button->HasIcon()) << id;
            EXPECT_FALSE(button->IsFlat()) << id;
            const QImage picture = image(button->CurrentIcon());
            EXPECT_FALSE(pictures.contains(picture)) << id;
            pictures << picture;
        }
        // The first entry is selected when the dialog opens.
        EXPECT_EQ(dlg->Selected(), 0);
        // A click below the last row leaves the first entry selected.
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {},
                          QPoint(5, items->viewport()->height() - 3));
        EXPECT_EQ(dlg->Selected(), 0);
        // Two selected items are the two cells of row 0, one per column.
        ASSERT_EQ(items->selectedItems().size(), 2);
        EXPECT_EQ(items->selectedItems().front()->row(), 0);
        // Up on the first and down on the last change nothing.
        Control<QPushButton>(dlg, CDataEntryOrderDlg::IDC_UP)->click();
        EXPECT_EQ(names(dlg)[0], "Code/Code");
        dlg->Select(2);
        Control<QPushButton>(dlg, CDataEntryOrderDlg::IDC_DOWN)->click();
        EXPECT_EQ(names(dlg)[2], "Price/Price");
        // Price to the top, then the list's entry to the bottom.
        Control<QPushButton>(dlg, CDataEntryOrderDlg::IDC_TOP)->click();
        EXPECT_EQ(names(dlg), (QStringList{"Price/Price", "Code/Code", "Code/Code list"}));
        // Up takes the list's entry to row 1, and Bottom takes it back to row 2. The order ends as
        // before, and the selection follows the entry.
        dlg->Select(2);
        Control<QPushButton>(dlg, CDataEntryOrderDlg::IDC_UP)->click();
        Control<QPushButton>(dlg, CDataEntryOrderDlg::IDC_BOTTOM)->click();
        EXPECT_EQ(names(dlg), (QStringList{"Price/Price", "Code/Code", "Code/Code list"}));
        EXPECT_EQ(dlg->Selected(), 2);
        // Button 1 closes the dialog with the new order kept, as the indexes checked after it
        // show.
        Control<QPushButton>(dlg, 1)->click();
    });
    frame->Document().SetModifiedFlag(false);
    frame->Action(ID_DATA_ENTRY_ORDER)->trigger();
    ASSERT_TRUE(moved.Answered());
    // The kept order is written back as indexes 0, 1 and 2, one per entry.
    EXPECT_EQ(price->m_dataEntryIndex, 0);
    EXPECT_EQ(code->m_dataEntryIndex, 1);
    EXPECT_EQ(list->m_dataEntryIndex, 2);
    EXPECT_TRUE(frame->Document().IsModified());

    // The pane asks in that order.
    frame->UpdateActionsNow();
    // Print opens the data-entry pane, whose prompt labels are named 1000 plus the row.
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
    CDataView* view = CPrintCommands::Of(frame)->DataView();
    ASSERT_NE(view, nullptr);
    QStringList prompts;
    for (int i = 0; i < view->Panel()->RowCount(); ++i)
        prompts << Control<QLabel>(view->Panel(), 1000 + i)->text();
    EXPECT_EQ(prompts, (QStringList{"Price", "Code", "Code list"}));
    // Closes the pane so the test ends without it open.
    frame->ExecuteCommand(ID_DATA_CANCEL);
}

TEST_F(DatabaseMenuTest, DataTreeShowsWhatFeedsWhat)
{
    ASSERT_TRUE(Start());
    // With no elements, the Data Tree command is disabled.
    EXPECT_FALSE(Enabled(ID_DATA_TREE));
    // Title feeds Copy, which feeds Again; Alone feeds nothing.
    Text("Title", SOURCE_KEYBOARD, QString());
    Text("Copy", SOURCE_ELEMENT, "Title");
    Text("Again", SOURCE_ELEMENT, "Copy");
    Text("Alone", SOURCE_KEYBOARD, QString());
    ASSERT_TRUE(Enabled(ID_DATA_TREE));
    QStringList shown;
    CAnswer<CDataTreeDlg> tree([&](CDataTreeDlg* dlg) {
        QTreeWidget* widget = dlg->Tree();
        // Walks depth first and indents two spaces per level. Each parent must be shown expanded,
        // and every node carries the text icon.
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            EXPECT_TRUE(item->childCount() == 0 || item->isExpanded())
                << item->text(0).toStdString();
            shown << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
            EXPECT_EQ(item->icon(0).pixmap(16, 16).toImage(),
                      NodeKindIcon(TYPE_TEXT).pixmap(16, 16).toImage())
                << item->text(0).toStdString();
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < widget->topLevelItemCount(); ++i)
            walk(widget->topLevelItem(i), 0);
        Control<QPushButton>(dlg, 1)->click();
    });
    frame->Action(ID_DATA_TREE)->trigger();
    ASSERT_TRUE(tree.Answered());
    // Copy and Again appear only under their source, not at the top.
    EXPECT_EQ(shown, (QStringList{"Alone", "Title", "  Copy", "    Again"}));
}

// A new user's price labels: the sign is linked to a price list in a CSV
// file through the wizard from the Database menu, the records are stepped
// through in the navigator, the offer that the list lacks is typed in the
// data-entry pane, and Print All prints one label per record.
TEST_F(DatabaseMenuTest, PriceListLinkedSteppedTypedAndPrinted)
{
    // Five records, each printed on one label.
    const QString list = WriteCsv("pricelist.csv", "Name,Price\r\nApples,1.25\r\nFigs,0.95\r\n"
                                                   "Grapes,2.15\r\nPears,3.45\r\nPlums,4.75\r\n");
    // A Standard A4 stock and a Labels 3x8 stock with 3 columns and 8 rows, that is 24 labels a
    // page, so five labels fit on one page.
    const char stocks[] =
        "[Category,Name,Page Width,Page Height,Continuous,Top Margin,Left Margin,Type,Corner "
        "Radius,Label Width,Columns,Horz Pitch,Label Height,Rows,Vert Pitch]\r\n"
        "Standard,A4,2100,2970,0,0,0,0,0,2100,1,0,2970,1,0\r\n"
        "Labels,Labels 3x8,2100,2970,0,129,72,0,20,635,3,6600,339,8,3390\r\n";
    QFile stockFile(home.FilePath("Stock.zel"));
    ASSERT_TRUE(stockFile.open(QIODevice::WriteOnly));
    stockFile.write(stocks);
    stockFile.close();
    ASSERT_TRUE(Start());
    // The stock is selected by its name in the file written above.
    ThePaper().SelectStock(QStringLiteral("Labels 3x8"));

    RunWizard(ID_DATABASE_CONNECT, list, true);
    CDatabaseLink& link = TheDatabaseLink();
    ASSERT_EQ(link.GetLinkKind(), 0) << messages.LastText().toStdString();
    Text("Name", SOURCE_DATABASE, "Name");
    Text("Price", SOURCE_DATABASE, "Price");
    // Index 1 puts the offer after the two database fields in the pane.
    CText* offer = Text("Offer", SOURCE_KEYBOARD, QString(), 1);
    offer->m_prompt = "Offer text";
    offer->m_useSampleData = 0;

    frame->UpdateActionsNow();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
    CDataView* view = CPrintCommands::Of(frame)->DataView();
    ASSERT_NE(view, nullptr);
    auto* navigator = qobject_cast<CRecordNavigator*>(view->NavigatorBar());
    ASSERT_NE(navigator, nullptr);
    // Pane edit boxes are named 2000 plus the row: 2000 is Name, 2001 is Price and 2002 is Offer.
    auto* nameRow = Control<QLineEdit>(view->Panel(), 2000);
    ASSERT_NE(nameRow, nullptr);
    EXPECT_EQ(nameRow->text(), "Apples");
    // Stepping through the records: the rows follow.
    Control<QAbstractButton>(navigator, CRecordNavigator::IDC_NEXT)->click();
    // Positions count from 1, so one Next from the first record gives 2.
    EXPECT_EQ(link.GetPosition(), 2);
    EXPECT_EQ(nameRow->text(), "Figs");
    EXPECT_EQ(Control<QLineEdit>(view->Panel(), 2001)->text(), "0.95");
    Control<QAbstractButton>(navigator, CRecordNavigator::IDC_LAST)->click();
    EXPECT_EQ(nameRow->text(), "Plums");
    Control<QAbstractButton>(navigator, CRecordNavigator::IDC_FIRST)->click();
    EXPECT_EQ(nameRow->text(), "Apples");

    // The offer, typed.
    auto* offerRow = Control<QLineEdit>(view->Panel(), 2002);
    ASSERT_NE(offerRow, nullptr);
    offerRow->setFocus();
    QTest::keyClicks(offerRow, "Half price");
    // Text typed in the pane goes straight into the element.
    EXPECT_EQ(offer->GetText(), "Half price");

    // A screenshot is saved only when TABREL_SHOTS names a folder.
    if (qEnvironmentVariableIsSet("TABREL_SHOTS")) {
        QApplication::processEvents();
        frame->grab().save(QDir(qEnvironmentVariable("TABREL_SHOTS"))
                               .filePath("data-entry-pane-beside-label.png"));
    }

    // Print All to a file, read back label by label.
    const QString pdf = home.FilePath("prices.pdf");
    // The file box now supplies the PDF path for printing to a file.
    FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
    CPrintBatchDlg* batch = CPrintCommands::Of(frame)->BatchDialog();
    Control<QComboBox>(batch, CPrintBatchDlg::IDC_DESTINATION)->setCurrentIndex(1);
    ASSERT_EQ(batch->Destination(), 1);
    messages.Clear();
    // Every message box is answered Yes from here on, including the print prompt.
    messages.SetDefaultAnswer(IDYES);
    frame->UpdateActionsNow();
    frame->Action(ID_RECORD_PRINT_ALL)->trigger();
    ASSERT_EQ(messages.Count(), 1) << messages.LastText().toStdString();
    // One sign per record: five.
    EXPECT_EQ(messages.LastText(), "Print 5 signs ?");
    // After five labels the printer's label position stands at 5.
    EXPECT_EQ(ThePrinter().m_labelPosition, 5);
    auto* back = Control<QPushButton>(batch, CPrintBatchDlg::IDC_RETURN);
    // The second Return closes the print station, as the check below shows.
    back->click();
    back->click();
    EXPECT_FALSE(CPrintCommands::Of(frame)->IsStationOpen());

    ASSERT_EQ(PdfPageCount(pdf), 1);
    // One string per label cell on the page, with the text read back without spaces. The sixth
    // cell has no label, so it reads empty.
    const QStringList expected{"Apples1.25Halfprice", "Figs0.95Halfprice",  "Grapes2.15Halfprice",
                               "Pears3.45Halfprice",  "Plums4.75Halfprice", ""};
    for (int cell = 0; cell < expected.size(); ++cell)
        EXPECT_EQ(CellText(pdf, 1, cell), expected[cell]) << cell;
}

} // namespace
