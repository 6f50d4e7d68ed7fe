#pragma once

// An object that handles commands: a document, a view, a window, the main
// frame or the application. Handlers are kept in two tables by command ID,
// one for running the command and one for its update request, as the
// framework's message maps were.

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

    virtual ~CommandTarget();

    // Runs the command when this target handles it; true when it did.
    virtual bool OnCommand(unsigned id);
    // Answers the update request when this target has an update handler for
    // the command, or enables it when it has only a command handler; true
    // when it answered.
    virtual bool OnUpdateCommand(CommandState& state);

    void AddCommand(unsigned id, Handler handler);
    void AddCommandRange(unsigned first, unsigned last, std::function<void(unsigned)> handler);
    // Update handlers run on every menu opening and idle turn; they must not
    // change this target's tables.
    void AddUpdate(unsigned id, UpdateHandler handler);

private:
    struct Entry {
        Handler command;
        UpdateHandler update;
    };
    // Sorted by command ID: a lookup on every update of every command.
    std::vector<std::pair<unsigned, Entry>> m_entries;
    Entry* Find(unsigned id);
    Entry& At(unsigned id);
};
