#pragma once

// The document view that shows one table at a time: the editing grid
// (control 318) covers the whole view, shows the current table (or the
// view's own one-cell "NULLTABLE"), follows the zoom combo of the main
// frame, reports the focus cell in status pane 4 and the cell property
// pane, and carries out the editing and format commands of the table
// windows, each change of structure or format one undoable table command.
//
// Every table window of the client derives from it; subclasses change the
// current table (m_pCurrentTable) and call RebindTable. The view is a
// document view of its CBaseDoc and removes itself when it goes.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "client/document/BaseDoc.h"
#include "platform/types/Geometry.h"
#include "platform/ui/qt/CommandHook.h"
#include "platform/ui/qt/CommandTarget.h"

class CDC;
class CFhBaseDoc;
class CViewFrameHost;
struct CPrintInfo;
class CTable;
class CTableEditWnd;
class CTablePrintSetup;

namespace ZelkorTable {
class Command;
}

class CUnitDataGuard;

namespace Quarne {

class CChildFrame;
class CDirectPrintPreviewView;
class IToolFindView;
struct TextImportOptions;

class CBaseView : public QWidget, public CommandTarget, public CommandHook, public CDocView {
public:
    // The grid window's control ID ("表格窗口控件").
    static constexpr unsigned kEditWndId = 318;

    explicit CBaseView(CBaseDoc* document, QWidget* parent = nullptr);
    // With a grid window of the subclass's own kind in place of the plain one.
    CBaseView(CBaseDoc* document, std::unique_ptr<CTableEditWnd> window, QWidget* parent);
    ~CBaseView() override;
    CBaseView(const CBaseView&) = delete;
    CBaseView& operator=(const CBaseView&) = delete;

    // --- own virtual operations ------------------------------------------
    // Gives the current table to the grid; with a table, the zoom and the
    // grid's preparation follow.
    virtual void BindTable();
    // The read-only flag, or a current table that refuses changes.
    virtual bool IsReadOnly();
    // The task document with at least one database: the structure of its
    // tables stays as the databases store it.
    virtual bool IsStructureProtected();
    // Pane 238 shows the focus cell of the current table (task document only).
    virtual void UpdatePropertyGrid();
    // The font combos of the format bar show the focus box's font; the
    // window calls it again when it comes back, as another window may have
    // changed the combos meanwhile.
    void SyncFormatCombos();
    virtual void ShowEmptyTable();
    virtual bool IsEmptyTable(const CTable* table) const;
    virtual CTable* GetEmptyTable();
    // Text import into the selection (or the whole table), one line per
    // row (per column when transposed), each field trimmed; a data-entry
    // view writes only store cells. Marks the task's tables modified.
    virtual void ImportText(std::istream& in, const TextImportOptions& options);
    // The fields of one GBK line, each as UTF-8: up to each separator, or
    // in fixed width the whole characters that fit (at least one), so that
    // no character is split, as the text export cuts them. A fixed-width
    // rest shorter than the width is a field of a float table's row; into
    // a table's cells it is left out, so that a cell the line does not
    // fill keeps its value.
    enum class ShortRest { Kept, Dropped };
    static std::vector<std::string> SplitImportLine(const std::string& gbkLine, const TextImportOptions& options,
                                                    ShortRest shortRest);

    // --- printing: the framework's print operations -----------------------
    // Lays the current table out on the context's pages: the draw rectangle
    // inside the print setup's margins, the paging of its mode, the setup's
    // scales from the pager; the page count, which becomes the last page.
    virtual int OnBeginPrinting(CDC& dc, CPrintInfo& info);
    // The preview's printer: the table's printer (else the default one)
    // with the table's paper and orientation, without a dialog; false when
    // it cannot be reached.
    bool PreparePreviewPrinter(CPrintInfo& info);
    // Before each page (the print mapping); false stops the job.
    virtual bool OnPrepareDC(CDC& dc, CPrintInfo& info);
    virtual void OnPrint(CDC& dc, CPrintInfo& info);
    virtual void OnEndPrinting(CDC& dc, CPrintInfo& info);
    // The framework's print loop: the job begins, each page of the chosen
    // range is prepared and printed on a page of its own, the job ends.
    // The pages printed.
    int PrintJob(CDC& dc, CPrintInfo& info);

    // --- print commands -----------------------------------------------------
    // 57607: the print dialog (a PDF file is always one of its printers),
    // preset with the table's printer and paper, then the job on the chosen
    // printer; the choice becomes the table's. A job of no page writes
    // nothing ("没有可打印的内容。").
    virtual void OnFilePrint();
    // 57609: the job in a preview window ("系统没有安装打印机!" only for an
    // empty printer catalogue); the task document saves its unit first.
    virtual void OnFilePrintPreview();
    // The name of the PDF file the print dialog proposes.
    virtual std::string PrintJobName();
    // 32817: the page-setup sheet over the table's print setup, its row and
    // column counts; nonzero when confirmed. The program installs it (the
    // sheet lives with the analysis windows); without it 32817 stays
    // disabled.
    static std::function<int(CTablePrintSetup& setup, int rows, int cols)> s_pPageSetupSheet;
    // When set, the preview goes to it rather than waiting for its close.
    static std::function<void(CDirectPrintPreviewView&)> s_pPreviewRunner;
    // The print-layout designer the program installs; 57609 opens it in
    // place of the plain preview and returns when it has closed.
    static std::function<void(CBaseView& view)> s_pPrintDesigner;

