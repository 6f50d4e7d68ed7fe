#pragma once

// A cell of a fill over a MysqlppReportDatasource whose script is nothing but
// a column's name ("amount", as the fill lower-cases it), read without the
// script engine: a fill of many rows otherwise runs one script per cell and
// row, which costs more than the rest of the fill. Read gives the text
// JsReportEngine::EvalScript makes of what the row object gives the script:
// a number through NumberText (NULL is 0), a text as it is (NULL is "").
//
// Whether the name reads that column in the fill's engine is seen from the
// script itself: the field's first Read declines, so the fill runs the
// script, and the row object tells the source of every column a script
// reads. The field reads from then on when the first column read after its
// Read, before the fill asks the source for anything else, is its own;
// otherwise never. So a name that the fill's engine binds to anything but
// a row object of this source (an engine without one, a global of the
// scripts' own) keeps its script, as does a name that is no column.
//
// A value it cannot tell as the script would is left to the script for
// that row: a number text that only mysqlpp's conversion decides, a text
// the engine would not give back byte for byte (not UTF-8), a value
// missing from the row. Date and time columns are always left to the
// script: their Date object, which other scripts may hold, is set by the
// read.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "reportengine/ReportDataSource.h"
#include "reportengine/mysql/VelquardExport.h"

class MysqlppReportDatasource;
enum class MysqlValueKind : unsigned char;

class MysqlDirectField final : public ReportDirectField {
public:
    // The field of the script over the source's columns, or null.
    static std::unique_ptr<MysqlDirectField> Make(MysqlppReportDatasource& source, const std::string& script);

    MysqlDirectField(MysqlppReportDatasource& source, std::size_t column, MysqlValueKind kind);
    ~MysqlDirectField() override;
    MysqlDirectField(const MysqlDirectField&) = delete;
    MysqlDirectField& operator=(const MysqlDirectField&) = delete;

    bool Read(std::string& text) override;
    // A text or a whole number views the stored row's bytes.
    bool ReadView(std::string& room, std::string_view& text, double& number, bool& numbered) override;

    // The first column a script read after the field's first Read, or
    // none (MysqlppReportDatasource::kNoColumn) when the fill went on
    // without one.
    void Settle(std::size_t column);

private:
    bool ReadValue(std::string& room, std::string_view& text, double& number, bool& numbered) const;

    enum class State : unsigned char { Unseen, Watched, Confirmed, Refused };
    MysqlppReportDatasource& m_source;
    std::size_t m_nColumn;
    MysqlValueKind m_kind;
    State m_state = State::Unseen;
};

// The name a script consists of: an identifier of ASCII letters, digits,
// "_" and "$" or CJK ideographs, followed by nothing but spaces, line ends
// and one ";". Empty for any other script, and for the literals that look
// like names ("this", "null", "true", "false").
std::string_view MysqlScriptName(std::string_view script);

// Whether the engine gives the text back byte for byte as a string value:
// well-formed UTF-8 (no overlong form, surrogate or code point past
// U+10FFFF).
VELQUARD_API bool MysqlEngineKeepsText(std::string_view text);
