#include "PrinterDevices.h"

#include "Rounding.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMarginsF>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSizeF>
#include <QTimer>
#include <QUrl>

#include <cups/cups.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace {

const QString& VirtualName()
{
    static const QString name = QString::fromLatin1(CPrinterDevices::kVirtualPrinterName);
    return name;
}

// The virtual printer's paper sizes, named as users know them.
const QList<PrinterForm>& VirtualForms()
{
    static const QList<PrinterForm> forms = [] {
        const std::pair<const char*, QPageSize::PageSizeId> sizes[] = {
            {"A0", QPageSize::A0},
            {"A1", QPageSize::A1},
            {"A2", QPageSize::A2},
            {"A3", QPageSize::A3},
            {"A4", QPageSize::A4},
            {"A5", QPageSize::A5},
            {"A6", QPageSize::A6},
            {"B4", QPageSize::B4},
            {"B5", QPageSize::B5},
            {"Letter", QPageSize::Letter},
            {"Legal", QPageSize::Legal},
            {"Executive", QPageSize::ExecutiveStandard},
            {"Tabloid", QPageSize::Tabloid},
            {"Envelope DL", QPageSize::EnvelopeDL},
            {"Envelope C4", QPageSize::EnvelopeC4},
            {"Envelope C5", QPageSize::EnvelopeC5},
            {"Envelope C6", QPageSize::EnvelopeC6},
        };
        QList<PrinterForm> list;
        for (const auto& [name, id] : sizes)
            list.append(CPrinterDevices::MakeForm(QString::fromLatin1(name), QPageSize(id)));
        return list;
    }();
    return forms;
}

constexpr int kVirtualDefaultForm = 4; // A4

// A QPrinter may only be made while an application object exists.
bool CanMakeQPrinter()
{
    return QCoreApplication::instance() != nullptr;
}

QPageSize DefaultPageSize(const QString& printer)
{
    if (CPrinterDevices::IsVirtualPrinter(printer))
        return VirtualForms().at(kVirtualDefaultForm).pageSize;
    if (!CPrinterDevices::SchedulerAnswers())
        return QPageSize(QPageSize::A4);
    const QPageSize size = QPrinterInfo::printerInfo(printer).defaultPageSize();
    return size.isValid() ? size : QPageSize(QPageSize::A4);
}

// A resolution as a printer gives it, in dots per inch along the lines;
// 0 when it is out of any printer's range.
int Dpi(int value, bool perCm)
{
    if (value <= 0 || value > 9600)
        return 0;
    const int dpi = perCm ? RoundHalfUp(value * 2.54) : value;
    return dpi >= 50 && dpi <= 9600 ? dpi : 0;
}

// A resolution choice of a printer description ("300dpi", "300x600dpi",
// "118dpcm") in dots per inch along the lines; 0 when it is none.
int ChoiceDpi(const QByteArray& choice)
{
    const char* first = choice.constData();
    const char* last = first + choice.size();
    int value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end == first)
        return 0;
    if (end != last && *end == 'x') {
        int across = 0;
        const auto [next, ec2] = std::from_chars(end + 1, last, across);
        if (ec2 != std::errc() || next == end + 1)
            return 0;
        end = next;
    }
    const QByteArray unit(end, static_cast<qsizetype>(last - end));
    if (unit == "dpi")
        return Dpi(value, false);
    if (unit == "dpcm")
        return Dpi(value, true);
    return 0;
}

struct HttpClose
{
    void operator()(http_t* http) const { httpClose(http); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

// A connection of its own to the scheduler that gives up when it does not
// answer within seconds, so that a stalled server cannot hold the program.
Http ConnectScheduler()
{
    Http http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000,
                           nullptr));
    if (http)
        httpSetTimeout(http.get(), 10.0, nullptr, nullptr);
    return http;
}

