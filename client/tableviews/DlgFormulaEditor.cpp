/*
 * Carries a script text through an editor and back. SetText stores it, OnInitDialog builds the
 * editor and loads it, and accept copies the edited text back for GetText, so a cancelled dialog
 * leaves the stored text as it was. Both syntax checks go through Compiles, one on the stored text
 * for the caller and one on the editor's current text for the user. A second, smaller dialog asks
 * for a set name.
 */
#include "client/tableviews/DlgFormulaEditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

#include "client/document/FhBaseDoc.h"
#include "client/tableviews/FormulaEditorSetup.h"
#include "client/tableviews/ScintillaWnd.h"
#include "platform/text/Text.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/MessageSink.h"
#include "report/script/ScriptFhEngine.h"

namespace Quarne {

namespace {

// The button is made without a parent; it becomes the dialog's child when the caller adds the row
// to the dialog's layout, and is deleted with it.
QPushButton* FormulaDlgButton(const char* caption, const char* id, QBoxLayout* row)
{
    auto* button = new QPushButton(QString::fromUtf8(caption));
    button->setObjectName(id);
    row->addWidget(button);
    return button;
}

}  // namespace

CDlgFormulaEditor::CDlgFormulaEditor(QWidget* parent) : QDialog(parent)
{
    setObjectName("488");
    setWindowTitle(QString::fromUtf8("公式编辑器"));
    auto* layout = new QVBoxLayout(this);
    // Edit 1483 only marks where the editor goes.
    m_pPlace = new QLineEdit(this);
    m_pPlace->setObjectName("1483");
    m_pPlace->hide();
    auto* row = new QHBoxLayout;
    row->addStretch();
    QPushButton* check = FormulaDlgButton("语法检查", "3", row);
    QPushButton* save = FormulaDlgButton("保存", "1", row);
    QPushButton* cancel = FormulaDlgButton("取消", "2", row);
    save->setDefault(true);
    connect(check, &QPushButton::clicked, this, [this] { OnCheckSyntax(); });
    connect(save, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    layout->addLayout(row);
    resize(640, 420);
}

CDlgFormulaEditor::~CDlgFormulaEditor() = default;

void CDlgFormulaEditor::OnInitDialog()
{
    // exec and showEvent both come here, so one run calls this twice. Without the guard the second
    // call would build another editor, and showing the dialog again would lose typed text. SetText
    // therefore has to come before the first call to reach the editor.
    if (m_pEditor)
        return;
    m_pEditor = std::make_unique<CScintillaWnd>();
    const QRect place = m_pPlace->geometry();
    // QRect's right and bottom are the last pixel inside, CRect's lie one past it. A place with
    // left 10 and width 100 has right() 109, and 110 keeps the width at 100.
    m_pEditor->Create("", ScintillaCore::WND_STYLE_VISIBLE | ScintillaCore::WND_STYLE_BORDER,
                      CRect(place.left(), place.top(), place.right() + 1, place.bottom() + 1), this, 215);
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // Index 0 puts the editor above the button row, and stretch 1 gives it the spare height. The
    // cast relies on the constructor having installed a QVBoxLayout.
    layout->insertWidget(0, m_pEditor->GetControl(), 1);
    LoadFormulaEditorProperties(*m_pEditor);
    SetUpFormulaEditor(*m_pEditor, true);
    m_pEditor->SetText(m_strText.c_str());
}

void CDlgFormulaEditor::showEvent(QShowEvent* event)
{
    OnInitDialog();
    QDialog::showEvent(event);
}

int CDlgFormulaEditor::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CDlgFormulaEditor::accept()
{
    // Without an editor the text given to SetText stays as the result.
    if (m_pEditor)
        m_strText = m_pEditor->GetText();
    QDialog::accept();
}

bool CDlgFormulaEditor::Compiles(const std::string& text) const
{
    CScriptEngine* engine = m_pDocument ? m_pDocument->GetScriptEngine() : nullptr;
    if (!engine)
        return false;
    // The script is compiled only to see whether that works, and is handed back to the engine at
    // once; it is never run.
    CompiledScript* script = engine->Compile(text.c_str(), nullptr, 0);
    if (!script)
        return false;
    engine->DestroyScript(script);
    return true;
}

int CDlgFormulaEditor::CheckSyntax(std::string& text)
{
    // Works on the stored text, so what the user typed counts only after accept. The caller gets
    // the text back for either result.
    text = m_strText;
    if (Compiles(m_strText))
        return 1;
    CopyToClipboard(m_strText);
    return 0;
}

void CDlgFormulaEditor::OnCheckSyntax()
{
    // Reads the editor and leaves m_strText alone, so the user can still cancel after a check.
    // Unlike CheckSyntax, a failure here does not touch the clipboard.
    const std::string text = m_pEditor ? m_pEditor->GetText() : m_strText;
    if (Compiles(text))
        MessageBox("语法检查通过!", {}, MB_OK | MB_ICONINFORMATION);
    else
        MessageBox("存在语法错误!", {}, MB_OK | MB_ICONERROR);
}

void CDlgFormulaEditor::CopyToClipboard(const std::string& text)
{
    Clipboard& clipboard = GetClipboard();
    if (!clipboard.Open()) {
        MessageBox("不能打开剪贴板。");
        return;
    }
    // Data is set only after the clipboard was emptied. Either failure still reaches Close, while
    // a failed Open returns before it because nothing was opened.
    if (!clipboard.Empty())
        MessageBox("Cannot empty the Clipboard");
    else if (!clipboard.SetData("text/plain", text))
        MessageBox("Unable to set Clipboard data");
    clipboard.Close();
}

CDlgAddFormulaSet::CDlgAddFormulaSet(QWidget* parent) : QDialog(parent)
{
    setObjectName("437");
    setWindowTitle(QString::fromUtf8("新增公式方案"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8("输入公式方案名称：")));
    auto* edit = new QLineEdit;
    edit->setObjectName("1047");
    layout->addWidget(edit);
    auto* row = new QHBoxLayout;
    row->addStretch();
    QPushButton* ok = FormulaDlgButton("确认", "1", row);
    QPushButton* cancel = FormulaDlgButton("取消", "2", row);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    layout->addLayout(row);
}

void CDlgAddFormulaSet::accept()
{
    const auto* edit = findChild<QLineEdit*>("1047");
    const std::string text = edit ? edit->text().toStdString() : std::string();
    const std::string name(Text::Trim(text));
    // A name of blanks only trims to empty. QDialog::accept is then not reached, so the dialog
    // stays open and m_strName keeps its value.
    if (name.empty()) {
        MessageBox("名称不能为空.");
        return;
    }
    m_strName = name;
    QDialog::accept();
}

}  // namespace Quarne
