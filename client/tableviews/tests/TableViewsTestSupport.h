#pragma once

// What the editor tests of the table views share: one application for the
// run, the demo task opened as a document whose script engine is running,
// and a plain widget hosting a client editor window as the formula view
// will host it.

#include <QApplication>
#include <QWidget>

#include <Qsci/qsciscintilla.h>

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "client/demo/DemoTask.h"
#include "client/document/QuorbinDoc.h"
#include "client/tableviews/AutoComplete.h"
#include "client/tableviews/ScintillaWnd.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"
#include "report/script/ScriptFhEngine.h"
#include "script/JSScriptRuntime.h"

namespace TableViewsTest {

// The demo task, open, with its engine initialised over its tables.
struct OpenDemoTask {
    OpenDemoTask()
    {
        std::string error;
        EXPECT_TRUE(QuarneDemo::MakeDemoTaskFolder(dir.path.string(), &error)) << error;
        RecordingMessageSink quiet;
        EXPECT_TRUE(doc.OnOpenTask((dir.path / "demo.kvt").string()));
        EXPECT_EQ(1, doc.GetScriptEngine()->Init(JSScriptRuntime::GetInstance()->GetJSRuntime(), nullptr,
                                                 doc.GetTables()));
    }
    ZkTest::TempDir dir;
    CQuorbinDoc doc;
};

// A client editor in a plain widget that passes its notifications to a
// completion, and answers the completion as the formula view would.
struct EditorOwner : Quarne::IAutoCompleteOwner {
    EditorOwner()
    {
        host.resize(600, 400);
        editor.Create("formula", ScintillaCore::WND_STYLE_VISIBLE, CRect(0, 0, 600, 400), &host, 1034);
        editor.Init();
        editor.SetNotifyHandler([this](const ScintillaCore::EditorNotification& n) {
            if (completion)
                completion->OnEditorNotify(n, nullptr);
        });
    }
    Quarne::CScintillaWnd* GetEditor() override { return &editor; }
    CFhBaseDoc* GetDocument() override { return document; }
    std::string GetCurrentTableName(long) override { return tableName; }

    QWidget host;
    Quarne::CScintillaWnd editor;
    Quarne::CAbstractAutoComplete* completion = nullptr;
    CFhBaseDoc* document = nullptr;
    std::string tableName;
};

}  // namespace TableViewsTest
