// The values a sign needs as numbers that cannot be read as numbers, and its
// prices left empty, as they stand for the sign about to print: a price
// element's data ("abc"), a price calculation's input from a field or an
// element, a macro script's number input or FVAL. Each would print blank or
// as 0 without a word; the checks before printing name them with the
// barcodes that cannot be made and the symbols the edge cuts.
#pragma once

#include <QString>
#include <QStringList>

// One line for each, in the order of the element list and then of the
// variable list: the element or variable, the value and what it is not
// ("\"Price1\": \"abc\" is not a price."). Only elements that print and
// variables that something on the sign takes its value from are looked at.
QStringList UnreadNumberLines();

// Whether the sign has anything that reads a number from its data: when
// not, the records need not be walked for it.
bool SignReadsNumbers();

class CElement;
class CVariable;

// Whether a price calculation or a macro script of the sign reads the
// element's value as a number (an input from that element; a macro
// script's input declared a number, or one FVAL or VAL reads).
bool CalculationReadsAsNumber(const CElement& element);
// Whether the part of the variable that a data-entry row feeds ("source0",
// "source1") is read as a number: a price calculation's inputs are.
bool VariablePartIsNumber(const CVariable& variable, const QString& partName);

// The heading of the lines: of the sign alone (records 0), else of count
// records of that many.
QString UnreadNumbersHeading(int count, int records);
