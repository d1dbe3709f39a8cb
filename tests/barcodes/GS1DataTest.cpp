// The GS1 data variable: element strings, the line people read and the
// generated script from its entries, script names, values from elements,
// its record, and GS1 symbols that take their data from it.

#include "BarcodeTestSupport.h"

#include "Archive.h"
#include "Code128.h"
#include "DataMatrix.h"
#include "ElementList.h"
#include "ScriptStore.h"
#include "UccEanData.h"
#include "VariableList.h"

using namespace barcode_test;

namespace {

// Sets both the stored and current value to the same text, so the entry prints its value with or
// without a run; decimals becomes the fourth digit of the identifier, so 310 with 3 prints as
// "3103".
CUccSubString Fixed(int ai, const QString& value, bool check = false, int decimals = 0)
{
    CUccSubString e;
    e.m_ai = ai;
    e.m_value = e.m_currentValue = value;
    e.m_appendCheckDigit = check ? TRUE : FALSE;
    e.m_decimals = decimals;
    return e;
}

// The entry takes its value from the named element; sample is the value shown outside a run and
// brought back after it, and prefix and suffix wrap the element's text, as "L-" before Batch$ in
// the script below.
CUccSubString FromElement(int ai, const QString& element, const QString& sample,
                          const QString& prefix = QString(), const QString& suffix = QString())
{
    CUccSubString e;
    e.m_ai = ai;
    e.m_sourceKind = CUccSubString::kElement;
    e.m_sourceName = element;
    e.m_value = e.m_currentValue = sample;
    e.m_prefix = prefix;
    e.m_suffix = suffix;
    return e;
}

// The variable's script run as at print time.
QString RunScript(CUccEanData& data)
{
    // Resetting first makes GetValue come from the stored script rather than a value set earlier.
    data.ResetValue();
    return data.GetValue();
}

class GS1DataFixture : public BarcodeFixture
{
protected:
    CUccEanData* NewData(const QString& name)
    {
        // Made through the global list, so symbols can find the variable by name with
        // SetDataSource(SOURCE_GS1, name); the cast gives null for another type.
        return dynamic_cast<CUccEanData*>(TheVariableList().CreateVariable(VARIABLE_GS1, name));
    }
};

} // namespace

TEST_F(GS1DataFixture, EntriesMakeTheElementStringTheLineAndTheScript)
{
    struct Case
    {
        const char* what;
        std::vector<CUccSubString> entries;
        const char* data;
        const char* readable;
    };
    // "%1" marks a function 1 separator. For example, 01 is fixed so 10 follows it directly, 10 is
    // variable so "%1" comes before 21, and the last field takes none; 402 is fixed yet separated,
    // and its 16 digits gain check digit 0; a literal "%" is doubled so it is never read as "%1".
    const std::vector<Case> cases = {
        {"no entries", {}, "", ""},
        {"separator after a variable field only",
         {Fixed(1, "09501101530003"), Fixed(10, "ABC123"), Fixed(21, "77")},
         "0109501101530003" "10ABC123%12177", "(01)09501101530003(10)ABC123(21)77"},
        {"a fixed field that still wants its separator",
         {Fixed(402, "1234567890123456", true), Fixed(10, "X")},
         "40212345678901234560%110X", "(402)12345678901234560(10)X"},
        {"decimal-point digit", {Fixed(310, "001250", false, 3)}, "3103001250",
         "(3103)001250"},
        {"check digits", {Fixed(1, "0950110153000", true)}, "0109501101530003",
         "(01)09501101530003"},
        {"the document key keeps its digit before the serial",
         {Fixed(253, "123456789012SER", true)}, "2531234567890128SER",
         "(253)1234567890128SER"},
        {"percent signs stay percent signs", {Fixed(10, "5%")}, "105%%", "(10)5%"},
        {"quotes cannot end the script's text", {Fixed(10, "a\" + CHR$(65) + \"b\\")},
         "10a\" + CHR$(65) + \"b\\", "(10)a\" + CHR$(65) + \"b\\"},
    };
    // Each case gets its own variable, named by its description, so scripts of earlier cases do
    // not mix in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CUccEanData* data = NewData(QString::fromLatin1(c.what));
        ASSERT_NE(data, nullptr);
        for (const CUccSubString& e : c.entries)
            data->m_entries.Add(e);
        EXPECT_EQ(data->GetBarcodeData(), QString::fromLatin1(c.data));
        EXPECT_EQ(data->GetHumanReadable(), QString::fromLatin1(c.readable));
        // With no entries the script would be the bare "return ", so Build refuses and no script
        // name is taken.
        if (c.entries.empty()) {
            // "return " alone is no script: nothing is stored.
            EXPECT_FALSE(data->Build());
            EXPECT_TRUE(data->m_scriptName.isEmpty());
            continue;
        }
        // Running the stored script must reproduce the element string, which also shows that
        // quotes and backslashes in a value stay text inside the script.
        ASSERT_TRUE(data->Build()) << data->BuildScript().toStdString();
        // The script gives the same element string at print time.
        EXPECT_EQ(RunScript(*data), QString::fromLatin1(c.data)) << data->BuildScript().toStdString();
    }
    // A variable made outside the list, with no entries, still gives the bare script text.
    CUccEanData empty;
    EXPECT_EQ(empty.BuildScript(), QStringLiteral("return "));
}

