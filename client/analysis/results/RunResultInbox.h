#pragma once

// The result document a query design's run fills (message 1725 asks the
// main window for one): the run gives its tables to a result document of
// the query module, and the client's result window takes them from this
// inbox into its own document at once, so that a run's result offers the
// commands of "查询结果" (save, save as, print, sort, chart, Excel, the
// table menu). The inbox itself never keeps a table.

#include <functional>
#include <vector>

#include "query/QueryResultDoc.h"

class CTable;

namespace Quarne {

class CRunResultInbox : public Query::CQueryResultDoc, private Query::IQueryView {
public:
    // The receiver owns the tables it is given.
    using Receiver = std::function<void(std::vector<CTable*>)>;

    explicit CRunResultInbox(Receiver receiver);
    ~CRunResultInbox() override;
    CRunResultInbox(const CRunResultInbox&) = delete;
    CRunResultInbox& operator=(const CRunResultInbox&) = delete;

private:
    void OnUpdate(int hint) override;

    Receiver m_receiver;
};

}  // namespace Quarne
