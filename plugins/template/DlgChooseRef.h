#pragma once

// The choice of one mapping file where a conversion's ".referfilename"
// names several, as the plug-ins that allow it offer it: the names split at
// commas, then CDlgChooseRef, a list in a small dialog.

#include <string>
#include <vector>

namespace ZvTemplate {

// The pieces of a ".referfilename" value: split at commas, a run of commas
// one separator; a value that begins with a comma is one piece as it is.
std::vector<std::string> SplitReferNames(const std::string& value);

// Offers the choices in a modal list with "确定" (1) and "取消" (2), in the
// order given or sorted; 确定 without a selection does nothing. The caller
// fills the choices, calls DoModal and reads the chosen text on IDOK.
class CDlgChooseRef {
public:
    // What differs between the plug-ins' choosers: the dialog's resource,
    // its caption, the list's ID and whether the list sorts the names.
    struct Look {
        const char* dialogId;
        const char* caption;
        const char* listId;
        bool sorted;
    };

    explicit CDlgChooseRef(const Look& look) : m_look(look) {}

    // IDOK (1) with a choice made, IDCANCEL (2) otherwise.
    int DoModal();

    // The choice among names, as a plug-in's mapping chooser asks it; false
    // when cancelled.
    static bool Choose(const std::vector<std::string>& names, std::string& chosen, const Look& look);

    std::vector<std::string> m_choices;
    std::string m_chosen;

private:
    Look m_look;
};

}  // namespace ZvTemplate
