// The designer with a large sign: one A4 sign of mixed elements (rich
// texts, prices, EAN-13s, QR Codes, pictures, a table, texts in three faces
// and boxes), built and saved once, then driven through the designer's real
// main frame at 1920 x 1200 as a user drives it: File > Open until the
// canvas is painted; a rubber band over everything (the press, the band
// stretched over all, the release that selects all); grabbing all of it and
// dropping it elsewhere; Edit > Undo and Redo of that move; Align Left;
// duplicating one element and the whole selection; resizing one box by a
// handle; one key typed into the property pane's X field, which moves the
// box; a full repaint; deleting everything and Undo; pasting one element and
// the whole selection. Each step is timed with the repaint it causes, at 200
// and at 2,000 elements, three rounds each and the best round kept. Two
// signs are driven: the plain one, each element small in its own cell and
// every picture the same small one; and the shop's one, as a shop builds
// it: rich texts of two lines in two faces, large prices and pictures
// lying over their neighbours, the pictures from ten different photographs
// of 1200 x 800, and its texts, prices and barcodes fed by typed input and
// by the fields of a linked text file of products (the barcodes' data typed
// into their pane, so that the pane shows what the canvas draws). The
// counters are milliseconds per step; once both sizes of a sign have run, a
// table of both and their ratio is printed. `make bench` runs it offscreen,
// `make bench-x11` on a virtual X display, where every repaint and every
// change of the cursor goes through the X server as on a desktop.
#include "AppContext.h"
#include "BenchSupport.h"
#include "Box.h"
#include "Commands.h"
#include "DataSourceMap.h"
#include "DatabaseLink.h"
#include "DesignView.h"
#include "ElementList.h"
#include "Image.h"
#include "LogFont.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "PaneParts.h"
#include "Paper.h"
#include "PictureBitmap.h"
#include "PriceField.h"
#include "ShellParts.h"
#include "SignApp.h"
#include "SignData.h"
#include "Table.h"
#include "TestSupport.h"
#include "Text.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

const bool g_benchScreen = [] {
    bench::UseBenchScreen();
    if (qEnvironmentVariableIsEmpty("TABREL_PX_PER_MM"))
        qputenv("TABREL_PX_PER_MM", "4");
    return true;
}();

// The steps, in the order a round runs them and the table lists them.
const char* const kSteps[] = {
    "open",          "band_press",  "band_over_all", "band_release", "grab_all",
    "drop",          "undo_move",   "redo_move",     "align",        "duplicate_one",
    "duplicate_all", "resize",      "pane_edit",     "full_repaint", "delete_all",
    "undo_delete",   "paste_one",   "paste_all",
};

// The signs driven.
enum SignKind
{
    kPlainSign,
    kShopSign
};

// The best time of each step of each sign at each size, in milliseconds.
std::map<int, std::map<int, std::map<std::string, double>>>& Results()
{
    static std::map<int, std::map<int, std::map<std::string, double>>> results;
    return results;
}

// The element of a cell: its kind by the cell's number.
enum Kind { kRichText, kPrice, kEan13, kQrCode, kPicture, kText, kBox, kKinds };

const char* const kFaces[] = {"Arial", "Times New Roman", "Courier New"};

// The shop's products: a text file of names, prices and EAN-13 codes with
// their names in the first line, as the sign links it.
constexpr int kProducts = 300;
QString ProductCode(int i)
{
    return bench::WithEanCheck(QStringLiteral("400%1").arg(i, 9, 10, QLatin1Char('0')));
}
bool WriteProducts(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes = "Name,Price,Code\r\n";
    for (int i = 1; i <= kProducts; ++i)
        bytes += QStringLiteral("Apples %1,%2.99,%3\r\n")
                     .arg(i)
                     .arg(i % 100)
                     .arg(ProductCode(i))
                     .toLatin1();
    return file.write(bytes) == bytes.size();
}

// Links the sign to the products' file, as the connection wizard leaves it.
bool LinkProducts(const QString& path)
{
    CDatabaseLink& link = TheDatabaseLink();
    link.SetDatabaseType(kDatabaseTypeText);
    link.m_textHeader = TRUE;
    if (!link.Connect(path, TRUE) || !link.OpenTable(QString()))
        return false;
    link.m_linkKind = 0;
    return true;
}

