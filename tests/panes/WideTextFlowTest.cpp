// Text in Polish, Greek, Czech and Russian, as shops with such product names
// meet it in the designer's real main frame: names linked from a UTF-8 CSV
// file or a workbook through the connection wizard print letter for letter
// and at the face's own advances, next to Windows-1252 names; text typed in
// the pane is kept whole until a save, which first names what the file
// cannot hold; a picture whose path a sign cannot hold is refused when it
// is chosen.
#include "AppContext.h"
#include "Codec1252.h"
#include "ConnectionWizard.h"
#include "ControlById.h"
#include "DataCtrl.h"
#include "DataView.h"
#include "DatabaseLink.h"
#include "DesignView.h"
#include "DesignerTest.h"
#include "DialogAnswer.h"
#include "ElementList.h"
#include "Image.h"
#include "ImageSelect.h"
#include "LabelStock.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "Paper.h"
#include "PaperStockDlg.h"
#include "PdfSupport.h"
#include "PriceField.h"
#include "PriceFormatList.h"
#include "PrintBatchDlg.h"
#include "PrintCommands.h"
#include "PrintToPdf.h"
#include "Printer.h"
#include "SignData.h"
#include "TestSupport.h"
#include "Text.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// One name a label, in the order of the records.
const QStringList& Names()
{
    static const QStringList names{
        QStringLiteral(u"\u0141\u00F3d\u017A Gda\u0144sk"),
        QStringLiteral(u"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC"),
        QStringLiteral(u"\u0416\u0451\u043B\u0442\u044B\u0439 \u0441\u044B\u0440"),
        QStringLiteral(u"\u010Ce\u0161tina"),
        QStringLiteral(u"Cr\u00E8me br\u00FBl\u00E9e 5 \u20AC"),
        QStringLiteral(u"Stra\u00DFe"),
    };
    return names;
}

QString Blankless(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// Every word of the first page with its width in points, as pdftotext reads
// the glyph positions.
std::map<QString, double> WordWidths(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {"-f", "1", "-l", "1", "-bbox", "-enc", "UTF-8", pdf, "-"});
    process.waitForFinished(30000);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" "
                       "yMax=\"[0-9.]+\">([^<]*)</word>"));
    std::map<QString, double> widths;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        QString text = m.captured(3);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        widths[text] = m.captured(2).toDouble() - m.captured(1).toDouble();
    }
    return widths;
}

// The advances of the word's letters in the face's own design units, read
// from the face itself.
double DesignWidth(const QRawFont& face, const QString& word)
{
    const QList<quint32> glyphs = face.glyphIndexesForString(word);
    double units = 0;
    for (const QPointF& advance : face.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics))
        units += advance.x();
    return units;
}

