#include "platform/ui/qt/CommandRouter.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdint>

struct CommandRouter::Tracked {
    // The command ID is read from the objectName once, when the action is
    // bound, not on every update round.
    struct Action {
        QPointer<QAction> action;
        unsigned id = 0;
        bool operator==(const QAction* other) const { return action.data() == other; }
    };
    std::vector<Action> actions;
    std::vector<QPointer<QMenu>> menus;
    // While a round walks the list by position, actions destroyed meanwhile
    // stay in it as null entries, so no position moves under the walk.
    int rounds = 0;
    struct Round {
        explicit Round(Tracked& t) : tracked(t) { ++tracked.rounds; }
        ~Round() { --tracked.rounds; }
        Round(const Round&) = delete;
        Round& operator=(const Round&) = delete;
        Tracked& tracked;
    };
    // The event loop of the thread whose turns, while a command runs,
    // disable the actions.
    QPointer<QAbstractEventDispatcher> watched;
};

// The answers of the last update round: for each command, the entry of the
// first target on the route that answers it (null: none does). They hold
// while the route, the commands and every target's tables stay the same.
struct CommandRouter::RoundCache {
    std::array<CommandTarget*, 7> targets{};
    std::size_t targetCount = 0;
    std::uint64_t generation = ~std::uint64_t{0};
    std::vector<unsigned> ids;
    std::vector<const CommandTarget::Entry*> answers;
    // Whether a target of the route has a command handler, per command.
    std::vector<char> handled;
};

unsigned CommandIdOf(const QAction* action)
{
    if (action == nullptr)
        return 0;
    bool ok = false;
    const unsigned id = action->objectName().toUInt(&ok);
    return ok ? id : 0;
}

CommandRouter::CommandRouter()
    : m_context(std::make_unique<QObject>()), m_tracked(std::make_unique<Tracked>()),
      m_cache(std::make_unique<RoundCache>())
{
}

CommandRouter::~CommandRouter() = default;

void CommandRouter::SetRouteProvider(RouteProvider provider)
{
    m_provider = std::move(provider);
}

void CommandRouter::SetFilter(CommandFilter filter)
{
    m_filter = std::move(filter);
}

void CommandRouter::SetUpdateFilter(UpdateFilter filter)
{
    m_updateFilter = std::move(filter);
}

void CommandRouter::Amend(CommandState& state) const
{
    if (m_updateFilter)
        m_updateFilter(state);
}

CommandRouter::TargetList CommandRouter::Targets() const
{
    TargetList targets;
    if (!m_provider)
        return targets;
    const CommandRoute route = m_provider();
    for (CommandTarget* target : {route.ahead, route.taskDocument, route.view, route.viewDocument, route.window,
                                  route.frame, route.application}) {
        if (target != nullptr && std::find(targets.begin(), targets.end(), target) == targets.end())
            targets.items[targets.count++] = target;
    }
    return targets;
}

bool CommandRouter::Execute(unsigned id, CommandSource source)
{
    if (source == CommandSource::User && IsBusy())
        return false;
    struct DepthGuard {
        CommandRouter& router;
        explicit DepthGuard(CommandRouter& r) : router(r)
        {
            if (router.m_depth++ == 0) {
                router.m_bDisabled = false;
                router.WatchEventLoop();
            }
        }
        ~DepthGuard()
        {
            if (--router.m_depth == 0) {
                router.m_bDisabled = false;
                router.UpdateAll();  // the command's changes, and the state of actions it disabled
            }
        }
    } guard(*this);
    if (m_filter && !m_filter(id))
        return false;
    // Targets are asked afresh: a handler may have opened or closed windows.
    for (CommandTarget* target : Targets()) {
        if (target->OnCommand(id))
            return true;
    }
    return false;
}

const CommandTarget* CommandRouter::FirstHandler(const TargetList& targets, unsigned id)
{
    for (CommandTarget* target : targets) {
        const CommandTarget::Entry* entry = target->Find(id);
        if (entry != nullptr && entry->command)
            return target;
    }
    return nullptr;
}

const CommandTarget* CommandRouter::FindHandler(unsigned id) const
{
    return FirstHandler(Targets(), id);
}

void CommandRouter::QueryOn(const TargetList& targets, CommandState& state) const
{
    // OnUpdateCommand is final: the tables are the whole answer.
    for (CommandTarget* target : targets) {
        if (const CommandTarget::Entry* entry = target->FindAnswer(state.id)) {
            CommandTarget::Answer(*entry, state);
            if (m_bOnlyHandled && state.enabled && FirstHandler(targets, state.id) == nullptr)
                state.enabled = false;
            return;
        }
    }
    state.enabled = false;
}

CommandState CommandRouter::Query(unsigned id) const
{
    CommandState state;
    state.id = id;
    QueryOn(Targets(), state);
    Amend(state);
    return state;
}

