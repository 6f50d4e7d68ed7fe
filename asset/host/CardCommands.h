#pragma once

// The table tools of the asset host over a card window: menus on the
// card's menu bar (HostMenuBar.h) with "查找" (Ctrl+F) over the card's table, unit cells found by
// their unit's name; "选择显示列", the columns shown kept in "show.config";
// "另存为...", the card's tables saved as a workbook, text or an XML book;
// "窗口风格", the theme kept in "windowtheme.ini"; and "对照表...", the
// code correspondence over weisheng_gb. Each action's objectName is its
// caption.

#include <memory>

#include <QObject>

class CCardWindow;
class QMenuBar;

namespace Tessilon {
class CThemePaintManager;
class FindInTable;
}

class CCardCommands : public QObject {
public:
    // Adds the menus to the card's menu bar (which the card owns) and
    // applies the stored theme.
    explicit CCardCommands(CCardWindow& card);
    ~CCardCommands() override;

    void OnFind();
    void OnChooseColumns();
    void OnSaveAs();
    void OnWindowTheme(int theme);
    void OnCorrespondence();

    QMenuBar* GetMenuBar() const { return m_pMenuBar; }
    Tessilon::FindInTable* GetFind() const { return m_pFind.get(); }

private:
    void AddThemeMenu(QMenuBar* bar);

    CCardWindow& m_card;
    QMenuBar* m_pMenuBar = nullptr;
    std::unique_ptr<Tessilon::FindInTable> m_pFind;
    std::unique_ptr<Tessilon::CThemePaintManager> m_pPaint;
};
