/*
 * Holds a constant table of GS1 application identifiers and the routines that turn bracketed input
 * such as "(01)…(10)…" into an element string and back, and that judge each field. In the element
 * string, "%1" separates fields and a literal percent sign is doubled as "%%".
 * GS1BracketedToElementString and GS1SplitElementString both find rows through MatchIdentifier and
 * measure fields with GS1RuleOf. GS1ElementStringToBracketed and GS1ElementStringFault build on
 * the split, and GS1FieldFault checks characters, length, DateFault and GS1CheckDigit in that
 * order. The only shared state is the constant table and the function-local static regular
 * expressions, so the calls need no set order.
 */
#include "GS1AIInfo.h"

#include <QRegularExpression>

#include <array>

namespace {

// clang-format off
constexpr GS1AIInfo kTable[] = {
    {0, "Serial Shipping Container Code (SSCC)",
     "SSCC", true, false, false, 0, true, "012345678123456788", "18 numeric digits"},
    {1, "Global Trade Item Number (GTIN)",
     "GTIN", true, false, false, 0, true, "01234567812342", "14 numeric digits"},
    {2, "GTIN of Items Contained Within Logistics Unit",
     "Content", true, false, false, 0, true, "01234567812342", "14 numeric digits"},
    {10, "Batch or Lot Number",
     "Batch or Lot Number", false, false, false, 0, false, "ABC123", "1..20 alphanumeric characters"},
    {11, "Production Date (YYMMDD)",
     "Production Date", true, false, false, 0, false, "051024", "6 numeric digits (YYMMDD)"},
    {12, "Due Date (YYMMDD)",
     "Due Date", true, false, false, 0, false, "051024", "6 numeric digits (YYMMDD)"},
    {13, "Packaging Date (YYMMDD)",
     "Packaging Date", true, false, false, 0, false, "051024", "6 numeric digits (YYMMDD)"},
    {15, "Best Before Date (YYMMDD)",
     "Best Before Date", true, false, false, 0, false, "051024", "6 numeric digits (YYMMDD)"},
    {17, "Expiration Date (YYMMDD)",
     "Expiration Date", true, false, false, 0, false, "051024", "6 numeric digits (YYMMDD)"},
    {20, "Product Variant",
     "Product Variant", true, false, false, 0, false, "12", "2 numeric digits"},
    {21, "Serial Number",
     "Serial Number", false, false, false, 0, false, "ABC123", "1..20 alphanumeric characters"},
    {22, "Secondary Data for Specific Health Industry Products",
     "Quantity/Date/Batch", false, false, false, 0, false, "2209953C0013", "1..29 alphanumeric characters"},
    {240, "Additional Product Identification",
     "Additional Product ID", false, false, false, 0, false, "ABC123", "1..30 alphanumeric characters"},
    {241, "Customer Part Number",
     "Customer Part Number", false, false, false, 0, false, "ABC123", "1..30 alphanumeric characters"},
    {242, "Made-to-Order Variation Number",
     "Variation Number", false, false, false, 0, false, "123456", "1..6 numeric digits"},
    {250, "Secondary Serial Number",
     "Secondary Serial Number", false, false, false, 0, false, "ABC123", "1..30 alphanumeric characters"},
    {251, "Reference to Source Entity",
     "Reference to Source", false, false, false, 0, false, "ABC123", "1..30 alphanumeric characters"},
    {253, "Global Document Type identifier (GDTI)",
     "GDTI", false, false, false, 0, true, "1234567890128123",
     "13 numeric digits, then up to 17 alphanumeric characters"},
    {254, "GLN Extension Component",
     "GLN Extension", false, false, false, 0, false, "ABC123", "1..20 alphanumeric characters"},
    {30, "Variable Count",
     "Variable Count", false, false, false, 0, false, "12345678", "1..8 numeric digits"},
    {310, "Net Weight (Kg)",
     "Net Weight (Kg)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {311, "Length or 1st Dimension (Metres)",
     "Length (Metres)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {312, "Width, Diameter or 2nd Dimension (Metres)",
     "Width (Metres)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {313, "Depth, Thickness, Height or 3rd Dimension (Metres)",
     "Depth (Metres)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {314, "Area (Square Metres)",
     "Area (Square Metres)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {315, "Net Volume (Litres)",
     "Net Volume (Litres)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {316, "Net Volume (Cubic Metres)",
     "Net Volume (Cubic Metres)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {320, "Net Weight (Pounds)",
     "Net Weight (Pounds)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {321, "Length or 1st Dimension (Inches)",
     "Length (Inches)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {322, "Length or 1st Dimension (Feet)",
     "Length (Feet)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {323, "Length or 1st Dimension (Yards)",
     "Length (Yards)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {324, "Width, Diameter or 2nd Dimension (Inches)",
     "Width (Inches)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {325, "Width, Diameter or 2nd Dimension (Feet)",
     "Width (Feet)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {326, "Width, Diameter or 2nd Dimension (Yards)",
     "Width (Yards)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {327, "Depth, Thickness, Height or 3rd Dimension (Inches)",
     "Depth (Inches)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {328, "Depth, Thickness, Height or 3rd Dimension (Feet)",
     "Depth (Feet)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {329, "Depth, Thickness, Height or 3rd Dimension (Yards)",
     "Depth (Yards)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {330, "Weight (Logistic) (Kg)",
     "Weight (Log) (Kg)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {331, "Length or 1st Dimension (Logistic)(Metres)",
     "Length (Log)(Metres)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {332, "Width, Diameter or 2nd Dimension (Logistic)(Metres)",
     "Width (Log)(Metres)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {333, "Depth, Thickness, Height or 3rd Dimension (Logistic)(Metres)",
     "Depth (Log)(Metres)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {334, "Area (Logistic)(Square Metres)",
     "Area (Log)(Square Metres)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {335, "Volume (Logistic)(Litres)",
     "Volume (Log)(Litres)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {336, "Volume (Logistic)(Cubic Metres)",
     "Volume (Log)(Cubic Metres)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {337, "Kilograms Per Square Metre",
     "Kilograms Per Square Metre", true, false, true, 3, false, "123456", "6 numeric digits"},
    {340, "Weight (Logistic) (Pounds)",
     "Weight (Log) (Pounds)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {341, "Length or 1st Dimension (Logistics)(Inches)",
     "Length (Log)(Inches)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {342, "Length or 1st Dimension (Logistics(Feet)",
     "Length (Log)(Feet)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {343, "Length or 1st Dimension (Logistic)(Yards)",
     "Length (Log)(Yards)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {344, "Width, Diameter or 2nd Dimension (Logistic)(Inches)",
     "Width (Log)(Inches)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {345, "Width, Diameter or 2nd Dimension (Logistic)(Feet)",
     "Width (Log)(Feet)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {346, "Width, Diameter or 2nd Dimension (Logistic)(Yards)",
     "Width (Log)(Yards)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {347, "Depth, Thickness, Height or 3rd Dimension (Logistic)(Inches)",
     "Depth (Log)(Inches)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {348, "Depth, Thickness, Height or 3rd Dimension (Logistic)(Feet)",
     "Depth (Log)(Feet)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {349, "Depth, Thickness, Height or 3rd Dimension (Logistic)(Yards)",
     "Depth (Log)(Yards)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {350, "Area (Square Inches)",
     "Area (Square Inches)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {351, "Area (Square Feet)",
     "Area (Square Feet)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {352, "Area (Square Yards)",
     "Area (Square Yards)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {353, "Area (Logistic)(Square Inches)",
     "Area (Log)(Square Inches)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {354, "Area (Logistic)(Square Feet)",
     "Area (Log)(Square Feet)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {355, "Area (Logistic)(Square Yards)",
     "Area (Log)(Square Yards)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {356, "Net Weight (Troy Ounces)",
     "Net Weight (Troy Ounces)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {357, "Net Weight (Ounces)",
     "Net Weight (Ounces)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {360, "Net Volume (Quarts)",
     "Net Volume (Quarts)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {361, "Net Volume (Gallons)",
     "Net Volume (Gallons)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {362, "Volume (Logistic) (Quarts)",
     "Volume (Log) (Quarts)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {363, "Volume (Log) (Gallons)",
     "Volume (Log) (Gallons)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {364, "Net Volume (Cubic Inches)",
     "Net Volume (Cubic Inches)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {365, "Net Volume (Cubic Feet)",
     "Net Volume (Cubic Feet)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {366, "Net Volume (Cubic Yards)",
     "Net Volume (Cubic Yards)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {367, "Volume (Logistic) (Cubic Inches)",
     "Volume (Log) (Cubic Inches)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {368, "Volume (Logistic) (Cubic Feet)",
     "Volume (Log) (Cubic Feet)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {369, "Volume (Cubic Yards)",
     "Volume (Log)(Cubic Yards)", true, false, true, 3, false, "123456", "6 numeric digits"},
    {37, "Number of Items Contained in Unit",
     "Item Contained", false, false, false, 0, false, "1", "1..8 numeric digits"},
    {390, "Amount Payable (Single Monetary Area)",
     "Amount Payable", false, false, true, 2, false, "123456", "1.15 numeric digits"},
    {391, "Amount Payable and ISO Currency Code",
     "Amount Payable", false, false, true, 2, false, "123456", "4..18 numeric digits"},
    {392, "Amount Payable for a Variable Measure Trade Item (Single Monetary Area)",
     "Amount Payable", false, false, true, 2, false, "123456", "1.15 numeric digits"},
    {393, "Amount Payable for a Variable Measure Trade Item and ISO Currency Code",
     "Amount Payable", false, false, true, 2, false, "123456", "4..18 numeric digits"},
    {400, "Customer's Purchase Order Number",
     "Purchase Order", false, false, false, 0, false, "ABC123", "1..30 alphanumeric characters"},
    {401, "Consignment Number",
     "Consignment Number", false, false, false, 0, false, "ABC123", "1..30 alphanumeric characters"},
    {402, "Shipment Identification Number",
     "Shipment ID Number", true, true, false, 0, true, "12345678901234560", "17 numeric digits"},
    {403, "Routing Code",
     "Routing Code", false, false, false, 0, false, "ABC123", "1..30 alphanumeric characters"},
    {410, "Ship To/Deliver To Location Code",
     "Ship/Deliver Location", true, false, false, 0, true, "0123456789012", "13 numeric digits"},
    {411, "Bill To/Invoice Location Code",
     "Bill/Invoice Location", true, false, false, 0, true, "0123456789012", "13 numeric digits"},
    {412, "Purchase From Location Code",
     "Purchase Location", true, false, false, 0, true, "0123456789012", "13 numeric digits"},
    {413, "Ship for - Deliver for - Forward to Location Code",
     "Ship/Deliver/Forward Location", true, false, false, 0, true, "0123456789012", "13 numeric digits"},
    {414, "Identification of a Physical Location",
     "Physical Location ID", true, false, false, 0, true, "0123456789012", "13 numeric digits"},
    {415, "Invoicing Party Location Code",
     "Invoicing Party Location", true, false, false, 0, true, "0123456789012", "13 numeric digits"},
    {420, "Ship To/Deliver To Postal Code (Single Postal Authority)",
     "Ship/Deliver SPA", false, false, false, 0, false, "0123456789012", "1..20 alphanumeric characters"},
    {421, "Ship To/Deliver To Postal Code (Multiple Postal Authority)",
     "Ship/Deliver MPA", false, false, false, 0, false, "0123456789012", "4..12 alphanumeric characters"},
    {422, "Country of Origin of a Trade Item",
     "Country of Origin", true, true, false, 0, false, "123", "3 numeric digits"},
    {423, "Country of Initial Processing",
     "Initial Processing Country", false, false, false, 0, false, "123456", "3..15 numeric digits"},
    {424, "Country of Processing",
     "Country of Processing", true, true, false, 0, false, "123", "3 numeric digits"},
    {425, "Country of Disassembly",
     "Country of Disassembly", true, true, false, 0, false, "123", "3 numeric digits"},
    {426, "Country Covering Full Process Chain",
     "Full Process Country", true, true, false, 0, false, "123", "3 numeric digits"},
    {7001, "NATO Stock Number (NSN)",
     "Nato Stock Number", true, true, false, 0, false, "1234567890123", "13 numeric digits"},
    {7002, "UN/ECE Meat Carcasses and Cuts Classification",
     "Meat Carcasses and Cuts", false, false, false, 0, false, "ABC123", "1..30 alphanumeric characters"},
    {7003, "Expiration Date and Time",
     "Expiration Date and Time", true, true, false, 0, false, "1234567890", "10 numeric digits"},
    {7030, "Approval Number of Processor with ISO Country Code",
     "Approval Number of Processor", false, false, false, 0, false, "123ABC123", "4..30 alphanumeric characters"},
    {7031, "Approval Number of Processor with ISO Country Code",
     "Approval Number of Processor", false, false, false, 0, false, "123ABC123", "4..30 alphanumeric characters"},
    {7032, "Approval Number of Processor with ISO Country Code",
     "Approval Number of Processor", false, false, false, 0, false, "123ABC123", "4..30 alphanumeric characters"},
    {7033, "Approval Number of Processor with ISO Country Code",
     "Approval Number of Processor", false, false, false, 0, false, "123ABC123", "4..30 alphanumeric characters"},
    {7034, "Approval Number of Processor with ISO Country Code",
     "Approval Number of Processor", false, false, false, 0, false, "123ABC123", "4..30 alphanumeric characters"},
    {7035, "Approval Number of Processor with ISO Country Code",
     "Approval Number of Processor", false, false, false, 0, false, "123ABC123", "4..30 alphanumeric characters"},
    {7036, "Approval Number of Processor with ISO Country Code",
     "Approval Number of Processor", false, false, false, 0, false, "123ABC123", "4..30 alphanumeric characters"},
    {7037, "Approval Number of Processor with ISO Country Code",
     "Approval Number of Processor", false, false, false, 0, false, "123ABC123", "4..30 alphanumeric characters"},
    {7038, "Approval Number of Processor with ISO Country Code",
     "Approval Number of Processor", false, false, false, 0, false, "123ABC123", "4..30 alphanumeric characters"},
    {7039, "Approval Number of Processor with ISO Country Code",
     "Approval Number of Processor", false, false, false, 0, false, "123ABC123", "4..30 alphanumeric characters"},
    {8001, "Roll Products - Width/Length/Core Diameter",
     "Roll Products", true, true, false, 0, false, "01234567890123", "14 numeric digits"},
    {8002, "Electronic Serial Number for Cellular Phone",
     "ESN for Cell Phone", false, false, false, 0, false, "ABC123", "1..20 alphanumeric characters"},
    {8003, "Global Returnable Asset Identifier (GRAI)",
     "GRAI", false, false, false, 0, true, "12345678901238ABC", "14..30 alphanumeric characters"},
    {8004, "Global Individual Asset Identifier (GIAI)",
     "GIAI", false, false, false, 0, false, "123456ABC", "1..30 alphanumeric characters"},
    {8005, "Price Per Unit of Measure",
     "Price Per Unit of Measure", true, true, false, 0, false, "123456", "6 numeric digits"},
    {8006, "Identification of the Components of a Trade Item",
     "GCTIN", true, true, false, 0, false, "123456789012345678", "18 numeric digits"},
    {8007, "International Bank Account Number (IBAN)",
     "IBAN", false, false, false, 0, false, "123456ABC", "1..34 alphanumeric characters"},
    {8008, "Date and Time of Production",
     "Production Date/Time", false, false, false, 0, false, "123456789012", "8..12 numeric digits"},
    {8018, "Global Service Relation Number (GSRN)",
     "GSRN", true, true, false, 0, true, "123456789012345675", "18 numeric digits"},
    {8020, "Payment Slip Reference Number",
     "Reference Number", false, false, false, 0, false, "123456ABC", "1..25 alphanumeric characters"},
    {8100, "GS1-128 Coupon Extended Code",
     "Coupon Extended Code", true, true, false, 0, false, "123456", "6 numeric digits"},
    {8101, "GS1-128 Coupon Extended Code",
     "Coupon Extended Code", true, true, false, 0, false, "1234567890", "10 numeric digits"},
    {8102, "GS1-128 Coupon Extended Code",
     "Coupon Extended Code", true, true, false, 0, false, "12", "2 numeric digits"},
    {90, "Information Mutually Agreed Between Trading Partners",
     "Internal", false, false, false, 0, false, "123456ABC", "1..30 alphanumeric characters"},
    {91, "Company Internal Information",
     "Internal", false, false, false, 0, false, "123456ABC", "1..30 alphanumeric characters"},
    {92, "Company Internal Information",
     "Internal", false, false, false, 0, false, "123456ABC", "1..30 alphanumeric characters"},
    {93, "Company Internal Information",
     "Internal", false, false, false, 0, false, "123456ABC", "1..30 alphanumeric characters"},
    {94, "Company Internal Information",
     "Internal", false, false, false, 0, false, "123456ABC", "1..30 alphanumeric characters"},
    {95, "Company Internal Information",
     "Internal", false, false, false, 0, false, "123456ABC", "1..30 alphanumeric characters"},
    {96, "Company Internal Information",
     "Internal", false, false, false, 0, false, "123456ABC", "1..30 alphanumeric characters"},
    {97, "Company Internal Information",
     "Internal", false, false, false, 0, false, "123456ABC", "1..30 alphanumeric characters"},
    {98, "Company Internal Information",
     "Internal", false, false, false, 0, false, "123456ABC", "1..30 alphanumeric characters"},
    {99, "Company Internal Information",
     "Internal", false, false, false, 0, false, "123456ABC", "1..30 alphanumeric characters"},
};
// clang-format on

static_assert(std::size(kTable) == 131, "the table has 131 identifiers");

// The identifier number as text, padded with zeros to at least two digits: row 1 gives "01" and
// row 240 gives "240". Both MatchIdentifier and the bracket parser compare written identifiers
// against this form, so "1" alone never matches row 1.
QString RowText(const GS1AIInfo& row)
{
    return QStringLiteral("%1").arg(row.ai, 2, 10, QChar(u'0'));
}

// The row an identifier as written stands for, with its decimal-point digit
// (-1 when the row takes none).
const GS1AIInfo* MatchIdentifier(const QString& written, int& decimals)
{
    // Reset first so that callers see -1 whenever the match is an exact one or there is no match
    // at all.
    decimals = -1;
    // A linear scan in table order that returns the first row that fits. The same written text
    // cannot fit both an exact row and a decimal row here, because decimal rows only accept
    // exactly one extra character.
    for (const GS1AIInfo& row : kTable) {
        const QString text = RowText(row);
        if (!row.decimalDigit && written == text)
            return &row;
        // A row that takes a decimal digit is written as its number plus one digit. For example,
        // "3102" is row 310 (text "310", size 3 + 1 = 4, last character '2'), so decimals becomes
        // 2. The bare "310" matches no row, because exact matching is skipped for decimal rows.
        if (row.decimalDigit && written.size() == text.size() + 1 && written.startsWith(text) &&
            written.back().isDigit()) {
            decimals = written.back().digitValue();
            return &row;
        }
    }
    return nullptr;
}

// Only ASCII 0 to 9 count. An empty string returns true, so callers that need at least one digit
// check the length themselves.
bool IsDigits(const QString& text)
{
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// The 82 characters a GS1 field may hold.
bool IsGS1Character(QChar c)
{
    // The character is compared as a raw UTF-16 code unit, so the letter ranges are plain Latin A
    // to Z and a to z, with no locale or Unicode letter test.
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return true;
    if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))
        return true;
    // The 20 punctuation marks here, with 10 digits and 52 letters, make the 82. '%' is among
    // them, which is why element strings escape it as "%%".
    return QStringView(u"!\"%&'()*+,-./:;<=>?_").contains(c);
}

// A separator is needed after an unknown row (null), after every variable-length field, and after
// fixed-length rows flagged separatorAfterFixed. Only a fixed-length row without that flag lets
// the next identifier follow directly.
bool SeparatorAfter(const GS1AIInfo* row)
{
    return !row || !row->fixedLength || row->separatorAfterFixed;
}

// Appends the identifier as written in brackets, for example "Unknown application identifier
// (999)".
QString Reason(const QString& what, const QString& identifier)
{
    return QStringLiteral("%1 (%2)").arg(what, identifier);
}

// Why the digits of a date field, or of a date and time, are no date or
// time as GS1 writes them: YYMMDD, then hours, minutes and seconds of two
// digits each where the identifier has them. The day 00 stands for "the
// month, day not given" in the dates of their own (production, due,
// packaging, best before, expiration); a date with a time takes a real day.
// Empty when the field is no date or its digits make one; the length and
// the characters are checked before.
QString DateFault(int ai, const QString& data)
{
    bool dayZero = false;
    // The defaults cover a bare YYMMDD. Only 7003 and 8008 widen the range to take a time.
    int shortest = 6, longest = 6; // digits: the date, then the time
    switch (ai) {
    case 11:
    case 12:
    case 13:
    case 15:
    case 16:
    case 17:
        dayZero = true;
        break;
    case 7003: // expiry date and time: YYMMDDHHMM
        shortest = longest = 10;
        break;
    case 8008: // production date and time: YYMMDDHH, then MM and SS if given
        shortest = 8;
        longest = 12;
        break;
    default:
        return QString();
    }
    // A field of the wrong length or with non-digits gives no date fault here, so the length or
    // character fault the caller reports first is not repeated.
    if (data.size() < shortest || data.size() > longest || !IsDigits(data))
        return QString();
    // Only 8008 can reach this with an odd count (9 or 11 digits), since the other lengths allowed
    // are 6, 8, 10 and 12. For example, "051024123" ends its time in a lone '3'.
    if (data.size() % 2 != 0)
        return QStringLiteral("its time ends in one digit, where minutes and seconds take two.");
    // The two-digit number at an offset. The digits were checked above, so toInt never fails here.
    const auto pair = [&data](int at) { return data.mid(at, 2).toInt(); };
    const int year = pair(0);
    const int month = pair(2);
    const int day = pair(4);
    if (month < 1 || month > 12)
        return QStringLiteral("%1 is not a month.").arg(data.mid(2, 2));
    // Every year a two-digit year can stand for (1951 to 2050) that
    // divides by 4 is a leap year.
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February has 29 days whenever the two-digit year divides by 4. For example, "240229" passes,
    // while "230229" is rejected at the day check below.
    const int days = month == 2 && year % 4 == 0 ? 29 : kDays[month - 1];
    // For 7003 and 8008, day 00 fails here before the month length is consulted, so "051000…" gets
    // this message rather than a day-count one.
    if (day == 0 && !dayZero)
        return QStringLiteral("the day 00 stands for a month without its day only in a date "
                              "of its own; a date with a time takes its day.");
    // For example, "230229" gives "month 02 of 23 has 28 days, not 29."
    if (day > days)
        return QStringLiteral("month %1 of %2 has %3 days, not %4.")
            .arg(data.mid(2, 2), data.mid(0, 2))
            .arg(days)
            .arg(day);
    static const char* const kTimeParts[3] = {"an hour", "a minute", "a second"};
    static constexpr int kTimeLimits[3] = {24, 60, 60};
    // Each two-digit pair after the date is one time part. Ten digits check the hour and minute, 8
    // digits only the hour, and 12 digits hour, minute and second, which stays within the three
    // entries of the arrays.
    for (int part = 0; 6 + 2 * part < data.size(); ++part) {
        // Limits are exclusive, so "24" is not an hour and "60" is neither a minute nor a second.
        if (pair(6 + 2 * part) >= kTimeLimits[part])
            return QStringLiteral("%1 is not %2.")
                .arg(data.mid(6 + 2 * part, 2), QString::fromLatin1(kTimeParts[part]));
    }
    return QString();
}

} // namespace

