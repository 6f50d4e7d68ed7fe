#include "plugins/template/PropertiesReader.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/text/Text.h"
#include "plugins/template/TextUtil.h"

namespace ZvTemplate {
namespace {

// One physical line in UTF-8 without its line end; false at the end of the
// stream.
bool ReadSettingsLine(std::istream& in, std::string& line)
{
    std::string bytes;
    if (!std::getline(in, bytes))
        return false;
    if (!bytes.empty() && bytes.back() == '\r')
        bytes.pop_back();
    line = Text::GbkToUtf8(bytes);
    return true;
}

}  // namespace

void CPropertiesReader::Load(std::istream& in)
{
    m_entries.clear();
    m_refused.clear();
    m_refusedLine = 0;
    std::string line;
    for (int number = 1; ReadSettingsLine(in, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        // References may name values that are themselves expanded, so each
        // line could double the last: a few hundred bytes of settings would
        // ask for gigabytes. An expansion past the limit refuses its line.
        const bool refused = !ExpandWithin(value, kMaxExpandedBytes);
        if (refused && m_refusedLine == 0)
            m_refusedLine = number;
        // UTF-8 has no 0x5C inside a multi-byte character, so this tests the
        // last character, not the last byte of the GBK form.
        while (!value.empty() && value.back() == '\\') {
            value.pop_back();
            std::string next;
            if (!ReadSettingsLine(in, next))
                break;
            value += next;
            ++number;
        }
        if (refused)
            m_refused.insert(TrimText(key));
        else
            m_entries.emplace(TrimText(key), TrimText(value));
    }
}

bool CPropertiesReader::Save(std::ostream& out) const
{
    std::string all;
    for (const auto& [key, value] : m_entries) {
        std::string gbkValue = Text::Utf8ToGbk(value);
        if (!gbkValue.empty() && gbkValue.back() == '\\')
            return false;
        all += Text::Utf8ToGbk(key) + "=" + gbkValue + "\r\n";
    }
    out << all;
    return static_cast<bool>(out);
}

long CPropertiesReader::GetInt(const std::string& key, long defaultValue) const
{
    auto it = m_entries.find(key);
    return it == m_entries.end() ? defaultValue : std::strtol(it->second.c_str(), nullptr, 10);
}

bool CPropertiesReader::GetBool(const std::string& key, bool defaultValue) const
{
    auto it = m_entries.find(key);
    return it == m_entries.end() ? defaultValue : it->second == "true";
}

std::string CPropertiesReader::GetString(const std::string& key, const std::string& defaultValue) const
{
    auto it = m_entries.find(key);
    return it == m_entries.end() ? defaultValue : TrimText(it->second);
}

void CPropertiesReader::Expand(std::string& text) const { (void)ExpandWithin(text, std::string::npos); }

bool CPropertiesReader::ExpandWithin(std::string& text, std::size_t limit) const
{
    std::size_t at = text.find("${");
    if (at == std::string::npos)
        return true;
    std::string result = text.substr(0, at);
    while (at != std::string::npos) {
        // UTF-8 takes at most three times the bytes of GBK (a byte that is
        // no GBK text becomes three), so a text three times the limit is
        // past it and the rest need not be built.
        if (limit != std::string::npos && result.size() > 3 * limit)
            return false;
        std::size_t close = text.find('}', at + 2);
        if (close == std::string::npos) {
            result += text.substr(at);
            break;
        }
        std::string name = text.substr(at + 2, close - at - 2);
        if (name == "${") {
            result += "${";
        } else if (const char* env = std::getenv(name.c_str())) {
            result += env;
        } else if (auto it = m_entries.find(name); it != m_entries.end()) {
            result += it->second;
        }
        std::size_t next = text.find("${", close + 1);
        result += text.substr(close + 1, next == std::string::npos ? std::string::npos : next - close - 1);
        at = next;
    }
    if (limit != std::string::npos && (result.size() > 3 * limit || Text::GbkLength(result) > limit))
        return false;
    text = std::move(result);
    return true;
}

bool CFilePropertiesReader::LoadFile()
{
    std::ifstream in(m_path, std::ios::binary);
    if (!in) {
        std::istringstream empty;
        Load(empty);
        return false;
    }
    Load(in);
    return true;
}

}  // namespace ZvTemplate
