// The option list: the value it delivers, typed or from a database, and its
// record with the link's block.
#include "OptionList.h"

#include "AppContext.h"
#include "EverydayVariablesSupport.h"
#include "MessageBox.h"
#include "Seams.h"
#include "VariableParts.h"

#include <gtest/gtest.h>

namespace {

// A stub database link whose columns map a field name to that column's values. GetFieldValue gives
// the first value, or an empty string for an unknown field, because QHash::value and
// QStringList::value return defaults. The record count and link kind are fixed at zero. The
// database test makes two of these, one for the list and one for the sign, so it can tell which
// one the list reads.
class CTableLink : public CDataLinkSeam
{
public:
    QHash<QString, QStringList> columns;
    int GetLinkKind() const override { return 0; }
    QString GetFieldValue(const QString& field) override { return columns.value(field).value(0); }
    int GetStoreRecordCount() override { return 0; }
    // Only the key's presence counts, so a column with no values still exists.
    bool TableHasColumn(const QString& name) override { return columns.contains(name); }
    QStringList GetColumnValues(const QString& field) override { return columns.value(field); }
};

// Each test gets a fresh context and message responder, and SetUp registers the variable sign
// parts before any list is made.
class OptionListTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterVariableSignParts(); }
    CAppContext context;
    CMessageResponder messages;
};

} // namespace

// With separate data, the value is the data entry at the picked option's index, so "Large" gives
// index 1, which is "L". A pick that matches no option exactly, including the lower-case "large"
// and the empty text, leaves the value that ResetValue gave, the first data value "S".
TEST_F(OptionListTest, TheValueIsThePickedTextOrItsData)
{
    struct Case
    {
        BOOL separate;
        const char* picked;
        const char* expected;
    };
    const Case cases[] = {
        {FALSE, "Small", "Small"}, {TRUE, "Small", "S"},
        {TRUE, "Large", "L"},      {TRUE, "large", "S"}, // no option matches: the value stays
        {TRUE, "", "S"},
    };
    for (const Case& c : cases) {
        COptionList list;
        list.m_options = {"Small", "Large"};
        // Without separate data the data values are the options themselves, so the picked text and
        // its data are the same string.
        list.m_dataValues = c.separate ? QStringList{"S", "L"} : list.m_options;
        list.m_separateData = c.separate;
        // Resetting first gives the unmatched picks a known starting value.
        list.ResetValue();
        list.SetSourceValue(QString::fromLatin1(c.picked), SOURCE_KEYBOARD, QString(), TRUE);
        EXPECT_EQ(list.GetValue(), QString::fromLatin1(c.expected)) << c.picked;
    }
    COptionList list;
    list.m_options = {"Small", "Large"};
    list.m_dataValues = {"S", "L"};
    list.m_separateData = TRUE;
    list.SetSourceValue("Large", SOURCE_KEYBOARD, QString(), TRUE);
    // OptionForValue maps the value back through the data values: "L" is at index 1, so the option
    // is "Large".
    EXPECT_EQ(list.OptionForValue(), "Large");
    EXPECT_EQ(list.FillOptionCombo(), (QStringList{"Small", "Large"}));
    std::vector<int> kinds;
    QStringList names;
    // A typed list reports one source, the keyboard.
    EXPECT_EQ(list.GetDataSources(kinds, names), 1);
    EXPECT_EQ(kinds, std::vector<int>{SOURCE_KEYBOARD});

    // An empty list gives an empty value.
    COptionList none;
    // A stale value is set so the check shows that ResetValue empties it when there is no option
    // to take.
    none.m_currentValue = "old";
    none.ResetValue();
    EXPECT_EQ(none.GetValue(), "");
}

// The list must open its own link through the s_openLink hook. The sign's link, set on the
// context, is an empty stub, so reading from it would yield no options.
TEST_F(OptionListTest, AListFromADatabaseTable)
{
    CTableLink link;
    link.columns["Size"] = {"Small", "Large"};
    link.columns["Code"] = {"S1", "L1"};
    // The list reads its own database, never the sign's.
    CTableLink sign;
    context.dataLink = &sign;
    // The hook is static and captures a local by reference, so it is cleared at the end; otherwise
    // a later test would call into a destroyed stub.
    COptionList::s_openLink = [&link](const COptionListLink& settings) -> CDataLinkSeam* {
        return settings.connected ? &link : nullptr;
    };
    COptionList list;
    list.m_link.connected = 1;
    list.m_selectionField = "Size";
    list.m_dataField = "Code";
    list.m_separateData = TRUE;
    // The options come from the selection field's column, Size.
    EXPECT_EQ(list.FillOptionCombo(), (QStringList{"Small", "Large"}));
    list.ResetValue();
    // ResetValue takes the data field's value in the first row, "S1".
    EXPECT_EQ(list.GetValue(), "S1");
    // A database pick of "Large" finds its row in Size and takes that row's Code, "L1".
    list.SetSourceValue("Large", SOURCE_DATABASE, "Code", TRUE);
    EXPECT_EQ(list.GetValue(), "L1");
    EXPECT_EQ(list.OptionForValue(), "Large");
    std::vector<int> kinds;
    QStringList names;
    list.GetDataSources(kinds, names);
    // The source is reported under the data field's name, Code, not the selection field's name.
    EXPECT_EQ(kinds, std::vector<int>{SOURCE_DATABASE});
    EXPECT_EQ(names, QStringList{"Code"});
    COptionList::s_openLink = nullptr;
    context.dataLink = nullptr;
}

