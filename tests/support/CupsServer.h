// A CUPS scheduler of the test's own, in a temporary folder and listening
// only on a socket there (no network port is opened), with queues that print
// to files the test reads back. The programs reach it through CUPS_SERVER and
// libcups's own server setting (the environment counts only before libcups's
// first use in a process); both are put back, and the scheduler stopped,
// when the object goes. Installed() is false where cupsd is not installed.
#pragma once

#include <QImage>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

class CCupsServer
{
public:
    // A queue: its paper sizes by their PostScript names ("A4", "Letter"),
    // the first one its default, with 12 pt (4.23 mm) margins that it
    // cannot print in. It prints PostScript to its output file; a queue
    // that keeps PDF prints to the edges and keeps the PDF of a job's
    // document, as the spooler's own PDF filter passes it on. A queue with
    // a printer description of its own (ppd) prints what that says.
    struct Queue
    {
        QString name;
        QStringList sizes;
        bool keepsPdf = false;
        QByteArray ppd;
        QString location; // where the printer stands; none when empty
    };
    // A page of CUPS raster as the spooler made it for the printer.
    struct RasterPage
    {
        QImage image; // grey, black ink on white
        int dpiX = 0;
        int dpiY = 0;
        QSize points; // the page's size in points, as the header gives it
    };
    // A job the scheduler holds, finished or not.
    struct Job
    {
        int id = 0;
        QString title;
        bool finished = false;
    };

    // The first queue is the server's default.
    explicit CCupsServer(const QList<Queue>& queues);
    ~CCupsServer();
    CCupsServer(const CCupsServer&) = delete;
    CCupsServer& operator=(const CCupsServer&) = delete;

    bool Installed() const;
    bool Started() const { return m_started; }
    // The scheduler as CUPS_SERVER names it for a program started apart
    // (its socket).
    QString Address() const;
    // Why it did not start, with the scheduler's log.
    QString Error() const;
    // The file a queue's jobs are printed to (PostScript, or PDF on a queue
    // that keeps PDF: there each job replaces the one before).
    QString Output(const QString& queue) const;
    // The queue's jobs, oldest first.
    QList<Job> Jobs(const QString& queue) const;
    // An attribute of a job as the scheduler holds it ("media"), as text;
    // empty when the job has none.
    QString JobAttribute(int job, const QString& name) const;
    // The file of a job's first document as the scheduler received it
    // (the scheduler keeps it after the job has printed).
    QString JobDocument(int job) const;
    // Stops the queue as cupsdisable does, with the reason its state
    // message gives: it takes jobs and holds them until it is started
    // again. false when the scheduler refused.
    bool Stop(const QString& queue, const QString& reason) const;
    // Sets the queue to refuse jobs as cupsreject does, with the reason its
    // state message gives. false when the scheduler refused.
    bool Reject(const QString& queue, const QString& reason) const;
    // Waits until every job of the queue has finished printing (at most a
    // minute); false when one has not.
    bool WaitForJobs(const QString& queue) const;

    // Makes the scheduler hang, as one that has stopped answering does: its
    // process is stopped, and the kernel still takes every connection. It
    // answers again after Answer(), when the object goes, and at the
    // latest after kHangBound seconds, so that a program that waits on it
    // without a bound of its own is seen to fail rather than hang its test.
    bool Hang();
    void Answer();
    static constexpr int kHangBound = 60;

    // The pages of a PostScript or PDF file as ghostscript renders them, in
    // grey at dpi; empty when it cannot be rendered.
    static QList<QImage> Render(const QString& file, int dpi);

    // The description of CUPS's sample ZPL label printer (203, 300 and
    // 600 dpi, A4 among its sizes) with its default resolution set to dpi,
    // whose output is the CUPS raster the spooler makes for it rather than
    // the printer's own language; empty where CUPS's driver tools cannot
    // make it.
    static QByteArray LabelPrinterPpd(int dpi);
    // The pages of a CUPS raster file; empty when it is none.
    static QList<RasterPage> ReadRaster(const QString& file);

private:
    // An administrative operation on a queue with a state message.
    bool QueueOperation(int operation, const QString& queue, const QString& reason) const;
    bool WriteConfiguration(const QList<Queue>& queues);
    bool Start();

    QTemporaryDir m_dir;
    std::thread m_hangBound;
    std::mutex m_hangMutex;
    std::condition_variable m_hangEnds;
    bool m_hanging = false;
    std::optional<QProcess> m_cupsd;
    QByteArray m_oldServer;
    bool m_hadServer = false;
    bool m_started = false;
    QString m_error;
    QStringList m_pdfQueues;
};

// A print scheduler that takes every connection and never answers, on a
// port of 127.0.0.1 that CUPS_SERVER names while the object lives. libcups
// reads the variable again when it is told to forget its server, as each
// program's check at start-up does; on the way out it is told to forget
// the silent one.
class CSilentScheduler
{
public:
    CSilentScheduler();
    ~CSilentScheduler();
    CSilentScheduler(const CSilentScheduler&) = delete;
    CSilentScheduler& operator=(const CSilentScheduler&) = delete;

    bool Listening() const { return m_server.isListening(); }
    // "127.0.0.1:<port>", as the programs name it.
    QString Address() const;

private:
    QTcpServer m_server;
    bool m_hadServer = false;
    QByteArray m_oldServer;
};
