#pragma once

// The failure of every archive call: the text is libzip's (or ours for what
// libzip does not check), ready to be shown inside a caller's message such
// as "压缩文件失败： %s".

#include <stdexcept>
#include <string>

#include "platform/Export.h"

class PLATFORM_API CZipException : public std::runtime_error {
public:
    enum Cause { generic = 0, cancelled = 1, badName = 2, badArchive = 3, ioError = 4 };

    CZipException(Cause cause, const std::string& text, const std::string& fileName = {});

    // The text a caller shows; GetErrorDescription is the old spelling.
    std::string GetErrorDescription() const { return what(); }

    Cause m_iCause;
    // The file or entry concerned, empty when none.
    std::string m_szFileName;
};
