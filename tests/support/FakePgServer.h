// A PostgreSQL server that never gets anywhere: it speaks the start of the
// version 3 protocol on 127.0.0.1 and then falls silent, so that tests can
// see what the link does when a server hangs, and what the client sent it.
#pragma once

#include <QStringList>
#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Listens on 127.0.0.1 on a port the kernel picks, and serves any number of
// connections on one thread of its own. Every connection is offered plain
// text only (SSL and GSS encryption requests are answered 'N'), then sends
// its start-up message; what follows depends on the mode:
//
//   SilentAfterStartup  nothing more is ever said.
//   PasswordThenSilent  a clear-text password is asked for; once it comes,
//                       nothing more is said.
//   LogOnThenSilent     a clear-text password is asked for, then the log-on
//                       is completed (parameters, key data, ready for a
//                       query); queries are read and recorded, never answered.
//
// The server never closes a connection while it lives, unless the client
// closes it or breaks the protocol. Destroying it closes every socket, so a
// client blocked reading gets end-of-file, and joins the thread. What it
// keeps is bounded: a message bigger than 64 KiB is skipped unread, and each
// list keeps its first thousand entries.
//
// The accessors may be called from any thread.
class CFakePgServer
{
public:
    enum class Mode
    {
        SilentAfterStartup,
        PasswordThenSilent,
        LogOnThenSilent,
    };

    explicit CFakePgServer(Mode mode);
    ~CFakePgServer();
    CFakePgServer(const CFakePgServer&) = delete;
    CFakePgServer& operator=(const CFakePgServer&) = delete;

    // The port it listens on, 0 when it could not listen.
    quint16 Port() const { return m_port; }

    // Connections accepted so far.
    int Connections() const;
    // The "user" and "database" parameters of each start-up message, in the
    // order they came (an empty string where one was left out).
    QStringList Users() const;
    QStringList Databases() const;
    // Every password message and every simple query, in the order they came.
    QStringList Passwords() const;
    QStringList Queries() const;

    // Waits until the condition holds, checking it again whenever the server
    // has seen something new; false if it still does not hold after the
    // upper bound, which only guards against a hang. The condition is called
    // without any lock held and may use the accessors.
    bool WaitFor(const std::function<bool()>& condition, int upperBoundMs) const;

private:
    struct Client;

    void Run();
    void Accept(std::vector<Client>& clients);
    bool Read(Client& client);
    bool Parse(Client& client);
    bool Handle(Client& client, char type, const QByteArray& body);
    void Record(QStringList& list, const QByteArray& text);

    const Mode m_mode;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    quint16 m_port = 0;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    quint64 m_events = 0;
    int m_connections = 0;
    QStringList m_users;
    QStringList m_databases;
    QStringList m_passwords;
    QStringList m_queries;
};
