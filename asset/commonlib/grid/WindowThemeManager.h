#pragma once

// The visual theme of the asset modules' windows: one paint-theme number
// (0 and 1 the Fusion look, 2 Fusion with a light blue window, 3 the
// platform's classic look, Qt's "Windows" style), kept in "windowtheme.ini" of the asset program folder
// (section "WindowTheme", key "theme"), so the modules of one installation
// share it. A missing file or key reads as 0.
//
// SetCurTheme applies the number to the paint manager given (the
// application's style and palette) and to the docking panes given (their
// theme 5 for paint theme 2, else 1; tabs of appearance 5 in colour set 2),
// and stores it in every case.

#include <string>

#include "asset/commonlib/TessilonExport.h"

namespace Tessilon {

// The command bars' look: by default the application's style and palette.
class TESSILON_API CThemePaintManager {
public:
    virtual ~CThemePaintManager() = default;
    virtual void SetTheme(int theme);
};

// What the theme asks of a window's docking panes; the query frame
// implements it.
class TESSILON_API IThemeDockingPanes {
public:
    virtual ~IThemeDockingPanes() = default;
    virtual void SetTheme(int theme) = 0;
    virtual void SetTabAppearance(int appearance) = 0;
    virtual void SetTabColor(int colorSet) = 0;
};

class TESSILON_API CWindowThemeManager {
public:
    static CWindowThemeManager* GetInstance();

    int GetCurTheme();
    // The panes' setting ("pane" of the same section, 2 when the file or
    // the key is missing), which the property grids' look follows.
    int GetPaneSetting();
    // Either manager may be null; the theme is stored all the same.
    void SetCurTheme(CThemePaintManager* paint, IThemeDockingPanes* panes, int theme);

protected:
    CWindowThemeManager() = default;
    // The asset program folder, ending in "/".
    std::string GetAppPath();
    void SaveTheme(int theme);

private:
    std::string ThemeFile();
    static CWindowThemeManager* _themeManager;
};

}  // namespace Tessilon
