// Paper > Select as the user chooses a stock: its category in the list of
// categories, the stock in the list of its names, then OK.
#pragma once

#include "Commands.h"
#include "ControlById.h"
#include "DialogAnswer.h"
#include "MainFrame.h"
#include "Paper.h"
#include "PaperStockDlg.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QString>

#include <gtest/gtest.h>

inline void SelectStockInPaperDialog(CMainFrame* frame, const QString& category,
                                     const QString& name)
{
    CAnswer<CPaperStockDlg> choose([&](CPaperStockDlg* dlg) {
        Control<QComboBox>(dlg, CPaperStockDlg::IDC_CATEGORY)->setCurrentText(category);
        auto* list = Control<QListWidget>(dlg, CPaperStockDlg::IDC_STOCK_LIST);
        const auto items = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        list->setCurrentItem(items[0]);
        Control<QPushButton>(dlg, IDOK)->click();
    });
    frame->UpdateActionsNow();
    QAction* action = frame->Action(ID_PAPER_SELECT);
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    ASSERT_TRUE(choose.Answered());
    ASSERT_EQ(ThePaper().GetPaperName(), name);
}
