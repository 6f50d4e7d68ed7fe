#pragma once

// The edit window of a one-line text editor and the steps every such editor
// takes with it alike: made hidden as a child of the grid and named by the
// editor's id; laid over the cell and active while the cell is edited; no
// longer active before the editor's listeners hear that the edit ended, so
// that the focus it loses meanwhile ends nothing a second time. Edit is the
// editor's QLineEdit, built from the editor and the grid, with a public
// `bool m_bActive` that its focus-out handler reads. For the editors' .cpp
// files only.

#include <string>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/types/Geometry.h"

namespace ZelkorTable {

template <class Edit>
class LineEditorWindow {
public:
    LineEditorWindow() = default;
    ~LineEditorWindow() { Destroy(); }
    LineEditorWindow(const LineEditorWindow&) = delete;
    LineEditorWindow& operator=(const LineEditorWindow&) = delete;

    // False without a grid or when the edit is made already.
    template <class Editor>
    bool Create(Editor* editor, QWidget* grid, unsigned id)
    {
        if (!grid || m_edit)
            return false;
        m_grid = grid;
        auto* edit = new Edit(editor, grid);
        edit->setObjectName(QString::number(id));
        edit->setFrame(false);
        edit->setGeometry(0, 0, 0, 0);
        edit->hide();
        m_edit = edit;
        return true;
    }
    // An editor whose destructor must order the edit's end among its own
    // windows calls it there; otherwise the edit goes with this object.
    void Destroy()
    {
        Deactivate();
        delete m_edit.data();
    }

    // Null before Create and once the grid is gone.
    Edit* Get() const { return m_edit.data(); }
    QWidget* Grid() const { return m_grid.data(); }

    // Over the cell, active and shown; the editor gives it the focus.
    void Place(CRect rect)
    {
        m_edit->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
        m_edit->m_bActive = true;
        m_edit->show();
    }
    // The end of an edit that is taken: the text into value, the edit
    // inactive and hidden; without an edit, nothing.
    void Stop(std::string& value)
    {
        if (Edit* edit = Get()) {
            value = edit->text().toStdString();
            edit->m_bActive = false;
            edit->hide();
        }
    }
    // A cancelled edit: Deactivate, then the listeners, then Hide.
    void Deactivate()
    {
        if (m_edit)
            m_edit->m_bActive = false;
    }
    void Hide()
    {
        if (m_edit)
            m_edit->hide();
    }

private:
    QPointer<QWidget> m_grid;
    QPointer<Edit> m_edit;
};

}  // namespace ZelkorTable
