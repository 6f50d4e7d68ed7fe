#pragma once

// What the analysis tests share: the demo task folder made by the demo
// maker, opened in data entry with unit 100009 current, and the demo's
// query designs read from its "查询/模板/".

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "client/analysis/results/DesignQueryDoc.h"
#include "client/demo/DemoTask.h"
#include "client/document/QuorbinDoc.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"

namespace AnalysisTest {

struct DemoTask {
    DemoTask()
    {
        std::string error;
        EXPECT_TRUE(QuarneDemo::MakeDemoTaskFolder(dir.path.string(), &error)) << error;
        RecordingMessageSink quiet;
        EXPECT_TRUE(doc.OnOpenTask(Folder() + "/demo.kvt"));
        EXPECT_EQ(doc.EnterDataMode(doc.GetMode()), 1);
        doc.SetCurrentUnitKey("100009");
        doc.ClearAllTables();
        EXPECT_EQ(doc.LoadUnitData(), 1);
    }
    std::string Folder() const { return dir.path.string(); }
    std::string Template(const char* name) const { return Folder() + "/查询/模板/" + name + ".template"; }
    // A design document over one of the demo's templates.
    std::unique_ptr<Quarne::CDesignQueryDoc> Design(const char* name) const
    {
        auto design = std::make_unique<Quarne::CDesignQueryDoc>();
        std::string error;
        EXPECT_TRUE(design->ReadTemplate(Template(name), error)) << error;
        return design;
    }

    ZkTest::TempDir dir;
    CQuorbinDoc doc;
};

// A cell's text, a number in its shortest form ("390.000000" as "390").
inline std::string ShownValue(const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end == text.c_str() || *end != '\0')
        return text;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.10g", value);
    return buffer;
}

// The texts of the table's rows from the first, cells joined by "|"; rows
// of empty cells left out.
inline std::vector<std::string> RowTexts(const CTable& table, int first = 0)
{
    std::vector<std::string> rows;
    for (int r = first; r < table.GetRowCount(); ++r) {
        std::string line;
        bool any = false;
        for (int c = 0; c < table.GetColumnCount(); ++c) {
            const std::string text = table.GetCellValue(r, c);
            any = any || !text.empty();
            line += (c ? "|" : "") + ShownValue(text);
        }
        if (any)
            rows.push_back(line);
    }
    return rows;
}

// The task table of that identifier.
inline CTable* TableOf(CQuorbinDoc& doc, const char* id)
{
    for (CTable* table : doc.GetTables()) {
        if (table->GetTableID() == id)
            return table;
    }
    ADD_FAILURE() << id;
    return nullptr;
}

// Runs the steps on the next modal dialog once it is up; a dialog still
// open after them is cancelled.
inline void WhenModal(std::function<void(QDialog*)> steps)
{
    QTimer::singleShot(0, [steps] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            WhenModal(steps);
            return;
        }
        steps(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

}  // namespace AnalysisTest