// Each barcode's data typed into its pane's Data field, as the user gives
// it: the pane keeps it as the sample, which the canvas draws. The EAN-13s
// first, then the QR Codes, so that the pane of each kind is the same.
bool TypeBarcodeData(CMainFrame* frame, std::vector<std::pair<CBarcode*, QString>> codes)
{
    std::stable_sort(codes.begin(), codes.end(), [](const auto& a, const auto& b) {
        return a.first->GetSymbologyId() < b.first->GetSymbologyId();
    });
    auto* view = qobject_cast<CDesignView*>(frame->Canvas());
    if (!view)
        return false;
    CSelection& selection = view->Selection();
    for (const auto& [code, data] : codes) {
        selection.AddElement(code);
        auto* field = frame->PropertyPane()->findChild<QLineEdit*>(QStringLiteral("id1049"));
        if (!field || selection.Primary() != code)
            return false;
        field->setFocus();
        field->selectAll();
        field->insert(data);
        if (code->GetSampleData() != data)
            return false;
    }
    selection.DeselectAll();
    return true;
}

// One sign of count elements (the table and its cells count as one each)
// in a grid over an A4 sign, with room at the right and the bottom for
// the barcodes that are wider than their cells, saved to path. The shop's
// sign takes its pictures from pictures in turn and lays its prices and
// pictures over two cells each way. False when it could not be.
bool BuildSign(CMainFrame* frame, SignKind kind, int count, const QStringList& pictures,
               const QString& products, const QString& path)
{
    const bool shop = kind == kShopSign;
    if (shop && !LinkProducts(products))
        return false;
    // The shop's data: typed, or a field of the product's record.
    const auto feed = [shop](CElement* element, int source, const char* field) {
        if (shop)
            element->SetDataSource(source, source == SOURCE_DATABASE ? QString::fromLatin1(field)
                                                                     : QString());
    };
    std::vector<std::pair<CBarcode*, QString>> typedCodes;
    CElementList& list = TheElementList();
    const int columns = std::max(1, int(std::lround(std::sqrt(count * 1600.0 / 2500.0))));
    const int rows = (count + columns - 1) / columns;
    const int pitchX = 1600 / columns;
    const int pitchY = 2500 / rows;
    // The table first, with a box and a text among its cells.
    auto* table = static_cast<CTable*>(list.CreateElement(QStringLiteral("CTable")));
    if (!table)
        return false;
    table->SetBounds(nullptr, CRect(60, 60, 60 + pitchX - 10, 60 + pitchY - 10));
    if (!table->SetFormat(QStringLiteral(
            "<table><tr><td type=\"1\"></td><td type=\"3\"></td></tr>"
            "<tr><td type=\"3\"></td><td type=\"1\"></td></tr></table>")))
        return false;
    for (int i = 1; i < count; ++i) {
        const int x = 60 + pitchX * (i % columns);
        const int y = 60 + pitchY * (i / columns);
        const CRect cell(x, y, x + std::max(20, pitchX - 10), y + std::max(20, pitchY - 10));
        // Over the cells to the right and below.
        const CRect large(x, y, x + std::max(40, 2 * pitchX - 10),
                          y + std::max(40, 2 * pitchY - 10));
        const int height = std::clamp(cell.Height() / 2, 15, 40);
        switch (i % kKinds) {
        case kRichText:
        case kText: {
            auto* text = static_cast<CText*>(list.CreateElement(QStringLiteral("CText")));
            text->BeginCreate(nullptr, cell.left, cell.top);
            if (i % kKinds == kText)
                feed(text, SOURCE_DATABASE, "Name");
            else
                feed(text, SOURCE_KEYBOARD, nullptr);
            CLogFont font(text->m_font);
            font.SetFaceName(QString::fromLatin1(kFaces[(i / kKinds) % 3]));
            font.SetHeight(height);
            text->SetFont(nullptr, font);
            if (i % kKinds == kText) {
                text->SetSampleData(nullptr, QStringLiteral("Apples %1").arg(i));
            } else if (shop) {
                // Two lines, as the pane keeps them when they are typed.
                text->m_maxLines = 2;
                text->SetSampleData(nullptr,
                                    QStringLiteral("<b>Fresh</b> <i>%1</i>\n<font face=\"%2\">"
                                                   "per kg</font>")
                                        .arg(i)
                                        .arg(QString::fromLatin1(kFaces[(i / kKinds + 1) % 3])));
            } else {
                text->SetSampleData(nullptr, QStringLiteral("<b>Fresh</b> <i>%1</i>").arg(i));
            }
            break;
        }
        case kPrice: {
            auto* price =
                static_cast<CPriceField*>(list.CreateElement(QStringLiteral("CPriceField")));
            feed(price, SOURCE_DATABASE, "Price");
            price->SetSampleData(nullptr, QStringLiteral("%1.99").arg(i % 100));
            price->SetBounds(nullptr, shop ? large : cell);
            break;
        }
        case kEan13:
        case kQrCode: {
            auto* code = static_cast<CBarcode*>(list.CreateElement(
                i % kKinds == kEan13 ? QStringLiteral("CEan13") : QStringLiteral("CQRCode")));
            code->m_origin = cell.TopLeft();
            const QString data = i % kKinds == kEan13
                                     ? ProductCode(i)
                                     : QStringLiteral("https://example.com/p/%1").arg(i);
            if (shop) {
                feed(code, i % kKinds == kEan13 ? SOURCE_DATABASE : SOURCE_KEYBOARD, "Code");
                typedCodes.emplace_back(code, data);
            } else {
                code->SetDataText(data, SOURCE_FIXED, QString(), TRUE);
            }
            code->RecalcPosition(nullptr);
            break;
        }
        case kPicture: {
            auto* image = static_cast<CImage*>(list.CreateElement(QStringLiteral("CImage")));
            if (!image->LoadFile(nullptr, pictures[(i / kKinds) % pictures.size()]))
                return false;
            const CRect& place = shop ? large : cell;
            image->BeginCreate(nullptr, place.left, place.top);
            image->m_pictureRect = place;
            image->m_frameRect = place;
            image->SetBounds(nullptr, place);
            break;
        }
        default: {
            auto* box = static_cast<CBox*>(list.CreateElement(QStringLiteral("CBox")));
            box->SetBounds(nullptr, cell);
            break;
        }
        }
    }
    if (shop) {
        TheDataSourceMap().Rebuild();
        if (!TypeBarcodeData(frame, typedCodes))
            return false;
    }
    frame->Document().m_title = QStringLiteral("Large sign");
    return frame->Document().OnSaveDocument(path);
}

