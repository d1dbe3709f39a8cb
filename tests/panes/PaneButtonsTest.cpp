// The panes' buttons that run the frame's commands and dialogs, pressed as a
// person presses them in the designer, down to the dialogs they open: the
// designer stays up, and the pane shown afterwards shows what was chosen.
#include "ControlById.h"
#include "CupsServer.h"
#include "DesignerTest.h"
#include "DialogAnswer.h"
#include "ElementList.h"
#include "LabelStock.h"
#include "Paper.h"
#include "PaperDesignDlg.h"
#include "PaperStockDlg.h"
#include "PrintSetupDlg.h"
#include "Printer.h"
#include "SettingsView.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <set>
#include <utility>

namespace {

// The test's CUPS scheduler with one more printer than the virtual one.
void ExpectCupsRunning(const CCupsServer& cups)
{
    ASSERT_TRUE(cups.Installed())
        << "CUPS is not installed (scripts/install-deps installs it): no other printer can be "
           "chosen";
    ASSERT_TRUE(cups.Started()) << "the test's CUPS scheduler did not start: "
                                << cups.Error().toStdString();
}

// Print Setup as the person answers it: the printer "Office", then OK.
class COfficePrinterAnswer
{
public:
    COfficePrinterAnswer()
        : m_answer([this](CPrintSetupDlg* dialog) {
              Choose(Control<QComboBox>(dialog, CPrintSetupDlg::IDC_PRINTER),
                     QStringLiteral("Office"));
              QTest::mouseClick(Control<QPushButton>(dialog, IDOK), Qt::LeftButton);
          })
    {
    }
    bool Answered() const { return m_answer.Answered(); }

private:
    CAnswer<CPrintSetupDlg> m_answer;
};

// A shop's stock library of a single stock.
constexpr char kOneStockLibrary[] =
    "[Category,Name,Page Width,Page Height,Continuous,Top Margin,Left Margin,Type,Corner "
    "Radius,Label Width,Columns,Horz Pitch,Label Height,Rows,Vert Pitch]\r\n"
    "Standard,A4,2100,2970,0,0,0,0,0,2100,1,0,2970,1,0\r\n";

class PaneButtonsTest : public CDesignerFixture
{
protected:
    // A new sign in the designer, with a shop's stock library of two
    // categories, or of one stock.
    explicit PaneButtonsTest(bool oneStock = false)
        : cups({{QStringLiteral("Office"), {QStringLiteral("A4")}}})
    {
        if (oneStock ? WriteOneStockLibrary() : WriteLabelStockLibrary(home))
            StartDesigner(QSize(1300, 900));
    }

    bool WriteOneStockLibrary()
    {
        QFile file(home.FilePath(QStringLiteral("Stock.zel")));
        return file.open(QIODevice::WriteOnly) &&
               file.write(kOneStockLibrary) == qint64(sizeof(kOneStockLibrary) - 1);
    }

    template <class T> T* Find(int id) const
    {
        return Pane() ? Pane()->findChild<T*>(QStringLiteral("id%1").arg(id)) : nullptr;
    }

    QString PaneText(int id) const
    {
        auto* label = Find<QLabel>(id);
        return label ? label->text() : QString();
    }

    // Back in the dialog after Print Setup, the person sees the pane behind
    // it name the printer chosen before going on.
    bool ThePaneNamesOffice() const
    {
        return QTest::qWaitFor([this] { return PaneText(1529) == QStringLiteral("Office"); },
                               10000);
    }

    // Presses the stock's "Change..." of the Sign Settings pane; the Paper
    // Stock dialog it opens is answered by answer.
    void PressStockChange(std::function<void(CPaperStockDlg*)> answer, bool& answered)
    {
        ASSERT_NE(qobject_cast<CSettingsView*>(Pane()), nullptr);
        CAnswer<CPaperStockDlg> stock(std::move(answer));
        auto* change = Find<QPushButton>(1526);
        ASSERT_NE(change, nullptr);
        QTest::mouseClick(change, Qt::LeftButton);
        answered = stock.Answered();
    }

