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

}  // namespace Ravmuth
