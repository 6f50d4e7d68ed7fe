#pragma once

// The formula browser "公式管理" (dialog 433): the formula tree on the left,
// the formula view at the top right and the output pane of the syntax check
// below it, which starts closed. The tree chooses what the view shows
// ("公用脚本", "所有公式" with "表间公式" and one item per table); a double
// click on an error line of the output pane puts the editor's caret on the
// line of the error. The task document's formula command (40655) runs it and
// reads the changed flag afterwards.

#include <memory>
#include <vector>

#include <QDialog>
#include <QTreeWidget>
#include <QWidget>

#include "client/tableviews/FormulaView.h"

class CQuorbinDoc;
class CTable;
class QSplitter;

namespace Quarne {

class CScintillaWnd;

class CFormulaTreeView : public QTreeWidget {
public:
    explicit CFormulaTreeView(QWidget* parent = nullptr);

    void SetHosted(int hosted) { m_bHosted = hosted; }
    void SetTargetView(CFormulaView* view) { m_pTarget = view; }
    // Refills the tree from the document's tables and selects the item of
    // the node (nothing when no item has it).
    void Fill(CQuorbinDoc* document, int initialNode);
    // The item of a node; null when there is none.
    QTreeWidgetItem* FindNode(int node) const;

private:
    void OnCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);

    int m_bHosted = 0;
    int m_bFilling = 1;
    CFormulaView* m_pTarget = nullptr;
    std::vector<CTable*> m_tables;
};

class CFormulaOutputView : public QWidget {
public:
    explicit CFormulaOutputView(QWidget* parent = nullptr);
    ~CFormulaOutputView() override;

    CScintillaWnd* GetEditor() const { return m_pEditor.get(); }
    void SetJumpTarget(CScintillaWnd* target) { m_pJumpTarget = target; }
    // The double click on the output: selects the line under the caret and
    // moves the target's caret to the editor line it names.
    void OnDoubleClick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<CScintillaWnd> m_pEditor;
    CScintillaWnd* m_pJumpTarget = nullptr;
};

class CFormulaBrowse : public QDialog, public IFormulaViewHost {
public:
    CFormulaBrowse(int initialNode, CQuorbinDoc* document, QWidget* parent = nullptr);
    ~CFormulaBrowse() override;

    // Wires the panes and fills the tree (once; exec and show call it).
    void OnInitDialog();
    int exec() override;
    void reject() override;

    void SetFormulasChanged() override { m_bFormulasChanged = 1; }
    void OpenOutputPane() override;

    CFormulaTreeView* GetTreeView() const { return m_pTree; }
    CFormulaView* GetFormulaView() const { return m_pView; }
    CFormulaOutputView* GetOutputView() const { return m_pOutput; }
    QSplitter* GetInnerSplitter() const { return m_pInner; }

    int m_bFormulasChanged = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    int m_nInitialNode;
    CQuorbinDoc* m_pDoc;
    bool m_bInitialised = false;
    QSplitter* m_pOuter = nullptr;
    QSplitter* m_pInner = nullptr;
    CFormulaTreeView* m_pTree = nullptr;
    CFormulaView* m_pView = nullptr;
    CFormulaOutputView* m_pOutput = nullptr;
};

// Runs the browser modally over the document at the node; the changed flag.
int RunFormulaBrowser(CQuorbinDoc& document, int node);
// Makes RunFormulaBrowser the document's formula browser (command 40655).
void InstallFormulaBrowser();

}  // namespace Quarne
