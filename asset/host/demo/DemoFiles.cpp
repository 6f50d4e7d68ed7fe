/*
 * Provides small text file helpers and writes the settings and the catalogue tree of the demo's
 * category to disk. RandomText makes a random text, WritePrivateLine puts one line into a file
 * that its owner alone can read, and ReadFirstLine gets such a line back; the first and the last
 * report failure as an empty text. WriteCategoryFiles works apart from them: it fills gaps in
 * equip.properties and creates catalog.xml where there is none, so that a user's changes outlast a
 * repeated run.
 */
#include "asset/host/demo/DemoParts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "asset/host/demo/AssetDemoDatabase.h"
#include "common/config/Config.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Text.h"

namespace AssetDemo {

namespace {

// The category's catalogue tree: by unit, by equipment kind, by state. Each
// catalogue has one item that its nodes hang under, whose templates give the
// condition of a chosen node: a unit with the units below it, a kind with
// its subkinds (the codes that start with its code), a state by itself.
#define ZK_DEMO_TEMPLATES(include, equal)                                                       \
    "<Parameters><Parameter><Key>InheritInclude</Key><Value>" include "</Value></Parameter>"    \
    "<Parameter><Key>InheritEqual</Key><Value>" equal "</Value></Parameter></Parameters>"
// For kind 02 the include template gives sblb like '02%', which also finds 0201, and the equal
// template gives sblb = '02'. The unit's include template has no quotes around ${id} because it
// takes a list. The heading declares gb2312 while the literal is UTF-8, so the text has to be
// converted before it is written.
const char kCatalog[] =
    "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n"
    "<Catalogs>\r\n"
    "  <Catalog Name=\"按单位\" Type=\"-2\">\r\n"
    "    <Item Name=\"全部单位\" Type=\"0\">" ZK_DEMO_TEMPLATES("dwid in (${id})", "dwid = '${id}'") "</Item>\r\n"
    "  </Catalog>\r\n"
    "  <Catalog Name=\"按设备类别\" Type=\"-3\">\r\n"
    "    <Parameters><Parameter><Key>dictname</Key><Value>设备类别</Value></Parameter></Parameters>\r\n"
    "    <Item Name=\"设备类别\" Type=\"1\">" ZK_DEMO_TEMPLATES("sblb like '${id}%'", "sblb = '${id}'") "</Item>\r\n"
    "  </Catalog>\r\n"
    "  <Catalog Name=\"按使用状况\" Type=\"-3\">\r\n"
    "    <Parameters><Parameter><Key>dictname</Key><Value>使用状况</Value></Parameter></Parameters>\r\n"
    "    <Item Name=\"使用状况\" Type=\"1\">" ZK_DEMO_TEMPLATES("syzk = '${id}'", "syzk = '${id}'") "</Item>\r\n"
    "  </Catalog>\r\n"
    "</Catalogs>\r\n";
#undef ZK_DEMO_TEMPLATES

}  // namespace

// Gives exactly length characters or an empty text, not a shorter one, so callers need to test for
// empty. The alphabet leaves out l, o, I, O, 0 and 1, which are easily confused in reading.
std::string RandomText(std::size_t length)
{
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::ifstream random("/dev/urandom", std::ios::binary);
    std::string text;
    while (random && text.size() < length) {
        const int byte = random.get();
        // Byte 223 gives 223 % 56 = 55, the last character. The 32 values from 224 up are dropped,
        // as they would make the first 32 characters more frequent. A failed read returns a
        // negative value, is skipped too and ends the loop.
        if (byte >= 0 && byte < 224)  // 224 = 4 x 56: no bias
            text += alphabet[byte % 56];
    }
    return text.size() == length ? text : std::string();
}

// A file that cannot be opened and one with an empty first line give the same empty result. The
// file is read as binary, so a Windows line end leaves a '\r' to be cut off.
std::string ReadFirstLine(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Writes a neighbouring file and renames it over the path, so a reader finds the old line or the
// new one whole, and a failure leaves the old file in place.
bool WritePrivateLine(const std::string& path, const std::string& line)
{
    const std::string temporary = path + ".new";
    // O_NOFOLLOW makes the open fail if a symbolic link stands at the temporary name.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::string text = line + "\n";
    // The mode given to open counts only for a new file, so fchmod also narrows a leftover one,
    // and does so before the line goes in. A short write counts as a failure.
    const bool written = ::fchmod(fd, 0600) == 0 &&
                         ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                         ::fsync(fd) == 0;
    // Closed whether or not the write succeeded, so the descriptor is not lost; a late write error
    // can show up here.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool WriteCategoryFiles(const std::string& folder, std::string& error)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder + "/config", ignored);
    const std::string category = folder + "/config/equip.properties";
    // The keys that are missing; those a user changed stay.
    Config settings;
    settings.Attach(category.c_str());
    const struct {
        const char* key;
        const char* value;
    } keys[] = {{"moduleName", "equip"}, {"CatalogTree", "catalog.xml"}, {"MainTable", "equip_main"},
                {"MainID", "sbid"},      {"MainBM", "sblb"},             {"MainName", "sbmc"},
                {"PRODUCE_FORMULA_MAIN", kConditionForm}};
    bool added = false;
    for (const auto& key : keys) {
        // An empty value counts as missing, so a key that a user blanked gets its default back.
        if (settings.GetString(key.key, "").empty()) {
            settings.SetString(key.key, key.value);
            added = true;
        }
    }
    // If no key was missing, the file is not written again.
    if (added && !settings.Save()) {
        error = "cannot write " + category;
        return false;
    }
    const std::string catalog = folder + "/catalog.xml";
    if (!std::filesystem::exists(catalog) && !AtomicFile::SaveBytes(catalog, Text::Utf8ToGbk(kCatalog), &error))
        return false;
    return true;
}

}  // namespace AssetDemo
