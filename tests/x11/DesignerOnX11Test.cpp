// The designer as a person meets it on a desktop: the real program on an X
// display with a window manager, its keys typed at a person's pace and its
// clicks going through the X server, so that a modal box runs between a
// press and its release as it does for a person. What it did is read from
// the sign it saves with Ctrl+S, through the program's own reader.
#include "XDisplay.h"

#include "AppContext.h"
#include "Barcode.h"
#include "BarcodeParts.h"
#include "Box.h"
#include "CupsServer.h"
#include "DatabaseLink.h"
#include "DevMode.h"
#include "ElementList.h"
#include "LabelStock.h"
#include "LogFont.h"
#include "MessageBox.h"
#include "Paper.h"
#include "PdfSupport.h"
#include "Preferences.h"
#include "Printer.h"
#include "ShellParts.h"
#include "SignData.h"
#include "Symbology.h"
#include "TestSupport.h"
#include "Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <sys/stat.h>

namespace {

// The colours of the two boxes, which nothing else on the screen shows.
constexpr QRgb kRed = 0xC81E64;
constexpr QRgb kBlue = 0x1E8CA0;
// The left edge of the band over each element pane.
constexpr QRgb kPaneBanner = 0x2B4F81;
// The row chosen in a list.
constexpr QRgb kChosenRow = 0x308CC6;
// The frame of a push button.
constexpr QRgb kButtonFrame = 0xABABAB;
// The body of the printer drawn on the print buttons.
constexpr QRgb kPrinterGrey = 0x9AA4AE;

// Which version of a file is there: a save writes a new file in its place.
struct FileStamp
{
    ino_t inode = 0;
    qint64 modified = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp Stamp(const QString& path)
{
    struct stat s
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &s) != 0)
        return {};
    return {s.st_ino, qint64(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec};
}

// The screen a test failed on, kept for looking at when TABREL_X11_SHOTS
// names a folder; what to add to the failure's message.
std::string Keep(const QImage& screen, const char* name)
{
    const QString folder = qEnvironmentVariable("TABREL_X11_SHOTS");
    if (folder.isEmpty())
        return std::string();
    const QString path = folder + u'/' + QString::fromLatin1(name) + QStringLiteral(".png");
    screen.save(path);
    return " (the screen: " + path.toStdString() + ")";
}

class DesignerOnX11Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGuiApp();
        RegisterAllClasses();
        ASSERT_TRUE(x.Start()) << x.Error().toStdString();
    }

    // Starts the designer with the sign and waits until its window is shown
    // and has the focus.
    void Open(const QString& path)
    {
        ASSERT_TRUE(x.Launch(QStringLiteral(TABREL_PROGRAM_DIR "/tabrel"), {"/nosplash", path}));
        window = x.WaitForWindow(QFileInfo(path).completeBaseName() + QStringLiteral(" - "));
        ASSERT_NE(window, 0u) << "the designer's window was not shown";
        ASSERT_TRUE(x.Activate(window));
        // The sign painted.
        ASSERT_TRUE(x.WaitUntil([&] {
            const QImage screen = x.Screenshot();
            return !FindColour(screen, kRed, Canvas(screen)).isEmpty() &&
                   !FindColour(screen, kBlue, Canvas(screen)).isEmpty();
        })) << "the sign is not shown";
    }

    // Until the window with the keys is the one with this title.
    bool WaitForTitle(const QString& title)
    {
        return x.WaitUntil([&] { return x.Title(x.ActiveWindow()) == title; });
    }

    // The row of the symbology in the Select Barcode Type list, which
    // offers the symbologies the program makes, by name.
    static int TypeRow(int id)
    {
        QStringList names;
        for (int i = 0; i < kSymbologyCount; ++i) {
            const SymbologyInfo& info = GetSymbology(i);
            if (info.listed && BarcodeClassName(i))
                names << QString::fromLatin1(info.name);
        }
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseSensitive) < 0;
        });
        return int(names.indexOf(QString::fromLatin1(GetSymbology(id).name)));
    }

    // Ctrl+S, and the sign as saved, read by the program's own reader into
    // the test's elements.
    void SaveAndRead(const QString& path)
    {
        const FileStamp before = Stamp(path);
        ASSERT_TRUE(x.Keys("ctrl+s"));
        ASSERT_TRUE(x.WaitUntil([&] { return !(Stamp(path) == before); }))
            << "Ctrl+S saved nothing";
        TheElementList().DeleteAll();
        CSignData sign;
        ASSERT_TRUE(sign.OnOpenDocument(path)) << messages.LastText().toStdString();
    }

    // The band over the element pane: from its left edge, in that colour,
    // as far right as its gradient towards light blue goes.
    static QRect Band(const QImage& screen)
    {
        QRect band = FindColour(screen, kPaneBanner);
        if (band.isEmpty())
            return band;
        const int y = band.top() + 1; // above its title
        int right = band.right();
        while (right + 1 < screen.width()) {
            const QRgb p = screen.pixel(right + 1, y);
            if (qBlue(p) < qRed(p) + 40)
                break;
            ++right;
        }
        band.setRight(right);
        return band;
    }

    // The part of the screen left of the element pane: the canvas.
    static QRect Canvas(const QImage& screen)
    {
        const QRect band = Band(screen);
        return band.isEmpty() ? screen.rect() : QRect(0, 0, band.left(), screen.height());
    }

    // Where the screen shows the sign's point: from the two coloured boxes
    // the sign is made with (see NamedSign).
    static QPoint OnScreen(const QImage& screen, CPoint p)
    {
        const QRect red = FindColour(screen, kRed, Canvas(screen));
        const QRect blue = FindColour(screen, kBlue, Canvas(screen));
        const CPoint r = kRedBox.CenterPoint();
        const CPoint b = kBlueBox.CenterPoint();
        const double sx = double(blue.center().x() - red.center().x()) / (b.x - r.x);
        const double sy = double(blue.center().y() - red.center().y()) / (b.y - r.y);
        return QPoint(int(red.center().x() + (p.x - r.x) * sx),
                      int(red.center().y() + (p.y - r.y) * sy));
    }

    // The fields of the element pane shown that span the pane (white, as
    // wide as most of the band over the pane), from the top; none while no
    // element pane is shown.
    static std::vector<QRect> WideFields(const QImage& screen)
    {
        std::vector<QRect> fields;
        const QRect band = Band(screen);
        if (band.isEmpty())
            return fields;
        const QRgb white = qRgb(255, 255, 255);
        const auto isWhite = [&](int x, int y) {
            return screen.rect().contains(x, y) && screen.pixel(x, y) == white;
        };
        // A field's top rows hold no text: its width is measured there.
        const int column = band.right() - 30;
        for (int y = band.bottom() + 1; y < screen.height(); ++y) {
            if (!isWhite(column, y) || isWhite(column, y - 1))
                continue;
            int left = column, right = column, bottom = y;
            while (isWhite(left - 1, y))
                --left;
            while (isWhite(right + 1, y))
                ++right;
            while (isWhite(column, bottom + 1))
                ++bottom;
            const QRect field(QPoint(left, y), QPoint(right, bottom));
            if (field.width() * 4 >= band.width() * 3 && field.height() >= 12 &&
                field.height() <= 40)
                fields.push_back(field);
            y = bottom;
        }
        return fields;
    }

    // A sign of a red box named "bio", a blue box named "Other" (both
    // outlined in their own colours), a Code 128 named "Code" and a text
    // named "Words".
    QString NamedSign()
    {
        const QString path = home.FilePath(QStringLiteral("names.sgn"));
        const auto box = [](const CRect& r, COLORREF colour, const char* name) {
            auto* b = new CBox;
            b->m_name = QString::fromLatin1(name);
            b->SetBounds(nullptr, r);
            b->SetFill(nullptr, TRUE, colour);
            b->SetOutlineColour(nullptr, colour);
            TheElementList().AddTail(b);
        };
        box(kRedBox, MakeRGB(0xC8, 0x1E, 0x64), "bio");
        box(kBlueBox, MakeRGB(0x1E, 0x8C, 0xA0), "Other");
        auto* code = dynamic_cast<CBarcode*>(TheElementList().CreateElement("CCode128Auto"));
        if (!code) {
            ADD_FAILURE() << "no Code 128";
            return path;
        }
        code->m_name = QStringLiteral("Code");
        code->m_origin = kBarcodeAt;
        code->RecalcPosition(nullptr);
        if (auto* text = dynamic_cast<CText*>(TheElementList().CreateElement("CText"))) {
            text->BeginCreate(nullptr, kTextAt.x, kTextAt.y);
            text->m_name = QStringLiteral("Words");
        }
        CSignData sign;
        EXPECT_TRUE(sign.OnSaveDocument(path));
        TheElementList().DeleteAll();
        return path;
    }

    // Shelf labels on the 3 x 8 stock whose product name comes from a CSV
    // file of that many records beside the sign, linked as the connection
    // wizard links a text file; the program's stock library has the stock.
    QString LinkedSign(int records)
    {
        const QString folder = home.Path();
        QByteArray csv = "Name,Code\r\n";
        for (int i = 1; i <= records; ++i)
            csv += "Product " + QByteArray::number(i) + ",C" + QByteArray::number(i) + "\r\n";
        QFile data(QDir(folder).filePath(QStringLiteral("stock.csv")));
        if (!data.open(QIODevice::WriteOnly) || data.write(csv) != csv.size()) {
            ADD_FAILURE() << "no data file";
            return QString();
        }
        data.close();
        QFile library(x.HomePath(QStringLiteral("Stock.zel")));
        EXPECT_TRUE(WriteLabelStockLibrary(home));
        EXPECT_TRUE(library.open(QIODevice::WriteOnly) && library.write(kLabelStockLibrary) > 0);
        library.close();
        EXPECT_TRUE(ThePaper().LoadStockLibrary());
        EXPECT_TRUE(ThePaper().SelectStock(QStringLiteral("Labels 3x8")));
        App().general.storeRelativePaths = 1;
        CDatabaseLink& link = TheDatabaseLink();
        link.SetDatabaseType(kDatabaseTypeText);
        link.m_textHeader = TRUE;
        EXPECT_TRUE(link.Connect(data.fileName(), TRUE)) << messages.LastText().toStdString();
        link.m_linkKind = 0;
        EXPECT_TRUE(link.OpenTable(QStringLiteral("stock#csv")));
        auto* name = static_cast<CText*>(TheElementList().CreateElement(QStringLiteral("CText")));
        name->BeginCreate(nullptr, 20, 20);
        name->m_name = QStringLiteral("Product");
        name->SetDataSource(SOURCE_DATABASE, QStringLiteral("Name"));
        const QString path = QDir(folder).filePath(QStringLiteral("shelf.sgn"));
        CSignData sign;
        EXPECT_TRUE(sign.OnSaveDocument(path));
        sign.DeleteContents();
        return path;
    }

    // The printer pictures right of the canvas, from the top: in the print
    // station the record navigator's Print All, then the print bar's Print.
    static std::vector<QRect> PrinterPictures(const QImage& screen)
    {
        std::vector<QRect> pictures;
        const QRect right(screen.width() / 2, 0, screen.width() / 2, screen.height());
        const QRect all = FindColour(screen, kPrinterGrey, right);
        for (int y = all.top(); !all.isEmpty() && y <= all.bottom();) {
            const QRect row(all.left(), y, all.width(), 1);
            if (FindColour(screen, kPrinterGrey, row).isEmpty()) {
                ++y;
                continue;
            }
            // The picture's grey is in bands a few rows apart.
            int bottom = y;
            for (int next = y + 1; next <= all.bottom() && next <= bottom + 6; ++next)
                if (!FindColour(screen, kPrinterGrey, row.translated(0, next - y)).isEmpty())
                    bottom = next;
            pictures.push_back(FindColour(screen, kPrinterGrey,
                                          QRect(all.left(), y, all.width(), bottom - y + 1)));
            y = bottom + 1;
        }
        return pictures;
    }

    // The print bar's Return button, the last in the row of its Print: the
    // inside of its frame; empty when the station is not shown.
    static QRect ReturnButton(const QImage& screen)
    {
        const std::vector<QRect> pictures = PrinterPictures(screen);
        if (pictures.size() < 2)
            return QRect();
        const QRect print = pictures.back();
        const int y = print.center().y();
        // From the right edge of the screen, past the pane's background, to
        // the button's frame.
        int right = screen.width() - 2;
        while (right > print.right() && qGray(screen.pixel(right, y)) >= 0xD0)
            --right;
        if (right <= print.right() + 20)
            return QRect();
        // Up and down its face beside the frame, where no caption is.
        const int column = right - 4;
        int top = y, bottom = y;
        while (top > 0 && qGray(screen.pixel(column, top - 1)) >= 0xD0)
            --top;
        while (bottom + 1 < screen.height() && qGray(screen.pixel(column, bottom + 1)) >= 0xD0)
            ++bottom;
        // Left along its face's top row to the frame.
        int left = column;
        while (left > print.right() && qGray(screen.pixel(left - 1, top + 1)) >= 0xD0)
            --left;
        return QRect(QPoint(left, top), QPoint(right - 1, bottom));
    }

    // The dark pixels of the button's caption: their smallest rectangle.
    static QRect Caption(const QImage& screen, const QRect& button)
    {
        int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
        for (int y = button.top() + 2; y <= button.bottom() - 2; ++y)
            for (int x = button.left() + 2; x <= button.right() - 2; ++x)
                if (qGray(screen.pixel(x, y)) < 0x80) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return left > right ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    }

    // The push buttons of the part of a picture of windows, by their
    // frames: from their face's light top down to their frame's bottom
    // (text fields, white inside, and the button with the focus, framed in
    // the highlight's blue, are left out).
    static std::vector<QRect> Buttons(const QImage& image, QRect within = QRect())
    {
        within = within.isNull() ? image.rect() : within.intersected(image.rect());
        std::vector<QRect> buttons;
        const auto frame = [&](int x, int y) {
            return (image.pixel(x, y) & 0xFFFFFF) == (kButtonFrame & 0xFFFFFF);
        };
        for (int y = within.top(); y + 2 <= within.bottom(); ++y) {
            for (int x = within.left(); x <= within.right(); ++x) {
                if (!frame(x, y))
                    continue;
                int end = x;
                while (end + 1 <= within.right() && frame(end + 1, y))
                    ++end;
                const int centre = (x + end) / 2;
                const QRgb face = image.pixel(centre, y + 2);
                if (end - x >= 30 && qGray(face) >= 0xF4 && (face & 0xFFFFFF) != 0xFFFFFF) {
                    int bottom = y + 2;
                    while (bottom < within.bottom() && bottom - y <= 40 && !frame(centre, bottom))
                        ++bottom;
                    if (frame(centre, bottom) && bottom - y >= 16 && bottom - y <= 40)
                        buttons.push_back(QRect(QPoint(x, y), QPoint(end, bottom)));
                }
                x = end;
            }
        }
        return buttons;
    }

    // The picture on a button of a box, in the lower half of the box where
    // its buttons are: the green tick of the one that accepts (Yes, OK), or
    // the red cross of Cancel.
    static QRect ButtonPicture(const QImage& box, bool accepts)
    {
        QRect picture;
        for (int y = box.height() / 2; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x) {
                const QRgb p = box.pixel(x, y);
                if (accepts ? qGreen(p) > qRed(p) + 10 && qGreen(p) > qBlue(p) + 20
                            : qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60)
                    picture |= QRect(x, y, 1, 1);
            }
        return picture;
    }

    static constexpr CRect kRedBox{200, 200, 600, 500};
    static constexpr CRect kBlueBox{1000, 900, 1400, 1200};
    static constexpr CPoint kBarcodeAt{200, 1400};
    static constexpr CPoint kTextAt{1000, 1800};

    CTestHome home;
    CMessageResponder messages;
    CAppContext context;
    CXDisplay x;
    qulonglong window = 0;
};

} // namespace