    CCupsServer cups;
};

// New sign, the pane's stock "Change...", in the Paper Stock dialog "Print
// Setup...", another printer, OK, then the stock dialog's OK: with the stock
// the sign had, with another one, and with the printer chosen from the
// Paper Design dialog of a new stock that is then cancelled. The pane the
// designer shows then names the printer and the stock.
TEST_F(PaneButtonsTest, StockChangeWithPrintSetupInsideKeepsTheDesignerUp)
{
    ASSERT_NO_FATAL_FAILURE(ExpectCupsRunning(cups));
    ASSERT_NE(frame, nullptr);
    CSettingsView::ChangePaper() = nullptr; // the frame's own command

    enum class Road { SameStock, OtherStock, FromPaperDesign };
    for (Road road : {Road::SameStock, Road::OtherStock, Road::FromPaperDesign}) {
        SCOPED_TRACE(static_cast<int>(road));
        ASSERT_TRUE(ThePrinter().SelectPrinterByName(QStringLiteral("Tabrel PDF")));
        ThePrinter().Reset(TRUE);
        ASSERT_TRUE(frame->SwitchElementView(nullptr));
        const QPointer<QWidget> before = Pane();
        QString chosenStock = ThePaper().GetPaperName();

        bool setupMet = false;
        bool stockMet = false;
        ASSERT_NO_FATAL_FAILURE(PressStockChange(
            [&](CPaperStockDlg* dialog) {
                if (road == Road::FromPaperDesign) {
                    CAnswer<CPaperDesignDlg> design([&](CPaperDesignDlg* designer) {
                        COfficePrinterAnswer inner;
                        QTest::mouseClick(
                            Control<QPushButton>(designer, CPaperDesignDlg::IDC_PRINT_SETUP),
                            Qt::LeftButton);
                        EXPECT_TRUE(inner.Answered());
                        EXPECT_TRUE(ThePaneNamesOffice());
                        QTest::mouseClick(Control<QPushButton>(designer, IDCANCEL),
                                          Qt::LeftButton);
                    });
                    QTest::mouseClick(Control<QPushButton>(dialog, CPaperStockDlg::IDC_NEW),
                                      Qt::LeftButton);
                    setupMet = design.Answered();
                } else {
                    COfficePrinterAnswer setup;
                    QTest::mouseClick(
                        Control<QPushButton>(dialog, CPaperStockDlg::IDC_PRINT_SETUP),
                        Qt::LeftButton);
                    setupMet = setup.Answered();
                    EXPECT_TRUE(ThePaneNamesOffice());
                }
                auto* list = Control<QListWidget>(dialog, CPaperStockDlg::IDC_STOCK_LIST);
                if (road == Road::OtherStock) {
                    // The other category, whose first stock the list shows.
                    auto* category = Control<QComboBox>(dialog, CPaperStockDlg::IDC_CATEGORY);
                    ASSERT_GT(category->count(), 1);
                    category->setCurrentIndex((category->currentIndex() + 1) % category->count());
                }
                chosenStock = list->currentItem()->text();
                QTest::mouseClick(Control<QPushButton>(dialog, IDOK), Qt::LeftButton);
            },
            stockMet));
        ASSERT_TRUE(stockMet);
        ASSERT_TRUE(setupMet);
        EXPECT_EQ(ThePrinter().GetDeviceName(), QStringLiteral("Office"));
        EXPECT_EQ(ThePaper().GetPaperName(), chosenStock);
        EXPECT_TRUE(frame->Document().IsModified());

        // Once the click is over, the pane shown is a settings pane made
        // anew that names what was chosen.
        ASSERT_TRUE(QTest::qWaitFor([&] { return before.isNull(); }, 10000));
        ASSERT_NE(qobject_cast<CSettingsView*>(Pane()), nullptr);
        EXPECT_EQ(PaneText(1529), QStringLiteral("Office"));
        EXPECT_EQ(PaneText(1528), chosenStock);
        EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
        frame->Document().SetModifiedFlag(false);
    }
    ASSERT_TRUE(ThePrinter().SelectPrinterByName(QStringLiteral("Tabrel PDF")));
    ThePrinter().Reset(TRUE);
}

class PaneButtonsOneStockTest : public PaneButtonsTest
{
protected:
    PaneButtonsOneStockTest() : PaneButtonsTest(true) {}
};

// With one stock the pane's stock "Change..." opens the Paper Design dialog
// for a new stock: "Print Setup..." there, another printer, OK, then Cancel.
// The designer stays up, its pane naming the printer.
TEST_F(PaneButtonsOneStockTest, NewStockWithPrintSetupInsideKeepsTheDesignerUp)
{
    ASSERT_NO_FATAL_FAILURE(ExpectCupsRunning(cups));
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(ThePaper().StockCount(), 1);
    CSettingsView::ChangePaper() = nullptr;
    ASSERT_TRUE(frame->SwitchElementView(nullptr));
    const QPointer<QWidget> before = Pane();
    const QString stock = ThePaper().GetPaperName();

    CAnswer<CPaperDesignDlg> design([this](CPaperDesignDlg* designer) {
        COfficePrinterAnswer setup;
        QTest::mouseClick(Control<QPushButton>(designer, CPaperDesignDlg::IDC_PRINT_SETUP),
                          Qt::LeftButton);
        EXPECT_TRUE(setup.Answered());
        EXPECT_TRUE(ThePaneNamesOffice());
        QTest::mouseClick(Control<QPushButton>(designer, IDCANCEL), Qt::LeftButton);
    });
    auto* change = Find<QPushButton>(1526);
    ASSERT_NE(change, nullptr);
    QTest::mouseClick(change, Qt::LeftButton);
    ASSERT_TRUE(design.Answered());

    EXPECT_EQ(ThePrinter().GetDeviceName(), QStringLiteral("Office"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return before.isNull(); }, 10000));
    ASSERT_NE(qobject_cast<CSettingsView*>(Pane()), nullptr);
    EXPECT_EQ(PaneText(1529), QStringLiteral("Office"));
    EXPECT_EQ(PaneText(1528), stock);
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    ASSERT_TRUE(ThePrinter().SelectPrinterByName(QStringLiteral("Tabrel PDF")));
    ThePrinter().Reset(TRUE);
}

