/*
 * Runs a private X display for the tests. Start launches Xvfb and reads the display number it
 * reports, then starts openbox and polls xprop until the window manager has named itself on the
 * root window. Every later child process (the program, xdotool, xwininfo, xwd) gets Environment(),
 * which points DISPLAY at that display and its home folders into the temporary folder. Waits go
 * through WaitUntil, which polls every kPollMs until its bound runs out or the launched program
 * ends. Screenshots arrive as xwd dumps that ReadWindowDump decodes, and FindColour locates a
 * colour in the resulting image. Call Start first: until it succeeds, m_name is empty and so is
 * DISPLAY.
 */
#include "XDisplay.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>
#include <QtEndian>

#include <signal.h>
#include <sys/prctl.h>

namespace {

// A child of the test ends with it, also when the test program dies.
void EndWithTheTest(QProcess& process)
{
    // The modifier runs in the child between fork and exec, so the kernel sends it SIGKILL when
    // its parent dies, even if no destructor runs.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Between two looks at something the program is doing: short, so that the
// wait ends soon after the condition holds.
constexpr int kPollMs = 25;

} // namespace

CXDisplay::CXDisplay() = default;

CXDisplay::~CXDisplay()
{
    // Clients are stopped before the window manager, and both before the server they are connected
    // to.
    Stop(m_program);
    Stop(m_windowManager);
    Stop(m_server);
}

// Asks the process to end, waits up to 5 s, then kills it and waits up to 5 s more. The pointer is
// reset in every case, so null afterwards means there is no process; a null pointer on entry
// returns at once.
void CXDisplay::Stop(std::unique_ptr<QProcess>& process)
{
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    process.reset();
}

bool CXDisplay::Start()
{
    // QTemporaryDir is invalid when its folder could not be made, and every log and home path
    // below lives in it.
    if (!m_home.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // The server says the display it took on its standard output once it
    // takes connections, so that displays never clash.
    m_server = std::make_unique<QProcess>();
    EndWithTheTest(*m_server);
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    m_server->setStandardErrorFile(m_home.filePath(QStringLiteral("xvfb.log")));
    // -displayfd 1 makes Xvfb write its display number to standard output, which is kept on its
    // own channel so it can be read. Its standard error goes to xvfb.log, and -noreset stops the
    // server from resetting when its last client leaves.
    m_server->start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1600x1000x24",
                                             "-nolisten", "tcp", "-noreset"});
    if (!m_server->waitForStarted(kXWaitMs)) {
        m_error = QStringLiteral("Xvfb did not start (scripts/install-deps installs it): ") +
                  m_server->errorString();
        return false;
    }
    QByteArray said;
    const QDeadlineTimer deadline(kXWaitMs);
    while (!said.contains('\n') && !deadline.hasExpired() &&
           m_server->state() == QProcess::Running) {
        // At the deadline the remaining time is 0, and waitForReadyRead treats -1 as no bound at
        // all, so at least 1 ms is always passed.
        m_server->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        said += m_server->readAllStandardOutput();
    }
    bool number = false;
    // For example, "99\n" trims to "99" and makes the name ":99".
    const int display = said.trimmed().toInt(&number);
    if (!said.contains('\n') || !number) {
        m_error = QStringLiteral("Xvfb gave no display");
        return false;
    }
    m_name = QStringLiteral(":%1").arg(display);

