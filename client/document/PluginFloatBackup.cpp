/*
 * Copies the files of given tables into a new temporary folder and can put them back over the
 * originals. Save records each original with its copy, and Restore works through those pairs. The
 * folder lasts until Discard, which the destructor and the next Save also call; Restore keeps it.
 */
#include "client/document/PluginFloatBackup.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text)
{
    // Only ASCII letters change; the bytes of multi-byte characters stay as they are.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Whether the file belongs to the table: its index and memo files share
// the table's name, its record parts add "_<n>" (T03_Float2_0.dbf).
bool BelongsTo(const std::string& file, const std::string& table)
{
    // The table name must arrive in lower case. For "t03_float2", "T03_Float2_0.dbf" matches but
    // "t03_float21.dbf" does not, as a '1' follows the name.
    const std::string name = Lower(file);
    return name.size() > table.size() && name.compare(0, table.size(), table) == 0 &&
           (name[table.size()] == '.' || name[table.size()] == '_');
}

}  // namespace

CPluginFloatBackup::~CPluginFloatBackup()
{
    Discard();
}

void CPluginFloatBackup::Discard()
{
    if (!m_strFolder.empty()) {
        std::error_code ec;
        fs::remove_all(m_strFolder, ec);
    }
    m_strFolder.clear();
    m_files.clear();
}

bool CPluginFloatBackup::Save(const std::vector<std::string>& tables, const std::string& tempFolder)
{
    Discard();
    std::string pattern = tempFolder + "/floatXXXXXX";
    // mkdtemp creates the folder and writes its real name over the X's in pattern.
    if (!::mkdtemp(pattern.data())) {
        (void)MessageBox(Format("保存文件%s失败!", pattern.c_str()));
        return false;
    }
    m_strFolder = pattern;
    std::set<std::string> seen;
    int number = 0;
    for (const std::string& table : tables) {
        const fs::path dbf(table);
        const std::string stem = Lower(dbf.filename().string());
        std::error_code ec;
        for (fs::directory_iterator it(dbf.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeError;
            if (!it->is_regular_file(typeError) || !BelongsTo(it->path().filename().string(), stem))
                continue;
            const std::string original = it->path().string();
            // Tables can claim the same file: "t03" also matches "t03_float2.dbf". It is copied
            // once.
            if (!seen.insert(original).second)
                continue;
            // Numbered copies: two periods' tables may share a file name.
            const std::string copy = m_strFolder + "/" + std::to_string(++number);
            std::error_code copyError;
            if (!fs::copy_file(original, copy, copyError)) {
                (void)MessageBox(Format("保存文件%s失败!", copy.c_str()));
                Discard();
                return false;
            }
            m_files.emplace_back(original, copy);

        }
    }
    return true;
}

bool CPluginFloatBackup::Restore()
{
    // A file that fails does not stop the others; the result only tells whether all came back.
    bool all = true;
    for (const auto& [original, copy] : m_files) {
        // The copy is completed beside the original and then renamed over it, so a failed copy
        // leaves the original untouched.
        const std::string staged = original + ".restore";
        std::error_code ec;
        if (!fs::copy_file(copy, staged, fs::copy_options::overwrite_existing, ec)) {
            all = false;
            continue;
        }
        fs::rename(staged, original, ec);
        if (ec) {
            fs::remove(staged, ec);
            all = false;
        }
    }
    return all;
}
