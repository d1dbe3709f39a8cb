// Whether the texts a window shows are whole: list columns as wide as what
// they hold, titles with room in the title bar, labels without a stray "&".
#pragma once

#include <QAbstractItemModel>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QTreeView>
#include <QWidget>

// The texts of the view's rows (the first rows, up to `rows`) that are wider
// than their column, as "column: text"; a column's first cell also holds its
// picture when it has one.
inline QStringList CutColumnTexts(const QTreeView& view, int rows = 40)
{
    QStringList cut;
    const QAbstractItemModel* model = view.model();
    if (!model)
        return cut;
    const QModelIndex root = view.rootIndex();
    const QFontMetrics metrics(view.font());
    // The margins an item's text keeps from the edges of its cell.
    const int margins = 2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
    for (int row = 0; row < std::min(rows, model->rowCount(root)); ++row) {
        for (int column = 0; column < model->columnCount(root); ++column) {
            if (view.isColumnHidden(column))
                continue;
            const QModelIndex index = model->index(row, column, root);
            const QString text = index.data(Qt::DisplayRole).toString();
            int needed = metrics.horizontalAdvance(text) + margins;
            if (!index.data(Qt::DecorationRole).isNull())
                needed += view.iconSize().isValid() ? view.iconSize().width() : 16;
            if (view.columnWidth(column) < needed)
                cut << QStringLiteral("%1: %2 (%3 < %4)")
                           .arg(model->headerData(column, Qt::Horizontal).toString(), text)
                           .arg(view.columnWidth(column))
                           .arg(needed);
        }
    }
    return cut;
}

// Qt's own file boxes keep their columns' widths in the user's settings and
// take them up again: a test starts from none kept, and puts back what was
// kept before when it ends.
class CFreshFileBoxColumns
{
public:
    CFreshFileBoxColumns() : m_settings(QSettings::UserScope, QStringLiteral("QtProject"))
    {
        m_kept = m_settings.value(Key());
        m_settings.remove(Key());
        m_settings.sync();
    }
    ~CFreshFileBoxColumns()
    {
        if (m_kept.isValid())
            m_settings.setValue(Key(), m_kept);
        else
            m_settings.remove(Key());
        m_settings.sync();
    }
    CFreshFileBoxColumns(const CFreshFileBoxColumns&) = delete;
    CFreshFileBoxColumns& operator=(const CFreshFileBoxColumns&) = delete;

private:
    static QString Key() { return QStringLiteral("FileDialog/treeViewHeader"); }
    QSettings m_settings;
    QVariant m_kept;
};

// The detail list of Qt's own file box.
inline QTreeView* FileBoxDetails(const QFileDialog& box)
{
    return box.findChild<QTreeView*>(QStringLiteral("treeView"));
}

// The detail list's columns stand side by side in the list, or the box has
// grown as wide as the screen lets it.
inline bool ColumnsSideBySide(const QFileDialog& box, const QTreeView& details)
{
    if (details.header()->length() <= details.viewport()->width())
        return true;
    const QScreen* screen = box.screen();
    return screen && box.width() >= screen->availableGeometry().width() * 9 / 10 - 1;
}

// The window's title is narrower than the window, with room to spare for
// the title bar's picture and buttons, in a bold face as title bars use.
inline bool TitleFits(const QWidget& window)
{
    QFont bold = window.font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + 100 <= window.width();
}

// The labels below root that show an "&" as it is: a mnemonic with no
// control to lead to.
inline QStringList StrayAmpersands(const QWidget& root)
{
    QStringList stray;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        QString text = label->text();
        text.remove(QStringLiteral("&&"));
        if (text.contains(u'&') && !label->buddy() && label->textFormat() != Qt::RichText &&
            !Qt::mightBeRichText(label->text()))
            stray << label->text();
    }
    return stray;
}