// Types into a field as a keyboard layout of the letters' script does: one
// key event for each letter, carrying it.
void TypeLetters(QWidget* field, const QString& text)
{
    for (QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QApplication::processEvents();
}

class WideTextFlowTest : public CDesignerFixture
{
protected:
    WideTextFlowTest() { EXPECT_TRUE(WriteLabelStockLibrary(home)); }
    ~WideTextFlowTest() override
    {
        FrameHooks().chooseFile = nullptr;
        CImageSelect::s_choose = nullptr;
    }

    bool Start()
    {
        if (!StartDesigner(QSize(1200, 860)))
            return false;
        view->FullSize();
        CAnswer<CPaperStockDlg> stock([](CPaperStockDlg* dlg) {
            Control<QComboBox>(dlg, 1498)->setCurrentText(QStringLiteral("Labels"));
            auto* list = Control<QListWidget>(dlg, 1136);
            list->setCurrentItem(
                list->findItems(QStringLiteral("Labels 3x8"), Qt::MatchExactly)[0]);
            Control<QPushButton>(dlg, 1)->click();
        });
        Control<QPushButton>(frame->PropertyPane(), 1526)->click();
        return stock.Answered() && ThePaper().GetPaperName() == QLatin1String("Labels 3x8");
    }
    // Database > Connect to the file, as the user goes through the pages:
    // a text file with the names in its first row, or the workbook's sheet.
    void Connect(const QString& path, int type)
    {
        FrameHooks().chooseFile = [path](QWidget*, const CFileChoice&) { return path; };
        CAnswer<CConnectionWizard> wizard([type](CConnectionWizard* w) {
            const auto press = [w](QWizard::WizardButton which) {
                QTest::mouseClick(w->button(which), Qt::LeftButton);
            };
            const auto on = [w](const char* name) {
                return w->currentPage()->findChild<QWidget*>(QString::fromLatin1(name));
            };
            qobject_cast<QListWidget*>(on("id1089"))->setCurrentRow(type);
            press(QWizard::NextButton);
            QTest::mouseClick(qobject_cast<QPushButton*>(on("idBrowse")), Qt::LeftButton);
            press(QWizard::NextButton);
            if (type == kDatabaseTypeText) {
                ASSERT_EQ(w->currentId(), CConnectionWizard::kTextPage);
                qobject_cast<QCheckBox*>(on("id1098"))->setChecked(true);
            } else {
                ASSERT_EQ(w->currentId(), CConnectionWizard::kViewPage);
                auto* list = qobject_cast<QListWidget*>(on("id1090"));
                const auto items = list->findItems(QStringLiteral("Names$"), Qt::MatchExactly);
                ASSERT_EQ(items.size(), 1);
                list->setCurrentItem(items.front());
            }
            press(QWizard::NextButton);
            ASSERT_EQ(w->currentId(), CConnectionWizard::kSortPage);
            press(QWizard::FinishButton);
        });
        frame->UpdateActionsNow();
        frame->Action(ID_DATABASE_CONNECT)->trigger();
        EXPECT_TRUE(wizard.Answered());
    }
    // Print All from the print station to the PDF file.
    void PrintAll(const QString& pdf, int records)
    {
        FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
        CPrintCommands* commands = CPrintCommands::Of(frame);
        frame->UpdateActionsNow();
        if (!commands->IsStationOpen()) {
            ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
        }
        CPrintBatchDlg* batch = commands->BatchDialog();
        ASSERT_NE(batch, nullptr);
        Control<QComboBox>(batch, CPrintBatchDlg::IDC_DESTINATION)->setCurrentIndex(1);
        messages.Clear();
        messages.SetDefaultAnswer(IDYES);
        frame->UpdateActionsNow();
        frame->Action(ID_RECORD_PRINT_ALL)->trigger();
        ASSERT_EQ(messages.Count(), 1) << messages.LastText().toStdString();
        EXPECT_EQ(messages.LastText(), QStringLiteral("Print %1 signs ?").arg(records));
        messages.SetDefaultAnswer(0);
        auto* back = Control<QPushButton>(batch, CPrintBatchDlg::IDC_RETURN);
        back->click();
        back->click();
        EXPECT_FALSE(commands->IsStationOpen());
    }
    // The element's tool, then a click on the label; its pane shows.
    CElement* Place(int tool, int x, int y)
    {
        const int before = TheElementList().GetCount();
        frame->UpdateActionsNow();
        frame->Action(tool)->trigger();
        QTest::mouseClick(Surface(), Qt::LeftButton, Qt::NoModifier, Dp(x, y));
        CElement* placed =
            TheElementList().GetCount() > before ? TheElementList().GetAt(before) : nullptr;
        if (placed) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return frame->ShownElement() == placed; }, 10000));
        }
        QApplication::processEvents();
        return placed;
    }
    // Types the text into the text pane's field, as the user does.
    void TypeText(const QString& text)
    {
        auto* tabs = Pane()->findChild<QTabWidget*>(QStringLiteral("id1092"));
        ASSERT_NE(tabs, nullptr);
        tabs->setCurrentIndex(0);
        auto* field = tabs->widget(0)->findChild<QPlainTextEdit*>(QStringLiteral("id1049"));
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        TypeLetters(field, text);
    }
    QPlainTextEdit* TextField() const
    {
        return Pane()->findChild<QPlainTextEdit*>(QStringLiteral("id1049"));
    }
    // File > Save As, the file named in the file box.
    void SaveAs(const QString& path)
    {
        FrameHooks().chooseFile = [path](QWidget*, const CFileChoice&) { return path; };
        frame->UpdateActionsNow();
        frame->Action(ID_FILE_SAVE_AS)->trigger();
    }
    void Save()
    {
        frame->UpdateActionsNow();
        frame->Action(ID_FILE_SAVE)->trigger();
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

struct LinkedSource
{
    const char* what;
    int type;
};

class WideTextLinkTest : public WideTextFlowTest, public ::testing::WithParamInterface<LinkedSource>
{
};

TEST_P(WideTextLinkTest, LinkedNamesPrintLetterForLetterAtTheFacesAdvances)
{
    const LinkedSource& source = GetParam();
    QString data;
    if (source.type == kDatabaseTypeText) {
        data = home.FilePath("names.csv");
        QFile csv(data);
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write(("Name\r\n" + Names().join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
    } else {
        data = home.FilePath("names.xlsx");
        ASSERT_TRUE(QFile::copy(QStringLiteral(TABREL_DATABASE_FIXTURES "/names.xlsx"), data));
    }
    ASSERT_TRUE(Start());
    Connect(data, source.type);
    ASSERT_EQ(TheDatabaseLink().GetLinkKind(), 0) << messages.LastText().toStdString();

    auto* name = dynamic_cast<CText*>(Place(ID_TOOL_TEXT, 30, 40));
    ASSERT_NE(name, nullptr);
    Choose(Control<QComboBox>(Pane(), 1000), QStringLiteral("Database"));
    Choose(Control<QComboBox>(Pane(), 1001), QStringLiteral("Name"));
    ASSERT_EQ(name->m_sourceName, "Name");
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();

    const QString pdf = home.FilePath("names.pdf");
    PrintAll(pdf, int(Names().size()));
    ASSERT_EQ(PdfPageCount(pdf), 1);
    // The wizard sorts the records by the name, letter by letter.
    QStringList sorted = Names();
    std::sort(sorted.begin(), sorted.end());
    for (int cell = 0; cell < sorted.size(); ++cell)
        EXPECT_EQ(CellText(pdf, 1, cell), Blankless(sorted[cell])) << cell;

    // Each word is as wide as the face's own advances make it: measured
    // against a word of the byte set, a letter measured as something else
    // ("?") would make its word wider or narrower.
    QFont font(name->m_font.GetMeasuredFace());
    font.setPixelSize(100);
    QRawFont face = QRawFont::fromFont(font);
    ASSERT_TRUE(face.isValid());
    face.setPixelSize(2048);
    const std::map<QString, double> printed = WordWidths(pdf);
    const QString reference = Names().back();
    ASSERT_TRUE(printed.contains(reference));
    const double pointsPerUnit = printed.at(reference) / DesignWidth(face, reference);
    for (const QString& line : Names()) {
        for (const QString& word : line.split(u' ')) {
            if (word.size() < 3)
                continue;
            ASSERT_TRUE(printed.contains(word)) << word.toStdString();
            EXPECT_NEAR(printed.at(word) / (DesignWidth(face, word) * pointsPerUnit), 1.0, 0.02)
                << word.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, WideTextLinkTest,
                         ::testing::Values(LinkedSource{"UTF-8 CSV", kDatabaseTypeText},
                                           LinkedSource{"workbook", kDatabaseTypeExcel}),
                         [](const auto& info) {
                             return std::string(info.param.type == kDatabaseTypeText ? "Csv"
                                                                                     : "Workbook");
                         });

// A delicatessen's sign typed in Polish, Greek, Czech and Japanese, with the
// sample text of a keyboard element and a price in a format named in Polish,
// is saved into a folder of Polish letters with File > Save As, closed, and
// opened again with File > Open: every letter comes back whole, on the canvas
// and on paper, without a question, and the format is one format still. The
// print names what stands past the label's edge first.
TEST_F(WideTextFlowTest, TypedTextInEveryLanguageSurvivesASave)
{
    ASSERT_TRUE(Start());
    const QString typed = QStringLiteral(u"\u015Awie\u017Ce pierogi \u2014 3 szt. 4,99 \u20AC\n"
                                         u"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03CC "
                                         u"\u03C6\u03B1\u03B3\u03B7\u03C4\u03CC\n"
                                         u"\u0158\u00EDzky \u0160vestkov\u00E1\n"
                                         u"\u62B9\u8336 Uji");
    const QString sample = QStringLiteral(u"Kie\u0142basa z \u0141odzi");
    const QString zloty = QStringLiteral(u"Z\u0142oty");

    auto* text = dynamic_cast<CText*>(Place(ID_TOOL_TEXT, 30, 40));
    ASSERT_NE(text, nullptr);
    const QStringList lines = typed.split(u'\n');
    TypeText(lines.front());
    for (const QString& line : lines.mid(1)) {
        QTest::keyClick(TextField(), Qt::Key_Return);
        TypeLetters(TextField(), line);
    }
    ASSERT_EQ(text->GetText(), typed);
    const QString textName = text->m_name;

    auto* linked = dynamic_cast<CText*>(Place(ID_TOOL_TEXT, 30, 400));
    ASSERT_NE(linked, nullptr);
    Choose(Control<QComboBox>(Pane(), 1000), QStringLiteral("Keyboard"));
    ASSERT_EQ(linked->m_dataSource, SOURCE_KEYBOARD);
    TypeText(sample);
    ASSERT_EQ(linked->m_sampleText, sample);
    const QString linkedName = linked->m_name;

    // The format as the wizard makes it, then chosen in the price's pane.
    CPriceFormat format = *ThePriceFormatList().GetStandardFormat();
    format.m_name = zloty;
    format.m_partText[CPriceFormat::PART_PRIMARY_SYMBOL] = QStringLiteral(u"z\u0142");
    format.m_partText[CPriceFormat::PART_DECIMAL_SEPARATOR] = QStringLiteral(",");
    format.m_symbolAfterAmount = TRUE;
    ASSERT_NE(ThePriceFormatList().AddFormat(format), nullptr);
    auto* price = dynamic_cast<CPriceField*>(Place(ID_TOOL_PRICE, 500, 400));
    ASSERT_NE(price, nullptr);
    Control<QTabWidget>(Pane(), 1092)->setCurrentIndex(1);
    Choose(Control<QComboBox>(Pane(), 1059), zloty);
    ASSERT_EQ(price->GetFormatName(), zloty);
    const QString priceName = price->m_name;

    ASSERT_TRUE(QDir(home.FilePath("")).mkpath(QStringLiteral(u"\u0141\u00F3d\u017A")));
    const QString sign = home.FilePath(QStringLiteral(u"\u0141\u00F3d\u017A/delikatesy.sgn"));
    messages.Clear();
    SaveAs(sign);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    ASSERT_TRUE(QFile::exists(sign));
    EXPECT_FALSE(frame->Document().IsModified());

    // Closed, and opened again.
    frame->UpdateActionsNow();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_NEW));
    ASSERT_EQ(TheElementList().GetCount(), 0);
    FrameHooks().chooseFile = [sign](QWidget*, const CFileChoice&) { return sign; };
    frame->UpdateActionsNow();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_OPEN));
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    ASSERT_EQ(frame->Document().GetPathName(), sign);
    const auto named = [](const QString& name) {
        for (CElement* element : TheElementList().Elements()) {
            if (element->m_name == name)
                return element;
        }
        return static_cast<CElement*>(nullptr);
    };
    auto* textAgain = dynamic_cast<CText*>(named(textName));
    ASSERT_NE(textAgain, nullptr);
    EXPECT_EQ(textAgain->GetText(), typed);
    auto* linkedAgain = dynamic_cast<CText*>(named(linkedName));
    ASSERT_NE(linkedAgain, nullptr);
    EXPECT_EQ(linkedAgain->m_sampleText, sample);
    EXPECT_EQ(linkedAgain->GetText(), sample);
    auto* priceAgain = dynamic_cast<CPriceField*>(named(priceName));
    ASSERT_NE(priceAgain, nullptr);
    EXPECT_EQ(priceAgain->GetFormatName(), zloty);
    EXPECT_EQ(ThePriceFormatList().GetFormatNames(true).count(zloty), 1);
    for (const QString& name : ThePriceFormatList().GetFormatNames(true))
        EXPECT_FALSE(name.contains(u'?')) << name.toStdString();

    // The pane shows the text whole, and the paper holds every letter.
    const CPoint centre = view->LPtoDP(textAgain->m_bounds.CenterPoint());
    QTest::mouseClick(Surface(), Qt::LeftButton, Qt::NoModifier, QPoint(centre.x, centre.y));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->ShownElement() == textAgain; }, 10000));
    EXPECT_EQ(TextField()->toPlainText(), typed);
    // Printed from the print station: the keyboard element waits for its
    // data, the typed text prints whole.
    const QString pdf = home.FilePath("delikatesy.pdf");
    FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
    frame->UpdateActionsNow();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
    CPrintCommands* commands = CPrintCommands::Of(frame);
    ASSERT_TRUE(commands->IsStationOpen());
    CPrintBatchDlg* batch = commands->BatchDialog();
    ASSERT_NE(batch, nullptr);
    Control<QComboBox>(batch, CPrintBatchDlg::IDC_DESTINATION)->setCurrentIndex(1);
    // The keyboard element and the price stand partly below the label: the
    // print names them first, and the person prints anyway.
    messages.Clear();
    messages.SetDefaultAnswer(IDYES);
    Control<QPushButton>(batch, CPrintBatchDlg::IDC_PRINT)->click();
    messages.SetDefaultAnswer(0);
    auto* back = Control<QPushButton>(batch, CPrintBatchDlg::IDC_RETURN);
    back->click();
    if (commands->IsStationOpen())
        back->click();
    ASSERT_EQ(PdfPageCount(pdf), 1) << messages.LastText().toStdString();
    const QString printed = Blankless(PdfText(pdf));
    for (const QString& line : lines)
        EXPECT_TRUE(printed.contains(Blankless(line))) << line.toStdString();
    ASSERT_EQ(messages.Count(), 1) << messages.LastText().toStdString();
    EXPECT_TRUE(messages.LastText().startsWith(
        QStringLiteral("2 elements of the sign reach past the edge of the 63.5 x 33.9 mm label")))
        << messages.LastText().toStdString();
    EXPECT_TRUE(messages.LastText().contains(QStringLiteral("\n\"%1\" (").arg(linkedName)))
        << messages.LastText().toStdString();
    EXPECT_TRUE(messages.LastText().contains(QStringLiteral("\n\"%1\" (").arg(priceName)))
        << messages.LastText().toStdString();
}

