/*
 * Runs a private CUPS scheduler for tests out of the folder m_dir and reads back what it prints.
 * The constructor writes cupsd.conf, cups-files.conf, printers.conf and one PPD per queue, points
 * CUPS_SERVER and the CUPS library at the folder's socket, then starts cupsd and waits until it
 * lists its queues. Each queue prints to a file in out/, with .pdf for PDF queues and .ps for the
 * others. Jobs, JobAttribute, Stop and Reject each open a fresh connection to that socket, and
 * Hang freezes the process until Answer, the destructor or a time bound lets it go on. Render and
 * ReadRaster turn printed output into images, and CSilentScheduler only listens on a localhost
 * port that it puts into CUPS_SERVER.
 */
#include "CupsServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>

#include <cups/cups.h>
#include <cups/raster.h>

#include <chrono>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

// A fixed path with no search of PATH: Installed checks that it is executable, and Start runs it.
constexpr char kCupsd[] = "/usr/sbin/cupsd";

// The paper sizes the test queues know, in points, portrait.
struct Size
{
    const char* name;
    const char* text;
    int width;
    int height;
};
// Width and height are in points; A4's 595 by 842 is what Ppd writes into PageSize and
// PaperDimension.
constexpr Size kSizes[] = {
    {"A4", "A4", 595, 842},
    {"Letter", "US Letter", 612, 792},
};
// Margin on each side for queues that do not keep PDF; for A4 it gives the imageable area "12 12
// 583 830".
constexpr int kMarginPt = 12;

// Exact, case-sensitive match on the keyword; an unknown name gives null, and Ppd then skips it.
const Size* FindSize(const QString& name)
{
    for (const Size& size : kSizes) {
        if (name == QLatin1String(size.name))
            return &size;
    }
    return nullptr;
}

// A generic PostScript printer's description with those paper sizes, the
// first one the default, and hardware margins on every side; or one that
// takes PDF and prints to the edges, the PDF passed on as the spooler's PDF
// filter leaves it.
QByteArray Ppd(const QStringList& sizes, bool keepsPdf)
{
    // With no margin the imageable area equals the paper, so a PDF queue prints to the edges.
    const int margin = keepsPdf ? 0 : kMarginPt;
    // The first requested name becomes every Default* entry even if FindSize does not know it; an
    // empty list leaves those defaults empty.
    const QByteArray first = sizes.value(0).toLatin1();
    QByteArray pageSize;
    QByteArray pageRegion;
    QByteArray area;
    QByteArray dimension;
    for (const QString& name : sizes) {
        const Size* size = FindSize(name);
        if (!size)
            continue;
        // For A4 this is "<</PageSize[595 842]/ImageableArea null>>setpagedevice", shared by the
        // PageSize and PageRegion entries.
        const QByteArray setup = QByteArray("\"<</PageSize[") + QByteArray::number(size->width) +
                                 ' ' + QByteArray::number(size->height) +
                                 "]/ImageableArea null>>setpagedevice\"\n";
        // Option keyword and display text, e.g. "Letter/US Letter: ".
        const QByteArray key = QByteArray(size->name) + '/' + size->text + ": ";
        pageSize += "*PageSize " + key + setup;
        pageRegion += "*PageRegion " + key + setup;
        area += "*ImageableArea " + key + '"' + QByteArray::number(margin) + ' ' +
                QByteArray::number(margin) + ' ' + QByteArray::number(size->width - margin) + ' ' +
                QByteArray::number(size->height - margin) + "\"\n";
        dimension += "*PaperDimension " + key + '"' + QByteArray::number(size->width) + ' ' +
                     QByteArray::number(size->height) + "\"\n";
    }
    // The optional cupsFilter2 line maps the spooler's PDF type to application/pdf with cost 0 and
    // no filter program ("-"), so the file device receives that PDF unchanged.
    return "*PPD-Adobe: \"4.3\"\n"
           "*FormatVersion: \"4.3\"\n"
           "*FileVersion: \"1.0\"\n"
           "*LanguageVersion: English\n"
           "*LanguageEncoding: ISOLatin1\n"
           "*PCFileName: \"GENERIC.PPD\"\n"
           "*Manufacturer: \"Generic\"\n"
           "*Product: \"(Generic PostScript)\"\n"
           "*ModelName: \"Generic PostScript Printer\"\n"
           "*ShortNickName: \"Generic PostScript Printer\"\n"
           "*NickName: \"Generic PostScript Printer\"\n"
           "*PSVersion: \"(3010.000) 0\"\n"
           "*LanguageLevel: \"3\"\n"
           "*ColorDevice: True\n"
           "*DefaultColorSpace: RGB\n"
           "*FileSystem: False\n"
           "*Throughput: \"1\"\n"
           "*LandscapeOrientation: Plus90\n"
           "*TTRasterizer: Type42\n" +
           (keepsPdf ? QByteArray("*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n")
                     : QByteArray()) +
           "*OpenUI *PageSize/Media Size: PickOne\n"
           "*OrderDependency: 10 AnySetup *PageSize\n"
           "*DefaultPageSize: " +
           first + "\n" + pageSize +
           "*CloseUI: *PageSize\n"
           "*OpenUI *PageRegion/Media Size: PickOne\n"
           "*OrderDependency: 10 AnySetup *PageRegion\n"
           "*DefaultPageRegion: " +
           first + "\n" + pageRegion +
           "*CloseUI: *PageRegion\n"
           "*DefaultImageableArea: " +
           first + "\n" + area + "*DefaultPaperDimension: " + first + "\n" + dimension +
           "*OpenUI *Resolution/Resolution: PickOne\n"
           "*OrderDependency: 10 AnySetup *Resolution\n"
           "*DefaultResolution: 300dpi\n"
           "*Resolution 300dpi/300 DPI: \"<</HWResolution[300 300]>>setpagedevice\"\n"
           "*CloseUI: *Resolution\n"
           "*DefaultFont: Courier\n"
           "*Font Courier: Standard \"(002.004S)\" Standard ROM\n";
}