// Counts the deferred work the event loop delivers: repaints, layouts,
// polishing, timers, queued calls and deferred deletes.
class CDeferredWork : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::Paint:
        case QEvent::LayoutRequest:
        case QEvent::PolishRequest:
        case QEvent::Timer:
        case QEvent::MetaCall:
        case QEvent::DeferredDelete:
            ++count;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
    int count = 0;
};

// The designer as the user drives it.
class CDriver
{
public:
    explicit CDriver(CMainFrame* frame)
        : m_frame(frame), m_view(qobject_cast<CDesignView*>(frame->Canvas()))
    {
    }
    CDesignView* View() const { return m_view; }

    // Delivers what the step left queued, the repaint among it, until a
    // pass of the event loop finds no deferred work left (a repaint or a
    // layout asked for by what the last pass did, a zero timer, a queued
    // call), then waits for the window system to have taken every drawing
    // request: the step as a person sees it end.
    static void Settle()
    {
        CDeferredWork work;
        qApp->installEventFilter(&work);
        for (int pass = 0; pass < 50; ++pass) {
            work.count = 0;
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            if (work.count == 0)
                break;
        }
        qApp->removeEventFilter(&work);
        QGuiApplication::sync();
    }
    // The milliseconds a step takes, with the repaint it causes.
    static double Time(const std::function<void()>& step)
    {
        QElapsedTimer clock;
        clock.start();
        step();
        Settle();
        return double(clock.nsecsElapsed()) / 1e6;
    }

