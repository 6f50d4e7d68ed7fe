#pragma once

// The library-side clipboard. Library code opens the process-wide current
// clipboard, empties it, places data under format names and closes it, or
// opens it and reads data by format name; format names are MIME names (the
// Windows names of registered formats are kept as they are). The program
// installs the system clipboard (platform/ui/qt/ClipboardQt.h); tests
// install a fake that can refuse. With nothing installed the current
// clipboard is an in-process MemoryClipboard, so library code always has one.
//
// Data are bytes: a format holds whatever its producer wrote, terminating
// zero bytes included. Data placed between Empty and Close become visible
// to readers at Close.

#include <map>
#include <string>
#include <vector>

#include "platform/Export.h"

class PLATFORM_API Clipboard {
public:
    virtual ~Clipboard();

    // False when the clipboard cannot be opened now; nothing else may be
    // called then. Every successful Open is followed by one Close.
    virtual bool Open() = 0;
    // Drops everything the clipboard holds; false when it refuses.
    virtual bool Empty() = 0;
    // Places the bytes under the format name (after Empty).
    virtual bool SetData(const std::string& format, const std::string& bytes) = 0;
    virtual bool HasData(const std::string& format) const = 0;
    // False (bytes emptied) when the format is absent.
    virtual bool GetData(const std::string& format, std::string& bytes) const = 0;
    virtual void Close() = 0;

protected:
    Clipboard() = default;
    Clipboard(const Clipboard&) = default;
    Clipboard& operator=(const Clipboard&) = default;
};

// An in-process clipboard: the data live in the object. The default current
// clipboard and the base of test fakes.
class PLATFORM_API MemoryClipboard : public Clipboard {
public:
    bool Open() override;
    bool Empty() override;
    bool SetData(const std::string& format, const std::string& bytes) override;
    bool HasData(const std::string& format) const override;
    bool GetData(const std::string& format, std::string& bytes) const override;
    void Close() override;

    bool IsOpen() const { return m_bOpen; }
    // The formats visible to readers, in name order.
    std::vector<std::string> Formats() const;

private:
    bool m_bOpen = false;
    bool m_bEmptied = false;
    std::map<std::string, std::string> m_data;
    std::map<std::string, std::string> m_pending;
};

// Installs the process-wide clipboard (not owned; null puts the built-in
// memory clipboard back) and returns the one installed before (null for the
// built-in one).
PLATFORM_API Clipboard* SetClipboard(Clipboard* clipboard);
// The current clipboard.
PLATFORM_API Clipboard& GetClipboard();

// Registers a format name once and returns its number (the same name gives
// the same number, from 0xC000 on, as registered formats had). Registration
// places nothing.
PLATFORM_API unsigned RegisterClipboardFormat(const std::string& name);
PLATFORM_API bool IsClipboardFormatRegistered(const std::string& name);