// Truncates any earlier file; false when it cannot open or writes fewer bytes than given.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// A connection of the test's own to the scheduler's socket.
http_t* Connect(const QString& socket)
{
    // A socket path as host with port 0, no encryption, blocking, and a 5000 ms timeout.
    return httpConnect2(QFile::encodeName(socket).constData(), 0, nullptr, AF_UNSPEC,
                        HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
}

} // namespace

CCupsServer::CCupsServer(const QList<Queue>& queues)
{
    // Without cupsd or a usable folder nothing is set up; the destructor's matching check then
    // leaves CUPS_SERVER alone too.
    if (!Installed() || !m_dir.isValid())
        return;
    // Collected first because WriteConfiguration calls Output, which picks each file's extension
    // from m_pdfQueues.
    for (const Queue& queue : queues) {
        if (queue.keepsPdf)
            m_pdfQueues << queue.name;
    }
    // The filters run as the scheduler's own user when it runs as root:
    // they must reach the spool and the printer descriptions.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther);
    if (!WriteConfiguration(queues)) {
        m_error = QStringLiteral("cannot write the scheduler's configuration");
        return;
    }
    // Remembered so the destructor can put the old value back, or unset it if there was none.
    m_hadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    m_oldServer = qgetenv("CUPS_SERVER");
    const QByteArray socket = QFile::encodeName(Address());
    // The environment reaches programs started later, while cupsSetServer changes the CUPS library
    // already loaded in this process.
    qputenv("CUPS_SERVER", socket);
    cupsSetServer(socket.constData());
    // Started only after CUPS_SERVER points at the socket.
    m_started = Start();
}

QString CCupsServer::Address() const
{
    // The same path that cupsd.conf names in its Listen line.
    return m_dir.filePath(QStringLiteral("cups.sock"));
}

