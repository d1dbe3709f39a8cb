// The file boxes the program shows, answered as a person answers them: the
// box is found once it is the active modal window, the name is typed key by
// key into its file name field and Return pressed. No hook of the program's
// is set: the box is the one a person meets.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

class CFileBoxAnswer
{
public:
    // typed: what the person types into the name field. look: runs on the
    // box as it shows, before anything is typed.
    explicit CFileBoxAnswer(QString typed, std::function<void(QFileDialog*)> look = {})
        : m_typed(std::move(typed)), m_look(std::move(look))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            m_timer.stop();
            Answer(box);
        });
        m_timer.start(5);
    }

    bool Answered() const { return m_answered; }
    // The box's title bar.
    QString Title() const { return m_title; }
    // The box is Qt's own, the one every desktop shows, not the desktop's.
    bool QtsOwn() const { return m_qtsOwn; }
    // Return closed the box, with what was typed.
    bool Accepted() const { return m_accepted; }
    // The box's window became the active one, its name field the focus.
    bool Focused() const { return m_active && m_focused; }

private:
    void Answer(QFileDialog* box)
    {
        m_answered = true;
        m_title = box->windowTitle();
        m_qtsOwn = box->testOption(QFileDialog::DontUseNativeDialog);
        if (m_look)
            m_look(box);
        auto* name = box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) {
            box->reject();
            return;
        }
        QPointer<QFileDialog> alive(box);
        // The person types into the box's window once it is the active one,
        // its name field holding the keyboard focus: only then does the box
        // follow the name as it is typed as it does for a person.
        box->activateWindow();
        m_active = QTest::qWaitForWindowActive(box);
        name->setFocus();
        m_focused = QTest::qWaitFor([name] { return name->hasFocus(); });
        // What the field proposes is typed over.
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Backspace);
        QTest::keyClicks(name, m_typed);
        // A name the box refuses brings up the box's own message (a file
        // that is not there): it is answered, and the box cancelled below.
        QTimer refused;
        QObject::connect(&refused, &QTimer::timeout, [box] {
            auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (message && message->parentWidget() == box)
                message->reject();
        });
        refused.start(5);
        QTest::keyClick(name, Qt::Key_Return);
        refused.stop();
        m_accepted = !alive || (!alive->isVisible() && alive->result() == QDialog::Accepted);
        // A box that stayed (it refused the name) is cancelled, so that the
        // test goes on and says so.
        if (alive && alive->isVisible())
            alive->reject();
    }

    QString m_typed;
    std::function<void(QFileDialog*)> m_look;
    QTimer m_timer;
    bool m_answered = false;
    bool m_qtsOwn = false;
    bool m_accepted = false;
    bool m_active = false;
    bool m_focused = false;
    QString m_title;
};
