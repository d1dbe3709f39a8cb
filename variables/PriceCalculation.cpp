/*
 * Computes a price or a percentage from two inputs and keeps it as text. Each input's data arrives
 * from its source through SetSourceValue or ResetValue, and TakeValue stores it in the form every
 * locale reads, except a price from another element, which stays in that element's format.
 * Calculate reads both inputs with GetInput and applies the type's formula in Compute. It then
 * rounds the result to the step in whole thousandths and writes m_result with the user's monetary
 * decimal separator, which GetValue returns. The dialogs edit a copy that replaces this variable
 * only when the user finishes, and Serialize checks and converts each value it reads.
 */
#include "PriceCalculation.h"

#include "AppContext.h"
#include "Element.h"
#include "ElementList.h"
#include "Helpers.h"
#include "MessageBox.h"
#include "PriceField.h"
#include "PriceFormat.h"
#include "Seams.h"
#include "TextExport.h"
#include "TypedAmount.h"

#include <cmath>
#include <limits>

IMPLEMENT_PERSISTENT(CPriceCalculation, CVariable, 1)

std::function<bool(QWidget*, CPriceCalculation&, bool)> CPriceCalculation::s_dialog;

namespace {

// The largest magnitude, in thousandths, that the rounding works on.
constexpr double kMostThousandths = 9.0e15;

// Source kinds an input may keep once loaded; Serialize turns any other kind read from a file into
// SOURCE_FIXED.
bool IsStoredInputKind(int kind)
{
    return kind == SOURCE_FIXED || kind == SOURCE_KEYBOARD || kind == SOURCE_DATABASE ||
           kind == SOURCE_ELEMENT;
}

// A result as a sign keeps it: "%.2f" with the separator of the locale it
// was computed under, or a whole number. Under another locale it is written
// with this one's separator.
QString ResultInUsersSeparator(const QString& result)
{
    const qsizetype size = result.size();
    const qsizetype at = size - 3;
    const auto digit = [&result](qsizetype i) { return result[i] >= u'0' && result[i] <= u'9'; };
    // The result must have at least one character before the separator and exactly two digits
    // after it. Anything else comes back as read, such as a discount's whole number "15", whose
    // size of 2 makes at = -1.
    if (at < 1 || (result[at] != u'.' && result[at] != u',') || !digit(at + 1) || !digit(at + 2))
        return result;
    // Everything before the separator must be digits after an optional minus: "-3.75" qualifies,
    // while "1 234.00" is returned unchanged.
    for (qsizetype i = result[0] == u'-' ? 1 : 0; i < at; ++i) {
        if (!digit(i))
            return result;
    }
    const QString decimal = GetLocaleString(LOCALE_SMONDECIMALSEP);
    QString shown = result;
    // Under a comma locale "12.50" becomes "12,50"; an empty locale separator leaves the kept one.
    if (!decimal.isEmpty())
        shown.replace(at, 1, decimal);
    return shown;
}

} // namespace

CPriceCalculation::CPriceCalculation() = default;
CPriceCalculation::~CPriceCalculation() = default;

void CPriceCalculation::Serialize(CArchive& ar)
{
    CVariable::Serialize(ar);
    // Storing writes the type, the inputs, the step, the round-up flag and the result in the order
    // the loading branch below reads them.
    if (ar.IsStoring()) {
        ar << m_type;
        for (const Input& input : m_inputs)
            ar << input.sourceKind << input.sourceName << input.prompt << input.data;
        ar << m_roundTo << m_roundUp << m_result;
        return;
    }
    const int type = ar.ReadInt();
    // An unknown type read from a file falls back to a price difference.
    m_type = type >= 0 && type < kTypeCount ? type : CALC_DIFFERENCE;
    for (std::size_t i = 0; i < m_inputs.size(); ++i) {
        Input& input = m_inputs[i];
        // The stored kind goes through RenumberStoredSourceKind for the file's version before it
        // is checked.
        const int kind = RenumberStoredSourceKind(ar.ReadInt(), App().fileVersion);
        input.sourceKind = IsStoredInputKind(kind) ? kind : SOURCE_FIXED;
        ar >> input.sourceName >> input.prompt >> input.data;
    }
    // An amount as an older sign keeps it, typed in its maker's separators,
    // is kept from here on in the form every locale reads. (A price from
    // another element is read in that price's format once it is delivered.)
    for (std::size_t i = 0; i < m_inputs.size(); ++i) {
        Input& input = m_inputs[i];
        // KeptReading depends on m_type through IsRateInput, so this pass needs the type already
        // read above.
        if (input.sourceKind != SOURCE_ELEMENT)
            input.data = KeptAmountText(input.data, KeptReading(int(i)));
    }
    double step = 0.01;
    ar >> step;
    // A step the pages never give (below a thousandth, not a number) is
    // taken as the smallest one they do.
    m_roundTo = std::isfinite(step) && step >= 0.001 && step <= 1.0e6 ? step : 0.01;
    m_roundUp = 0;
    const int roundUp = ar.ReadInt(); // stored always
    // The flag is read in every version so that the result after it is read from the right place;
    // files older than 265 load with round up off.
    if (App().fileVersion >= 265)
        m_roundUp = roundUp != 0 ? TRUE : FALSE;
    ar >> m_result;
    // A result saved under another locale is rewritten with this user's separator, as Calculate
    // would write it.
    m_result = ResultInUsersSeparator(m_result);
}