CCupsServer::~CCupsServer()
{
    // A stopped process would not end: it is let go on first.
    Answer();
    // SIGTERM first with up to 10 s to exit, then SIGKILL with another 10 s.
    if (m_cupsd) {
        m_cupsd->terminate();
        if (!m_cupsd->waitForFinished(10000)) {
            m_cupsd->kill();
            m_cupsd->waitForFinished(10000);
        }
    }
    // Mirrors the constructor's early return, so the environment is restored only where it was
    // changed.
    if (!Installed() || !m_dir.isValid())
        return;
    if (m_hadServer)
        qputenv("CUPS_SERVER", m_oldServer);
    else
        qunsetenv("CUPS_SERVER");
    // Null drops the socket set in the constructor, leaving the library to its default server.
    cupsSetServer(nullptr);
}

bool CCupsServer::Installed() const
{
    return QFileInfo(QString::fromLatin1(kCupsd)).isExecutable();
}

QString CCupsServer::Error() const
{
    // Appends the last 4000 bytes of the scheduler's error log to the recorded message, if the log
    // can be read.
    QFile log(m_dir.filePath("log/error_log"));
    QString text = m_error;
    if (log.open(QIODevice::ReadOnly))
        text += QStringLiteral("\n") + QString::fromLocal8Bit(log.readAll().right(4000));
    return text;
}

QString CCupsServer::Output(const QString& queue) const
{
    // A PDF queue named "Label" gives out/Label.pdf; any other queue name gives out/<name>.ps.
    return m_dir.filePath(
        QStringLiteral("out/%1.%2").arg(queue, m_pdfQueues.contains(queue) ? "pdf" : "ps"));
}

bool CCupsServer::WriteConfiguration(const QList<Queue>& queues)
{
    const QDir dir(m_dir.path());
    // All folders the configuration names must exist before cupsd reads it; the first one that
    // cannot be made aborts.
    for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "ppd", "out"}) {
        if (!dir.mkpath(QString::fromLatin1(sub)))
            return false;
    }
    const QByteArray root = QFile::encodeName(m_dir.path());
    // Listens only on the folder's socket and lets any request through; PreserveJobFiles keeps the
    // spooled documents that JobDocument points at.
    const QByteArray conf = "Listen " + root +
                            "/cups.sock\n"
                            "LogLevel info\n"
                            "PreserveJobFiles Yes\n"
                            "Browsing No\n"
                            "WebInterface No\n"
                            "DefaultAuthType None\n"
                            "ErrorPolicy abort-job\n"
                            "<Location />\n"
                            "  Order allow,deny\n"
                            "  Allow all\n"
                            "</Location>\n"
                            "<Policy default>\n"
                            "  <Limit All>\n"
                            "    Order deny,allow\n"
                            "  </Limit>\n"
                            "</Policy>\n";
    // FileDevice Yes permits the file: device URIs the queues use; filters and data come from the
    // system's CUPS installation.
    const QByteArray files = "FileDevice Yes\n"
                             "ServerRoot " +
                             root + "\nRequestRoot " + root + "/spool\nTempDir " + root +
                             "/spool/tmp\nCacheDir " + root + "/cache\nStateDir " + root +
                             "/state\nErrorLog " + root + "/log/error_log\nAccessLog " + root +
                             "/log/access_log\nPageLog " + root +
                             "/log/page_log\n"
                             "ServerBin /usr/lib/cups\n"
                             "DataDir /usr/share/cups\n";
    QByteArray printers;
    int id = 0;
    for (const Queue& queue : queues) {
        const QByteArray name = queue.name.toUtf8();
        // The first queue becomes the default printer; ids count up from 1.
        const char* tag = id == 0 ? "DefaultPrinter" : "Printer";
        printers += QByteArray("<") + tag + ' ' + name + ">\nPrinterId " +
                    QByteArray::number(++id) + "\nInfo " + name +
                    (queue.location.isEmpty() ? QByteArray()
                                              : "\nLocation " + queue.location.toUtf8()) +
                    "\nDeviceURI file:" + QFile::encodeName(Output(queue.name)) +
                    "\nState Idle\nAccepting Yes\nShared No\n</" + tag + ">\n";
        // A queue's own PPD text wins; otherwise one is generated from its sizes and PDF flag.
        if (!WriteFile(dir.filePath("ppd/" + queue.name + ".ppd"),
                       queue.ppd.isEmpty() ? Ppd(queue.sizes, queue.keepsPdf) : queue.ppd))
            return false;
    }
    return WriteFile(dir.filePath("cupsd.conf"), conf) &&
           WriteFile(dir.filePath("cups-files.conf"), files) &&
           WriteFile(dir.filePath("printers.conf"), printers);
}