TEST_F(GS1DataFixture, ValuesComeFromElementsAndGoBackAfterTheRun)
{
    // The elements the entries name, typed at data entry.
    for (const char* name : {"Batch", "Serial"}) {
        // Keyboard-typed elements named Batch and Serial, the names the entries point to.
        auto* element = new CCode128Auto;
        element->m_name = QString::fromLatin1(name);
        element->m_dataSource = SOURCE_KEYBOARD;
        TheElementList().AddTail(element);
    }
    CUccEanData* data = NewData(QStringLiteral("Label"));
    data->m_entries.Add(Fixed(1, "09501101530003"));
    data->m_entries.Add(FromElement(10, QStringLiteral("Batch"), QStringLiteral("B0"),
                                    QStringLiteral("L-")));
    data->m_entries.Add(FromElement(21, QStringLiteral("Serial"), QStringLiteral("0")));
    ASSERT_TRUE(data->Build());
    // Fixed parts become quoted literals and element values become Batch$ and Serial$; "%1"
    // follows the variable field 10 but not the last field 21.
    EXPECT_EQ(data->BuildScript(),
              QStringLiteral("return \"01\" + \"09501101530003\" + \"10\" + \"L-\" + Batch$ + "
                             "\"%1\" + \"21\" + Serial$"));
    data->SetSourceValue(QStringLiteral("B7"), SOURCE_ELEMENT, QStringLiteral("Batch"), FALSE);
    data->SetSourceValue(QStringLiteral("42"), SOURCE_ELEMENT, QStringLiteral("Serial"), FALSE);
    // With Batch "B7" and Serial "42" the value is 01, the GTIN, 10, "L-B7", the separator, then
    // 21 and "42".
    EXPECT_EQ(data->GetValue(), QStringLiteral("0109501101530003" "10L-B7%12142"));
    EXPECT_EQ(data->GetHumanReadable(), QStringLiteral("(01)09501101530003(10)L-B7(21)42"));
    // Ending the run puts back the samples "B0" and "0".
    data->EndPrintRun();
    EXPECT_EQ(data->GetHumanReadable(), QStringLiteral("(01)09501101530003(10)L-B0(21)0"));
}

TEST_F(GS1DataFixture, ScriptNamesAreTakenAndGivenBack)
{
    CUccEanData* first = NewData(QStringLiteral("A"));
    CUccEanData* second = NewData(QStringLiteral("B"));
    first->m_entries.Add(Fixed(10, "1"));
    second->m_entries.Add(Fixed(10, "2"));
    ASSERT_TRUE(first->Build());
    ASSERT_TRUE(second->Build());
    // Names are numbered in build order.
    EXPECT_EQ(first->m_scriptName, QStringLiteral("GS1_1"));
    EXPECT_EQ(second->m_scriptName, QStringLiteral("GS1_2"));
    // A working copy going away leaves the script where it is.
    {
        // Destroying a copy must not delete the script its original still uses.
        CUccEanData copy(*first);
    }
    EXPECT_TRUE(TheScriptStore().Contains(QStringLiteral("GS1_1")));
    // Removing the variable from the list deletes its script from the store.
    TheVariableList().RemoveVariable(first);
    EXPECT_FALSE(TheScriptStore().Contains(QStringLiteral("GS1_1")));
    CUccEanData* third = NewData(QStringLiteral("C"));
    third->m_entries.Add(Fixed(10, "3"));
    ASSERT_TRUE(third->Build());
    // The freed name GS1_1 is taken again, before GS1_3.
    EXPECT_EQ(third->m_scriptName, QStringLiteral("GS1_1"));
}

