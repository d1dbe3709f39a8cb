/*
 * Edits a copy of a custom barcode style and writes it back only when it passes. The constructor
 * fills line edits from the style, showing widths in mils and the ratio as a decimal of its
 * hundredths. ReadTyped turns the typed text into a candidate style and returns the first reason
 * it is refused, and accept writes the candidate into the caller's style only when that reason is
 * empty. The name can be typed only when the style starts unnamed.
 */
#include "BarcodeStyleDlg.h"

#include "MessageBox.h"
#include "Messages.h"
#include "Strings.h"
#include "Symbology.h"
#include "TypedAmount.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A typed number as the user writes one; NaN when it is none.
double ReadNumber(const QString& typed)
{
    return ReadUserNumber(typed).value_or(std::numeric_limits<double>::quiet_NaN());
}

QString Mils(float inches)
{
    // Example: 0.0133 inches is shown as 13.30 mils.
    return UserNumberText(double(inches) * 1000.0, 2);
}

} // namespace

CBarcodeStyleDlg::CBarcodeStyleDlg(CBarcodeStyle& style, QWidget* parent)
    : QDialog(parent), m_style(style), m_nameEditable(style.name.isEmpty())
{
    setObjectName(QStringLiteral("id%1").arg(kDialogId));
    setWindowTitle(tr("Custom Barcode Style"));
    auto edit = [this](int id, const QString& text) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QStringLiteral("id%1").arg(id));
        return e;
    };
    m_name = edit(1050, style.name);
    m_name->setEnabled(m_nameEditable);
    m_description = edit(1200, style.description);
    m_xDimension = edit(1126, Mils(style.xDimension));
    const bool ratioCode = style.family == FAMILY_RATIO;
    // The ratio is held in hundredths, so 250 is shown as 2.50; the ratio field is blank and
    // disabled for a style outside FAMILY_RATIO.
    m_ratio = edit(1375, ratioCode ? UserNumberText(style.ratio / 100.0, 2) : QString());
    m_ratio->setEnabled(ratioCode);
    m_printGain = edit(1270, Mils(style.printGain));

    auto* form = new QFormLayout;
    form->addRow(tr("&Name:"), m_name);
    form->addRow(tr("&Description:"), m_description);
    form->addRow(tr("&X Dimension (mils):"), m_xDimension);
    auto* ratioRow = new QHBoxLayout;
    ratioRow->addWidget(m_ratio);
    ratioRow->addWidget(new QLabel(QStringLiteral(": 1"), this));
    // A row of several controls takes a label of its own, whose mnemonic
    // leads to the ratio's edit.
    auto* ratioLabel = new QLabel(tr("&Ratio:"), this);
    ratioLabel->setBuddy(m_ratio);
    form->addRow(ratioLabel, ratioRow);
    form->addRow(tr("Print &Gain (mils):"), m_printGain);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CBarcodeStyleDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QString CBarcodeStyleDlg::ReadTyped(CBarcodeStyle& out) const
{
    // Starting from the whole stored style keeps every field the dialog does not show.
    out = m_style;
    if (m_nameEditable) {
        const QString name = m_name->text().trimmed();
        const CBarcodeStyle* same = TheBarcodeStyleList().Find(name, m_style.family);
        // Refused when the name is empty or when a style of the same family is found whose name is
        // exactly the typed one.
        if (name.isEmpty() || (same && same->name == name))
            return LoadStringId(IDS_INVALID_STYLE_NAME);
        out.name = name;
    }
    out.description = m_description->text();
    const double x = ReadNumber(m_xDimension->text());
    // The X dimensions the panes take: a wider module makes a symbol no
    // label holds, and one the element cannot draw.
    if (!std::isnan(x) && x > 0 &&
        (x < CBarcodeStyle::kMinTypedMils || x > CBarcodeStyle::kMaxTypedMils))
        return QStringLiteral("Please enter a number between %1 and %2.")
            .arg(UserNumberText(CBarcodeStyle::kMinTypedMils),
                 UserNumberText(CBarcodeStyle::kMaxTypedMils));
    const double gain = ReadNumber(m_printGain->text());
    // Typed mils become inches (13.3 becomes 0.0133), clamped first to plus or minus a million so
    // the float cannot overflow; NaN passes through for Validate to refuse.
    out.xDimension = std::isnan(x) ? std::numeric_limits<float>::quiet_NaN()
                                   : float(std::clamp(x, -1.0e6, 1.0e6) * 0.001);
    out.printGain = std::isnan(gain) ? std::numeric_limits<float>::quiet_NaN()
                                     : float(std::clamp(gain, -1.0e6, 1.0e6) * 0.001);
    if (m_style.family == FAMILY_RATIO) {
        const double ratio = ReadNumber(m_ratio->text());
        // Out of range (or no number) stays out of range, without overflow.
        out.ratio = std::isnan(ratio) ? 0 : int(std::clamp(ratio, -1.0e6, 1.0e6) * 100.0);
    }
    out.userDefined = TRUE;
    // The candidate's own Validate gives the final reason; empty means it is accepted.
    return out.Validate();
}

void CBarcodeStyleDlg::accept()
{
    CBarcodeStyle typed;
    const QString reason = ReadTyped(typed);
    if (!reason.isEmpty()) {
        AppMessageBox(reason, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The caller's style changes only here, after every check has passed.
    m_style = typed;
    QDialog::accept();
}
