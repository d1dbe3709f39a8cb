// A real X display for the tests that drive the programs as a person does:
// a private Xvfb with openbox as its window manager, the program started on
// it as its own process, and xdotool's keys and clicks going through the X
// server. What the program shows is read from the screen (xwd) and from its
// windows' titles; what it holds, from the files it saves. Every wait is on a
// condition and has a bound; every process started here ends with the test,
// and with the test program should it die.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// The bound of every wait for something the program does.
constexpr int kXWaitMs = 60000;

class CXDisplay
{
public:
    CXDisplay();
    ~CXDisplay();
    CXDisplay(const CXDisplay&) = delete;
    CXDisplay& operator=(const CXDisplay&) = delete;

    // Starts the server and the window manager; false with the reason in
    // Error() when either could not be started.
    bool Start();
    const QString& Error() const { return m_error; }
    QString Name() const { return m_name; }

    // The environment of a program shown on this display, in a home of its
    // own: its profile, program folder and temporary files are the test's.
    QProcessEnvironment Environment() const;
    // The print scheduler the programs started from now on print through
    // (CUPS_SERVER: a socket or a host and port); else the environment's.
    void SetPrintServer(const QString& server) { m_printServer = server; }
    QString HomePath(const QString& name = QString()) const;

    // Starts a program of the build tree on the display; false when it did
    // not start.
    bool Launch(const QString& program, const QStringList& arguments);
    QProcess& Program() { return *m_program; }
    // Ends the program (when it still runs) without a question.
    void EndProgram();

    // Runs xdotool with these arguments to its end (bounded); its output.
    bool Xdo(const QStringList& arguments, QByteArray* output = nullptr, int boundMs = kXWaitMs);
    // Keys and text at a person's pace, to the window that has the focus.
    bool Keys(const QString& keys);
    bool Type(const QString& text);
    // A click of the left button at a point of the screen.
    bool Click(QPoint at);
    // A click of the left button at a point of the window, from its
    // top-left corner inside the window manager's frame.
    bool ClickIn(qulonglong window, QPoint at);

    // The window of the program that matches the title (a regular
    // expression), once shown; 0 when none was shown within the bound.
    qulonglong WaitForWindow(const QString& title, int boundMs = kXWaitMs);
    qulonglong ActiveWindow();
    QString Title(qulonglong window);
    // Until the window that has the focus is another than this one; that
    // one, or 0 when none came within the bound.
    qulonglong WaitForOtherActive(qulonglong window, int boundMs = kXWaitMs);
    bool WaitForActive(qulonglong window, int boundMs = kXWaitMs);
    // Activates the window and waits until it has the focus.
    bool Activate(qulonglong window);
    // Until the condition holds, looked at again and again within the bound.
    bool WaitUntil(const std::function<bool()>& condition, int boundMs = kXWaitMs);

    // The whole screen as it is shown now.
    QImage Screenshot();
    // What the window holds, read from the window itself: a modal box is
    // read this way, as a dump of the whole screen shows it black here.
    QImage Screenshot(qulonglong window);

private:
    void Stop(std::unique_ptr<QProcess>& process);

    QTemporaryDir m_home;
    QString m_name;
    QString m_error;
    QString m_printServer;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_windowManager;
    std::unique_ptr<QProcess> m_program;
};

// Reads an X window dump (xwd's own format) of a true-colour screen.
QImage ReadWindowDump(const QByteArray& dump);

// The smallest rectangle that holds every pixel of this colour in the part
// of the image; empty when there is none.
QRect FindColour(const QImage& image, QRgb colour, const QRect& within = QRect());
