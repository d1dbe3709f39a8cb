#include "PrintSetupDlg.h"

#include "Messages.h"
#include "Paper.h"
#include "Printer.h"
#include "PrinterDevices.h"
#include "TypedAmount.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

QString IdName(int id)
{
    return QStringLiteral("id%1").arg(id);
}

// The size list's entries that are not the printer's forms: the stored
// paper, and the sign's stock at its own size.
constexpr int kStoredSize = -1;
constexpr int kStockSize = -2;

// The widest the printer's place is shown, in pixels.
constexpr int kWhereWidth = 360;

// The sign's stock when the printer has no paper of its size but takes a
// size of its own: Print Setup offers it. Null otherwise.
const CPaperStock* StockOfItsOwnSize(const QString& printer, CDevMode devMode)
{
    const CPaperStock* stock = ThePaper().Current();
    if (!stock ||
        CPrinter::ChoosePaperForStock(printer, *stock, devMode) == CPrinter::StockPaper::Form)
        return nullptr;
    return CPrinterDevices::TakesCustomSize(printer, stock->selectionWidth * 100,
                                            stock->selectionHeight * 100)
               ? stock
               : nullptr;
}

} // namespace

CPrintSetupDlg::CPrintSetupDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("printSetup"));
    setWindowTitle(tr("Print Setup"));

    auto* printerGroup = new QGroupBox(tr("Printer"), this);
    auto* printerForm = new QFormLayout(printerGroup);
    m_printer = new QComboBox(printerGroup);
    m_printer->setObjectName(IdName(IDC_PRINTER));
    m_printer->addItems(CPrinterDevices::PrinterNames());
    m_printer->setMinimumWidth(260);
    printerForm->addRow(tr("&Name:"), m_printer);
    m_where = new QLabel(printerGroup);
    m_where->setObjectName(QStringLiteral("printerWhere"));
    // A queue's location is the scheduler's text, shown as it is.
    m_where->setTextFormat(Qt::PlainText);
    printerForm->addRow(tr("Where:"), m_where);
    // The resolution the printer prints at, which the barcodes are drawn for.
    m_quality = new QComboBox(printerGroup);
    m_quality->setObjectName(IdName(IDC_PRINT_QUALITY));
    printerForm->addRow(tr("Print &quality:"), m_quality);

    auto* paperGroup = new QGroupBox(tr("Paper"), this);
    auto* paperForm = new QFormLayout(paperGroup);
    m_size = new QComboBox(paperGroup);
    m_size->setObjectName(IdName(IDC_PAPER_SIZE));
    // As wide as its longest size, for whichever printer fills it.
    m_size->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    paperForm->addRow(tr("Si&ze:"), m_size);
    m_source = new QComboBox(paperGroup);
    m_source->setObjectName(IdName(IDC_PAPER_SOURCE));
    paperForm->addRow(tr("&Source:"), m_source);

    auto* orientationGroup = new QGroupBox(tr("Orientation"), this);
    auto* orientationBox = new QVBoxLayout(orientationGroup);
    m_portrait = new QRadioButton(tr("P&ortrait"), orientationGroup);
    m_portrait->setObjectName(IdName(IDC_PORTRAIT));
    m_landscape = new QRadioButton(tr("L&andscape"), orientationGroup);
    m_landscape->setObjectName(IdName(IDC_LANDSCAPE));
    orientationBox->addWidget(m_portrait);
    orientationBox->addWidget(m_landscape);
    orientationBox->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(IdName(IDOK));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(IdName(IDCANCEL));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* lower = new QHBoxLayout;
    lower->addWidget(paperGroup, 1);
    lower->addWidget(orientationGroup);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(printerGroup);
    layout->addLayout(lower);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    CPrinter& printer = ThePrinter();
    if (printer.EnsurePrinter()) {
        m_printer->setCurrentText(printer.GetDeviceName());
        m_devMode = printer.GetDevMode();
    }
    FillPrinter(m_printer->currentText());
    connect(m_printer, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        // Another printer, with its own settings and the paper it has for
        // the sign's stock.
        m_devMode = CDevMode::ForPrinter(name);
        if (const CPaperStock* stock = ThePaper().Current(); stock && !m_devMode.IsEmpty())
            CPrinter::ChoosePaperForStock(name, *stock, m_devMode);
        FillPrinter(name);
    });
}

