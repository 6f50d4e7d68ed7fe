// A query window draws its tables in modes of its own (grey heads, values);
// closing it gives back the modes of data entry, whether its view or its
// document goes first.

#include <memory>

#include <gtest/gtest.h>

#include "client/analysis/results/QueryResultDoc.h"
#include "client/analysis/results/QueryView.h"
#include "table/Cell.h"

namespace {

TEST(QueryWindowModes, ClosingInEitherOrderGivesBackTheModesOfDataEntry)
{
    for (const bool viewFirst : {true, false}) {
        for (const int entryDrawMode : {0, 2}) {
            CCell::m_nDispContent = 1;
            CCell::m_nDrawMode = entryDrawMode;
            auto document = std::make_unique<Quarne::CQueryResultDoc>(nullptr);
            auto view = std::make_unique<Quarne::CQueryView>(document.get());
            EXPECT_EQ(CCell::m_nDrawMode, 2) << "the result draws grey heads";
            // 40396 as the user may press it: the window's own choice.
            CCell::m_nDrawMode = 0;
            CCell::m_nDispContent = 0;
            if (viewFirst) {
                view.reset();
                document.reset();
            } else {
                view->ReleaseDocument();
                document.reset();
                view.reset();
            }
            EXPECT_EQ(CCell::m_nDrawMode, entryDrawMode) << "view first " << viewFirst;
            EXPECT_EQ(CCell::m_nDispContent, 1) << "view first " << viewFirst;
        }
    }
}

}  // namespace