// A view over all 131 rows in their written order, which is not sorted by number (30 follows 254,
// and 7001 comes before 8001 and the 90s).
std::span<const GS1AIInfo> GS1AITable()
{
    return std::span<const GS1AIInfo>(kTable);
}

// Linear search by number. Decimal rows are found by their base number, such as 310, not by a
// written form like 3102. An unknown number gives null.
const GS1AIInfo* GetGS1AIInfo(int ai)
{
    for (const GS1AIInfo& row : kTable) {
        if (row.ai == ai)
            return &row;
    }
    return nullptr;
}

GS1FieldRule GS1RuleOf(const GS1AIInfo& info)
{
    // Reads the row's format text: a count, optionally "..N" or ".N" as an upper bound, then
    // "numeric" or "alphanumeric". The single-dot form lets "1.15 numeric digits" read as 1 to 15.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d+)(?:\\.\\.?(\\d+))? (numeric|alphanumeric)"));
    GS1FieldRule rule;
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(info.format));
    // A format that does not start this way leaves the rule as it was default-built.
    if (!m.hasMatch())
        return rule;
    rule.minLength = m.captured(1).toInt();
    // With no upper bound the field is fixed. For example, "6 numeric digits" gives 6 to 6
    // numeric, and "1..20 alphanumeric characters" gives 1 to 20 alphanumeric.
    rule.maxLength = m.captured(2).isEmpty() ? rule.minLength : m.captured(2).toInt();
    rule.numeric = m.captured(3) == QStringLiteral("numeric");
    // The document type identifier: a key of 13 digits, then a serial of
    // up to 17 characters of any kind.
    if (info.ai == 253) {
        rule.minLength = 13;
        rule.maxLength = 30;
        rule.numeric = false;
        rule.numericHead = 13;
    }
    return rule;
}