    // --- the framework's view operations ----------------------------------
    // Takes the document's current table (or the empty table) and binds it.
    virtual void OnInitialUpdate();
    // Hints of the document; the base view has nothing to do for any.
    void OnUpdate(CDocView* sender, long hint, void* hintObject) override;
    // The grid keeps its picture while the document's tables are away.
    void OnHoldPicture(bool hold) override;

    // --- plain operations ---------------------------------------------------
    CTable* GetTable() const { return m_pCurrentTable; }
    CBaseDoc* GetDocument() const { return m_pDocument; }
    CTableEditWnd* GetEditWnd() const { return m_pEditWnd.get(); }
    // The print setup of the current table again, then BindTable.
    void RebindTable();
    // Applies the zoom combo's scale (fit when it says "自适应").
    void ApplyZoom();
    void GoToCell(int col, int row);
    // Selects the merged area of the cell and moves the focus to its box.
    bool SelectCellArea(int col, int row);
    // The enter direction: 0 right, 1 down, 2 left, 3 up, 4 automatic.
    int GetTabOrder() const;
    void SetTabOrder(int order);
    int GetAutoCycle() const;
    void SetAutoCycle(int cycle);
    // Gives the border split button the command, so that it repeats it.
    void SetBorderButton(unsigned id);
    unsigned GetLastBorderCommand() const { return m_nLastBorderCommand; }
    // The child frame around the view while it reports itself as a frame,
    // else the main frame (null outside one).
    QWidget* GetParentFrame() const;
    // The main frame the view lives in; null outside one.
    CViewFrameHost* GetMainFrame() const;
    void RepaintView();
    // The window closes before its document goes: the view lets go of the
    // document and its tables and shows its empty table.
    void ReleaseDocument();
    // What the find and replace dialogs search in.
    IToolFindView* GetToolFindView();

    // Notifications of the grid: focus changed (1), a cell about to be
    // edited (2) and the left button released.
    long OnChildNotify(const NotifyHeader& header, void* record) override;

    // The read-only flag of subclasses, and the data-entry flag (1 in the
    // data-entry views).
    int m_bReadOnly = 0;
    int m_bDataEntry = 0;
    int m_bPrintSelection = 0;
    CRect m_rcPrintDraw{0, 0, 0, 0};
    int m_nCurPrintPage = 0;
    int m_nPageCount = 0;

protected:
    // The number dialog of 32773 and 32774 (rows or columns): how many and
    // whether after the focus line; false when cancelled.
    virtual bool AskLineCount(bool rows, int& count, bool& after);
    // Before the print dialog or the preview opens: false refuses the
    // command (after saying why); what `hold` keeps lives until the command
    // ends.
    virtual bool PreparePrintCommand(std::unique_ptr<CUnitDataGuard>& hold);
    // A table other than the view's empty one.
    bool HasCurrentTable() const;

    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    void OnCellFocusChanged();
    // The status bar's cell pane: the current table's focus cell (label,
    // value, description), empty without one.
    void ShowFocusCellInStatus();
    // The task document, or null for another document.
    CFhBaseDoc* GetTaskDocument() const;
    CChildFrame* GetChildFrame() const;

    CTable* m_pCurrentTable = nullptr;
    CTablePrintSetup* m_pPrintSetup = nullptr;

private:
    void AddEditCommands();
    void AddStructureCommands();
    void AddRowColumnCommands();
    void AddFormatCommands();
    void AddOtherCommands();
    void AddChartCommands();
    void AddExportCommands();
    void AddPrintCommands();
    void AddAccelerators();

    void OnExportText();
    // 33201: outside data entry a task with databases keeps its tables'
    // structure; else the file and its options, the import, "引入完毕!".
    void OnImportText();
    void OnExportHtml();
    void OnExportRtf();
    void OnImportExcel();
    void OnPageSetup();
    // 33110 and 33112 at the box of the focus cell.
    void OnPageLine(bool insert);
    bool CanInsertPageLine();
    bool CanDeletePageLine();

    // "表格被保护，不能修改!" and true when the table may not change; the
    // structure test too when asked, a beep first when asked.
    bool RefuseChange(bool structure, bool beep = false);
    // The selection ordered and inside the table.
    CRect Selection();
    // The box of the focus cell.
    CPoint FocusBox() const;
    void Run(ZelkorTable::Command* command);
    void InsertLines(bool rows);
    void DeleteLines(bool rows);
    void DeleteFocusLine(bool row);
    void SetLineSizes(bool rows);
    void ToggleLineFlag(unsigned id);
    void SetBorders(unsigned id);
    void SetAlignment(const char* align);
    void OnFloatSumColumns();
    void UpdateEnterDirection(int order);
    bool IsPropertyPaneOpen() const;

    struct FindView;
    std::unique_ptr<CTableEditWnd> m_pEditWnd;
    CBaseDoc* m_pDocument = nullptr;
    std::unique_ptr<CTable> m_pEmptyTable;
    unsigned m_nLastBorderCommand = 33920;
    std::unique_ptr<FindView> m_pFindView;
};

}  // namespace Quarne
