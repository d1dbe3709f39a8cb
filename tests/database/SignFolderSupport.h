// What the tests of signs from someone else share: a program folder with an
// A4 stock, a small shelf database, the print front end started on a folder
// of signs as the user starts it, and a click on a sign in its list; signs
// saved through the designer.
#pragma once

#include "AppContext.h"
#include "BrowseView.h"
#include "MainFrame.h"
#include "PrintFrame.h"
#include "SignApp.h"
#include "TestSupport.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QListView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <functional>

// The stock library of the program folder: one A4 sheet.
inline void WriteA4StockLibrary(const CTestHome& home)
{
    QFile file(home.FilePath("Stock.zel"));
    file.open(QIODevice::WriteOnly);
    file.write("[Category,Name,Page Width,Page Height,Continuous,Top Margin,Left Margin,Type,"
               "Corner Radius,Label Width,Columns,Horz Pitch,Label Height,Rows,Vert Pitch]\r\n"
               "Standard,A4,2100,2970,0,0,0,0,0,2100,1,0,2970,1,0\r\n");
}

// An SQLite database of one table, Shelf (RecordId, Name), holding Apples
// and Pears; false when it could not be made.
inline bool MakeShelfDatabase(const QString& path)
{
    bool made = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "shelf-fixture");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            made = q.exec("CREATE TABLE Shelf (RecordId INTEGER PRIMARY KEY, Name TEXT)") &&
                   q.exec("INSERT INTO Shelf (Name) VALUES ('Apples')") &&
                   q.exec("INSERT INTO Shelf (Name) VALUES ('Pears')");
            db.close();
        }
    }
    QSqlDatabase::removeDatabase("shelf-fixture");
    return made;
}

// The records of the Shelf table in that SQLite database, read on a
// connection of the test's own; -1 when it cannot be read.
inline int ShelfRecords(const QString& path)
{
    int records = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "shelf-count");
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("SELECT count(*) FROM Shelf") && q.next())
                records = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("shelf-count");
    return records;
}

// Starts the designer as the user does, lets `save` write signs with its
// document, and closes it again without asking; false when it did not start.
inline bool SaveThroughDesigner(const std::function<void(CSignData&)>& save)
{
    CAppContext context;
    CSignApp designer;
    designer.frameTemplate = CSignApp::DesignerFrameTemplate();
    if (!designer.InitInstance({"tabrel"}))
        return false;
    auto* frame = qobject_cast<CMainFrame*>(designer.GetMainWindow());
    if (frame) {
        save(frame->Document());
        frame->Document().SetModifiedFlag(false);
    }
    designer.ExitInstance();
    return frame != nullptr;
}

// The print front end started and showing the folder; null when it did not
// start.
inline CPrintFrame* StartPrintFrontEnd(CSignApp& app, const QString& folder)
{
    app.frameTemplate = CPrintFrame::Template();
    if (!app.InitInstance({"tabrel-print"}))
        return nullptr;
    auto* frame = qobject_cast<CPrintFrame*>(app.GetMainWindow());
    if (!frame)
        return nullptr;
    frame->resize(1200, 860);
    return frame->View()->SelectPath(folder) ? frame : nullptr;
}

// Clicks the sign of that file name in the front end's list; false when the
// list does not show it.
inline bool ClickSignInList(CPrintFrame* frame, const QString& fileName)
{
    QListView* list = frame->View()->IconList();
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data().toString() == fileName) {
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualRect(index).center());
            return true;
        }
    }
    return false;
}