// Numeric fields take ASCII digits at every position. Other fields take digits within the numeric
// head (13 for 253) and any of the 82 GS1 characters after it.
bool GS1CharacterFits(const GS1FieldRule& rule, qsizetype at, QChar c)
{
    if (rule.numeric || at < rule.numericHead)
        return c >= u'0' && c <= u'9';
    return IsGS1Character(c);
}

// Pads to two digits and, for a decimal row, adds the decimal digit clamped to 0..9. For example,
// (310, 2) gives "3102", (310, 12) gives "3109", and (1, 5) gives "01" because row 1 takes no
// decimal digit. An unknown number gets only the padding.
QString GS1AIText(int ai, int decimals)
{
    const GS1AIInfo* row = GetGS1AIInfo(ai);
    QString text = QStringLiteral("%1").arg(ai, 2, 10, QChar(u'0'));
    if (row && row->decimalDigit)
        text += QString::number(std::clamp(decimals, 0, 9));
    return text;
}

// An unknown identifier reports true, since SeparatorAfter treats a null row as needing a
// separator.
bool GS1NeedsSeparatorAfter(int ai)
{
    return SeparatorAfter(GetGS1AIInfo(ai));
}

// Weights alternate 3 and 1 starting with 3 at the rightmost digit. Spaces are skipped without
// changing the alternation, and any other non-digit returns -1. For example, "0123456781234" sums
// to 98, giving (10 - 8) % 10 = 2, the last digit of the GTIN "01234567812342". An empty text
// gives 0.
int GS1CheckDigit(const QString& text)
{
    int sum = 0;
    int weight = 3;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (c == u' ')
            continue;
        if (c < u'0' || c > u'9')
            return -1;
        sum += (c.unicode() - u'0') * weight;
        weight = weight == 3 ? 1 : 3;
    }
    // The outer % 10 turns a sum that is already a multiple of 10 into digit 0 rather than 10.
    return (10 - sum % 10) % 10;
}

