#pragma once

// The one route of every command and every update request: the open task
// document first, then the active document window's view, its document and
// the window, then the main frame, then the application; the first target
// that handles the command stops the route. Commands are QActions whose
// objectName is the command ID.
//
// While a routed command runs, commands the user triggers (menus, toolbar
// buttons, accelerators, keys) are dropped, and from the first turn of an
// event loop within it (a dialog, a progress pump) their actions are
// disabled, so a dialog cannot let a second command enter the first. A
// command that never lets the event loop turn cannot be seen or reached by
// the user, so its actions are not touched. Commands that code sends during
// a command run as usual.

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/qt/CommandTarget.h"
#include "platform/ui/qt/UiQtExport.h"

class QAction;
class QMenu;
class QObject;
class QWidget;

// The targets of one route; null entries are skipped, and a target that
// appears twice is asked once. A document window whose commands share IDs
// with the task document's names the target that answers them first.
struct PLATFORM_UIQT_API CommandRoute {
    CommandTarget* ahead = nullptr;
    CommandTarget* taskDocument = nullptr;
    CommandTarget* view = nullptr;
    CommandTarget* viewDocument = nullptr;
    CommandTarget* window = nullptr;
    CommandTarget* frame = nullptr;
    CommandTarget* application = nullptr;
};

enum class CommandSource { User, Code };

class PLATFORM_UIQT_API CommandRouter {
public:
    using RouteProvider = std::function<CommandRoute()>;
    // Runs before the route for every command; false drops the command.
    using CommandFilter = std::function<bool(unsigned id)>;
    // Runs after the route has answered an update request, whichever target
    // answered: the owner's rules that hold for every handler (a command
    // hidden by the frame stays hidden).
    using UpdateFilter = std::function<void(CommandState& state)>;

    CommandRouter();
    ~CommandRouter();
    CommandRouter(const CommandRouter&) = delete;
    CommandRouter& operator=(const CommandRouter&) = delete;

    void SetRouteProvider(RouteProvider provider);
    void SetFilter(CommandFilter filter);
    void SetUpdateFilter(UpdateFilter filter);
    // When on, an update answer enables a command only while a target of the
    // route has a command handler for it: no enabled command does nothing.
    void SetEnableOnlyHandled(bool on) { m_bOnlyHandled = on; }

    // Routes the command; true when a target handled it. A command from the
    // user while another command runs is dropped (false).
    bool Execute(unsigned id, CommandSource source = CommandSource::Code);
    // Asks the route for the command's state. A command no target handles
    // is disabled.
    [[nodiscard]] CommandState Query(unsigned id) const;
    // The states of several commands over one route (as an update round
    // asks them): states[i] answers ids[i].
    void QueryAll(const std::vector<unsigned>& ids, std::vector<CommandState>& states) const;
    // The first target of the route with a command handler for the command
    // (an update handler alone does not count): what Execute would reach;
    // null when none.
    [[nodiscard]] const CommandTarget* FindHandler(unsigned id) const;
    // True while a routed command runs.
    [[nodiscard]] bool IsBusy() const { return m_depth > 0; }

    // Connects the action's trigger to the route (as a user command); the
    // action's objectName is its command ID. Actions without a numeric name
    // are left alone.
    void Bind(QAction* action);
    // Binds every action of the widget and its children and, for menus,
    // updates their actions when they are about to show.
    void BindAll(QWidget* root);
    // Applies the route's state to the action (enabled, checked, visible,
    // text); while a command runs the action is disabled.
    void Update(QAction* action) const;
    // Updates every bound action that still exists.
    void UpdateAll() const;
    // Schedules UpdateAll on the event loop's next idle turn (once however
    // often it is asked before that turn).
    void RequestIdleUpdate();

private:
    // Every bound action disabled, the rest of its state as the last update
    // left it: while a command runs no answer of a handler could enable one,
    // so none is asked (the update after the command asks them all).
    void DisableAll() const;
    // Disables the actions on the first event loop turn of a running command.
    void WatchEventLoop();
    void Track(QAction* action, unsigned id);
    void Apply(QAction* action, const CommandState& state) const;
    struct TargetList {
        std::array<CommandTarget*, 7> items{};
        std::size_t count = 0;
        CommandTarget* const* begin() const { return items.data(); }
        CommandTarget* const* end() const { return items.data() + count; }
    };
    TargetList Targets() const;
    void QueryOn(const TargetList& targets, CommandState& state) const;
    static const CommandTarget* FirstHandler(const TargetList& targets, unsigned id);
    void Amend(CommandState& state) const;

    RouteProvider m_provider;
    CommandFilter m_filter;
    UpdateFilter m_updateFilter;
    int m_depth = 0;
    // The running command's actions are disabled.
    bool m_bDisabled = false;
    bool m_bOnlyHandled = false;
    bool m_idlePending = false;
    std::unique_ptr<QObject> m_context;
    struct Tracked;
    std::unique_ptr<Tracked> m_tracked;
    struct RoundCache;
    std::unique_ptr<RoundCache> m_cache;
};

// The command ID an action's objectName gives; 0 when it is not a number.
PLATFORM_UIQT_API unsigned CommandIdOf(const QAction* action);
