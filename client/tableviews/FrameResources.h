#pragma once

// Pictures of the main window: bitmaps by resource ID, the icons of toolbar
// commands and of docking panes. Each is read from the application's
// resources first (":/bitmaps/<id>.bmp", ":/toolbar/<id>.png"), which the
// optional resource library replaces; without one the built-in picture is
// drawn: the splash 104, the background 313, the pane icon strip 505.
// Commands without a picture there take the icon theme's or a glyph of our
// own (CommandIcons.h).

#include <QIcon>
#include <QImage>

// Null for an ID without a picture.
QImage FrameBitmap(unsigned id);
QIcon CommandIcon(unsigned id);
// The pane's icon from strip 505 (green transparent); null for a pane that
// has none.
QIcon PaneIcon(int paneId);
