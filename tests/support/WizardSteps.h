// The connection wizard as a user goes through it in the designer's frame:
// the wizard's buttons clicked, the controls of the page shown found by
// their names, and the common road of a text file linked with its field
// names in the first row.
#pragma once

#include "Commands.h"
#include "ConnectionWizard.h"
#include "DialogAnswer.h"
#include "MainFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

class CWizardSteps
{
public:
    explicit CWizardSteps(CConnectionWizard* wizard) : m_wizard(wizard) {}

    void Press(QWizard::WizardButton which) const
    {
        QTest::mouseClick(m_wizard->button(which), Qt::LeftButton);
    }
    template <class T = QWidget> T* On(const char* name) const
    {
        return m_wizard->currentPage()->findChild<T*>(QString::fromLatin1(name));
    }
    // Text File chosen on the first page; on the second the file named by
    // Browse... (the file chooser answers).
    void ChooseTextFile() const
    {
        On<QListWidget>("id1089")->setCurrentRow(kDatabaseTypeText);
        Press(QWizard::NextButton);
        QTest::mouseClick(On<QPushButton>("idBrowse"), Qt::LeftButton);
        Press(QWizard::NextButton);
    }

private:
    CConnectionWizard* m_wizard;
};

// Database > Connect to a text file as a user links it: Text File, the file
// chosen with Browse..., the character set the text page proposes, the
// field names in the first row, the sort field the last page proposes. The
// character set the text page proposed.
inline QString ConnectTextFile(CMainFrame* frame, const QString& path)
{
    QString proposed;
    FrameHooks().chooseFile = [path](QWidget*, const CFileChoice&) { return path; };
    CAnswer<CConnectionWizard> wizard([&proposed](CConnectionWizard* w) {
        const CWizardSteps steps(w);
        steps.ChooseTextFile();
        ASSERT_EQ(w->currentId(), CConnectionWizard::kTextPage);
        proposed = steps.On<QComboBox>("id1097")->currentText();
        steps.On<QCheckBox>("id1098")->setChecked(true);
        steps.Press(QWizard::NextButton);
        ASSERT_EQ(w->currentId(), CConnectionWizard::kSortPage);
        steps.Press(QWizard::FinishButton);
    });
    frame->UpdateActionsNow();
    frame->Action(ID_DATABASE_CONNECT)->trigger();
    EXPECT_TRUE(wizard.Answered());
    return proposed;
}