// What the program found of the scheduler.
struct SchedulerState
{
    QString server; // the scheduler asked
    // Found silent: set aside for the rest of the run.
    bool silent = false;
    bool told = false;
    // It answered, and the program has not gone back to its events since.
    bool fresh = false;
    QElapsedTimer answered;
    QByteArray answeredBy; // the printing library's server then
};

// Where the printing library is pointed while the scheduler is set aside:
// no scheduler is there, and every request fails at once.
constexpr char kSetAside[] = "/nonexistent/tabrel-no-scheduler.sock";

SchedulerState& Scheduler()
{
    static SchedulerState state;
    return state;
}

CPrinterDevices::SilenceHandler& InstalledSilenceHandler()
{
    static CPrinterDevices::SilenceHandler handler = nullptr;
    return handler;
}

// The scheduler the printing library asks now, as the person knows it.
QString CurrentSchedulerName()
{
    QString name = QString::fromUtf8(cupsServer());
    if (!name.startsWith(u'/'))
        name += u':' + QString::number(ippPort());
    return name;
}

enum class SchedulerVerdict
{
    Answers,
    Absent,
    Silent
};

// Asks the scheduler for its default printer through a connection of the
// program's own, bounded as every wait on the scheduler is.
SchedulerVerdict AskScheduler()
{
    constexpr int kSeconds = CPrinterDevices::kSchedulerSeconds;
    Http http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                           kSeconds * 1000, nullptr));
    // No scheduler there: the printing system gives no printers at once.
    if (!http)
        return SchedulerVerdict::Absent;
    httpSetTimeout(http.get(), kSeconds, nullptr, nullptr);
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-name");
    if (ipp_t* response = cupsDoRequest(http.get(), request, "/")) {
        ippDelete(response);
        return SchedulerVerdict::Answers;
    }
    // Any answer, a refusal too, says the scheduler is there.
    return httpGetStatus(http.get()) != HTTP_STATUS_ERROR ? SchedulerVerdict::Answers
                                                          : SchedulerVerdict::Silent;
}

// It answered: the answer stands until the program goes back to its
// events, and a second at most, so that the many requests of one dialog
// or one job cost one question.
void SchedulerAnswered()
{
    SchedulerState& state = Scheduler();
    state.fresh = true;
    state.answered.start();
    state.answeredBy = cupsServer();
    if (QCoreApplication* app = QCoreApplication::instance())
        QTimer::singleShot(0, app, [] { Scheduler().fresh = false; });
}

// It took the connection and said nothing: every later request of the run
// would wait on it as long. The printing library is pointed at a scheduler
// that is not there, so that those requests fail at once.
void SetSchedulerAside()
{
    SchedulerState& state = Scheduler();
    if (state.server.isEmpty())
        state.server = CurrentSchedulerName();
    state.silent = true;
    state.fresh = false;
    cupsSetServer(kSetAside);
}

// Found silent after the check at start-up: set aside, and the person told
// once.
void SchedulerFellSilent()
{
    SetSchedulerAside();
    SchedulerState& state = Scheduler();
    if (state.told)
        return;
    state.told = true;
    if (const CPrinterDevices::SilenceHandler handler = InstalledSilenceHandler())
        handler();
}

// The queue's name and instance from "queue/instance".
std::pair<QByteArray, QByteArray> QueueAndInstance(const QString& name)
{
    return {name.section(u'/', 0, 0).toUtf8(), name.section(u'/', 1).toUtf8()};
}

// The resolution choices of a queue's printer description: each choice's
// name with its dots per inch, and the default choice's dots per inch.
struct PpdResolutions
{
    std::vector<std::pair<QByteArray, int>> choices;
    int defaultDpi = 0;
};

