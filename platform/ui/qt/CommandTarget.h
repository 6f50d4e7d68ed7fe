#pragma once

// An object that handles commands: a document, a view, a window, the main
// frame or the application. Handlers are kept in two tables by command ID,
// one for running the command and one for its update request, as the
// framework's message maps were.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/qt/UiQtExport.h"

// What an update handler sets for a command's menu entries and buttons.
// Enabled starts true; checked and text stay unset unless a handler sets them.
struct PLATFORM_UIQT_API CommandState {
    unsigned id = 0;
    bool enabled = true;
    bool visible = true;
    std::optional<bool> checked;
    std::optional<std::string> text;

    void Enable(bool on = true) { enabled = on; }
    void SetCheck(bool on = true) { checked = on; }
    void SetText(std::string value) { text = std::move(value); }
    void Show(bool on = true) { visible = on; }
};

class PLATFORM_UIQT_API CommandTarget {
public:
    using Handler = std::function<void()>;
    using UpdateHandler = std::function<void(CommandState&)>;

    CommandTarget();
    CommandTarget(const CommandTarget& other);
    CommandTarget& operator=(const CommandTarget& other);
    virtual ~CommandTarget();

    // Runs the command when this target handles it; true when it did. What
    // a target handles is its tables alone (final): the router relies on
    // that when it keeps the answers of an update round.
    virtual bool OnCommand(unsigned id) final;
    // Answers the update request when this target has an update handler for
    // the command, or enables it when it has only a command handler; true
    // when it answered.
    virtual bool OnUpdateCommand(CommandState& state) final;

    void AddCommand(unsigned id, Handler handler);
    void AddCommandRange(unsigned first, unsigned last, std::function<void(unsigned)> handler);
    // Update handlers run on every menu opening and idle turn; they must not
    // change this target's tables.
    void AddUpdate(unsigned id, UpdateHandler handler);

    // Counts every change of any target's tables (and every target made or
    // destroyed), so that answers kept from an earlier look-up can be
    // checked for being current. User-interface thread only.
    static std::uint64_t TableGeneration() { return s_generation; }

private:
    friend class CommandRouter;
    struct Entry {
        Handler command;
        UpdateHandler update;
    };
    // Sorted by command ID. Every update round looks up every command on
    // every target of the route, so the lookup goes through an open-address
    // index (command ID, position + 1; 0 marks a free slot), rebuilt when an
    // ID is added.
    std::vector<std::pair<unsigned, Entry>> m_entries;
    struct Slot {
        unsigned id = 0;
        std::uint32_t position = 0;
    };
    std::vector<Slot> m_index;
    unsigned m_indexShift = 32;
    static std::uint64_t s_generation;

    const Entry* Find(unsigned id) const
    {
        if (m_index.empty())
            return nullptr;
        const std::size_t mask = m_index.size() - 1;
        // Fibonacci hashing: command IDs come in runs, the multiply spreads them.
        std::size_t slot = static_cast<std::size_t>((static_cast<std::uint32_t>(id) * 2654435769u) >> m_indexShift);
        for (;; slot = (slot + 1) & mask) {
            const Slot& s = m_index[slot];
            if (s.position == 0)
                return nullptr;
            if (s.id == id)
                return &m_entries[s.position - 1].second;
        }
    }
    // The entry that answers an update request for the command: one with an
    // update or a command handler; null when there is none.
    const Entry* FindAnswer(unsigned id) const
    {
        const Entry* entry = Find(id);
        return entry != nullptr && (entry->update || entry->command) ? entry : nullptr;
    }
    static void Answer(const Entry& entry, CommandState& state)
    {
        if (entry.update)
            entry.update(state);
        else
            state.enabled = true;
    }
    Entry& At(unsigned id);
    void RebuildIndex();
};
