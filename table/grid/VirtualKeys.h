#pragma once

// Key, button and scroll codes the grid windows speak in: the virtual-key codes of
// the keys they act on, and the flags of the keys and buttons held during a
// mouse or drag event. Hosts read the same codes in the focus-move records.

constexpr unsigned VK_BACK = 0x08;
constexpr unsigned VK_TAB = 0x09;
constexpr unsigned VK_RETURN = 0x0D;
constexpr unsigned VK_ESCAPE = 0x1B;
constexpr unsigned VK_PRIOR = 0x21;  // Page Up
constexpr unsigned VK_NEXT = 0x22;   // Page Down
constexpr unsigned VK_END = 0x23;
constexpr unsigned VK_HOME = 0x24;
constexpr unsigned VK_LEFT = 0x25;
constexpr unsigned VK_UP = 0x26;
constexpr unsigned VK_RIGHT = 0x27;
constexpr unsigned VK_DOWN = 0x28;
constexpr unsigned VK_DELETE = 0x2E;
constexpr unsigned VK_F4 = 0x73;

constexpr unsigned MK_LBUTTON = 0x01;
constexpr unsigned MK_RBUTTON = 0x02;
constexpr unsigned MK_SHIFT = 0x04;
constexpr unsigned MK_CONTROL = 0x08;
constexpr unsigned MK_MBUTTON = 0x10;
constexpr unsigned MK_ALT = 0x20;  // drag and drop only

// Scroll codes of OnHScroll and OnVScroll.
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEUP = 0;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_LEFT = 6;
constexpr int SB_TOP = 6;
