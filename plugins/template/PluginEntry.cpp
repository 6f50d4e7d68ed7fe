/*
 * Turns GBK entry arguments into owned UTF-8 strings, runs an entry's work behind a catch that
 * reports failures in a message box, and cuts a task path into folder and name.
 */
#include "plugins/template/PluginEntry.h"

#include <exception>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"

namespace ZvTemplate {

std::string EntryText(const char* gbk) { return gbk ? Text::GbkToUtf8(gbk) : std::string(); }

std::vector<std::string> EntryTexts(const char* const* gbk, std::size_t count)
{
    std::vector<std::string> texts;
    // A null array gives no texts whatever the count; a null element gives an empty one, so the
    // positions still match.
    for (std::size_t i = 0; gbk && i < count; ++i)
        texts.push_back(EntryText(gbk[i]));
    return texts;
}

int GuardEntry(const std::function<int()>& work)
{
    try {
        return work();
    } catch (const std::exception& e) {
        MessageBox(Format("插件内部错误：%s", e.what()), "", MB_OK | MB_ICONERROR);
    } catch (...) {
        MessageBox("插件内部错误：", "", MB_OK | MB_ICONERROR);
    }
    return 0;
}

void SplitTaskFilePath(const std::string& path, std::string& folder, std::string& name)
{
    folder = path;
    name.clear();
    std::size_t cut = path.find_last_of("/\\");
    if (cut == std::string::npos || cut == 0)
        return;
    folder = path.substr(0, cut + 1);
    name = path.substr(cut + 1);
    // Only the last dot cuts: "/a/b.c.txt" gives the folder "/a/" and the name "b.c".
    if (std::size_t dot = name.rfind('.'); dot != std::string::npos)
        name.resize(dot);
}

}  // namespace ZvTemplate
