// A real PostgreSQL server for tests, in a temporary folder and listening
// only on a socket there (no network port is opened); stopped when the
// object goes. Installed() is false where the server is not installed.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <unistd.h>

#include <initializer_list>

class CThrowawayServer
{
public:
    CThrowawayServer()
    {
        const QStringList versions =
            QDir("/usr/lib/postgresql").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& version : versions) {
            const QString bin = "/usr/lib/postgresql/" + version + "/bin/";
            if (QFile::exists(bin + "initdb") && QFile::exists(bin + "pg_ctl"))
                m_bin = bin;
        }
        if (m_bin.isEmpty() || !m_dir.isValid())
            return;
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther);
        if (!Run("initdb", {"-D", Data(), "-U", "tabrel", "-A", "trust", "-E", "UTF8", "--no-sync",
                            "--no-instructions"}))
            return;
        m_started = StartServer();
    }
    ~CThrowawayServer()
    {
        if (m_started)
            Run("pg_ctl", {"-D", Data(), "-m", "immediate", "-w", "stop"});
    }

    // How the server is stopped: Fast as an administrator stops or restarts
    // it (each session is told it ends, then closed), Immediate as a crash
    // leaves it (the sessions' sockets simply close).
    enum class Shutdown
    {
        Fast,
        Immediate
    };

    // Stops the server, and starts it again on the same data folder and
    // port.
    bool Stop(Shutdown how = Shutdown::Fast)
    {
        if (!m_started)
            return false;
        m_started = !Run("pg_ctl", {"-D", Data(), "-m",
                                    how == Shutdown::Fast ? "fast" : "immediate", "-w", "stop"});
        return !m_started;
    }
    bool Start()
    {
        if (!m_started)
            m_started = StartServer();
        return m_started;
    }

    bool Installed() const { return !m_bin.isEmpty(); }
    // Why a test of this server cannot run here: Qt's PostgreSQL driver or
    // the server itself is not installed; empty where it can.
    QString Missing() const
    {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            return QStringLiteral("Qt's PostgreSQL driver is not installed");
        if (!Installed())
            return QStringLiteral("the PostgreSQL server is not installed");
        return {};
    }
    bool Started() const { return m_started; }
    QString Error() const { return m_error; }
    QString Socket() const { return m_dir.path(); }
    int Port() const { return 5432; }

    // The connection text a sign holds for the database "postgres" as the
    // user "tabrel".
    QString ConnectionText() const
    {
        return QStringLiteral("Provider=QPSQL;Host=%1;Port=%2;Database=postgres;User=tabrel")
            .arg(Socket())
            .arg(Port());
    }

    // The same through the PostgreSQL ODBC driver, as its package registers
    // it ("PostgreSQL Unicode").
    QString OdbcConnectionText() const
    {
        return QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=postgres;"
                              "Uid=tabrel")
            .arg(Socket())
            .arg(Port());
    }

    // Runs the statements in order on a connection of the test's own;
    // returns the first error, or an empty text when all ran.
    QString Execute(std::initializer_list<const char*> statements) const
    {
        const QString name = QStringLiteral("throwaway-%1").arg(quintptr(this));
        QString error;
        {
            QSqlDatabase db = Connect(name);
            if (!db.isOpen())
                error = db.lastError().text();
            QSqlQuery q(db);
            for (const char* sql : statements) {
                if (!error.isEmpty())
                    break;
                if (!q.exec(sql))
                    error = QString::fromUtf8(sql) + ": " + q.lastError().text();
            }
            q = QSqlQuery();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return error;
    }

    // The first column of the first row the query gives, on a connection
    // of the test's own; invalid when the query fails.
    QVariant Value(const QString& sql) const
    {
        const QString name = QStringLiteral("throwaway-value-%1").arg(quintptr(this));
        QVariant value;
        {
            QSqlDatabase db = Connect(name);
            if (db.isOpen()) {
                QSqlQuery q(db);
                if (q.exec(sql) && q.next())
                    value = q.value(0);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return value;
    }

private:
    // A connection of the test's own to the database "postgres" as the user
    // "tabrel", opened when it could be; the caller removes it by its name.
    QSqlDatabase Connect(const QString& name) const
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
        db.setHostName(Socket());
        db.setPort(Port());
        db.setDatabaseName("postgres");
        db.setUserName("tabrel");
        db.open();
        return db;
    }

    QString Data() const { return m_dir.filePath("data"); }

    bool StartServer()
    {
        const bool started =
            Run("pg_ctl", {"-D", Data(), "-w", "-t", "20", "-l", m_dir.filePath("server.log"), "-o",
                           QStringLiteral("-p %1 -k %2 -c listen_addresses= -c fsync=off")
                               .arg(Port())
                               .arg(m_dir.path()),
                           "start"});
        if (!started) {
            // What the server said, for the test's message.
            QFile log(m_dir.filePath("server.log"));
            if (log.open(QIODevice::ReadOnly))
                m_error += QString::fromLocal8Bit(log.read(4096));
        }
        return started;
    }

    bool Run(const QString& tool, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        // The server refuses to run as root.
        if (geteuid() == 0)
            process.start("runuser", QStringList{"-u", "nobody", "--", m_bin + tool} + arguments);
        else
            process.start(m_bin + tool, arguments);
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            m_error = tool + ": " + QString::fromLocal8Bit(process.readAll());
            return false;
        }
        return true;
    }

    // A name of its own: one made from the program's name may hold a blank
    // ("Tabrel Print"), which the server's options would split.
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/tabrel-pg-XXXXXX")};
    QString m_bin;
    QString m_error;
    bool m_started = false;
};

