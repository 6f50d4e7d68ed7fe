#pragma once

// The formula editor dialog ("公式编辑器"): one script or formula text in a
// formula editor, checked against the task document's script engine. A text
// that does not compile is put on the clipboard, so that the user can paste
// it again after the caller refused it.

#include <QDialog>

#include <memory>
#include <string>

class CFhBaseDoc;

namespace Quarne {

class CScintillaWnd;

class CDlgFormulaEditor : public QDialog {
public:
    explicit CDlgFormulaEditor(QWidget* parent = nullptr);
    ~CDlgFormulaEditor() override;

    void SetText(const std::string& text) { m_strText = text; }
    const std::string& GetText() const { return m_strText; }
    void SetDocument(CFhBaseDoc* document) { m_pDocument = document; }
    // Builds the editor (on first show, or before a test looks at it).
    void OnInitDialog();
    CScintillaWnd* GetEditor() const { return m_pEditor.get(); }

    // 1 when the text compiles; 0 when it does not (or there is no engine
    // to check it), and then the text is on the clipboard as well.
    int CheckSyntax(std::string& text);
    // The text on the clipboard as plain text; a refusal is told.
    void CopyToClipboard(const std::string& text);
    // Command 3 "语法检查".
    void OnCheckSyntax();

    int exec() override;
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool Compiles(const std::string& text) const;

    std::string m_strText;
    CFhBaseDoc* m_pDocument = nullptr;
    std::unique_ptr<CScintillaWnd> m_pEditor;
    QWidget* m_pPlace = nullptr;
};

// Asks for the name of a new formula set ("新增公式方案").
class CDlgAddFormulaSet : public QDialog {
public:
    explicit CDlgAddFormulaSet(QWidget* parent = nullptr);
    // The trimmed, non-empty name after OK.
    std::string m_strName;
    void accept() override;
};

}  // namespace Quarne