bool CCupsServer::Start()
{
    // A fresh process object each time; reset again below if it cannot start.
    m_cupsd.emplace();
    m_cupsd->setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground so that this QProcess owns it; -c and -s name the two
    // configuration files.
    m_cupsd->start(QString::fromLatin1(kCupsd), {"-f", "-c", m_dir.filePath("cupsd.conf"), "-s",
                                                 m_dir.filePath("cups-files.conf")});
    if (!m_cupsd->waitForStarted(10000)) {
        m_error = QStringLiteral("cupsd did not start: ") + m_cupsd->errorString();
        m_cupsd.reset();
        return false;
    }
    // Up when its socket answers with its queues.
    const auto answers = [this] {
        http_t* http = Connect(m_dir.filePath("cups.sock"));
        if (!http)
            return false;
        cups_dest_t* dests = nullptr;
        const int count = cupsGetDests2(http, &dests);
        cupsFreeDests(count, dests);
        httpClose(http);
        return count > 0;
    };
    // The wait ends early if cupsd exits, so the state is checked again to tell an exit from an
    // answer, within 30 s.
    if (QTest::qWaitFor(
            [&] { return m_cupsd->state() != QProcess::Running || answers(); }, 30000) &&
        m_cupsd->state() == QProcess::Running)
        return true;
    // Channels were merged, so this holds cupsd's error output too.
    m_error = QStringLiteral("cupsd did not answer: ") + QString::fromLocal8Bit(m_cupsd->readAll());
    return false;
}

QList<CCupsServer::Job> CCupsServer::Jobs(const QString& queue) const
{
    QList<Job> list;
    http_t* http = Connect(m_dir.filePath("cups.sock"));
    if (!http)
        return list;
    cups_job_t* jobs = nullptr;
    // CUPS_WHICHJOBS_ALL includes completed jobs, and 0 asks for every user's jobs.
    const int count = cupsGetJobs2(http, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i) {
        // Canceled, aborted and completed states all count as finished.
        list.append(Job{jobs[i].id, QString::fromUtf8(jobs[i].title),
                        jobs[i].state >= IPP_JSTATE_CANCELED});
    }
    cupsFreeJobs(count, jobs);
    httpClose(http);
    // Oldest job first, by id.
    std::sort(list.begin(), list.end(), [](const Job& a, const Job& b) { return a.id < b.id; });
    return list;
}

QString CCupsServer::JobAttribute(int job, const QString& name) const
{
    http_t* http = Connect(m_dir.filePath("cups.sock"));
    if (!http)
        return {};
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", 0,
                     "/jobs/%d", job);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    const QByteArray key = name.toUtf8();
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 key.constData());
    // cupsDoRequest frees the request; a value longer than the buffer is cut to 1023 characters.
    ipp_t* response = cupsDoRequest(http, request, "/");
    QString value;
    if (ipp_attribute_t* attr = ippFindAttribute(response, key.constData(), IPP_TAG_ZERO)) {
        char text[1024];
        ippAttributeString(attr, text, sizeof(text));
        value = QString::fromUtf8(text);
    }
    ippDelete(response);
    httpClose(http);
    return value;
}

