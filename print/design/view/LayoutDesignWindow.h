#pragma once

// The window "打印设计" around a design surface: the toolbars "自定义图形"
// (153, left) and "对齐" (146, bottom) with the designer's commands, and a
// bar with undo (Ctrl+Z), redo (Ctrl+Y), "上一页" and "下一页". Every
// action is named by its command and routed: the surface first, then the
// owner's target (printing); a command nobody handles stays disabled.
// Closing the window ends what a tool is doing.

#include <memory>
#include <string>

class CommandRouter;
class CommandTarget;
class CTablePrintSetup;
class QMainWindow;
class QWidget;

namespace ZelkorPrint {

class LayoutDesignCanvas;

class LayoutDesignWindow {
public:
    explicit LayoutDesignWindow(CTablePrintSetup* setup, QWidget* parent = nullptr);
    ~LayoutDesignWindow();
    LayoutDesignWindow(const LayoutDesignWindow&) = delete;
    LayoutDesignWindow& operator=(const LayoutDesignWindow&) = delete;

    QMainWindow* GetWindow() const;
    LayoutDesignCanvas& GetCanvas() const;
    CommandRouter& GetRouter() const;
    // The owner's commands (the print and preview of its build), asked
    // after the surface.
    void SetOwnerTarget(CommandTarget* target);
    // A text button of the page bar for an owner command.
    void AddOwnerCommand(unsigned id, const std::string& text);

    struct Window;

private:
    std::unique_ptr<Window> m_pWindow;
};

} // namespace ZelkorPrint
