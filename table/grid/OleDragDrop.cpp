/*
 * Translates Qt drag and drop into OLE-style effects, key states and messages, and back. An event
 * filter on the registered widget turns drag events into calls on a COleDropTarget;
 * COleDropTargetEx passes these on to the widget as DropMessageEvent objects and reads the answer
 * from them. The effect granted by the latest enter or move is remembered and becomes the default
 * of the drop, so a drop without such a grant is treated as a leave. For outgoing drags,
 * COleDataSource turns its cached bytes into mime data and runs a QDrag.
 */
#include "table/grid/OleDragDrop.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QWidget>

#include "table/grid/DropMessageEvent.h"
#include "table/grid/VirtualKeys.h"

namespace {

// The bits are independent of each other: the left button held with Ctrl gives MK_LBUTTON |
// MK_CONTROL.
std::uint32_t DropKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    std::uint32_t state = 0;
    if (buttons & Qt::LeftButton)
        state |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        state |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        state |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        state |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        state |= MK_CONTROL;
    if (modifiers & Qt::AltModifier)
        state |= MK_ALT;
    return state;
}

// Used for a set of actions as well as for the single one a finished drag returns. IgnoreAction
// has no bits set and comes out as DROPEFFECT_NONE.
DROPEFFECT DropEffects(Qt::DropActions actions)
{
    DROPEFFECT effects = DROPEFFECT_NONE;
    if (actions & Qt::CopyAction)
        effects |= DROPEFFECT_COPY;
    if (actions & Qt::MoveAction)
        effects |= DROPEFFECT_MOVE;
    if (actions & Qt::LinkAction)
        effects |= DROPEFFECT_LINK;
    return effects;
}

// An event can be answered with one action only, so the order of the tests decides: move wins over
// copy and copy over link. COPY | MOVE therefore becomes MoveAction.
Qt::DropAction DropActionOf(DROPEFFECT effect)
{
    if (effect & DROPEFFECT_MOVE)
        return Qt::MoveAction;
    if (effect & DROPEFFECT_COPY)
        return Qt::CopyAction;
    if (effect & DROPEFFECT_LINK)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

// Keeps every permitted effect, unlike DropActionOf, because QDrag::exec takes the whole set to
// choose from.
Qt::DropActions DropActionsOf(DROPEFFECT effects)
{
    Qt::DropActions actions;
    if (effects & DROPEFFECT_COPY)
        actions |= Qt::CopyAction;
    if (effects & DROPEFFECT_MOVE)
        actions |= Qt::MoveAction;
    if (effects & DROPEFFECT_LINK)
        actions |= Qt::LinkAction;
    return actions;
}

CPoint DropPoint(const QDropEvent* event)
{
    const QPoint p = event->position().toPoint();
    return CPoint(p.x(), p.y());
}

// The effect goes back to the drag; an enter is kept even when it allows
// nothing, so that the moves that follow are still asked.
void AnswerDrag(QDragMoveEvent* event, DROPEFFECT effect, bool enter)
{
    const Qt::DropAction action = DropActionOf(effect);
    if (action == Qt::IgnoreAction && !enter) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

} // namespace

QEvent::Type DropMessageEvent::EventType()
{
    // Registered once, on first use. Each call to registerEventType returns a new number, so
    // without the static the receivers could not recognise the event.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Returns the receiver's reply, or 0 when there is no window. An unhandled message also leaves 0,
// so a caller that must tell the two apart passes handled.
long SendDropMessage(QWidget* window, unsigned message, COleDropInfo* info, bool* handled)
{
    if (handled)
        *handled = false;
    if (!window)
        return 0;
    DropMessageEvent event(message, info);
    // sendEvent returns only after delivery and does not take the event over, so it can live on
    // the stack and be read afterwards.
    QCoreApplication::sendEvent(window, &event);
    if (handled)
        *handled = event.m_bHandled;
    return event.m_nReply;
}

IOleDragDrop::~IOleDragDrop() = default;

// --- COleDropTarget --------------------------------------------------------------

class DropTargetFilter : public QObject {
public:
    explicit DropTargetFilter(COleDropTarget* target) : m_pTarget(target) {}

    // Becomes null by itself when the widget is destroyed, so no dead window is used and the
    // target can be registered again.
    QPointer<QWidget> m_window;
    // The effect last granted for the current drag; Drop takes it as its default.
    DROPEFFECT m_lastEffect = DROPEFFECT_NONE;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QWidget* window = m_window.data();
        if (!window || watched != window)
            return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both kinds.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            const bool enter = event->type() == QEvent::DragEnter;
            const std::uint32_t keys = DropKeyState(drag->buttons(), drag->modifiers());
            DROPEFFECT effect = DROPEFFECT_NONE;
            const bool taken = enter ? m_pTarget->OnDragEnter(window, drag->mimeData(), keys, DropPoint(drag), effect)
                                     : m_pTarget->OnDragOver(window, drag->mimeData(), keys, DropPoint(drag), effect);
            // Not taken differs from taken with no effect: the first lets the widget handle the
            // event itself, the second ends it here and refuses this position.
            if (!taken)
                return false;
            m_lastEffect = effect;
            AnswerDrag(drag, effect, enter);
            return true;
        }
        case QEvent::DragLeave:
            m_lastEffect = DROPEFFECT_NONE;
            return m_pTarget->OnDragLeave(window);
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // Copied and cleared before the target is called, so that the next drag starts with no
            // effect whichever return is used below.
            const DROPEFFECT effect = m_lastEffect;
            m_lastEffect = DROPEFFECT_NONE;
            if (effect == DROPEFFECT_NONE) {
                // Nothing may be dropped here: the drag just left.
                if (!m_pTarget->OnDragLeave(window))
                    return false;
                drop->ignore();
                return true;
            }
            DROPEFFECT result = DROPEFFECT_NONE;
            // The extended call comes first and also gets the effects the source permits. By
            // answering DROPEFFECT_NOTHANDLED it asks for the plain OnDrop instead.
            if (!m_pTarget->OnDropEx(window, drop->mimeData(), effect, DropEffects(drop->possibleActions()),
                                     DropPoint(drop), result))
                return false;
            if (result == DROPEFFECT_NOTHANDLED) {
                bool dropped = false;
                m_pTarget->OnDrop(window, drop->mimeData(), effect, DropPoint(drop), dropped);
                // OnDrop reports only whether it dropped, so the effect granted earlier stands for
                // the result: after a granted copy, true gives DROPEFFECT_COPY and false gives
                // DROPEFFECT_NONE.
                result = dropped ? effect : DROPEFFECT_NONE;
            }
            const Qt::DropAction action = DropActionOf(result);
            if (action == Qt::IgnoreAction) {
                drop->ignore();
            } else {
                drop->setDropAction(action);
                drop->accept();
            }
            return true;
        }
        default: return false;
        }
    }