bool CCupsServer::Hang()
{
    // Refuses while another hang's thread has not been joined, even after it timed out; Answer
    // must come between two hangs.
    if (!m_cupsd || m_cupsd->state() != QProcess::Running || m_hangBound.joinable())
        return false;
    const pid_t pid = static_cast<pid_t>(m_cupsd->processId());
    // SIGSTOP freezes cupsd, so requests to its socket stall until SIGCONT.
    if (kill(pid, SIGSTOP) != 0)
        return false;
    m_hanging = true;
    // The thread waits until Answer clears m_hanging or kHangBound seconds pass, then resumes
    // cupsd either way.
    m_hangBound = std::thread([this, pid] {
        std::unique_lock lock(m_hangMutex);
        m_hangEnds.wait_for(lock, std::chrono::seconds(kHangBound), [this] { return !m_hanging; });
        kill(pid, SIGCONT);
    });
    return true;
}

void CCupsServer::Answer()
{
    // Nothing to do when no hang thread is pending.
    if (!m_hangBound.joinable())
        return;
    {
        // Cleared under the mutex so the waiting predicate cannot miss it before notify_all.
        const std::lock_guard lock(m_hangMutex);
        m_hanging = false;
    }
    m_hangEnds.notify_all();
    // Returns only after SIGCONT was sent, so the destructor never terminates a stopped process.
    m_hangBound.join();
}

bool CCupsServer::Stop(const QString& queue, const QString& reason) const
{
    // Pausing keeps the queue accepting jobs but stops it printing them.
    return QueueOperation(IPP_OP_PAUSE_PRINTER, queue, reason);
}

bool CCupsServer::Reject(const QString& queue, const QString& reason) const
{
    // Rejecting makes the queue refuse new jobs.
    return QueueOperation(IPP_OP_CUPS_REJECT_JOBS, queue, reason);
}

bool CCupsServer::QueueOperation(int operation, const QString& queue, const QString& reason) const
{
    http_t* http = Connect(m_dir.filePath("cups.sock"));
    if (!http)
        return false;
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", 0,
                     "/printers/%s", queue.toUtf8().constData());
    ipp_t* request = ippNewRequest(static_cast<ipp_op_t>(operation));
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    // The reason travels as the printer's state message.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_TEXT, "printer-state-message", nullptr,
                 reason.toUtf8().constData());
    ippDelete(cupsDoRequest(http, request, "/admin/"));
    // Any status up to successful-ok-conflicting-attributes counts as done.
    const bool done = cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
    httpClose(http);
    return done;
}

QString CCupsServer::JobDocument(int job) const
{
    // Job 7 gives spool/d00007-001, its first document, kept because of PreserveJobFiles.
    return m_dir.filePath(QStringLiteral("spool/d%1-001").arg(job, 5, 10, QLatin1Char('0')));
}

bool CCupsServer::WaitForJobs(const QString& queue) const
{
    // True once every job of the queue is finished, also when there are none or the connection
    // fails; false after 60 s.
    return QTest::qWaitFor(
        [&] {
            for (const Job& job : Jobs(queue)) {
                if (!job.finished)
                    return false;
            }
            return true;
        },
        60000);
}

QList<QImage> CCupsServer::Render(const QString& file, int dpi)
{
    QList<QImage> pages;
    QTemporaryDir out;
    if (!out.isValid())
        return pages;
    QProcess gs;
    // Ghostscript writes one grey PNG per page, numbered from 1.
    gs.start(QStringLiteral("gs"), {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pnggray",
                                    QStringLiteral("-r%1").arg(dpi),
                                    "-sOutputFile=" + out.filePath("page-%d.png"), file});
    if (!gs.waitForFinished(120000) || gs.exitCode() != 0)
        return pages;
    // Stops at the first missing page number.
    for (int page = 1;; ++page) {
        const QString path = out.filePath(QStringLiteral("page-%1.png").arg(page));
        if (!QFile::exists(path))
            break;
        pages.append(QImage(path).convertToFormat(QImage::Format_Grayscale8));
    }
    return pages;
}