TEST_F(GS1DataFixture, TheRecordKeepsEveryEntryAndRefusesAnImpossibleCount)
{
    CUccEanData* data = NewData(QStringLiteral("Kept"));
    // Two decimals, so the identifier prints as 3102 and the decimals must survive the record.
    data->m_entries.Add(Fixed(310, "001250", false, 2));
    data->m_entries.Add(FromElement(10, QStringLiteral("Batch"), QStringLiteral("B1"),
                                    QStringLiteral("<"), QStringLiteral(">")));
    data->m_entries[1].m_prompt = QStringLiteral("Batch?");
    data->m_entries[1].m_appendCheckDigit = TRUE;
    ASSERT_TRUE(data->Build());
    QByteArray bytes;
    {
        // Each archive is scoped so the writing ends before the reading starts.
        CArchive out(&bytes, CArchive::store);
        data->Serialize(out);
    }
    CUccEanData read;
    {
        CArchive in(&bytes, CArchive::load);
        read.Serialize(in);
    }
    ASSERT_EQ(read.m_entries.GetSize(), 2);
    EXPECT_EQ(read.m_entries[0].m_ai, 310);
    EXPECT_EQ(read.m_entries[0].m_decimals, 2);
    EXPECT_EQ(read.m_entries[1].m_sourceKind, CUccSubString::kElement);
    EXPECT_EQ(read.m_entries[1].m_sourceName, QStringLiteral("Batch"));
    EXPECT_EQ(read.m_entries[1].m_prompt, QStringLiteral("Batch?"));
    EXPECT_EQ(read.m_entries[1].m_prefix, QStringLiteral("<"));
    EXPECT_EQ(read.m_entries[1].m_suffix, QStringLiteral(">"));
    EXPECT_EQ(read.m_entries[1].m_currentValue, QStringLiteral("B1"));
    EXPECT_TRUE(read.m_entries[1].m_appendCheckDigit);
    EXPECT_EQ(read.GetBarcodeData(), data->GetBarcodeData());
    // Without this, destroying the copy could take the shared script name away from the listed
    // variable.
    read.m_ownsScript = false; // the list's variable keeps the script

    // A count no file of this size can hold.
    QByteArray head;
    {
        CArchive out(&head, CArchive::store);
        CUccEanData plain;
        // Only the base part is written, followed by a count of 0x7fffffff entries that the
        // remaining bytes cannot hold, so loading must throw rather than try to read that many.
        plain.CMacroScript::Serialize(out);
        out << DWORD(0x7fffffff);
    }
    CArchive in(&head, CArchive::load);
    CUccEanData bad;
    EXPECT_THROW(bad.Serialize(in), CArchiveException);
}