// The text export names the letters it cannot hold before it writes:
// gone back from, the file there stays as it was; exported anyway, it holds
// "?" for them. An export of the byte set asks nothing.
TEST_F(WideTextFlowTest, TextExportNamesTheLettersItCannotHoldFirst)
{
    ASSERT_TRUE(Start());
    auto* text = dynamic_cast<CText*>(Place(ID_TOOL_TEXT, 30, 40));
    ASSERT_NE(text, nullptr);
    const QString exported = home.FilePath("names.txt");
    FrameHooks().chooseFile = [exported](QWidget*, const CFileChoice&) { return exported; };
    const auto exportText = [this] {
        frame->UpdateActionsNow();
        frame->Action(ID_EXPORT_TEXT)->trigger();
    };

    const QString byteText = QStringLiteral(u"Cr\u00E8me br\u00FBl\u00E9e 5 \u20AC");
    TypeText(byteText);
    messages.Clear();
    exportText();
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    const QByteArray before = Bytes(exported);
    EXPECT_TRUE(before.contains(ToWindows1252(byteText))) << before.toStdString();

    const QString typed = QStringLiteral(u"\u0141\u00F3d\u017A \u65E5\u672C");
    TypeText(typed);
    ASSERT_EQ(text->GetText(), typed);
    messages.QueueAnswer(IDNO);
    exportText();
    ASSERT_EQ(messages.Count(), 1);
    const QString question = messages.LastText();
    EXPECT_TRUE(question.contains(QStringLiteral("\"names.txt\""))) << question.toStdString();
    EXPECT_TRUE(question.contains(text->m_name +
                                  QStringLiteral(u": \u0141, \u017A, \u65E5, \u672C")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("Export anyway?"))) << question.toStdString();
    EXPECT_EQ(Bytes(exported), before);

    messages.Clear();
    messages.QueueAnswer(IDYES);
    exportText();
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.LastText(), question);
    const QByteArray after = Bytes(exported);
    EXPECT_TRUE(after.contains(ToWindows1252(QStringLiteral(u"?\u00F3d? ??"))))
        << after.toStdString();
    EXPECT_EQ(text->GetText(), typed);
}