// A name that is taken, typed into an element's Element Name field and left
// by a click on the canvas, is said once; after OK the field keeps what was
// typed and the keys, so that the name can be put right there and the
// element keeps it.
TEST_F(DesignerOnX11Test, ARefusedNameKeepsItsFieldWhenTheCanvasIsClicked)
{
    const QString path = NamedSign();
    ASSERT_NO_FATAL_FAILURE(Open(path));
    struct Case
    {
        const char* what;
        const char* element;
        bool barcode;
        const char* typed;  // taken
        bool onTheOtherBox; // else on an empty place of the sign
        const char* fixed;
    };
    const Case cases[] = {
        {"the barcode's name, the other box clicked", "Code", true, "Other", true, "Mended"},
        {"the box's name, an empty place clicked", "bio", false, "Other", false, "Fresh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage screen = x.Screenshot();
        const CPoint at =
            c.barcode ? CPoint(kBarcodeAt.x + 60, kBarcodeAt.y + 60) : kRedBox.CenterPoint();
        ASSERT_TRUE(x.Click(OnScreen(screen, at)));
        // The element's pane: its Element Name field is the first field
        // across the pane, the barcode's the second (under its data).
        const size_t index = c.barcode ? 1 : 0;
        std::vector<QRect> fields;
        ASSERT_TRUE(x.WaitUntil([&] {
            screen = x.Screenshot();
            fields = WideFields(screen);
            return fields.size() > index;
        })) << "no element pane"
            << Keep(screen, "pane");
        ASSERT_TRUE(x.Click(fields[index].center()));
        ASSERT_TRUE(x.Keys("ctrl+a"));
        ASSERT_TRUE(x.Type(QString::fromLatin1(c.typed)));
        const QPoint elsewhere = c.onTheOtherBox ? OnScreen(screen, kBlueBox.CenterPoint())
                                                 : OnScreen(screen, CPoint(1500, 300));
        ASSERT_TRUE(x.Click(elsewhere));
        // The message, answered with Return.
        const qulonglong box = x.WaitForOtherActive(window);
        ASSERT_NE(box, 0u) << "no message";
        ASSERT_TRUE(x.Keys("Return"));
        ASSERT_TRUE(x.WaitForActive(window)) << "a second message, or the window lost the keys";
        // The name put right where it was typed.
        ASSERT_TRUE(x.Keys("ctrl+a"));
        ASSERT_TRUE(x.Type(QString::fromLatin1(c.fixed)));
        ASSERT_TRUE(x.Keys("Return"));
        ASSERT_EQ(x.ActiveWindow(), window) << "a message for a name that is free";
        ASSERT_NO_FATAL_FAILURE(SaveAndRead(path));
        ASSERT_EQ(TheElementList().GetCount(), 4);
        CElement* renamed = TheElementList().FindByName(QString::fromLatin1(c.fixed));
        ASSERT_NE(renamed, nullptr) << "the name typed after OK went nowhere";
        EXPECT_EQ(dynamic_cast<CBarcode*>(renamed) != nullptr, c.barcode)
            << "another element took the name";
        EXPECT_EQ(TheElementList().FindByName(QString::fromLatin1(c.element)), nullptr)
            << "the element typed into kept its old name";
        EXPECT_NE(TheElementList().FindByName(QString::fromLatin1(c.typed)), nullptr)
            << "the element whose name was taken lost it";
        TheElementList().DeleteAll();
    }
}

// A font size typed into the text pane's Size box and taken with Enter is
// the size typed, also where it begins a size of the box's list.
TEST_F(DesignerOnX11Test, ASizeTypedIntoTheSizeBoxIsTakenAsTyped)
{
    const QString path = NamedSign();
    ASSERT_NO_FATAL_FAILURE(Open(path));
    QImage screen = x.Screenshot();
    ASSERT_TRUE(x.Click(OnScreen(screen, CPoint(kTextAt.x + 40, kTextAt.y + 15))));
    // The text pane: under its list of faces (the face chosen shows as the
    // list's chosen row) the Size box.
    QPoint size;
    ASSERT_TRUE(x.WaitUntil([&] {
        screen = x.Screenshot();
        const QRect band = Band(screen);
        if (band.isEmpty())
            return false;
        const QRect chosen = FindColour(
            screen, kChosenRow,
            QRect(band.left(), band.bottom(), band.width(), screen.height() - band.bottom()));
        if (chosen.isEmpty())
            return false;
        const QRgb white = qRgb(255, 255, 255);
        // The list's bottom, at the end of the chosen row where no name is.
        int y = chosen.bottom() + 1;
        while (y < screen.height() && screen.pixel(chosen.right() - 3, y) == white)
            ++y;
        // Below, past the face's description, the box: right of where its
        // number is written.
        const int column = chosen.left() + 140;
        for (; y + 8 < screen.height(); ++y) {
            if (screen.pixel(column, y) == white && screen.pixel(column, y + 8) == white) {
                size = QPoint(column, y + 4);
                return true;
            }
        }
        return false;
    })) << "no text pane"
        << Keep(screen, "size");
    ASSERT_TRUE(x.Click(size));
    ASSERT_TRUE(x.Keys("ctrl+a"));
    ASSERT_TRUE(x.Type(QStringLiteral("7")));
    ASSERT_TRUE(x.Keys("Return"));
    ASSERT_NO_FATAL_FAILURE(SaveAndRead(path));
    auto* text = dynamic_cast<CText*>(TheElementList().FindByName(QStringLiteral("Words")));
    ASSERT_NE(text, nullptr);
    CLogFont font;
    text->GetFont(font);
    EXPECT_NEAR(font.HeightToPoints(), 7.0, 0.5);
}

// The barcode tool chosen from the Insert menu, the type chosen in its box
// and taken with Enter (for a GS1 symbol its data made in the box after:
// an application identifier added), one click on the sheet places the
// barcode there.
TEST_F(DesignerOnX11Test, TheBarcodeToolPlacesWithOneClickAfterItsBoxes)
{
    const QString path = NamedSign();
    ASSERT_NO_FATAL_FAILURE(Open(path));
    struct Case
    {
        int id;
        CPoint at; // an empty place of the sheet
    };
    const Case cases[] = {
        {SYM_CODE128_AUTO, {1500, 300}},
        {SYM_GS1_128, {1500, 700}},
        {SYM_EAN13, {200, 2400}},
        {SYM_QRCODE, {1000, 2400}},
    };
    int placed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(GetSymbology(c.id).name);
        const int row = TypeRow(c.id);
        ASSERT_GE(row, 0);
        ASSERT_TRUE(x.Activate(window));
        ASSERT_TRUE(x.Keys("alt+i c"));
        ASSERT_TRUE(WaitForTitle(QStringLiteral("Select Barcode Type")));
        ASSERT_TRUE(x.Keys(QStringLiteral("Home") + QStringLiteral(" Down").repeated(row)));
        ASSERT_TRUE(x.Keys("Return"));
        if (c.id == SYM_GS1_128) {
            ASSERT_TRUE(WaitForTitle(QStringLiteral("GS1 Barcode Data")));
            // Add... (after the list), an identifier of the list, OK.
            ASSERT_TRUE(x.Keys("Tab space"));
            ASSERT_TRUE(WaitForTitle(QStringLiteral("GS1 Application Identifiers")));
            ASSERT_TRUE(x.Keys("Down Return"));
            ASSERT_TRUE(WaitForTitle(QStringLiteral("GS1 Barcode Data")));
            ASSERT_TRUE(x.Keys("shift+Tab Return"));
        }
        ASSERT_TRUE(x.WaitForActive(window)) << "a box is still open";
        ASSERT_TRUE(x.Click(OnScreen(x.Screenshot(), c.at)));
        ++placed;
        ASSERT_NO_FATAL_FAILURE(SaveAndRead(path));
        ASSERT_EQ(TheElementList().GetCount(), 4 + placed) << "the click placed nothing";
        auto* barcode = dynamic_cast<CBarcode*>(TheElementList().GetAt(3 + placed));
        ASSERT_NE(barcode, nullptr);
        EXPECT_EQ(barcode->GetSymbologyId(), c.id);
        TheElementList().DeleteAll();
    }
}

