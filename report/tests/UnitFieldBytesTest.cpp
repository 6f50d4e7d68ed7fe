#include "report/unit/UnitFieldBytes.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbf/DbfFieldArray.h"
#include "dbf/MemoryStorage.h"
#include "platform/text/Format.h"
#include "report/unit/DBFUnitSum.h"

namespace {

// A field's stored bytes tell an ASCII text exactly as its text does: blanks
// and tabs after it go, blanks before it stay, and bytes that are no ASCII
// (a character, a byte that is no GBK) never read as ASCII.
TEST(UnitFieldBytes, TellAnAsciiTextAsTheFieldsTextDoes)
{
    DfMemoryStorage storage;
    MnDatabase db{storage};
    std::vector<DBASE_FIELD> fields{CDbfFieldArray::MakeField("P_DATE", 'C', 8, 0),
                                    CDbfFieldArray::MakeField("P_MAINCODE", 'C', 6, 0),
                                    CDbfFieldArray::MakeField("BBLX", 'C', 4, 0),
                                    CDbfFieldArray::MakeField("AMT", 'B', 8, 0)};
    ASSERT_TRUE(db.Create("db", "T", fields.data(), static_cast<long>(fields.size()), {"P_MAINCODE"}, 1));
    // "\xED\xB2\x81" is the raw byte 0x81, stored as it is.
    const std::vector<std::string> stored{"1",  "1 ", " 1", "1\t", "\t1", "01", "",
                                          "7",  "一", "\xED\xB2\x81" "1", "1\xED\xB2\x81"};
    for (std::size_t i = 0; i < stored.size(); ++i) {
        ASSERT_TRUE(db.AddRecord("20240131", Format("U%05zu", i)));
        db.SetKeyFields(Format("U%05zu", i));
        db.SetFieldValue(2, stored[i].c_str());
        db.SetFieldValue(3, 1.0);
        ASSERT_TRUE(db.Update());
    }
    const UnitFieldBytes type(db, 2);
    ASSERT_TRUE(type.FromBytes());
    EXPECT_FALSE(UnitFieldBytes(db, 3).FromBytes());  // a number
    EXPECT_FALSE(UnitFieldBytes(db, 9).FromBytes());  // no field
    int records = 0;
    for (bool on = db.MoveFirst(); on && !db.IsEOF(); on = db.MoveNext(), ++records) {
        std::string text;
        ASSERT_TRUE(db.GetFieldValue(2, text));
        for (const std::string probe : {"1", " 1", "01", "", "7", "\t1"})
            EXPECT_EQ(type.Of(db) == probe, text == probe) << stored[records] << " against " << probe;
        // The complete sum's test of a summable type, as GetAllSummableUnits makes it.
        const std::string_view bytes = type.Of(db);
        EXPECT_EQ(bytes.size() == 1 && bytes[0] >= '0' && bytes[0] <= '4', CDBFUnitSum::IsSummableReportType(text) == 1)
            << stored[records];
    }
    EXPECT_EQ(records, static_cast<int>(stored.size()));
    EXPECT_TRUE(UnitFieldBytes::IsAscii("0\t7 "));
    EXPECT_FALSE(UnitFieldBytes::IsAscii("七"));
}

}  // namespace
