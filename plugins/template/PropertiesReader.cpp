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
    std::string line;
    while (ReadSettingsLine(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        Expand(value);
        // UTF-8 has no 0x5C inside a multi-byte character, so this tests the
        // last character, not the last byte of the GBK form.
        while (!value.empty() && value.back() == '\\') {
            value.pop_back();
            std::string next;
            if (!ReadSettingsLine(in, next))
                break;
            value += next;
        }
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

void CPropertiesReader::Expand(std::string& text) const
{
    std::size_t at = text.find("${");
    if (at == std::string::npos)
        return;
    std::string result = text.substr(0, at);
    while (at != std::string::npos) {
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
    text = std::move(result);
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
