#include "WindowInUse.h"

#include <algorithm>
#include <vector>

namespace {

// Every hold, once for each handler that runs; and the windows put away
// while held.
std::vector<QPointer<QWidget>>& Holds()
{
    static std::vector<QPointer<QWidget>> holds;
    return holds;
}

struct PutAwayWindow
{
    QPointer<QWidget> window;
    bool going = false; // its deletion is asked for
};

std::vector<PutAwayWindow>& PutAway()
{
    static std::vector<PutAwayWindow> windows;
    return windows;
}

} // namespace

CWindowInUse::CWindowInUse(QWidget* window) : m_window(window)
{
    Holds().push_back(m_window);
}

CWindowInUse::~CWindowInUse()
{
    auto& holds = Holds();
    // This hold, or one of a window already gone.
    const auto it = std::find_if(holds.rbegin(), holds.rend(), [this](const QPointer<QWidget>& w) {
        return w == m_window;
    });
    if (it != holds.rend())
        holds.erase(std::next(it).base());
    std::erase_if(holds, [](const QPointer<QWidget>& w) { return w.isNull(); });

    // The windows put away go once nothing in them is held: later, when
    // control is back in the event loop, since the handler that let go of
    // the last one is still returning through it.
    auto& away = PutAway();
    std::erase_if(away, [](const PutAwayWindow& w) { return w.window.isNull(); });
    for (PutAwayWindow& w : away) {
        if (!w.going && !IsHeld(w.window)) {
            w.going = true;
            w.window->deleteLater();
        }
    }
}

bool CWindowInUse::IsHeld(const QWidget* window)
{
    if (!window)
        return false;
    // A dialog of the window counts too: the walk goes on past windows.
    return std::any_of(Holds().begin(), Holds().end(), [window](const QPointer<QWidget>& held) {
        for (const QWidget* w = held.data(); w; w = w->parentWidget()) {
            if (w == window)
                return true;
        }
        return false;
    });
}

void DisposeOfWindow(QWidget* window, QWidget* keeper)
{
    if (!window)
        return;
    if (!CWindowInUse::IsHeld(window)) {
        delete window;
        return;
    }
    window->hide();
    window->setParent(keeper);
    window->hide();
    std::erase_if(PutAway(), [](const PutAwayWindow& w) { return w.window.isNull(); });
    PutAway().push_back({window});
}

void DeleteWindowsKeptBy(QWidget* keeper)
{
    // Those whose deletion waits for the event loop too: they point at
    // what keeper's end takes with it.
    std::vector<QPointer<QWidget>> kept;
    std::erase_if(PutAway(), [&](const PutAwayWindow& w) {
        if (w.window.isNull())
            return true;
        if (w.window->parentWidget() != keeper)
            return false;
        kept.push_back(w.window);
        return true;
    });
    for (const QPointer<QWidget>& w : kept)
        delete w.data();
}
