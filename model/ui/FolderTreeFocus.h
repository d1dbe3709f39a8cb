// Shows one folder in a tree of folders over a QFileSystemModel: the
// folder is the tree's current item, the folders above it open, and the
// tree scrolled to it. The model reads folders in the background, so the
// tree's rows move while it reads the folders on the way; the folder is
// shown again each time one of them has been read, until the user picks
// another.
#pragma once

#include <QObject>
#include <QString>

class QFileSystemModel;
class QTreeView;

class CFolderTreeFocus : public QObject
{
    Q_OBJECT

public:
    CFolderTreeFocus(QTreeView* tree, QFileSystemModel* model);

    // Makes the folder the tree's current item and shows it; false when the
    // model has no such folder. A hidden folder makes the tree show hidden
    // folders from then on.
    bool Show(const QString& folder);

private:
    void Apply();
    void OnLoaded(const QString& path);

    QTreeView* m_tree;
    QFileSystemModel* m_model;
    QString m_folder; // the folder to keep shown; empty once the user moved
    bool m_applying = false;
};
