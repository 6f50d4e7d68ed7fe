#pragma once

// The splash window: bitmap 104 (which the optional resource file may
// replace) in a borderless window of its size, centred on the screen, while
// the client starts. It ends when its display time is over or at the first
// key or mouse-button press anywhere in the program, which it swallows, so
// the key reaches no window. At most one exists.

class QWidget;

class CSplashWnd {
public:
    CSplashWnd() = delete;

    // The allow flag of the command line; allowed unless set otherwise.
    static void EnableSplashScreen(bool enable);
    // Shows the splash when splash windows are allowed and none is shown;
    // without bitmap 104 nothing is shown.
    static void ShowSplashScreen();
    // Destroys the splash shown now, if any.
    static void HideSplashScreen();
    // Runs the event loop until the splash shown now is gone.
    static void WaitUntilClosed();
    // The window shown now; null when none.
    static QWidget* GetWindow();
    // How long the splash stays at most: 750 ms, shortened in tests.
    static void SetDisplayTime(int milliseconds);
    static int GetDisplayTime();
};
