#include "platform/ui/qt/CommandRouter.h"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

struct CommandRouter::Tracked {
    std::vector<QPointer<QAction>> actions;
    std::vector<QPointer<QMenu>> menus;
};

unsigned CommandIdOf(const QAction* action)
{
    if (action == nullptr)
        return 0;
    bool ok = false;
    const unsigned id = action->objectName().toUInt(&ok);
    return ok ? id : 0;
}

CommandRouter::CommandRouter() : m_context(std::make_unique<QObject>()), m_tracked(std::make_unique<Tracked>())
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

CommandRouter::TargetList CommandRouter::Targets() const
{
    TargetList targets;
    if (!m_provider)
        return targets;
    const CommandRoute route = m_provider();
    for (CommandTarget* target : {route.taskDocument, route.view, route.viewDocument, route.window,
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
            if (router.m_depth++ == 0)
                router.UpdateAll();  // disables the actions while the command runs
        }
        ~DepthGuard()
        {
            if (--router.m_depth == 0)
                router.UpdateAll();  // gives the actions back their state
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

void CommandRouter::QueryOn(const TargetList& targets, CommandState& state)
{
    for (CommandTarget* target : targets) {
        if (target->OnUpdateCommand(state))
            return;
    }
    state.enabled = false;
}

CommandState CommandRouter::Query(unsigned id) const
{
    CommandState state;
    state.id = id;
    QueryOn(Targets(), state);
    return state;
}

void CommandRouter::QueryAll(const std::vector<unsigned>& ids, std::vector<CommandState>& states) const
{
    const TargetList targets = Targets();
    states.resize(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        CommandState& state = states[i];
        state.id = ids[i];
        state.enabled = true;
        state.visible = true;
        state.checked.reset();
        state.text.reset();
        QueryOn(targets, state);
    }
}

void CommandRouter::Track(QAction* action)
{
    auto& actions = m_tracked->actions;
    actions.erase(std::remove_if(actions.begin(), actions.end(), [](const QPointer<QAction>& p) { return p.isNull(); }),
                  actions.end());
    if (std::find(actions.begin(), actions.end(), action) == actions.end())
        actions.emplace_back(action);
}

void CommandRouter::Bind(QAction* action)
{
    const unsigned id = CommandIdOf(action);
    if (id == 0 || action->property("zkRouted").toBool())
        return;
    action->setProperty("zkRouted", true);
    Track(action);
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
    // Copy: an update handler may bind or destroy actions. One route serves
    // the whole round.
    const auto actions = m_tracked->actions;
    const TargetList targets = Targets();
    for (const QPointer<QAction>& action : actions) {
        const unsigned id = CommandIdOf(action.data());
        if (id == 0)
            continue;
        CommandState state;
        state.id = id;
        QueryOn(targets, state);
        if (!action.isNull())
            Apply(action.data(), state);
    }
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
