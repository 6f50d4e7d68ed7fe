// The demo task's report document: "report.properties" names the template
// "报告.rtf" and its placeholders (the unit's name, its 营业收入 and the
// period's year, typed with a change of language inside it, as a word
// processor leaves it).

#include <filesystem>
#include <string>

#include "client/demo/DemoTask.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Text.h"

namespace QuarneDemo {

bool MakeDemoReportFiles(const std::string& folder, std::string* error)
{
    std::error_code ec;
    const std::string settings = folder + "/report.properties";
    if (!std::filesystem::exists(settings, ec) &&
        !AtomicFile::SaveBytes(settings, Text::Utf8ToGbk("TEMPLATE=报告.rtf\r\nDWMC=fm.dwmc\r\nSR=t02.b2\r\n"), error))
        return false;
    const std::string rtf = folder + "/" + "报告.rtf";
    // 单位 U+5355 U+4F4D, 收入 U+6536 U+5165, 年份 U+5E74 U+4EFD.
    const std::string text = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 "
                             "\\u21333?\\u20301?: $\\{DWMC\\} \\u25910?\\u20837?: $\\{SR\\} "
                             "\\u24180?\\u20221?: $\\{YE\\lang2052 AR\\}\\par}";
    return std::filesystem::exists(rtf, ec) || AtomicFile::SaveBytes(rtf, text, error);
}

}  // namespace QuarneDemo
