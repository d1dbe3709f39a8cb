// The printers the system can print on: the CUPS printers that Qt reports,
// and the built-in virtual printer "Tabrel PDF" that writes PDF files. The
// virtual printer is always present and always listed first, so that the
// programs work (and the tests are deterministic) on a machine without any
// printer.
//
// The default printer is the one named by the environment variable
// TABREL_DEFAULT_PRINTER when it is set (whether or not such a printer
// exists), else the CUPS default, else the virtual printer.
#pragma once

#include "Types.h"

#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;

// A paper size a printer offers, in thousandths of a millimetre, portrait.
struct PrinterForm
{
    QString name;
    int widthUm = 0;
    int heightUm = 0;
    QPageSize pageSize;
};

// What the scheduler says of a queue: whether it is stopped (it keeps the
// jobs it takes until someone starts it again), whether it takes jobs at
// all (a queue set to reject them refuses every one), and its words on why.
struct PrinterState
{
    bool stopped = false;
    bool accepting = true;
    QString message; // the queue's state message; may be empty
};

// A paper source (bin) with the number the settings block stores for it.
struct PrinterBin
{
    QString name;
    int number = 0;
};

class CPrinterDevices
{
public:
    static constexpr const char* kVirtualPrinterName = "Tabrel PDF";
    // The virtual printer's print quality unless the user chooses another
    // of those it offers: the resolutions of label and office printers.
    static constexpr int kVirtualPrinterDpi = 600;
    static constexpr int kVirtualPrinterResolutions[] = {203, 300, 600};
    // The bin that every printer offers: the printer picks the source itself.
    static constexpr int kAutoSelectBin = 7;

    // How long a request to the print scheduler may wait for its answer.
    static constexpr int kSchedulerSeconds = 5;
    // Asks the print scheduler for its default printer through a connection
    // of the program's own, which gives up after kSchedulerSeconds. FALSE
    // when it took the connection and did not answer: for the rest of the
    // run no request waits on it, and only the virtual printer is listed.
    // Each program asks at start-up, before any printer is listed.
    static bool CheckScheduler();
    // The scheduler the check asked (a host name, a host and port, or a
    // socket).
    static QString SchedulerName();
    // Whether the scheduler answers now. Every request about a CUPS printer
    // (the list, a printer's sizes, a QPrinter, a job handed over) asks
    // this first: the scheduler is asked as the check at start-up asks it,
    // and its answer stands until the program goes back to its events, a
    // second at most, so that the many requests of one dialog cost one
    // question. One that has stopped answering is set aside as the check
    // sets it aside, the handler below is called (once in the run), and
    // FALSE is returned.
    static bool SchedulerAnswers();
    // Called when a scheduler that answered at start-up is found silent
    // later: the user interface tells the person (kSchedulerSilent).
    using SilenceHandler = void (*)();
    static void SetSilenceHandler(SilenceHandler handler);
    // Told when the scheduler was found silent, at start-up or later: the
    // scheduler, the seconds waited and the virtual printer's name.
    static constexpr const char* kSchedulerSilent =
        "The print scheduler %1 took the connection but did not answer within %2 seconds. It is "
        "not asked again until the program starts again: only the printer \"%3\", which writes "
        "PDF files, is offered.";

    // Every printer, the virtual one first.
    static QStringList PrinterNames();
    static QString DefaultPrinterName();
    // The printer's name as listed, found case-insensitively; empty when
    // there is no such printer.
    static QString FindPrinter(const QString& name);
    static bool IsVirtualPrinter(const QString& name);

    // The printer's paper sizes in a stable order; empty for an unknown
    // printer.
    static QList<PrinterForm> Forms(const QString& printer);
    // Index into Forms() of the printer's default paper size (0 when it is
    // not among the forms).
    static int DefaultFormIndex(const QString& printer);
    static QList<PrinterBin> Bins(const QString& printer);
    // Whether the printer takes paper of a size of its own (a custom size)
    // of that width and height, in thousandths of a millimetre, portrait:
    // within the range its description gives. The virtual printer takes
    // any size a PDF page may have.
    static bool TakesCustomSize(const QString& printer, int widthUm, int heightUm);

    // The resolution a job prints at when it names none, in dots per inch:
    // the queue's default as CUPS reports it (its IPP default, else the
    // default Resolution of its printer description), so that what is drawn
    // for the printer is what the spooler rasterises at. When CUPS does not
    // say, the finest the queue offers up to 600 dpi.
    static int Resolution(const QString& printer);
    // The resolutions the printer supports, ascending (dots per inch; the
    // list may be empty when the printer does not say).
    static QList<int> SupportedResolutions(const QString& printer);

    // The printable part of a page of that size and orientation, in tenths
    // of a millimetre from the page's top-left corner. The whole page for
    // the virtual printer, and for any printer when its margins cannot be
    // asked (no application object).
    static CRect PrintableArea(const QString& printer, const QPageSize& size,
                               QPageLayout::Orientation orientation);

    // The output port: the printer name for CUPS printers, "PDF:" for the
    // virtual printer.
    static QString Port(const QString& printer);
    // Where the printer is, as Print Setup shows it: the queue's location
    // when it has one, else the device it prints to (without any user name
    // or password the address holds), else the port.
    static QString Where(const QString& printer);
    // The queue's state as its scheduler reports it now; the virtual
    // printer, a queue it does not know and a scheduler that does not
    // answer count as not stopped and accepting jobs.
    static PrinterState State(const QString& printer);
    // "CUPS" or the virtual printer's name.
    static QString DriverName(const QString& printer);

    // A QPrinter as Qt makes it, which asks the printing system for its
    // default printer: the scheduler is asked first, so that one that has
    // stopped answering is set aside before Qt would wait on it.
    static std::unique_ptr<QPrinter> NewQPrinter();
    // Points a QPrinter at the printer: PDF output at 600 dpi without
    // margins for the virtual printer, the CUPS queue otherwise.
    static void SetUpQPrinter(QPrinter& qprinter, const QString& printer);

    // Hands PDF files to a CUPS queue as one job under that title, each
    // file a document of the job, in order: on paper of the layout's size
    // and orientation, in that many copies (collated when asked). The
    // spooler's job number; 0 when the queue did not take the job, with the
    // spooler's reason in error. A resolution above 0 (dots per inch) is
    // the job's: the spooler rasterises the files at it, as they were drawn.
    static int SubmitPdf(const QString& printer, const QStringList& files, const QString& title,
                         const QPageLayout& layout, int copies, bool collate, int resolution,
                         QString& error);

    // The page size in thousandths of a millimetre, portrait.
    static PrinterForm MakeForm(const QString& name, const QPageSize& size);
    // The page size in millimetres, portrait, exact for sizes defined in
    // inches.
    static QSizeF SizeMm(const QPageSize& size);
};
