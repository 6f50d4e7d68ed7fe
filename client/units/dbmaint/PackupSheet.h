#pragma once

// The database reorganisation wizard until its package brings it: the
// document and the database it works on. DoModal is answered through
// s_pRunner (IDCANCEL when none is installed).

class CFhDBFDatabase;
class CQuorbinDoc;

struct CPackupSheet {
    CPackupSheet(CQuorbinDoc* document, CFhDBFDatabase* database) : m_pDocument(document), m_pDatabase(database) {}

    CQuorbinDoc* m_pDocument;
    CFhDBFDatabase* m_pDatabase;

    inline static int (*s_pRunner)(CPackupSheet& wizard) = nullptr;
    int DoModal() { return s_pRunner ? s_pRunner(*this) : 2; }
};
