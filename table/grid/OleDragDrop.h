#pragma once

// Drag and drop of the grid windows. The window knows nothing of what is
// dragged: a host installs an IOleDragDrop on it, and the window passes every
// drop event and every drag start on to it.
//
// A drop target registered for a widget turns the widget's drag events into
// the drop messages 3000 to 3004, each sent to the widget with a
// COleDropInfo that lives for that one message; the grid window answers them
// (CTableWnd::OnDragEnter and the rest). The data object is the drag's
// QMimeData; a format name of the system is its MIME type. A widget that
// answers no drop message keeps its own drag handling.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/types/Geometry.h"
#include "table/editor/GrivaneUiExport.h"

class QMimeData;
class QWidget;

using COleDataObject = const QMimeData;
using DROPEFFECT = std::uint32_t;

constexpr DROPEFFECT DROPEFFECT_NONE = 0;
constexpr DROPEFFECT DROPEFFECT_COPY = 1;
constexpr DROPEFFECT DROPEFFECT_MOVE = 2;
constexpr DROPEFFECT DROPEFFECT_LINK = 4;
// OnDropEx's answer when it did not handle the drop: the plain drop follows.
constexpr DROPEFFECT DROPEFFECT_NOTHANDLED = static_cast<DROPEFFECT>(-1);

constexpr unsigned WM_OLE_DRAGENTER = 3000;
constexpr unsigned WM_OLE_DRAGOVER = 3001;
constexpr unsigned WM_OLE_DROP = 3002;
constexpr unsigned WM_OLE_DROPEX = 3003;
constexpr unsigned WM_OLE_DRAGLEAVE = 3004;

// One drop event. Fields the event does not give are 0.
struct GRIVANE_UI_API COleDropInfo {
    COleDataObject* m_pDataObject = nullptr;  // not owned
    std::uint32_t m_dwKeyState = 0;           // MK_* (VirtualKeys.h)
    DROPEFFECT m_dropEffect = DROPEFFECT_NONE;
    DROPEFFECT m_dropEffectList = DROPEFFECT_NONE;
    CPoint m_point;                           // client pixels of the window
};

// What a host does with drops on a grid window and drags out of it.
class GRIVANE_UI_API IOleDragDrop {
public:
    virtual ~IOleDragDrop();
    virtual DROPEFFECT OnDragEnter(COleDataObject* data, std::uint32_t keyState, CPoint point) = 0;
    virtual DROPEFFECT OnDragOver(COleDataObject* data, std::uint32_t keyState, CPoint point) = 0;
    virtual bool OnDrop(COleDataObject* data, DROPEFFECT dropEffect, CPoint point) = 0;
    virtual DROPEFFECT OnDropEx(COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                                CPoint point) = 0;
    virtual void OnDragLeave() = 0;
    // Non-zero when the host started a drag of the cell.
    virtual int OnBeginDrag(int row, int col, int a, int b) = 0;
};

// Takes the drag events of one widget. This base leaves them to the widget's
// own handlers.
class GRIVANE_UI_API COleDropTarget {
public:
    COleDropTarget();
    virtual ~COleDropTarget();
    COleDropTarget(const COleDropTarget&) = delete;
    COleDropTarget& operator=(const COleDropTarget&) = delete;

    // Takes the widget's drops from now on; false when registered already.
    bool Register(QWidget* window);
    void Revoke();
    QWidget* GetWindow() const;

    // Each returns false to leave the event to the widget's own handler.
    virtual bool OnDragEnter(QWidget* window, COleDataObject* data, std::uint32_t keyState, CPoint point,
                             DROPEFFECT& effect);
    virtual bool OnDragOver(QWidget* window, COleDataObject* data, std::uint32_t keyState, CPoint point,
                            DROPEFFECT& effect);
    virtual bool OnDrop(QWidget* window, COleDataObject* data, DROPEFFECT dropEffect, CPoint point,
                        bool& dropped);
    virtual bool OnDropEx(QWidget* window, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                          CPoint point, DROPEFFECT& effect);
    virtual bool OnDragLeave(QWidget* window);

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

// Sends the drop messages to the widget; a widget that answers none keeps
// its own drag handling.
class GRIVANE_UI_API COleDropTargetEx : public COleDropTarget {
public:
    bool OnDragEnter(QWidget* window, COleDataObject* data, std::uint32_t keyState, CPoint point,
                     DROPEFFECT& effect) override;
    bool OnDragOver(QWidget* window, COleDataObject* data, std::uint32_t keyState, CPoint point,
                    DROPEFFECT& effect) override;
    bool OnDrop(QWidget* window, COleDataObject* data, DROPEFFECT dropEffect, CPoint point,
                bool& dropped) override;
    bool OnDropEx(QWidget* window, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList, CPoint point,
                  DROPEFFECT& effect) override;
    bool OnDragLeave(QWidget* window) override;
};

// Sends a drop message to the widget and gives the reply; `handled` tells
// whether the widget answered it.
GRIVANE_UI_API long SendDropMessage(QWidget* window, unsigned message, COleDropInfo* info, bool* handled = nullptr);

// The data a host offers when it starts a drag: bytes by format name.
class GRIVANE_UI_API COleDataSource {
public:
    COleDataSource();
    virtual ~COleDataSource();
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

    void CacheData(const std::string& format, std::string bytes);
    void Empty() { m_data.clear(); }
    // A new object with the cached formats; the caller owns it.
    QMimeData* CreateMimeData() const;
    // Runs the drag from the widget; the effect the drop took.
    DROPEFFECT DoDragDrop(QWidget* source, DROPEFFECT allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);

private:
    std::map<std::string, std::string> m_data;
};

// The source side of a drag; the toolkit's drag loop gives the feedback and
// ends the drag when the button is released.
class GRIVANE_UI_API COleDropSource {
public:
    virtual ~COleDropSource();
};
