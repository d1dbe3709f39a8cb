// A person stopping a print run in its Printing window, as sheets go: the
// window is looked at as it comes up and acted on once a condition holds.
#pragma once

#include "PrintBatchDlg.h"
#include "Printer.h"
#include "Types.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

// How a person stops a run in the Printing window.
enum class CancelBy
{
    Button,   // a click on its Cancel button
    CloseBox, // the window's close box
    Escape,   // the Escape key
};

// A person watching a run: takes in the Printing window as it comes up
// (seen is called then), and once the condition holds stops the run in
// that window, the way given, the Cancel button clicked as often as asked.
// The window looked at must still be the one shown when the person acts on
// it.
class CPersonCancels
{
public:
    CPersonCancels(CancelBy way, std::function<void()> seen, std::function<bool()> condition,
                   std::function<void()> done, int clicks)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [=, this] {
            if (m_cancelled)
                return;
            QWidget* shown = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->inherits("CPrintAbortDlg") && window->isVisible())
                    shown = window;
            }
            if (!m_looked && shown) {
                m_seen = shown;
                m_looked = true;
                seen();
            }
            if (!condition() || !shown)
                return;
            m_cancelled = true;
            m_sameWindow = m_seen && m_seen == shown;
            if (done)
                done();
            switch (way) {
            case CancelBy::Button: {
                auto* cancel = shown->findChild<QPushButton*>(QStringLiteral("id%1").arg(IDCANCEL));
                m_buttonShown = cancel && cancel->isVisible() && cancel->isEnabled();
                for (int i = 0; cancel && i < clicks; ++i)
                    QTest::mouseClick(cancel, Qt::LeftButton);
                break;
            }
            case CancelBy::CloseBox:
                shown->close();
                break;
            case CancelBy::Escape:
                QTest::keyClick(shown, Qt::Key_Escape);
                break;
            }
        });
        m_timer.start(0);
    }
    bool Cancelled() const { return m_cancelled; }
    // Whether the window acted on was the one that came up first.
    bool SameWindow() const { return m_sameWindow; }
    bool ButtonShown() const { return m_buttonShown; }

private:
    QTimer m_timer;
    QPointer<QWidget> m_seen;
    bool m_looked = false;
    bool m_cancelled = false;
    bool m_sameWindow = false;
    bool m_buttonShown = true;
};

// The sheet files of print jobs still in a temporary folder.
inline QStringList SheetFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("tabrel-sheet-*.pdf")}, QDir::Files);
}

// After a person cancelled a run of one job per sheet at sheetsAtCancel
// sheets sent, sent in all: the sheet being drawn when Cancel came is the
// most that followed, no job is open, the run's sheet files are gone from
// the temporary folder, and the print bar says what was printed and that
// nothing waits, without blinking.
inline void ExpectCancelledRun(CPrintBatchDlg* batch, int sheetsAtCancel, qsizetype sent,
                               const QString& temporaryFolder)
{
    ASSERT_GE(sheetsAtCancel, 2);
    EXPECT_LE(sent, sheetsAtCancel + 1);
    EXPECT_FALSE(ThePrinter().m_jobOpen);
    EXPECT_TRUE(SheetFiles(temporaryFolder).isEmpty())
        << SheetFiles(temporaryFolder).join(' ').toStdString();
    auto* waiting = batch->findChild<QLabel*>(QStringLiteral("sheetWaiting"));
    ASSERT_NE(waiting, nullptr);
    EXPECT_TRUE(waiting->isVisible());
    EXPECT_EQ(waiting->text(),
              QStringLiteral("Printing was cancelled. Sheets printed: %1. Nothing waits to "
                             "be printed.")
                  .arg(sent));
    EXPECT_FALSE(batch->IsBlinking());
}
