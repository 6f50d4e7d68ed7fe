#include <QMainWindow>

#include "common/progress/tests/ProgressFrontEndTests.h"
#include "report/ui/ProgressCallbackDialog.h"
#include "report/ui/ProgressCallbackSimpleImpl.h"
#include "report/ui/ProgressDlg.h"

namespace {

struct ClientLine {
    using Dlg = Report::CProgressDlg;
    using CallbackDlg = Report::ProgressCallbackDialog;
    using Simple = Report::ProgressCallbackSimpleImpl;
    static constexpr unsigned kDefaultCaption = 110;
    static constexpr const char* kDefaultTitle = "正在";
    static constexpr const char* kMissingTitle = "正在";
};

[[maybe_unused]] ::testing::Environment* const g_ClientProgressApp =
    ::testing::AddGlobalTestEnvironment(new ProgressTestApp);

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(ClientLine, ProgressFrontEnd, ClientLine);

// The client line's callback dialog has no owner: the main window stays
// usable (commands are held off by the command router instead).
TEST(ClientProgressCallback, LeavesTheMainWindowEnabled)
{
    QMainWindow main;
    main.show();
    Report::ProgressCallbackDialog callback("导出");
    EXPECT_TRUE(main.isEnabled());
}
