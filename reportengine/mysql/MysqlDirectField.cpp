#include "reportengine/mysql/MysqlDirectField.h"

#include <cstdint>
#include <cstring>

#include "reportengine/JsReportEngine.h"
#include "reportengine/mysql/MysqlColumnValue.h"
#include "reportengine/mysql/MysqlNumberText.h"
#include "reportengine/mysql/MysqlStoredResult.h"
#include "reportengine/mysql/MysqlppReportDatasource.h"

namespace {

bool MysqlAsciiNameChar(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// The length of the CJK ideograph (U+3400-U+4DBF, U+4E00-U+9FFF: letters
// of every script name) the UTF-8 text starts with, or 0.
std::size_t MysqlIdeographLength(std::string_view text)
{
    if (text.size() < 3)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    if ((p[0] & 0xF0) != 0xE0 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80)
        return 0;
    const unsigned code = ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    return (code >= 0x3400 && code <= 0x4DBF) || (code >= 0x4E00 && code <= 0x9FFF) ? 3 : 0;
}

// A lead byte E1-EC or EE-EF: three bytes, the two after it any
// continuation bytes.
bool MysqlCommonLead(unsigned char c) { return ((c >= 0xE1 && c <= 0xEC) || c >= 0xEE) && c <= 0xEF; }

bool MysqlScriptSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string_view MysqlScriptName(std::string_view script)
{
    std::size_t end = 0;
    while (end < script.size()) {
        if (MysqlAsciiNameChar(static_cast<unsigned char>(script[end]))) {
            ++end;
        } else if (const std::size_t length = MysqlIdeographLength(script.substr(end))) {
            end += length;
        } else {
            break;
        }
    }
    const std::string_view name = script.substr(0, end);
    if (name.empty() || (name[0] >= '0' && name[0] <= '9') || name == "this" || name == "null" || name == "true" ||
        name == "false")
        return {};
    std::size_t rest = end;
    while (rest < script.size() && MysqlScriptSpace(script[rest]))
        ++rest;
    if (rest < script.size() && script[rest] == ';')
        ++rest;
    while (rest < script.size() && MysqlScriptSpace(script[rest]))
        ++rest;
    return rest == script.size() ? name : std::string_view();
}

bool MysqlEngineKeepsText(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p < end) {
        // Codes and numbers are ASCII: eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // Most characters of Chinese texts: a lead byte E1-EC or EE-EF,
        // whose two continuation bytes may be any. A run of them (a name)
        // is checked one after the other, without the word test between.
        if (MysqlCommonLead(c) && end - p >= 3) {
            do {
                if ((p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80)
                    return false;
                p += 3;
            } while (end - p >= 3 && MysqlCommonLead(*p));
            continue;
        }
        // Lead bytes C2-F4; the second byte's range rules out overlong
        // forms, surrogates and code points past U+10FFFF.
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;  // a continuation byte, C0, C1, F5-FF
        }
        if (static_cast<std::size_t>(end - p) < length || p[1] < low || p[1] > high)
            return false;
        for (std::size_t i = 2; i < length; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return false;
        p += length;
    }
    return true;
}

std::unique_ptr<MysqlDirectField> MysqlDirectField::Make(MysqlppReportDatasource& source, const std::string& script)
{
    const std::string_view name = MysqlScriptName(script);
    if (name.empty())
        return nullptr;
    const std::size_t column = source.FindColumnByName(name);
    if (column == MysqlppReportDatasource::kNoColumn)
        return nullptr;
    const MysqlValueKind kind = MysqlKindOf(source.GetColumnType(column));
    if (!MysqlIsNumberKind(kind) && kind != MysqlValueKind::Text && kind != MysqlValueKind::Other)
        return nullptr;
    return std::make_unique<MysqlDirectField>(source, column, kind);
}

MysqlDirectField::MysqlDirectField(MysqlppReportDatasource& source, std::size_t column, MysqlValueKind kind)
    : m_source(source), m_nColumn(column), m_kind(kind)
{
}

MysqlDirectField::~MysqlDirectField()
{
    if (m_source.m_pWatchedField == this)
        m_source.m_pWatchedField = nullptr;
}

bool MysqlDirectField::Read(std::string& text)
{
    std::string_view view;
    double number = 0;
    bool numbered = false;
    if (!ReadView(text, view, number, numbered))
        return false;
    // A view of the row's bytes is copied; one of the room is the text.
    if (view.data() != text.data())
        text.assign(view);
    return true;
}

bool MysqlDirectField::ReadView(std::string& room, std::string_view& text, double& number, bool& numbered)
{
    numbered = false;
    // A field still watched read no column in its script: it is settled now.
    m_source.EndWatch();
    if (m_state == State::Confirmed)
        return ReadValue(room, text, number, numbered);
    if (m_state == State::Unseen) {
        m_state = State::Watched;
        m_source.m_pWatchedField = this;
    }
    return false;
}

void MysqlDirectField::Settle(std::size_t column)
{
    if (m_state == State::Watched)
        m_state = column == m_nColumn ? State::Confirmed : State::Refused;
}

bool MysqlDirectField::ReadValue(std::string& room, std::string_view& text, double& number, bool& numbered) const
{
    std::string_view bytes;
    bool null = false;
    // The client library's rows are read in place, without a call per cell.
    const MysqlStoredResult* rows = m_source.GetCurrentStoredRows();
    if (!(rows ? rows->GetValue(m_nColumn, bytes, null) : m_source.GetValue(m_nColumn, bytes, null)))
        return false;
    if (MysqlIsNumberKind(m_kind)) {
        // A whole number's text is the integer atof reads back: its digits
        // where they lie.
        long whole = 0;
        if (!null && MysqlWholeNumberText(bytes, m_kind != MysqlValueKind::Unsigned, text, whole)) {
            number = static_cast<double>(whole);
            numbered = true;
            return true;
        }
        long double value = 0;
        if (!MysqlReadNumber(m_kind, bytes, null, value))
            return false;
        JsReportEngine::NumberText(static_cast<double>(value), room);
        text = room;
        return true;
    }
    if (null) {
        room.clear();
        text = room;
        return true;
    }
    if (!MysqlEngineKeepsText(bytes))
        return false;
    // The stored row's bytes stay until the source moves on: not copied.
    text = bytes;
    return true;
}
