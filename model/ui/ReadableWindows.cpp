#include "ReadableWindows.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

// The part of the screen a window may take.
QRect Room(const QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Widens the box by what its list's columns lack, within the screen. The
// box's other parts may take a share of the new width, so it looks again
// once the box has been laid out, a few times at most.
void WidenForColumns(QFileDialog& box, QTreeView& details, int tries)
{
    const int missing = details.header()->length() - details.viewport()->width();
    const QRect room = Room(box);
    if (missing <= 0 || room.isEmpty() || tries <= 0)
        return;
    const int width = std::min(box.width() + missing, room.width() * 9 / 10);
    if (width <= box.width())
        return;
    box.resize(width, box.height());
    if (box.isVisible() && box.frameGeometry().right() > room.right())
        box.move(std::max(room.left(), room.right() - box.frameGeometry().width()), box.y());
    QPointer<QFileDialog> alive(&box);
    QPointer<QTreeView> list(&details);
    QTimer::singleShot(0, &box, [alive, list, tries] {
        if (alive && list)
            WidenForColumns(*alive, *list, tries - 1);
    });
}

} // namespace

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
        // As the columns take the widths of a folder's files, the box
        // widens to show them side by side, within the screen.
        QObject::connect(header, &QHeaderView::sectionResized, &box,
                         [&box, details] { WidenForColumns(box, *details, 4); });
    }
    // Room for a long name with its size, type and date in one row.
    const QFontMetrics metrics(box.font());
    QSize wanted(std::max(box.width(), metrics.averageCharWidth() * 120),
                 std::max(box.height(), metrics.height() * 28));
    if (const QRect room = Room(box); !room.isEmpty())
        wanted = wanted.boundedTo(room.size() * 9 / 10);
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

void KeepTitleWhole(QMessageBox& box)
{
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(TitleBarWidth(box), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
}

void KeepWithinScreen(QMessageBox& box)
{
    const QRect room = Room(box);
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (room.isEmpty() || !label || !grid)
        return;
    // The title bar and the window's frame take their share of the room.
    const QFontMetrics metrics(label->font());
    const int frame = 2 * metrics.height() + 24;
    const int most = room.height() - frame;
    // The text as the box lays it out: its lines broken at the width the
    // box gives it at most.
    const int wrapped =
        metrics
            .boundingRect(QRect(0, 0, std::max(200, std::min(500, room.width() / 2)), 0),
                          Qt::TextWordWrap | Qt::TextExpandTabs, label->text())
            .height();
    const int others = box.sizeHint().height() - label->sizeHint().height();
    if (others + std::max(wrapped, label->sizeHint().height()) <= most)
        return;
    const int index = grid->indexOf(label);
    if (index < 0)
        return;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    auto* pane = new QScrollArea(&box);
    pane->setObjectName(QStringLiteral("messageText"));
    pane->setFrameShape(QFrame::NoFrame);
    pane->setWidgetResizable(true);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->removeWidget(label);
    pane->setWidget(label);
    const int width = label->sizeHint().width() + pane->verticalScrollBar()->sizeHint().width();
    pane->setMinimumWidth(std::min(width, room.width() * 9 / 10));
    pane->setFixedHeight(std::max(metrics.height() * 3, most - others));
    grid->addWidget(pane, row, column, rowSpan, columnSpan);
}
