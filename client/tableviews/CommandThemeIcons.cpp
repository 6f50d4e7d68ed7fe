// Freedesktop icon names of the toolbar commands. Where a name has
// alternatives, the first the theme has wins ("application-exit" is newer
// than Tango, which has "system-log-out").
#include "client/tableviews/CommandIcons.h"

#include <QIcon>
#include <QStringList>

#include <map>
#include <vector>

namespace {

const std::map<unsigned, std::vector<const char*>>& CommandIconNames()
{
    static const std::map<unsigned, std::vector<const char*>> names = {
        {40047, {"system-file-manager"}},            // 任务管理
        {40438, {"x-office-spreadsheet"}},           // 数据录入
        {33646, {"network-receive"}},                // 接收数据
        {33647, {"mail-send", "mail-forward"}},      // 上报数据
        {40468, {"x-office-calendar"}},              // 任务时间
        {40440, {"system-search"}},                  // 查询分析
        {57665, {"application-exit", "system-log-out"}},
        {40738, {"list-add"}},                       // 增加 (unit)
        {40721, {"list-remove"}},                    // 删除 (unit)
        {40709, {"document-save"}},
        {40524, {"document-properties"}},            // 录入方案
        {40375, {"document-open"}},
        {40353, {"document-save"}},
        {57609, {"document-print-preview"}},
        {57607, {"document-print"}},
        {40486, {"x-office-spreadsheet"}},           // 输出Excel
        {40493, {"document-new"}},                   // 新建模板
        {40481, {"document-save"}},
        {40484, {"tab-new"}},                        // 新建 (query table)
        {40495, {"edit-delete"}},                    // 删除表
        {40517, {"edit-find"}},                      // 条件
        {1156, {"system-users"}},                    // 单位
        {40494, {"media-playback-start"}},           // 执行
        {32837, {"system-lock-screen"}},             // 锁定 (the header)
        {32788, {"document-properties"}},            // 单元格属性
        {40485, {"document-save"}},
        {32985, {"format-justify-left"}},
        {32986, {"format-justify-center"}},
        {32987, {"format-justify-right"}},
        {40326, {"view-restore", "view-fullscreen"}},  // 关闭全屏显示
    };
    return names;
}

// Once per process: without a desktop theme that has the pictures (the
// offscreen and minimal platforms have none), Tango is the theme; with one,
// Tango still answers the names it lacks.
void UseCommandIconTheme()
{
    static const bool done = [] {
        const QString tango = QStringLiteral("Tango");
        QStringList paths = QIcon::themeSearchPaths();
        if (!paths.contains(QStringLiteral("/usr/share/icons"))) {
            paths.append(QStringLiteral("/usr/share/icons"));
            QIcon::setThemeSearchPaths(paths);
        }
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QStringLiteral("hicolor"))
            QIcon::setFallbackThemeName(tango);
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QStringLiteral("hicolor") ||
            !QIcon::hasThemeIcon(QStringLiteral("document-save")))
            QIcon::setThemeName(tango);
        return true;
    }();
    (void)done;
}

}  // namespace

QIcon ThemeCommandIcon(unsigned id)
{
    const auto found = CommandIconNames().find(id);
    if (found == CommandIconNames().end())
        return {};
    UseCommandIconTheme();
    for (const char* name : found->second) {
        const QString themed = QString::fromLatin1(name);
        if (QIcon::hasThemeIcon(themed))
            return QIcon::fromTheme(themed);
    }
    return {};
}
