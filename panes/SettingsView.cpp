/*
 * Shows the sheet stock (name, width, height with unit, count per page) and the printer (device,
 * port, paper source) as read-only labels, each group with a "Change..." button. UpdateSettings
 * fills every label from ThePaper and ThePrinter. It runs at construction, again on each
 * non-spontaneous show after the first, and after a change has been carried out. A change tries
 * the replaceable ChangePaper or ChangePrinter hook first, then the main frame's menu command. If
 * neither runs, a message names the menu to use.
 */
#include "SettingsView.h"

#include "Commands.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "Paper.h"
#include "Printer.h"
#include "ResourceIds.h"
#include "Strings.h"
#include "WindowInUse.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Puts the caption in column 0 and a mouse-selectable value in column 1, plus an optional unit
// label in column 2; each piece is named "id" followed by its number. A captionId of 0 leaves the
// caption unnamed, and a unitId of 0 adds no unit. Only the value label is returned.
QLabel* AddValue(QGridLayout* grid, int row, const QString& caption, int captionId, int valueId,
                 int unitId = 0)
{
    QWidget* parent = grid->parentWidget();
    auto* label = new QLabel(caption, parent);
    if (captionId)
        label->setObjectName(QStringLiteral("id%1").arg(captionId));
    auto* value = new QLabel(parent);
    value->setObjectName(QStringLiteral("id%1").arg(valueId));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(label, row, 0);
    grid->addWidget(value, row, 1);
    if (unitId) {
        auto* unit = new QLabel(PaneUnits::UnitName(), parent);
        unit->setObjectName(QStringLiteral("id%1").arg(unitId));
        grid->addWidget(unit, row, 2);
    }
    return value;
}

} // namespace

std::function<bool(QWidget*)>& CSettingsView::ChangePaper()
{
    // A function-local static, so every settings pane shares one hook. It stays empty until
    // assigned, and OnChange tests it before calling it.
    static std::function<bool(QWidget*)> change;
    return change;
}

std::function<bool(QWidget*)>& CSettingsView::ChangePrinter()
{
    static std::function<bool(QWidget*)> change;
    return change;
}

CSettingsView::CSettingsView(bool signCaptions, QWidget* parent)
    : CElementView(nullptr, 361, tr("Sign Settings"), parent)
{
    QWidget* body = Form()->parentWidget();
    auto* stockBox =
        new QGroupBox(signCaptions ? LoadStringId(IDS_SIGN_STOCK) : tr("Label Stock"), body);
    auto* stock = new QGridLayout(stockBox);
    m_stock = AddValue(stock, 0, signCaptions ? LoadStringId(IDS_SIGN_STOCK) : tr("Label Stock"),
                       1530, 1528);
    m_width = AddValue(stock, 1, signCaptions ? LoadStringId(IDS_SIGN_WIDTH) : tr("Label Width"),
                       1531, 1144, 1019);
    m_height = AddValue(stock, 2, signCaptions ? LoadStringId(IDS_SIGN_HEIGHT) : tr("Label Height"),
                        1532, 1145, 1020);
    // The unit labels are found by the object names given through the unitIds above, because
    // AddValue returns only the value label; UpdateSettings writes to both without a null check.
    m_widthUnit = stockBox->findChild<QLabel*>(QStringLiteral("id1019"));
    m_heightUnit = stockBox->findChild<QLabel*>(QStringLiteral("id1020"));
    m_perPage = AddValue(stock, 3, tr("Per Page"), 0, 1138);
    auto* paperButton = new QPushButton(tr("Change..."), stockBox);
    paperButton->setObjectName(QStringLiteral("id1526"));
    stock->addWidget(paperButton, 4, 1, Qt::AlignLeft);
    Form()->addWidget(stockBox);

    auto* printerBox = new QGroupBox(tr("Printer"), body);
    auto* printer = new QGridLayout(printerBox);
    m_printer = AddValue(printer, 0, tr("Printer"), 0, 1529);
    m_port = AddValue(printer, 1, tr("Port"), 0, 1160);
    m_source = AddValue(printer, 2, tr("Source"), 0, 1499);
    auto* printerButton = new QPushButton(tr("Change..."), printerBox);
    printerButton->setObjectName(QStringLiteral("id1527"));
    printer->addWidget(printerButton, 3, 1, Qt::AlignLeft);
    Form()->addWidget(printerBox);

    connect(paperButton, &QPushButton::clicked, this, [this] { OnChange(true); });
    connect(printerButton, &QPushButton::clicked, this, [this] { OnChange(false); });
    UpdateSettings();
    SetLoading(false);
}

void CSettingsView::UpdateSettings()
{
    CPaper& paper = ThePaper();
    m_stock->setText(paper.GetPaperName());
    m_width->setText(paper.FormatSignWidth());
    m_height->setText(paper.FormatSignHeight());
    m_widthUnit->setText(PaneUnits::UnitName());
    m_heightUnit->setText(PaneUnits::UnitName());
    m_perPage->setText(paper.FormatLabelsPerPage());
    CPrinter& printer = ThePrinter();
    // When EnsurePrinter fails, the printer fields are emptied rather than left showing an earlier
    // printer.
    if (printer.EnsurePrinter()) {
        m_printer->setText(printer.GetDeviceName());
        m_port->setText(printer.GetPort());
        m_source->setText(printer.GetPaperSourceName());
    } else {
        m_printer->clear();
        m_port->clear();
        m_source->clear();
    }
}

// The pane waits hidden while data is entered; shown again, it reads the
// paper and the printer afresh.
void CSettingsView::showEvent(QShowEvent* event)
{
    CElementView::showEvent(event);
    // Show events sent by the window system are skipped. The first show is also skipped, because
    // the constructor has already filled the labels.
    if (event->spontaneous())
        return;
    if (m_shownOnce)
        UpdateSettings();
    m_shownOnce = true;
}

void CSettingsView::OnChange(bool paper)
{
    // The dialogs this opens can change the printer or the stock, after
    // which the frame builds this pane anew: it stays until this returns.
    CWindowInUse inUse(this);
    const auto& change = paper ? ChangePaper() : ChangePrinter();
    // A hook that returns false counts as not run, so the frame's command is tried next.
    bool ran = change && change(this);
    if (!ran) {
        // The frame's own command, when something carries it out.
        for (QWidget* w = parentWidget(); w && !ran; w = w->parentWidget()) {
            if (auto* frame = qobject_cast<CMainFrame*>(w)) {
                const int id = paper ? ID_PAPER_SELECT : ID_FILE_PRINT_SETUP;
                // IsCommandHandled is asked first, so ExecuteCommand is never called for a command
                // the frame does not handle.
                ran = frame->IsCommandHandled(id) && frame->ExecuteCommand(id);
                // With a single stock there is nothing to choose from: the
                // user designs a new one.
                if (paper && !ran && frame->IsCommandHandled(ID_PAPER_NEW))
                    ran = frame->ExecuteCommand(ID_PAPER_NEW);
            }
        }
    }
    if (!ran) {
        // Only a pane outside the designer's frame gets here.
        AppMessageBox(paper ? tr("The label stock is chosen with Sign > Paper > Select.")
                            : tr("The printer is chosen with File > Print Setup."));
        return;
    }
    // Labels are reread only when something ran, since only then can the paper or the printer have
    // changed.
    UpdateSettings();
}
