/*
 * Turns two comma lists from the settings into a filter and applies it to the direct content of a
 * folder. Init must run first: it fills the lists and picks the mode, and until then no file or
 * folder is accepted.
 */
#include "report/task/DfFhTaskFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/fs/Path.h"
#include "table/IProperties.h"

namespace fs = std::filesystem;

namespace {

std::string AsciiLower(std::string text)
{
    // Changes the ASCII letters alone, so bytes of multi-byte characters stay intact and the
    // locale has no influence.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// With lower set, "XLS,,<tab>Doc" gives "xls" and "doc".
std::vector<std::string> SplitList(const std::string& list, bool lower)
{
    std::vector<std::string> entries;
    std::string entry;
    auto keep = [&] {
        if (!entry.empty())
            entries.push_back(lower ? AsciiLower(entry) : entry);
        entry.clear();
    };
    for (char c : list) {
        if (c == '\t')
            continue;
        if (c == ',')
            keep();
        else
            entry.push_back(c);
    }
    // The last entry has no comma after it, so it is stored here.
    keep();
    return entries;
}

bool Contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

void DfFhTaskFile::Init(const IProperties* settings, int)
{
    m_nIncludeMode = kBothLists;
    m_fileTypes.clear();
    m_folders.clear();
    if (settings) {
        m_fileTypes = SplitList(settings->GetString("taskroot.include.filetype", ""), true);
        m_folders = SplitList(settings->GetString("taskroot.include.folder", ""), false);
    }
    // Also reached with null settings or a list of bare commas. Folders get no such relaxation.
    if (m_fileTypes.empty())
        m_nIncludeMode = kAnyFile;
}

bool DfFhTaskFile::IsValidTaskFile(const std::string& extension) const
{
    // The list was lower-cased by Init, so "XLS" matches an entry "xls". An empty extension never
    // matches a list, which holds no empty entries.
    return m_nIncludeMode == kAnyFile || Contains(m_fileTypes, AsciiLower(extension));
}

bool DfFhTaskFile::IsValidTaskFolder(const std::string& name) const
{
    return Contains(m_folders, name);
}

void DfFhTaskFile::GetFilesAndFolder(const std::string& root, std::vector<std::string>& out) const
{
    out.clear();
    std::error_code ec;
    fs::directory_iterator it(root.empty() ? "." : root, ec);
    if (ec)
        return;
    for (const fs::directory_entry& entry : it) {
        std::string name = entry.path().filename().string();
        std::string path = Path::Join(root, name);
        // is_directory follows links, so the second test is what sends a link to a folder on to
        // the file rule.
        if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
            if (IsValidTaskFolder(name))
                out.push_back(path);
            else if (IsValidTaskFolder(name + "\\") || IsValidTaskFolder(name + "/"))
                out.push_back(path + "/");
            continue;
        }
        // The last dot counts: "a.tar.gz" is judged by "gz", ".profile" by "profile".
        std::size_t dot = name.rfind('.');
        if (IsValidTaskFile(dot == std::string::npos ? std::string() : name.substr(dot + 1)))
            out.push_back(path);
    }
}
