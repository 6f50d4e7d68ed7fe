#pragma once

// The design document in tests: over a task folder of the demo's shape, the
// client's command bars as a plain main window with bars 509 and 515,
// commands through a router whose route is the document, the indicator
// dialog answered from a list, and a host that answers message 1725 with a
// result document, a plain query document or nothing.

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>

#include <gtest/gtest.h>

#include "platform/ui/qt/CommandRouter.h"
#include "query/QueryHost.h"
#include "query/QueryParam.h"
#include "query/QueryResultDoc.h"
#include "query/design/DesignCommandBars.h"
#include "query/ui/QueryCommandBars.h"
#include "query/design/QueryDesignDoc.h"
#include "query/tests/QueryTaskFolder.h"

namespace QueryTest {

class ScriptedDesignDoc : public Query::CQueryDesignDoc {
public:
    // Each call takes the next answer; none left cancels. With the dialog
    // flag the real dialog is shown.
    std::deque<std::vector<std::string>> scalarAnswers;
    bool realScalarDialog = false;
    std::set<std::string> unitAnswer;
    bool unitsOk = false;
    bool realUnitDialog = false;

protected:
    bool SelectScalars(STSCALARS& scalars) override
    {
        if (realScalarDialog)
            return CQueryDesignDoc::SelectScalars(scalars);
        if (scalarAnswers.empty())
            return false;
        scalars.scalars = scalarAnswers.front();
        scalarAnswers.pop_front();
        return true;
    }
    bool SelectUnits(std::set<std::string>& units) override
    {
        if (realUnitDialog)
            return CQueryDesignDoc::SelectUnits(units);
        if (unitsOk)
            units = unitAnswer;
        return unitsOk;
    }
};

// The client's main frame as the run sees it.
struct FakeQueryHost : Query::IQueryHost {
    enum Answer { RESULT, PLAIN, NONE } answer = RESULT;
    int sent = 0;
    std::unique_ptr<Query::CQueryDoc> doc;

    long SendMessage(unsigned message, unsigned long, long) override
    {
        if (message != WM_QUERY_RESULT)
            return 0;
        ++sent;
        if (answer == RESULT)
            doc = std::make_unique<Query::CQueryResultDoc>();
        else if (answer == PLAIN)
            doc = std::make_unique<Query::CQueryDoc>();
        return 1;
    }
    Query::CQueryDoc* GetActiveQueryDocument() override { return doc.get(); }
    Query::CQueryResultDoc* Result() const { return dynamic_cast<Query::CQueryResultDoc*>(doc.get()); }
};

// Writes a template book "<root>/<relative>" of one indicator table made
// from the task's tables: kind 2 across, kind 3 down, kind 4 one row.
void WriteDesignTemplate(const QueryTaskFolder& folder, const std::string& relative, int kind,
                         const std::vector<std::string>& indicators, const std::string& condition = "");

class DesignDocTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Root() const { return folder.Folder() + "/查询/模板/"; }
    // Opens the document and activates it.
    void Open();
    Query::CQueryDesignDoc::Node* Named(const std::string& name) const;
    void Select(const std::string& name);
    bool Run(unsigned id) { return router.Execute(id); }
    CommandState State(unsigned id) const { return router.Query(id); }
    std::string Combo() const;

    QueryTaskFolder folder;
    QMainWindow bars;
    FakeQueryHost host;
    std::unique_ptr<ScriptedDesignDoc> doc = std::make_unique<ScriptedDesignDoc>();
    CommandRouter router;
};

}  // namespace QueryTest
