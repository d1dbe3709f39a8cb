#include "FolderTreeFocus.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QTimer>
#include <QTreeView>

CFolderTreeFocus::CFolderTreeFocus(QTreeView* tree, QFileSystemModel* model)
    : QObject(tree), m_tree(tree), m_model(model)
{
    connect(m_model, &QFileSystemModel::directoryLoaded, this, &CFolderTreeFocus::OnLoaded);
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Another folder picked by the user ends the following.
                if (!m_applying && m_model->filePath(current) != m_folder)
                    m_folder.clear();
            });
}

bool CFolderTreeFocus::Show(const QString& folder)
{
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The tree leaves hidden folders out; one the user went to, or one on
    // the way to it, brings them in, else the folder has no row to show.
    if (!(m_model->filter() & QDir::Hidden)) {
        for (QFileInfo up(path); !up.isRoot(); up.setFile(up.absolutePath())) {
            if (up.isHidden()) {
                // The model filters its folders read so far again only in
                // its next sort, which it puts off; the folder's row is
                // wanted now. The trees keep the model's own order.
                m_model->setFilter(m_model->filter() | QDir::Hidden);
                m_model->sort(0, Qt::AscendingOrder);
                break;
            }
        }
    }
    if (!m_model->index(path).isValid())
        return false;
    m_folder = path;
    Apply();
    return true;
}

void CFolderTreeFocus::Apply()
{
    const QModelIndex index = m_model->index(m_folder);
    if (!index.isValid())
        return;
    m_applying = true;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        m_tree->expand(parent);
    if (m_tree->currentIndex() != index)
        m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    m_applying = false;
}

void CFolderTreeFocus::OnLoaded(const QString& path)
{
    if (m_folder.isEmpty())
        return;
    // A folder on the way (or the folder itself) has been read: its rows
    // are in and the tree lays them out; show the folder again after that.
    const QString loaded = QDir::cleanPath(path);
    if (m_folder == loaded || m_folder.startsWith(loaded.endsWith(u'/') ? loaded : loaded + u'/'))
        QTimer::singleShot(0, this, [this] {
            if (!m_folder.isEmpty())
                Apply();
        });
}