int CPriceCalculation::GetTypeCode() const
{
    return VARIABLE_PRICE_CALC;
}

QString CPriceCalculation::GetTypeName() const
{
    return QStringLiteral("Price Calculation");
}

BOOL CPriceCalculation::DoNewDialog(QWidget* parent)
{
    // The pages work on a copy, so cancelling, or having no pages installed, leaves this variable
    // untouched and returns FALSE.
    CPriceCalculation working(*this);
    if (!s_dialog || !s_dialog(parent, working, true))
        return FALSE;
    *this = working;
    // The result is recomputed at once from the settings the user accepted.
    Calculate();
    return TRUE;
}

BOOL CPriceCalculation::DoEditDialog(QWidget* parent)
{
    // The same copy and replace as DoNewDialog, with the pages told that this is an edit and not a
    // new variable.
    CPriceCalculation working(*this);
    if (!s_dialog || !s_dialog(parent, working, false))
        return FALSE;
    *this = working;
    Calculate();
    return TRUE;
}

int CPriceCalculation::GetDataSources(std::vector<int>& kinds, QStringList& names)
{
    // Both inputs are listed whatever their kind, fixed ones included, and the count returned is
    // the number of inputs, 2.
    for (const Input& input : m_inputs) {
        kinds.push_back(input.sourceKind);
        names << input.sourceName;
    }
    return 2;
}

void CPriceCalculation::SetSourceValue(const QString& value, int sourceKind,
                                       const QString& sourceName, BOOL)
{
    for (std::size_t i = 0; i < m_inputs.size(); ++i) {
        Input& input = m_inputs[i];
        // Every input whose kind and name both match takes the value, so one source can feed both
        // inputs; Calculate runs even when none matched.
        if (input.sourceKind == sourceKind && input.sourceName == sourceName)
            TakeValue(int(i), value);
    }
    Calculate();
}

QString CPriceCalculation::GetValue()
{
    return m_result;
}

void CPriceCalculation::ResetValue()
{
    CDataLinkSeam* link = App().dataLink;
    for (std::size_t i = 0; i < m_inputs.size(); ++i) {
        // Only database inputs are refreshed, and only when a data link is installed; the other
        // inputs keep their data for the recalculation.
        if (m_inputs[i].sourceKind == SOURCE_DATABASE && link)
            TakeValue(int(i), link->GetFieldValue(m_inputs[i].sourceName));
    }
    Calculate();
}

