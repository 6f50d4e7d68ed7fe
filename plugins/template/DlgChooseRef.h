#pragma once

// The choice of one mapping file where a conversion's ".referfilename"
// names several, as the plug-ins that allow it offer it: the names split at
// commas, then a list in a small dialog.

#include <string>
#include <vector>

namespace ZvTemplate {

// The pieces of a ".referfilename" value: split at commas, a run of commas
// one separator; a value that begins with a comma is one piece as it is.
std::vector<std::string> SplitReferNames(const std::string& value);

// What differs between the plug-ins' choosers: the dialog's resource, its
// caption, the list's ID and whether the list sorts the names.
struct MappingChooserLook {
    const char* dialogId;
    const char* caption;
    const char* listId;
    bool sorted;
};

// Offers the names in a modal list with "确定" (1) and "取消" (2); 确定
// without a selection does nothing. False when cancelled.
bool ChooseMappingName(const std::vector<std::string>& names, std::string& chosen, const MappingChooserLook& look);

}  // namespace ZvTemplate
