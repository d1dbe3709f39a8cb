/*
 * Builds the Print dialog, keeps its skip box in step with the chosen destination, and checks the
 * typed numbers on OK before storing them in the public answer fields. After the dialog is
 * accepted, PrintAsAnswered asks its questions in a fixed order: sign data, then the run
 * confirmation, then the output file. It then hands the answers to PrintSignTo, which either
 * queues the sign or prints it and ends the printer job. The run answers are forgotten whenever a
 * print stops after the confirmation.
 */
#include "PrintSignDlg.h"

#include "AppContext.h"
#include "Messages.h"
#include "PageLabels.h"
#include "Paper.h"
#include "PrintQueue.h"
#include "Printer.h"
#include "SheetReuseWarningDlg.h"
#include "SignData.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Object names are "id" followed by the number, so IDD 146 becomes "id146".
QString IdName(int id)
{
    return QStringLiteral("id%1").arg(id);
}

// The range is left to each caller; the skip and copies boxes set theirs right after creation.
QSpinBox* NumberBox(QWidget* parent, int id)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(IdName(id));
    box->setAccelerated(true);
    box->setMinimumWidth(90);
    return box;
}

} // namespace

CPrintSignDlg::CPrintSignDlg(const CSignData& document, QWidget* parent)
    : QDialog(parent), m_document(document)
{
    setObjectName(IdName(IDD));
    setWindowTitle(tr("Print"));

    const CPaperStock* stock = ThePaper().Current();
    // Without a current stock, or with a stock reporting fewer than one label, the dialog works
    // with one label per sheet, so the skip range is 0 to 0.
    m_labelsPerSheet = stock ? std::max(1, stock->LabelsPerSheet()) : 1;

    CPrinter& printer = ThePrinter();
    auto* where = new QGroupBox(tr("Destination"), this);
    auto* whereForm = new QFormLayout(where);
    m_destinationBox = new QComboBox(where);
    m_destinationBox->setObjectName(IdName(IDC_DESTINATION));
    m_destinationBox->addItem(tr("Printer"));
    m_destinationBox->addItem(tr("File"));
    // "Queue" becomes index 2 only when the queue is available; otherwise the list has two
    // entries.
    if (ThePrintQueue().IsAvailable())
        m_destinationBox->addItem(tr("Queue"));
    whereForm->addRow(tr("&Print to:"), m_destinationBox);
    // The printer name stays blank when no printer could be set up.
    auto* printerName =
        new QLabel(printer.EnsurePrinter() ? printer.GetDeviceName() : QString(), where);
    printerName->setObjectName(QStringLiteral("printerName"));
    whereForm->addRow(tr("Printer:"), printerName);
    auto* paperName = new QLabel(
        stock ? (m_labelsPerSheet == 1
                     ? tr("%1 (1 label per sheet)").arg(stock->name)
                     : tr("%1 (%2 labels per sheet)").arg(stock->name).arg(m_labelsPerSheet))
              : QString(),
        where);
    paperName->setObjectName(QStringLiteral("paperName"));
    whereForm->addRow(tr("Paper:"), paperName);

    auto* amounts = new QGroupBox(tr("Copies"), this);
    auto* amountsForm = new QFormLayout(amounts);
    m_copiesBox = NumberBox(amounts, IDC_COPIES);
    m_copiesBox->setRange(1, kMaxCopies);
    amountsForm->addRow(tr("Number of &copies:"), m_copiesBox);
    m_skipBox = NumberBox(amounts, IDC_SKIP);
    // For an 8-label stock the box accepts 0 to 7: at least one cell is always left to print on.
    m_skipBox->setRange(0, m_labelsPerSheet - 1);
    amountsForm->addRow(tr("&Skip labels:"), m_skipBox);
    m_skipNote = new QLabel(tr("Labels already used on the first sheet."), amounts);
    m_skipNote->setEnabled(false);
    amountsForm->addRow(QString(), m_skipNote);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(IdName(IDOK));
    buttons->button(QDialogButtonBox::Ok)->setText(tr("&Print"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(IdName(IDCANCEL));
    connect(buttons, &QDialogButtonBox::accepted, this, &CPrintSignDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPrintSignDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(where);
    layout->addWidget(amounts);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The clamps keep stored answers inside the current ranges; for example, a stored destination
    // of 2 with no queue available (count 2) becomes 1, "File".
    m_copiesBox->setValue(std::clamp(m_copies, 1, kMaxCopies));
    m_skipBox->setValue(std::clamp(m_skip, 0, m_labelsPerSheet - 1));
    m_destinationBox->setCurrentIndex(
        std::clamp(m_destination, 0, static_cast<int>(m_destinationBox->count()) - 1));
    // This is called by hand because the signal is connected only afterwards, so the initial
    // setCurrentIndex above did not trigger it.
    OnDestinationChanged(m_destinationBox->currentIndex());
    connect(m_destinationBox, &QComboBox::currentIndexChanged, this,
            &CPrintSignDlg::OnDestinationChanged);
    m_copiesBox->setFocus();
    m_copiesBox->selectAll();
}

void CPrintSignDlg::OnDestinationChanged(int index)
{
    // Queuing needs a document with a path; the list falls back to Printer instead.
    if (index == DEST_QUEUE && m_document.GetPathName().isEmpty()) {
        AppMessageBoxId(IDS_SAVE_BEFORE_QUEUE, MB_OK | MB_ICONEXCLAMATION);
        m_destinationBox->setCurrentIndex(DEST_PRINTER); // comes back here
        return;
    }
    // A queued sign is printed later on a fresh sheet; a one-label stock has
    // nothing to skip.
    if (index == DEST_QUEUE)
        m_skipBox->setValue(0);
    // Printer with a one-label stock, or any Queue choice, disables skipping; File with 8 labels
    // enables it.
    const bool canSkip = index != DEST_QUEUE && m_labelsPerSheet >= 2;
    m_skipBox->setEnabled(canSkip);
    m_skipNote->setEnabled(canSkip);
}

// Parses the box's clean text, not its value, and checks it against low..high; on failure it
// leaves value untouched, shows for example "between 1 and 9999", and reselects the box so the
// user can retype.
bool CPrintSignDlg::ReadNumber(QSpinBox* box, int low, int high, int& value)
{
    bool ok = false;
    const int typed = box->cleanText().trimmed().toInt(&ok);
    if (ok && typed >= low && typed <= high) {
        value = typed;
        return true;
    }
    AppMessageBox(tr("Please enter an integer between %1 and %2.").arg(low).arg(high),
                  MB_OK | MB_ICONEXCLAMATION);
    box->setFocus();
    box->selectAll();
    return false;
}

void CPrintSignDlg::accept()
{
    int copies = 0;
    int skip = 0;
    // Copies are always checked, but the skip only while its box is enabled. The answer fields
    // change only after both checks pass, so a rejected OK keeps the earlier answers.
    if (!ReadNumber(m_copiesBox, 1, kMaxCopies, copies))
        return;
    if (m_skipBox->isEnabled() && !ReadNumber(m_skipBox, 0, m_labelsPerSheet - 1, skip))
        return;
    m_destination = m_destinationBox->currentIndex();
    m_copies = copies;
    // A disabled skip box always records 0, whatever it still shows.
    m_skip = m_skipBox->isEnabled() ? skip : 0;
    QDialog::accept();
}

BOOL ConfirmSheetReuse(QWidget* parent, int skip)
{
    // There is no dialog, and printing goes on, when nothing is skipped or the warning was turned
    // off.
    if (skip < 1 || !CSheetReuseWarningDlg::IsEnabled())
        return TRUE;
    CSheetReuseWarningDlg warning(parent);
    const bool yes = warning.exec() == QDialog::Accepted;
    // "Don't warn again" is honoured even when the user cancels.
    if (warning.DontWarnAgain())
        CSheetReuseWarningDlg::Disable();
    return yes ? TRUE : FALSE;
}

BOOL PrintSignTo(const CSignData& document, int destination, int copies, int skip,
                 const QString& file)
{
    // A queued sign ignores skip and file. When AddSign fails, nothing is submitted, and the
    // result is Submit's.
    if (destination == CPrintSignDlg::DEST_QUEUE) {
        CPrintQueue& queue = ThePrintQueue();
        if (!queue.AddSign(document, copies))
            return FALSE;
        return queue.Submit();
    }
    // Every print run restarts page numbering at 1.
    ThePageLabels().m_pageNumber = 1;
    CPrinter& printer = ThePrinter();
    const BOOL printed = printer.PrintSign(document, copies, file, skip);
    // EndJob runs even after a failed PrintSign, and TRUE needs both to succeed.
    const BOOL ended = printer.EndJob();
    return printed && ended ? TRUE : FALSE;
}

bool PrintAsAnswered(const CSignData& document, const CPrintSignDlg& answers,
                     const std::function<bool()>& signData,
                     const std::function<QString()>& chooseFile)
{
    // A null signData skips this question.
    if (signData && !signData())
        return false;
    CPrinter& printer = ThePrinter();
    if (!printer.ConfirmRun(answers.m_skip, answers.m_destination == CPrintSignDlg::DEST_PRINTER))
        return false;
    QString file;
    if (answers.m_destination == CPrintSignDlg::DEST_FILE) {
        // When there is no chooser, the file stays empty and the print stops here, the same as a
        // cancel.
        file = chooseFile ? chooseFile() : QString();
        if (file.isEmpty()) {
            printer.ForgetRunAnswers();
            return false;
        }
    }
    // PrintSignTo's result is not used: true here means only that printing was attempted.
    PrintSignTo(document, answers.m_destination, answers.m_copies, answers.m_skip, file);
    // A print that stopped before its run began leaves no answers behind.
    printer.ForgetRunAnswers();
    return true;
}