void CommandRouter::QueryAll(const std::vector<unsigned>& ids, std::vector<CommandState>& states) const
{
    const TargetList targets = Targets();
    states.resize(ids.size());
    RoundCache& cache = *m_cache;
    const std::uint64_t generation = CommandTarget::TableGeneration();
    if (cache.generation != generation || cache.targetCount != targets.count ||
        !std::equal(targets.begin(), targets.end(), cache.targets.begin()) || cache.ids != ids) {
        cache.targets = targets.items;
        cache.targetCount = targets.count;
        cache.ids = ids;
        cache.answers.assign(ids.size(), nullptr);
        cache.handled.assign(ids.size(), 1);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            for (CommandTarget* target : targets) {
                if ((cache.answers[i] = target->FindAnswer(ids[i])) != nullptr)
                    break;
            }
            if (m_bOnlyHandled)
                cache.handled[i] = FirstHandler(targets, ids[i]) != nullptr ? 1 : 0;
        }
        cache.generation = generation;
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        CommandState& state = states[i];
        state.id = ids[i];
        state.enabled = true;
        state.visible = true;
        state.checked.reset();
        state.text.reset();
        // A handler that changed a table (against the rule) leaves the rest
        // of the round to the live look-up.
        if (CommandTarget::TableGeneration() != generation)
            QueryOn(targets, state);
        else if (const CommandTarget::Entry* entry = cache.answers[i]) {
            CommandTarget::Answer(*entry, state);
            if (m_bOnlyHandled && cache.handled[i] == 0)
                state.enabled = false;
        } else {
            state.enabled = false;
        }
        Amend(state);
    }
}

void CommandRouter::Track(QAction* action, unsigned id)
{
    auto& actions = m_tracked->actions;
    if (m_tracked->rounds == 0) {
        actions.erase(std::remove_if(actions.begin(), actions.end(),
                                     [](const Tracked::Action& p) { return p.action.isNull(); }),
                      actions.end());
    }
    if (std::find(actions.begin(), actions.end(), action) == actions.end())
        actions.push_back(Tracked::Action{action, id});
}

void CommandRouter::Bind(QAction* action)
{
    const unsigned id = CommandIdOf(action);
    if (id == 0 || action->property("zkRouted").toBool())
        return;
    action->setProperty("zkRouted", true);
    Track(action, id);
    QObject::connect(action, &QAction::triggered, m_context.get(), [this, id] { Execute(id, CommandSource::User); });
}

void CommandRouter::BindAll(QWidget* root)
{
    if (root == nullptr)
        return;
    for (QAction* action : root->findChildren<QAction*>())
        Bind(action);
    for (QAction* action : root->actions())
        Bind(action);
    QList<QMenu*> menus = root->findChildren<QMenu*>();
    if (auto* self = qobject_cast<QMenu*>(root))
        menus.push_back(self);
    for (QMenu* menu : menus) {
        for (QAction* action : menu->actions())
            Bind(action);
        if (menu->property("zkRoutedMenu").toBool())
            continue;
        menu->setProperty("zkRoutedMenu", true);
        QPointer<QMenu> guarded(menu);
        QObject::connect(menu, &QMenu::aboutToShow, m_context.get(), [this, guarded] {
            if (guarded.isNull())
                return;
            for (QAction* action : guarded->actions()) {
                Bind(action);
                Update(action);
            }
        });
    }
}

void CommandRouter::Apply(QAction* action, const CommandState& state) const
{
    action->setEnabled(state.enabled && !IsBusy());
    action->setVisible(state.visible);
    if (state.checked) {
        action->setCheckable(true);
        action->setChecked(*state.checked);
    }
    if (state.text)
        action->setText(QString::fromStdString(*state.text));
}

void CommandRouter::Update(QAction* action) const
{
    const unsigned id = CommandIdOf(action);
    if (id != 0)
        Apply(action, Query(id));
}

void CommandRouter::UpdateAll() const
{
    // By position: an update handler may bind actions (appended, updated in
    // this round too) or destroy them (left as null entries). One route
    // serves the whole round.
    const Tracked::Round round(*m_tracked);
    const auto& actions = m_tracked->actions;
    const TargetList targets = Targets();
    CommandState state;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (actions[i].action.isNull())
            continue;
        state.id = actions[i].id;
        state.enabled = true;
        state.visible = true;
        state.checked.reset();
        state.text.reset();
        QueryOn(targets, state);
        Amend(state);
        if (QAction* still = actions[i].action.data())
            Apply(still, state);
    }
}

void CommandRouter::DisableAll() const
{
    // By position: a slot of a changed action may bind or destroy actions.
    const Tracked::Round round(*m_tracked);
    const auto& actions = m_tracked->actions;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (QAction* action = actions[i].action.data())
            action->setEnabled(false);
    }
}

void CommandRouter::WatchEventLoop()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr || dispatcher == m_tracked->watched)
        return;
    m_tracked->watched = dispatcher;
    // Every turn of an event loop (a dialog's, a progress pump's) starts
    // with one of the two signals, before any input or paint is delivered.
    const auto disable = [this] {
        if (IsBusy() && !m_bDisabled) {
            m_bDisabled = true;
            DisableAll();
        }
    };
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, m_context.get(), disable);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, m_context.get(), disable);
}

void CommandRouter::RequestIdleUpdate()
{
    if (m_idlePending)
        return;
    m_idlePending = true;
    QTimer::singleShot(0, m_context.get(), [this] {
        m_idlePending = false;
        UpdateAll();
    });
}
