/*
 * Finds the values on the sign that are read as numbers but cannot be, and the prices left empty,
 * and turns them into message lines and a heading. Two lists are walked in turn. The first is the
 * price elements that print and take data from a source other than a fixed one. The second is the
 * variables that the data source map shows something depends on. SignReadsNumbers is the quick
 * test of whether any such reader exists, and UnreadNumberLines builds the lines from the state
 * each element and variable holds now. CalculationReadsAsNumber and VariablePartIsNumber answer
 * the same question for a single element or a single variable part.
 */
#include "UnreadNumbers.h"

#include "DataSourceMap.h"
#include "ElementList.h"
#include "MacroScript.h"
#include "PriceCalculation.h"
#include "PriceField.h"
#include "ScriptToken.h"
#include "Variable.h"
#include "VariableList.h"

namespace {

// A value shown in a message: a long one by its start.
QString ShownValue(const QString& value)
{
    // Simplified first, so line breaks and runs of spaces in the data collapse. Then anything over
    // 40 characters is cut: a 50-character value shows its first 40 followed by "...".
    const QString simple = value.simplified();
    return simple.size() > 40 ? simple.left(40) + QStringLiteral("...") : simple;
}

bool ReadsFromData(const CPriceField& price)
{
    // A fixed price carries no data to misread, and an element that does not print cannot print
    // blank, so both are left out.
    return price.m_dataSource != SOURCE_FIXED && CElementList::IsPrinted(price);
}

// The variables whose value something on the sign takes.
template <typename Visit> void ForEachUsedVariable(Visit visit)
{
    CDataSourceMap& map = TheDataSourceMap();
    CVariableList& variables = TheVariableList();
    for (int i = 0; i < variables.GetCount(); ++i) {
        CVariable* variable = variables.GetAt(i);
        // Null entries are skipped, and so are variables with no dependents in the map; an unused
        // variable with bad input is never reported.
        if (variable && map.GetDependentCount(variable) > 0)
            visit(*variable);
    }
}

} // namespace

bool SignReadsNumbers()
{
    CElementList& elements = TheElementList();
    for (int i = 0; i < elements.GetCount(); ++i) {
        // One printed price element that reads from data is enough, and the variables are not
        // looked at then.
        if (const auto* price = dynamic_cast<const CPriceField*>(elements.GetAt(i));
            price && ReadsFromData(*price))
            return true;
    }
    bool any = false;
    // Among the used variables, only price calculations and macro scripts read numbers. The
    // visitor cannot stop the walk, so once a match is found, any simply stays true.
    ForEachUsedVariable([&any](CVariable& variable) {
        const int type = variable.GetTypeCode();
        any = any || type == VARIABLE_PRICE_CALC || type == VARIABLE_MACRO;
    });
    return any;
}

QStringList UnreadNumberLines()
{
    QStringList lines;
    CElementList& elements = TheElementList();
    for (int i = 0; i < elements.GetCount(); ++i) {
        const auto* price = dynamic_cast<const CPriceField*>(elements.GetAt(i));
        if (!price || !ReadsFromData(*price))
            continue;
        // A typed price that is none is refused as the sign prints.
        if (!price->NotAPrice().isEmpty()) {
            // A price from the keyboard gets no line. A price from any other source names its
            // value, shortened by ShownValue.
            if (price->m_dataSource != SOURCE_KEYBOARD)
                lines << QStringLiteral("\"%1\": \"%2\" is not a price.")
                             .arg(price->m_name, ShownValue(price->NotAPrice()));
        } else if (price->HasNoData()) {
            lines << QStringLiteral("\"%1\": the price is empty.").arg(price->m_name);
        }
    }
    ForEachUsedVariable([&lines](CVariable& variable) {
        // The variable's own m_name is preferred, and GetName is used only when m_name is empty.
        const QString name = variable.m_name.isEmpty() ? variable.GetName() : variable.m_name;
        for (const CUnreadNumber& unread : variable.UnreadNumbers()) {
            const QString what = unread.price ? QStringLiteral("price") : QStringLiteral("number");
            const QString from =
                unread.from.isEmpty() ? QString() : QStringLiteral(" from \"%1\"").arg(unread.from);
            // A value of spaces alone counts as empty, giving "\"Total\": the price from \"Cost\"
            // is empty."; otherwise "\"Total\": \"abc\" from \"Cost\" is not a price.". With an
            // empty from, the " from" part drops out.
            if (unread.value.trimmed().isEmpty())
                lines << QStringLiteral("\"%1\": the %2%3 is empty.").arg(name, what, from);
            else
                lines << QStringLiteral("\"%1\": \"%2\"%3 is not a %4.")
                             .arg(name, ShownValue(unread.value), from, what);
        }
    });
    return lines;
}

