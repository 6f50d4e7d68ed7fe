#pragma once

// The copy of chosen files into a unit's attachment folder. Each file is
// copied through a temporary file in the folder and a rename, so a failed
// copy never leaves half a file and an existing one is replaced whole. A
// name already in the folder asks "附件%s已经存在，要替换吗?" (yes replaces,
// no skips the file, cancel skips the rest); a file that cannot be copied
// shows "拷贝附件%s失败!" and the others go on. A folder among the chosen
// paths, and a file that is already the target, are passed over. With more
// than one file a progress window "拷贝附件" steps once per file; its cancel
// stops before the next file.

#include <string>
#include <vector>

class QWidget;

namespace Quarne {

struct AttachmentCopyResult {
    int copied = 0;
    int failed = 0;
    bool stopped = false;  // cancel in the question or the progress window
};

// folder is the attachment folder (ending with '/'), which exists; owner
// owns the progress window (may be null).
AttachmentCopyResult CopyAttachmentFiles(const std::string& folder, const std::vector<std::string>& files,
                                         QWidget* owner = nullptr);

}  // namespace Quarne