// The queue's printer description as the scheduler serves it; empty when
// it has none, or one larger than any printer's.
QByteArray FetchPpd(http_t* http, const QByteArray& queue)
{
    constexpr qsizetype kMaxBytes = 16 << 20;
    const QByteArray resource = "/printers/" + QUrl::toPercentEncoding(QString::fromUtf8(queue)) +
                                ".ppd";
    httpClearFields(http);
    if (httpGet(http, resource.constData()) != 0)
        return {};
    http_status_t status = HTTP_STATUS_CONTINUE;
    while (status == HTTP_STATUS_CONTINUE)
        status = httpUpdate(http);
    if (status != HTTP_STATUS_OK) {
        httpFlush(http);
        return {};
    }
    QByteArray text;
    char buffer[16384];
    for (;;) {
        const ssize_t got = httpRead2(http, buffer, sizeof(buffer));
        if (got <= 0)
            break;
        if (text.size() + got > kMaxBytes)
            return {};
        text.append(buffer, got);
    }
    return text;
}

PpdResolutions ReadPpdResolutions(http_t* http, const QByteArray& queue)
{
    PpdResolutions found;
    const QByteArray text = FetchPpd(http, queue);
    // "*DefaultResolution: 203dpi" and "*Resolution 203dpi/203 DPI: ..." lines.
    QByteArray defaultChoice;
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith("*DefaultResolution:")) {
            defaultChoice = line.mid(19).trimmed();
        } else if (line.startsWith("*Resolution ")) {
            const qsizetype end = line.indexOf(':');
            const QByteArray key = line.mid(12, end < 0 ? -1 : end - 12);
            const qsizetype slash = key.indexOf('/');
            const QByteArray choice = (slash < 0 ? key : key.left(slash)).trimmed();
            if (const int dpi = ChoiceDpi(choice))
                found.choices.emplace_back(choice, dpi);
        }
    }
    found.defaultDpi = ChoiceDpi(defaultChoice);
    return found;
}