    QPoint Dp(CPoint p) const
    {
        const CPoint d = m_view->LPtoDP(p);
        return QPoint(d.x, d.y);
    }
    QWidget* Surface() const { return m_view->viewport(); }
    void Press(CPoint p)
    {
        QTest::mousePress(Surface(), Qt::LeftButton, Qt::NoModifier, Dp(p));
    }
    void Move(CPoint p)
    {
        const QPoint d = Dp(p);
        QMouseEvent event(QEvent::MouseMove, d, Surface()->mapToGlobal(d), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Surface(), &event);
    }
    void Release(CPoint p)
    {
        QTest::mouseRelease(Surface(), Qt::LeftButton, Qt::NoModifier, Dp(p));
    }
    bool Command(int id)
    {
        m_frame->UpdateActionsNow();
        QAction* action = m_frame->Action(id);
        if (!action || !action->isEnabled())
            return false;
        action->trigger();
        return true;
    }

private:
    CMainFrame* m_frame;
    CDesignView* m_view;
};

// The first element of the kind's type name that a click on its centre
// picks: a click picks the smallest element under the pointer, and an
// element made larger or moved by an earlier step may lie under another.
CElement* FirstOf(const QString& typeName)
{
    const CElementList& list = TheElementList();
    for (CElement* element : list) {
        if (element->m_ownedByTable || element->GetTypeName() != typeName)
            continue;
        const CPoint centre = CSelection::PositionRect(element).CenterPoint();
        if (list.HitTest(centre.x, centre.y) == element)
            return element;
    }
    return nullptr;
}

