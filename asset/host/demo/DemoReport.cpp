// The demo's annual report of state-owned assets for the current year, in
// the program's report folder under the name the upload package looks for:
// "report<year>-<top unit code>-<top unit name>.xml" of the top unit 总院.
#include <ctime>
#include <filesystem>
#include <string>

#include "asset/host/demo/DemoParts.h"
#include "platform/fs/AtomicFile.h"

namespace AssetDemo {

bool WriteAnnualReport(const std::string& folder, std::string& error)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    (void)localtime_r(&now, &local);
    const std::string year = std::to_string(local.tm_year + 1900);
    const std::string path = folder + "/report/report" + year + "-01-总院.xml";
    if (std::filesystem::exists(path))
        return true;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    const std::string report = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report year=\"" + year +
                               "\" unit=\"01\" name=\"总院\"/>\n";
    return AtomicFile::SaveBytes(path, report, &error);
}

}  // namespace AssetDemo
