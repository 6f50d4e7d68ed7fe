#pragma once

// The menus and toolbars of the main window, one table per resource ID.
// An entry with ID 0 and no items is a separator; an entry with items is a
// submenu. Packages that bring commands add their entries to the tables.

#include <string>
#include <vector>

struct CommandBarEntry {
    unsigned id = 0;
    std::string text;
    std::vector<CommandBarEntry> items;
};

// The menu bar of the resource: its top-level menus; empty when unknown.
std::vector<CommandBarEntry>& MenuTable(unsigned resource);
// The buttons and controls of the toolbar resource; empty when unknown.
std::vector<CommandBarEntry>& ToolBarTable(unsigned resource);