// The table is not consulted. Only 253 and 8003 place the digit inside the data, and every other
// identifier gets it appended.
QString GS1WithCheckDigit(int ai, const QString& data)
{
    // The document type identifier's key is 12 digits, the returnable
    // asset's a 0 and 12 digits; a serial may follow either.
    const int key = ai == 253 ? 12 : ai == 8003 ? 13 : -1;
    // For example, 253 with "123456789012123" has the head "123456789012", which sums to 92 and
    // gets the digit 8, giving "1234567890128123".
    if (key > 0 && data.size() >= key) {
        const QString head = data.left(key);
        const int digit = GS1CheckDigit(head);
        // GS1CheckDigit skips spaces, so IsDigits is also needed to return a head holding spaces
        // unchanged rather than computing a digit from it.
        if (digit < 0 || !IsDigits(head))
            return data;
        return head + QString::number(digit) + data.mid(key);
    }
    const int digit = GS1CheckDigit(data);
    // Data with any non-digit other than a space comes back unchanged, without a digit.
    return digit < 0 ? data : data + QString::number(digit);
}

bool GS1BracketedToElementString(const QString& input, QString& elementString, QString* error)
{
    // Two to four digits in brackets. Bracketed text of other shapes is never an identifier and
    // stays part of a field.
    static const QRegularExpression group(QStringLiteral("\\((\\d{2,4})\\)"));
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Only surrounding white space is dropped. Spaces inside a field stay and then fail the
    // character check.
    const QString text = input.trimmed();
    QRegularExpressionMatch first = group.match(text);
    // Anything before the first bracket, even one character, is refused.
    if (!first.hasMatch() || first.capturedStart() != 0)
        return fail(QStringLiteral("The data must begin with an application identifier in "
                                   "brackets, such as (01)"));
    QString out;
    const GS1AIInfo* previous = nullptr;
    bool any = false;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const QRegularExpressionMatch m = group.match(text, pos);
        // Each identifier must start exactly where the previous field ended, which is always true
        // after the first pass, since fieldEnd is the start of the next matched group.
        if (!m.hasMatch() || m.capturedStart() != pos)
            return fail(QStringLiteral("The data is not a list of bracketed identifiers and "
                                       "their fields"));
        const QString written = m.captured(1);
        int decimals = -1;
        const GS1AIInfo* row = MatchIdentifier(written, decimals);
        if (!row)
            return fail(Reason(QStringLiteral("Unknown application identifier"), written));
        // The field runs to the next bracketed identifier.
        qsizetype end = m.capturedEnd();
        // Bracketed digits that name no known row are skipped and become part of the field. For
        // example, in "(10)AB(123)C" the field of 10 is "AB(123)C", and '(' and ')' are GS1
        // characters, so it passes.
        QRegularExpressionMatch next = group.match(text, end);
        while (next.hasMatch()) {
            int d = 0;
            if (MatchIdentifier(next.captured(1), d))
                break;
            next = group.match(text, next.capturedEnd());
        }
        const qsizetype fieldEnd = next.hasMatch() ? next.capturedStart() : text.size();
        const QString field = text.mid(end, fieldEnd - end);
        const GS1FieldRule rule = GS1RuleOf(*row);
        // Length is counted on the field as typed, so an empty field fails wherever the minimum is
        // 1 or more. Check digits are not verified here; GS1FieldFault does that.
        if (field.size() < rule.minLength || field.size() > rule.maxLength)
            return fail(Reason(QStringLiteral("Wrong length of the field"), written));
        for (qsizetype i = 0; i < field.size(); ++i) {
            if (!GS1CharacterFits(rule, i, field[i]))
                return fail(Reason(QStringLiteral("A character the field cannot hold"), written));
        }
        // The first field gets no separator, and each later one is preceded by "%1" only when the
        // field before it needs one. For example, "(01)01234567812342(10)ABC(21)X" gives
        // "010123456781234210ABC%121X": none after the fixed 01, one after the variable 10.
        if (any && SeparatorAfter(previous))
            out += QStringLiteral("%1");
        // The identifier is kept as written, with any decimal digit, such as "3102".
        out += written;
        // Doubling '%' keeps data like "50%1" from reading back as a separator. It is written as
        // "50%%1".
        out += QString(field).replace(u'%', QStringLiteral("%%"));
        previous = row;
        any = true;
        pos = fieldEnd;
    }
    // The output is only assigned on success, so on any failure elementString keeps its old value
    // and only error is set.
    elementString = out;
    return true;
}

