// Numbers as people write them: amounts that a sign keeps as the text a
// person typed (a price calculation's inputs, a price typed for a sign), a
// number a macro script reads in a field's text, a number typed into a
// pane, a dialog or a filter. Each is read as it was written whichever
// locale reads it, and kept in a form that reads the same under every
// locale. Numbers in files are no business of this reader: they are C
// locale text.
//
// Blanks, no-break spaces and apostrophes between digits group them (a
// plain blank only before three digits: "1 234,50").
//
// A text holding one kind of separator once, followed by other than three
// digits, has a decimal separator, whichever character it is ("9,99" and
// "9.99" are both 9.99); of two kinds, the last is the decimal separator
// ("1.234,5" and "1,234.5" are both 1234.5); one kind between groups of
// three digits groups them ("1.234.567"). Only one separator between one to
// three digits (not a lone 0) and three digits is open to both readings
// ("1.234"): the reading's own separators decide it, as they always did.
#pragma once

#include <QString>

#include <optional>

struct CAmountReading
{
    // The separators of the locale (or price format) the text is read
    // under.
    QString decimal;
    QString grouping;
    // Where the text was kept, a point before three digits was always a
    // decimal point.
    bool pointAlwaysDecimal = false;

    // The user's separators of prices (the monetary ones) and of other
    // numbers.
    static CAmountReading UserPrices();
    static CAmountReading UserNumbers();
};

struct CTypedAmount
{
    // The text begins with a number (after blanks and a sign).
    bool found = false;
    // Nothing but blanks follows the number.
    bool whole = false;
    // The number with no grouping and a point as its decimal separator; a
    // point before exactly three digits is followed by a 0, so that no
    // reading takes it for grouping ("1.125" keeps as "1.1250").
    QString kept;
    // Its value; 0 when there is no number or it is not finite.
    double value = 0.0;
};

// The number the text begins with, as the reading reads it.
CTypedAmount ReadTypedAmount(const QString& text, const CAmountReading& reading);

// The kept form of a text that is nothing but an amount; any other text as
// it is.
QString KeptAmountText(const QString& text, const CAmountReading& reading);

// A kept amount as the user sees it: the decimal separator given in place of
// the point, without the 0 that kept it from reading as grouping.
QString ShownAmountText(const QString& kept, const QString& decimal);

// A text that is nothing but a number (blanks around it allowed), read under
// the user's separators of numbers; none when it is anything else.
std::optional<double> ReadUserNumber(const QString& text);

// A number as a person is shown it and may type it back: the user's decimal
// separator, no grouping, the given decimals (-1: as few as the value
// needs). ReadUserNumber reads what it writes as the same value.
QString UserNumberText(double value, int decimals = -1);
