/*
 * Shows a progress window during printing that names the document, the printer and a port or file
 * line, with a Cancel button. InstallPrintWindow registers a factory with CPrinter so that
 * printing code creates this dialog through CPrintWindowSeam. Show centres the dialog once and
 * keeps its position on later calls. The Cancel button, reject and the window's close event all
 * call Cancel instead of closing the dialog directly.
 */
#include "PrintAbortDlg.h"

#include "SignApp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QString IdName(int id)
{
    return QStringLiteral("id%1").arg(id);
}

} // namespace

CPrintAbortDlg::CPrintAbortDlg(const QString& document, const QString& printer,
                               const QString& thirdLine, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(IdName(IDD));
    setWindowTitle(CSignApp::GetProgramTitle());
    // Shown without blocking the caller, yet the only window taking input.
    setWindowModality(Qt::ApplicationModal);

    auto* layout = new QVBoxLayout(this);
    const auto addLine = [this, layout](int id, const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(IdName(id));
        // Plain text shows names containing markup characters literally.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter);
        layout->addWidget(label);
    };
    addLine(IDC_DOCUMENT_NAME, document);
    addLine(IDC_PRINTER_NAME, printer);
    addLine(IDC_PORT_OR_FILE, thirdLine);

    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(IdName(IDCANCEL));
    cancel->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, [this] { Cancel(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
}

CPrintAbortDlg::~CPrintAbortDlg() = default;

void CPrintAbortDlg::Show()
{
    // Shown already: a run's next sign leaves it where it is.
    if (isVisible())
        return;
    // The dialog is centred only the first time it is shown; after a Hide, Show keeps whatever
    // position it had.
    if (!m_placed) {
        adjustSize();
        CentreOverOwner();
        m_placed = true;
    }
    show();
    raise();
}

void CPrintAbortDlg::Hide()
{
    hide();
}

void CPrintAbortDlg::SetPortOrFile(const QString& line)
{
    // Finds the third line's label by the object name the constructor gave it.
    if (auto* label = findChild<QLabel*>(IdName(IDC_PORT_OR_FILE)))
        label->setText(line);
}

void CPrintAbortDlg::reject()
{
    Cancel();
}

void CPrintAbortDlg::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open and leaves the outcome to Cancel.
    event->ignore();
    Cancel();
}

void CPrintAbortDlg::CentreOverOwner()
{
    // Centres over the parent's top-level window, or over the active window if there is no parent.
    // It uses the primary screen's free area when there is no owner or the owner is this dialog.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    QRect area;
    if (owner && owner != this)
        area = owner->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With no valid area the dialog stays where it is.
    if (!area.isValid())
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

void InstallPrintWindow()
{
    // Printing code creates its progress window through this factory, so CPrinter needs only the
    // CPrintWindowSeam interface.
    CPrinter::s_openPrintWindow =
        [](const QString& document, const QString& printer,
           const QString& thirdLine) -> std::unique_ptr<CPrintWindowSeam> {
        return std::make_unique<CPrintAbortDlg>(document, printer, thirdLine);
    };
}
