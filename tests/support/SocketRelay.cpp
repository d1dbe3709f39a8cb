/*
 * Runs a relay thread between a listening socket in its own temporary folder and the server's
 * socket. Each client accepted gets a new connection to the server, and the thread copies bytes
 * both ways while counting the ones going to clients. The constructor starts the thread only after
 * every step has succeeded. The destructor writes to a pipe to wake the thread, and joins it
 * before it closes any descriptor.
 */
#include "SocketRelay.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool AddressOf(const QString& path, sockaddr_un& address)
{
    const QByteArray name = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating zero that the memset leaves, so a name as long as
    // sun_path is refused.
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

// Writes all of it; false when the other end is gone.
bool WriteAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE.
        const ssize_t written = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

CSocketRelay::CSocketRelay(const QString& serverSocket) : m_server(serverSocket)
{
    sockaddr_un address{};
    // When any step fails, m_listen stays -1, so Listening() is false and no thread runs.
    if (!m_dir.isValid() ||
        !AddressOf(m_dir.filePath(QFileInfo(serverSocket).fileName()), address) ||
        ::pipe(m_wake) != 0)
        return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 16) != 0) {
        ::close(fd);
        return;
    }
    m_listen = fd;
    // The thread starts last because Run reads m_listen and m_wake.
    m_thread = std::thread([this] { Run(); });
}

CSocketRelay::~CSocketRelay()
{
    if (m_thread.joinable()) {
        // Any event on the pipe makes Run leave its loop, and the join must finish before the
        // descriptors are closed below.
        const char stop = 0;
        (void)!::write(m_wake[1], &stop, 1);
        m_thread.join();
    }
    for (const int fd : {m_listen, m_wake[0], m_wake[1]})
        if (fd >= 0)
            ::close(fd);
}

void CSocketRelay::Run()
{
    struct Pair
    {
        int client;
        int server;
    };
    std::vector<Pair> pairs;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        // The poll set is rebuilt each round: the wake pipe, the listener, then the client and
        // server of each pair, so pair i sits at 2+2i and 3+2i.
        std::vector<pollfd> polled{{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
        for (const Pair& pair : pairs) {
            polled.push_back({pair.client, POLLIN, 0});
            polled.push_back({pair.server, POLLIN, 0});
        }
        // A failed poll, such as one interrupted by a signal, is simply tried again.
        if (::poll(polled.data(), polled.size(), -1) < 0)
            continue;
        if (polled[0].revents)
            break;
        // A client taken now was not polled: it is looked at from the next
        // round on.
        std::vector<Pair> accepted;
        if (polled[1].revents & POLLIN) {
            // One connection is accepted per round. When the server can't be reached, both ends
            // are closed and the client sees its connection end.
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            sockaddr_un address{};
            const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (client >= 0 && server >= 0 && AddressOf(m_server, address) &&
                ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
                    0) {
                accepted.push_back({client, server});
            } else {
                if (client >= 0)
                    ::close(client);
                if (server >= 0)
                    ::close(server);
            }
        }
        std::vector<Pair> open;
        for (size_t i = 0; i < pairs.size(); ++i) {
            const Pair& pair = pairs[i];
            bool alive = true;
            for (const bool fromServer : {false, true}) {
                const pollfd& p = polled[2 + 2 * i + (fromServer ? 1 : 0)];
                // Hang-ups and errors are read too, so that recv returns zero or less and the pair
                // is dropped. Once one direction has failed, the other is not read.
                if (!alive || !(p.revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t got = ::recv(p.fd, buffer.data(), buffer.size(), 0);
                if (got <= 0) {
                    alive = false;
                    continue;
                }
                if (fromServer)
                    m_toClients += got;
                alive = WriteAll(fromServer ? pair.client : pair.server, buffer.data(), got);
            }
            if (alive) {
                open.push_back(pair);
            } else {
                ::close(pair.client);
                ::close(pair.server);
            }
        }
        // New pairs go after the surviving ones, and the next round polls them in that order.
        open.insert(open.end(), accepted.begin(), accepted.end());
        pairs.swap(open);
    }
    for (const Pair& pair : pairs) {
        ::close(pair.client);
        ::close(pair.server);
    }
}
