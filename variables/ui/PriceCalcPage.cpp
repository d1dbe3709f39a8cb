/*
 * Builds the pages of the price calculation property sheet: a choice of calculation type, one
 * input page for each of the two inputs, and a rounding page. All pages share one
 * CPriceCalculation. Each page loads its widgets from it when built and writes back in Leave,
 * where returning false keeps the user on the page. The input and rounding pages depend on the
 * chosen type, so their Enter refreshes what the type decides. Typed amounts are read in the
 * user's separators but stored in the kept form, and turned back for display.
 */
#include "PriceCalcPage.h"

#include "Helpers.h"
#include "MessageBox.h"
#include "PriceCalculation.h"
#include "SourceChoice.h"
#include "TypedAmount.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

// --- Calculation Type --------------------------------------------------------

CPriceCalcPage1::CPriceCalcPage1(CPriceCalculation& variable, QWidget* parent)
    : CVariablePage(tr("Calculation Type"), parent), m_variable(variable)
{
    // Each button's group id is its type index, so checkedId maps straight back to m_type.
    auto* layout = new QVBoxLayout(this);
    m_types = new QButtonGroup(this);
    for (int type = 0; type < CPriceCalculation::kTypeCount; ++type) {
        auto* button = new QRadioButton(CPriceCalculation::TypeName(type), this);
        button->setObjectName(QStringLiteral("type%1").arg(type));
        m_types->addButton(button, type);
        layout->addWidget(button);
    }
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setWordWrap(true);
    layout->addWidget(m_description);
    layout->addStretch(1);
    // A stored type outside 0..kTypeCount-1 would make button(type) null. It is clamped to the
    // nearest valid type, e.g. -1 becomes 0.
    const int type = std::clamp(m_variable.m_type, 0, CPriceCalculation::kTypeCount - 1);
    m_types->button(type)->setChecked(true);
    m_description->setText(CPriceCalculation::TypeDescription(type));
    // Keeps the description in step with the button the user clicks.
    connect(m_types, &QButtonGroup::idClicked, this,
            [this](int id) { m_description->setText(CPriceCalculation::TypeDescription(id)); });
}

QRadioButton* CPriceCalcPage1::TypeButton(int type) const
{
    // Yields null for a type with no button.
    return qobject_cast<QRadioButton*>(m_types->button(type));
}

bool CPriceCalcPage1::Leave()
{
    // checkedId is -1 when no button is checked; max turns that into type 0.
    m_variable.m_type = std::max(0, m_types->checkedId());
    return true;
}

// --- Input -------------------------------------------------------------------

CPriceCalcPage2::CPriceCalcPage2(CPriceCalculation& variable, int input, QWidget* parent)
    : CVariablePage(tr("Input"), parent), m_variable(variable), m_input(input)
{
    // Gives each input page its own name, "input0" or "input1".
    setObjectName(QStringLiteral("input%1").arg(input));
    auto* layout = new QVBoxLayout(this);
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setWordWrap(true);
    layout->addWidget(m_description);
    m_source = new CSourceChoice(tr("&Fixed At"), false, this);
    layout->addWidget(m_source);
    layout->addStretch(1);
    // m_input must be a valid index into m_inputs; RunPriceCalcSheet passes 0 and 1.
    const CPriceCalculation::Input& in = m_variable.m_inputs[std::size_t(m_input)];
    // An amount is shown in the user's separator.
    QString data = in.data;
    // Stored data is re-shown with the user's decimal separator only when it reads as an amount
    // with the kept reading and the read reports it whole; any other text is loaded as stored.
    const CTypedAmount amount = ReadTypedAmount(data, m_variable.KeptReading(m_input));
    if (amount.found && amount.whole)
        data = ShownAmountText(amount.kept, m_variable.UserReading(m_input).decimal);
    m_source->Load(in.sourceKind, in.sourceName, in.prompt, data);
    // The description depends on both the calculation type and which input this page edits.
    m_description->setText(CPriceCalculation::InputDescription(m_variable.m_type, m_input));
}

void CPriceCalcPage2::Enter()
{
    // Refreshed on every entry because the type page can change m_type after this page was built.
    m_description->setText(CPriceCalculation::InputDescription(m_variable.m_type, m_input));
}

