#pragma once

// What a transfer shows of itself: the dialog's buttons, status line and
// progress bar, or a test's record of them.

#include <string>

class ITransferView {
public:
    virtual ~ITransferView() = default;
    // Which of 连接, 挂断 and 传输 can be pressed.
    virtual void ShowButtons(bool connect, bool hangUp, bool transfer) = 0;
    // 传输 reads "中止" while a file goes either way.
    virtual void ShowTransferring(bool transferring) = 0;
    virtual void ShowStatus(const std::string& text) = 0;
    // The progress of one file: its length, then the bytes done.
    virtual void ShowProgressRange(int length) = 0;
    virtual void ShowProgress(int done) = 0;
};
