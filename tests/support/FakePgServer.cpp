/*
 * A PostgreSQL-protocol server for tests, on a loopback port the kernel picks, served by one
 * thread that polls the listening socket, every client and a wake pipe. Each client goes through
 * the start-up packet and a clear-text password exchange, then goes silent or logs on and takes
 * queries without ever answering them, as the mode decides. Users, databases, passwords and
 * queries are recorded under m_mutex, and each event bumps m_events and notifies m_changed so that
 * WaitFor on the test's thread can block until a condition on them holds. The destructor wakes and
 * joins the thread before closing the descriptors it polls.
 */
#include "FakePgServer.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Bounds on what one connection may make the server hold, and on how much
// it keeps in all.
constexpr qint64 kMaxMessage = 64 * 1024;
// kMaxStartup bounds the start-up packet's length field, kMaxRecorded caps each recorded list, and
// once kMaxClients are connected the listening socket is left out of the poll.
constexpr quint32 kMaxStartup = 10000;
constexpr qsizetype kMaxRecorded = 1000;
constexpr size_t kMaxClients = 64;

// The start-up packet codes besides a protocol version.
constexpr quint32 kSslRequest = 80877103;
// Both are answered with 'N', after which the client sends its real start-up packet.
constexpr quint32 kGssEncRequest = 80877104;

// Authentication request codes.
constexpr quint32 kAuthOk = 0;
constexpr quint32 kAuthClearText = 3;

// Reads a big-endian 32-bit value; the caller must have at least four bytes there.
quint32 Int32At(const char* p)
{
    return quint32(uchar(p[0])) << 24 | quint32(uchar(p[1])) << 16 | quint32(uchar(p[2])) << 8 |
           quint32(uchar(p[3]));
}

// Network order: 8 becomes the bytes 00 00 00 08.
void AppendInt32(QByteArray& out, quint32 value)
{
    out.append(char(value >> 24))
        .append(char(value >> 16))
        .append(char(value >> 8))
        .append(char(value));
}

// The length counts itself but not the type byte: a ReadyForQuery body "I" gives length 5 and six
// bytes in all.
void AppendMessage(QByteArray& out, char type, const QByteArray& body)
{
    out.append(type);
    AppendInt32(out, quint32(body.size() + 4));
    out.append(body);
}

QByteArray Int32Body(quint32 value)
{
    QByteArray body;
    AppendInt32(body, value);
    return body;
}

// A ParameterStatus body: the name and the value, each NUL-terminated.
QByteArray ParameterStatus(const char* name, const char* value)
{
    QByteArray body(name);
    body.append('\0').append(value).append('\0');
    return body;
}

// The text of a message that carries one NUL-terminated string.
QByteArray TextOf(const QByteArray& body)
{
    // A body without a NUL is taken whole.
    const qsizetype end = body.indexOf('\0');
    return end < 0 ? body : body.first(end);
}

// Closes a client's socket so that a client blocked reading gets
// end-of-file: whatever it sent and we did not read is taken first, since
// closing over unread bytes would reset the connection instead.
void CloseClient(int fd)
{
    // Drains at most 16 non-blocking reads of 4096 bytes, so a client that keeps sending cannot
    // hold the server here.
    char buffer[4096];
    for (int i = 0; i < 16 && recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0; ++i) {
    }
    shutdown(fd, SHUT_RDWR);
    close(fd);
}

} // namespace

// in holds bytes not yet parsed into whole messages, out holds answers the socket has not yet
// taken.
struct CFakePgServer::Client
{
    // A client moves from Startup to Password, then to Queries or Silent; Startup can also go
    // straight to Silent. Silent throws away whatever arrives.
    enum class State
    {
        Startup,
        Password,
        Queries,
        Silent,
    };

    int fd = -1;
    State state = State::Startup;
    QByteArray in;
    QByteArray out;
    qint64 skip = 0; // bytes of an oversized message still to be thrown away
};

CFakePgServer::CFakePgServer(Mode mode) : m_mode(mode)
{
    // Port 0 lets the kernel choose a free port, which getsockname reads back below.
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // The pipe is created last so that the thread, started only when all of these succeeded,
    // always has a wake descriptor.
    if (m_listen < 0 ||
        bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listen, 16) != 0 ||
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0)
        return; // Port() stays 0; the destructor closes what was opened
    m_port = ntohs(address.sin_port);
    m_thread = std::thread(&CFakePgServer::Run, this);
}

CFakePgServer::~CFakePgServer()
{
    // One byte on the pipe makes poll return with fds[0] set; the join comes before the close so
    // the thread never polls a closed descriptor.
    if (m_thread.joinable()) {
        const char byte = 0;
        while (write(m_wake[1], &byte, 1) < 0 && errno == EINTR) {
        }
        m_thread.join();
    }
    for (int fd : {m_listen, m_wake[0], m_wake[1]})
        if (fd >= 0)
            close(fd);
}