// The IPP default resolution of the queue; 0 when the scheduler does not
// give one.
int IppDefaultResolution(http_t* http, const QString& name)
{
    const auto [queue, instance] = QueueAndInstance(name);
    cups_dest_t* dest = cupsGetNamedDest(http, queue.constData(),
                                         instance.isEmpty() ? nullptr : instance.constData());
    if (!dest)
        return 0;
    int dpi = 0;
    if (cups_dinfo_t* info = cupsCopyDestInfo(http, dest)) {
        ipp_attribute_t* attr = cupsFindDestDefault(http, dest, info, "printer-resolution");
        if (attr && ippGetValueTag(attr) == IPP_TAG_RESOLUTION && ippGetCount(attr) > 0) {
            int across = 0;
            ipp_res_t units = IPP_RES_PER_INCH;
            const int along = ippGetResolution(attr, 0, &across, &units);
            dpi = Dpi(along, units == IPP_RES_PER_CM);
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return dpi;
}

// The name a job gives the spooler for its paper: the queue's own name of
// a paper of that size; a standard size by its name; any other size as a
// size of its own, "Custom.100x150mm".
QByteArray MediaName(const QString& queue, const QPageSize& size)
{
    const PrinterForm wanted = CPrinterDevices::MakeForm(QString(), size);
    // Within half a point: the queue's sizes are whole points.
    constexpr int kSlackUm = 180;
    for (const PrinterForm& form : CPrinterDevices::Forms(queue)) {
        if (std::abs(form.widthUm - wanted.widthUm) <= kSlackUm &&
            std::abs(form.heightUm - wanted.heightUm) <= kSlackUm && !form.pageSize.key().isEmpty())
            return form.pageSize.key().toUtf8();
    }
    if (size.id() != QPageSize::Custom)
        return size.key().toUtf8();
    const auto mm = [](int um) { return QByteArray::number(um / 1000.0, 'g', 8); };
    return "Custom." + mm(wanted.widthUm) + 'x' + mm(wanted.heightUm) + "mm";
}

// Whether the scheduler answers, asked now unless it was set aside.
bool AskSchedulerNow()
{
    SchedulerState& state = Scheduler();
    if (state.silent) {
        if (qstrcmp(cupsServer(), kSetAside) == 0)
            return false;
        // The printing library was pointed at another scheduler since: that
        // one is asked.
        state = SchedulerState();
        state.server = CurrentSchedulerName();
    }
    if (AskScheduler() == SchedulerVerdict::Silent) {
        SchedulerFellSilent();
        return false;
    }
    SchedulerAnswered();
    return true;
}

// Why a job did not reach a scheduler that does not answer.
QString SchedulerSilentError()
{
    return QStringLiteral("the print scheduler %1 did not answer").arg(Scheduler().server);
}

} // namespace

bool CPrinterDevices::CheckScheduler()
{
    SchedulerState& state = Scheduler();
    // The scheduler as the environment and the client's settings name it
    // now, not one a check before set aside.
    cupsSetServer(nullptr);
    state = SchedulerState();
    state.server = CurrentSchedulerName();
    if (AskScheduler() == SchedulerVerdict::Silent) {
        // The caller tells the person.
        SetSchedulerAside();
        state.told = true;
        return false;
    }
    SchedulerAnswered();
    return true;
}

bool CPrinterDevices::SchedulerAnswers()
{
    const SchedulerState& state = Scheduler();
    if (!state.silent && state.fresh && !state.answered.hasExpired(1000) &&
        state.answeredBy == cupsServer())
        return true;
    return AskSchedulerNow();
}

void CPrinterDevices::SetSilenceHandler(SilenceHandler handler)
{
    InstalledSilenceHandler() = handler;
}

QString CPrinterDevices::SchedulerName()
{
    return Scheduler().server;
}

QStringList CPrinterDevices::PrinterNames()
{
    QStringList names{VirtualName()};
    if (!SchedulerAnswers())
        return names;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        if (!names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    }
    return names;
}

QString CPrinterDevices::DefaultPrinterName()
{
    const QString forced = qEnvironmentVariable("TABREL_DEFAULT_PRINTER");
    if (!forced.isEmpty())
        return forced;
    if (!SchedulerAnswers())
        return VirtualName();
    const QString cupsDefault = QPrinterInfo::defaultPrinterName();
    return cupsDefault.isEmpty() ? VirtualName() : cupsDefault;
}

QString CPrinterDevices::FindPrinter(const QString& name)
{
    if (name.isEmpty())
        return {};
    for (const QString& known : PrinterNames()) {
        if (known.compare(name, Qt::CaseInsensitive) == 0)
            return known;
    }
    return {};
}

bool CPrinterDevices::IsVirtualPrinter(const QString& name)
{
    return name.compare(VirtualName(), Qt::CaseInsensitive) == 0;
}

QSizeF CPrinterDevices::SizeMm(const QPageSize& size)
{
    // From the units the size is defined in, so that inch sizes come out
    // exact (Executive is 184.15 mm wide, not Qt's rounded 184.2).
    if (size.definitionUnits() == QPageSize::Inch)
        return size.definitionSize() * 25.4;
    if (size.definitionUnits() == QPageSize::Millimeter)
        return size.definitionSize();
    return size.size(QPageSize::Millimeter);
}

PrinterForm CPrinterDevices::MakeForm(const QString& name, const QPageSize& size)
{
    const QSizeF mm = SizeMm(size);
    PrinterForm form;
    form.name = name;
    form.widthUm = RoundHalfUp(mm.width() * 1000.0);
    form.heightUm = RoundHalfUp(mm.height() * 1000.0);
    form.pageSize = size;
    return form;
}

QList<PrinterForm> CPrinterDevices::Forms(const QString& printer)
{
    if (IsVirtualPrinter(printer))
        return VirtualForms();
    const QString name = FindPrinter(printer);
    if (name.isEmpty())
        return {};
    QList<PrinterForm> forms;
    for (const QPageSize& size : QPrinterInfo::printerInfo(name).supportedPageSizes()) {
        if (size.isValid())
            forms.append(MakeForm(size.name(), size));
    }
    return forms;
}

int CPrinterDevices::DefaultFormIndex(const QString& printer)
{
    if (IsVirtualPrinter(printer))
        return kVirtualDefaultForm;
    const QList<PrinterForm> forms = Forms(printer);
    const PrinterForm wanted = MakeForm(QString(), DefaultPageSize(printer));
    for (int i = 0; i < forms.size(); ++i) {
        if (forms[i].pageSize.isEquivalentTo(wanted.pageSize))
            return i;
    }
    for (int i = 0; i < forms.size(); ++i) {
        if (forms[i].widthUm == wanted.widthUm && forms[i].heightUm == wanted.heightUm)
            return i;
    }
    return 0;
}

QList<PrinterBin> CPrinterDevices::Bins(const QString& printer)
{
    // Qt does not expose the CUPS input slots; every printer offers the one
    // source that lets it choose for itself.
    if (!IsVirtualPrinter(printer) && FindPrinter(printer).isEmpty())
        return {};
    return {PrinterBin{QStringLiteral("Automatically Select"), kAutoSelectBin}};
}

bool CPrinterDevices::TakesCustomSize(const QString& printer, int widthUm, int heightUm)
{
    // A PDF page may be from 1 inch down to 200 inches across either way;
    // what a stock can be falls well within.
    constexpr int kPdfMinUm = 25400;
    constexpr int kPdfMaxUm = 5080000;
    if (widthUm <= 0 || heightUm <= 0)
        return false;
    if (IsVirtualPrinter(printer))
        return std::min(widthUm, heightUm) >= kPdfMinUm &&
               std::max(widthUm, heightUm) <= kPdfMaxUm;
    const QString name = FindPrinter(printer);
    if (name.isEmpty())
        return false;
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (!info.supportsCustomPageSizes())
        return false;
    // The bounds are whole points: a size given in tenths of a millimetre
    // may fall a fraction of one outside a bound it meets.
    constexpr int kSlackUm = 100;
    const auto within = [](int value, int low, int high) {
        return (low <= 0 || value >= low - kSlackUm) && (high <= 0 || value <= high + kSlackUm);
    };
    const PrinterForm low = MakeForm(QString(), info.minimumPhysicalPageSize());
    const PrinterForm high = MakeForm(QString(), info.maximumPhysicalPageSize());
    return within(widthUm, low.widthUm, high.widthUm) &&
           within(heightUm, low.heightUm, high.heightUm);
}

QList<int> CPrinterDevices::SupportedResolutions(const QString& printer)
{
    if (IsVirtualPrinter(printer))
        return QList<int>(std::begin(kVirtualPrinterResolutions),
                          std::end(kVirtualPrinterResolutions));
    const QString name = FindPrinter(printer);
    if (name.isEmpty())
        return {};
    QList<int> list = QPrinterInfo::printerInfo(name).supportedResolutions();
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    list.removeIf([](int dpi) { return dpi <= 0; });
    return list;
}

int CPrinterDevices::Resolution(const QString& printer)
{
    if (IsVirtualPrinter(printer))
        return kVirtualPrinterDpi;
    const QString name = FindPrinter(printer);
    if (!name.isEmpty()) {
        if (const Http http = ConnectScheduler()) {
            if (const int dpi = IppDefaultResolution(http.get(), name))
                return dpi;
            if (const int dpi =
                    ReadPpdResolutions(http.get(), QueueAndInstance(name).first).defaultDpi)
                return dpi;
        }
    }
    // The scheduler does not say: the finest resolution up to 600 dpi,
    // else the coarsest the printer offers.
    const QList<int> supported = SupportedResolutions(printer);
    if (supported.isEmpty())
        return 300;
    int best = 0;
    for (int dpi : supported) {
        if (dpi <= 600)
            best = dpi;
    }
    return best > 0 ? best : supported.front();
}

CRect CPrinterDevices::PrintableArea(const QString& printer, const QPageSize& size,
                                     QPageLayout::Orientation orientation)
{
    QSizeF full = SizeMm(size);
    if (orientation == QPageLayout::Landscape)
        full.transpose();
    QMarginsF margins;
    const QString name = FindPrinter(printer);
    if (!IsVirtualPrinter(printer) && !name.isEmpty() && CanMakeQPrinter()) {
        QPrinter qprinter(QPrinter::HighResolution);
        qprinter.setPrinterName(name);
        qprinter.setPageSize(size);
        qprinter.setPageOrientation(orientation);
        QPageLayout layout = qprinter.pageLayout();
        layout.setUnits(QPageLayout::Millimeter);
        margins = layout.minimumMargins();
        full = layout.fullRect(QPageLayout::Millimeter).size();
    }
    return CRect(RoundHalfUp(margins.left() * 10.0), RoundHalfUp(margins.top() * 10.0),
                 RoundHalfUp((full.width() - margins.right()) * 10.0),
                 RoundHalfUp((full.height() - margins.bottom()) * 10.0));
}

QString CPrinterDevices::Port(const QString& printer)
{
    // Qt does not give the device URI of a queue; the queue name is the port.
    if (IsVirtualPrinter(printer))
        return QStringLiteral("PDF:");
    const QString name = FindPrinter(printer);
    return name.isEmpty() ? printer : name;
}

QString CPrinterDevices::Where(const QString& printer)
{
    const QString name = FindPrinter(printer);
    if (IsVirtualPrinter(printer) || name.isEmpty())
        return Port(printer);
    QString location;
    QString device;
    if (const Http http = ConnectScheduler()) {
        const auto [queue, instance] = QueueAndInstance(name);
        if (cups_dest_t* dest = cupsGetNamedDest(
                http.get(), queue.constData(), instance.isEmpty() ? nullptr : instance.constData())) {
            location = QString::fromUtf8(
                cupsGetOption("printer-location", dest->num_options, dest->options));
            device =
                QString::fromUtf8(cupsGetOption("device-uri", dest->num_options, dest->options));
            cupsFreeDests(1, dest);
        }
    }
    location = location.simplified();
    if (!location.isEmpty())
        return location;
    // A device address may carry a user name and password: never shown.
    const QUrl url(device, QUrl::TolerantMode);
    if (url.isValid() && !url.scheme().isEmpty())
        return url.adjusted(QUrl::RemoveUserInfo).toString();
    return Port(printer);
}

PrinterState CPrinterDevices::State(const QString& printer)
{
    PrinterState state;
    const QString name = FindPrinter(printer);
    if (IsVirtualPrinter(printer) || name.isEmpty())
        return state;
    const Http http = ConnectScheduler();
    if (!http)
        return state;
    const auto [queue, instance] = QueueAndInstance(name);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", 0,
                     "/printers/%s", queue.constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    static const char* const kWanted[] = {"printer-state", "printer-state-message",
                                          "printer-is-accepting-jobs"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(std::size(kWanted)), nullptr, kWanted);
    ipp_t* response = cupsDoRequest(http.get(), request, "/");
    if (!response)
        return state;
    if (ipp_attribute_t* attr = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
        state.stopped = ippGetInteger(attr, 0) == IPP_PSTATE_STOPPED;
    if (ipp_attribute_t* attr =
            ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        state.accepting = ippGetBoolean(attr, 0) != 0;
    if (ipp_attribute_t* attr = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
        state.message = QString::fromUtf8(ippGetString(attr, 0, nullptr)).simplified();
    ippDelete(response);
    return state;
}

QString CPrinterDevices::DriverName(const QString& printer)
{
    return IsVirtualPrinter(printer) ? VirtualName() : QStringLiteral("CUPS");
}

std::unique_ptr<QPrinter> CPrinterDevices::NewQPrinter()
{
    // Made while the scheduler is set aside, it finds no printers at once.
    SchedulerAnswers();
    return std::make_unique<QPrinter>(QPrinter::HighResolution);
}

void CPrinterDevices::SetUpQPrinter(QPrinter& qprinter, const QString& printer)
{
    if (IsVirtualPrinter(printer)) {
        qprinter.setOutputFormat(QPrinter::PdfFormat);
        qprinter.setResolution(kVirtualPrinterDpi);
        qprinter.setFullPage(true);
        qprinter.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        return;
    }
    qprinter.setOutputFormat(QPrinter::NativeFormat);
    qprinter.setPrinterName(FindPrinter(printer));
}

int CPrinterDevices::SubmitPdf(const QString& printer, const QStringList& files,
                               const QString& title, const QPageLayout& layout, int copies,
                               bool collate, int resolution, QString& error)
{
    error.clear();
    if (files.isEmpty()) {
        error = QStringLiteral("nothing to print");
        return 0;
    }
    // The scheduler is asked afresh: it may have stopped answering while
    // the sheets were drawn.
    if (!IsVirtualPrinter(printer) && !AskSchedulerNow()) {
        error = SchedulerSilentError();
        return 0;
    }
    const QString name = FindPrinter(printer);
    if (name.isEmpty() || IsVirtualPrinter(name)) {
        error = QStringLiteral("no such printer");
        return 0;
    }
    // The options Qt gives CUPS for a job of its own: the paper by its
    // name, one side, the orientation, and the copies.
    std::vector<std::pair<QByteArray, QByteArray>> options;
    options.emplace_back("media", MediaName(name, layout.pageSize()));
    options.emplace_back("sides", "one-sided");
    if (layout.orientation() == QPageLayout::Landscape)
        options.emplace_back("landscape", "");
    const int count = std::clamp(copies, 1, 9999);
    if (count > 1) {
        options.emplace_back("copies", QByteArray::number(count));
        if (collate)
            options.emplace_back("Collate", "True");
    }
    // A queue with a printer description rasterises at its Resolution
    // choice, whatever IPP resolution the job names: both are sent.
    const QByteArray queue = name.section(u'/', 0, 0).toUtf8();
    if (resolution > 0) {
        options.emplace_back("printer-resolution", QByteArray::number(resolution) + "dpi");
        if (const Http http = ConnectScheduler()) {
            for (const auto& [choice, dpi] : ReadPpdResolutions(http.get(), queue).choices) {
                if (dpi == resolution) {
                    options.emplace_back("Resolution", choice);
                    break;
                }
            }
        }
    }
    std::vector<cups_option_t> list;
    for (auto& [key, value] : options)
        list.push_back(cups_option_t{key.data(), value.data()});

    // A queue's instance ("queue/instance") prints on the queue.
    std::vector<QByteArray> paths;
    std::vector<const char*> names;
    for (const QString& file : files)
        paths.push_back(QFile::encodeName(file));
    for (const QByteArray& path : paths)
        names.push_back(path.constData());
    // Through a connection of its own, so that a scheduler that stops
    // answering while it takes the job cannot hold the program.
    const Http http = ConnectScheduler();
    if (!http) {
        error =
            QStringLiteral("the print scheduler %1 cannot be reached").arg(CurrentSchedulerName());
        return 0;
    }
    const int job =
        cupsPrintFiles2(http.get(), queue.constData(), static_cast<int>(names.size()), names.data(),
                        title.toUtf8().constData(), static_cast<int>(list.size()), list.data());
    // A job the connection gave up on: the scheduler is asked whether it
    // answers at all.
    if (job <= 0 && httpGetStatus(http.get()) == HTTP_STATUS_ERROR &&
        AskScheduler() == SchedulerVerdict::Silent) {
        SchedulerFellSilent();
        error = SchedulerSilentError();
        return 0;
    }
    if (job <= 0) {
        const char* reason = cupsLastErrorString();
        error = reason && *reason ? QString::fromUtf8(reason) : QStringLiteral("unknown error");
        return 0;
    }
    return job;
}
