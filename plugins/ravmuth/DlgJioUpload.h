#pragma once

// The dialog "上报久其数据" (449) of the UpJio entry: the vendor task, the
// output file and the disk options, and 开始, which runs CJioUploadJob and
// shows its outcome in the status group. Built in code; every control is
// named by its resource ID.

#include <cstdint>
#include <functional>
#include <memory>

#include "plugins/ravmuth/JioUploadJob.h"

class QDialog;

namespace Ravmuth {

// Milliseconds since the epoch; tests set their own clock.
using JioClock = std::function<std::int64_t()>;

std::unique_ptr<QDialog> CreateJioUploadDialog(const JioFolders& folders, JioClock clock = {});

// "开始：%s \n结束：%s \n耗时：%d时%d分%d秒" for two times in milliseconds.
std::string JioElapsedText(std::int64_t startMs, std::int64_t endMs);

}  // namespace Ravmuth