bool GS1SplitElementString(const QString& input, QList<GS1Field>& fields, QString* unknown)
{
    // The list is cleared first. On an unknown identifier it keeps the fields parsed before it,
    // even though false is returned.
    fields.clear();
    // A single leading separator is allowed and dropped.
    const QString text = input.startsWith(QStringLiteral("%1")) ? input.mid(2) : input;
    // "%1" at this position. A '%' followed by '%' is not a separator, which lets "%%1" read as a
    // literal "%1".
    const auto separatorAt = [&text](qsizetype at) {
        return text[at] == u'%' && at + 1 < text.size() && text[at + 1] == u'1';
    };
    qsizetype pos = 0;
    while (pos < text.size()) {
        GS1Field field;
        int decimals = -1;
        // Tries lengths 2, 3 and 4, shortest first, and stops at the first match. "3102001234"
        // fails "31" and "310" (a decimal row needs its digit) and matches "3102".
        for (int length = 2; length <= 4 && !field.row; ++length) {
            field.identifier = text.mid(pos, length);
            // Near the end, mid may return fewer characters than asked, and such a short piece is
            // never matched.
            if (field.identifier.size() == length && IsDigits(field.identifier))
                field.row = MatchIdentifier(field.identifier, decimals);
        }
        // Everything from the failing position to the end is handed back for the message.
        if (!field.row) {
            if (unknown)
                *unknown = text.mid(pos);
            return false;
        }
        pos += field.identifier.size();
        // A fixed-length field ends at its length, or earlier where a
        // separator or the end cuts it short.
        const int length = field.row->fixedLength ? GS1RuleOf(*field.row).maxLength : -1;
        while (pos < text.size() && (length < 0 || field.data.size() < length) &&
               !separatorAt(pos)) {
            // "%%" is taken as one '%', and the count of a fixed-length field counts that '%'
            // once. A lone '%' followed by anything else is kept as it stands.
            if (text[pos] == u'%' && pos + 1 < text.size() && text[pos + 1] == u'%')
                ++pos;
            field.data += text[pos++];
        }
        // One separator after the field is consumed. A field may end up empty, as in "10%121X",
        // where 10 has no data.
        if (pos < text.size() && separatorAt(pos))
            pos += 2;
        fields.append(field);
    }
    return true;
}