TEST_F(OptionListTest, RecordWithTheLinksBlockAndOlderSigns)
{
    COptionList typed;
    typed.m_name = "Size";
    typed.m_options = {"Small", "Large"};
    typed.m_dataValues = {"S", "L"};
    typed.m_separateData = TRUE;
    // The expected record in order: name, an empty string, an integer, the counted options, the
    // separate-data flag, the counted data values, then the link block and two trailing strings.
    const QByteArray expected = CRecordBytes()
                                    .Str("Size")
                                    .Str("")
                                    .Int(0)
                                    .Count(2)
                                    .Str("Small")
                                    .Str("Large")
                                    .Int(1)
                                    .Count(2)
                                    .Str("S")
                                    .Str("L")
                                    .Int(0) // not connected: the block ends
                                    .Str("")
                                    .Str("")
                                    .Bytes();
    // The bytes are compared as hex so that a failure prints readable differing bytes.
    EXPECT_EQ(Stored(typed).toHex(), expected.toHex());
    COptionList loaded;
    Load(loaded, expected);
    // Storing a loaded record again must give the same bytes back.
    EXPECT_EQ(Stored(loaded), expected);

    // A linked list keeps its link's whole block, a text source's columns
    // too.
    COptionList linked;
    linked.m_name = "Size";
    linked.m_link.connected = 1;
    linked.m_link.databaseType = COptionListLink::kTextType;
    linked.m_link.dataSource = "/data/sizes.csv";
    linked.m_link.tableName = "sizes#csv";
    linked.m_link.keyField = "Id";
    linked.m_link.textDelimiter = ';';
    // The text source's columns are given as name and type pairs, as the export's field2 line with
    // name Size and type Char shows.
    linked.m_link.textFields = {"Id", "Integer", "Size", "Char"};
    linked.m_link.delimiters[0] = '[';
    linked.m_selectionField = "Size";
    linked.m_dataField = "Size";
    const QByteArray linkedBytes = Stored(linked);
    COptionList again;
    Load(again, linkedBytes);
    // The whole link block survives the round trip, compared with the link's own operator==.
    EXPECT_TRUE(again.m_link == linked.m_link);
    EXPECT_EQ(again.m_selectionField, "Size");
    EXPECT_EQ(Stored(again), linkedBytes);
    // Its text export carries the link's block and the two fields.
    const QString exported = Exported(linked);
    EXPECT_TRUE(exported.contains("  <table=\"sizes#csv\"/>\r\n")) << exported.toStdString();
    EXPECT_TRUE(exported.contains("    <field2 name=\"Size\" type=\"Char\"/>\r\n"));
    EXPECT_TRUE(exported.contains("    <name-delimiter1=\"[\"/>\r\n"));
    EXPECT_TRUE(exported.contains("</database>\r\n\r\n    <option=\"Size\" data=\"Size\"/>\r\n"));
    // A column count beyond the file is refused, not allocated.
    QByteArray cut = linkedBytes;
    // indexOf returns -1 when the byte pattern is absent, so the ASSERT stops the test before it
    // writes outside the array.
    const qsizetype count = cut.indexOf(QByteArray::fromHex("02000000024964"));
    ASSERT_GT(count, 0);
    cut[count + 3] = char(0x7F);
    COptionList refused;
    // The enlarged column count must end the load with CArchiveException.
    EXPECT_THROW(Load(refused, cut), CArchiveException);

    // Before version 250 the record ends after the data values.
    App().fileVersion = 249;
    COptionList old;
    Load(old, expected.left(expected.size() - 3));
    EXPECT_EQ(old.m_options, (QStringList{"Small", "Large"}));
    // A record that ends early leaves the list unlinked and without a selection field.
    EXPECT_FALSE(old.IsLinked());
    EXPECT_TRUE(old.m_selectionField.isEmpty());
    App().fileVersion = 514;

    // An unlinked list exports no database block, only each option with its data value.
    EXPECT_EQ(Exported(typed), "  <option-list>\r\n\r\n"
                               "    <name=\"Size\"/>\r\n"
                               "    <data-entry-index=\"0\"/>\r\n"
                               "    <prompt=\"\"/>\r\n"
                               "    <option=\"Small\" data=\"S\"/>\r\n"
                               "    <option=\"Large\" data=\"L\"/>\r\n"
                               "\r\n  </option-list>\r\n\r\n");
}
