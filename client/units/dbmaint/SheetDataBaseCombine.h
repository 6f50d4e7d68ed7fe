#pragma once

// The merge wizard until the database-merge package brings it: what the
// task document hands it (caption, mode, the document, the units already in
// the database) and the target it names. DoModal is answered through
// s_pRunner (IDCANCEL when none is installed, so the commands that run it
// stay disabled in the program).

#include <map>
#include <string>

class CQuorbinDoc;

struct CSheetDataBaseCombine {
    CSheetDataBaseCombine(std::string caption, CQuorbinDoc* document, int mode = 0)
        : m_strCaption(std::move(caption)), m_pDocument(document), m_nMode(mode)
    {
    }

    std::string m_strCaption;
    CQuorbinDoc* m_pDocument;
    int m_nMode;
    // Key to name of the units already in the current database.
    std::map<std::string, std::string> m_existingUnits;
    // The database the wizard merged into.
    std::string m_strTargetDBName;

    inline static int (*s_pRunner)(CSheetDataBaseCombine& wizard) = nullptr;
    int DoModal() { return s_pRunner ? s_pRunner(*this) : 2; }
};
