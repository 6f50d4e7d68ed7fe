/*
 * Runs the shared typed progress tests against the asset line's dialog, callback dialog and simple
 * callback, by way of a traits struct that names the three types and their expected captions. One
 * further test covers the main window being disabled.
 */
#include <QMainWindow>

#include "asset/commonlib/ProgressCallbackDialog.h"
#include "asset/commonlib/ProgressCallbackSimpleImpl.h"
#include "asset/commonlib/ProgressDlg.h"
#include "common/progress/tests/ProgressFrontEndTests.h"

namespace {

struct AssetLine {
    using Dlg = Tessilon::CProgressDlg;
    using CallbackDlg = Tessilon::ProgressCallbackDialog;
    using Simple = Tessilon::ProgressCallbackSimpleImpl;
    static constexpr unsigned kDefaultCaption = 104;
    static constexpr const char* kDefaultTitle = "正在...";
    static constexpr const char* kMissingTitle = "正在...";
};

// Registered during static initialisation, so the environment is set up before the first test
// runs. Google Test takes ownership of the pointer.
[[maybe_unused]] ::testing::Environment* const g_AssetProgressApp =
    ::testing::AddGlobalTestEnvironment(new ProgressTestApp);

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(AssetLine, ProgressFrontEnd, AssetLine);

// The asset line's callback dialog is owned by the main window, which it
// disables while it is shown.
TEST(AssetProgressCallback, DisablesTheMainWindowWhileItLives)
{
    QMainWindow main;
    main.show();
    {
        Tessilon::ProgressCallbackDialog callback("导出");
        EXPECT_FALSE(main.isEnabled());
    }
    EXPECT_TRUE(main.isEnabled());
}