QString UnreadNumbersHeading(int count, int records)
{
    // With records above 0 the wording is per record, for example "2 of the 10 records"; with 0 or
    // less it speaks of the sign alone. Only the plural strings take count.
    if (records > 0)
        return count == 1
                   ? QStringLiteral("1 of the %1 records has a value the sign reads as a number "
                                    "that is no number, or a price left empty; its sign would "
                                    "print it blank or as 0:")
                         .arg(records)
                   : QStringLiteral("%1 of the %2 records have values the sign reads as numbers "
                                    "that are no numbers, or prices left empty; their signs "
                                    "would print them blank or as 0:")
                         .arg(count)
                         .arg(records);
    return count == 1 ? QStringLiteral("A value the sign reads as a number is no number, or a "
                                       "price is left empty; the sign would print it blank or "
                                       "as 0:")
                      : QStringLiteral("%1 values the sign reads as numbers are no numbers, or "
                                       "prices are left empty; the sign would print them blank "
                                       "or as 0:")
                            .arg(count);
}

bool CalculationReadsAsNumber(const CElement& element)
{
    CVariableList& variables = TheVariableList();
    for (int i = 0; i < variables.GetCount(); ++i) {
        CVariable* variable = variables.GetAt(i);
        // For a price calculation, an input counts when its kind is an element and its name
        // matches the element's name, ignoring case. The loop stops at the end of the shorter of
        // the two lists.
        if (auto* calculation = dynamic_cast<CPriceCalculation*>(variable)) {
            std::vector<int> kinds;
            QStringList names;
            calculation->GetDataSources(kinds, names);
            for (std::size_t k = 0; k < kinds.size() && qsizetype(k) < names.size(); ++k)
                if (kinds[k] == SOURCE_ELEMENT &&
                    names[qsizetype(k)].compare(element.m_name, Qt::CaseInsensitive) == 0)
                    return true;
        } else if (const auto* script = dynamic_cast<const CMacroScript*>(variable)) {
            // The script's four parallel lists may differ in length, so only the indexes that all
            // four have are checked.
            const std::size_t count =
                std::min({std::size_t(script->m_inputNames.size()), script->m_inputTypes.size(),
                          script->m_sourceKinds.size(), std::size_t(script->m_sourceNames.size())});
            // An input from the element counts when it is declared anything but a string, or when
            // it is a string that the script's engine reads as a number.
            for (std::size_t k = 0; k < count; ++k)
                if (script->m_sourceKinds[k] == SOURCE_ELEMENT &&
                    script->m_sourceNames[qsizetype(k)].compare(element.m_name,
                                                                Qt::CaseInsensitive) == 0 &&
                    (script->m_inputTypes[k] != SCRIPT_TYPE_STRING ||
                     script->Engine().ReadsAsNumber(script->m_inputNames[qsizetype(k)])))
                    return true;
        }
    }
    return false;
}

bool VariablePartIsNumber(const CVariable& variable, const QString& partName)
{
    // Only price calculations qualify, and only for parts whose name begins with "source"; any
    // other type or part name gives false.
    return variable.GetTypeCode() == VARIABLE_PRICE_CALC &&
           partName.startsWith(QLatin1String("source"));
}
