// The three window styles of 高级 › 窗口样式 as Qt can draw them: each
// gives the menu bar, tool bars, status bar, tab strips and the selection
// a look of its own, so that a user sees which one is on.
#include "client/frame/MainFrame.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace {

struct FrameLookSheet {
    const char* style;  // Qt's style underneath; empty: the platform's own
    QColor window;
    QColor highlight;
    const char* sheet;
};

// Office XP: white-grey bars, flat tabs, a pale blue selection with a navy
// frame.
const FrameLookSheet kOfficeXpLook = {
    "Fusion", QColor(246, 245, 242), QColor(182, 189, 210),
    "QMenuBar, QToolBar { background: #f6f5f2; border: none; }"
    "QToolBar { border-bottom: 1px solid #d6d3ce; }"
    "QMenuBar::item:selected, QMenu::item:selected, QToolButton:hover"
    " { background: #b6bdd2; border: 1px solid #0a246a; color: black; }"
    "QMenu { background: white; border: 1px solid #666666; }"
    "QStatusBar { background: #f6f5f2; border-top: 1px solid #d6d3ce; }"
    "QTabBar::tab { background: #f6f5f2; border: 1px solid #d6d3ce; padding: 3px 8px; }"
    "QTabBar::tab:selected { background: white; border-bottom-color: white; }"};

// Office 2003: blue gradient bars and tabs, an orange selection.
const FrameLookSheet kOffice2003Look = {
    "Fusion", QColor(216, 228, 248), QColor(255, 211, 140),
    "QMenuBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e3efff, stop:1 #c4dafa); }"
    "QToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e3efff, stop:1 #9ebfef);"
    " border: 1px solid #6f9dd9; border-radius: 3px; }"
    "QMenuBar::item:selected, QMenu::item:selected, QToolButton:hover"
    " { background: #ffd38c; border: 1px solid #000080; color: black; }"
    "QMenu { background: #fafafa; border: 1px solid #002d96; }"
    "QStatusBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #c4dafa, stop:1 #9ebfef); }"
    "QTabBar::tab { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e3efff, stop:1 #9ebfef);"
    " border: 1px solid #6f9dd9; border-top-left-radius: 4px; border-top-right-radius: 4px; padding: 3px 8px; }"
    "QTabBar::tab:selected { background: #ffd38c; }"};

// Native XP: the classic grey of the platform with a navy selection.
const FrameLookSheet kNativeXpLook = {
    "Windows", QColor(212, 208, 200), QColor(10, 36, 106),
    "QMenuBar, QToolBar, QStatusBar { background: #d4d0c8; }"
    "QMenuBar::item:selected, QMenu::item:selected { background: #0a246a; color: white; }"
    "QTabBar::tab { background: #d4d0c8; border: 2px outset #ffffff; padding: 3px 8px; }"
    "QTabBar::tab:selected { background: #ece9d8; }"};

}  // namespace

void CMainFrame::ApplyWindowStyle(int paintTheme, int paneTheme)
{
    m_nPaintTheme = paintTheme;
    m_nPaneTheme = paneTheme;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    const FrameLookSheet& look = paintTheme == 2 ? kOffice2003Look : paintTheme == 3 ? kNativeXpLook : kOfficeXpLook;
    // One style object per look for the life of the program: widgets keep
    // a pointer to the style they were polished with.
    static QStyle* const fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    static QStyle* const windows = QStyleFactory::create(QStringLiteral("Windows"));
    QStyle* base = QString::fromLatin1(look.style) == QLatin1String("Windows") ? windows : fusion;
    // The sheet's style keeps the palette it found: off first, on last.
    setStyleSheet(QString());
    setStyle(base);
    QPalette palette = base != nullptr ? base->standardPalette() : QPalette();
    palette.setColor(QPalette::Window, look.window);
    palette.setColor(QPalette::Button, look.window);
    palette.setColor(QPalette::Highlight, look.highlight);
    palette.setColor(QPalette::HighlightedText, look.highlight.lightness() > 128 ? Qt::black : Qt::white);
    setPalette(palette);
    setStyleSheet(QString::fromLatin1(look.sheet));
}
