#pragma once

// The editing pane of the formula browser: the task's formulas as text in a
// formula editor, a node of the formula tree at a time (FormulaText.h gives
// the layout), under a caption bar with the kind box 1033 and the buttons
// 1025 "打印", 1026 "语法检查", 1027 "显示表", 1028 "保存", 1029 "公式方案",
// 1031 "导出XML" and 1032 "发布".
//
// The formula list belongs to the task document; the view writes edited text
// into it, saves it into the current formula set and, when a set is loaded,
// hands the loaded list to the document (SetNewTaskScript). The text is
// editable only in tasks whose config.properties holds a non-empty
// "formulaeditable".
//
// The syntax check follows the compilation that runs the formulas: in a task
// whose "default.script.language" is "formula" (the default) each section
// goes through the document's formula compiler first, and the JavaScript it
// gives is compiled by the engine; otherwise the text is compiled as script.
// Each error becomes one line of the output pane with its section, editor
// line and column, and marker 1 on its line; the output line keeps the
// editor line (as its line state) for the jump back.

#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "client/tableviews/AutoComplete.h"
#include "client/tableviews/FormulaText.h"

class CFhBaseDoc;
class CFormulaSetManager;
class CNewTaskScript;
class CQuorbinDoc;
class CTable;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
struct JSContext;
struct ScriptErrorReport;

namespace Quarne {

class CDlgPopupTables;
class CScintillaWnd;

// What the view needs of the browser that holds it.
class IFormulaViewHost {
public:
    virtual ~IFormulaViewHost() = default;
    // Formulas were saved or a formula set was loaded.
    virtual void SetFormulasChanged() = 0;
    // The output pane is opened when it is (almost) closed.
    virtual void OpenOutputPane() = 0;
};

class CFormulaView : public QWidget, public IAutoCompleteOwner {
public:
    // Messages of the tree pane.
    static constexpr unsigned WM_SHOWNODE = 2024;
    static constexpr unsigned WM_SAVENODE = 2025;

    explicit CFormulaView(QWidget* parent = nullptr);
    ~CFormulaView() override;
    CFormulaView(const CFormulaView&) = delete;
    CFormulaView& operator=(const CFormulaView&) = delete;

    // Binds the view to the task document and its formula list.
    void OnInitialUpdate(CQuorbinDoc* document);
    void SetHosted(int hosted) { m_bHosted = hosted; }
    // The browser's output editor (not owned).
    void SetOutputEditor(CScintillaWnd* output) { m_pOutput = output; }

    // 2024: shows the node; 2025: saves, answering nonzero only when the
    // edited text could not be saved (the tree then keeps its selection).
    long OnMessage(unsigned message, unsigned long wParam);
    void ShowNode(int node);
    // 1 when the modified text was saved, 0 when nothing was modified, -1
    // when it could not be saved (the text then stays modified).
    int SaveFormulas();
    // Asks "公式已经被修改是否保存?" when the text is modified; false when the
    // user wanted it saved and it could not be (the browser stays open).
    bool AskSaveChanges();
    void CheckSyntax();
    // The buttons and menu commands: 1025-1032 and 1035-1135.
    void OnCommand(unsigned id);
    // Selection change of the kind box.
    void OnKindChanged(int index);

    CScintillaWnd* GetEditor() override { return m_pEditor.get(); }
    CFhBaseDoc* GetDocument() override;
    std::string GetCurrentTableName(long position) override;

    int GetNode() const { return m_nNode; }
    int GetKindFilter() const { return m_nFilter; }
    std::string GetCaptionText() const;
    CNewTaskScript* GetScriptSuite() const;
    CDlgPopupTables* GetPopupTables() const { return m_pPopupTables.get(); }
    CAutoCompleteImpl* GetAutoComplete() const { return m_pAutoComplete.get(); }
    // The errors of the last check.
    int GetErrorCount() const { return m_nErrorCount; }
    // The menu of "公式方案": 1030 and one item per set (1035 + index).
    QMenu* BuildFormulaSetMenu();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // FormulaViewCheck.cpp
    static void OnScriptError(JSContext* cx, const char* message, const ScriptErrorReport* report);
    void CheckBody(CTable* table, int kind, const std::string& text, int firstLine);
    void CheckTableText(CTable* table, const std::string& text, int firstLine);
    void CompileSection(CTable* table, int kind, const std::string& text, int firstLine);
    void CompileThroughFormulaCompiler(CTable* table, int kind, const std::string& text, int firstLine,
                                       const std::string& name);
    void CompileFramed(CTable* table, int kind, const std::string& script, int firstLine, const std::string& name);
    void ReportError(const std::string& name, int line, int column, const std::string& message);
    bool UsesFormulaLanguage() const;

    // FormulaViewSets.cpp
    void OnPrint();
    void OnShowTables();
    void OnFormulaSetMenu();
    void OnNewFormulaSet();
    void OnLoadFormulaSet(unsigned id);
    void OnExportXml();
    void OnPublish();
    void ReloadSetManagers();
    // The suite's XML through a temporary file beside the target.
    bool WriteSuiteXml(const std::string& path);

    void BuildControls();
    void SetUpEditor();
    void OnEditorNotify(unsigned code, int ch, long position, int margin);
    IFormulaViewHost* FindHost() const;
    std::vector<CTable*> Tables() const;
    std::string TableID(CTable* table) const;
    void SetCaptionText(const std::string& text);
    bool IsEditable() const;

    std::unique_ptr<CAutoCompleteImpl> m_pAutoComplete;
    std::unique_ptr<CScintillaWnd> m_pEditor;
    int m_bHosted = 0;
    QLabel* m_pCaption = nullptr;
    QComboBox* m_pKindBox = nullptr;
    CQuorbinDoc* m_pDoc = nullptr;
    CScintillaWnd* m_pOutput = nullptr;
    std::unique_ptr<CFormulaSetManager> m_pSetLister;
    std::unique_ptr<CFormulaSetManager> m_pSetStore;
    std::unique_ptr<CDlgPopupTables> m_pPopupTables;
    int m_nNode = FORMULA_NODE_NONE;
    int m_nFilter = 0;
    int m_nErrorCount = 0;

    static constexpr int FORMULA_NODE_NONE = -100;
};

}  // namespace Quarne
