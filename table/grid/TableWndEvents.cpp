// What the grid window's widget hands over: Qt's mouse, key, input-method,
// wheel, context-menu and drop-message events become the window's message
// handlers, with keys as virtual-key codes and buttons as MK_* flags.

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

#include "table/grid/DropMessageEvent.h"
#include "table/grid/OleDragDrop.h"
#include "table/grid/TableWnd.h"
#include "table/grid/VirtualKeys.h"

namespace {

// Keys without a mapping give 0, and DispatchEvent then skips OnKeyDown but still passes on the
// text they type. Qt reports Shift+Tab as Key_Backtab, so both tab keys become VK_TAB and the
// direction survives only in MK_SHIFT.
unsigned GridVirtualKey(int key)
{
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_F4: return VK_F4;
    default: break;
    }
    // Letters and digits have their upper-case character as their code.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return static_cast<unsigned>(key);
    return 0;
}

// Alt has no flag here, so a handler cannot tell an Alt chord from the plain key.
unsigned GridKeyFlags(Qt::KeyboardModifiers modifiers)
{
    unsigned flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// The flags combine freely: a left drag with Shift held gives MK_LBUTTON | MK_SHIFT.
unsigned GridMouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    unsigned flags = GridKeyFlags(modifiers);
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    return flags;
}

// Qt's positions are fractional and toPoint rounds to the nearest pixel, so (10.6, 3.2) becomes
// (11, 3).
CPoint GridPoint(const QPointF& p)
{
    const QPoint q = p.toPoint();
    return CPoint(q.x(), q.y());
}

// The characters a key press types: printable ones and the four control
// characters a keyboard sends by itself.
bool GridTypedChar(char16_t ch)
{
    // Line feed and delete (0x7F) are dropped, as are the other control codes. Both halves of a
    // surrogate pair lie above 0x20 and pass.
    return ch == u'\b' || ch == u'\t' || ch == u'\r' || ch == 0x1B || (ch >= 0x20 && ch != 0x7F);
}

} // namespace

// The casts below rely on event->type() matching the event's class. False means the event was not
// taken here, though for Escape the handlers have already run by then.
bool CTableWnd::DispatchEvent(QEvent* event)
{
    QWidget* window = GetWindow();
    if (!window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const unsigned flags = GridMouseFlags(mouse->buttons(), mouse->modifiers());
        if (mouse->button() == Qt::LeftButton)
            OnLButtonDown(flags, GridPoint(mouse->position()));
        else if (mouse->button() == Qt::RightButton)
            OnRButtonDown(flags, GridPoint(mouse->position()));
        else
            return false;
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        OnMouseMove(GridMouseFlags(mouse->buttons(), mouse->modifiers()), GridPoint(mouse->position()));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // On a release Qt's buttons() no longer holds the button just let go, so MK_LBUTTON is
        // absent here while it is set on the press.
        OnLButtonUp(GridMouseFlags(mouse->buttons(), mouse->modifiers()), GridPoint(mouse->position()));
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        OnLButtonDblClk(GridMouseFlags(mouse->buttons(), mouse->modifiers()), GridPoint(mouse->position()));
        return true;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const unsigned vk = GridVirtualKey(key->key());
        const unsigned flags = GridKeyFlags(key->modifiers());
        const unsigned repeat = static_cast<unsigned>(std::max(key->count(), 1));
        // Escape still reaches the host (a dialog closes on it).
        bool taken = false;
        // One press can reach two handlers: an unshifted A calls OnKeyDown with the code of 'A'
        // and then OnChar with 'a'.
        if (vk) {
            OnKeyDown(vk, repeat, flags);
            taken = vk != VK_ESCAPE;
        }
        // Control and Alt chords type nothing here: they are shortcuts.
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const QString text = key->text();
            // The text is walked in UTF-16 units, so a character beyond 0xFFFF arrives as two
            // OnChar calls.
            for (QChar ch : text) {
                if (!GridTypedChar(ch.unicode()))
                    continue;
                OnChar(ch.unicode(), repeat, flags);
                // Escape also types 0x1B; counting it as taken would undo the exception made for
                // its key code above.
                taken = taken || ch.unicode() != 0x1B;
            }
        }
        return taken;
    }
    case QEvent::InputMethod: {
        auto* input = static_cast<QInputMethodEvent*>(event);
        // Unlike typed text, committed text is split into whole code points, so one OnImeChar call
        // carries one full character. An event that only updates the composition has an empty
        // commit string and is not taken.
        const QList<uint> chars = input->commitString().toUcs4();
        if (chars.isEmpty())
            return false;
        for (qsizetype i = 0; i < chars.size(); ++i) {
            // Once the first character opened an editor, the rest is its.
            QWidget* focus = window->focusWidget();
            // The focus is looked up again for each character because OnImeChar may have moved it.
            // The first character goes to the grid in any case.
            if (i > 0 && focus && focus != window && window->isAncestorOf(focus) && focus->isVisible()) {
                // With five characters committed and an editor opened by the first, i is 1 and the
                // remaining four go to the editor in one event. The break keeps them from reaching
                // OnImeChar as well.
                QInputMethodEvent rest;
                rest.setCommitString(QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData() + i),
                                                       chars.size() - i));
                QCoreApplication::sendEvent(focus, &rest);
                break;
            }
            OnImeChar(chars.at(i));
        }
        return true;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Only vertical turning counts; a purely horizontal one has a delta of 0 and is left to
        // others.
        const int delta = wheel->angleDelta().y();
        if (delta == 0)
            return false;
        return OnMouseWheel(GridMouseFlags(wheel->buttons(), wheel->modifiers()), delta,
                            GridPoint(wheel->position()));
    }
    case QEvent::ContextMenu: {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        // This handler takes screen pixels, unlike the mouse handlers, which get positions
        // relative to the widget.
        OnContextMenu(CPoint(menu->globalPos().x(), menu->globalPos().y()));
        return true;
    }
    default: break;
    }
    if (event->type() == DropMessageEvent::EventType()) {
        auto* drop = static_cast<DropMessageEvent*>(event);
        // The drop handlers take the info pointer as an integer and cast it back. Their result
        // goes into the event, where the sender can read it after delivery.
        const auto wParam = reinterpret_cast<std::uintptr_t>(drop->m_pInfo);
        switch (drop->m_nMessage) {
        case WM_OLE_DRAGENTER: drop->m_nReply = OnDragEnter(wParam, 0); break;
        case WM_OLE_DRAGOVER: drop->m_nReply = OnDragOver(wParam, 0); break;
        case WM_OLE_DROP: drop->m_nReply = OnDrop(wParam, 0); break;
        case WM_OLE_DROPEX: drop->m_nReply = OnDropEx(wParam, 0); break;
        case WM_OLE_DRAGLEAVE: drop->m_nReply = OnDragLeave(0, 0); break;
        default: return false;
        }
        // Set for the five known messages whatever the reply, so a refused drop, or OnDropEx
        // answering -1, still counts as handled. An unknown message leaves both the reply and this
        // mark untouched.
        drop->m_bHandled = true;
        return true;
    }
    return false;
}
