// A window whose own handler runs something that may replace it (a frame
// command, or a dialog that can change the printer, the stock, the
// selection or the sign) holds it in use for as long as the handler runs.
// Whoever replaces a window puts the old one away through
// DisposeOfWindow: a window nothing holds goes at once; a held one, or one
// holding a held window inside it, is hidden and kept until the last
// handler holding it has returned, and goes then. So a handler never goes
// on in a window that is gone, however deep the dialogs it opened.
#pragma once

#include <QPointer>
#include <QWidget>

class CWindowInUse
{
public:
    explicit CWindowInUse(QWidget* window);
    ~CWindowInUse();
    CWindowInUse(const CWindowInUse&) = delete;
    CWindowInUse& operator=(const CWindowInUse&) = delete;

    // Whether a handler holds the window or a window inside it now.
    static bool IsHeld(const QWidget* window);

private:
    QPointer<QWidget> m_window;
};

// Deletes the window, or, while it is held, hides it as a child of keeper
// (so that keeper's end takes it too) and deletes it once it is let go.
void DisposeOfWindow(QWidget* window, QWidget* keeper);
// Deletes now the windows keeper keeps for their handlers: keeper is going.
void DeleteWindowsKeptBy(QWidget* keeper);
