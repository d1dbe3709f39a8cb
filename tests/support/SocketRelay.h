// A relay in front of a server that listens on a local (Unix) socket: it
// listens on a socket of the same name in a folder of its own, and passes
// every byte both ways, so that tests can see how much the server sent the
// client. The server is the PostgreSQL server of CThrowawayServer: a client
// reaches it through the relay by naming Folder() as its host.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

class CSocketRelay
{
public:
    // serverSocket: the path of the socket the server listens on; the relay
    // listens on a socket of the same file name in Folder().
    explicit CSocketRelay(const QString& serverSocket);
    ~CSocketRelay();
    CSocketRelay(const CSocketRelay&) = delete;
    CSocketRelay& operator=(const CSocketRelay&) = delete;

    bool Listening() const { return m_listen >= 0; }
    QString Folder() const { return m_dir.path(); }
    // Bytes passed from the server to the clients so far.
    qint64 BytesToClients() const { return m_toClients; }

private:
    void Run();

    QTemporaryDir m_dir;
    QString m_server;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<qint64> m_toClients{0};
    std::thread m_thread;
};
