/*
 * Tests for CUserList and the CLoginDlg box: how the user table is read from the shared profile,
 * how a name and password are checked, and how the box reacts to each result. The fixture writes
 * keys under "Admin/Users" through CSignApp and then calls Load on the shared
 * CUserList::Current(), so keys must be written before Load for a case to see them. Tests that
 * call LogOn answer its modal box through CAnswerDialog, and CMessageResponder records message
 * boxes so their text, count and style can be checked.
 */
#include "UserList.h"

#include "AppContext.h"
#include "MessageBox.h"
#include "Messages.h"
#include "ShellTestSupport.h"
#include "SignApp.h"
#include "TestSupport.h"
#include "ui/LoginDlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class UserListTest : public ::testing::Test
{
protected:
    // The tests build QDialog-based windows, so a widget application must exist first.
    UserListTest() { EnsureWidgetApp(); }

    // A user key of the shared profile; a null text leaves that value out.
    static void PutUser(int number, const char* name, const char* password, const char* access)
    {
        // For example, number 3 gives the section "Admin/Users/User3".
        const QString section = QStringLiteral("Admin/Users/User%1").arg(number);
        if (name)
            CSignApp::WriteProfileString(section, "name", name, true);
        if (password)
            CSignApp::WriteProfileString(section, "password", password, true);
        if (access)
            CSignApp::WriteProfileString(section, "access", access, true);
    }
    // The log-on switch; the LogOnNotRequired test shows that without it LogOn opens no box.
    static void PutSwitch(int value)
    {
        CSignApp::WriteProfileInt("Admin/Users", "access", value, true);
    }

    // Users are numbered from 0 in list order and access is written as decimal text; the switch is
    // set to 1 and the list is reloaded, so the returned shared list already holds these users.
    CUserList& Users(std::initializer_list<CUser> users)
    {
        int i = 0;
        for (const CUser& u : users) {
            // qPrintable's temporary buffers live until the end of this full expression, which
            // covers the call.
            PutUser(i++, qPrintable(u.name), qPrintable(u.password),
                    qPrintable(QString::number(u.access)));
        }
        PutSwitch(1);
        CUserList::Current().Load();
        return CUserList::Current();
    }

    CTestHome home;
    CAppContext context;
    CMessageResponder messages;
};

} // namespace