// A barcode's symbology changed from the Layout menu, and Ctrl+Z: the
// barcode is back as it was, in its place of the paint order between the
// boxes under it and the text over it.
TEST_F(DesignerOnX11Test, UndoOfASymbologyChangeFromTheMenuPutsTheBarcodeBack)
{
    const QString path = NamedSign();
    ASSERT_NO_FATAL_FAILURE(Open(path));
    QImage screen = x.Screenshot();
    ASSERT_TRUE(x.Click(OnScreen(screen, CPoint(kBarcodeAt.x + 60, kBarcodeAt.y + 60))));
    // The barcode's pane: its data and its name across it.
    ASSERT_TRUE(x.WaitUntil([&] {
        screen = x.Screenshot();
        return WideFields(screen).size() > 1;
    })) << "no barcode pane"
        << Keep(screen, "symbology");
    const int row = TypeRow(SYM_CODE128_B);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(x.Keys("alt+l y"));
    ASSERT_TRUE(WaitForTitle(QStringLiteral("Select Barcode Type")));
    ASSERT_TRUE(x.Keys(QStringLiteral("Home") + QStringLiteral(" Down").repeated(row)));
    ASSERT_TRUE(x.Keys("Return"));
    ASSERT_TRUE(x.WaitForActive(window));

    const auto order = [] {
        QStringList names;
        for (CElement* element : TheElementList())
            names << element->m_name;
        return names;
    };
    const QStringList before{"bio", "Other", "Code", "Words"};
    ASSERT_NO_FATAL_FAILURE(SaveAndRead(path));
    EXPECT_EQ(order(), before);
    auto* changed = dynamic_cast<CBarcode*>(TheElementList().FindByName(QStringLiteral("Code")));
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->GetSymbologyId(), SYM_CODE128_B);

    ASSERT_TRUE(x.Keys("ctrl+z"));
    ASSERT_NO_FATAL_FAILURE(SaveAndRead(path));
    EXPECT_EQ(order(), before);
    auto* back = dynamic_cast<CBarcode*>(TheElementList().FindByName(QStringLiteral("Code")));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSymbologyId(), SYM_CODE128_AUTO);
    EXPECT_EQ(back->m_origin, kBarcodeAt);
    TheElementList().DeleteAll();
}