int CFakePgServer::Connections() const
{
    std::lock_guard lock(m_mutex);
    return m_connections;
}

QStringList CFakePgServer::Users() const
{
    std::lock_guard lock(m_mutex);
    return m_users;
}

QStringList CFakePgServer::Databases() const
{
    std::lock_guard lock(m_mutex);
    return m_databases;
}

QStringList CFakePgServer::Passwords() const
{
    std::lock_guard lock(m_mutex);
    return m_passwords;
}

QStringList CFakePgServer::Queries() const
{
    std::lock_guard lock(m_mutex);
    return m_queries;
}

// The condition runs with the mutex released, since it may call the getters, which lock the same
// non-recursive mutex. The event count taken before each check means an event that lands during
// the check is not missed; at the deadline the condition gets one last look.
bool CFakePgServer::WaitFor(const std::function<bool()>& condition, int upperBoundMs) const
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(upperBoundMs);
    std::unique_lock lock(m_mutex);
    for (;;) {
        const quint64 seen = m_events;
        lock.unlock();
        if (condition())
            return true;
        lock.lock();
        if (!m_changed.wait_until(lock, deadline, [&] { return m_events != seen; })) {
            lock.unlock();
            return condition();
        }
    }
}

// The event is counted even when the list is full, so waiters still wake.
void CFakePgServer::Record(QStringList& list, const QByteArray& text)
{
    {
        std::lock_guard lock(m_mutex);
        if (list.size() < kMaxRecorded)
            list.append(QString::fromUtf8(text));
        ++m_events;
    }
    m_changed.notify_all();
}

// One thread serves every connection. It sleeps in poll() until a client
// or the listening socket has something, or the destructor wakes it.
void CFakePgServer::Run()
{
    std::vector<Client> clients;
    std::vector<pollfd> fds;
    for (;;) {
        fds.clear();
        // fds[0] is the wake pipe, fds[1] the listening socket (-1, which poll skips, when full),
        // and fds[i + 2] is client i.
        fds.push_back({m_wake[0], POLLIN, 0});
        fds.push_back({clients.size() < kMaxClients ? m_listen : -1, POLLIN, 0});
        for (const Client& client : clients)
            fds.push_back({client.fd, short(client.out.isEmpty() ? POLLIN : POLLIN | POLLOUT), 0});
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents != 0)
            break;
        // Walking backwards keeps the indices of clients not yet visited valid when one is erased.
        for (size_t i = clients.size(); i-- > 0;) {
            const short events = fds[i + 2].revents;
            if (events == 0)
                continue;
            // Read both reads and sends, so POLLOUT and POLLHUP also lead here.
            if (!Read(clients[i])) {
                CloseClient(clients[i].fd);
                clients.erase(clients.begin() + qsizetype(i));
            }
        }
        // Accepting comes last because new clients have no entry in this round's fds.
        if (fds[1].revents & POLLIN)
            Accept(clients);
    }
    for (const Client& client : clients)
        CloseClient(client.fd);
}

void CFakePgServer::Accept(std::vector<Client>& clients)
{
    // Up to 16 connections per wake; EAGAIN ends the loop until poll reports more.
    for (int i = 0; i < 16 && clients.size() < kMaxClients; ++i) {
        const int fd = accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        Client& client = clients.emplace_back();
        client.fd = fd;
        {
            std::lock_guard lock(m_mutex);
            ++m_connections;
            ++m_events;
        }
        m_changed.notify_all();
    }
}

// Reads what the client sent, acts on each whole message and sends any
// answer. False when the connection is over: the client closed it, broke
// the protocol or stopped reading what it asked for.
bool CFakePgServer::Read(Client& client)
{
    char buffer[16384];
    // At most eight reads per wake, so one busy client cannot starve the others; what is left is
    // reported by the next poll.
    for (int round = 0; round < 8; ++round) {
        const ssize_t got = recv(client.fd, buffer, sizeof buffer, 0);
        if (got == 0)
            return false;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return false;
            break;
        }
        const char* data = buffer;
        qint64 left = got;
        // Bytes of an oversized message still owed are dropped before parsing resumes.
        const qint64 skipped = std::min(client.skip, left);
        client.skip -= skipped;
        data += skipped;
        left -= skipped;
        // A silent client's input is dropped without being kept.
        if (client.state != Client::State::Silent) {
            client.in.append(data, left);
            if (!Parse(client))
                return false;
        }
    }
    // Sends until the kernel's buffer is full; the rest waits for POLLOUT.
    while (!client.out.isEmpty()) {
        const ssize_t sent =
            send(client.fd, client.out.constData(), client.out.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return false;
            break;
        }
        client.out.remove(0, sent);
    }
    // More than 64 KiB still unsent means the client stopped reading its answers, so the
    // connection is dropped.
    return client.out.size() <= kMaxMessage;
}

