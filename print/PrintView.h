#pragma once

// The table view of the print window: it gives its tables a script engine
// from the program's print services when they have none (and takes it
// away again when it goes), and it ends its frame when printing or the
// preview ends. A print started from the preview closes the preview first
// and the frame after printing.

#include <functional>
#include <memory>
#include <vector>

#include "print/TableView.h"

namespace ZelkorTable {
class ScriptEngineFactory;
}

namespace Pelandro {

class PELANDRO_API CPrintView : public CTableView {
public:
    CPrintView();
    ~CPrintView() override;

    void SetTable(CTable* table, bool prepare) override;
    void SetTableSet(std::vector<CTable*>& tables, bool prepare) override;

    // 57607: the print dialog and the print loop, then the frame closes
    // (also when the dialog was cancelled); the pages printed.
    int OnFilePrint();
    // 2137: the user printed from the preview.
    void OnPreviewPrint() { m_bPrintFromPreview = true; }
    bool IsPrintFromPreview() const { return m_bPrintFromPreview; }
    void OnEndPrintPreview() override;

    // What closes the frame (set by the frame).
    void SetFrameCloser(std::function<void()> closer) { m_closeFrame = std::move(closer); }
    ZelkorTable::ScriptEngineFactory* GetOwnScriptEngine() const { return m_pFactory.get(); }
    // Takes the view's script engine off the tables it gave it to: when the
    // frame closes, so that the tables are as they were before it goes.
    void ReleaseScriptEngine();

private:
    void GiveScriptEngine(const std::vector<CTable*>& tables);
    void CloseFrame();

    bool m_bPrintFromPreview = false;
    std::unique_ptr<ZelkorTable::ScriptEngineFactory> m_pFactory;
    std::vector<CTable*> m_given;
    std::function<void()> m_closeFrame;
};

}  // namespace Pelandro