// Every dialog of the program's own that shows has each of its push buttons
// pressed once, but those that close it, and is then cancelled; a dialog a
// press opens is driven the same way, three deep at most. Qt's own boxes
// (files, colours) are cancelled as they show.
class CPressEveryDialogButton
{
public:
    CPressEveryDialogButton() { Watch(); }
    int driven = 0;

private:
    // A timer for each depth: the one of the dialog being driven is busy
    // in it, so the next one looks for what its presses open.
    void Watch()
    {
        auto* timer = new QTimer(&m_context);
        QObject::connect(timer, &QTimer::timeout, [this] { Look(); });
        timer->start(5);
        m_timers.push_back(timer);
    }

    void Look()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || m_driving.contains(dialog))
            return;
        const QByteArray name = dialog->metaObject()->className();
        if (!name.startsWith('C') || m_driving.size() >= 3) {
            dialog->reject();
            return;
        }
        m_driving.push_back(dialog);
        Watch();
        Drive(dialog);
        delete m_timers.back();
        m_timers.pop_back();
        m_driving.pop_back();
    }

    static bool Closes(const QPushButton* button)
    {
        if (qobject_cast<QDialogButtonBox*>(button->parentWidget()))
            return true;
        const QString name = button->objectName();
        if (name == QLatin1String("id1") || name == QLatin1String("id2") ||
            name == QLatin1String("id9"))
            return true;
        QString text = button->text();
        text.remove(QLatin1Char('&'));
        text.remove(QLatin1Char('.'));
        text.remove(QLatin1Char('<'));
        text.remove(QLatin1Char('>'));
        text = text.trimmed();
        static const QStringList closing = {
            QStringLiteral("OK"),     QStringLiteral("Cancel"), QStringLiteral("Close"),
            QStringLiteral("Finish"), QStringLiteral("Help"),   QStringLiteral("Yes"),
            QStringLiteral("No"),     QStringLiteral("Done")};
        return closing.contains(text, Qt::CaseInsensitive);
    }

    void Drive(QDialog* dialog)
    {
        ++driven;
        QPointer<QDialog> shown(dialog);
        std::set<std::pair<QString, QString>> pressed;
        for (bool more = true; more && shown && shown->isVisible();) {
            more = false;
            for (QPushButton* button : shown->findChildren<QPushButton*>()) {
                if (button->window() != shown || !button->isVisibleTo(shown) ||
                    !button->isEnabled() || Closes(button) ||
                    !pressed.insert({button->objectName(), button->text()}).second)
                    continue;
                QTest::mouseClick(button, Qt::LeftButton);
                for (int i = 0; i < 3; ++i)
                    QApplication::processEvents();
                more = true;
                break;
            }
        }
        if (shown && shown->isVisible())
            shown->reject();
    }

    QObject m_context;
    std::vector<QTimer*> m_timers;
    QList<QDialog*> m_driving;
};

