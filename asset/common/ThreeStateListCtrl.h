#pragma once

// A list whose items carry a three-state icon in their first column: 0 an
// empty box, 1 a ticked box, 2 a grey ticked box. A click on the icon
// switches an item between 0 and 1 after its owner's consent; state 2 is
// the program's alone. With one ticked item required, the last ticked item
// cannot be unticked. In virtual mode the states live in the state array
// (SetCount), else in the items.
//
// States are stored as (state + 1) * 0x1000, the form the owner reads with
// GetState.

#include <vector>

#include <QTreeWidget>

#include "asset/common/CorvasseExport.h"

// The owner's veto on a state switch: a nonzero answer keeps the state.
class CORVASSE_API IThreeStateListOwner {
public:
    virtual ~IThreeStateListOwner() = default;
    virtual long OnStateChanging(int index, unsigned newState) = 0;
};

class CORVASSE_API CThreeStateListCtrl : public QTreeWidget {
public:
    // The item data role that holds an item's stored state.
    static constexpr int StateRole = Qt::UserRole + 0x3A1;

    explicit CThreeStateListCtrl(QWidget* parent = nullptr);
    ~CThreeStateListCtrl() override;

    // Grid lines, full-row selection, the state icons; whether the states
    // live in the state array.
    void Init(bool virtualList);
    // The state array gets exactly count entries (none for a negative
    // count); new entries hold state 0.
    void SetCount(int count);
    // The stored value of an entry of the state array; 0 outside it.
    unsigned GetState(int index) const;
    // Sets the state without asking the owner; nothing outside the list.
    void SetSelected(int index, unsigned state);
    // 0, 1 or 2; 0 outside the list.
    unsigned GetSelected(int index) const;
    void SetEnableSelect(bool enable) { m_bEnableSelect = enable; }
    void SetNeedOneSelectState(bool need) { m_bNeedOneSelected = need; }
    // Asked before every click's switch; the parent widget when it is one
    // and none is set.
    void SetOwner(IThreeStateListOwner* owner) { m_pOwner = owner; }

    // The rectangle of the item's state icon in viewport coordinates.
    QRect StateIconRect(int index) const;

protected:
    // Asks the owner, then sets the state; false when vetoed.
    bool SetInnerSelected(int index, unsigned state);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int ItemCount() const;
    void ShowState(int index);
    IThreeStateListOwner* Owner() const;

    bool m_bVirtual = false;
    std::vector<unsigned> m_states;
    bool m_bEnableSelect = true;
    bool m_bNeedOneSelected = false;
    IThreeStateListOwner* m_pOwner = nullptr;
    int m_nLastIconPress = -1;
    unsigned long m_nLastIconPressTime = 0;
};
