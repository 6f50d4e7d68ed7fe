#pragma once

// The pictures of toolbar commands after the resource file's: the icon
// theme's picture for the command's freedesktop icon name, else a glyph of
// our own drawn for it. FrameResources' CommandIcon asks them in this order.

class QIcon;

// Null when no name is known for the command or no theme has its picture.
// The desktop's icon theme is used when it has the pictures; Tango
// (tango-icon-theme) stands behind it.
QIcon ThemeCommandIcon(unsigned id);
// Never null: a glyph of its own for the commands no theme covers (sort,
// chart, wizard, sum, the ten border buttons), a shape chosen by the ID for
// any other command.
QIcon DrawnCommandIcon(unsigned id);