// Each push button of every pane pressed once, on every page of the pane,
// and each button of the dialogs it opens: the designer stays up, and a
// pane is shown after each.
TEST_F(PaneButtonsTest, EveryPaneButtonPressedOnceLeavesTheDesignerUp)
{
    ASSERT_NE(frame, nullptr);
    CSettingsView::ChangePaper() = nullptr;
    CSettingsView::ChangePrinter() = nullptr;
    CPressEveryDialogButton dialogs;
    const char* kinds[] = {nullptr,  "CBox",    "CLine",   "CEllipse", "CText",
                           "CPriceField", "CEan13", "CCode128Auto", "CQRCode", "CImage",
                           "CArcText", "CSymbol", "CTable"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind ? kind : "sign settings");
        CElement* element = nullptr;
        if (kind) {
            element = TheElementList().CreateElement(kind);
            ASSERT_NE(element, nullptr);
            element->BeginCreate(nullptr, 40, 40);
        }
        ASSERT_TRUE(frame->SwitchElementView(element));
        ASSERT_NE(Pane(), nullptr);
        // The buttons by name and place among those of that name, page by
        // page; each found again in the pane shown when its turn comes.
        std::set<std::pair<QString, int>> pressed;
        for (bool more = true; more;) {
            more = false;
            QWidget* pane = Pane();
            ASSERT_NE(pane, nullptr);
            const QList<QTabWidget*> tabs = pane->findChildren<QTabWidget*>();
            const int pages = tabs.isEmpty() ? 1 : tabs.front()->count();
            for (int page = 0; page < pages && !more; ++page) {
                if (!tabs.isEmpty())
                    tabs.front()->setCurrentIndex(page);
                QHash<QString, int> seen;
                for (QPushButton* button : pane->findChildren<QPushButton*>()) {
                    const std::pair<QString, int> key{button->objectName(),
                                                      seen[button->objectName()]++};
                    if (!button->isVisibleTo(pane) || !button->isEnabled() ||
                        !pressed.insert(key).second)
                        continue;
                    SCOPED_TRACE(key.first.toStdString());
                    QTest::mouseClick(button, Qt::LeftButton);
                    for (int i = 0; i < 3; ++i)
                        QApplication::processEvents();
                    ASSERT_NE(Pane(), nullptr);
                    // The pane may be another now: its buttons are found anew.
                    more = true;
                    break;
                }
            }
        }
        frame->Document().SetModifiedFlag(false);
    }
    EXPECT_GT(dialogs.driven, 0);
}

} // namespace