bool CPriceCalcPage2::Leave()
{
    CPriceCalculation::Input& in = m_variable.m_inputs[std::size_t(m_input)];
    // The kind decides which field fills sourceName; fields the kind does not touch keep their old
    // values.
    const int kind = m_source->Kind();
    switch (kind) {
    case SOURCE_FIXED: {
        const QString typed = m_source->ValueEdit()->text();
        // An empty value is refused before any parsing.
        if (typed.isEmpty()) {
            AppMessageBox(tr("No fixed value specified."), MB_OK | MB_ICONEXCLAMATION);
            m_source->ValueEdit()->setFocus();
            return false;
        }
        // Taken in the user's separators, kept in the form every locale
        // reads.
        const CTypedAmount amount = ReadTypedAmount(typed, m_variable.UserReading(m_input));
        // Refused unless the reading finds an amount and reports it whole; focus and selection
        // return to the edit so the user can retype.
        if (!amount.found || !amount.whole) {
            AppMessageBox(tr("Please enter a number."), MB_OK | MB_ICONEXCLAMATION);
            m_source->ValueEdit()->setFocus();
            m_source->ValueEdit()->selectAll();
            return false;
        }
        // A fixed value needs no source name, so any earlier name is cleared.
        in.data = amount.kept;
        in.sourceName.clear();
        break;
    }
    case SOURCE_KEYBOARD:
        // A keyboard input gets a generated name per input, "source0" or "source1".
        in.sourceName = QStringLiteral("source%1").arg(m_input);
        in.prompt = m_source->PromptEdit()->text();
        break;
    case SOURCE_DATABASE:
        in.sourceName = m_source->FieldCombo()->currentText();
        break;
    case SOURCE_ELEMENT:
        in.sourceName = m_source->ElementCombo()->currentText();
        break;
    default:
        break;
    }
    // The kind is stored in every case, including unlisted kinds, after the matching fields.
    in.sourceKind = kind;
    // Leaving succeeds only when NoCircularPath accepts the whole calculation.
    return NoCircularPath(m_variable);
}

// --- Rounding ----------------------------------------------------------------

CPriceCalcPage3::CPriceCalcPage3(CPriceCalculation& variable, QWidget* parent)
    : CVariablePage(tr("Rounding"), parent), m_variable(variable)
{
    auto* layout = new QVBoxLayout(this);
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(tr("Round the result to the nearest"), this));
    m_round = new QLineEdit(this);
    m_round->setObjectName(QStringLiteral("roundEdit"));
    m_unit = new QLabel(this);
    m_unit->setObjectName(QStringLiteral("unitLabel"));
    line->addWidget(m_round);
    line->addWidget(m_unit);
    layout->addLayout(line);
    m_roundDown = new QCheckBox(tr("Always round &down"), this);
    m_roundDown->setObjectName(QStringLiteral("roundDownCheck"));
    layout->addWidget(m_roundDown);
    layout->addStretch(1);
    // The check box shows the inverse of m_roundUp.
    m_roundDown->setChecked(!m_variable.m_roundUp);
    // Fills the unit label and rounding value for the current type.
    Enter();
}

void CPriceCalcPage3::Enter()
{
    // Redraws only when the type changed since it was last shown, so an unsaved edit survives
    // moving back and forth between pages.
    if (m_shownType == m_variable.m_type)
        return;
    m_shownType = m_variable.m_type;
    const bool percent = m_variable.m_type == CPriceCalculation::CALC_DISCOUNT;
    // A discount rounds to a percentage; every other type rounds to a currency amount.
    m_unit->setText(percent ? QStringLiteral("%") : GetLocaleString(LOCALE_SCURRENCY));
    // In the user's separator, as a price is shown.
    m_round->setText(
        ShownAmountText(QString::asprintf(percent ? "%.0f" : "%.2f", m_variable.m_roundTo),
                        GetLocaleString(LOCALE_SMONDECIMALSEP)));
}

bool CPriceCalcPage3::Leave()
{
    const bool percent = m_variable.m_type == CPriceCalculation::CALC_DISCOUNT;
    // The reading matches the unit shown: plain numbers for a percentage, prices otherwise.
    const CTypedAmount amount = ReadTypedAmount(
        m_round->text(), percent ? CAmountReading::UserNumbers() : CAmountReading::UserPrices());
    double value = amount.value;
    // Non-finite values are refused as well as unread or partly read text.
    if (!amount.found || !amount.whole || !std::isfinite(value)) {
        AppMessageBox(tr("Please enter a number."), MB_OK | MB_ICONEXCLAMATION);
        m_round->setFocus();
        return false;
    }
    // A percentage is clamped to 1..100 and rounded to the nearest whole: 12.4 gives 12, 12.5
    // gives 13, 0.2 gives 1, 250 gives 100. A price is clamped to 0.01..1e6, e.g. 0.001 becomes
    // 0.01.
    if (percent)
        value = std::floor(std::clamp(value, 1.0, 100.0) + 0.5);
    else
        value = std::clamp(value, 0.01, 1.0e6);
    m_variable.m_roundTo = value;
    // Stored as the BOOL constants, the inverse of the "round down" box.
    m_variable.m_roundUp = m_roundDown->isChecked() ? FALSE : TRUE;
    return true;
}

// Pages are added in the order they are shown; the sheet's Run result is returned.
bool RunPriceCalcSheet(QWidget* parent, CPriceCalculation& working, bool isNew)
{
    auto* sheet = new CVariableSheet(isNew, QObject::tr("Price Calculation Properties"), parent);
    // The type page appears only for a new calculation, so an existing one keeps its type.
    if (isNew)
        sheet->AddPage(new CPriceCalcPage1(working, sheet));
    sheet->AddPage(new CPriceCalcPage2(working, 0, sheet));
    sheet->AddPage(new CPriceCalcPage2(working, 1, sheet));
    sheet->AddPage(new CPriceCalcPage3(working, sheet));
    return CVariableSheet::Run(sheet);
}
