/*
 * Holds an INI file as a list of lines, each keeping its own bytes and line end beside the name
 * and value read out of them. Loading splits the bytes and passes each piece through Parse;
 * lookups run from the header FindSection gives to the index SectionEnd gives. Edits rebuild
 * single lines through the same Parse, so bytes and parsed fields stay in step. Saving joins the
 * pieces again, which returns untouched lines as they were read, save for a line end added to an
 * unterminated last line.
 */
#include "platform/fs/IniFile.h"

#include <filesystem>
#include <system_error>

#include "platform/fs/AtomicFile.h"
#include "platform/text/Text.h"

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

std::string_view TrimBlanks(std::string_view text)
{
    return Text::Trim(text);
}

}  // namespace

// The converted text serves only the kind, name and value; the bytes are stored as given, so a
// character that does not convert cleanly is still saved unchanged. A line that starts with '['
// but has no ']' counts as other and does not end a section.
CIniFile::Line CIniFile::Parse(std::string bytes, std::string ending)
{
    Line line;
    line.bytes = std::move(bytes);
    line.ending = std::move(ending);
    // Parsed on the UTF-8 form: a GBK trail byte may be ']' or '['.
    const std::string text = Text::GbkToUtf8(line.bytes);
    const std::string_view trimmed = TrimBlanks(text);
    if (trimmed.empty() || trimmed.front() == ';')
        return line;
    if (trimmed.front() == '[') {
        const std::size_t close = trimmed.find(']');
        if (close != std::string_view::npos) {
            line.kind = Kind::Section;
            line.name = std::string(TrimBlanks(trimmed.substr(1, close - 1)));
        }
        return line;
    }
    // The first '=' divides the line: "a = b=c" gives the name "a" and the value " b=c", whose
    // leading blank stays until GetString trims it.
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos)
        return line;
    line.kind = Kind::Key;
    line.name = std::string(TrimBlanks(trimmed.substr(0, equals)));
    line.value = std::string(trimmed.substr(equals + 1));
    return line;
}

// "a\r\nb" becomes "a" with the ending "\r\n" and "b" with an empty one; a final line feed adds no
// empty line after it.
void CIniFile::LoadBytes(std::string_view bytes)
{
    m_lines.clear();
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t feed = bytes.find('\n', start);
        if (feed == std::string_view::npos) {
            m_lines.push_back(Parse(std::string(bytes.substr(start)), ""));
            break;
        }
        std::size_t end = feed;
        std::string ending = "\n";
        if (end > start && bytes[end - 1] == '\r') {
            --end;
            ending = "\r\n";
        }
        m_lines.push_back(Parse(std::string(bytes.substr(start, end - start)), std::move(ending)));
        start = feed + 1;
    }
}

bool CIniFile::Load(const std::string& path)
{
    m_lines.clear();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return !ec;
    std::string bytes;
    if (!AtomicFile::ReadBytes(path, bytes))
        return false;
    LoadBytes(bytes);
    return true;
}

// The first matching header wins, so a section repeated further down is neither read nor written.
std::size_t CIniFile::FindSection(std::string_view section) const
{
    const std::string_view wanted = TrimBlanks(section);
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Kind::Section && Text::EqualsNoCase(m_lines[i].name, wanted))
            return i;
    return kNone;
}

std::size_t CIniFile::SectionEnd(std::size_t header) const
{
    std::size_t end = header + 1;
    while (end < m_lines.size() && m_lines[end].kind != Kind::Section)
        ++end;
    return end;
}

std::string CIniFile::GetString(std::string_view section, std::string_view key, std::string_view def,
                                std::size_t limit) const
{
    std::string value(def);
    const std::size_t header = FindSection(section);
    if (header != kNone) {
        const std::string_view wanted = TrimBlanks(key);
        const std::size_t end = SectionEnd(header);
        for (std::size_t i = header + 1; i < end; ++i) {
            if (m_lines[i].kind != Kind::Key || !Text::EqualsNoCase(m_lines[i].name, wanted))
                continue;
            std::string_view text = TrimBlanks(m_lines[i].value);
            // The size test keeps a lone quote from counting as both ends. Blanks inside the
            // quotes survive, as the trim came before.
            if (text.size() >= 2 && ((text.front() == '"' && text.back() == '"') ||
                                     (text.front() == '\'' && text.back() == '\'')))
                text = text.substr(1, text.size() - 2);
            value = std::string(text);
            break;
        }
    }
    if (limit == 0)
        return {};
    // The limit applies to the default as well. A value of four GBK bytes with limit 4 is not
    // below the limit and is cut to at most 3 bytes.
    const std::string gbk = Text::Utf8ToGbk(value);
    if (gbk.size() < limit)
        return value;
    return Text::GbkToUtf8(Text::GbkTruncateBytes(gbk, limit - 1));
}

void CIniFile::SetString(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string wantedSection(TrimBlanks(section));
    const std::string wantedKey(TrimBlanks(key));
    std::size_t header = FindSection(wantedSection);
    if (header == kNone) {
        // Without a line end here the new header would run on from the last line's text.
        if (!m_lines.empty() && m_lines.back().ending.empty())
            m_lines.back().ending = "\r\n";
        m_lines.push_back(Parse(Text::Utf8ToGbk("[" + wantedSection + "]"), "\r\n"));
        header = m_lines.size() - 1;
    }
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        Line& line = m_lines[i];
        if (line.kind != Kind::Key || !Text::EqualsNoCase(line.name, wantedKey))
            continue;
        // The key keeps its spelling; the value is replaced, and the line
        // written ends in CR LF as every line written does.
        line = Parse(Text::Utf8ToGbk(line.name + "=" + std::string(value)), "\r\n");
        return;
    }
    // After the section's last line that is not blank.
    std::size_t at = end;
    // With the header at 0, a key at 1 and blank lines at 2 and 3, at goes from 4 to 2 and the new
    // key lands before the blanks. It stops just after the header, so at - 1 is a valid line.
    while (at > header + 1 && TrimBlanks(m_lines[at - 1].bytes).empty())
        --at;
    if (m_lines[at - 1].ending.empty())
        m_lines[at - 1].ending = "\r\n";
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at),
                   Parse(Text::Utf8ToGbk(wantedKey + "=" + std::string(value)), "\r\n"));
}

std::string CIniFile::GetBytes() const
{
    std::string bytes;
    for (const Line& line : m_lines) {
        bytes += line.bytes;
        bytes += line.ending;
    }
    return bytes;
}

bool CIniFile::Save(const std::string& path, std::string* error) const
{
    return AtomicFile::SaveBytes(path, GetBytes(), error);
}