TEST_F(GS1DataFixture, GS1SymbolsTakeTheirDataFromIt)
{
    CUccEanData* data = NewData(QStringLiteral("Pallet"));
    data->m_entries.Add(Fixed(1, "0950110153000", true));
    data->m_entries.Add(Fixed(10, "LOT-9"));
    ASSERT_TRUE(data->Build());
    CUccEan128 gs1;
    gs1.SetDataSource(SOURCE_GS1, QStringLiteral("Pallet"));
    // The symbol's data begins with a leading function 1, and the GTIN gains its computed check
    // digit 3.
    EXPECT_EQ(gs1.m_data, QStringLiteral("%10109501101530003" "10LOT-9"));
    EXPECT_EQ(gs1.m_humanReadable, QStringLiteral("(01)09501101530003(10)LOT-9"));
    const Decoded decoded = Decode(WithQuietZone(gs1.m_bitmap, 200), ZXing::BarcodeFormat::Code128);
    EXPECT_TRUE(decoded.valid);
    // The decoder drops function 1 characters, and LOT-9 is last, so no separator appears in the
    // text.
    EXPECT_EQ(decoded.text, "010950110153000310LOT-9");
    // Unknown data leaves the element as it was.
    CUccEan128 other;
    const QString before = other.m_data;
    // A variable name the list does not hold leaves the symbol's data untouched.
    other.SetDataSource(SOURCE_GS1, QStringLiteral("Nowhere"));
    EXPECT_EQ(other.m_data, before);
}

// An entry's field as it prints now is held against its identifier's rule:
// a value from an element, with the check digit worked out or given, and
// the symbols linked to the data say it with the line people read.
TEST_F(GS1DataFixture, AFieldThatBreaksItsRuleIsNamedAsItPrints)
{
    // Symbols are built at 600 dpi for this test; the override is cleared at the end so later
    // tests are unaffected.
    CBarcode::SetResolutionOverride(600);
    CUccEanData* data = NewData(QStringLiteral("Parcel"));
    CUccSubString sscc =
        FromElement(0, QStringLiteral("SSCC"), QStringLiteral("05901234000001002"));
    sscc.m_appendCheckDigit = TRUE;
    data->m_entries.Add(sscc);
    data->m_entries.Add(Fixed(10, QStringLiteral("LOT-9")));
    ASSERT_TRUE(data->Build());
    EXPECT_EQ(data->Fault(), QString());
    CUccEan128 gs1;
    gs1.SetDataSource(SOURCE_GS1, QStringLiteral("Parcel"));
    CGS1DMatrix matrix;
    matrix.SetDataSource(SOURCE_GS1, QStringLiteral("Parcel"));
    // Both the Code 128 and the Data Matrix symbol linked to the valid data must show a symbol and
    // report no fault.
    for (const CBarcode* symbol : std::initializer_list<const CBarcode*>{&gs1, &matrix}) {
        ASSERT_FALSE(symbol->IsShowingInvalid());
        EXPECT_TRUE(symbol->FaultOfData().reason.isEmpty());
    }

    // Sixteen digits and the check digit worked out make seventeen.
    data->SetSourceValue(QStringLiteral("0590123400000100"), SOURCE_ELEMENT, QStringLiteral("SSCC"),
                         TRUE);
    // The sixteen digits plus the computed check digit 1 give 17, one short of 18.
    const QString shortOne =
        QStringLiteral("(00) SSCC has 17 digits, and takes 18 numeric digits.");
    EXPECT_EQ(data->Fault(), shortOne);
    // Linking again picks up the new value; the symbol is still made, and only the fault is
    // reported.
    gs1.SetDataSource(SOURCE_GS1, QStringLiteral("Parcel"));
    ASSERT_FALSE(gs1.IsShowingInvalid());
    EXPECT_EQ(gs1.FaultOfData().reason, shortOne);
    // The fault's data is the readable line as printed, including the computed digit.
    EXPECT_EQ(gs1.FaultOfData().data, QStringLiteral("(00)05901234000001001(10)LOT-9"));

    // A value that brings its own check digit is held to it.
    data->m_entries[0].m_appendCheckDigit = FALSE;
    // With appending off, the eighteenth digit is checked: the value gives 9 where the first 17
    // digits give 3.
    data->SetSourceValue(QStringLiteral("059012340000010029"), SOURCE_ELEMENT,
                         QStringLiteral("SSCC"), TRUE);
    EXPECT_EQ(data->Fault(),
              QStringLiteral("(00) SSCC has the check digit 9, where its digits give 3."));
    // The same digits ending in 3 agree, so the fault clears.
    data->SetSourceValue(QStringLiteral("059012340000010023"), SOURCE_ELEMENT,
                         QStringLiteral("SSCC"), TRUE);
    EXPECT_EQ(data->Fault(), QString());
    CBarcode::SetResolutionOverride(0);
}
