#include "client/analysis/report/MakeReport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <streambuf>

#include "client/analysis/report/RTFReplaceFlexLexer.h"
#include "client/document/FhBaseDoc.h"
#include "common/config/Config.h"
#include "common/fileutil/FileUtil.h"
#include "platform/fs/DescriptorStreamBuf.h"
#include "platform/fs/Path.h"
#include "platform/fs/TempLeftovers.h"
#include "platform/text/Text.h"
#include "report/database/FhDBFDatabase.h"
#include "report/script/ScriptFhEngine.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/tasktime/TaskTime.h"
#include "script/ScriptEngine.h"
#include "script/ScriptValue.h"

namespace Quarne {

namespace {

// Whole amounts: their "%.2f" text is shown without ".00".
const char* const kWholeAmountExpressions[] = {"zydj1.c16", "zydj1.c17", "zyfm3.zczb",
                                              "ncjc3.c16", "ncjc3.c17", "ndjc2.zczb"};

std::string ReportNumberText(const CScriptValue& value, const std::string& expression)
{
    char buffer[512];
    const double number = value.GetNumber();
    // A whole number the script holds as an integer reads as one.
    if (value.IsInt() || (number == static_cast<double>(static_cast<long long>(number)) && number >= -1073741824.0 &&
                          number <= 1073741823.0 && !(number == 0 && std::signbit(number)))) {
        std::snprintf(buffer, sizeof buffer, "%d", value.IsInt() ? value.GetInt() : static_cast<int>(number));
        return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%.2f", number);
    std::string text = buffer;
    const std::string_view trimmed = Text::Trim(expression);
    for (const char* whole : kWholeAmountExpressions)
        if (trimmed == whole) {
            const std::size_t cut = text.find(".00");
            if (cut != std::string::npos)
                text.erase(cut);
        }
    return text;
}

// Closes a temporary file's descriptor if still open, and removes the file
// unless it was renamed into place.
// The temporary name of a document being written: this prefix and six
// characters, in the task folder.
constexpr const char* kReportTempPrefix = ".report-";

struct ReportTempFile {
    std::string path;
    int fd = -1;
    bool kept = false;
    // False when the close reports a failed write.
    bool Close()
    {
        const int open = fd;
        fd = -1;
        return open < 0 || ::close(open) == 0;
    }
    ~ReportTempFile()
    {
        (void)Close();
        if (!kept && !path.empty())
            ::unlink(path.c_str());
    }
};

}  // namespace

CMakeReport::CMakeReport(CFhBaseDoc* document) : m_pDocument(document) {}

CMakeReport::~CMakeReport() = default;

std::vector<std::string> CMakeReport::SplitTemplateList(const std::string& list)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        const std::string_view part = Text::Trim(std::string_view(list).substr(start, comma - start));
        if (!part.empty())
            names.emplace_back(part);
        start = comma + 1;
    }
    return names;
}

bool CMakeReport::IsSafeTemplateName(const std::string& name)
{
    if (name.empty() || name.front() == '/')
        return false;
    // Checked in the GBK form the name has on the original's disks, where a
    // trail byte 0x5C is a backslash.
    const std::string gbk = Text::Utf8ToGbk(name);
    if (gbk.find('\\') != std::string::npos || gbk.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= gbk.size()) {
        std::size_t slash = gbk.find('/', start);
        if (slash == std::string::npos)
            slash = gbk.size();
        const std::string_view part = std::string_view(gbk).substr(start, slash - start);
        if (part.empty() || part == "." || part == ".." || part.size() > 255)
            return false;
        start = slash + 1;
    }
    return true;
}

std::string CMakeReport::EscapeRtf(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            if (c == '\\' || c == '{' || c == '}') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c == '\n') {
                out += "\\line ";
            } else if (c == '\t') {
                out += "\\tab ";
            } else {
                out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // A UTF-8 sequence; a broken one stands for U+FFFD.
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        char32_t code = length == 4 ? c & 0x07 : length == 3 ? c & 0x0F : c & 0x1F;
        bool good = length > 1 && i + length <= utf8.size();
        for (int k = 1; good && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            good = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!good || code > 0x10FFFF) {
            code = 0xFFFD;
            i += 1;
        } else {
            i += static_cast<std::size_t>(length);
        }
        const auto unit = [&out](unsigned value) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "\\u%d?", static_cast<int>(static_cast<std::int16_t>(value)));
            out += buffer;
        };
        if (code >= 0x10000) {
            const char32_t v = code - 0x10000;
            unit(0xD800 + (v >> 10));
            unit(0xDC00 + (v & 0x3FF));
        } else {
            unit(code);
        }
    }
    return out;
}