    m_windowManager = std::make_unique<QProcess>();
    EndWithTheTest(*m_windowManager);
    // Environment() carries m_name from here on, so the window manager can only be started once
    // the display is known.
    m_windowManager->setProcessEnvironment(Environment());
    m_windowManager->setStandardOutputFile(QProcess::nullDevice());
    m_windowManager->setStandardErrorFile(m_home.filePath(QStringLiteral("openbox.log")));
    m_windowManager->start(QStringLiteral("openbox"), {"--sm-disable"});
    if (!m_windowManager->waitForStarted(kXWaitMs)) {
        m_error = QStringLiteral("openbox did not start (scripts/install-deps installs it): ") +
                  m_windowManager->errorString();
        return false;
    }
    // The window manager has taken the screen once it names itself on the
    // root window.
    const bool managed = WaitUntil([this] {
        QProcess look;
        look.setProcessEnvironment(Environment());
        look.start(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
        return look.waitForFinished(kXWaitMs) && look.exitCode() == 0 &&
               look.readAllStandardOutput().contains("window id");
    });
    if (!managed) {
        m_error = QStringLiteral("openbox did not take the display");
        return false;
    }
    return true;
}

QString CXDisplay::HomePath(const QString& name) const
{
    // An empty name gives the folder itself; any other name gives a path inside it.
    return name.isEmpty() ? m_home.path() : m_home.filePath(name);
}

QProcessEnvironment CXDisplay::Environment() const
{
    // Starts from the test's own environment and overrides it, so the program's settings, data,
    // cache and temporary files all land in the temporary folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_name);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
    env.insert(QStringLiteral("TMPDIR"), m_home.path());
    env.insert(QStringLiteral("TABREL_HOME"), m_home.path());
    env.insert(QStringLiteral("TABREL_DEFAULT_PRINTER"), QStringLiteral("Tabrel PDF"));
    // CUPS_SERVER is set only after SetPrintServer; otherwise any inherited value stays.
    if (!m_printServer.isEmpty())
        env.insert(QStringLiteral("CUPS_SERVER"), m_printServer);
    // No desktop session: nothing to talk to on a bus.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // Removed so that nothing from the test's own session reaches the program.
    env.remove(QStringLiteral("XAUTHORITY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

bool CXDisplay::Launch(const QString& program, const QStringList& arguments)
{
    // Only one program runs at a time: a second Launch ends the first.
    Stop(m_program);
    m_program = std::make_unique<QProcess>();
    EndWithTheTest(*m_program);
    m_program->setProcessEnvironment(Environment());
    // The program's standard error goes to the test's own, and its standard output is discarded.
    m_program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program->setStandardOutputFile(QProcess::nullDevice());
    m_program->start(program, arguments);
    // True means only that the process started, not that it shows a window.
    return m_program->waitForStarted(kXWaitMs);
}

void CXDisplay::EndProgram()
{
    Stop(m_program);
}

// A run that outlasts boundMs is killed and counts as a failure. Output is read only after xdotool
// ends, and success needs a normal exit with code 0.
bool CXDisplay::Xdo(const QStringList& arguments, QByteArray* output, int boundMs)
{
    QProcess xdo;
    EndWithTheTest(xdo);
    xdo.setProcessEnvironment(Environment());
    xdo.start(QStringLiteral("xdotool"), arguments);
    if (!xdo.waitForStarted(kXWaitMs))
        return false;
    if (!xdo.waitForFinished(boundMs)) {
        xdo.kill();
        xdo.waitForFinished(5000);
        return false;
    }
    if (output)
        *output = xdo.readAllStandardOutput();
    return xdo.exitStatus() == QProcess::NormalExit && xdo.exitCode() == 0;
}

bool CXDisplay::Keys(const QString& keys)
{
    QStringList arguments{"key", "--clearmodifiers", "--delay", "150"};
    // Each word becomes one key argument, so "ctrl+s Return" sends two keys; repeated spaces give
    // no empty keys.
    arguments += keys.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return Xdo(arguments);
}

bool CXDisplay::Type(const QString& text)
{
    // The whole text is one argument, typed with 150 ms between characters.
    return Xdo({"type", "--clearmodifiers", "--delay", "150", text});
}

bool CXDisplay::Click(QPoint at)
{
    // --sync waits until the pointer has arrived before button 1 is pressed.
    return Xdo(
        {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

bool CXDisplay::ClickIn(qulonglong window, QPoint at)
{
    // Where the window is on the screen, as the server says (xdotool's own
    // idea of it counts the frame of a managed window twice).
    QProcess info;
    EndWithTheTest(info);
    info.setProcessEnvironment(Environment());
    // xwininfo's absolute position counts from the screen's top-left corner.
    info.start(QStringLiteral("xwininfo"), {"-id", QString::number(window)});
    if (!info.waitForFinished(kXWaitMs) || info.exitCode() != 0)
        return false;
    const QString said = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch left =
        QRegularExpression(QStringLiteral("Absolute upper-left X:\\s*(-?\\d+)")).match(said);
    const QRegularExpressionMatch top =
        QRegularExpression(QStringLiteral("Absolute upper-left Y:\\s*(-?\\d+)")).match(said);
    if (!left.hasMatch() || !top.hasMatch())
        return false;
    // For example, a window whose upper-left corner is at (100, 50), with at = (10, 20), gets a
    // click at (110, 70).
    return Click(at + QPoint(left.captured(1).toInt(), top.captured(1).toInt()));
}

qulonglong CXDisplay::WaitForWindow(const QString& title, int boundMs)
{
    // There is no program whose process id to search for, so there is no window.
    if (!m_program)
        return 0;
    // Looked for again and again rather than with xdotool's own --sync: a
    // window that goes while xdotool looks at it (one of the program's
    // helper windows as it starts) ends that look with an error.
    qulonglong found = 0;
    WaitUntil(
        [&] {
            QByteArray windows;
            // --pid limits the search to the launched program's windows. Only the first line of
            // output is used; an empty result converts to 0 and keeps the wait going.
            if (Xdo({"search", "--all", "--onlyvisible", "--pid",
                     QString::number(m_program->processId()), "--name", title},
                    &windows))
                found = windows.split('\n').first().trimmed().toULongLong();
            return found != 0;
        },
        boundMs);
    return found;
}

qulonglong CXDisplay::ActiveWindow()
{
    QByteArray id;
    if (!Xdo({"getactivewindow"}, &id))
        return 0;
    return id.trimmed().toULongLong();
}

QString CXDisplay::Title(qulonglong window)
{
    QByteArray name;
    if (!Xdo({"getwindowname", QString::number(window)}, &name))
        return QString();
    return QString::fromUtf8(name).trimmed();
}

qulonglong CXDisplay::WaitForOtherActive(qulonglong window, int boundMs)
{
    qulonglong other = 0;
    WaitUntil(
        [&] {
            const qulonglong active = ActiveWindow();
            // Once another window is seen it is kept, so the wait ends with the first one seen.
            if (active != 0 && active != window)
                other = active;
            return other != 0;
        },
        boundMs);
    return other;
}

bool CXDisplay::WaitForActive(qulonglong window, int boundMs)
{
    return WaitUntil([&] { return ActiveWindow() == window; }, boundMs);
}

bool CXDisplay::Activate(qulonglong window)
{
    // The result of windowactivate is not used; only the focus check that follows decides.
    Xdo({"windowactivate", "--sync", QString::number(window)});
    return WaitForActive(window);
}

bool CXDisplay::WaitUntil(const std::function<bool()>& condition, int boundMs)
{
    const QDeadlineTimer deadline(boundMs);
    for (;;) {
        // The condition is checked before the deadline, so even a bound of 0 gets one look.
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        // Once the launched program has ended, nothing it does can change any more: one last look
        // decides, rather than waiting out the bound.
        if (m_program && m_program->state() == QProcess::NotRunning)
            return condition();
        QThread::msleep(kPollMs);
    }
}

QImage CXDisplay::Screenshot()
{
    return Screenshot(0);
}

QImage CXDisplay::Screenshot(qulonglong window)
{
    QProcess dump;
    EndWithTheTest(dump);
    dump.setProcessEnvironment(Environment());
    // Window 0 dumps the root window, that is, the whole screen.
    dump.start(QStringLiteral("xwd"), window == 0
                                          ? QStringList{"-root", "-silent"}
                                          : QStringList{"-id", QString::number(window), "-silent"});
    // A dump that outlasts the bound is killed and gives a null image.
    if (!dump.waitForFinished(kXWaitMs)) {
        dump.kill();
        dump.waitForFinished(5000);
        return QImage();
    }
    return ReadWindowDump(dump.readAllStandardOutput());
}

// --- the window dump ----------------------------------------------------------------------

QImage ReadWindowDump(const QByteArray& dump)
{
    // The header: big-endian 32-bit words.
    enum
    {
        HeaderSize,
        FileVersion,
        PixmapFormat,
        PixmapDepth,
        Width,
        Height,
        XOffset,
        ByteOrder,
        BitmapUnit,
        BitmapBitOrder,
        BitmapPad,
        BitsPerPixel,
        BytesPerLine,
        VisualClass,
        RedMask,
        GreenMask,
        BlueMask,
        BitsPerRgb,
        ColormapEntries,
        ColourCount,
        Words
    };
    // Too short to hold the header words read here.
    if (dump.size() < Words * 4)
        return QImage();
    quint32 h[Words];
    for (int i = 0; i < Words; ++i)
        h[i] = qFromBigEndian<quint32>(dump.constData() + 4 * i);
    const qint64 width = h[Width];
    const qint64 height = h[Height];
    const qint64 line = h[BytesPerLine];
    // Pixels start after HeaderSize bytes plus 12 bytes per colour entry; for example, a header of
    // 100 bytes and 256 colours gives 100 + 3072 = 3172.
    const qint64 start = qint64(h[HeaderSize]) + 12 * qint64(h[ColourCount]);
    // A true-colour screen, as Xvfb's is: each pixel in 32 or 24 bits (xwd
    // writes 24 for a screen of depth 24, its rows as long as the
    // screen's).
    if (h[PixmapFormat] != 2 || (h[BitsPerPixel] != 32 && h[BitsPerPixel] != 24) || width <= 0 ||
        height <= 0 || width > 16384 || height > 16384)
        return QImage();
    const int bytes = int(h[BitsPerPixel] / 8);
    // Each row must hold width pixels, and every row must lie inside the dump; the products are
    // computed in qint64. For example, 1600 pixels at 32 bits need a row of at least 6400 bytes.
    if (line < bytes * width || start + line * height > dump.size())
        return QImage();
    // Counts the zero bits below the mask's lowest set bit: 0xFF0000 gives 16, and a zero mask
    // gives 0.
    const auto shift = [](quint32 mask) {
        int s = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++s;
        }
        return s;
    };
    const quint32 masks[3] = {h[RedMask], h[GreenMask], h[BlueMask]};
    const int shifts[3] = {shift(masks[0]), shift(masks[1]), shift(masks[2])};
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const char* row = dump.constData() + start + y * line;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const auto* b = reinterpret_cast<const uchar*>(row + bytes * x);
            quint32 p = 0;
            for (int i = 0; i < bytes; ++i)
                p |= quint32(b[i]) << (8 * (h[ByteOrder] == 0 ? i : bytes - 1 - i));
            // With masks 0xFF0000, 0xFF00 and 0xFF, the pixel 0x123456 becomes red 0x12, green
            // 0x34 and blue 0x56.
            out[x] = qRgb(int((p & masks[0]) >> shifts[0]), int((p & masks[1]) >> shifts[1]),
                          int((p & masks[2]) >> shifts[2]));
        }
    }
    return image;
}

QRect FindColour(const QImage& image, QRgb colour, const QRect& within)
{
    // A null rectangle means the whole image; any other is clipped to the image.
    const QRect area = within.isNull() ? image.rect() : within.intersected(image.rect());
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // Rows are read as 32-bit pixels, so the image must be in a 32-bit format such as the one
        // ReadWindowDump returns.
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            // Alpha is ignored: only red, green and blue must match.
            if ((row[x] & 0xFFFFFF) != (colour & 0xFFFFFF))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // left still holds INT_MAX when no pixel matched. For example, matches at (3, 5) and (7, 2)
    // give corners (3, 2) and (7, 5).
    if (left > right)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}
