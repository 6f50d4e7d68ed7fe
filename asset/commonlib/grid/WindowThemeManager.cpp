/*
 * Applies a numbered theme to the application and to docking panes, and remembers it in an ini
 * file. SetCurTheme runs the whole path: the paint manager, then the panes, then SaveTheme. The
 * two getters read the file afresh on each call, so they report what is stored, not what was last
 * painted.
 */
#include "asset/commonlib/grid/WindowThemeManager.h"

#include <cstdlib>

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include "platform/fs/IniFile.h"
#include "platform/fs/SettingsFolder.h"
#include "platform/text/Format.h"

namespace Tessilon {

CWindowThemeManager* CWindowThemeManager::_themeManager = nullptr;

void CThemePaintManager::SetTheme(int theme)
{
    // The cast also gives null for an application without widgets, which has no style to set.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    if (theme == 3) {
        // The platform's own look is the classic one the client's
        // "系统原生风格" draws too; the running style would be Fusion again
        // after either Office look.
        if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) {
            QApplication::setStyle(classic);
            QApplication::setPalette(classic->standardPalette());
        }
        return;
    }
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        // QApplication takes ownership of the style, so it is not deleted here.
        QApplication::setStyle(fusion);
        // Starting from the style's standard palette drops the blue window colour when theme 2
        // gives way to 0 or 1.
        QPalette palette = fusion->standardPalette();
        if (theme == 2)
            palette.setColor(QPalette::Window, QColor(216, 228, 248));
        QApplication::setPalette(palette);
    }
}

CWindowThemeManager* CWindowThemeManager::GetInstance()
{
    if (!_themeManager)
        _themeManager = new CWindowThemeManager;
    return _themeManager;
}

std::string CWindowThemeManager::GetAppPath()
{
    std::string folder = Path::SettingsFolder();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

std::string CWindowThemeManager::ThemeFile()
{
    return GetAppPath() + "windowtheme.ini";
}

int CWindowThemeManager::GetCurTheme()
{
    CIniFile ini;
    if (!ini.Load(ThemeFile()))
        return 0;
    // The profile read: leading digits, anything else 0.
    return std::atoi(ini.GetString("WindowTheme", "theme", "0").c_str());
}

int CWindowThemeManager::GetPaneSetting()
{
    CIniFile ini;
    if (!ini.Load(ThemeFile()))
        return 2;
    // The 2 stands in only for a missing file or key; a stored text without leading digits reads
    // as 0.
    return std::atoi(ini.GetString("WindowTheme", "pane", "2").c_str());
}

void CWindowThemeManager::SaveTheme(int theme)
{
    CIniFile ini;
    const std::string file = ThemeFile();
    // A file that cannot be read is not overwritten with a theme alone.
    if (!Path::CreateSettingsFolder(GetAppPath()) || !ini.Load(file))
        return;
    // Changing the loaded contents, not a new file, keeps the other keys, such as "pane", through
    // the save.
    ini.SetString("WindowTheme", "theme", Format("%d", theme));
    static_cast<void>(ini.Save(file));
}

void CWindowThemeManager::SetCurTheme(CThemePaintManager* paint, IThemeDockingPanes* panes, int theme)
{
    if (paint)
        paint->SetTheme(theme);
    if (panes) {
        panes->SetTheme(theme == 2 ? 5 : 1);
        panes->SetTabAppearance(5);
        panes->SetTabColor(2);
    }
    SaveTheme(theme);
}

}  // namespace Tessilon
