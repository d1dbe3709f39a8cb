// The print loop: jobs that fill sheets of label stock with copies of signs.
//
// A job's document is a QPrinter with a QPainter on it, in full-page mode so
// that the device origin is the paper's corner. On this platform StartDoc is
// QPainter::begin, StartPage is implicit for the first page and
// QPrinter::newPage for the others, EndPage has nothing to flush, EndDoc is
// QPainter::end, and AbortDoc ends the painter and removes the file the job
// was writing, so that a cancelled job leaves no half-written PDF behind.
// A job for a CUPS printer writes each sheet to a PDF of its own; the
// finished sheets go to the spooler as one job when the run ends (the last
// sheet, when it is partly used, waits for more signs) or when EndDoc ends
// the job. AbortDoc removes them, so that a cancelled job never reaches the
// printer.
#include "Printer.h"

#include "AppContext.h"
#include "Element.h"
#include "ElementList.h"
#include "Messages.h"
#include "PageLabels.h"
#include "Paper.h"
#include "PrintLog.h"
#include "PrinterDevices.h"
#include "SignApp.h"
#include "SignData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMarginsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

std::function<std::unique_ptr<CPrintWindowSeam>(const QString&, const QString&, const QString&)>
    CPrinter::s_openPrintWindow;
std::function<BOOL()> CPrinter::s_submitQueue;
std::function<QString(const QString&)> CPrinter::s_choosePrintFile;
std::function<bool(int)> CPrinter::s_confirmSheetReuse;

namespace {

// The framework's own words when a document cannot be started.
constexpr const char* kFailedToStartPrinting = "Failed to start printing.";

// Cells on one sheet of the current stock; without a stock every sign has a
// page of its own.
int LabelsPerSheet()
{
    const CPaperStock* stock = ThePaper().Current();
    return stock ? std::max(1, stock->LabelsPerSheet()) : 1;
}

// Where the virtual printer suggests writing a job that names no file.
QString SuggestedPrintFile()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("Output.pdf"));
}

// The name a job goes by in the Printing window and in the printed file: the
// sign's own title, else its file's name.
QString JobName(const CSignData& document)
{
    if (!document.m_title.trimmed().isEmpty())
        return document.m_title.trimmed();
    if (!document.GetPathName().isEmpty())
        return QFileInfo(document.GetPathName()).completeBaseName();
    return LoadStringId(IDS_UNTITLED);
}

// The file of a run's later job: "Labels.pdf" and 2 give "Labels-2.pdf".
QString NumberedFile(const QString& path, int number)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = path.left(slash + 1);
    QString name = path.mid(slash + 1);
    QString suffix;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0) {
        suffix = name.mid(dot);
        name.truncate(dot);
    }
    return folder + name + u'-' + QString::number(number) + suffix;
}

// How often the print loop lets Qt repaint and deliver the Printing
// window's Cancel: after this many cells, or sooner when a cell takes long.
constexpr int kCellsBetweenEvents = 100;
constexpr qint64 kMsBetweenEvents = 50;
// The first time in a job: a job done sooner is over in a moment, and
// neither flashes the Printing window past nor waits for the window system
// to map and unmap it.
constexpr int kCellsBeforeEvents = 1000;
constexpr qint64 kMsBeforeEvents = 250;