BOOL CPriceCalculation::PrepareForPrint()
{
    for (std::size_t i = 0; i < m_inputs.size(); ++i) {
        const Input& input = m_inputs[i];
        // Only keyboard inputs that hold text are checked; empty ones and inputs from other
        // sources pass here.
        if (input.sourceKind != SOURCE_KEYBOARD || input.data.trimmed().isEmpty())
            continue;
        const CTypedAmount amount = ReadTypedAmount(input.data, KeptReading(int(i)));
        if (amount.found && amount.whole)
            continue;
        // The message names the input by its prompt, or by the variable's name when the prompt is
        // blank, and the first input that fails stops the check.
        const QString name = input.prompt.trimmed().isEmpty() ? m_name : input.prompt.trimmed();
        AppMessageBox(QObject::tr(IsRateInput(int(i)) ? "Data for %1 is not a number: \"%2\"."
                                                      : "Data for %1 is not a price: \"%2\".")
                          .arg(name, input.data),
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

std::vector<CUnreadNumber> CPriceCalculation::UnreadNumbers()
{
    std::vector<CUnreadNumber> unread;
    for (std::size_t i = 0; i < m_inputs.size(); ++i) {
        const Input& input = m_inputs[i];
        if (input.sourceKind == SOURCE_FIXED)
            continue;
        // A rate input is reported with false in the third field and a price input with true.
        const bool rate = IsRateInput(int(i));
        const QString from =
            input.sourceKind == SOURCE_KEYBOARD && !input.prompt.trimmed().isEmpty()
                ? input.prompt.trimmed()
                : input.sourceName;
        if (input.data.trimmed().isEmpty()) {
            // An empty discount or tax is none; an empty factor makes the
            // price 0.
            if (!rate || m_type == CALC_CURRENCY)
                unread.push_back({from, QString(), !rate});
            continue;
        }
        // Typed inputs that do not read as an amount are left to PrepareForPrint.
        if (input.sourceKind == SOURCE_KEYBOARD)
            continue;
        // As GetInput reads it.
        CAmountReading reading = KeptReading(int(i));
        // This mirrors GetInput, so a price from an element is judged in the separators that
        // element writes.
        if (input.sourceKind == SOURCE_ELEMENT && !rate) {
            if (const auto* price = dynamic_cast<const CPriceField*>(
                    TheElementList().FindByName(input.sourceName))) {
                reading.decimal = price->DecimalSeparator();
                reading.grouping = price->GetFormat().m_thousandsSeparator;
                reading.pointAlwaysDecimal = false;
            }
        }
        // A field may bring an amount with words after it ("2,49 EUR"),
        // which reads; one with none before it reads as 0.
        if (!ReadTypedAmount(input.data, reading).found)
            unread.push_back({from, input.data, !rate});
    }
    return unread;
}

bool CPriceCalculation::IsRateInput(int index) const
{
    // The second input of types 2 to 4 (discounted price, currency conversion, purchase tax) is a
    // rate; both inputs of a difference or a discount are prices.
    return index == 1 && m_type >= CALC_DISCOUNTED_PRICE && m_type <= CALC_PURCHASE_TAX;
}

CAmountReading CPriceCalculation::UserReading(int index) const
{
    return IsRateInput(index) ? CAmountReading::UserNumbers() : CAmountReading::UserPrices();
}

CAmountReading CPriceCalculation::KeptReading(int index) const
{
    // A rate or a percentage was read with a point in every locale.
    CAmountReading reading = UserReading(index);
    // A price keeps the user's own reading, so pointAlwaysDecimal is false for it.
    reading.pointAlwaysDecimal = IsRateInput(index);
    return reading;
}

void CPriceCalculation::TakeValue(int index, const QString& value)
{
    Input& input = m_inputs[std::size_t(index)];
    // Typed or read just now, in the user's separators; a price from
    // another element is read in its format's.
    input.data =
        input.sourceKind == SOURCE_ELEMENT ? value : KeptAmountText(value, UserReading(index));
}

double CPriceCalculation::GetInput(int index) const
{
    // Indexes outside 0 and 1 read as 0.
    if (index < 0 || index > 1)
        return 0.0;
    const Input& input = m_inputs[std::size_t(index)];
    CAmountReading reading = KeptReading(index);
    if (input.sourceKind == SOURCE_ELEMENT && !IsRateInput(index)) {
        // A price element's text, in the separators its format writes.
        const auto* price =
            dynamic_cast<const CPriceField*>(TheElementList().FindByName(input.sourceName));
        // When the named element is missing or is not a price, the kept reading is used as it is.
        if (price) {
            reading.decimal = price->DecimalSeparator();
            reading.grouping = price->GetFormat().m_thousandsSeparator;
            reading.pointAlwaysDecimal = false;
        }
    }
    return ReadTypedAmount(input.data, reading).value;
}

double CPriceCalculation::Compute(double a, double b) const
{
    switch (m_type) {
    case CALC_DIFFERENCE:
        // A second price above the first gives 0, never a negative price: 5 minus 7 gives 0.
        return std::max(0.0, a - b);
    case CALC_DISCOUNT:
        // No price to take a discount from: no discount.
        if (a == 0.0)
            return 0.0;
        // For 20 and 15 the discount is (20 - 15) / 20 * 100 = 25; a second price above the first
        // gives 0.
        return std::max(0.0, (a - b) / a * 100.0);
    case CALC_DISCOUNTED_PRICE:
        // The percentage is held between 0 and 100: 80 at 25 percent gives 60, and 150 percent
        // gives 0.
        b = b <= 0.0 ? 0.0 : std::min(b, 100.0);
        return a - a * 0.01 * b;
    case CALC_CURRENCY:
        return a * b;
    case CALC_PURCHASE_TAX:
        // A price of 100 with 20 percent tax gives 100 + 20 = 120.
        return a + a * 0.01 * b;
    default:
        // An unknown type passes the first input through unchanged.
        return a;
    }
}

void CPriceCalculation::Calculate()
{
    double result = Compute(GetInput(0), GetInput(1));
    // A result that is not finite, such as an overflowing product, becomes 0 before rounding.
    if (!std::isfinite(result))
        result = 0.0;
    // In whole thousandths: the result to the nearest one first, so that a
    // value such as 2.01, held as 2.00999..., is not cut to 2.00. Rounding
    // up adds half a hundredth; a negative result rounds the same way as
    // its magnitude.
    const double scaled = std::clamp(result * 1000.0, -kMostThousandths, kMostThousandths);
    long long v = std::llround(scaled);
    long long step = std::llround(std::clamp(m_roundTo, 0.001, 1.0e6) * 1000.0);
    if (step < 1)
        step = 1;
    if (m_roundUp)
        v += v < 0 ? -5 : 5;
    // Integer division cuts toward zero, so without round up a result drops to the step below it.
    // At step 0.01, 2.347 gives 2347 / 10 * 10 = 2340, that is 2.34; with round up, 2352 gives
    // 2.35. At step 0.05 the same 2.347 gives 2.30, or 2.35 with round up.
    v = v / step * step;
    result = double(v) * 0.001;

    if (m_type == CALC_DISCOUNT) {
        // A discount is written as a whole number with its fraction cut off: 33.33 gives "33".
        m_result = QString::number(static_cast<long long>(result));
        return;
    }
    QString text = QString::asprintf("%.2f", result);
    // A small negative result, which a 0.001 step can leave, prints as "-0.00" and is shown as
    // zero.
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    const QString decimal = GetLocaleString(LOCALE_SMONDECIMALSEP);
    const qsizetype at = text.indexOf(u'.');
    // The point is replaced by the user's monetary separator when the locale gives one, so "12.50"
    // can become "12,50".
    if (at >= 0 && !decimal.isEmpty())
        text.replace(at, 1, decimal);
    m_result = text;
}

void CPriceCalculation::WriteXml(CTextExportFile& file)
{
    // Writes the type, then each input as a source0 or source1 line with its kind, name, prompt
    // and data as held, then the step to two decimals and the round-up flag.
    file.WriteString(QStringLiteral("  <price-calculation>\n\n"));
    CVariable::WriteXml(file);
    file.WriteString(QStringLiteral("    <type=\"%1\"/>\n").arg(m_type));
    for (std::size_t i = 0; i < m_inputs.size(); ++i) {
        const Input& input = m_inputs[i];
        file.WriteString(
            QStringLiteral("    <source%1 type=\"%2\" name=\"%3\" prompt=\"%4\" data=\"%5\"/>\n")
                .arg(i)
                .arg(input.sourceKind)
                .arg(input.sourceName, input.prompt, input.data));
    }
    file.WriteString(QStringLiteral("    <rounding to=\"%1\" up=\"%2\"/>\n")
                         .arg(QString::asprintf("%.2f", m_roundTo))
                         .arg(m_roundUp));
    file.WriteString(QStringLiteral("\n  </price-calculation>\n\n"));
}

QString CPriceCalculation::TypeName(int type)
{
    static const char* const names[kTypeCount] = {"Price Difference", "Price Discount",
                                                  "Discounted Price", "Currency Conversion",
                                                  "Purchase Tax Addition"};
    // The names follow the CalculationType values 0 to 4; any other type gives an empty string.
    return type >= 0 && type < kTypeCount ? QString::fromLatin1(names[type]) : QString();
}

QString CPriceCalculation::TypeDescription(int type)
{
    static const char* const texts[kTypeCount] = {
        "The difference between two prices expressed as a price.",
        "The difference between two prices expressed as a percentage.",
        "The result of applying a percentage discount to a price.",
        "The result of applying an exchange rate factor to a price.",
        "The result of adding a purchase tax percentage to a price.",
    };
    return type >= 0 && type < kTypeCount ? QString::fromLatin1(texts[type]) : QString();
}

QString CPriceCalculation::InputDescription(int type, int input)
{
    static const char* const texts[kTypeCount][2] = {
        {"Please specify, or select the source of, the greater of the two prices used to "
         "generate the price difference. This would typically be the original, or previous, "
         "price.",
         "Please specify, or select the source of, the lesser of the two prices used to "
         "generate the price difference. This would typically be the new, or discounted, "
         "price."},
        {"Please specify, or select the source of, the greater of the two prices used to "
         "generate the discount percentage. This would typically be the original, or "
         "previous, price.",
         "Please specify, or select the source of, the lesser of the two prices used to "
         "generate the discount percentage. This would typically be the new, or discounted, "
         "price."},
        {"Please specify, or select the source of, the price to which the discount should be "
         "applied.",
         "Please specify, or select the source of, the percentage discount to be applied to "
         "the input price."},
        {"Please specify, or select the source of, the price to which the exchange rate should "
         "be applied.",
         "Please specify, or select the source of, the exchange rate to be applied to the "
         "input price."},
        {"Please specify, or select the source of, the price to which the purchase tax is to "
         "be added i.e. the net price.",
         "Please specify, or select the source of, the purchase tax percentage to be added to "
         "the net price."},
    };
    // Both the type and the input index (0 or 1) must be in range, or the text is empty.
    if (type < 0 || type >= kTypeCount || input < 0 || input > 1)
        return QString();
    return QString::fromLatin1(texts[type][input]);
}
