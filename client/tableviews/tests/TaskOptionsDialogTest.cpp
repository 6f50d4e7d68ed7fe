/*
 * Checks that the options dialog reaches the document and its files only after it is confirmed. A
 * demo task is opened, a static runner hook answers in place of a user, and command 40791 is sent
 * through the frame document twice: first cancelled, then confirmed.
 */
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "client/document/FrameTaskDocument.h"
#include "client/document/tests/TaskDocumentSupport.h"
#include "client/tableviews/InputOptionDlg.h"
#include "client/tableviews/TableViewCommands.h"
#include "platform/fs/AtomicFile.h"
#include "platform/ui/MessageSink.h"

// Command 40791: dialog 294 over the task options, as the program installs
// it in the task document's command table.

using DocTest::DemoFolder;

namespace {

std::string OptionDialogBytes(const std::string& path)
{
    std::string bytes;
    (void)AtomicFile::ReadBytes(path, bytes);
    return bytes;
}

}  // namespace

TEST(TaskOptionFile, ACancelledOptionsDialogChangesNothing)
{
    DemoFolder demo;
    RecordingMessageSink sink;
    Quarne::InstallTableViewCommands();
    CQuorbinDoc doc;
    ASSERT_TRUE(doc.OnOpenTask(demo.Task()));
    const TaskOptions before = doc.GetOptions();
    const std::string config = OptionDialogBytes(demo.File("config.properties"));
    CInputOptionDlg::s_pRunner = [](CInputOptionDlg&) { return IDCANCEL; };
    ASSERT_TRUE(doc.GetFrameDocument().OnCommand(40791));
    // Comparing the raw bytes of the whole structure notices a change to any option without
    // listing the fields.
    EXPECT_EQ(std::memcmp(&before, &doc.GetOptions(), sizeof before), 0);
    // Neither opening the task nor cancelling may leave an options file behind.
    EXPECT_FALSE(std::filesystem::exists(demo.File("demo.FNI")));
    EXPECT_EQ(OptionDialogBytes(demo.File("config.properties")), config);

    // Confirmed: bHzReadOnly is the inverse of its check box, and the file
    // is written.
    CInputOptionDlg::s_pRunner = [](CInputOptionDlg& dialog) {
        dialog.bHzEditable = 0;
        dialog.options.nFloatRows = 77;
        dialog.bCalcWhenTableSelected = false;
        return 1;
    };
    ASSERT_TRUE(doc.GetFrameDocument().OnCommand(40791));
    // The hook is static and outlives this test, so it is cleared to keep the lambda from
    // answering a dialog in a later one.
    CInputOptionDlg::s_pRunner = nullptr;
    EXPECT_EQ(doc.GetOptions().bHzReadOnly, 1);
    // Read back into a fresh structure, so the values checked below come from the disk and not
    // from the document.
    TaskOptions read{};
    EXPECT_TRUE(TaskOptionFile::LoadTaskOptions(demo.File("demo.FNI"), read));
    EXPECT_EQ(read.nFloatRows, 77);
    EXPECT_EQ(read.bHzReadOnly, 1);
    EXPECT_NE(OptionDialogBytes(demo.File("config.properties")).find("calculate.auto.whenTableSelected=false"),
              std::string::npos);
    EXPECT_TRUE(sink.Texts().empty());
}