// Lets Qt repaint and deliver the Printing window's Cancel between cells.
void PumpEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// Label numbers as a reader takes them in: "3", "1 to 3", "1 to 3 and 22 to 24".
QString LabelRanges(const QList<int>& numbers)
{
    QStringList ranges;
    for (qsizetype i = 0; i < numbers.size();) {
        qsizetype j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        ranges << (i == j ? QString::number(numbers[i])
                          : QStringLiteral("%1 to %2").arg(numbers[i]).arg(numbers[j]));
        i = j + 1;
    }
    if (ranges.size() <= 1)
        return ranges.value(0);
    const QString last = ranges.takeLast();
    return ranges.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace

void CPrintWindowSeam::Cancel()
{
    (m_printer ? *m_printer : ThePrinter()).CancelPrinting();
}

CPrinter::JobCloser::~JobCloser()
{
    // The printer is going with a job open (the program ends, or a test's
    // context does): nothing more will be printed, so the job is discarded
    // like a cancelled one. The print log may already be gone; it is left
    // alone.
    if (!printer->m_jobOpen)
        return;
    printer->CloseRunWindow();
    printer->AbortDocument();
    printer->CloseDocument();
    printer->m_jobOpen = FALSE;
}

bool CPrinter::DriverMakesCopies(bool toFile)
{
    return m_driverDoesCopies && !toFile && LabelsPerSheet() == 1;
}

BOOL CPrinter::BeginJob(const CSignData& document, int copies, const QString& outputFile)
{
    if (m_jobOpen)
        return FALSE;
    if (!EnsurePrinter())
        return FALSE;

    // The run's first job asks its questions before the file box.
    if (m_runJobs == 0) {
        if (!ConfirmRun(m_runSkip,
                        outputFile.isEmpty() && !CPrinterDevices::IsVirtualPrinter(m_device)))
            return FALSE;
        m_runConfirmed = false;
    }
    // The virtual printer always writes a file. The run's first job asks
    // for it; every later job of the run writes beside it.
    QString file = outputFile;
    if (file.isEmpty() && CPrinterDevices::IsVirtualPrinter(m_device)) {
        if (m_runJobs > 0 && !m_runFile.isEmpty()) {
            file = m_runFile;
        } else {
            const QString suggested = SuggestedPrintFile();
            file = s_choosePrintFile ? s_choosePrintFile(suggested) : suggested;
            if (file.isEmpty())
                return FALSE;
        }
    }
    m_runFile = file;
    const QString jobFile =
        m_runJobs > 0 && !file.isEmpty() ? NumberedFile(file, m_runJobs + 1) : file;

    const int driverCopies = std::clamp(copies, 1, 32767);
    m_devMode.SetCopies(
        static_cast<short>(DriverMakesCopies(!jobFile.isEmpty()) ? driverCopies : 1));

    const QString thirdLine = jobFile.isEmpty()
                                  ? FormatStringId(IDS_PRINTING_ON_PORT, {m_port})
                                  : FormatStringId(IDS_PRINTING_TO_FILE, {jobFile});
    // One Printing window for the whole run: a run's later job (one per
    // sheet) keeps the window of the first, where the user may be about
    // to click Cancel, and has it name the sheet's own file. A cancel
    // stands until the run ends.
    if (m_runJobs > 0 && m_printWindow) {
        m_printWindow->SetPortOrFile(thirdLine);
    } else {
        m_printWindow = s_openPrintWindow
                            ? s_openPrintWindow(JobName(document), m_device, thirdLine)
                            : nullptr;
        m_printWindowWanted = false;
        m_printWindowShown = false;
        if (m_printWindow)
            m_printWindow->m_printer = this;
    }
    if (m_runJobs == 0) {
        m_cancel = FALSE;
        m_runSheetsOut = 0;
        m_runFiles.clear();
        m_runFilesWhole = true;
        m_completedFiles.clear();
    }

    if (!StartDocument(JobName(document), jobFile)) {
        CloseRunWindow();
        AppMessageBox(QString::fromLatin1(kFailedToStartPrinting), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }

    m_labelPosition = 0;
    m_positionAtLastCopiesEdit = 0;
    // The windows are looked at as often through a run of many jobs (one
    // per sheet) as through one job: each job afresh would be over before
    // its Printing window came up, and the run could not be cancelled.
    if (m_runJobs == 0) {
        m_cellsSinceEvents = 0;
        m_eventsRun = false;
        m_sinceEvents.start();
    }
    if (!jobFile.isEmpty())
        m_runFiles.append(jobFile);
    m_copies = copies;
    m_jobOpen = TRUE;
    m_sheetsHandedOver = false;
    if (m_runJobs == 0)
        m_runFailed = false;
    ++m_runJobs;
    ThePrintLog().BeginRecord(document.GetPathName(), copies,
                              jobFile.isEmpty() ? CPrintLog::ToPrinter : CPrintLog::ToFile);
    return TRUE;
}

BOOL CPrinter::PrintSign(const CSignData& document, int copies, const QString& outputFile, int skip)
{
    // A cancelled run prints nothing more until it has ended, whichever
    // loop asks next.
    if (m_cancel && m_runJobs > 0) {
        m_runFailed = true;
        HidePrintWindow();
        return FALSE;
    }
    if (!m_jobOpen) {
        m_runSkip = skip;
        if (!BeginJob(document, copies, outputFile)) {
            m_runFailed = true;
            return FALSE;
        }
    } else {
        m_copies = copies;
    }
    ShowPrintWindow();
    ThePageLabels().m_signPath = document.GetPathName();
    // The elements fed by variables print the values computed from the
    // sign's data, and show their samples again when the sign has printed.
    struct CVariableData
    {
        CVariableData() { Show(TRUE); }
        ~CVariableData() { Show(FALSE); }
        static void Show(BOOL printing)
        {
            if (SignHooks().showVariableData)
                SignHooks().showVariableData(printing);
        }
    } variableData;

    const auto fail = [this] {
        m_runFailed = true;
        HidePrintWindow();
        return FALSE;
    };
    const bool endJobWithPage = App().general.endJobWithPage != 0;

    for (int i = 0;; ++i) {
        if (!EnsurePrinter())
            return fail();
        // Whether the job in hand (or the next one, when the last sheet
        // ended its job) writes a file.
        const bool toFile =
            m_jobOpen ? !m_jobFile.isEmpty()
                      : !outputFile.isEmpty() || CPrinterDevices::IsVirtualPrinter(m_device);
        const bool driverCopies = DriverMakesCopies(toFile);
        if (i >= (driverCopies ? 1 : copies))
            break;

        if (endJobWithPage && !m_jobOpen) {
            if (!BeginJob(document, copies, outputFile)) {
                m_runFailed = true;
                return FALSE;
            }
            ShowPrintWindow();
        }

        const int perSheet = LabelsPerSheet();
        if (m_labelPosition % perSheet == 0) {
            if (!StartSheet())
                return fail();
            CDC& dc = *m_jobDC;
            dc.SetWindowOrg(0, 0);
            dc.SetViewportOrg(0, 0);
            dc.SetTenthsMmMapping();
            const BOOL labelsDrawn = ThePageLabels().DrawPageLabels(
                &dc, m_printableArea, [this] { return EndPage() && StartPage() ? TRUE : FALSE; });
            if (!labelsDrawn)
                return fail();
            // The cells already used on the sheet in the printer: only the
            // run's first sheet is that sheet.
            if (!m_runSheetStarted)
                m_labelPosition += std::clamp(skip, 0, perSheet - 1);
            m_runSheetStarted = true;
        }

        PrepareLabelDC();
        const int saved = m_jobDC->SaveDC();
        // The sign stays in its cell, as the previews show it: what reaches
        // past the cell (a long text, a barcode wider than its label) is cut
        // at the edge instead of running into the next label.
        m_jobDC->IntersectClipRect(
            CRect(0, 0, ThePaper().GetSignWidth(), ThePaper().GetSignHeight()));
        TheElementList().Draw(m_jobDC.get(), m_jobDC->GetClipBox());
        m_jobDC->RestoreDC(saved);

        m_labelPosition += driverCopies ? copies : 1;
        if (m_labelPosition % perSheet == 0) {
            if (!EndPage())
                return fail();
            if (endJobWithPage && !CloseJob(false))
                return fail();
        }

        PumpEventsNowAndThen();
        if (m_cancel)
            return fail();
    }

    ThePrintLog().CountSign();
    if (m_printWindowHolds == 0)
        HidePrintWindow();
    return TRUE;
}

BOOL CPrinter::EndJob()
{
    BOOL result = TRUE;
    // A run that failed or was cancelled is neither logged nor followed by
    // the queue's job.
    if (m_jobOpen)
        result = CloseJob(true);
    else if (s_submitQueue && !m_runFailed)
        result = s_submitQueue();
    CloseRunWindow();
    // The run's files are complete now, unless it was cancelled or one of
    // them could not be ended; a job that drew no page left no file.
    m_completedFiles.clear();
    if (m_runFilesWhole && !m_cancel && result) {
        for (const QString& file : std::as_const(m_runFiles)) {
            if (QFileInfo::exists(file))
                m_completedFiles.append(file);
        }
    }
    m_runFiles.clear();
    m_runFilesWhole = true;
    m_runFailed = false;
    m_runJobs = 0;
    m_runFile.clear();
    m_runSheetStarted = false;
    m_runConfirmed = false;
    m_runSkip = 0;
    return result;
}

bool CPrinter::ConfirmRun(int skip, bool toPrinter)
{
    if (m_runConfirmed || m_jobOpen || m_runJobs > 0)
        return true;
    // A run about to start: the sheets the last one printed are not its.
    m_runSheetsOut = 0;
    m_runStoppedBeforeBegun = false;
    // Stopped here, the run is over before it began: a loop of many signs
    // ends quietly, as after a Cancel.
    const auto stop = [this] {
        m_cancel = TRUE;
        m_runStoppedBeforeBegun = true;
        return false;
    };
    if (skip >= 1 && s_confirmSheetReuse && !s_confirmSheetReuse(skip))
        return stop();
    const bool printer = EnsurePrinter() != FALSE;
    if (printer && !ConfirmStockFits())
        return stop();
    if (printer && toPrinter && !CPrinterDevices::IsVirtualPrinter(m_device) &&
        !ConfirmPrinterRunning())
        return stop();
    m_runConfirmed = true;
    return true;
}

bool CPrinter::ConfirmPrinterRunning()
{
    const PrinterState state = CPrinterDevices::State(m_device);
    if (!state.accepting) {
        // It would refuse the job: nothing is sent, and the person is told
        // now rather than after the run.
        QString text = QStringLiteral("The printer \"%1\" is not accepting jobs: its scheduler "
                                      "refuses every job sent to it until it is set to accept "
                                      "them again.")
                           .arg(m_device);
        if (!state.message.isEmpty())
            text += QStringLiteral(" Its queue says: \"%1\".").arg(state.message);
        text += QStringLiteral("\n\nNothing is sent to it.");
        AppMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!state.stopped)
        return true;
    QString text = QStringLiteral("The printer \"%1\" is stopped: it keeps the jobs it is sent "
                                  "and prints none of them until it is started again.")
                       .arg(m_device);
    if (!state.message.isEmpty())
        text += QStringLiteral(" Its queue says: \"%1\".").arg(state.message);
    text += QStringLiteral("\n\nSend the job to it anyway?");
    return AppMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

BOOL CPrinter::CloseJob(bool endOfRun)
{
    const bool sheetStarted = m_labelPosition % LabelsPerSheet() != 0;
    const bool pageFailed = sheetStarted && !EndPage();
    const bool discard = pageFailed || m_cancel;
    const BOOL ended = discard ? AbortDocument() : EndDocument();
    if (!m_jobFile.isEmpty() && (discard || !ended))
        m_runFilesWhole = false;

    if (endOfRun)
        CloseRunWindow();
    ThePrintLog().WriteRecord(discard || !ended || m_runFailed ? TRUE : FALSE);
    CloseDocument();
    m_labelPosition = 0;
    m_jobOpen = FALSE;
    return ended && !pageFailed ? TRUE : FALSE;
}

bool CPrinter::ConfirmStockFits()
{
    const CPaperStock* stock = ThePaper().Current();
    if (!stock || !m_dc)
        return true;
    const bool landscape = IsLandscape();
    const CRect paper(0, 0, m_paperSize.cx, m_paperSize.cy);

    // A roll goes out at its own size. On paper of another size (the
    // printer has none of the roll's and takes none of its own, or Print
    // Setup chose another) the person is told both sizes, and chooses.
    if (stock->continuous) {
        const int rollWidth = landscape ? stock->selectionHeight : stock->selectionWidth;
        const int rollHeight = landscape ? stock->selectionWidth : stock->selectionHeight;
        if (!SamePaperSize(rollWidth * 100, rollHeight * 100, paper.Width() * 100,
                           paper.Height() * 100)) {
            CDevMode probe = m_devMode;
            const StockPaper found = ChoosePaperForStock(m_device, *stock, probe);
            const bool printerHasIt = found == StockPaper::Form || found == StockPaper::OwnSize;
            const QString text =
                (printerHasIt
                     ? QStringLiteral("The roll stock \"%1\" is %2 x %3 mm, and the printer "
                                      "\"%4\" is set up to print the labels on paper of %5 x "
                                      "%6 mm.")
                     : QStringLiteral("The roll stock \"%1\" is %2 x %3 mm, and the printer "
                                      "\"%4\" has no paper of that size and takes none of a "
                                      "size of its own: it would print the labels on its paper "
                                      "of %5 x %6 mm."))
                    .arg(stock->name, MillimetresText(rollWidth), MillimetresText(rollHeight),
                         m_device, MillimetresText(paper.Width()),
                         MillimetresText(paper.Height())) +
                QStringLiteral("\n\nPrint on that paper anyway?");
            return AppMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
        }
    }
    const CSize cell(ThePaper().GetSignWidth(), ThePaper().GetSignHeight());
    // What the sign draws in its cell, as far as its elements reach.
    CRect content;
    CElementList& elements = TheElementList();
    for (int i = 0; i < elements.GetCount(); ++i) {
        CRect bounds = elements.GetAt(i)->m_bounds;
        bounds.NormalizeRect();
        content = CRect::Union(content, bounds);
    }
    content = CRect::Intersect(content, CRect(0, 0, cell.cx, cell.cy));

    // Paper within half a millimetre of the stock's size is the stock's
    // paper, as when the paper was chosen for it: a label that reaches no
    // further past its edge is not cut off.
    constexpr int kSlack = kPaperSizeSlackUm / 100;
    CRect reach = paper;
    reach.InflateRect(kSlack, kSlack, kSlack, kSlack);
    QList<int> beyondPaper;
    QList<int> inMargin;
    // How far what the labels draw reaches past the printable area on each
    // side (left, top, right, bottom), at most.
    int past[4] = {0, 0, 0, 0};
    const int perSheet = std::max(1, stock->LabelsPerSheet());
    for (int i = 0; i < perSheet; ++i) {
        const CPoint origin = stock->LabelOrigin(i, landscape);
        const CRect whole(origin.x, origin.y, origin.x + cell.cx, origin.y + cell.cy);
        if (CRect::Intersect(whole, reach) != whole) {
            beyondPaper.append(i + 1);
            continue;
        }
        if (content.IsEmpty())
            continue;
        CRect drawn = content;
        drawn.OffsetRect(origin.x, origin.y);
        if (CRect::Intersect(drawn, m_printableArea) != drawn) {
            inMargin.append(i + 1);
            past[0] = std::max(past[0], m_printableArea.left - drawn.left);
            past[1] = std::max(past[1], m_printableArea.top - drawn.top);
            past[2] = std::max(past[2], drawn.right - m_printableArea.right);
            past[3] = std::max(past[3], drawn.bottom - m_printableArea.bottom);
        }
    }
    if (beyondPaper.isEmpty() && inMargin.isEmpty())
        return true;

    const int stockWidth = landscape ? stock->pageHeight : stock->pageWidth;
    const int stockHeight = landscape ? stock->pageWidth : stock->pageHeight;
    QString text;
    if (!beyondPaper.isEmpty()) {
        // Which way the stock is larger than the paper, by more than the
        // half millimetre; labels laid out past a paper of the stock's
        // size reach beyond it.
        const bool wider = stockWidth > paper.Width() + kSlack;
        const bool taller = stockHeight > paper.Height() + kSlack;
        const QString larger = wider && taller ? QStringLiteral("larger than")
                               : wider         ? QStringLiteral("wider than")
                               : taller        ? QStringLiteral("taller than")
                                               : QString();
        text = (larger.isEmpty()
                    ? QStringLiteral("The labels of the paper stock \"%1\" (%2 x %3 mm) reach "
                                     "beyond the %4 x %5 mm paper of the printer \"%6\": %7 %8 "
                                     "of each sheet would be cut off.")
                    : QStringLiteral("The paper stock \"%1\" is %2 x %3 mm, ") + larger +
                          QStringLiteral(" the %4 x %5 mm paper of the printer \"%6\": %7 %8 of "
                                         "each sheet would be cut off."))
                   .arg(stock->name, MillimetresText(stockWidth), MillimetresText(stockHeight),
                        MillimetresText(paper.Width()), MillimetresText(paper.Height()), m_device,
                        beyondPaper.size() == 1 ? QStringLiteral("label")
                                                : QStringLiteral("labels"),
                        LabelRanges(beyondPaper));
    } else {
        // The margin the printer cannot print in on each side; where it
        // has none, what the labels draw there reaches past the paper.
        const int margins[4] = {m_printableArea.left, m_printableArea.top,
                                paper.right - m_printableArea.right,
                                paper.bottom - m_printableArea.bottom};
        static const char* const kEdges[4] = {"left", "top", "right", "bottom"};
        int margin = 0;
        QStringList pastEdges;
        for (int side = 0; side < 4; ++side) {
            if (past[side] <= 0)
                continue;
            if (margins[side] > 0)
                margin = std::max(margin, margins[side]);
            else
                pastEdges << QStringLiteral("%1 mm past the %2 edge")
                                 .arg(MillimetresText(past[side]), QLatin1String(kEdges[side]));
        }
        const QString labels =
            (inMargin.size() == 1 ? QStringLiteral("label ") : QStringLiteral("labels ")) +
            LabelRanges(inMargin);
        if (margin > 0) {
            text = QStringLiteral("The printer \"%1\" cannot print within %2 mm of the paper's "
                                  "edges: %3 of each sheet %4 into that margin, and what lies "
                                  "there would be cut off.")
                       .arg(m_device, MillimetresText(margin), labels,
                            inMargin.size() == 1 ? QStringLiteral("reaches")
                                                 : QStringLiteral("reach"));
        }
        if (!pastEdges.isEmpty()) {
            const QString last = pastEdges.takeLast();
            const QString reach = pastEdges.isEmpty() ? last
                                                      : pastEdges.join(QStringLiteral(", ")) +
                                                            QStringLiteral(" and ") + last;
            if (!text.isEmpty())
                text += u' ';
            text +=
                QStringLiteral("What %1 of each sheet %2 reaches %3 of the %4 x %5 mm paper "
                               "of the printer \"%6\": that much of it would be cut off.")
                    .arg(labels,
                         inMargin.size() == 1 ? QStringLiteral("draws") : QStringLiteral("draw"),
                         reach, MillimetresText(paper.Width()), MillimetresText(paper.Height()),
                         m_device);
        }
    }
    text += QStringLiteral("\n\nPrint anyway?");
    return AppMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

BOOL CPrinter::IsSheetStarted()
{
    return m_jobOpen && m_labelPosition % LabelsPerSheet() != 0 ? TRUE : FALSE;
}

CPoint CPrinter::GetLabelOrigin()
{
    const CPaperStock* stock = ThePaper().Current();
    if (!stock)
        return CPoint(0, 0);
    return stock->LabelOrigin(m_labelPosition, IsLandscape()) - m_printableArea.TopLeft();
}

void CPrinter::PrepareLabelDC()
{
    if (!m_jobDC)
        return;
    CDC& dc = *m_jobDC;
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
    dc.SetTenthsMmMapping();
    // The device origin is the paper's corner, not the printable area's.
    dc.SetViewportOrg(dc.LPtoDP(GetLabelOrigin() + m_printableArea.TopLeft()));
}

void CPrinter::CloseRunWindow()
{
    m_printWindow.reset();
    m_printWindowWanted = false;
    m_printWindowShown = false;
}

void CPrinter::HoldPrintWindow()
{
    ++m_printWindowHolds;
}

void CPrinter::ReleasePrintWindow()
{
    m_printWindowHolds = std::max(0, m_printWindowHolds - 1);
    if (m_printWindowHolds == 0)
        HidePrintWindow();
}

void CPrinter::PumpEventsNowAndThen()
{
    // A short job finishes before its windows would have shown it; a long
    // one is shown going, and its Cancel is heard, a few times a second.
    const int cells = m_eventsRun ? kCellsBetweenEvents : kCellsBeforeEvents;
    const qint64 ms = m_eventsRun ? kMsBetweenEvents : kMsBeforeEvents;
    if (++m_cellsSinceEvents < cells && m_sinceEvents.elapsed() < ms)
        return;
    m_eventsRun = true;
    if (m_printWindowWanted && !m_printWindowShown && m_printWindow) {
        m_printWindow->Show();
        m_printWindowShown = true;
    }
    PumpEvents();
    m_cellsSinceEvents = 0;
    m_sinceEvents.start();
}

void CPrinter::ShowPrintWindow()
{
    // A job over before the windows next run never shows the window: shown
    // now, it would come and go unpainted, a flash and a round trip to the
    // window system each way.
    m_printWindowWanted = true;
}

void CPrinter::HidePrintWindow()
{
    m_printWindowWanted = false;
    if (m_printWindowShown && m_printWindow)
        m_printWindow->Hide();
    m_printWindowShown = false;
}

// --- the job's document --------------------------------------------------------

namespace {

// The PDF writer makes and frees buffers of a few megabytes for every page.
// Left to itself the C library maps each one afresh and hands it back when
// freed, so that every page pays for fresh memory page by page; from the
// first print job on, the heap keeps such buffers for the next page.
void KeepPageBuffers()
{
#ifdef __GLIBC__
    static const bool kept = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    Q_UNUSED(kept);
#endif
}

} // namespace

BOOL CPrinter::StartDocument(const QString& docName, const QString& file)
{
    KeepPageBuffers();
    auto qprinter = CPrinterDevices::NewQPrinter();
    if (!SetUpQPrinter(*qprinter))
        return FALSE;
    m_jobFile = file;
    m_pagesStarted = 0;
    // A job for a CUPS printer writes each sheet to a PDF of its own, handed
    // to the spooler when the run or the job ends: Qt's own CUPS output
    // would hand the whole job over whenever its painter ends, a cancelled
    // job as well, and none of it before.
    if (file.isEmpty() && !CPrinterDevices::IsVirtualPrinter(m_device)) {
        m_spool = SpoolJob();
        m_spool.active = true;
        m_spool.title = docName;
        m_spool.layout = qprinter->pageLayout();
        m_spool.resolution = qprinter->resolution();
        m_spool.copies = qprinter->copyCount();
        m_spool.collate = qprinter->collateCopies();
        if (OpenSpoolSheet())
            return TRUE;
        m_spool = SpoolJob();
        return FALSE;
    }
    if (!file.isEmpty()) {
        // Switching a printer's output to PDF may not carry its settings
        // over: they are put back.
        const QPageLayout layout = qprinter->pageLayout();
        const int resolution = qprinter->resolution();
        qprinter->setOutputFormat(QPrinter::PdfFormat);
        qprinter->setPageLayout(layout);
        qprinter->setResolution(resolution);
        qprinter->setOutputFileName(file);
    }
    qprinter->setFullPage(true);
    qprinter->setDocName(docName);
    qprinter->setCreator(CSignApp::GetProgramTitle());
    const int dpi = qprinter->resolution();
    return BeginPainting(std::move(qprinter), dpi);
}

BOOL CPrinter::BeginPainting(std::unique_ptr<QPagedPaintDevice> device, int dpi)
{
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(device.get()))
        return FALSE;
    m_jobPrinter = std::move(device);
    m_jobPainter = std::move(painter);
    m_jobDC = std::make_unique<CDC>(m_jobPainter.get(), true);
    m_jobDC->SetDeviceCaps(dpi, dpi, CSize(m_jobPrinter->width(), m_jobPrinter->height()));
    return TRUE;
}

BOOL CPrinter::OpenSpoolSheet()
{
    QTemporaryFile temporary(
        QDir(QDir::tempPath()).filePath(QStringLiteral("tabrel-sheet-XXXXXX.pdf")));
    temporary.setAutoRemove(false);
    if (!temporary.open())
        return FALSE;
    m_spool.file = temporary.fileName();
    temporary.close();
    // The whole paper is the page, its corner the origin, as on the printer.
    auto writer = std::make_unique<QPdfWriter>(m_spool.file);
    writer->setResolution(m_spool.resolution > 0 ? m_spool.resolution : 600);
    writer->setPageLayout(QPageLayout(m_spool.layout.pageSize(), m_spool.layout.orientation(),
                                      QMarginsF(0, 0, 0, 0)));
    writer->setTitle(m_spool.title);
    writer->setCreator(CSignApp::GetProgramTitle());
    const int dpi = writer->resolution();
    if (BeginPainting(std::move(writer), dpi)) {
        m_pagesStarted = 0;
        return TRUE;
    }
    QFile::remove(m_spool.file);
    m_spool.file.clear();
    return FALSE;
}

BOOL CPrinter::FinishSpoolSheet()
{
    m_jobDC.reset();
    const bool ended = m_jobPainter && (!m_jobPainter->isActive() || m_jobPainter->end());
    m_jobPainter.reset();
    m_jobPrinter.reset();
    if (m_pagesStarted > 0 && ended)
        m_spool.sheets.append(m_spool.file);
    else
        QFile::remove(m_spool.file);
    m_spool.file.clear();
    m_pagesStarted = 0;
    return ended ? TRUE : FALSE;
}

BOOL CPrinter::StartSheet()
{
    // On a CUPS printer the sheet before is finished, and waits in its file.
    if (m_spool.active && m_pagesStarted > 0 && (!FinishSpoolSheet() || !OpenSpoolSheet()))
        return FALSE;
    return StartPage();
}

BOOL CPrinter::StartPage()
{
    if (!m_jobPrinter)
        return FALSE;
    if (m_pagesStarted > 0 && !m_jobPrinter->newPage())
        return FALSE;
    ++m_pagesStarted;
    return TRUE;
}

BOOL CPrinter::EndPage()
{
    // Pages go out as they are drawn; there is nothing to flush.
    return m_jobPrinter ? TRUE : FALSE;
}

BOOL CPrinter::EndDocument()
{
    if (m_spool.active) {
        const BOOL ended = FinishSpoolSheet();
        // A job without a page reaches no printer.
        const BOOL sent = m_spool.sheets.isEmpty() ? TRUE : SubmitSpoolSheets();
        RemoveSpoolFiles();
        return ended && sent ? TRUE : FALSE;
    }
    // Ending a document without a page would print one blank page; a PDF
    // file is removed instead.
    if (m_pagesStarted == 0)
        return AbortDocument();
    m_jobDC.reset();
    const bool ended = m_jobPainter && m_jobPainter->end();
    if (ended)
        m_runSheetsOut += m_pagesStarted;
    return ended ? TRUE : FALSE;
}

BOOL CPrinter::AbortDocument()
{
    // The PDF writer cannot take back what was drawn: the painter is ended
    // and the file removed. A job for a CUPS printer has reached nothing
    // but its own files, which go the same way.
    m_jobDC.reset();
    const bool ended = !m_jobPainter || !m_jobPainter->isActive() || m_jobPainter->end();
    RemoveSpoolFiles();
    if (!m_jobFile.isEmpty() && QFile::exists(m_jobFile) && !QFile::remove(m_jobFile))
        return FALSE;
    return ended ? TRUE : FALSE;
}

BOOL CPrinter::HandOverFinishedSheets()
{
    if (!m_jobOpen || !m_spool.active || m_cancel || m_spool.sheets.isEmpty())
        return TRUE;
    const BOOL sent = SubmitSpoolSheets();
    m_sheetsHandedOver = true;
    return sent;
}

BOOL CPrinter::SubmitSpoolSheets()
{
    QString error;
    const int job =
        CPrinterDevices::SubmitPdf(m_device, m_spool.sheets, m_spool.title, m_spool.layout,
                                   m_spool.copies, m_spool.collate, m_spool.resolution, error);
    for (const QString& sheet : std::as_const(m_spool.sheets))
        QFile::remove(sheet);
    const qsizetype sheets = m_spool.sheets.size();
    m_spool.sheets.clear();
    if (job > 0) {
        m_runSheetsOut += int(sheets);
        return TRUE;
    }
    AppMessageBox(
        QStringLiteral("The printer \"%1\" did not take the job: %2").arg(m_device, error),
        MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

void CPrinter::RemoveSpoolFiles()
{
    if (!m_spool.file.isEmpty())
        QFile::remove(m_spool.file);
    for (const QString& sheet : std::as_const(m_spool.sheets))
        QFile::remove(sheet);
    m_spool = SpoolJob();
}

void CPrinter::CloseDocument()
{
    m_jobDC.reset();
    m_jobPainter.reset();
    m_jobPrinter.reset();
    RemoveSpoolFiles();
    m_jobFile.clear();
    m_pagesStarted = 0;
}
