/*
 * Keeps one process-wide clipboard pointer and falls back to an in-process clipboard while it is
 * null. The in-process one stages writes in a pending map and moves them into the visible map at
 * Close, so readers, which look only at the visible map, see the old contents until then. Format
 * numbers live in a separate table guarded by its own mutex.
 */
#include "platform/ui/Clipboard.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<Clipboard*> g_clipboard{nullptr};

MemoryClipboard& BuiltInClipboard()
{
    static MemoryClipboard clipboard;
    return clipboard;
}

struct ClipboardFormatRegistry {
    std::mutex lock;
    std::map<std::string, unsigned> numbers;
};

ClipboardFormatRegistry& FormatRegistry()
{
    static ClipboardFormatRegistry registry;
    return registry;
}

}  // namespace

Clipboard::~Clipboard() = default;

bool MemoryClipboard::Open()
{
    if (m_bOpen)
        return false;
    m_bOpen = true;
    m_bEmptied = false;
    m_pending.clear();
    return true;
}

bool MemoryClipboard::Empty()
{
    if (!m_bOpen)
        return false;
    m_bEmptied = true;
    m_pending.clear();
    return true;
}

bool MemoryClipboard::SetData(const std::string& format, const std::string& bytes)
{
    // A write needs an Empty since the last Open, because Close publishes the pending map only
    // then.
    if (!m_bOpen || !m_bEmptied)
        return false;
    m_pending[format] = bytes;
    return true;
}

bool MemoryClipboard::HasData(const std::string& format) const
{
    return m_data.count(format) != 0;
}

bool MemoryClipboard::GetData(const std::string& format, std::string& bytes) const
{
    auto it = m_data.find(format);
    if (it == m_data.end()) {
        bytes.clear();
        return false;
    }
    bytes = it->second;
    return true;
}

void MemoryClipboard::Close()
{
    // The pending map replaces the old data as a whole: Empty then Close with nothing set clears
    // the clipboard, while Open then Close leaves it as it was.
    if (m_bOpen && m_bEmptied)
        m_data = std::move(m_pending);
    m_pending.clear();
    m_bOpen = false;
    m_bEmptied = false;
}

std::vector<std::string> MemoryClipboard::Formats() const
{
    std::vector<std::string> names;
    for (const auto& entry : m_data)
        names.push_back(entry.first);
    return names;
}

Clipboard* SetClipboard(Clipboard* clipboard)
{
    return g_clipboard.exchange(clipboard);
}

Clipboard& GetClipboard()
{
    Clipboard* current = g_clipboard.load();
    return current ? *current : BuiltInClipboard();
}

unsigned RegisterClipboardFormat(const std::string& name)
{
    ClipboardFormatRegistry& registry = FormatRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto it = registry.numbers.find(name);
    if (it != registry.numbers.end())
        return it->second;
    // Names are not removed, so the table size gives the next free number: the first name gets
    // 0xC000, the third 0xC002.
    const unsigned number = 0xC000u + static_cast<unsigned>(registry.numbers.size());
    registry.numbers.emplace(name, number);
    return number;
}

bool IsClipboardFormatRegistered(const std::string& name)
{
    ClipboardFormatRegistry& registry = FormatRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    return registry.numbers.count(name) != 0;
}
