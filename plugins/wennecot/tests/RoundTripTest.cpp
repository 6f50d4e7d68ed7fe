// Round trips of the conversion plug-ins over the demo's own files: the
// conversion of last year's task into this year's and the import of the
// demo's plain DBF files. Every field a mapping carries from a source field
// arrives with the source's value, the mapping's translation dictionary
// applied (the conversion's rule for renamed units); each difference is
// printed with its table, unit, field and both values.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dbf/Database.h"
#include "dbf/DbaseFile.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "plugins/template/tests/DemoPluginFixture.h"
#include "plugins/wennecot/DbfImportConverter.h"

namespace {

using ZvTemplate::CDataConverter;
// The value of a source field for a unit: (table, unit, field) -> its text,
// nothing when the table, the unit's record or the field is missing.
using SourceValue = std::function<std::optional<std::string>(const std::string&, const std::string&, const std::string&)>;

bool IsFieldName(const std::string& text)
{
    if (text.empty() || !(text[0] >= 'A' && text[0] <= 'Z'))
        return false;
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

std::optional<std::string> KeyedValue(const std::string& folder, const std::string& table, const std::string& unit,
                                      const std::string& field, char* type = nullptr)
{
    MnDatabase db;
    if (!db.Open(folder.c_str(), table.c_str()))
        return std::nullopt;
    std::optional<std::string> value;
    const int rec = db.FindRec(unit.c_str());
    const int at = db.GetFieldOrderFromName(field);
    DBASE_FIELD info = MakeEmptyField();
    if (rec > 0 && db.Move(rec) && at >= 0 && db.GetFieldInfo(at, info)) {
        if (type)
            *type = info.type;
        double number = 0;
        std::string text;
        if (db.GetFieldValue(at, number))
            value = Format("%f", number);
        else if (db.GetFieldValue(at, text))
            value = text;
    }
    (void)db.Close();
    return value;
}

// Every difference between what the loaded mapping carries from a source
// field and what the target holds, one line each.
std::string Differences(const CDataConverter& converter, const SourceValue& source, const std::string& targetPeriod,
                        const std::vector<std::string>& units, int& compared)
{
    compared = 0;
    std::string lines;
    const std::string database = targetPeriod.substr(0, targetPeriod.find_last_of('/'));
    for (const auto& table : converter.GetTableMappings()) {
        const bool cover = table->m_targetTable == converter.GetTargetCoverTable();
        for (const auto& field : table->m_fields) {
            if (!IsFieldName(field->m_expression))
                continue;
            for (const std::string& unit : units) {
                std::optional<std::string> from = source(table->m_sourceTable, unit, field->m_expression);
                if (!from)
                    continue;
                char type = 0;
                const std::optional<std::string> to = KeyedValue(cover ? database : targetPeriod, table->m_targetTable,
                                                                 unit, field->m_targetField, &type);
                std::string expected = *from;
                const auto& dicts = converter.GetTranslateDicts();
                if (auto dict = dicts.find(field->m_translateDict); dict != dicts.end())
                    if (auto hit = dict->second.find(expected); hit != dict->second.end())
                        expected = hit->second;
                ++compared;
                const bool number = type == 'B' || type == 'N' || type == 'F';
                const bool same = to && (number ? std::atof(expected.c_str()) == std::atof(to->c_str()) : expected == *to);
                if (!same)
                    lines += Format("%s unit %s field %s<-%s: source \"%s\" target \"%s\"\n", table->m_targetTable.c_str(),
                                    unit.c_str(), field->m_targetField.c_str(), field->m_expression.c_str(),
                                    expected.c_str(), to ? to->c_str() : "(none)");
            }
        }
    }
    return lines;
}

class PluginRoundTrip : public TemplateTest::DemoPluginFixture {
protected:
    RecordingMessageSink sink;
    const std::vector<std::string> units{"100009", "110000", "120000", "130000"};
};

// Last year's task into this year's: the mapping carries the closing
// figures into the opening ones and the cover's names (三分公司 renamed
// 第三分公司 by the dictionary).
TEST_F(PluginRoundTrip, TheConversionCarriesEveryMappedFigure)
{
    CDataConverter converter;
    ASSERT_EQ(converter.LoadSettings(task + "/", "demo", "上年期末数转入"), 0);
    for (const std::string& unit : units)
        converter.InsertUnitKey(unit);
    ASSERT_EQ(converter.Run(sourcePeriod, targetPeriod, false), 0);
    EXPECT_EQ(converter.GetFailedCount(), 0);
    EXPECT_GT(converter.GetTotalCount(), 0);
    const std::string sourceDatabase = sourcePeriod.substr(0, sourcePeriod.find_last_of('/'));
    const SourceValue source = [&](const std::string& table, const std::string& unit, const std::string& field) {
        const bool cover = table == converter.GetSourceCoverTable();
        return KeyedValue(cover ? sourceDatabase : sourcePeriod, table, unit, field);
    };
    int compared = 0;
    EXPECT_EQ(Differences(converter, source, targetPeriod, units, compared), "");
    EXPECT_GE(compared, 20);  // the cover's two names and four figures of T01, for most units
    EXPECT_TRUE(sink.Texts().empty());
}

// The demo's plain DBF files of income figures into the income statement.
TEST_F(PluginRoundTrip, TheDbfImportCarriesEveryMappedFigure)
{
    Wennecot::CDataConverter converter;
    ASSERT_EQ(converter.LoadSettings(task + "/", "demo", "导入利润表DBF"), 0);
    for (const std::string& unit : units)
        converter.InsertUnitKey(unit);
    ASSERT_EQ(converter.Run(imports, targetPeriod, false), 0);
    EXPECT_EQ(converter.GetFailedCount(), 0);
    EXPECT_GT(converter.GetTotalCount(), 0);
    const std::string key = converter.GetMainCodeMapping().m_targetField == "P_MAINCODE" ? "DWDM" : "";
    const SourceValue source = [&](const std::string& table, const std::string& unit, const std::string& field) {
        std::optional<std::string> value;
        DfDbaseFile file;
        if (file.OpenDBF(ZvTemplate::FindInFolder(imports, table + ".dbf")) != 1)
            return value;
        const int keyAt = file.GetFieldOrder(key);
        const int at = file.GetFieldOrder(field);
        for (bool live = file.MoveFirst() == 1; live && !file.IsEOF() && keyAt >= 0 && at >= 0;
             live = file.MoveNext() == 1) {
            std::string code, text;
            file.GetFieldValue(keyAt, code);
            if (code == unit && file.GetFieldValue(at, text)) {
                value = text;
                break;
            }
        }
        file.CloseDBF();
        return value;
    };
    int compared = 0;
    EXPECT_EQ(Differences(converter, source, targetPeriod, units, compared), "");
    EXPECT_EQ(compared, 3);  // LR.dbf holds the three figures of 110000
    EXPECT_TRUE(sink.Texts().empty());
}

}  // namespace