// One round on the sign at path: each step's milliseconds into times (the
// smaller of what is there and what this round took). False when a step did
// not do what it should.
bool RunRound(CMainFrame* frame, const QString& path, int count,
              std::map<std::string, double>& times, std::string& failure)
{
    CDriver user(frame);
    CDesignView* view = user.View();
    CSelection& selection = view->Selection();
    const auto keep = [&times](const char* step, double ms) {
        const auto it = times.find(step);
        times[step] = it == times.end() ? ms : std::min(it->second, ms);
    };
    const auto fail = [&failure](const char* what) {
        failure = what;
        return false;
    };

    frame->Document().SetModifiedFlag(false);
    FrameHooks().chooseFile = [path](QWidget*, const CFileChoice&) { return path; };
    keep("open", CDriver::Time([&] { user.Command(ID_FILE_OPEN); }));
    FrameHooks().chooseFile = nullptr;
    CElementList& list = TheElementList();
    int elements = 0;
    for (CElement* element : list)
        elements += element->m_ownedByTable ? 0 : 1;
    if (elements != count)
        return fail("the sign did not open whole");

    // A rubber band from the sign's top-left corner over everything.
    const CPoint corner(20, 20);
    const CPoint far(2080, 2950);
    keep("band_press", CDriver::Time([&] { user.Press(corner); }));
    keep("band_over_all", CDriver::Time([&] { user.Move(far); }));
    keep("band_release", CDriver::Time([&] { user.Release(far); }));
    if (selection.GetCount() != count) {
        CRect all;
        for (CElement* element : TheElementList())
            all = CRect::Union(all, element->m_bounds);
        std::fprintf(stderr, "selected %d of %d; bounds %d %d %d %d\n", selection.GetCount(),
                     count, all.left, all.top, all.right, all.bottom);
        return fail("the band did not select everything");
    }

    // Everything grabbed by one of its boxes and dropped 5 mm on.
    CElement* box = FirstOf(QStringLiteral("Box"));
    if (!box)
        return fail("no box");
    const CPoint grab = CSelection::PositionRect(box).CenterPoint();
    const CPoint dropAt(grab.x + 50, grab.y + 50);
    keep("grab_all", CDriver::Time([&] {
        user.Press(grab);
        user.Move(CPoint(grab.x + 25, grab.y + 25));
    }));
    keep("drop", CDriver::Time([&] {
        user.Move(dropAt);
        user.Release(dropAt);
    }));
    if (selection.GetCount() != count)
        return fail("the drop lost the selection");

    keep("undo_move", CDriver::Time([&] { user.Command(ID_EDIT_UNDO); }));
    keep("redo_move", CDriver::Time([&] { user.Command(ID_EDIT_REDO); }));

    // Everything again, aligned on its primary element.
    user.Press(corner);
    user.Move(far);
    user.Release(far);
    if (selection.GetCount() != count)
        return fail("the second band did not select everything");
    keep("align", CDriver::Time([&] { user.Command(ID_ALIGN_LEFT); }));
    user.Command(ID_EDIT_UNDO);
    CDriver::Settle();

    // One box, duplicated and taken back; everything, duplicated and taken
    // back.
    const auto selectAll = [&] {
        user.Press(corner);
        user.Move(far);
        user.Release(far);
        CDriver::Settle();
        return selection.GetCount() >= count;
    };
    const auto clickOn = [&](CElement* element) {
        const CPoint centre = CSelection::PositionRect(element).CenterPoint();
        user.Press(centre);
        user.Release(centre);
        CDriver::Settle();
        return selection.GetCount() == 1 && selection.Primary() == element;
    };
    box = FirstOf(QStringLiteral("Box"));
    if (!clickOn(box))
        return fail("a click did not select the box");
    keep("duplicate_one", CDriver::Time([&] { user.Command(ID_EDIT_DUPLICATE); }));
    user.Command(ID_EDIT_UNDO);
    if (!selectAll())
        return fail("the band before duplicating did not select everything");
    keep("duplicate_all", CDriver::Time([&] { user.Command(ID_EDIT_DUPLICATE); }));
    if (list.GetCount() < 2 * count)
        return fail("everything was not duplicated");
    user.Command(ID_EDIT_UNDO);
    CDriver::Settle();

    // One box made larger by its bottom-right handle.
    box = FirstOf(QStringLiteral("Box"));
    if (!clickOn(box))
        return fail("a click did not select the box to resize");
    const CPoint handle = box->m_handles[HANDLE_BOTTOM_RIGHT].CenterPoint();
    keep("resize", CDriver::Time([&] {
        user.Press(handle);
        user.Move(CPoint(handle.x + 10, handle.y + 10));
        user.Move(CPoint(handle.x + 20, handle.y + 20));
        user.Release(CPoint(handle.x + 20, handle.y + 20));
    }));

    // A key typed into the pane's X field of the box.
    auto* field = frame->PropertyPane()->findChild<QLineEdit*>(QStringLiteral("id1002"));
    if (!field)
        return fail("the box's pane has no X field");
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_3);
    CDriver::Settle();
    const int left = box->m_bounds.left;
    keep("pane_edit", CDriver::Time([&] { QTest::keyClick(field, Qt::Key_0); }));
    if (box->m_bounds.left == left)
        return fail("the key typed into the pane did not move the box");

    keep("full_repaint", CDriver::Time([&] { view->viewport()->repaint(); }));

    // Everything deleted, and back.
    if (!selectAll())
        return fail("the band before deleting did not select everything");
    keep("delete_all", CDriver::Time([&] { user.Command(ID_EDIT_DELETE); }));
    if (!list.IsEmpty())
        return fail("delete left elements");
    keep("undo_delete", CDriver::Time([&] { user.Command(ID_EDIT_UNDO); }));
    if (list.IsEmpty())
        return fail("undo did not bring the elements back");

    // One box copied and pasted, then everything: a paste is not undone,
    // so these come last; the next round opens the sign again.
    box = FirstOf(QStringLiteral("Box"));
    if (!clickOn(box))
        return fail("a click did not select the box to copy");
    user.Command(ID_EDIT_COPY);
    const int before = list.GetCount();
    keep("paste_one", CDriver::Time([&] { user.Command(ID_EDIT_PASTE); }));
    if (list.GetCount() != before + 1)
        return fail("the box was not pasted");
    if (!selectAll())
        return fail("the band before copying did not select everything");
    user.Command(ID_EDIT_COPY);
    keep("paste_all", CDriver::Time([&] { user.Command(ID_EDIT_PASTE); }));
    if (list.GetCount() < 2 * before)
        return fail("everything was not pasted");
    frame->Document().SetModifiedFlag(false);
    return true;
}

