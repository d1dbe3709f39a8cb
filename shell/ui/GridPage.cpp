/*
 * Builds the grid page of a settings sheet from a CGrid::SheetValues and reads the page back into
 * one. The constructor shows three check boxes and two interval edits, labelled in millimetres or
 * inches according to values.units. Read validates both intervals through ReadInterval and only
 * then copies every control into the values, so a failed read leaves them untouched.
 */
#include "GridPage.h"

#include "MessageBox.h"
#include "TypedAmount.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The bounds of a typed interval, by the display unit.
constexpr double kMinMm = 1.0;
constexpr double kMaxMm = 1000.0;
// The bounds are in the unit the edits show, so reading needs no conversion. The inch minimum of
// 0.04 is about 1.016 mm.
constexpr double kMinInches = 0.04;
constexpr double kMaxInches = 39.0;

QString IdName(int id)
{
    return QStringLiteral("id%1").arg(id);
}

// A number as the page shows it: as many decimals as it has, no more.
QString FormatNumber(double value)
{
    return UserNumberText(value);
}

} // namespace

CGridPage::CGridPage(const CGrid::SheetValues& values, QWidget* parent)
    : QWidget(parent), m_inches(values.units == 1)
{
    setObjectName(IdName(IDD));
    auto check = [this](int id, const QString& text, bool on) {
        auto* box = new QCheckBox(text, this);
        box->setObjectName(IdName(id));
        box->setChecked(on);
        return box;
    };
    m_showGrid = check(IDC_SHOW_GRID, tr("S&how Grid"), values.showGrid);
    m_snapToGrid = check(IDC_SNAP_TO_GRID, tr("S&nap To Grid"), values.snapToGrid);
    m_snapToGuides = check(IDC_SNAP_TO_GUIDES, tr("Snap To G&uides"), values.snapToGuides);

    // The unit is fixed when the page is built; the edits hold numbers in that unit and are never
    // converted.
    const QString unit = m_inches ? tr("inches") : tr("mm");
    auto* intervals = new QGridLayout;
    auto interval = [&](int row, int id, int unitId, const QString& caption, double value) {
        auto* edit = new QLineEdit(FormatNumber(value), this);
        edit->setObjectName(IdName(id));
        auto* label = new QLabel(caption, this);
        label->setBuddy(edit);
        auto* unitLabel = new QLabel(unit, this);
        unitLabel->setObjectName(IdName(unitId));
        intervals->addWidget(label, row, 0);
        intervals->addWidget(edit, row, 1);
        intervals->addWidget(unitLabel, row, 2);
        return edit;
    };
    m_intervalX = interval(0, IDC_INTERVAL_X, IDC_UNIT_X, tr("Horizontal:"), values.intervalX);
    m_intervalY = interval(1, IDC_INTERVAL_Y, IDC_UNIT_Y, tr("Vertical:"), values.intervalY);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_showGrid);
    layout->addWidget(m_snapToGrid);
    layout->addWidget(m_snapToGuides);
    layout->addLayout(intervals);
    layout->addStretch();
}

bool CGridPage::ReadInterval(QLineEdit* edit, double& value) const
{
    // Example in millimetres: "0.5" parses but is below 1, so the message asks for a number
    // between 1 and 1000.
    const double low = m_inches ? kMinInches : kMinMm;
    const double high = m_inches ? kMaxInches : kMaxMm;
    const QString text = edit->text().trimmed();
    const std::optional<double> number = ReadUserNumber(text);
    // value is written even on failure, as 0 when the text is not a number, so callers must check
    // the return value.
    value = number.value_or(0.0);
    QString message;
    if (!number)
        message = tr("Please enter a number.");
    else if (value < low || value > high)
        message = tr("Please enter a number between %1 and %2.")
                      .arg(FormatNumber(low), FormatNumber(high));
    if (message.isEmpty())
        return true;
    AppMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    // Focus and a full selection go back to the bad edit so the person can retype at once.
    edit->setFocus();
    edit->selectAll();
    return false;
}

bool CGridPage::Read(CGrid::SheetValues& values) const
{
    double x = 0;
    double y = 0;
    // X is read first. If X fails, Y is not checked, so only one message appears.
    if (!ReadInterval(m_intervalX, x) || !ReadInterval(m_intervalY, y))
        return false;
    // Nothing is written to values until both intervals pass.
    values.showGrid = m_showGrid->isChecked();
    values.snapToGrid = m_snapToGrid->isChecked();
    values.snapToGuides = m_snapToGuides->isChecked();
    values.intervalX = x;
    values.intervalY = y;
    return true;
}
