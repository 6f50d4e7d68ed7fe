// Round trips of the conversion plug-ins over the demo's own files: the
// conversion of last year's task into this year's and the import of the
// demo's plain DBF files. Every field a mapping carries from a source field
// arrives with the source's value, the mapping's translation dictionary
// applied (the conversion's rule for renamed units); each difference is
// printed with its table, unit, field and both values.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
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

// The value an expression mapping should give a unit, worked out by the
// test from the source's fields: expression -> its value for the unit,
// nothing when a field it reads is missing.
using ExpressionValues = std::map<std::string, std::function<std::optional<std::string>(const std::string& unit)>>;

// Every difference between what the loaded mapping carries from its source
// and what the target holds, one line each: a source value that is missing,
// and an expression without a worked-out value, are differences too.
std::string Differences(const CDataConverter& converter, const SourceValue& source, const std::string& targetPeriod,
                        const std::vector<std::string>& units, int& compared, const ExpressionValues& expressions = {})
{
    compared = 0;
    std::string lines;
    const std::string database = targetPeriod.substr(0, targetPeriod.find_last_of('/'));
    for (const auto& table : converter.GetTableMappings()) {
        const bool cover = table->m_targetTable == converter.GetTargetCoverTable();
        for (const auto& field : table->m_fields) {
            const bool plain = IsFieldName(field->m_expression);
            const auto computed = expressions.find(field->m_expression);
            for (const std::string& unit : units) {
                const std::string where = Format("%s unit %s field %s<-%s", table->m_targetTable.c_str(), unit.c_str(),
                                                 field->m_targetField.c_str(), field->m_expression.c_str());
                if (!plain && computed == expressions.end()) {
                    lines += where + ": no expected value for the expression\n";
                    continue;
                }
                const std::optional<std::string> from =
                    plain ? source(table->m_sourceTable, unit, field->m_expression) : computed->second(unit);
                if (!from) {
                    lines += where + ": the source has no value\n";
                    continue;
                }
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
                    lines += Format("%s: source \"%s\" target \"%s\"\n", where.c_str(), expected.c_str(),
                                    to ? to->c_str() : "(none)");
            }
        }
    }
    return lines;
}

class PluginRoundTrip : public TemplateTest::DemoPluginFixture {
protected:
    RecordingMessageSink sink;
    const std::vector<std::string> units{"100009", "110000", "120000", "130000"};

    // 上年期末数转入 of every unit, as its mapping file stands.
    void Convert(CDataConverter& converter)
    {
        ASSERT_EQ(converter.LoadSettings(task + "/", "demo", "上年期末数转入"), 0);
        for (const std::string& unit : units)
            converter.InsertUnitKey(unit);
        ASSERT_EQ(converter.Run(sourcePeriod, targetPeriod, false), 0);
        EXPECT_EQ(converter.GetFailedCount(), 0);
        EXPECT_GT(converter.GetTotalCount(), 0);
    }
};

// Last year's task into this year's: the mapping carries the closing
// figures into the opening ones and the cover's names (三分公司 renamed
// 第三分公司 by the dictionary).
TEST_F(PluginRoundTrip, TheConversionCarriesEveryMappedFigure)
{
    CDataConverter converter;
    ASSERT_NO_FATAL_FAILURE(Convert(converter));
    const std::string sourceDatabase = sourcePeriod.substr(0, sourcePeriod.find_last_of('/'));
    const SourceValue source = [&](const std::string& table, const std::string& unit, const std::string& field) {
        const bool cover = table == converter.GetSourceCoverTable();
        return KeyedValue(cover ? sourceDatabase : sourcePeriod, table, unit, field);
    };
    int compared = 0;
    EXPECT_EQ(Differences(converter, source, targetPeriod, units, compared), "");
    EXPECT_EQ(compared, 24);  // the cover's two texts and four figures of T01, for each unit
    EXPECT_TRUE(sink.Texts().empty());
}

// A mapping of expressions over last year's figures: each target field
// holds the expression's value as worked out from the source's fields.
TEST_F(PluginRoundTrip, TheConversionCarriesEveryExpressionsValue)
{
    ReplaceMapping("demozh", {
                                 {"SYS_FMID", "FM", "FM", "", "", ""},
                                 {"SYS_MAINCODE", "P_MAINCODE", "P_MAINCODE", "", "", ""},
                                 {"SYS_TABLE_BEGIN", "T01", "T01", "", "", ""},
                                 {"SYS_FIELD_BEGIN", "", "", "", "", ""},
                                 {"", "A1", "B1+B2", "", "", ""},
                                 {"", "A2", "B4*2-B3", "", "", ""},
                                 {"", "A3", "(B1-B2)/4", "", "", ""},
                                 {"", "A4", "B4", "", "", ""},
                                 {"SYS_FIELD_END", "", "", "", "", ""},
                                 {"SYS_TABLE_END", "", "", "", "", ""},
                             });
    CDataConverter converter;
    ASSERT_NO_FATAL_FAILURE(Convert(converter));
    const auto figure = [&](const std::string& unit, const char* field) {
        const std::optional<std::string> text = KeyedValue(sourcePeriod, "T01", unit, field);
        return text ? std::optional<double>(std::atof(text->c_str())) : std::nullopt;
    };
    const auto of = [&](std::function<double(double, double, double, double)> value) {
        return [&figure, value](const std::string& unit) -> std::optional<std::string> {
            const auto b1 = figure(unit, "B1"), b2 = figure(unit, "B2"), b3 = figure(unit, "B3"), b4 = figure(unit, "B4");
            if (!b1 || !b2 || !b3 || !b4)
                return std::nullopt;
            return Format("%f", value(*b1, *b2, *b3, *b4));
        };
    };
    const ExpressionValues expressions{
        {"B1+B2", of([](double b1, double b2, double, double) { return b1 + b2; })},
        {"B4*2-B3", of([](double, double, double b3, double b4) { return b4 * 2 - b3; })},
        {"(B1-B2)/4", of([](double b1, double b2, double, double) { return (b1 - b2) / 4; })},
    };
    const SourceValue source = [&](const std::string& table, const std::string& unit, const std::string& field) {
        return KeyedValue(sourcePeriod, table, unit, field);
    };
    int compared = 0;
    EXPECT_EQ(Differences(converter, source, targetPeriod, units, compared, expressions), "");
    EXPECT_EQ(compared, 16);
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
    // LR.dbf holds the three figures of 110000 alone.
    int compared = 0;
    EXPECT_EQ(Differences(converter, source, targetPeriod, {"110000"}, compared), "");
    EXPECT_EQ(compared, 3);
    EXPECT_TRUE(sink.Texts().empty());
}

}  // namespace
