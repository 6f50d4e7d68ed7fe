#include "table/Properties.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <cstdlib>
#include <istream>
#include <iterator>
#include <ostream>

#include "platform/fs/AtomicFile.h"
#include "platform/fs/Path.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace {

constexpr std::string_view kRefOpen = "${";

// Line breaks in values are written as references of names that no older
// file can have meant: no environment variable is named "=n", and a key never
// holds "=", so such a reference always read as nothing. Keys were never
// expanded and are cut at their first "=": theirs are "${:n}", "${:r}" and,
// for an "=", "${:e}". Old files read as they always did.
constexpr std::pair<char, char> kReserved[] = {{'\n', 'n'}, {'\r', 'r'}, {'=', 'e'}};
constexpr char kValueMark = '=';
constexpr char kKeyMark = ':';

// Writes the text with the given characters as their reserved references.
void AppendEscaped(std::string& out, std::string_view text, std::string_view chars, char mark)
{
    if (text.find_first_of(chars) == std::string_view::npos) {
        out += text;
        return;
    }
    for (char c : text) {
        if (chars.find(c) == std::string_view::npos) {
            out += c;
            continue;
        }
        for (const auto& [ch, name] : kReserved)
            if (ch == c) {
                out += kRefOpen;
                out += mark;
                out += name;
                out += '}';
            }
    }
}

// The text with its reserved references of the given mark read back; all
// other text, other references included, as it stands.
std::string Unreserve(std::string_view text, char mark)
{
    std::string out;
    std::size_t pos = 0;
    for (std::size_t at = text.find(kRefOpen); at != std::string_view::npos; at = text.find(kRefOpen, at + 1)) {
        if (at + 4 >= text.size() || text[at + 2] != mark || text[at + 4] != '}')
            continue;
        for (const auto& [ch, name] : kReserved)
            if (text[at + 3] == name) {
                out.append(text.substr(pos, at - pos));
                out += ch;
                pos = at + 5;
            }
    }
    out.append(text.substr(std::min(pos, text.size())));
    return out;
}

bool IsReservedRef(std::string_view name)
{
    if (name.size() != 2 || name[0] != kValueMark)
        return false;
    for (const auto& r : kReserved)
        if (r.second == name[1])
            return true;
    return false;
}

// Reads the leading decimal integer of a text as atol does: white space
// skipped, an optional sign, digits up to the first other byte. Out-of-range
// values saturate.
int LeadingInt(const std::string& text)
{
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;  // any other byte counts as the digit 0
}

// Splits text into physical lines: a LF ends a line, a CR right before it is
// dropped (text files come from Windows), a last line without LF counts.
class LineReader {
public:
    explicit LineReader(std::string_view text) : m_text(text) {}

