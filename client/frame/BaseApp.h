#pragma once

// The shared base of the client's application object. It registers the
// clipboard format "KW_TABLE" (a MIME type on this platform; it carries
// nothing: tables travel as "KW_TABLE_V5.0").

#include <string>

class CBaseApp {
public:
    CBaseApp();
    virtual ~CBaseApp();
    CBaseApp(const CBaseApp&) = delete;
    CBaseApp& operator=(const CBaseApp&) = delete;

    const std::string& GetTableClipboardFormat() const { return m_strTableFormat; }

private:
    std::string m_strTableFormat;
};