// Takes the sample label printer PPD from cups-driverd, sends the raster to the device unfiltered
// (cost 0, "-") and sets the resolution to dpi; empty if either expected line is not found.
QByteArray CCupsServer::LabelPrinterPpd(int dpi)
{
    QProcess driverd;
    driverd.start(QStringLiteral("/usr/lib/cups/daemon/cups-driverd"),
                  {QStringLiteral("cat"), QStringLiteral("drv:///sample.drv/zebra.ppd")});
    if (!driverd.waitForFinished(60000) || driverd.exitCode() != 0)
        return {};
    QByteArray ppd = driverd.readAllStandardOutput();
    const QByteArray filter = "*cupsFilter: \"application/vnd.cups-raster 50 rastertolabel\"";
    const QByteArray resolution = "*DefaultResolution: 203dpi";
    if (!ppd.contains(filter) || !ppd.contains(resolution))
        return {};
    ppd.replace(filter, "*cupsFilter: \"application/vnd.cups-raster 0 -\"");
    ppd.replace(resolution, "*DefaultResolution: " + QByteArray::number(dpi) + "dpi");
    return ppd;
}

QList<CCupsServer::RasterPage> CCupsServer::ReadRaster(const QString& file)
{
    QList<RasterPage> pages;
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return pages;
    cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_READ);
    cups_page_header2_t header;
    while (raster && cupsRasterReadHeader2(raster, &header)) {
        const int width = int(header.cupsWidth);
        const int height = int(header.cupsHeight);
        const int bits = int(header.cupsBitsPerPixel);
        // Stops at a header outside these bounds or with too few bytes per line; a width of 100 at
        // 1 bit needs (100 + 7) / 8 = 13 bytes.
        if (width <= 0 || height <= 0 || width > 20000 || height > 40000 ||
            (bits != 1 && bits != 8) || header.cupsBytesPerLine < unsigned(width * bits + 7) / 8)
            break;
        // In the black colour space a value is ink, in the others light.
        const bool ink = header.cupsColorSpace == CUPS_CSPACE_K;
        QImage image(width, height, QImage::Format_Grayscale8);
        QByteArray line(int(header.cupsBytesPerLine), '\0');
        auto* bytes = reinterpret_cast<unsigned char*>(line.data());
        for (int y = 0; y < height; ++y) {
            if (cupsRasterReadPixels(raster, bytes, header.cupsBytesPerLine) !=
                header.cupsBytesPerLine)
                break;
            uchar* out = image.scanLine(y);
            for (int x = 0; x < width; ++x) {
                // One-bit pixels are read from the most significant bit down, giving 0 or 255.
                const int value = bits == 1 ? ((bytes[x / 8] >> (7 - x % 8)) & 1) * 255 : bytes[x];
                // In the black colour space 255 means full ink, so it becomes 0 in the grey image.
                out[x] = uchar(ink ? 255 - value : value);
            }
        }
        // Resolution in dots per inch along x and y; the page size is in points.
        pages.append(RasterPage{image, int(header.HWResolution[0]), int(header.HWResolution[1]),
                                QSize(int(header.PageSize[0]), int(header.PageSize[1]))});
    }
    if (raster)
        cupsRasterClose(raster);
    ::close(fd);
    return pages;
}

// The old value is captured before listening can change it.
CSilentScheduler::CSilentScheduler()
    : m_hadServer(qEnvironmentVariableIsSet("CUPS_SERVER")), m_oldServer(qgetenv("CUPS_SERVER"))
{
    // Any free localhost port; CUPS_SERVER changes only when listening succeeds.
    if (m_server.listen(QHostAddress::LocalHost))
        qputenv("CUPS_SERVER", Address().toUtf8());
}

CSilentScheduler::~CSilentScheduler()
{
    if (m_hadServer)
        qputenv("CUPS_SERVER", m_oldServer);
    else
        qunsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
}

QString CSilentScheduler::Address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort());
}