// Ten photographs of 1200 x 800, each its own: colour running across and
// down, a disc and stripes that differ from one to the next.
QStringList WritePhotographs(const CTestHome& home)
{
    QStringList paths;
    for (int n = 0; n < 10; ++n) {
        QImage photo(1200, 800, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x) {
                const int dx = x - 300 - 60 * n;
                const int dy = y - 400;
                const bool disc = dx * dx + dy * dy < (150 + 10 * n) * (150 + 10 * n);
                const bool stripe = ((x + y * (n + 1)) / (20 + 3 * n)) % 2 == 0;
                line[x] = qRgb((x * 255 / 1200 + 25 * n) % 256, (y * 255 / 800) ^ (stripe ? 64 : 0),
                               disc ? 240 - 20 * n : (x + y + 17 * n) % 256);
            }
        }
        paths << home.FilePath(QStringLiteral("photo%1.jpg").arg(n));
        if (!photo.save(paths.back(), "JPG", 85))
            return {};
    }
    return paths;
}

void BM_LargeSign(benchmark::State& state)
{
    EnsureWidgetApp();
    CTestHome home;
    RegisterAllClasses();
    RegisterPanes();
    const int count = int(state.range(0));
    const auto kind = SignKind(state.range(1));
    QStringList pictures;
    if (kind == kShopSign) {
        pictures = WritePhotographs(home);
    } else {
        pictures << home.FilePath(QStringLiteral("logo.png"));
        QImage logo(120, 80, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        logo.save(pictures.back(), "PNG");
    }
    if (pictures.isEmpty()) {
        state.SkipWithError("the photographs could not be written");
        return;
    }
    const QString products = home.FilePath(QStringLiteral("products.csv"));
    if (kind == kShopSign && !WriteProducts(products)) {
        state.SkipWithError("the products could not be written");
        return;
    }
    const QString path = home.FilePath(QStringLiteral("large%1-%2.sgn").arg(count).arg(int(kind)));

    CAppContext context;
    CMessageResponder messages;
    messages.SetDefaultAnswer(IDNO);
    CPictureBitmap::ClearCache();
    CSignApp app;
    app.frameTemplate = CSignApp::DesignerFrameTemplate();
    auto* frame =
        app.InitInstance({"tabrel"}) ? qobject_cast<CMainFrame*>(app.GetMainWindow()) : nullptr;
    if (!frame) {
        state.SkipWithError("the designer did not start");
        return;
    }
    frame->resize(1920, 1200);
    frame->show();
    if (!QTest::qWaitForWindowExposed(frame)) {
        state.SkipWithError("the frame was not shown");
        app.ExitInstance();
        return;
    }
    std::map<std::string, double> times;
    std::string failure;
    if (!BuildSign(frame, kind, count, pictures, products, path))
        failure = "the sign could not be built and saved";
    const int rounds = 3;
    for (auto _ : state) {
        for (int round = 0; round < rounds && failure.empty(); ++round)
            RunRound(frame, path, count, times, failure);
    }
    frame->Document().SetModifiedFlag(false);
    app.ExitInstance();
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    if (messages.Count() > 0)
        std::fprintf(stderr, "message: %s\n", qPrintable(messages.LastText()));
    for (const auto& [step, ms] : times)
        state.counters[step + "_ms"] = ms;
    auto& results = Results()[kind];
    results[count] = times;

    // Both sizes done: the table of each step and the ratio of the large
    // sign's time to the small one's.
    if (results.size() == 2) {
        const auto& small = results.begin()->second;
        const auto& large = results.rbegin()->second;
        std::printf("\n%s sign\n%-16s %10s %10s %8s\n", kind == kShopSign ? "shop's" : "plain",
                    "step (ms)", std::to_string(results.begin()->first).c_str(),
                    std::to_string(results.rbegin()->first).c_str(), "ratio");
        for (const char* step : kSteps) {
            const auto s = small.find(step);
            const auto l = large.find(step);
            if (s == small.end() || l == large.end())
                continue;
            std::printf("%-16s %10.1f %10.1f %8.1f\n", step, s->second, l->second,
                        s->second > 0 ? l->second / s->second : 0.0);
        }
        std::fflush(stdout);
    }
}
BENCHMARK(BM_LargeSign)
    ->ArgNames({"elements", "shop"})
    ->Args({200, kPlainSign})
    ->Args({2000, kPlainSign})
    ->Args({200, kShopSign})
    ->Args({2000, kShopSign})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
