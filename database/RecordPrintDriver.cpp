#include "RecordPrintDriver.h"

#include "Barcode.h"
#include "DataSourceMap.h"
#include "CodePages.h"
#include "DatabaseLink.h"
#include "Element.h"
#include "ElementList.h"
#include "FileSources.h"
#include "Messages.h"
#include "Paper.h"
#include "PrintQueue.h"
#include "Printer.h"
#include "ResourceIds.h"
#include "Text.h"
#include "UnreadNumbers.h"
#include "Variable.h"
#include "VariableList.h"
#include "WaitCursor.h"

#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>

#include <algorithm>
#include <climits>
#include <optional>

CRecordPrintDriver::CRecordPrintDriver(CPrintRunSeam& signs) : m_signs(signs) {}

bool CRecordPrintDriver::IsLinked()
{
    const CDatabaseLink& link = TheDatabaseLink();
    return link.IsConnected() && link.GetLinkKind() == 0;
}

void CRecordPrintDriver::Begin()
{
    // The variables that are prepared for each sign are those the map says
    // are in use: it is made again from the lists first.
    TheDataSourceMap().Rebuild();
    if (!IsLinked())
        return;
    CDatabaseLink& link = TheDatabaseLink();
    // The records as they are now, in the table's or view's own order; a
    // server that cannot be reached is told.
    link.CloseRecordset();
    if (link.HasServer()) {
        link.RereadServerRecords();
    } else {
        link.RereadChangedFile();
        link.OpenRecordset();
    }
    StartAtFirstRecord();
}

void CRecordPrintDriver::StartAtFirstRecord()
{
    TheDatabaseLink().MoveFirst();
    LoadRecord();
    if (m_recordLoaded)
        m_recordLoaded();
}

