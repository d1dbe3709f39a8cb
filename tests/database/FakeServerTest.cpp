// The fixtures for hostile database links, checked as they are wired: the
// fake PostgreSQL server through Qt's own driver, and the marker library.
#include "FakePgServer.h"
#include "ScopedEnv.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <dlfcn.h>

namespace {

// Only guards against a hang; nothing here is meant to take that long.
constexpr int kHangGuardMs = 60000;

// Tries to open a QPSQL connection to the fake server as "shopuser" on this
// thread, and removes the connection again.
bool OpenThroughQpsql(quint16 port)
{
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("fake-pg-%1").arg(++serial);
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
        db.setHostName("127.0.0.1");
        db.setPort(port);
        db.setDatabaseName("shop");
        db.setUserName("shopuser");
        db.setPassword("secret");
        db.setConnectOptions("connect_timeout=2");
        opened = db.open();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return opened;
}

bool SkipWithoutQpsql()
{
    EnsureGuiApp();
    return !QSqlDatabase::isDriverAvailable("QPSQL");
}

} // namespace

// Asked for a password that is then never answered, the driver gives up at
// its connect timeout; the server saw who tried and with what.
TEST(FakePgServerTest, PasswordThenSilenceFailsTheOpen)
{
    if (SkipWithoutQpsql())
        GTEST_SKIP() << "Qt's PostgreSQL driver is not installed";
    CFakePgServer server(CFakePgServer::Mode::PasswordThenSilent);
    ASSERT_NE(server.Port(), 0);

    EXPECT_FALSE(OpenThroughQpsql(server.Port()));
    EXPECT_TRUE(server.WaitFor([&] { return !server.Passwords().isEmpty(); }, kHangGuardMs));
    EXPECT_EQ(server.Users(), QStringList{"shopuser"});
    EXPECT_EQ(server.Databases(), QStringList{"shop"});
    EXPECT_EQ(server.Passwords(), QStringList{"secret"});
    EXPECT_TRUE(server.Queries().isEmpty());
}

// Once logged on, the driver's first query is never answered and the open
// hangs; it comes back only when the server goes away and closes the socket.
TEST(FakePgServerTest, QueryAfterLogOnHangsUntilTheServerGoes)
{
    if (SkipWithoutQpsql())
        GTEST_SKIP() << "Qt's PostgreSQL driver is not installed";
    auto server = std::make_unique<CFakePgServer>(CFakePgServer::Mode::LogOnThenSilent);
    ASSERT_NE(server->Port(), 0);

    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    std::thread client([&, port = server->Port()] {
        OpenThroughQpsql(port);
        std::lock_guard lock(mutex);
        done = true;
        returned.notify_all();
    });

    EXPECT_TRUE(server->WaitFor([&] { return !server->Queries().isEmpty(); }, kHangGuardMs));
    EXPECT_EQ(server->Passwords(), QStringList{"secret"});
    {
        std::lock_guard lock(mutex);
        EXPECT_FALSE(done);
    }

    server.reset();
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(
            returned.wait_for(lock, std::chrono::milliseconds(kHangGuardMs), [&] { return done; }));
    }
    client.join();
}

// Loading the marker library is enough to leave the mark.
TEST(OdbcMarkerTest, LoadingLeavesTheMark)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString marker = dir.filePath("marker");
    {
        CScopedEnv env("TABREL_TEST_MARKER", QFile::encodeName(marker));
        void* library = dlopen(TABREL_ODBC_MARKER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        dlclose(library);
    }
    QFile file(marker);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "loaded\n");
}