private:
    COleDropTarget* m_pTarget;
};

struct COleDropTarget::Impl {
    std::unique_ptr<DropTargetFilter> filter;
};

COleDropTarget::COleDropTarget() : m_pImpl(std::make_unique<Impl>())
{
    m_pImpl->filter = std::make_unique<DropTargetFilter>(this);
}

// The filter calls this object through a raw pointer, so it is taken off the widget before the
// target goes.
COleDropTarget::~COleDropTarget() { Revoke(); }

// A target serves one window at a time: this fails until Revoke is called or the earlier window is
// destroyed.
bool COleDropTarget::Register(QWidget* window)
{
    if (!window || m_pImpl->filter->m_window)
        return false;
    m_pImpl->filter->m_window = window;
    m_pImpl->filter->m_lastEffect = DROPEFFECT_NONE;
    window->setAcceptDrops(true);
    window->installEventFilter(m_pImpl->filter.get());
    return true;
}

void COleDropTarget::Revoke()
{
    // Null when nothing is registered or the widget is already gone, so calling this twice does no
    // harm.
    QWidget* window = m_pImpl->filter->m_window.data();
    if (window) {
        window->removeEventFilter(m_pImpl->filter.get());
        window->setAcceptDrops(false);
    }
    m_pImpl->filter->m_window = nullptr;
}

QWidget* COleDropTarget::GetWindow() const { return m_pImpl->filter->m_window.data(); }

// These defaults return false, which leaves the event to the widget, so a derived class overrides
// only the steps it wants.
bool COleDropTarget::OnDragEnter(QWidget*, COleDataObject*, std::uint32_t, CPoint, DROPEFFECT&) { return false; }
bool COleDropTarget::OnDragOver(QWidget*, COleDataObject*, std::uint32_t, CPoint, DROPEFFECT&) { return false; }
bool COleDropTarget::OnDrop(QWidget*, COleDataObject*, DROPEFFECT, CPoint, bool&) { return false; }
// For the filter to go on to OnDrop, an override has to return true with DROPEFFECT_NOTHANDLED; on
// false the event goes back to the widget at once.
bool COleDropTarget::OnDropEx(QWidget*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint, DROPEFFECT&) { return false; }
bool COleDropTarget::OnDragLeave(QWidget*) { return false; }