void CMakeReport::BuildReplacements(const Config& properties)
{
    m_replacements.clear();
    CScriptFhEngine* engine = m_pDocument->GetScriptEngine();
    for (const auto& [key, value] : properties) {
        if (key == "TEMPLATE" || !engine)
            continue;
        const std::string expression = CScriptEngine::PredealScript(value);
        CompiledScript* script = engine->Compile(expression.c_str(), "report", 0);
        if (!script)
            continue;
        CScriptValue result;
        if (engine->Execute(script, &result)) {
            std::string text;
            if (result.IsNumber())
                text = ReportNumberText(result, expression);
            else if (result.IsString())
                text = result.ToString();
            m_replacements[key] = EscapeRtf(text);
        }
        engine->DestroyScript(script);
    }
    if (const CTaskTime* time = m_pDocument->GetCurTaskTime()) {
        m_replacements["YEAR"] = std::to_string(time->getYear());
        m_replacements["MONTH"] = std::to_string(time->getMonth());
        m_replacements["DAY"] = std::to_string(time->getDay());
    }
    m_replacements["ID"] = EscapeRtf(m_pDocument->GetTaskInfo().getTaskID());
    m_replacements["Name"] = EscapeRtf(m_pDocument->GetTaskInfo().getName());
}

void CMakeReport::AddError(const std::string& name)
{
    m_strError += "生成" + name + "失败\n";
}

bool CMakeReport::MakeDocument(const std::string& templatePath, const std::string& outputPath)
{
    std::ifstream in(templatePath, std::ios::binary);
    if (!in)
        return false;
    const std::filesystem::path target(outputPath);
    // Written in the task folder, not among the unit's attachments, where a
    // run killed part way would leave a file that the next upload packs.
    const std::string work = m_pDocument->GetTaskDir();
    std::string pattern;
    const int fd = TempLeftovers::CreateFile(work, kReportTempPrefix, pattern);
    if (fd < 0)
        return false;
    ReportTempFile temp{pattern, fd};
    // mkstemp makes the file for its owner alone: the document keeps the
    // permissions of the one it replaces, else gets the usual ones.
    struct stat old {};
    (void)::fchmod(fd, ::stat(outputPath.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    bool written = false;
    try {
        // Through the descriptor mkstemp opened (opening it again with
        // truncation would, on ext4, have the close allocate and start
        // writing its blocks), in 1 MB blocks, so that a document of many
        // placeholders still goes out in a few large writes. A failed write
        // leaves the stream bad.
        DescriptorStreamBuf buffer(fd, std::size_t{1} << 20);
        std::ostream out(&buffer);
        RTFReplaceFlexLexer scanner(in, out, m_replacements);
        (void)scanner.yylex();
        written = out.flush().good();
    } catch (const RtfScanError&) {
        written = false;
    }
    // The name stays held until it is renamed in: the data reach the disk
    // first, so that a failed write is known.
    if (!written || ::fdatasync(temp.fd) != 0)
        return false;
    std::error_code error;
    std::filesystem::rename(temp.path, target, error);
    if (error)
        return false;
    temp.kept = true;
    return temp.Close();
}

bool CMakeReport::Generate(const std::string& fileName)
{
    m_strError.clear();
    m_made.clear();
    const std::string folder = m_pDocument->GetTaskDir();
    Config properties;
    properties.Attach(Path::Resolve(std::filesystem::path(folder) / fileName).string().c_str());
    std::vector<std::string> names = SplitTemplateList(properties.GetString("TEMPLATE", ""));
    if (names.size() > 1 && s_pChooseReports && s_pChooseReports(names) != 1)
        return false;
    BuildReplacements(properties);
    // What a run killed part way left under a held name goes first.
    TempLeftovers::Remove(folder, kReportTempPrefix);

    CFhDBFDatabase* database = m_pDocument->GetCurrentDatabase();
    const std::string attachments =
        database ? database->GetAttachmentFolder(m_pDocument->GetCurrentUnitKey().c_str(), m_pDocument->GetCurTaskTime())
                 : std::string();
    for (const std::string& name : names) {
        if (!IsSafeTemplateName(name) || attachments.empty()) {
            AddError(name);
            continue;
        }
        const std::filesystem::path source = Path::Resolve(std::filesystem::path(folder) / name);
        std::error_code error;
        if (!std::filesystem::is_regular_file(source, error)) {
            AddError(name);
            continue;
        }
        createSubdir(attachments);
        const std::string output = attachments + std::filesystem::path(name).filename().string();
        if (MakeDocument(source.string(), output))
            m_made.push_back(output);
        else
            AddError(name);
    }
    return m_strError.empty();
}

}  // namespace Quarne
