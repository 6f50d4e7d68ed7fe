#pragma once

// The demo task open in data entry, for the builders, the schema run and
// the unit panes; with a recording message sink.

#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "client/document/tests/TaskDocumentSupport.h"
#include "client/document/SelSumSchema.h"
#include "platform/ui/MessageSink.h"
#include "report/factory/DBFScriptDataSource.h"
#include "report/script/ScriptFhEngine.h"
#include "script/JSScriptRuntime.h"
#include "report/unit/ITreeNodeBuilder.h"
#include "report/unit/IUnitManager.h"

namespace UnitsTest {

struct DemoDocument {
    DocTest::DemoFolder demo;
    DocTest::RecordingHost host;
    CQuorbinDoc doc;
    RecordingMessageSink sink;

    DemoDocument()
    {
        doc.SetHost(&host);
        EXPECT_TRUE(doc.OnOpenTask(demo.Task()));
        EXPECT_EQ(doc.EnterDataMode(doc.GetMode()), 1);
        // The task's tables as script objects over the document's data
        // source, as the calculation's start-up makes them.
        EXPECT_EQ(1, doc.GetScriptEngine()->Init(JSScriptRuntime::GetInstance()->GetJSRuntime(),
                                                 doc.GetScriptDataSource(), doc.GetTables()));
        sink.Clear();
    }
    IUnitManager& Units() { return *doc.GetUnitManager(); }

    // A schema read from text, held by the document for the tree of kind 1.
    std::shared_ptr<CSelSumSchema> UseSchema(const std::string& xml)
    {
        auto schema = std::make_shared<CSelSumSchema>();
        EXPECT_TRUE(schema->LoadBytes(xml)) << schema->GetLastError();
        doc.SetSumSchema(schema);
        return schema;
    }
};

// "name[child,child]" per root, children by their codes; the tree's shape
// in one text.
inline std::string TreeShape(ITreeNodeBuilder& builder)
{
    std::list<ITreeNodeBuilder::Node*> roots;
    builder.GetRootNodes(roots);
    std::string text;
    for (ITreeNodeBuilder::Node* root : roots) {
        if (!text.empty())
            text += " ";
        text += root->name + "(" + root->code + ")[";
        bool first = true;
        for (ITreeNodeBuilder::Node* child : root->children) {
            text += (first ? "" : ",") + child->code;
            first = false;
        }
        text += "]";
    }
    return text;
}

}  // namespace UnitsTest
