/*
 * Takes one task option file through loading, damaged values and saving. The test writes a file
 * with a foreign section and bad numbers, checks what each becomes on loading, then saves the
 * defaults and compares the whole file byte for byte. A last part checks that saving fails when
 * the path cannot be read.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "client/document/tests/TaskDocumentSupport.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"

using DocTest::DemoFolder;

namespace {

// A failed read is not reported but gives whatever is in bytes, so it shows up as a mismatch in
// the caller's comparison.
std::string OptionBytes(const std::string& path)
{
    std::string bytes;
    (void)AtomicFile::ReadBytes(path, bytes);
    return bytes;
}

}  // namespace

TEST(TaskOptionFile, DefaultsDamagedValuesAndTheBytesWritten)
{
    DemoFolder demo;
    const std::string path = demo.File("demo.FNI");
    TaskOptions options{};
    TaskOptionFile::ResetTaskOptions(options);
    EXPECT_TRUE(TaskOptionFile::LoadTaskOptions(path, options));
    EXPECT_EQ(options.nFloatRows, 500000);
    EXPECT_EQ(options.bAutoCalc, 1);
    EXPECT_EQ(options.bHzReadOnly, 0);

    // GBK text of another section. Saving has to keep it unchanged and in front of [task_option],
    // which is why it is compared again below.
    const std::string other = Text::Utf8ToGbk("; 注释\r\n[单位排列指标]\r\n甲=3\r\n\r\n");
    ASSERT_TRUE(AtomicFile::SaveBytes(
        path, other + "[task_option]\r\nnFloatRows=x5\r\nbAutoCalc=0\r\nbAutoCycle=0\r\nnDisplayTag=99999999999\r\n"));
    EXPECT_TRUE(TaskOptionFile::LoadTaskOptions(path, options));
    // x5 does not start with a digit and reads as 0, not as the default 500000.
    EXPECT_EQ(options.nFloatRows, 0);
    EXPECT_EQ(options.bAutoCalc, 0);
    EXPECT_EQ(options.bAutoCycle, 1);  // never taken back
    // 99999999999 does not fit an int and is held at the largest one.
    EXPECT_EQ(options.nDisplayTag, 2147483647);

    // Back to the defaults, so that the saved file shows them and not the damaged values just
    // loaded.
    TaskOptionFile::ResetTaskOptions(options);
    ASSERT_TRUE(TaskOptionFile::SaveTaskOptions(path, options));
    EXPECT_EQ(OptionBytes(path),
              other +
                  "[task_option]\r\nnFloatRows=500000\r\nbAutoCalc=1\r\nbAutoCycle=1\r\nnDisplayTag=0\r\n"
                  "bMultiItemOperate=1\r\nnDelAllChild=\r\nbNeedCheckWhenInput=1\r\nbGrayTableHeadWhileInput=1\r\n"
                  "bNeedSaveModifiedWhenShiftItem=1\r\nbClearDataWhenAddItem=1\r\nbNeedTreeNextTime=1\r\n"
                  "bBrowseStatus=0\r\nbIsChangeFormula=\r\nbIsSplitFormula=\r\nbAllowDelMultiItem=1\r\n"
                  "bAutoAppend=1\r\nbHzReadOnly=0\r\nbConsiderCheckWhileUpload=1\r\nbShowHRuler=1\r\nbShowVRuler=1\r\n");
    // Starts from zeros, so 500000 can only have come from the file.
    TaskOptions back{};
    EXPECT_TRUE(TaskOptionFile::LoadTaskOptions(path, back));
    EXPECT_EQ(back.nFloatRows, 500000);

    // A file that cannot be read is never written over.
    std::filesystem::create_directories(demo.File("dir.FNI"));
    // A directory stands at this path, so there is no file content to read and the save must
    // report failure.
    EXPECT_FALSE(TaskOptionFile::SaveTaskOptions(demo.File("dir.FNI"), options));
}

