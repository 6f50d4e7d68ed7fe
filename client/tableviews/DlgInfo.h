#pragma once

// Dialog 470: a longer text shown read-only (control 1429) under a caption,
// "信息" unless the caller sets another, closed with "关闭".
//
// ReadFileStreamCallback and WriteFileStreamCallback move a rich-text
// control's content from and to an open file (the cookie is its FILE*):
// both give the bytes moved in count; the write returns non-zero when fewer
// bytes than asked were written, so that the stream stops and its caller can
// report the failure.

#include <cstdint>
#include <memory>
#include <string>

class QWidget;
class QDialog;

namespace Quarne {

class CDlgInfo {
public:
    explicit CDlgInfo(QWidget* parent = nullptr);
    ~CDlgInfo();
    CDlgInfo(const CDlgInfo&) = delete;
    CDlgInfo& operator=(const CDlgInfo&) = delete;

    int DoModal();
    QDialog* GetSafeHwnd() const;

    std::string m_strText;
    std::string m_strCaption = "信息";

private:
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

unsigned long ReadFileStreamCallback(std::uintptr_t cookie, unsigned char* buffer, long size, long* count);
unsigned long WriteFileStreamCallback(std::uintptr_t cookie, const unsigned char* buffer, long size, long* count);

}  // namespace Quarne