// Data typed at print time in the data-entry pane prints as typed.
TEST_F(WideTextFlowTest, DataTypedInTheDataEntryPanePrintsAsTyped)
{
    ASSERT_TRUE(Start());
    auto* text = dynamic_cast<CText*>(Place(ID_TOOL_TEXT, 30, 40));
    ASSERT_NE(text, nullptr);
    text->m_prompt = QStringLiteral("Name:");
    text->m_maxLines = 1;
    text->m_useSampleData = 0;
    text->SetDataSource(SOURCE_KEYBOARD, QString());

    frame->UpdateActionsNow();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
    CPrintCommands* commands = CPrintCommands::Of(frame);
    ASSERT_TRUE(commands->IsStationOpen());
    CDataView* entry = commands->DataView();
    ASSERT_NE(entry, nullptr);
    auto* row = Control<QLineEdit>(entry->Panel(), 2000);
    ASSERT_NE(row, nullptr);
    row->setFocus();
    row->selectAll();
    const QString typed =
        QStringLiteral(u"\u0416\u0451\u043B\u0442\u044B\u0439 \u0441\u044B\u0440");
    TypeLetters(row, typed);
    EXPECT_EQ(row->text(), typed);
    EXPECT_EQ(text->GetText(), typed);

    const QString pdf = home.FilePath("typed.pdf");
    FrameHooks().chooseFile = [pdf](QWidget*, const CFileChoice&) { return pdf; };
    CPrintBatchDlg* batch = commands->BatchDialog();
    ASSERT_NE(batch, nullptr);
    Control<QComboBox>(batch, CPrintBatchDlg::IDC_DESTINATION)->setCurrentIndex(1);
    Control<QPushButton>(batch, CPrintBatchDlg::IDC_PRINT)->click();
    auto* back = Control<QPushButton>(batch, CPrintBatchDlg::IDC_RETURN);
    back->click();
    if (commands->IsStationOpen())
        back->click();
    EXPECT_FALSE(commands->IsStationOpen());
    ASSERT_EQ(PdfPageCount(pdf), 1) << messages.LastText().toStdString();
    EXPECT_EQ(CellText(pdf, 1, 0), Blankless(typed));
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
}

