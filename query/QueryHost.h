#pragma once

// What the query module asks of the program that hosts it: the client's
// main frame installs one at start-up. A run asks it for an empty result
// window with message 1725 and then takes the query document of the main
// window's active document window, which must be a result document before
// the run hands it any table.

#include "query/QueryExport.h"

namespace Query {

class CQueryDoc;

class QUERY_API IQueryHost {
public:
    // 1024 + 701: open an empty query result window and make it active.
    static constexpr unsigned WM_QUERY_RESULT = 1725;

    virtual ~IQueryHost() = default;
    virtual long SendMessage(unsigned message, unsigned long wParam, long lParam) = 0;
    // The query document of the active document window, or null.
    virtual CQueryDoc* GetActiveQueryDocument() = 0;
};

}  // namespace Query