    bool Next(std::string_view& line)
    {
        if (m_pos >= m_text.size())
            return false;
        std::size_t end = m_text.find('\n', m_pos);
        std::size_t next = end == std::string_view::npos ? m_text.size() : end + 1;
        if (end == std::string_view::npos)
            end = m_text.size();
        else if (end > m_pos && m_text[end - 1] == '\r')
            --end;
        line = m_text.substr(m_pos, end - m_pos);
        m_pos = next;
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// Whether the GBK form of the text ends in the byte 0x5C. It ends as the
// text's last character does, so only a last character beyond ASCII is
// converted, alone.
bool GbkEndsInBackslash(const std::string& value)
{
    if (value.empty())
        return false;
    if (static_cast<unsigned char>(value.back()) < 0x80)
        return value.back() == '\\';
    std::size_t start = value.size() - 1;
    while (start > 0 && value.size() - start < 4 && (static_cast<unsigned char>(value[start]) & 0xC0) == 0x80)
        --start;
    return Text::Utf8ToGbk(std::string_view(value).substr(start)).back() == '\\';
}

}  // namespace

Properties::Properties(const Properties& other)
    : IProperties(other), m_map(other.m_map),
      m_pLoadedBytes(other.m_pLoadedBytes ? std::make_unique<std::string>(*other.m_pLoadedBytes) : nullptr)
{
}

Properties& Properties::operator=(const Properties& other)
{
    if (this != &other) {
        IProperties::operator=(other);
        m_map = other.m_map;
        m_pLoadedBytes = other.m_pLoadedBytes ? std::make_unique<std::string>(*other.m_pLoadedBytes) : nullptr;
    }
    return *this;
}
Properties::~Properties() = default;

bool Properties::Load(const char* path)
{
    if (!path || !*path)
        return false;
    std::filesystem::path file = Path::Resolve(path);
    std::string bytes;
    if (!AtomicFile::ReadBytes(file.string(), bytes))
        return false;
    // A folder reads as no bytes, and is no settings file: only then is it
    // worth a look at what the name is.
    std::error_code ec;
    if (bytes.empty() && std::filesystem::is_directory(file, ec))
        return false;
    LoadBytes(bytes);
    return true;
}

bool Properties::LoadFile(const char* path)
{
    return Load(path);
}

void Properties::Load(std::istream& in)
{
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    LoadBytes(bytes);
}

void Properties::LoadBytes(std::string_view bytes)
{
    m_map.clear();
    // Parsing runs on the UTF-8 form: a GBK character whose second byte is
    // 0x5C no longer looks like a trailing backslash there.
    Parse(Text::GbkToUtf8(bytes));
    m_pLoadedBytes = std::make_unique<std::string>(bytes);
}

void Properties::Parse(std::string_view text)
{
    // Lines are added in one go: a file's keys come in any order, and each
    // put in place one by one would cost the square of the file. A value
    // that refers to another key sees the lines above it added first.
    std::vector<PropertyEntries::value_type> read;
    LineReader reader(text);
    std::string_view line;
    while (reader.Next(line)) {
        if (line.empty() || line.front() == '#')
            continue;
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        std::string key(line.substr(0, eq));
        std::string value(line.substr(eq + 1));
        if (value.find(kRefOpen) != std::string::npos && !read.empty()) {
            m_map.insert_many(std::move(read));
            read.clear();
        }
        Expand(value);
        while (!value.empty() && value.back() == '\\') {
            value.pop_back();
            std::string_view more;
            if (reader.Next(more))
                value.append(more);
        }
        // Reserved references are read after the trim: a value's own line
        // breaks are kept, blanks of the file are not.
        std::string_view k = Text::Trim(key);
        std::string_view v = Text::Trim(value);
        read.emplace_back(k.find(kRefOpen) == std::string_view::npos ? std::string(k) : Unreserve(k, kKeyMark),
                          v.find(kRefOpen) == std::string_view::npos ? std::string(v) : Unreserve(v, kValueMark));  // the first of duplicate keys wins
    }
    m_map.insert_many(std::move(read));
}

void Properties::Expand(std::string& value) const
{
    std::size_t pos = value.find(kRefOpen);
    if (pos == std::string::npos)
        return;
    std::string result = value.substr(0, pos);
    while (pos != std::string::npos) {
        std::size_t close = value.find('}', pos + kRefOpen.size());
        if (close == std::string::npos) {
            result.append(value, pos, std::string::npos);
            break;
        }
        std::string name = value.substr(pos + kRefOpen.size(), close - pos - kRefOpen.size());
        if (name == kRefOpen) {
            result += kRefOpen;
        } else if (IsReservedRef(name)) {
            result.append(value, pos, close + 1 - pos);  // read once the value is trimmed
        } else {
            const char* env = name.find('\0') == std::string::npos ? std::getenv(name.c_str()) : nullptr;
            if (env) {
                result += env;
            } else {
                auto it = m_map.find(name);
                if (it != m_map.end())
                    result += it->second;
            }
        }
        std::size_t next = value.find(kRefOpen, close + 1);
        result.append(value, close + 1, next == std::string::npos ? std::string::npos : next - close - 1);
        pos = next;
    }
    value = std::move(result);
}

std::string Properties::Substitute(const std::string& text) const
{
    std::string out = text;
    Expand(out);
    return out.find(kRefOpen) == std::string::npos ? out : Unreserve(out, kValueMark);
}

std::string Properties::SaveBytes() const
{
    if (m_pLoadedBytes)
        return *m_pLoadedBytes;
    std::string text;
    for (const auto& [key, value] : m_map) {
        // A key written with a leading "#" would read back as a comment, and
        // a value ending in a backslash would swallow the next line; so would
        // one whose GBK form ends in the byte 0x5C, in older installations
        // that test the last byte. One blank avoids all three and is trimmed
        // away when the file is read again.
        if (!key.empty() && key.front() == '#')
            text += ' ';
        AppendEscaped(text, key, "\r\n=", kKeyMark);
        text += '=';
        AppendEscaped(text, value, "\r\n", kValueMark);
        if (GbkEndsInBackslash(value))
            text += ' ';
        text += "\r\n";
    }
    return Text::Utf8ToGbk(text);
}

void Properties::Save(std::ostream& out) const
{
    std::string bytes = SaveBytes();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Properties::Save(const char* path) const
{
    if (!path || !*path)
        return false;
    return AtomicFile::SaveBytes(Path::Resolve(path).string(), SaveBytes());
}

void Properties::CopyTo(IProperties* target) const
{
    if (!target || target == this)
        return;
    for (const auto& [key, value] : m_map)
        target->SetString(key, value.c_str());
}

int Properties::GetInt(const std::string& key, int def) const
{
    auto it = m_map.find(key);
    return it == m_map.end() ? def : LeadingInt(it->second);
}

bool Properties::GetBool(const std::string& key, bool def) const
{
    auto it = m_map.find(key);
    if (it == m_map.end())
        return def;
    if (Text::EqualsNoCase(it->second, "true"))
        return true;
    if (Text::EqualsNoCase(it->second, "false"))
        return false;
    return LeadingInt(it->second) != 0;
}

std::string Properties::GetString(const std::string& key, const char* def) const
{
    auto it = m_map.find(key);
    if (it == m_map.end())
        return def ? std::string(def) : std::string();
    return std::string(Text::Trim(it->second));
}

COLORREF Properties::GetColor(const std::string& key, COLORREF def) const
{
    auto it = m_map.find(key);
    if (it == m_map.end())
        return def;
    std::string_view v = it->second;
    if (!v.empty() && v.front() == '#')
        v.remove_prefix(1);
    if (v.size() < 6)
        return 0;
    auto component = [&](std::size_t i) {
        return static_cast<unsigned>(HexDigit(v[i]) * 16 + HexDigit(v[i + 1]));
    };
    return RGB(component(0), component(2), component(4));
}

void Properties::SetInt(const std::string& key, int value)
{
    Store(key, Format("%d", value));
}

void Properties::SetBool(const std::string& key, bool value)
{
    Store(key, value ? "true" : "false");
}

void Properties::SetString(const std::string& key, const char* value)
{
    Store(key, value ? std::string(value) : std::string());
}

void Properties::SetColor(const std::string& key, COLORREF value)
{
    Store(key, Format("#%02X%02X%02X", GetRValue(value), GetGValue(value), GetBValue(value)));
}

void Properties::SetStrings(std::vector<std::pair<std::string, std::string>>&& entries)
{
    // A new bag given its keys in order (a catalogue item's parameters)
    // takes them as they are: the general path's merge would be a good part
    // of what making such a bag costs.
    if (m_map.adopt_ordered(entries) || m_map.assign_many(std::move(entries)))
        DropLoadedBytes();
}

void Properties::SetStrings(const std::vector<std::pair<std::string, std::string>>& entries)
{
    SetStrings(std::vector<std::pair<std::string, std::string>>(entries));
}

void Properties::Store(const std::string& key, std::string value)
{
    auto [it, inserted] = m_map.try_emplace(key);
    if (!inserted && it->second == value)
        return;
    it->second = std::move(value);
    DropLoadedBytes();
}

void Properties::DropLoadedBytes()
{
    m_pLoadedBytes.reset();
}

bool Properties::Lookup(const std::string& key, std::string& value) const
{
    auto it = m_map.find(key);
    if (it == m_map.end())
        return false;
    value = it->second;
    return true;
}

std::string& Properties::operator[](const std::string& key)
{
    // The caller may write through the reference.
    DropLoadedBytes();
    return m_map[key];
}

bool Properties::RemoveKey(const std::string& key)
{
    if (m_map.erase(key) == 0)
        return false;
    DropLoadedBytes();
    return true;
}

void Properties::RemoveAll()
{
    m_map.clear();
    DropLoadedBytes();
}