// Print All in the print station of a linked sign, its question answered
// in the program's own box by a click on Yes or by Return, printed to the
// PDF printer: the partly used last sheet waits, and the print bar's
// Eject Sheet button says so, blinking, with the pointer where the person
// left it; a click on it prints the sheet.
TEST_F(DesignerOnX11Test, EjectSheetShowsItsCaptionAfterPrintAll)
{
    struct Case
    {
        const char* what;
        int records;
        bool clickYes; // else Return
    };
    const Case cases[] = {
        {"5 records, Yes clicked", 5, true},
        {"5 records, Return", 5, false},
        {"a sheet and 6 records, Yes clicked", 30, true},
        {"a sheet and 6 records, Return", 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = LinkedSign(c.records);
        ASSERT_FALSE(path.isEmpty());
        const QString folder = QFileInfo(path).absolutePath();
        for (const QString& old : QDir(folder).entryList({"Output*.pdf"}, QDir::Files))
            ASSERT_TRUE(QFile::remove(QDir(folder).filePath(old)));
        ASSERT_TRUE(x.Launch(QStringLiteral(TABREL_PROGRAM_DIR "/tabrel"), {"/nosplash", path}));
        window = x.WaitForWindow(QStringLiteral("shelf - "));
        ASSERT_NE(window, 0u) << "the designer's window was not shown";
        ASSERT_TRUE(x.Activate(window));
        // File > Print opens the station of a linked sign.
        ASSERT_TRUE(x.Keys("ctrl+p"));
        QImage screen;
        QRect button;
        std::vector<QRect> pictures;
        ASSERT_TRUE(x.WaitUntil([&] {
            screen = x.Screenshot();
            pictures = PrinterPictures(screen);
            button = ReturnButton(screen);
            return pictures.size() == 2 && !button.isEmpty() && !Caption(screen, button).isEmpty();
        })) << "no print station"
            << Keep(screen, "station");
        const QRect idle = Caption(screen, button);
        ASSERT_TRUE(x.Click(pictures.front().center()));
        const qulonglong question = x.WaitForOtherActive(window);
        ASSERT_NE(question, 0u) << "no question";
        ASSERT_EQ(x.Title(question), QStringLiteral("Tabrel"));
        if (c.clickYes) {
            QRect yes;
            QImage box;
            ASSERT_TRUE(x.WaitUntil([&] {
                box = x.Screenshot(question);
                yes = ButtonPicture(box, true);
                return !yes.isEmpty();
            })) << "no Yes in the question"
                << Keep(box, "question");
            ASSERT_TRUE(x.ClickIn(question, yes.center()));
        } else {
            ASSERT_TRUE(x.Keys("Return"));
        }
        // The PDF printer's file, beside the sign as proposed.
        ASSERT_TRUE(WaitForTitle(QStringLiteral("Print to File")));
        ASSERT_TRUE(x.Keys("Return"));
        ASSERT_TRUE(x.WaitForActive(window)) << "a box is still open";
        // The bar says the sheet waits, under its buttons, once the run is over.
        ASSERT_TRUE(x.WaitUntil([&] {
            screen = x.Screenshot();
            button = ReturnButton(screen);
            if (button.isEmpty())
                return false;
            const QRect below(PrinterPictures(screen).back().left(), button.bottom() + 4,
                              button.right() - PrinterPictures(screen).back().left(), 30);
            return !Caption(screen, below.adjusted(-2, -2, 2, 2)).isEmpty();
        })) << "the run did not end"
            << Keep(screen, "run");
        // Its caption, shorter than Return's, goes and comes back.
        const auto shows = [&](bool caption) {
            return x.WaitUntil([&] {
                screen = x.Screenshot();
                button = ReturnButton(screen);
                const QRect ink = Caption(screen, button);
                return !button.isEmpty() &&
                       (caption ? !ink.isEmpty() && ink.width() < idle.width() : ink.isEmpty());
            });
        };
        ASSERT_TRUE(shows(true)) << "Eject Sheet is drawn blank" << Keep(screen, "eject");
        ASSERT_TRUE(shows(false)) << "Eject Sheet does not blink" << Keep(screen, "blink");
        ASSERT_TRUE(shows(true)) << "Eject Sheet is drawn blank" << Keep(screen, "eject");
        // Eject Sheet prints the last sheet: the last record is printed.
        ASSERT_TRUE(x.Click(button.center()));
        const QString last = QStringLiteral("Product%1").arg(c.records);
        ASSERT_TRUE(x.WaitUntil([&] {
            QString text;
            for (const QString& pdf : QDir(folder).entryList({"Output*.pdf"}, QDir::Files))
                text += PdfText(QDir(folder).filePath(pdf));
            text.remove(QRegularExpression(QStringLiteral("\\s")));
            return text.contains(last);
        })) << "the last sheet was not printed";
        x.EndProgram();
    }
}

// The Sign Settings pane's stock Change... clicked, in the stock dialog it
// opens (Paper Stock where the library has several stocks, Paper Design
// where it has one) Print Setup... clicked, a printer of the print
// scheduler and a paper of it chosen, OK, and the stock dialog ended with a
// click: the designer stays up, and the sign saved with Ctrl+S keeps the
// printer chosen, with the paper chosen when the stock dialog was
// cancelled, and with the stock's own paper when its OK chose the stock
// again, as the dialog's note says.
TEST_F(DesignerOnX11Test, PrintSetupFromTheStockDialogOfTheSignSettingsPane)
{
    CCupsServer cups(
        {{QStringLiteral("Office"), {QStringLiteral("A4"), QStringLiteral("Letter")}}});
    ASSERT_TRUE(cups.Installed()) << "CUPS is not installed (scripts/install-deps installs it)";
    ASSERT_TRUE(cups.Started()) << cups.Error().toStdString();
    x.SetPrintServer(cups.Address());
    struct Case
    {
        const char* dialog;
        bool library; // a library of two stocks, else the one built in
        bool ok;      // else Cancel
        const char* paper;
    };
    const Case cases[] = {
        {"Paper Stock", true, true, "A4"},
        {"Paper Stock", true, false, "US Letter"},
        {"Paper Design", false, true, "A4"},
        {"Paper Design", false, false, "US Letter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + (c.ok ? ", OK" : ", Cancel"));
        // The stocks of the case alone: the sign is made in a context of
        // its own (the one read back after a Paper Design OK has the new
        // stock as its current one).
        const CAppContext caseContext;
        QFile::remove(x.HomePath(QStringLiteral("Stock.zel")));
        if (c.library) {
            QFile library(x.HomePath(QStringLiteral("Stock.zel")));
            ASSERT_TRUE(library.open(QIODevice::WriteOnly));
            ASSERT_EQ(library.write(kLabelStockLibrary), qint64(sizeof(kLabelStockLibrary) - 1));
        }
        const QString path = NamedSign();
        ASSERT_NO_FATAL_FAILURE(Open(path));
        // The Sign Settings pane, nothing being chosen: its first button is
        // the stock's Change....
        QImage screen = x.Screenshot();
        std::vector<QRect> buttons;
        ASSERT_TRUE(x.WaitUntil([&] {
            screen = x.Screenshot();
            const QRect band = Band(screen);
            buttons = band.isEmpty() ? std::vector<QRect>()
                                     : Buttons(screen, QRect(band.left(), band.bottom(),
                                                             band.width(), screen.height()));
            return !buttons.empty();
        })) << "no Sign Settings pane"
            << Keep(screen, "settings");
        ASSERT_TRUE(x.Click(buttons.front().center()));
        ASSERT_TRUE(WaitForTitle(QString::fromLatin1(c.dialog)))
            << "another box: " << x.Title(x.ActiveWindow()).toStdString();
        const qulonglong stockDialog = x.ActiveWindow();
        // Print Setup...: the last button of the row over OK and Cancel.
        QImage picture;
        QRect printSetup;
        ASSERT_TRUE(x.WaitUntil([&] {
            picture = x.Screenshot(stockDialog);
            const std::vector<QRect> shown = Buttons(picture);
            const QRect ok = ButtonPicture(picture, true);
            if (ok.isEmpty())
                return false;
            printSetup = QRect();
            for (const QRect& b : shown)
                if (b.bottom() < ok.top() &&
                    (printSetup.isEmpty() || b.right() > printSetup.right()))
                    printSetup = b;
            return !printSetup.isEmpty();
        })) << "no Print Setup..."
            << Keep(picture, "stockdialog");
        // The dialog's OK or Cancel as it shows before Print Setup covers it.
        const QImage before = picture;
        const QRect end = ButtonPicture(before, c.ok);
        ASSERT_FALSE(end.isEmpty()) << Keep(before, "stockdialog");
        ASSERT_TRUE(x.ClickIn(stockDialog, printSetup.center()));
        ASSERT_TRUE(WaitForTitle(QStringLiteral("Print Setup")));
        // The printer by its name's first letter, the paper likewise, OK.
        ASSERT_TRUE(x.Keys("alt+n"));
        ASSERT_TRUE(x.Type(QStringLiteral("O")));
        ASSERT_TRUE(x.Keys("alt+z"));
        ASSERT_TRUE(x.Type(QStringLiteral("U")));
        ASSERT_TRUE(x.Keys("Return"));
        // Back in the stock dialog: its OK or Cancel.
        ASSERT_TRUE(WaitForTitle(QString::fromLatin1(c.dialog)))
            << "back in another window: " << x.Title(x.ActiveWindow()).toStdString();
        ASSERT_EQ(x.ActiveWindow(), stockDialog);
        // Until the dialog has painted itself again, the place where Print
        // Setup was still shows its pixels (its own OK and Cancel among
        // them): the button is clicked once its picture is found alone,
        // where it was before.
        ASSERT_TRUE(x.WaitUntil([&] {
            picture = x.Screenshot(stockDialog);
            return ButtonPicture(picture, c.ok) == end;
        })) << Keep(picture, "stockdialog-after")
            << Keep(before, "stockdialog-before");
        ASSERT_TRUE(x.ClickIn(stockDialog, end.center()));
        ASSERT_TRUE(x.WaitForActive(window))
            << "a box is still open: " << x.Title(x.ActiveWindow()).toStdString()
            << Keep(x.Screenshot(), "still-open");
        ASSERT_NO_FATAL_FAILURE(SaveAndRead(path));
        ASSERT_EQ(x.Program().state(), QProcess::Running) << "the designer went";
        EXPECT_EQ(TheElementList().GetCount(), 4);
        const CDevMode& kept = ThePrinter().GetDevMode();
        EXPECT_EQ(kept.DeviceName(), QStringLiteral("Office"));
        EXPECT_EQ(kept.FormName(), QString::fromLatin1(c.paper));
        TheElementList().DeleteAll();
        x.EndProgram();
    }
}