// Takes every whole message off the client's input. Before the start-up
// message a packet is a length and a body; after it, a type byte, a length
// and a body. A message too big to keep is thrown away as it comes.
bool CFakePgServer::Parse(Client& client)
{
    for (;;) {
        QByteArray& in = client.in;
        if (client.state == Client::State::Silent) {
            in.clear();
            return true;
        }
        if (client.state == Client::State::Startup) {
            if (in.size() < 4)
                return true;
            const quint32 length = Int32At(in.constData());
            // The length includes itself; 8 is the least, a length and a code.
            if (length < 8 || length > kMaxStartup)
                return false;
            if (in.size() < qsizetype(length))
                return true;
            const QByteArray body = in.mid(4, length - 4);
            in.remove(0, length);
            if (!Handle(client, 0, body))
                return false;
            continue;
        }
        if (in.size() < 5)
            return true;
        const quint32 length = Int32At(in.constData() + 1);
        if (length < 4)
            return false;
        const qint64 total = qint64(length) + 1;
        // An oversized message is thrown away: if its length is 70000, total is 70001, and with
        // 5000 bytes in hand all 5000 go and skip becomes 65001 for Read to drop as they come.
        if (total > kMaxMessage) {
            client.skip = std::max<qint64>(total - in.size(), 0);
            in.remove(0, std::min<qint64>(total, in.size()));
            continue;
        }
        if (in.size() < total)
            return true;
        const char type = in.at(0);
        const QByteArray body = in.mid(5, length - 4);
        in.remove(0, total);
        if (!Handle(client, type, body))
            return false;
    }
}

bool CFakePgServer::Handle(Client& client, char type, const QByteArray& body)
{
    using State = Client::State;
    switch (client.state) {
    case State::Startup: {
        const quint32 code = Int32At(body.constData());
        // 'N' declines encryption; a request that carries more than its code breaks the protocol.
        if (code == kSslRequest || code == kGssEncRequest) {
            client.out.append('N');
            return body.size() == 4;
        }
        // The major version sits in the upper 16 bits: protocol 3.0 is 196608, which shifts to 3.
        if (code >> 16 != 3)
            return false; // a cancel request, or a protocol we do not speak
        QByteArray user, database;
        const QList<QByteArray> parts = body.mid(4).split('\0');
        // Key and value pairs follow the code, and an empty key ends them.
        for (qsizetype i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2) {
            if (parts[i] == "user")
                user = parts[i + 1];
            else if (parts[i] == "database")
                database = parts[i + 1];
        }
        {
            std::lock_guard lock(m_mutex);
            // Users and databases are appended together so that the same index gives one
            // connection's pair.
            if (m_users.size() < kMaxRecorded) {
                m_users.append(QString::fromUtf8(user));
                m_databases.append(QString::fromUtf8(database));
            }
            ++m_events;
        }
        m_changed.notify_all();
        if (m_mode == Mode::SilentAfterStartup) {
            client.state = State::Silent;
        } else {
            // Asks for a clear-text password with an 'R' message carrying code 3.
            AppendMessage(client.out, 'R', Int32Body(kAuthClearText));
            client.state = State::Password;
        }
        return true;
    }
    case State::Password:
        if (type == 'X')
            return false;
        // Messages other than a password or Terminate are ignored until the password comes.
        if (type != 'p')
            return true;
        Record(m_passwords, TextOf(body));
        // Every mode but LogOnThenSilent goes silent here, leaving the client waiting for its
        // authentication result.
        if (m_mode != Mode::LogOnThenSilent) {
            client.state = State::Silent;
            return true;
        }
        // Completes the log-on: authentication OK, the parameter statuses, the key data message
        // and ReadyForQuery in the idle state.
        AppendMessage(client.out, 'R', Int32Body(kAuthOk));
        AppendMessage(client.out, 'S', ParameterStatus("server_version", "15.0"));
        AppendMessage(client.out, 'S', ParameterStatus("server_encoding", "UTF8"));
        AppendMessage(client.out, 'S', ParameterStatus("client_encoding", "UTF8"));
        AppendMessage(client.out, 'S', ParameterStatus("DateStyle", "ISO, MDY"));
        AppendMessage(client.out, 'S', ParameterStatus("integer_datetimes", "on"));
        AppendMessage(client.out, 'S', ParameterStatus("standard_conforming_strings", "on"));
        AppendMessage(client.out, 'K', Int32Body(4242) + Int32Body(0x5eed));
        AppendMessage(client.out, 'Z', QByteArray("I"));
        client.state = State::Queries;
        return true;
    case State::Queries:
        // 'X' is Terminate; returning false makes Run close the socket.
        if (type == 'X')
            return false;
        // Queries are recorded but never answered, so the client waits on each one.
        if (type == 'Q')
            Record(m_queries, TextOf(body));
        return true;
    case State::Silent:
        return true;
    }
    return true;
}