bool CRecordPrintDriver::RereadBeforeRun(bool fromRecordShown)
{
    if (!IsLinked())
        return true;
    CDatabaseLink& link = TheDatabaseLink();
    if (link.HasServer()) {
        // A server gives no sign of a change: its records are read again
        // at every run, and shown as read, none when it is down.
        link.RereadServerRecords();
        ShowReread();
    } else if (link.RereadChangedFile()) {
        ShowReread();
        // The user is told; a sign of a record other than the one shown
        // is not printed without being seen.
        const bool kept = !fromRecordShown || link.RereadKeptRecord();
        AppMessageBox(link.RereadReport() +
                          (kept ? QString()
                                : QStringLiteral("\n\nNo sign was printed: check the record, "
                                                 "then print again.")),
                      MB_OK | (kept ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
        return kept;
    }
    return true;
}

bool CRecordPrintDriver::HasRecordToPrint()
{
    CDatabaseLink& link = TheDatabaseLink();
    if (!IsLinked())
        return true;
    // A server's records were read for the run already. Records read where
    // none could be before (a file put right again) are shown as read.
    if (!link.IsRecordsetOpen() && !link.HasServer() && link.OpenRecordset() > 0)
        ShowReread();
    if (link.GetRecordCount() > 0)
        return true;
    // The link told that the server cannot be reached, or why the records
    // could not be read, as it read them for the run: there is nothing more
    // to say.
    if (link.ServerAway() || link.ReadFailed())
        return false;
    const QString table = link.CurrentTable();
    AppMessageBox(table.isEmpty()
                      ? QStringLiteral("There is no record to print, so no sign was printed.")
                      : QStringLiteral("There is no record of \"%1\" to print, so no sign was "
                                       "printed.")
                            .arg(table),
                  MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void CRecordPrintDriver::RereadAfterRun()
{
    CDatabaseLink& link = TheDatabaseLink();
    if (!IsLinked() || !link.DataFileChanged() || !link.RereadChangedFile())
        return;
    ShowReread();
    AppMessageBox(QStringLiteral("%1 changed while the signs were printed. The signs printed "
                                 "took their data from it as it was before; it has been read "
                                 "again for the signs printed next.")
                      .arg(QDir::toNativeSeparators(QFileInfo(link.m_dataSource).fileName())),
                  MB_OK | MB_ICONINFORMATION);
}

void CRecordPrintDriver::ShowReread()
{
    LoadRecord();
    if (m_recordLoaded)
        m_recordLoaded();
    if (m_recordsReread)
        m_recordsReread();
}

void CRecordPrintDriver::LoadRecord()
{
    if (!IsLinked())
        return;
    CDatabaseLink& link = TheDatabaseLink();
    CDataSourceMap& map = TheDataSourceMap();
    // By position: an element's operation may not reach the list, but the
    // walk must not rely on it.
    CElementList& elements = TheElementList();
    for (int i = 0; i < elements.GetCount(); ++i) {
        CElement* element = elements.GetAt(i);
        if (element->m_dataSource != SOURCE_DATABASE)
            continue;
        const QString value = link.GetFieldValue(element->m_sourceName);
        if (map.FindNode(element))
            map.SetSourceValue(element, value, SOURCE_DATABASE, element->m_sourceName, TRUE);
        else
            element->SetDataText(value, SOURCE_DATABASE, element->m_sourceName, TRUE);
    }
    CVariableList& variables = TheVariableList();
    for (int i = 0; i < variables.GetCount(); ++i) {
        CVariable* variable = variables.GetAt(i);
        if (!variable->IsDatabaseSourced())
            continue;
        const QString field = variable->GetSourceFieldName();
        const QString value = link.GetFieldValue(field);
        if (map.FindNode(variable))
            map.SetSourceValue(variable, value, SOURCE_DATABASE, field, TRUE);
        else
            variable->SetSourceValue(value, SOURCE_DATABASE, field, TRUE);
    }
    // A price calculation takes each record's price from its fields, first
    // input first, whether or not a row of the pane shows it.
    for (int i = 0; i < variables.GetCount(); ++i) {
        CVariable* variable = variables.GetAt(i);
        if (variable->GetTypeCode() != VARIABLE_PRICE_CALC)
            continue;
        std::vector<int> kinds;
        QStringList fields;
        variable->GetDataSources(kinds, fields);
        for (size_t input = 0; input < kinds.size() && input < size_t(fields.size()); ++input) {
            if (kinds[input] != SOURCE_DATABASE)
                continue;
            const QString& field = fields[qsizetype(input)];
            const QString value = link.GetFieldValue(field);
            if (map.FindNode(variable))
                map.SetSourceValue(variable, value, SOURCE_DATABASE, field, TRUE);
            else
                variable->SetSourceValue(value, SOURCE_DATABASE, field, TRUE);
        }
    }
}

BOOL CRecordPrintDriver::PrintAllRecords(const std::function<void()>& press,
                                         const std::function<void(const QString&)>& setCopies,
                                         const CSignData* toQueue)
{
    if (!IsLinked())
        return FALSE;
    CDatabaseLink& link = TheDatabaseLink();
    if (!link.IsRecordsetOpen() && !link.HasServer())
        link.OpenRecordset();
    // Every record prints from the first: where the navigator stood does
    // not matter.
    RereadBeforeRun(false);
    // Why the records could not be read was told, and they were not read
    // since: nothing prints.
    if (!link.IsRecordsetOpen() && link.ReadFailed())
        return FALSE;
    if (!HasRecordToPrint())
        return FALSE;
    const int count = link.GetRecordCount();
    if (count > 1 &&
        AppMessageBox(
            LoadStringId(IDS_PRINT_N_SIGNS).replace(QLatin1String("%d"), QString::number(count)),
            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return FALSE;
    m_stoppedAt = 0;
    // One wait cursor for the whole run, from the look at every record
    // before it on (its questions are answered under the arrow).
    std::optional<CWaitCursor> wait;
    wait.emplace();
    if (!ConfirmCharacterSet() || !ConfirmBarcodesCanBeMade(link, &CRecordPrintDriver::LoadRecord))
        return FALSE;
    if (toQueue && !ConfirmQueueText(link, *toQueue))
        return FALSE;
    if (!link.MoveFirst())
        return FALSE;
    AdjustPrintDepth(false);
    const QScopedValueRollback running(m_inRun, true);
    CPrinter& printer = ThePrinter();
    // A cancel of an earlier job says nothing about this run.
    if (!printer.m_jobOpen)
        printer.m_cancel = FALSE;
    // One Printing window for the whole run, not one per sign.
    printer.HoldPrintWindow();
    for (;;) {
        printer.m_signsAhead = std::max(0, count - link.GetPosition());
        LoadRecord();
        if (m_recordLoaded)
            m_recordLoaded();
        if (setCopies && link.m_firstFieldIsCopyQuantity)
            setCopies(link.GetFieldValueAt(0));
        m_stopped = false;
        press();
        // A cancelled job, or a record whose sign was refused or did not
        // print, ends the run: the next press would only meet the same job
        // again, and the records after it would leave a gap unnoticed.
        const bool cancelled = printer.m_cancel != FALSE;
        if (cancelled || m_stopped) {
            m_stoppedAt = link.GetPosition();
            // The rows show the record the run stopped at, the window goes.
            printer.m_signsAhead = 0;
            printer.ReleasePrintWindow();
            if (m_recordLoaded) {
                LoadRecord();
                m_recordLoaded();
            }
            wait.reset();
            if (!cancelled)
                AppMessageBox(QStringLiteral("Print All stopped at record %1 of %2: its sign was "
                                             "not printed. The signs of the records before it "
                                             "were printed.")
                                  .arg(m_stoppedAt)
                                  .arg(count),
                              MB_OK | MB_ICONEXCLAMATION);
            break;
        }
        if (!link.MoveNext()) {
            printer.m_signsAhead = 0;
            printer.ReleasePrintWindow();
            break;
        }
    }
    AdjustPrintDepth(true);
    m_inRun = false;
    RereadAfterRun();
    return m_stoppedAt == 0;
}

namespace {

// The sign's barcodes that print, in the order of the element list. One set
// not to print (a helper for a script or a combination) never reaches the
// label, whatever its data.
std::vector<CBarcode*> SignBarcodes()
{
    std::vector<CBarcode*> barcodes;
    CElementList& elements = TheElementList();
    for (int i = 0; i < elements.GetCount(); ++i) {
        auto* barcode = dynamic_cast<CBarcode*>(elements.GetAt(i));
        if (barcode && CElementList::IsPrinted(*barcode))
            barcodes.push_back(barcode);
    }
    return barcodes;
}

// A value shown in a message: a long one by its start.
QString Shown(const QString& data)
{
    return data.size() > 40 ? data.left(40) + QStringLiteral("...") : data;
}

// What a sign's cell is to the person: its label, or the page when the
// sign fills its sheet alone.
QString CellName()
{
    const CPaperStock* stock = ThePaper().Current();
    const bool label = !stock || stock->continuous || stock->LabelsPerSheet() > 1 ||
                       stock->labelWidth < stock->pageWidth ||
                       stock->labelHeight < stock->pageHeight;
    return label ? QStringLiteral("label") : QStringLiteral("page");
}

// The elements whose text or symbol the edge of the sign's cell may cut:
// the texts, prices and barcodes that print, in the order of the element
// list. Boxes, lines and pictures may reach past it on purpose, to print to
// the edge; the cells of a table go with their table, and an element set
// not to print (a helper text for a script or a combination) may lie
// anywhere.
std::vector<CElement*> CuttableElements()
{
    std::vector<CElement*> elements;
    CElementList& list = TheElementList();
    for (int i = 0; i < list.GetCount(); ++i) {
        CElement* element = list.GetAt(i);
        if (!CElementList::IsPrintedAlone(*element))
            continue;
        switch (element->GetTypeCode()) {
        case TYPE_TEXT:
        case TYPE_PRICE:
        case TYPE_ARC_TEXT:
        case TYPE_BARCODE:
            elements.push_back(element);
            break;
        default:
            break;
        }
    }
    return elements;
}

// An element whose text or symbol reaches past the edge of the sign's cell,
// which the print loop cuts there, as the previews do: which element, what
// of it and how far past which edge. Empty when it prints whole, or (a
// linear symbol cut only across its bars, shorter bars) still scans. What
// prints is what the element's draw path says it draws (GetPrintedRect),
// not the box it is laid out in.
QString CutAtEdge(const CElement& element)
{
    const CRect cell(0, 0, ThePaper().GetSignWidth(), ThePaper().GetSignHeight());
    CRect printed;
    QString data;
    QString what;
    // How far past each side (left, top, right, bottom) counts as a cut.
    // A text's lines are cut once more than half a millimetre of them is
    // (the side bearings of its first and last letters are blank), its
    // block once more than half a line's height is (the line's cell holds
    // room above and below the letters).
    constexpr int kText = kPaperSizeSlackUm / 100;
    constexpr int kNever = INT_MAX;
    int slack[4] = {0, 0, 0, 0};
    const auto* barcode = dynamic_cast<const CBarcode*>(&element);
    if (barcode) {
        if (barcode->IsShowingInvalid())
            return {};
        printed = barcode->GetPrintedRect();
        if (barcode->Symbology().defaultHeight >= 0) {
            // A linear symbol is read along its length: shorter bars scan.
            const bool upright = barcode->m_orientation % 180 == 0;
            slack[upright ? 1 : 0] = slack[upright ? 3 : 2] = kNever;
        }
        what = QStringLiteral("its bars reach");
        // As people read it: GS1 data with its identifiers in brackets.
        data = barcode->m_humanReadable.isEmpty() ? barcode->m_data : barcode->m_humanReadable;
    } else {
        if (element.IsEmpty())
            return {};
        printed = element.GetPrintedRect();
        what = QStringLiteral("it reaches");
        data = element.GetText();
        const int angle = ((element.m_orientation % 360) + 360) % 360;
        const bool upright = angle == 0 || angle == 180;
        const bool across = angle == 90 || angle == 270;
        const auto* text = dynamic_cast<const CText*>(&element);
        const int lines =
            std::max(1, text ? int(text->m_lines.size()) : int(data.count(u'\n')) + 1);
        const int halfLine = (upright ? printed.Height() : printed.Width()) / lines / 2;
        slack[0] = slack[2] = upright ? kText : halfLine;
        slack[1] = slack[3] = across ? kText : halfLine;
        // An arc text's letters are measured by their ink.
        if ((!upright && !across) || element.GetTypeCode() == TYPE_ARC_TEXT)
            slack[0] = slack[1] = slack[2] = slack[3] = kText;
    }
    if (printed.IsEmpty())
        return {};
    const int past[4] = {cell.left - printed.left, cell.top - printed.top,
                         printed.right - cell.right, printed.bottom - cell.bottom};
    static const char* const kEdges[4] = {"left", "top", "right", "bottom"};
    QStringList edges;
    for (int side = 0; side < 4; ++side) {
        if (past[side] > slack[side])
            edges << QStringLiteral("%1 mm past the %2 edge")
                         .arg(MillimetresText(past[side]), QLatin1String(kEdges[side]));
    }
    if (edges.isEmpty())
        return {};
    const QString last = edges.takeLast();
    const QString reach =
        edges.isEmpty() ? last : edges.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    data = data.simplified();
    QString line = QStringLiteral("\"%1\"").arg(element.m_name);
    if (!data.isEmpty())
        line += QStringLiteral(" (\"%1\")").arg(Shown(data));
    line += QStringLiteral(": %1 %2").arg(what, reach);
    if (barcode)
        line += QStringLiteral(", and no reader could scan what is left");
    return line;
}

// The heading of the elements that the edge of the cell cuts.
QString CutHeading(int count, int records)
{
    const QString cell = CellName();
    const QString size = QStringLiteral("%1 x %2 mm")
                             .arg(MillimetresText(ThePaper().GetSignWidth()),
                                  MillimetresText(ThePaper().GetSignHeight()));
    if (records > 0)
        return count == 1 ? QStringLiteral("1 of the %1 records has a barcode or text that "
                                           "reaches past the edge of the %2 %3; its sign "
                                           "would print it cut off:")
                                .arg(records)
                                .arg(size, cell)
                          : QStringLiteral("%1 of the %2 records have barcodes or texts that "
                                           "reach past the edge of the %3 %4; their signs "
                                           "would print them cut off:")
                                .arg(count)
                                .arg(records)
                                .arg(size, cell);
    return count == 1 ? QStringLiteral("An element of the sign reaches past the edge of the %1 "
                                       "%2 and would print cut off:")
                            .arg(size, cell)
                      : QStringLiteral("%1 elements of the sign reach past the edge of the %2 "
                                       "%3 and would print cut off:")
                            .arg(count)
                            .arg(size, cell);
}

} // namespace

int CRecordPrintDriver::s_checkedRuns = 0;

CRecordPrintDriver::CCheckedRun::CCheckedRun()
{
    ++s_checkedRuns;
}

CRecordPrintDriver::CCheckedRun::~CCheckedRun()
{
    --s_checkedRuns;
}

bool CRecordPrintDriver::ConfirmBarcodesCanBeMade(CDatabaseLink& link,
                                                  const std::function<void()>& load)
{
    const int count = link.GetRecordCount();
    const std::vector<CBarcode*> barcodes = SignBarcodes();
    const std::vector<CElement*> cuttable = CuttableElements();
    const int shown = link.GetPosition();
    const bool readsNumbers = SignReadsNumbers();
    if ((barcodes.empty() && cuttable.empty() && !readsNumbers) || !link.MoveFirst())
        return true;
    // The first few are named; every one is counted: records with a barcode
    // that cannot be made, and records whose barcodes are all made but
    // carry GS1 data that breaks its identifier's rule, or a typed check
    // digit that the symbol replaces (the label scans as another number).
    constexpr int kNamed = 5;
    int spoiled = 0;
    int wrong = 0;
    int renumbered = 0;
    QStringList named;
    // Records whose sign the edge of its cell cuts, counted and named apart.
    int cut = 0;
    QStringList namedCut;
    // Records with a value read as a number that is none, or a price left
    // empty, counted and named apart.
    int unread = 0;
    int unreadNamed = 0;
    QStringList namedUnread;
    {
        const CWaitCursor wait;
        do {
            load();
            if (readsNumbers) {
                if (const QStringList lines = UnreadNumberLines(); !lines.isEmpty()) {
                    ++unread;
                    if (namedUnread.size() < kNamed) {
                        ++unreadNamed;
                        for (const QString& what : lines.first(
                                 std::min<qsizetype>(lines.size(), kNamed - namedUnread.size())))
                            namedUnread << QStringLiteral("Record %1, %2")
                                               .arg(link.GetPosition())
                                               .arg(what);
                    }
                }
            }
            for (const CElement* element : cuttable) {
                const QString what = CutAtEdge(*element);
                if (what.isEmpty())
                    continue;
                if (++cut <= kNamed)
                    namedCut << QStringLiteral("Record %1, %2.").arg(link.GetPosition()).arg(what);
                break;
            }
            QString line;
            bool made = true;
            CBarcode::DataFault::Kind kind = CBarcode::DataFault::GS1Rule;
            for (const CBarcode* barcode : barcodes) {
                if (barcode->IsShowingInvalid()) {
                    line = QStringLiteral("Record %1, \"%2\": %3")
                               .arg(link.GetPosition())
                               .arg(Shown(barcode->m_data), barcode->InvalidReason());
                    made = false;
                    break;
                }
                if (line.isEmpty()) {
                    if (const CBarcode::DataFault fault = barcode->FaultOfData();
                        !fault.reason.isEmpty()) {
                        line = QStringLiteral("Record %1, \"%2\": %3")
                                   .arg(link.GetPosition())
                                   .arg(Shown(fault.data), fault.reason);
                        kind = fault.kind;
                    }
                }
            }
            if (line.isEmpty())
                continue;
            ++(!made ? spoiled : kind == CBarcode::DataFault::CheckDigit ? renumbered : wrong);
            if (spoiled + wrong + renumbered <= kNamed)
                named << line;
        } while (link.MoveNext());
    }
    // The sign shows the first record again, as the run starts there.
    link.MoveFirst();
    load();
    const int told = spoiled + wrong + renumbered;
    if (told == 0 && cut == 0 && unread == 0)
        return true;
    QString text;
    if (told == 0) {
        // Only what the edge cuts: its own heading follows.
    } else if (renumbered > 0) {
        if (renumbered == told)
            text = told == 1 ? QStringLiteral("1 of the %1 records has a barcode whose check "
                                              "digit is not the one its digits give; its label "
                                              "would carry the right one, and scan as another "
                                              "number:")
                                   .arg(count)
                             : QStringLiteral("%1 of the %2 records have barcodes whose check "
                                              "digits are not the ones their digits give; their "
                                              "labels would carry the right ones, and scan as "
                                              "other numbers:")
                                   .arg(told)
                                   .arg(count);
        else {
            QStringList kinds;
            if (spoiled > 0)
                kinds << QStringLiteral("that cannot be made (their labels would print "
                                        "\"BARCODE DATA INVALID\" in their place)");
            if (wrong > 0)
                kinds << QStringLiteral("whose GS1 data breaks the rule of its application "
                                        "identifier (a reader would reject their labels)");
            kinds << QStringLiteral("whose check digits are not the ones their digits give "
                                    "(their labels would scan as other numbers)");
            text = QStringLiteral("%1 of the %2 records have barcodes %3:")
                       .arg(told)
                       .arg(count)
                       .arg(kinds.join(QStringLiteral(", or ")));
        }
    } else if (wrong == 0)
        text = told == 1 ? QStringLiteral("1 of the %1 records has a barcode that cannot be made; "
                                          "its label would print \"BARCODE DATA INVALID\" in "
                                          "its place:")
                               .arg(count)
                         : QStringLiteral("%1 of the %2 records have barcodes that cannot be "
                                          "made; their labels would print \"BARCODE DATA "
                                          "INVALID\" in their place:")
                               .arg(told)
                               .arg(count);
    else if (spoiled == 0)
        text = told == 1 ? QStringLiteral("1 of the %1 records has a barcode whose GS1 data "
                                          "breaks the rule of its application identifier; a "
                                          "reader would reject its label:")
                               .arg(count)
                         : QStringLiteral("%1 of the %2 records have barcodes whose GS1 data "
                                          "breaks the rule of its application identifier; a "
                                          "reader would reject their labels:")
                               .arg(told)
                               .arg(count);
    else
        text = QStringLiteral("%1 of the %2 records have barcodes that cannot be made (their "
                              "labels would print \"BARCODE DATA INVALID\" in their place) or "
                              "whose GS1 data breaks the rule of its application identifier (a "
                              "reader would reject their labels):")
                   .arg(told)
                   .arg(count);
    if (told > 0) {
        text += u'\n' + named.join(u'\n');
        if (told > kNamed)
            text += QStringLiteral("\nand %1 more.").arg(told - kNamed);
    }
    if (cut > 0) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += CutHeading(cut, count) + u'\n' + namedCut.join(u'\n');
        if (cut > kNamed)
            text += QStringLiteral("\nand %1 more.").arg(cut - kNamed);
    }
    if (unread > 0) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += UnreadNumbersHeading(unread, count) + u'\n' + namedUnread.join(u'\n');
        if (unread > unreadNamed)
            text += QStringLiteral("\nand %1 more.").arg(unread - unreadNamed);
    }
    text += QStringLiteral("\n\nPrint anyway?");
    if (AppMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
        return true;
    // Stopped: the sign shows the record it showed before Print All.
    if (link.MoveTo(shown))
        load();
    return false;
}

bool CRecordPrintDriver::ConfirmQueueText(CDatabaseLink& link, const CSignData& document)
{
    CTextLosses losses;
    if (link.MoveFirst()) {
        const CWaitCursor wait;
        do {
            LoadRecord();
            CPrintQueue::NoteDataLosses(&losses);
        } while (link.MoveNext());
    }
    const bool agreed = ThePrintQueue().AgreeBeforeRun(document, losses);
    if (link.MoveFirst())
        LoadRecord();
    return agreed;
}

bool CRecordPrintDriver::ConfirmCharacterSet()
{
    CDatabaseLink& link = TheDatabaseLink();
    CTextCharacterSetCheck check;
    if (!IsLinked() || !link.CheckCharacterSet(&check) || check.unreadable == 0)
        return true;
    const QString file = QDir::toNativeSeparators(QFileInfo(link.m_dataSource).fileName());
    QString text = TextCharacterSetFindings(check, file);
    if (check.proposedFileType < 0) {
        text += QStringLiteral("\n\nPrint anyway?");
        if (AppMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return false;
        link.AcceptCharacterSet();
        return true;
    }
    // Named as it is kept: by its code page, which reads the same whatever
    // the language of the computer that prints.
    const QString proposed = check.proposedCodePage == kUtf8CodePage
                                 ? TextFileTypeName(2)
                                 : CodePageName(check.proposedCodePage);
    text += QStringLiteral("\n\nRead %1 as %2? Yes reads it so from now on, No prints it as "
                           "it is read now, Cancel prints nothing.")
                .arg(file, proposed);
    switch (AppMessageBox(text, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDYES:
        if (!link.ReadTextFileAs(check.proposedFileType, check.proposedCodePage)) {
            AppMessageBox(QStringLiteral("%1 could not be read as %2, so no sign was printed.")
                              .arg(file, proposed),
                          MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        // The rows and the navigator show the records as they read now.
        ShowReread();
        return true;
    case IDNO:
        link.AcceptCharacterSet();
        return true;
    default:
        return false;
    }
}

bool CRecordPrintDriver::ConfirmSignData()
{
    // As for the records of Print All: a symbol that cannot be made would
    // print its placeholder; one made of GS1 data that breaks its
    // identifier's rule, or with a check digit other than the one typed,
    // looks as any other. All are named.
    QStringList named;
    int spoiled = 0;
    int wrong = 0;
    int renumbered = 0;
    for (const CBarcode* barcode : SignBarcodes()) {
        if (barcode->IsShowingInvalid()) {
            named << QStringLiteral("\"%1\": %2").arg(Shown(barcode->m_data),
                                                     barcode->InvalidReason());
            ++spoiled;
        } else if (const CBarcode::DataFault fault = barcode->FaultOfData();
                   !fault.reason.isEmpty()) {
            named << QStringLiteral("\"%1\": %2").arg(Shown(fault.data), fault.reason);
            ++(fault.kind == CBarcode::DataFault::CheckDigit ? renumbered : wrong);
        }
    }
    // A text or symbol that the edge of its cell cuts prints cut off.
    QStringList cut;
    for (const CElement* element : CuttableElements()) {
        if (const QString what = CutAtEdge(*element); !what.isEmpty())
            cut << what + u'.';
    }
    // A value read as a number that is none, or a price left empty, prints
    // blank or as 0.
    const QStringList unread = UnreadNumberLines();
    if (named.isEmpty() && cut.isEmpty() && unread.isEmpty())
        return true;
    const int told = spoiled + wrong + renumbered;
    QString text;
    if (told == 0) {
        // Only what the edge cuts: its own heading follows.
    } else if (renumbered == told)
        text = told == 1 ? QStringLiteral("A barcode of the sign has a check digit that is not the "
                                          "one its digits give; the label would carry the right "
                                          "one, and scan as another number:")
                         : QStringLiteral("%1 barcodes of the sign have check digits that are not "
                                          "the ones their digits give; the label would carry the "
                                          "right ones, and scan as other numbers:")
                               .arg(told);
    else if (wrong == told)
        text = told == 1 ? QStringLiteral("A barcode of the sign holds GS1 data that breaks the rule "
                                          "of its application identifier; a reader would reject "
                                          "the label:")
                         : QStringLiteral("%1 barcodes of the sign hold GS1 data that breaks the "
                                          "rule of its application identifier; a reader would "
                                          "reject the label:")
                               .arg(told);
    else if (spoiled == told)
        text = told == 1 ? QStringLiteral("A barcode of the sign cannot be made; the label would "
                                          "print \"BARCODE DATA INVALID\" in its place:")
                         : QStringLiteral("%1 barcodes of the sign cannot be made; the label would "
                                          "print \"BARCODE DATA INVALID\" in their place:")
                               .arg(told);
    else {
        QStringList kinds;
        if (spoiled > 0)
            kinds << QStringLiteral("cannot be made (the label would print \"BARCODE DATA "
                                    "INVALID\" in their place)");
        if (wrong > 0)
            kinds << QStringLiteral("hold GS1 data that breaks the rule of its application "
                                    "identifier (a reader would reject the label)");
        if (renumbered > 0)
            kinds << QStringLiteral("have check digits that are not the ones their digits give "
                                    "(the label would scan as other numbers)");
        text = QStringLiteral("%1 barcodes of the sign %2:")
                   .arg(told)
                   .arg(kinds.join(QStringLiteral(", or ")));
    }
    if (told > 0)
        text += u'\n' + named.join(u'\n');
    if (!cut.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += CutHeading(int(cut.size()), 0) + u'\n' + cut.join(u'\n');
    }
    if (!unread.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += UnreadNumbersHeading(int(unread.size()), 0) + u'\n' + unread.join(u'\n');
    }
    text += QStringLiteral("\n\nPrint anyway?");
    return AppMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

BOOL CRecordPrintDriver::PrintEnteredData(int batch, int copies, int destination,
                                          const QString& file, int sheetUsage)
{
    if (!m_inRun) {
        if (!RereadBeforeRun(true) || !HasRecordToPrint() || !ConfirmCharacterSet()) {
            m_stopped = true;
            return FALSE;
        }
    }
    LoadRecord();
    // A press of its own is checked here; the presses of a run were
    // checked, record by record, before the run began.
    if (!m_inRun && s_checkedRuns == 0 && !ConfirmSignData()) {
        m_stopped = true;
        return FALSE;
    }
    const BOOL printed = m_signs.PrintEnteredData(batch, copies, destination, file, sheetUsage);
    m_stopped = !printed;
    if (!m_inRun)
        RereadAfterRun();
    return printed;
}

void CRecordPrintDriver::EndPrintRun()
{
    CDatabaseLink& link = TheDatabaseLink();
    const quint64 opened = link.m_recordsetsOpened;
    m_signs.EndPrintRun();
    if (!IsLinked())
        return;
    // The run is over: the whole table or view again, at its first record.
    // Data entry starting afresh may have read it so already (the record
    // navigator does): the records are then not read a second time.
    if (link.m_recordsetsOpened != opened && link.IsRecordsetOpen() && link.m_recordset->whole) {
        TheDataSourceMap().Rebuild();
        StartAtFirstRecord();
    } else {
        link.CloseRecordset();
        Begin();
    }
}

QString CRecordPrintDriver::CopiesFromData()
{
    CDatabaseLink& link = TheDatabaseLink();
    if (IsLinked() && link.m_firstFieldIsCopyQuantity)
        return link.GetFieldValueAt(0);
    return m_signs.CopiesFromData();
}
