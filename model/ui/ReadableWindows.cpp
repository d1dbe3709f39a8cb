#include "ReadableWindows.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>

#include <algorithm>

void ShowFileBoxColumnsWhole(QFileDialog& box)
{
    if (auto* details = box.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        // Every column follows what it shows (the last one too: stretched
        // over what is left it would be cut when little is left), and a
        // list wider than the box scrolls sideways.
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setStretchLastSection(false);
        details->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    // Room for a long name with its size, type and date in one row.
    const QFontMetrics metrics(box.font());
    QSize wanted(std::max(box.width(), metrics.averageCharWidth() * 120),
                 std::max(box.height(), metrics.height() * 28));
    if (const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen()) {
        const QSize room = screen->availableGeometry().size() * 9 / 10;
        wanted = wanted.boundedTo(room);
    }
    box.resize(wanted);
}

int TitleBarWidth(const QWidget& window)
{
    QFont bold = window.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // The picture at the left, minimise, maximise and close at the right,
    // and the bar's margins.
    const int decorations = 4 * (metrics.height() + 10) + 24;
    return metrics.horizontalAdvance(window.windowTitle()) + decorations;
}

void KeepTitleWhole(QWidget& window)
{
    // What the window's layout needs stays the least width too.
    window.setMinimumWidth(std::max(
        {window.minimumWidth(), window.minimumSizeHint().width(), TitleBarWidth(window)}));
}