void CPrintSetupDlg::FillPrinter(const QString& printer)
{
    if (m_devMode.IsEmpty())
        m_devMode = CDevMode::ForPrinter(printer);
    // A long place keeps the dialog its size: its middle gives way, and the
    // tip shows it whole.
    const QString where = CPrinterDevices::Where(printer);
    m_where->setText(m_where->fontMetrics().elidedText(where, Qt::ElideMiddle, kWhereWidth));
    m_where->setToolTip(where);

    // The stored paper is shown by its size: the form of that size, else
    // the size itself as an entry of its own.
    const QList<PrinterForm> forms = CPrinterDevices::Forms(printer);
    const int defaultForm = CPrinterDevices::DefaultFormIndex(printer);
    const QPageSize fallback =
        defaultForm < forms.size() ? forms[defaultForm].pageSize : QPageSize(QPageSize::A4);
    const PrinterForm stored =
        CPrinterDevices::MakeForm(QString(), m_devMode.PageSize(forms, fallback));
    m_size->clear();
    int current = -1;
    for (int i = 0; i < forms.size(); ++i) {
        m_size->addItem(forms[i].name, i);
        if (current < 0 &&
            SamePaperSize(forms[i].widthUm, forms[i].heightUm, stored.widthUm, stored.heightUm))
            current = i;
    }
    // The sign's stock at its own size, where the printer takes one.
    if (const CPaperStock* stock = StockOfItsOwnSize(printer, m_devMode)) {
        m_size->addItem(QStringLiteral("%1 x %2 mm (%3)")
                            .arg(MillimetresText(stock->selectionWidth),
                                 MillimetresText(stock->selectionHeight), stock->name),
                        kStockSize);
        if (current < 0 && SamePaperSize(stock->selectionWidth * 100, stock->selectionHeight * 100,
                                         stored.widthUm, stored.heightUm))
            current = m_size->count() - 1;
    }
    if (current < 0) {
        const QPageSize size = stored.pageSize;
        const QString name = size.id() != QPageSize::Custom
                                 ? size.name()
                                 : QStringLiteral("%1 x %2 mm")
                                       .arg(UserNumberText(stored.widthUm / 1000.0, 1),
                                            UserNumberText(stored.heightUm / 1000.0, 1));
        m_size->addItem(name, kStoredSize);
        current = m_size->count() - 1;
    }
    m_size->setCurrentIndex(current);

    m_source->clear();
    int bin = 0;
    for (const PrinterBin& b : CPrinterDevices::Bins(printer)) {
        if (b.number == m_devMode.DefaultSource())
            bin = m_source->count();
        m_source->addItem(b.name, b.number);
    }
    m_source->setCurrentIndex(bin);

    // The stored quality, when the printer does not list it, stays; settings
    // without one show the printer's own.
    m_quality->clear();
    QList<int> resolutions = CPrinterDevices::SupportedResolutions(printer);
    const int quality = m_devMode.PrintQuality() > 0 ? m_devMode.PrintQuality()
                                                     : CPrinterDevices::Resolution(printer);
    if (!resolutions.contains(quality)) {
        resolutions.append(quality);
        std::sort(resolutions.begin(), resolutions.end());
    }
    for (int dpi : std::as_const(resolutions))
        m_quality->addItem(tr("%1 dpi").arg(dpi), dpi);
    m_quality->setCurrentIndex(m_quality->findData(quality));
    m_quality->setEnabled(m_quality->count() > 1);

    const bool landscape = m_devMode.Orientation() == DMORIENT_LANDSCAPE;
    m_landscape->setChecked(landscape);
    m_portrait->setChecked(!landscape);
}

QString CPrintSetupDlg::ChosenPrinter() const
{
    return m_printer->currentText();
}

CDevMode CPrintSetupDlg::ChosenSettings() const
{
    CDevMode devMode = m_devMode;
    const QList<PrinterForm> forms = CPrinterDevices::Forms(ChosenPrinter());
    // The stored size, when it is not among the printer's forms, stays.
    const int size = m_size->currentIndex() >= 0 ? m_size->currentData().toInt() : kStoredSize;
    if (size >= 0 && size < forms.size())
        devMode.SetForm(size, forms[size]);
    const CPaperStock* stock = ThePaper().Current();
    if (size == kStockSize && stock)
        devMode.SetCustomPaper(stock->selectionWidth, stock->selectionHeight);
    if (m_source->currentIndex() >= 0) {
        devMode.SetDefaultSource(static_cast<short>(m_source->currentData().toInt()));
        devMode.AddFields(DM_DEFAULTSOURCE);
    }
    devMode.SetOrientation(m_landscape->isChecked() ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
    devMode.AddFields(DM_ORIENTATION);
    if (const int dpi = m_quality->currentData().toInt(); dpi > 0) {
        devMode.SetPrintQuality(static_cast<short>(dpi));
        devMode.SetYResolution(static_cast<short>(dpi));
        devMode.AddFields(DM_PRINTQUALITY | DM_YRESOLUTION);
        // The quality is the user's now, to be kept when the sign is opened.
        if (devMode.DriverVersion() == 0)
            devMode.SetDriverVersion(CDevMode::kDriverVersion);
    }
    return devMode;
}

int PrinterSetup(QWidget* parent)
{
    CPrintSetupDlg dialog(parent);
    const int result = dialog.exec();
    if (result != QDialog::Accepted)
        return result;
    // The printer may have gone while the dialog was open.
    if (!ThePrinter().SetApplicationPrinter(dialog.ChosenPrinter(), dialog.ChosenSettings())) {
        AppMessageBoxId(IDS_NO_PRINTER_DATA, MB_OK | MB_ICONEXCLAMATION);
        return QDialog::Rejected;
    }
    return result;
}
