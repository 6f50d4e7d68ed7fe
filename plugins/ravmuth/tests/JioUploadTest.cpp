/*
 * Drives the two upload dialogs of the ravmuth plugin and its path helpers against a demo task on
 * disk, then reads the resulting .jio file back byte by byte. A fixture lays out the folders,
 * rewrites single settings and presses the start button, while messages are recorded instead of
 * shown. Package readers undo the container in steps: the fixed header, the embedded task
 * information, the zip, and finally the DBF tables with their trailers. Expectations cover what
 * the user sees (messages, status and time labels) and what is left on disk. The built library's
 * upload entry is also called directly, with arguments it must refuse and with good ones.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>

#include <filesystem>
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "common/plugin/PluginLibrary.h"
#include "common/plugin/ZvPluginAbi.h"
#include "dbf/DbaseFile.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "plugins/ravmuth/DlgJioExport.h"
#include "plugins/ravmuth/DlgJioUpload.h"
#include "plugins/ravmuth/JioDialogParts.h"
#include "plugins/ravmuth/JioPaths.h"
#include "platform/gdi/tests/FontLeakSuppression.h"
#include "plugins/template/tests/DemoPluginFixture.h"

namespace {

namespace fs = std::filesystem;
using ZkTest::ReadFile;
using ZkTest::WriteFile;

// Widgets need a QApplication, and a process may hold only one, so later calls find the first
// instance and do nothing. The argument count and array are static because QApplication keeps
// references to them for its whole life.
void RavmuthTestApp()
{
    static int argc = 1;
    static char name[] = "ravmuth_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// Controls are found by object name, which in these dialogs is a number written as text, such as
// "1379" for the output path. The expectation reports a missing id but does not end the test,
// since a fatal assertion cannot be used in a function that returns a value.
template <class T>
T* Child(QWidget& parent, const char* id)
{
    T* child = parent.findChild<T*>(QString::fromLatin1(id));
    EXPECT_NE(child, nullptr) << id;
    return child;
}

// Reads four bytes with the lowest first, starting from the highest so that each shift makes room
// for the next. The bytes 12 01 00 00 (hex) give 0x112, which is 274. The cast to unsigned char
// keeps bytes above 0x7F from being sign-extended into the upper bits.
std::uint32_t PackageLe32(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

// The zip package behind a .jio file's header, its entries in order and
// their bytes.
struct JioPackage {
    // Kept beside the map because the map sorts its keys, while the tests also compare the order
    // in which entries were written.
    std::vector<std::string> names;
    std::map<std::string, std::string> files;
};

// Unpacks a .jio file through a scratch file, as zip_open works on a path. A file shorter than the
// 86-byte header or a zip that does not open yields an empty package, so the caller's comparison
// of names fails rather than this helper.
JioPackage ReadPackage(const std::string& jio, const std::string& scratch)
{
    const std::string bytes = ReadFile(jio);
    JioPackage package;
    if (bytes.size() < 86)
        return package;
    // The number at byte 21 counts everything between the fixed header and the zip. With 118
    // stored there, the zip starts at byte 86 + 118 = 204.
    WriteFile(scratch, bytes.substr(86 + PackageLe32(bytes, 21)));
    int error = 0;
    // The consistency check makes libzip compare the local headers with the central directory, so
    // a package with contradicting entries is rejected here and not merely read leniently.
    zip_t* z = zip_open(scratch.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!z)
        return package;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        // Entry names are stored as GBK bytes. The raw flag stops libzip from guessing an encoding
        // and converting them, which would spoil the conversion to UTF-8 done here.
        const std::string name = Text::GbkToUtf8(zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW));
        package.names.push_back(name);
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        // The buffer takes the uncompressed size from the entry's stat. A folder entry such as
        // "Data" has size 0 and so ends up in the map with an empty text.
        std::string data(static_cast<std::size_t>(st.size), '\0');
        if (zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0)) {
            zip_fread(f, data.data(), data.size());
            zip_fclose(f);
        }
        package.files[name] = data;
    }
    // Discarding closes the archive without writing anything back, which is all a reader needs.
    zip_discard(z);
    return package;
}

// The records of a packed DBF table (its trailer cut off), one text per
// field, leading blanks dropped.
std::vector<std::vector<std::string>> Records(const std::string& bytes, const std::string& scratch)
{
    // The last 16 bytes are always dropped, so a table without a trailer must be given 16 filler
    // bytes by the caller or it would lose the end of its data.
    WriteFile(scratch, bytes.substr(0, bytes.size() - 16));
    DfDbaseFile file;
    std::vector<std::vector<std::string>> rows;
    if (file.OpenDBF(scratch) != 1)
        return rows;
    for (bool live = file.MoveFirst(); live && !file.IsEOF(); live = file.MoveNext()) {
        std::vector<std::string> row;
        for (int i = 0; i < file.GetFieldCount(); ++i) {
            std::string value;
            file.GetFieldValue(i, value);
            // For a field of blanks only, the search returns npos and erase then removes the whole
            // text, so an empty field reads as "". Trailing blanks are left in place.
            value.erase(0, value.find_first_not_of(' '));  // numbers stand right-aligned
            row.push_back(value);
        }
        rows.push_back(row);
    }
    file.CloseDBF();
    return rows;
}

// Every test gets its own copy of the demo task from the base fixture. The settings are remembered
// once in SetUp, and Setting always starts from that text, so replacements in a loop never add up.
class JioUploadTest : public TemplateTest::DemoPluginFixture {
protected:
    void SetUp() override
    {
        // The application has to exist before any widget is created, so it comes ahead of
        // everything else.
        RavmuthTestApp();
        DemoPluginFixture::SetUp();
        // The blank and the Chinese characters in the folder name are deliberate test data: each
        // output path built on it also exercises non-ASCII names and names with spaces.
        out = dir.path / "上报 数据";
        fs::create_directories(out);
        settingsText = ReadFile(task + "/JIO/config.properties");
    }

    Ravmuth::JioFolders Folders() const
    {
        // The task, period and temp folders end in a slash, the attachment folder does not. Period
        // 11 goes with the demo's November 2026 data.
        Ravmuth::JioFolders folders;
        folders.taskFolder = task + "/";
        folders.periodFolder = targetPeriod + "/";
        folders.settingsPath = task + "/JIO/config.properties";
        folders.tempFolder = task + "/temp/";
        folders.attachmentFolder = targetPeriod + "/附件";
        folders.period = 11;
        return folders;
    }

    // The demo's settings with one line replaced.
    void Setting(const std::string& line, const std::string& replacement)
    {
        // The settings file is GBK while this source is UTF-8, so both the searched line and its
        // replacement are converted before they touch the text. A line that is not found fails the
        // test at once instead of leaving the settings unchanged and the case meaningless.
        std::string text = settingsText;
        const std::string gbk = Text::Utf8ToGbk(line);
        const std::size_t at = text.find(gbk);
        ASSERT_NE(at, std::string::npos) << line;
        text.replace(at, gbk.size(), Text::Utf8ToGbk(replacement));
        WriteFile(task + "/JIO/config.properties", text);
    }

    // Opens the dialog, types the output path and presses 开始.
    std::unique_ptr<QDialog> Start(const std::string& output, std::function<void(QDialog&)> before = {})
    {
        // The clock is injected so the elapsed time is predictable: each reading returns the
        // current value and then moves on by 3,723,600 ms. The lambda is mutable because it
        // advances its own copy of the time.
        std::int64_t now = 1797000000000;
        auto dialog = Ravmuth::CreateJioUploadDialog(Folders(), [now]() mutable {
            const std::int64_t t = now;
            now += 3723600;  // 1 hour 2 minutes 3.6 seconds later
            return t;
        });
        dialog->show();
        Child<QLineEdit>(*dialog, "1379")->setText(QString::fromStdString(output));
        // The hook runs after the output path is set and before the click, so a test can still
        // change the choices in the open dialog.
        if (before)
            before(*dialog);
        Child<QPushButton>(*dialog, "1")->click();
        return dialog;
    }

    static std::string Label(QDialog& dialog, const char* id)
    {
        return Child<QLabel>(dialog, id)->text().toStdString();
    }

    bool TempIsEmpty() const
    {
        // With an error code, is_empty returns false for a folder that is missing instead of
        // throwing. The second test therefore accepts a temp folder that was removed altogether.
        std::error_code ec;
        return fs::is_empty(task + "/temp", ec) || !fs::exists(task + "/temp");
    }

    // Texts pile up in the order they were raised. Tests that start several jobs clear them before
    // each one, so an expectation of a single text also proves that nothing else was reported.
    RecordingMessageSink messages;
    fs::path out;
    std::string settingsText;
};

// Follows one complete run, from the labels through the container's length fields down to single
// records and the check words of both tables.
TEST_F(JioUploadTest, TheDemoPeriodBecomesAPackageOfTheVendorsTables)
{
    auto dialog = Start((out / "demo202611.jio").string());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"上报数据完成"});
    EXPECT_EQ(Label(*dialog, "1384"), "完成");
    const std::string time = Label(*dialog, "1386");
    EXPECT_NE(time.find("开始："), std::string::npos) << time;
    // The injected clock makes the run last 1 hour, 2 minutes and 3.6 seconds, and the label
    // rounds that to 4 seconds.
    EXPECT_NE(time.find("耗时：1时2分4秒"), std::string::npos) << time;
    EXPECT_TRUE(TempIsEmpty());

    const std::string jio = (out / "demo202611.jio").string();
    const std::string bytes = ReadFile(jio);
    ASSERT_GT(bytes.size(), 86u);
    // The length 4 is given explicitly because the expected text contains zero bytes, at which a
    // plain C string would end.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x56\x00\x01\x00", 4));
    const std::string head = ReadFile(task + "/JIO/TASKINFO.INI");
    // The task information file is stored unchanged from byte 86 and is followed by 18 more bytes
    // before the zip. With a 100-byte file, the field at 21 holds 118; in a package of 1,204
    // bytes, the field at 13 then holds the zip's length, 1,204 - 86 - 100 - 18 = 1,000.
    EXPECT_EQ(PackageLe32(bytes, 21), head.size() + 18);
    EXPECT_EQ(bytes.substr(86, head.size()), head);
    EXPECT_EQ(PackageLe32(bytes, 13), bytes.size() - 86 - head.size() - 18);

    const JioPackage package = ReadPackage(jio, dir / "package.zip");
    // Order matters here: each folder has its own entry ahead of its contents, and names use
    // backslashes as separators.
    EXPECT_EQ(package.names, (std::vector<std::string>{"Data", "Data\\B01.DBF", "Data\\B03_F1.DBF", "Doc",
                                                       "Doc\\110000", "Doc\\110000\\说明.txt"}));
    const auto b01 = Records(package.files.at("Data\\B01.DBF"), dir / "b01.dbf");
    ASSERT_EQ(b01.size(), 4u);
    const std::vector<std::string> first{"110000", "第一分公司", "10000119", "180.00", "50.00"};
    EXPECT_EQ(b01[1], first);
    EXPECT_EQ(b01[0][2], "119");  // the group has no 上级代码
    const auto b03 = Records(package.files.at("Data\\B03_F1.DBF"), dir / "b03.dbf");
    EXPECT_EQ(b03, (std::vector<std::vector<std::string>>{{"110000", "职工甲", "5000.00"},
                                                          {"110000", "职工乙", "4800.00"}}));
    for (const char* table : {"Data\\B01.DBF", "Data\\B03_F1.DBF"}) {
        const std::string& data = package.files.at(table);
        ASSERT_GT(data.size(), 16u);
        EXPECT_EQ(data.substr(data.size() - 16, 4), "\x4A\x49\x4F\x31");
        // The demo's table is the standard one: the check word is zlib's
        // CRC-32 of the records (at most 4096 bytes) without its inversion.
        const std::size_t header = static_cast<unsigned char>(data[8]) | static_cast<unsigned char>(data[9]) << 8;
        // Neither header nor trailer is part of the check. A table of 5,000 bytes with a 193-byte
        // header leaves 4,791 bytes of records, of which the first 4,096 are taken.
        const std::size_t checked = std::min<std::size_t>(data.size() - 16 - header, 4096);
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data() + header), static_cast<uInt>(checked)));
        EXPECT_EQ(PackageLe32(data, data.size() - 8), crc ^ 0xFFFFFFFFu) << table;
    }

    dialog->resize(1024, 768);
    // The resize reaches the layout through events, so they are processed before the picture is
    // taken.
    QCoreApplication::processEvents();
    const QImage shot = dialog->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(1024, 768));
    // QImage does not create missing folders when it saves. The result of saving is ignored, so a
    // picture that cannot be written does not fail the test.
    std::filesystem::create_directories(ZK_SCREENSHOT_DIR);
    (void)shot.save(QStringLiteral(ZK_SCREENSHOT_DIR "/jio-upload-done.png"));
}

// Each case breaks one line of the settings and expects exactly one message. The data path is
// refused in the same way when it is empty, absolute or climbs out with "..".
TEST_F(JioUploadTest, BadSettingsFailTheJobWithTheirMessages)
{
    const std::string mapping = task + "/JIO/jqzh";
    const struct {
        const char* line;
        const char* replacement;
        std::string message;
    } cases[] = {
        {"演示久其任务.datapath=.\\JIO\\JQ", "演示久其任务.datapath=", "缺少久其数据库"},
        {"演示久其任务.datapath=.\\JIO\\JQ", "演示久其任务.datapath=/etc", "缺少久其数据库"},
        {"演示久其任务.datapath=.\\JIO\\JQ", "演示久其任务.datapath=..\\..\\..\\..\\etc", "缺少久其数据库"},
        {"演示久其任务.jqheadfile=.\\JIO\\TASKINFO.INI", "演示久其任务.jqheadfile=", "缺少久其任务文件信息"},
        {"演示久其任务.referfilename=.\\JIO\\jqzh", "演示久其任务.referfilename=", "缺少对照表文件"},
        {"演示久其任务.referfilename=.\\JIO\\jqzh", "演示久其任务.referfilename=.\\JIO\\none",
         "读" + task + "/JIO/none配置文件失败"},
        {"check.table=jiocheck.tab", "check.table=missing.tab", "缺少校验表文件" + task + "/JIO/missing.tab"},
        {"datafolder=Data", "datafolder=../Data", "生成临时文件出错"},
    };
    for (const auto& c : cases) {
        Setting(c.line, c.replacement);
        messages.Clear();
        auto dialog = Start((out / "X.jio").string());
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message}) << c.replacement;
        EXPECT_EQ(Label(*dialog, "1384"), "失败");
        // The time label stays empty on failure; only a finished job shows its start and duration.
        EXPECT_EQ(Label(*dialog, "1386"), "");
        EXPECT_TRUE(TempIsEmpty()) << c.replacement;
        EXPECT_FALSE(fs::exists(out / "X.jio"));
    }
    // The "../Data" case must not leave a folder beside the task's own folder.
    EXPECT_FALSE(fs::exists(fs::path(task).parent_path() / "Data"));
}

// Separates two kinds of refusal: an unusable mapping lets the job begin and marks it as failed,
// while a missing choice is reported before any status is set.
TEST_F(JioUploadTest, AMappingWithoutMainCodeAndMissingChoicesStopEarly)
{
    fs::remove(task + "/JIO/jqzh.dbf");
    ASSERT_TRUE(TemplateTest::MakeMappingDbf(task + "/JIO/jqzh.dbf", {{"SYS_TABLE_BEGIN", "B01", "FM", "", "", ""},
                                                                        {"SYS_TABLE_END", "", "", "", "", ""}}));
    auto failed = Start((out / "X.jio").string());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"读" + task + "/JIO/jqzh配置文件失败"});

    // An output path needs both parts: the first case has a folder without a file name, the second
    // a file name without a folder. The unusable mapping is still in place, yet only the choice is
    // reported, so the choices are checked before the mapping is read.
    const struct {
        std::string output;
        bool chooseNone;
        const char* message;
    } cases[] = {{out.string() + "/", false, "请指定上报数据文件"},
                 {"X.jio", false, "请指定上报数据文件"},
                 {(out / "X.jio").string(), true, "请指定要上报的任务名"}};
    for (const auto& c : cases) {
        messages.Clear();
        auto dialog = Start(c.output, [&](QDialog& d) {
            if (c.chooseNone)
                Child<QListWidget>(d, "1001")->clearSelection();
        });
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(Label(*dialog, "1384"), "");
    }
}

TEST_F(JioUploadTest, AnOutputFolderThatIsAFileFailsTheCopy)
{
    // A plain file takes the place of the output folder, so the folder cannot be created. The user
    // is asked first, the job goes on, and the failure appears only when the package is copied;
    // the temp folder must be cleared even then.
    WriteFile((out / "blocked").string(), "in the way");
    auto dialog = Start((out / "blocked" / "X.jio").string());
    const auto texts = messages.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("继续吗?"), std::string::npos);
    EXPECT_EQ(texts[1], "拷贝文件失败!");
    EXPECT_EQ(Label(*dialog, "1384"), "失败");
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(JioUploadTest, TheDialogOpensAsTheSettingsSay)
{
    // The list holds a blank piece and ends in a separator; both are dropped, which leaves two
    // entries out of "B; ;A;".
    Setting("tasklist=演示久其任务", "tasklist=B; ;A;");
    auto dialog = Ravmuth::CreateJioUploadDialog(Folders());
    auto* list = Child<QListWidget>(*dialog, "1001");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("A"));
    auto* sizes = Child<QComboBox>(*dialog, "1381");
    EXPECT_EQ(sizes->currentText(), QStringLiteral("1.44M"));
    // The size choice can be used only while its check box is ticked.
    EXPECT_FALSE(sizes->isEnabled());
    Child<QCheckBox>(*dialog, "1380")->setChecked(true);
    EXPECT_TRUE(sizes->isEnabled());
    EXPECT_TRUE(Child<QLabel>(*dialog, "1383")->isEnabled());

    RecordingFileDialog files;
    // The prepared answer stands in for the user's choice, so the click returns without a real
    // file dialog, and the request can be inspected afterwards.
    files.Answer((out / "chosen.jio").string());
    Child<QToolButton>(*dialog, "1382")->click();
    ASSERT_EQ(files.Requests().size(), 1u);
    EXPECT_FALSE(files.Requests()[0].open);
    EXPECT_EQ(files.Requests()[0].filter, "久其上报数据 (*.jio;*.JIO)|*.jio;*.JIO||");
    EXPECT_EQ(Child<QLineEdit>(*dialog, "1379")->text().toStdString(), (out / "chosen.jio").string());
}

TEST(JioPaths, RelativePathsResolveOncePerRule)
{
    // Backslashes become slashes, a leading "." stays in the base folder, ".." climbs one level,
    // and an absolute path ignores the base. A slash at the end of the base makes no difference.
    EXPECT_EQ(Ravmuth::ResolveRelative("/t/task/", ".\\JQ"), "/t/task/JQ");
    EXPECT_EQ(Ravmuth::ResolveRelative("/t/task", "..\\JQ\\a"), "/t/JQ/a");
    EXPECT_EQ(Ravmuth::ResolveRelative("/t/task", "../JQ"), "/t/JQ");
    EXPECT_EQ(Ravmuth::ResolveRelative("/t/task", "/abs/JQ"), "/abs/JQ");
    // The path is reduced before it is compared: "/t/task/../JQ" becomes "/t/JQ" and lies inside,
    // "/t/task/../../etc" becomes "/etc" and does not. "/tx" shows that a shared beginning of the
    // name is not enough.
    EXPECT_TRUE(Ravmuth::IsInsideFolder("/t/task/../JQ", "/t"));
    EXPECT_FALSE(Ravmuth::IsInsideFolder("/t/task/../../etc", "/t"));
    EXPECT_FALSE(Ravmuth::IsInsideFolder("/tx", "/t"));
}

// A job that runs past a day keeps its whole hours.
TEST(JioPaths, ElapsedTimeCountsWholeHours)
{
    // 3,723,400 ms is 3,723.4 seconds and rounds down to 1:02:03, and 499 ms rounds to 0. The 25
    // hours are not turned into a day and an hour.
    const struct {
        std::int64_t ms;
        const char* text;
    } cases[] = {{3723400, "耗时：1时2分3秒"}, {(25 * 3600 + 1) * 1000LL, "耗时：25时0分1秒"}, {499, "耗时：0时0分0秒"}};
    for (const auto& c : cases) {
        const std::string text = Ravmuth::JioElapsedText(0, c.ms);
        // Only the part from the duration on is compared, so the text in front of it does not
        // matter.
        EXPECT_EQ(text.substr(text.find("耗时")), c.text) << c.ms;
    }
}

// Both entries from the built library: arguments that must not open the
// dialog return at once; good ones open it over the demo's settings.
TEST_F(JioUploadTest, BothEntriesResolveAndRefuseBadArguments)
{
    ZvPlugin::SetPluginFolder(ZK_PLUGIN_DIR);
    ZvPlugin::CPluginLibrary library;
    ASSERT_TRUE(library.Load("libRavmuth.so"));
    const auto upJio = library.Entry<ZvUpJioFn>(ZV_PLUGIN_ENTRY_NAME(UpJio));
    ASSERT_NE(upJio, nullptr);
    EXPECT_NE(library.Entry<ZvRavmuthFn>(ZV_PLUGIN_ENTRY_NAME(Ravmuth)), nullptr);
    // Texts cross the plugin boundary as GBK C strings, so the paths are converted before their
    // pointers are passed. The strings are named variables because the pointers must stay valid
    // during the calls.
    const std::string base = Text::Utf8ToGbk(task + "/demo");
    const std::string period = Text::Utf8ToGbk(targetPeriod);
    const std::string settings = Text::Utf8ToGbk(task + "/JIO/config.properties");
    const std::string attachments = Text::Utf8ToGbk("附件");
    // The refused calls cover an empty task path, an empty temp folder, and a temp and an
    // attachment folder that climb out with "..". They run before the timer below is set, so
    // nothing would close a dialog they opened.
    EXPECT_EQ(upJio("", period.c_str(), settings.c_str(), "temp", attachments.c_str(), 11), 0);
    EXPECT_EQ(upJio(base.c_str(), period.c_str(), settings.c_str(), "", attachments.c_str(), 11), 0);
    EXPECT_EQ(upJio(base.c_str(), period.c_str(), settings.c_str(), "../t", attachments.c_str(), 11), 0);
    EXPECT_EQ(upJio(base.c_str(), period.c_str(), settings.c_str(), "temp", "../附件", 11), 0);

    bool shown = false;
    // The entry blocks until its dialog closes, so the check is queued beforehand and runs inside
    // the dialog's own event loop. Rejecting the dialog is what lets the call return.
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->objectName() == "449") {
                shown = dialog->windowTitle() == QStringLiteral("上报久其数据") &&
                        dialog->findChild<QListWidget*>("1001")->count() == 1;
                dialog->reject();
            }
    });
    // The result is 1 although the dialog was rejected: it tells that the dialog was opened, not
    // that data was uploaded.
    EXPECT_EQ(upJio(base.c_str(), period.c_str(), settings.c_str(), "temp", attachments.c_str(), 11), 1);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(messages.Texts().empty());
}

}  // namespace

namespace {

// The older entry's dialog: a period chosen in the tree of the task's
// databases, the task's "Data" folder and "TASKSIGN.TSK", the package
// staged in "temp/~Zip".
TEST_F(JioUploadTest, TheOlderDialogExportsTheChosenPeriod)
{
    // Without the recursive option, fs::copy creates the target folder and takes the files that
    // lie directly in the source.
    fs::copy(task + "/JIO/JQ", task + "/Data");
    WriteFile(task + "/TASKSIGN.TSK", "[Task]\r\n");
    auto dialog = Ravmuth::CreateJioExportDialog(task + "/demo.kvt", "", "JIO/jqzh");
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("上报久其格式的数据"));
    auto* tree = Child<QTreeWidget>(*dialog, "1000");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("demo"));
    QTreeWidgetItem* database = nullptr;
    // Items are looked up by their text, so the test does not depend on the order in which the
    // tree lists databases and periods.
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == QStringLiteral("演示数据"))
            database = root->child(i);
    ASSERT_NE(database, nullptr);
    QTreeWidgetItem* period = nullptr;
    for (int i = 0; i < database->childCount(); ++i)
        if (database->child(i)->text(0) == QStringLiteral("2026年11月"))
            period = database->child(i);
    ASSERT_NE(period, nullptr);
    EXPECT_TRUE(Child<QPushButton>(*dialog, "1")->isEnabled());

    Child<QLineEdit>(*dialog, "1379")->setText(QString::fromStdString((out / "old.jio").string()));
    // Neither of these clicks starts a job: the first comes before the test has chosen an item,
    // the second with a database chosen instead of a period.
    Child<QPushButton>(*dialog, "1")->click();
    tree->setCurrentItem(database);
    Child<QPushButton>(*dialog, "1")->click();
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"请选择一个任务", "该任务有多个数据库，请选择一个数据库"}));

    messages.Clear();
    tree->setCurrentItem(period);
    Child<QPushButton>(*dialog, "1")->click();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"上报数据完成"});
    EXPECT_EQ(Label(*dialog, "1384"), "完成");
    const JioPackage package = ReadPackage((out / "old.jio").string(), dir / "old.zip");
    EXPECT_EQ(package.names, (std::vector<std::string>{"Data", "Data\\B01.DBF", "Data\\B03_F1.DBF"}));
    // The 16 blanks are there for Records to cut off, so the table itself reaches the DBF reader
    // whole.
    EXPECT_EQ(Records(package.files.at("Data\\B01.DBF") + std::string(16, ' '), dir / "old.dbf").size(), 4u);
    EXPECT_TRUE(TempIsEmpty());
    EXPECT_FALSE(fs::exists(fs::path(task).parent_path() / "demo~Zip"));

    // A task path without a folder cannot start.
    auto bare = Ravmuth::CreateJioExportDialog("demo.kvt", "", "JIO/jqzh");
    EXPECT_FALSE(Child<QPushButton>(*bare, "1")->isEnabled());
}

// Only folders the task's period manager reads are periods; a database whose
// cover does not open stops the start with the reason.
TEST_F(JioUploadTest, TheOlderDialogListsTheTasksPeriodsAndSaysWhyADatabaseDoesNotOpen)
{
    const fs::path database = fs::path(task) / "演示数据";
    // Two folders with names that are no periods are placed among the real ones; the tree must
    // leave both out.
    fs::create_directories(database / "旧数据备份");
    fs::create_directories(database / "2026XY");
    auto dialog = Ravmuth::CreateJioExportDialog(task + "/demo.kvt", "", "JIO/jqzh");
    dialog->show();
    auto* tree = Child<QTreeWidget>(*dialog, "1000");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i)
        if (tree->topLevelItem(0)->child(i)->text(0) == QStringLiteral("演示数据"))
            item = tree->topLevelItem(0)->child(i);
    ASSERT_NE(item, nullptr);
    QTreeWidgetItem* period = nullptr;
    for (int i = 0; i < item->childCount(); ++i) {
        // The visible text is only a label; the item's user data carries the path, which is what
        // the unwanted folders are recognised by.
        const QString path = item->child(i)->data(0, Qt::UserRole).toString();
        EXPECT_FALSE(path.endsWith(QStringLiteral("旧数据备份")) || path.endsWith(QStringLiteral("2026XY")))
            << item->child(i)->text(0).toStdString();
        if (item->child(i)->text(0) == QStringLiteral("2026年11月"))
            period = item->child(i);
    }
    ASSERT_NE(period, nullptr);
    tree->setCurrentItem(period);
    Child<QLineEdit>(*dialog, "1379")->setText(QString::fromStdString((out / "old.jio").string()));
    (void)dialog->grab().toImage().save(QStringLiteral("jio-export-periods.png"));

    std::vector<std::string> covers;
    for (const auto& entry : fs::directory_iterator(database)) {
        const std::string name = entry.path().filename().string();
        // The ending has six characters, so a name must be longer than that to have anything in
        // front of it; this also keeps the subtraction from wrapping around.
        if (name.size() > 6 && Text::EqualsNoCase(name.substr(name.size() - 6), "_0.dbf"))
            covers.push_back(name);
    }
    ASSERT_FALSE(covers.empty());
    // A directory is listed in no fixed order; sorting makes the chosen cover the same on every
    // run.
    std::sort(covers.begin(), covers.end());
    const fs::path cover = database / covers.front();
    {
        // Another program holds the cover without sharing.
        const int fd = ::open(cover.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        // An flock lock belongs to the opened file, not to the process, so the dialog's own open
        // of the same cover conflicts even within this test. The non-blocking flag makes a lock
        // already held fail the test instead of hanging it. Closing the descriptor releases the
        // lock.
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        Child<QPushButton>(*dialog, "1")->click();
        ::close(fd);
    }
    // A cover that is no file; then none at all.
    const fs::path aside = dir.path / "covers";
    fs::create_directories(aside);
    for (const std::string& name : covers)
        fs::rename(database / name, aside / name);
    // A folder under the cover's name exists but cannot be opened as a table, which gives the
    // second message; once it is removed, the third click finds nothing at all.
    fs::create_directory(cover);
    Child<QPushButton>(*dialog, "1")->click();
    fs::remove(cover);
    Child<QPushButton>(*dialog, "1")->click();
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"不能打开数据库,其他程序正在访问。首先关闭正在访问该数据库的所有程序",
                                        "不能打开数据库!", "数据库不存在"}));
    EXPECT_FALSE(fs::exists(out / "old.jio"));
}

}  // namespace
