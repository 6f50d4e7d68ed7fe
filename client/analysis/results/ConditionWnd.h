#pragma once

// Pane 229 "查询条件": the task's library of named query conditions, a
// toolbar (512: add 40476, delete 40477, edit 40479) over the list of names
// (111). A condition is checked by the task's script engine before it is
// stored; dragging a name carries its condition as text.
//
// The library belongs to the task folder it was read from: the window
// writes "Conditon.dat" there when it goes, whatever became of the task
// meanwhile. A file that did not read is shown as far as it read and never
// written back, so the damaged file stays for repair; the commands are off.

#include <functional>
#include <string>

#include <QListWidget>
#include <QWidget>

#include "client/analysis/results/ConditionLibrary.h"

class CQuorbinDoc;
class QMimeData;
class QToolBar;

namespace Quarne {

class CConditionWnd;
class CDlgFormulaEditor;

class CConditionListCtrl : public QListWidget {
public:
    explicit CConditionListCtrl(CConditionWnd* pane);
    // The drag's data for an item: its condition as "text/plain".
    QMimeData* MakeDragData(const QListWidgetItem* item) const;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CConditionWnd* m_pPane;
};

class CConditionWnd : public QWidget {
public:
    // The task document of the commands' dialogs, asked at each command.
    using TaskProvider = std::function<CQuorbinDoc*()>;

    // Reads the library of the task folder; a damaged file is told once.
    CConditionWnd(const std::string& taskFolder, TaskProvider task, QWidget* parent = nullptr);
    // Writes the library (unless it did not read).
    ~CConditionWnd() override;
    // The pane of the open task, or null when no task is open.
    static CConditionWnd* Create(TaskProvider task);

    void OnAdd();     // 40476
    void OnDelete();  // 40477
    void OnEdit();    // 40479, and a double click

    std::string GetCondition(const std::string& name) const;
    const ConditionMap& GetLibrary() const { return m_library; }
    CConditionListCtrl* GetList() const { return m_pList; }
    QToolBar* GetToolBar() const { return m_pToolBar; }
    bool IsWritable() const { return m_bWritable; }
    std::string GetFilePath() const;

    // When set, answers the formula editor in place of its window (tests).
    inline static int (*s_pEditorRunner)(CDlgFormulaEditor& dialog) = nullptr;

    // Wide enough for the three buttons and a name of some length.
    QSize sizeHint() const override { return QSize(200, 300); }
    QSize minimumSizeHint() const override { return QSize(120, 80); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int RunEditor(CDlgFormulaEditor& dialog);
    QListWidgetItem* SelectedItem() const;
    bool HasName(const std::string& name) const;

    std::string m_strFolder;
    TaskProvider m_task;
    ConditionMap m_library;
    bool m_bWritable = true;
    QToolBar* m_pToolBar;
    CConditionListCtrl* m_pList;
};

}  // namespace Quarne
