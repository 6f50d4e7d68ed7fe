#pragma once

// The demo task opened in data entry, with the script engine data entry
// starts, and units added up to a count (keys "200000", "200010", ...; named
// "单位<i>" when asked), in a folder of its own under the temporary folder.
// Any failure ends the benchmark program.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchScratch.h"
#include "client/demo/DemoTask.h"
#include "client/document/QuorbinDoc.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/factory/DBFScriptDataSource.h"
#include "report/script/ScriptFhEngine.h"
#include "report/unit/IUnitManager.h"

struct DemoBenchTask {
    BenchStats::ScratchFolder scratch;
    std::filesystem::path dir;
    CQuorbinDoc doc;
    RecordingMessageSink quiet;

    DemoBenchTask(const std::string& name, int units, bool named)
        : scratch(BenchStats::ScratchFolder::InTemp("zk-" + name + "-bench"), false), dir(scratch.Path())
    {
        std::string error;
        if (!QuarneDemo::MakeDemoTaskFolder(dir.string(), &error) || !doc.OnOpenTask((dir / "demo.kvt").string()) ||
            doc.EnterDataMode(doc.GetMode()) != 1) {
            std::fprintf(stderr, "the demo task did not open: %s\n", error.c_str());
            std::exit(1);
        }
        // Data entry starts the task's script engine as the window does, with
        // the task's objects and the global functions its scripts call
        // ("loaddict" in the quick query's common script among them).
        if (doc.GetScriptEngine() == nullptr || doc.GetScriptEngine()->GetGlobalJsObject() == nullptr) {
            std::fprintf(stderr, "the script engine did not start\n");
            std::exit(1);
        }
        IUnitManager* manager = doc.GetUnitManager();
        for (int i = manager->GetUnitCount(); i < units; ++i) {
            const std::string key = Format("%05d0", 20000 + i);
            if (manager->AddUnit(key.c_str()) != 1 ||
                (named && manager->SetUnitName(key.c_str(), Format("单位%d", i).c_str()) != 1)) {
                std::fprintf(stderr, "unit %s could not be added\n", key.c_str());
                std::exit(1);
            }
        }
        doc.InitUnitOrder();
    }
    DemoBenchTask(const DemoBenchTask&) = delete;
    DemoBenchTask& operator=(const DemoBenchTask&) = delete;
};
