#pragma once

// The audit message pane (221): per result a heading, the numbered errors
// and warnings, or "审核通过". A click on a message line marks the message's
// cells red in the data-entry views (hint 6) and jumps to one of them;
// clicking the same line again walks on through its cells. The pane owns
// the results it shows until the next display, ClearResults, or its end.
//
// The pane is a view of the task document the getter gives; it follows the
// document as tasks open and close, and never touches a table that is not
// one of the open document's tables.
//
// The results are those of the unit that was current when they were shown.
// When another unit becomes current the red cells go (the list stays), since
// the tables now hold that unit's figures; a click on a message then makes
// the results' unit current again before it marks the cells.

#include <functional>
#include <string>
#include <vector>

#include <QTextCharFormat>
#include <QTextEdit>

#include "client/document/BaseDoc.h"
#include "client/document/FrameTaskDocument.h"
#include "client/tableviews/AuditCellHints.h"
#include "platform/ui/qt/CommandTarget.h"

class CFhBaseDoc;
class QTextCursor;

class CCheckMsgView : public QTextEdit, public CDocView, public CPaneMessageTarget, public CommandTarget {
public:
    using AuditMessage = CCheckMsgAuditMessage;
    using DocumentGetter = std::function<CFhBaseDoc*()>;
    struct MessageEntry {
        int start = 0;
        int end = 0;
        const CAuditResult::AuditInfo* message = nullptr;
    };

    explicit CCheckMsgView(DocumentGetter document, QWidget* parent = nullptr);
    ~CCheckMsgView() override;

    // Replaces the content; the pane owns the results from now on.
    void ShowAuditResults(std::vector<CAuditResult*> results);
    // Clears the audit-error flag of every cell the held results name.
    void ClearCellAuditFlags();
    // Frees the results; entries, highlight and current cell go with them.
    void ClearResults();
    // The click on the character position p.
    void GoToMessageAt(int position);

    void OnUpdate(CDocView* sender, long hint, void* object) override;
    // 0x469 empties the text; 0x468 and the rest answer 0.
    long OnPaneMessage(unsigned message, unsigned long wParam, long lParam) override;

    const std::vector<MessageEntry>& GetEntries() const { return m_entries; }
    const CAuditResult::AuditInfo* GetHighlighted() const { return m_pHighlighted; }
    const AuditCellRef* GetCurrentCell() const { return m_pCurrentCell; }
    // The unit whose results the pane shows; empty without results.
    const std::string& GetResultsUnit() const { return m_strResultsUnit; }

    // Command 40239 prints the text's lines with the program's text printer
    // (dialog "打印"); tests that only record the lines set s_pPrintLines,
    // which goes first.
    static void (*s_pPrintLines)(const std::vector<std::string>& lines);
    static void (*s_pTextPrinter)(const std::vector<std::string>& lines);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    static void Append(QTextCursor& cursor, const QString& text, const QTextCharFormat& format);
    // Hints 5 and 6 go to the other views through the document.
    void SendHint(long hint, const AuditCellRef* cell);
    CFhBaseDoc* Document();
    void PrintText();
    // The red cells go; the message list stays.
    void Unmark();
    // The results' unit current again (after the save question); false
    // when it cannot be, and nothing is marked.
    bool MakeResultsUnitCurrent();

    DocumentGetter m_document;
    QTextCharFormat m_link1;
    QTextCharFormat m_count;
    QTextCharFormat m_link2;
    QTextCharFormat m_heading;
    QTextCharFormat m_plain;
    std::vector<CAuditResult*> m_results;
    std::vector<MessageEntry> m_entries;
    const CAuditResult::AuditInfo* m_pHighlighted = nullptr;
    const AuditCellRef* m_pCurrentCell = nullptr;
    std::string m_strResultsUnit;
};