// Letters the chosen face lacks (Japanese in Liberation Sans) print in the
// face the installed fonts fall back to, letter for letter, and the paper
// gives their words the widths the canvas laid them out with.
TEST_F(WideTextFlowTest, LettersTheFaceLacksPrintInAFallbackFaceAtTheMeasuredWidths)
{
    ASSERT_TRUE(Start());
    auto* text = dynamic_cast<CText*>(Place(ID_TOOL_TEXT, 30, 40));
    ASSERT_NE(text, nullptr);
    const QString typed = QStringLiteral(u"Tabrel \u65E5\u672C\u8A9E \u30C6\u30B9\u30C8");
    TypeText(typed);
    ASSERT_EQ(text->GetText(), typed);
    ASSERT_EQ(text->m_font.GetMeasuredFace(), QStringLiteral("Liberation Sans"));

    const QString pdf = home.FilePath("japanese.pdf");
    QImage page;
    PrintSignToPdf(frame, pdf, 150, page);
    EXPECT_EQ(CellText(pdf, 1, 0), Blankless(typed));

    // Each word as wide on paper as the font record measured it.
    const std::map<QString, double> printed = WordWidths(pdf);
    for (const QString& word : typed.split(u' ')) {
        ASSERT_TRUE(printed.contains(word)) << word.toStdString();
        const double measured = text->m_font.GetTextWidth(word) / 100.0 / 25.4 * 72.0;
        EXPECT_NEAR(printed.at(word) / measured, 1.0, 0.01) << word.toStdString();
    }
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
}

