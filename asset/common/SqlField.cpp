#include "asset/common/SqlField.h"

#include <cstring>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"

namespace COMMON {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool EqualsAsciiNoCase(std::string_view a, std::string_view b)
{
    return CField::Upper(a) == CField::Upper(b);
}

// The text with blanks trimmed and grouping commas dropped when it is a
// plain decimal number: a sign, an integer part whose commas split it into
// groups of three digits, at most one decimal point, at least one digit
// and an exponent of 1 to 3 digits. False for anything else.
bool PlainNumber(std::string_view text, std::string& out)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return false;
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    out.clear();
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        out += text[i++];
    // Integer part, with or without grouping commas.
    std::size_t digits = 0, group = 0;
    bool grouped = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            out += c;
            ++digits;
            ++group;
        } else if (c == ',') {
            // A comma follows a first group of 1 to 3 digits or a group of 3.
            if (group == 0 || group > 3 || (grouped && group != 3))
                return false;
            grouped = true;
            group = 0;
        } else {
            break;
        }
    }
    if (grouped && group != 3)
        return false;
    std::size_t fraction = 0;
    if (i < text.size() && text[i] == '.') {
        out += text[i++];
        for (; i < text.size() && IsDigit(text[i]); ++i, ++fraction)
            out += text[i];
    }
    if (digits + fraction == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        out += text[i++];
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            out += text[i++];
        std::size_t exponent = 0;
        for (; i < text.size() && IsDigit(text[i]); ++i, ++exponent)
            out += text[i];
        if (exponent == 0 || exponent > 3)
            return false;
    }
    return i == text.size();
}

}  // namespace

CField::CField(char separator) : m_cSeparator(separator) {}

CField::CField(const char* name, char separator) : m_cSeparator(separator)
{
    Parse(name);
}

CField::CField(const char* table, const char* column, char separator)
    : m_cSeparator(separator), m_table(Upper(table ? table : "")), m_column(Upper(column ? column : ""))
{
    m_name = m_table.empty() ? m_column : m_table + m_cSeparator + m_column;
}

void CField::Parse(const char* name)
{
    const std::string written = name ? name : "";
    m_name = Upper(written);
    const std::size_t last = written.rfind(m_cSeparator);
    if (last == std::string::npos) {
        m_table.clear();
        m_column = m_name;
        return;
    }
    m_table = written.substr(0, last);
    m_column = m_name.substr(last + 1);
}

bool CField::operator==(const char* s) const
{
    return EqualsAsciiNoCase(m_column, s ? s : "");
}

bool CField::belong(const char* s) const
{
    return EqualsAsciiNoCase(m_table, s ? s : "");
}

std::string CField::SqlValue(const char* value, bool numeric)
{
    const std::string_view text = value ? value : "";
    if (numeric) {
        if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
            return "0";
        std::string number;
        if (PlainNumber(text, number))
            return number;
    }
    if (mysqlpp::Connection* connection = MysqlppConnectionManager::GetInstance()->HeldConnection())
        return Tessilon::SqlTextLiteral(connection, text);
    // No connection: the escaping the client library does for UTF-8, the
    // text the asset line sends (no byte of a UTF-8 sequence is ASCII, so
    // none can swallow the backslash).
    std::string literal = "'";
    for (const char c : text) {
        switch (c) {
        case '\0': literal += "\\0"; break;
        case '\n': literal += "\\n"; break;
        case '\r': literal += "\\r"; break;
        case '\x1a': literal += "\\Z"; break;
        case '\\': case '\'': case '"': literal += '\\'; literal += c; break;
        default: literal += c;
        }
    }
    return literal + "'";
}

std::string CField::Combine(const char* table, const char* column, char separator)
{
    return std::string(table ? table : "") + separator + (column ? column : "");
}

std::string CField::SqlName(std::string_view part)
{
    bool plain = !part.empty();
    bool allDigits = true;
    for (const char c : part) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
        if (!letter && !IsDigit(c))
            plain = false;
        if (!IsDigit(c))
            allDigits = false;
    }
    if (plain && !allDigits)
        return std::string(part);
    return Tessilon::SqlIdentifier(part);
}

std::string CField::Upper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

}  // namespace COMMON