bool GS1ElementStringToBracketed(const QString& input, QString& bracketed)
{
    QList<GS1Field> fields;
    // An empty or unsplittable element string gives false and leaves bracketed unchanged.
    if (!GS1SplitElementString(input, fields) || fields.isEmpty())
        return false;
    QString out;
    for (const GS1Field& field : std::as_const(fields)) {
        // A fixed field must be exactly its full length and hold no '%'. A variable field only
        // needs one character. Other length and character rules are left to GS1FieldFault.
        if (field.row->fixedLength
                ? field.data.size() != GS1RuleOf(*field.row).maxLength || field.data.contains(u'%')
                : field.data.isEmpty())
            return false;
        // Data is written raw, so a '%' in a variable field appears once and is doubled again on
        // the way back through GS1BracketedToElementString.
        out += u'(' + field.identifier + u')' + field.data;
    }
    bracketed = out;
    return true;
}

QString GS1FieldFault(const GS1Field& field)
{
    // With no row there is nothing to judge. GS1SplitElementString only appends fields that have a
    // row.
    if (!field.row)
        return QString();
    // The identifier as written and the short name, such as "(01) GTIN".
    const QString name =
        QStringLiteral("(%1) %2").arg(field.identifier, QString::fromLatin1(field.row->shortName));
    const QString format = QString::fromLatin1(field.row->format);
    const GS1FieldRule rule = GS1RuleOf(*field.row);
    const QString& data = field.data;
    // The first character that does not fit is reported before the length. For example, "(01) GTIN
    // holds "A", and takes 14 numeric digits."
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (!GS1CharacterFits(rule, i, data[i]))
            return QStringLiteral("%1 holds \"%2\", and takes %3.").arg(name, data[i], format);
    }
    if (data.size() < rule.minLength || data.size() > rule.maxLength)
        return QStringLiteral("%1 has %2 %3, and takes %4.")
            .arg(name)
            .arg(data.size())
            .arg(rule.numeric ? QStringLiteral("digits") : QStringLiteral("characters"), format);
    // Dates are judged only once length and characters are right, which DateFault relies on.
    if (QString date = DateFault(field.row->ai, data); !date.isEmpty())
        return QStringLiteral("%1 holds \"%2\": %3").arg(name, data, date);
    if (!field.row->checkDigit)
        return QString();
    // The document and asset identifiers keep the digit after their key,
    // before an optional serial; the others end in it.
    const int key = field.row->ai == 253 ? 12 : field.row->ai == 8003 ? 13 : int(data.size()) - 1;
    // A one-character field, or data too short to reach the key, gives no check-digit fault here.
    if (key < 1 || key >= data.size())
        return QString();
    const QString digits = data.left(key);
    // The digits before the check digit must all be digits. For 8003, whose format allows letters
    // throughout, a letter in the first 13 gives the message below.
    const int digit = IsDigits(digits) ? GS1CheckDigit(digits) : -1;
    if (digit < 0)
        return QStringLiteral("%1 holds \"%2\" where its check digit is worked out from digits "
                              "only, and takes %3.")
            .arg(name, digits, format);
    // A non-digit in the check position has digitValue -1 and so always differs. For example, GTIN
    // "01234567812343" gives "has the check digit 3, where its digits give 2."
    if (data[key].digitValue() != digit)
        return QStringLiteral("%1 has the check digit %2, where its digits give %3.")
            .arg(name, QString(data[key]))
            .arg(digit);
    return QString();
}

QString GS1ElementStringFault(const QString& elementString)
{
    QList<GS1Field> fields;
    QString unknown;
    if (!GS1SplitElementString(elementString, fields, &unknown)) {
        // The unreadable rest is cut to 20 characters with "..." so the message stays short.
        if (unknown.size() > 20)
            unknown = unknown.left(20) + QStringLiteral("...");
        return QStringLiteral("\"%1\" does not begin with an application identifier.").arg(unknown);
    }
    // Reached when the text is empty or is only the leading "%1".
    if (fields.isEmpty())
        return QStringLiteral("The data holds no application identifier.");
    // Only the first faulty field is reported, in the order the fields appear.
    for (const GS1Field& field : std::as_const(fields)) {
        if (QString fault = GS1FieldFault(field); !fault.isEmpty())
            return fault;
    }
    return QString();
}