// Pictures in a folder of Cyrillic letters or with a Greek name are placed
// without a word and found again when the sign is saved and opened.
TEST_F(WideTextFlowTest, APictureInAFolderOfAnyLanguageIsPlacedAndKept)
{
    ASSERT_TRUE(Start());
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(Qt::darkBlue);
    ASSERT_TRUE(
        QDir(home.FilePath("")).mkpath(QStringLiteral(u"\u0416\u0451\u043B\u0442\u044B\u0439")));
    const QString inFolder =
        home.FilePath(QStringLiteral(u"\u0416\u0451\u043B\u0442\u044B\u0439/photo.png"));
    const QString named = home.FilePath(QStringLiteral(u"\u03A9mega.png"));
    const QString paths[] = {inFolder, named};
    for (const QString& path : paths)
        ASSERT_TRUE(photo.save(path, "PNG")) << path.toStdString();

    QString chosen;
    CImageSelect::s_choose = [&chosen](QWidget*, bool) { return chosen; };
    QStringList names;
    int y = 100;
    for (const QString& path : paths) {
        chosen = path;
        messages.Clear();
        auto* picture = dynamic_cast<CImage*>(Place(ID_TOOL_PICTURE, 100, y));
        ASSERT_NE(picture, nullptr) << messages.LastText().toStdString();
        EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
        EXPECT_EQ(picture->m_filePath, path);
        names << picture->m_name;
        y += 300;
    }

    const QString sign = home.FilePath("pictures.sgn");
    SaveAs(sign);
    frame->UpdateActionsNow();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_NEW));
    FrameHooks().chooseFile = [sign](QWidget*, const CFileChoice&) { return sign; };
    frame->UpdateActionsNow();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_OPEN));
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    ASSERT_EQ(TheElementList().GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        auto* picture = dynamic_cast<CImage*>(TheElementList().GetAt(i));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->m_name, names[i]);
        EXPECT_EQ(picture->m_filePath, paths[i]);
        EXPECT_TRUE(picture->m_bitmap.IsAllocated()) << paths[i].toStdString();
    }
}

} // namespace