TEST_F(UserListTest, TableAsItIsRead)
{
    struct Key
    {
        int number;
        const char* name; // null: the value is missing
        const char* password;
        const char* access;
    };
    struct Case
    {
        const char* what;
        int logOnSwitch; // -1: no "Users" key at all
        std::vector<Key> keys;
        bool enabled;
        std::vector<CUser> expected;
    };
    // Reading stops at the first missing user number, so user 2 is dropped when 1 is absent and
    // nothing is read without user 0. With the switch at 0 users are still read but log-on is off.
    // A missing value reads as empty text or level 0, and access text that is not a number reads
    // as 0.
    const Case cases[] = {
        {"no user table", -1, {}, false, {}},
        {"the switch without user 0", 1, {{1, "Orphan", "pw", "0"}}, false, {}},
        {"users 0 and 2 without 1",
         1,
         {{0, "Ann", "Secret", "1"}, {2, "Cy", "x", "0"}},
         true,
         {{"Ann", "Secret", 1}}},
        {"keys that lack values",
         1,
         {{0, nullptr, nullptr, "2"}, {1, "Dee", nullptr, nullptr}},
         true,
         {{"", "", 2}, {"Dee", "", 0}}},
        {"switch off", 0, {{0, "Ann", "Secret", "0"}}, false, {{"Ann", "Secret", 0}}},
        {"access that is not a number", 1, {{0, "Ann", "", "admin"}}, true, {{"Ann", "", 0}}},
        {"levels other than 0, 1 and 2 kept as they are",
         1,
         {{0, "Eve", "e", "7"}, {1, "Max", "m", "-1"}},
         true,
         {{"Eve", "e", 7}, {"Max", "m", -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built before any key of the case is written.
        CTestHome caseHome;
        if (c.logOnSwitch >= 0)
            PutSwitch(c.logOnSwitch);
        for (const Key& k : c.keys)
            PutUser(k.number, k.name, k.password, k.access);
        CUserList& users = CUserList::Current();
        users.Load();
        // IsLogOnEnabled gives an integer, so it is turned into a bool before comparing.
        EXPECT_EQ(users.IsLogOnEnabled() != 0, c.enabled);
        // ASSERT rather than EXPECT, so the loop below never indexes past the read list.
        ASSERT_EQ(users.Users().size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(users.Users()[i].name, c.expected[i].name);
            EXPECT_EQ(users.Users()[i].password, c.expected[i].password);
            EXPECT_EQ(users.Users()[i].access, c.expected[i].access);
        }
    }
}

TEST_F(UserListTest, LogOnRules)
{
    // Names match without regard to case and the first match wins, so "ann" with "other" is
    // checked against Ann's password and fails.
    CUserList& users = Users({
        {"Ann", "Secret", 0},
        {"ann", "other", 0}, // same name: never reached
        {"Bob", "pw", CUserList::kNoDesignerAccess},
        {"Cy", "", 1},
    });
    struct Case
    {
        const char* name;
        const char* password;
        bool designer;
        CUserList::LogOnCheck expected;
        int index;
    };
    // Case is ignored on the password too, but spaces are not trimmed from either field. Bob is
    // refused only while the designer check is on. The index stays -1 unless the result is
    // Accepted.
    const Case cases[] = {
        {"Ann", "Secret", true, CUserList::Accepted, 0},
        {"ANN", "sECRET", true, CUserList::Accepted, 0}, // case ignored on both
        {"ann", "other", true, CUserList::InvalidPassword, -1},
        {"Ann", "Secret ", true, CUserList::InvalidPassword, -1},
        {" Ann", "Secret", true, CUserList::UnknownUser, -1},
        {"Zed", "Secret", true, CUserList::UnknownUser, -1},
        {"", "", true, CUserList::UnknownUser, -1},
        {"bob", "PW", true, CUserList::NoAccessRights, -1},
        {"bob", "PW", false, CUserList::Accepted, 2}, // the print front end lets him in
        {"bob", "no", false, CUserList::InvalidPassword, -1},
        {"Cy", "", true, CUserList::Accepted, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 / %2 / %3").arg(c.name, c.password).arg(c.designer).toStdString());
        // The setting stays on the shared list, so every case sets it again.
        users.SetCheckDesignerAccess(c.designer);
        int index = -1;
        EXPECT_EQ(users.Check(c.name, c.password, &index), c.expected);
        EXPECT_EQ(index, c.index);
    }
}

TEST_F(UserListTest, DialogStaysOpenOnAWrongEntry)
{
    CUserList& users = Users({{"Ann", "Secret", 0}, {"Bob", "pw", 2}});
    struct Case
    {
        const char* name;
        const char* password;
        int message; // 0: none, the dialog closes
        const char* nameAfter;
        const char* passwordAfter;
        // Captureless lambdas convert to this plain function pointer.
        QWidget* (*focus)(CLoginDlg&);
    };
    const auto nameEdit = [](CLoginDlg& d) -> QWidget* { return d.UserNameEdit(); };
    const auto passwordEdit = [](CLoginDlg& d) -> QWidget* { return d.PasswordEdit(); };
    // An unknown user or missing rights clears both fields and focuses the name; a wrong password
    // keeps the name, clears the password and focuses it. An accepted entry keeps both fields as
    // typed.
    const Case cases[] = {
        {"Zed", "Secret", IDS_UNKNOWN_USER, "", "", nameEdit},
        {"Ann", "wrong", IDS_INVALID_PASSWORD, "Ann", "", passwordEdit},
        {"Bob", "pw", IDS_NO_ACCESS_RIGHTS, "", "", nameEdit},
        {"ann", "SECRET", 0, "ann", "SECRET", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        CLoginDlg dialog(users, false);
        dialog.show();
        dialog.UserNameEdit()->setText(c.name);
        dialog.PasswordEdit()->setText(c.password);
        // The button named "id1" submits the entry; the last case shows it closing the box as
        // Accepted.
        dialog.findChild<QPushButton*>("id1")->click();
        EXPECT_EQ(dialog.UserNameEdit()->text(), c.nameAfter);
        EXPECT_EQ(dialog.PasswordEdit()->text(), c.passwordAfter);
        if (c.message) {
            ASSERT_EQ(messages.Count(), 1);
            EXPECT_EQ(messages.LastText(), LoadStringId(c.message));
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.focusWidget(), c.focus(dialog));
            // A refused entry leaves no user index chosen.
            EXPECT_EQ(dialog.GetUserIndex(), -1);
        } else {
            EXPECT_EQ(messages.Count(), 0);
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.GetUserIndex(), 0);
        }
    }
}

// Every level but 2 opens the designer, whatever its number.
TEST_F(UserListTest, EveryLevelButTwoLogsOnToTheDesigner)
{
    // 3, 7 and -1 lie outside 0 to 2 yet log on like 0 and 1; only 2 is refused.
    for (const char* level : {"0", "1", "3", "7", "-1"}) {
        SCOPED_TRACE(level);
        CTestHome caseHome;
        PutSwitch(1);
        PutUser(0, "Eve", "e", level);
        CUserList& users = CUserList::Current();
        users.Load();
        users.SetCheckDesignerAccess(true);
        messages.Clear();
        // Fills in and submits the box that LogOn opens.
        CAnswerDialog<CLoginDlg> answer([](CLoginDlg* d) {
            d->UserNameEdit()->setText("Eve");
            d->PasswordEdit()->setText("e");
            d->accept();
            // Refused, the box would wait for another user: it is closed.
            if (d->isVisible())
                d->reject();
        });
        // LogOn returns true when a user is accepted.
        EXPECT_TRUE(users.LogOn(FALSE));
        EXPECT_TRUE(answer.Answered());
        EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
        EXPECT_EQ(users.GetCurrentUserName(), "Eve");
    }
}

TEST_F(UserListTest, NoAccessIsAStopMessage)
{
    CUserList& users = Users({{"Bob", "pw", 2}});
    CLoginDlg dialog(users, false);
    dialog.UserNameEdit()->setText("Bob");
    dialog.PasswordEdit()->setText("pw");
    dialog.accept();
    ASSERT_EQ(messages.Count(), 1);
    // The mask keeps only the icon bits of the style, so other flags do not affect the comparison.
    EXPECT_EQ(messages.Messages()[0].style & MB_ICONMASK, unsigned(MB_ICONSTOP));
}

TEST_F(UserListTest, LogOnAndLogOff)
{
    CUserList& users = Users({{"Ann", "Secret", 0}, {"Bob", "pw", 0}});
    // The application holds no user name until a log-on succeeds.
    EXPECT_EQ(App().currentUserName(), "") << "nobody before a log-on";

    {
        CAnswerDialog<CLoginDlg> answer([](CLoginDlg* d) {
            EXPECT_EQ(d->findChild<QPushButton*>("id2")->text(), "Cancel");
            d->UserNameEdit()->setText("bob");
            d->PasswordEdit()->setText("PW");
            d->accept();
        });
        // "bob" with "PW" is accepted because case is ignored on both fields.
        EXPECT_TRUE(users.LogOn(FALSE));
        EXPECT_TRUE(answer.Answered());
    }
    // The name typed as "bob" is stored as the table spells it.
    EXPECT_EQ(App().currentUserName(), "Bob") << "the stored spelling of the name";

    // Log Off: Cancel reads "Shut Down" and leaves the user as it was.
    {
        CAnswerDialog<CLoginDlg> answer([](CLoginDlg* d) {
            EXPECT_EQ(d->findChild<QPushButton*>("id2")->text(), LoadStringId(IDS_SHUT_DOWN));
            d->reject();
        });
        // Passing TRUE opens the log-off form of the box; rejecting it makes LogOn return false.
        EXPECT_FALSE(users.LogOn(TRUE));
        EXPECT_TRUE(answer.Answered());
    }
    EXPECT_EQ(users.GetCurrentUserName(), "Bob");
}

TEST_F(UserListTest, LogOnNotRequired)
{
    // User 0 exists, but no "access" value is written under "Admin/Users".
    PutUser(0, "Ann", "Secret", "0"); // users but no switch
    CUserList& users = CUserList::Current();
    users.Load();
    CAnswerDialog<QDialog> watch([](QDialog* d) { d->reject(); });
    EXPECT_TRUE(users.LogOn(FALSE));
    EXPECT_TRUE(users.LogOn(TRUE));
    // Lets any queued dialog open before checking that none was answered.
    QApplication::processEvents();
    EXPECT_FALSE(watch.Answered());
    // No user name is set when log-on is not required.
    EXPECT_EQ(users.GetCurrentUserName(), "");
}