// --- COleDropTargetEx ------------------------------------------------------------

bool COleDropTargetEx::OnDragEnter(QWidget* window, COleDataObject* data, std::uint32_t keyState, CPoint point,
                                   DROPEFFECT& effect)
{
    // Lives on the stack for the length of the send, so a receiver must not keep the pointer.
    COleDropInfo info;
    info.m_pDataObject = data;
    info.m_dwKeyState = keyState;
    info.m_point = point;
    bool handled = false;
    // The receiver's reply is itself the effect. If nobody handled the message, the base class
    // decides.
    effect = static_cast<DROPEFFECT>(SendDropMessage(window, WM_OLE_DRAGENTER, &info, &handled));
    return handled || COleDropTarget::OnDragEnter(window, data, keyState, point, effect);
}

bool COleDropTargetEx::OnDragOver(QWidget* window, COleDataObject* data, std::uint32_t keyState, CPoint point,
                                  DROPEFFECT& effect)
{
    COleDropInfo info;
    info.m_pDataObject = data;
    info.m_dwKeyState = keyState;
    info.m_point = point;
    bool handled = false;
    // Asked afresh on each move with the current keys and point, so the effect can change while
    // the drag is under way.
    effect = static_cast<DROPEFFECT>(SendDropMessage(window, WM_OLE_DRAGOVER, &info, &handled));
    return handled || COleDropTarget::OnDragOver(window, data, keyState, point, effect);
}

bool COleDropTargetEx::OnDrop(QWidget* window, COleDataObject* data, DROPEFFECT dropEffect, CPoint point,
                              bool& dropped)
{
    COleDropInfo info;
    info.m_pDataObject = data;
    info.m_dropEffect = dropEffect;
    info.m_point = point;
    bool handled = false;
    // Any reply other than zero counts as dropped.
    dropped = SendDropMessage(window, WM_OLE_DROP, &info, &handled) != 0;
    return handled || COleDropTarget::OnDrop(window, data, dropEffect, point, dropped);
}

bool COleDropTargetEx::OnDropEx(QWidget* window, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                                CPoint point, DROPEFFECT& effect)
{
    COleDropInfo info;
    info.m_pDataObject = data;
    info.m_dropEffect = dropDefault;
    info.m_dropEffectList = dropList;
    info.m_point = point;
    bool handled = false;
    // A handled reply of DROPEFFECT_NOTHANDLED makes the filter call OnDrop, so the widget then
    // gets WM_OLE_DROP as a second message.
    effect = static_cast<DROPEFFECT>(SendDropMessage(window, WM_OLE_DROPEX, &info, &handled));
    return handled || COleDropTarget::OnDropEx(window, data, dropDefault, dropList, point, effect);
}

bool COleDropTargetEx::OnDragLeave(QWidget* window)
{
    bool handled = false;
    // A leave has no data to describe, so receivers get a null info here and must not read it.
    SendDropMessage(window, WM_OLE_DRAGLEAVE, nullptr, &handled);
    return handled || COleDropTarget::OnDragLeave(window);
}

// --- COleDataSource, COleDropSource ------------------------------------------------

COleDataSource::COleDataSource() = default;
COleDataSource::~COleDataSource() = default;

void COleDataSource::CacheData(const std::string& format, std::string bytes)
{
    // Bytes stored again under the same format replace the earlier ones.
    m_data[format] = std::move(bytes);
}

// Makes a new object without a parent, which the caller has to take over; DoDragDrop gives it to
// the drag. The bytes are copied with their size, so zero bytes survive and the source can be used
// for another drag.
QMimeData* COleDataSource::CreateMimeData() const
{
    auto* mime = new QMimeData();
    for (const auto& [format, bytes] : m_data)
        mime->setData(QString::fromStdString(format), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return mime;
}

DROPEFFECT COleDataSource::DoDragDrop(QWidget* source, DROPEFFECT allowed)
{
    if (!source)
        return DROPEFFECT_NONE;
    // The drag owns the data and is freed with the source widget at the latest.
    auto* drag = new QDrag(source);
    drag->setMimeData(CreateMimeData());
    // exec returns only when the drag is over. A cancelled or refused drag gives IgnoreAction,
    // which the caller sees as DROPEFFECT_NONE.
    const Qt::DropAction action = drag->exec(DropActionsOf(allowed));
    drag->deleteLater();
    return DropEffects(action);
}

COleDropSource::~COleDropSource() = default;
