/*
 * Shows one node of a task's formulas in a Scintilla editor under a caption bar with a kind filter
 * and command buttons, and saves edits back. ShowNode builds the text from the document's script
 * suite, and SaveFormulas writes it back to the suite and then through the set manager. Node and
 * filter together say what the editor's text means, so edits must be saved before either changes.
 * The editor's save point decides whether there is anything to save. OnInitialUpdate must supply
 * the document first; without one the view shows empty, read-only text.
 */
#include "client/tableviews/FormulaView.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <Qsci/qsciscintilla.h>
#include <Qsci/qsciscintillabase.h>

#include "client/document/QuorbinDoc.h"
#include "client/tableviews/DlgPopupTables.h"
#include "client/tableviews/FormulaEditorSetup.h"
#include "client/tableviews/FormulaText.h"
#include "client/tableviews/ScintillaWnd.h"
#include "common/config/Config.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "report/formulaset/FormulaSetManagerNew.h"
#include "report/formulaset/NewTaskScript.h"
#include "table/Table.h"

namespace Quarne {

using Sci = QsciScintillaBase;

namespace {

constexpr int kCaptionHeight = 25;

// The id is both the button's object name and the command passed to OnCommand, so a new entry
// needs a case there.
struct FormulaViewButton {
    unsigned id;
    const char* text;
    int width;
};

constexpr FormulaViewButton kFormulaViewButtons[] = {
    {1025, "打印", 50},     {1026, "语法检查", 70}, {1027, "显示表", 60},  {1028, "保存", 50},
    {1029, "公式方案", 70}, {1031, "导出XML", 70},  {1032, "发布", 50},
};

}  // namespace

// The editor exists before BuildControls because that call creates its window, and the managers
// are fetched first because the caption shows the current set's name.
CFormulaView::CFormulaView(QWidget* parent) : QWidget(parent), m_pEditor(std::make_unique<CScintillaWnd>())
{
    setObjectName(QStringLiteral("FormulaView"));
    // Without a factory both managers stay empty and the set commands do
    // nothing.
    if (auto factory = CFormulaSetManagerFactory::getInstance()) {
        // Manager 0 supplies the name for the caption; manager 1 is the one SaveFormulas stores
        // through.
        m_pSetLister = factory->getFormulaSetManager(0);
        m_pSetStore = factory->getFormulaSetManager(1);
    }
    BuildControls();
}

// The auto-completion was given a pointer to this view, so it is destroyed while the view's other
// members still exist.
CFormulaView::~CFormulaView()
{
    m_pAutoComplete.reset();
    m_pPopupTables.reset();
}

void CFormulaView::BuildControls()
{
    m_pCaption = new QLabel(this);
    m_pCaption->setObjectName(QStringLiteral("caption"));
    m_pCaption->setAutoFillBackground(true);
    m_pCaption->setIndent(6);
    QPalette palette = m_pCaption->palette();
    palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::WindowText, Qt::white);
    m_pCaption->setPalette(palette);
    SetCaptionText(m_pSetLister ? m_pSetLister->getCurrentFormulaSet() : std::string("公式编辑"));

    m_pKindBox = new QComboBox(m_pCaption);
    m_pKindBox->setObjectName(QStringLiteral("1033"));
    m_pKindBox->setGeometry(100, 2, 120, kCaptionHeight - 4);
    // Buttons run left to right with a gap of 2: the first at 222 is 50 wide, so the second starts
    // at 274.
    int x = 222;
    for (const FormulaViewButton& entry : kFormulaViewButtons) {
        auto* button = new QPushButton(QString::fromUtf8(entry.text), m_pCaption);
        button->setObjectName(QString::number(entry.id));
        button->setGeometry(x, 2, entry.width, 22);
        // Without this a click would take the keyboard focus away from the editor.
        button->setFocusPolicy(Qt::NoFocus);
        const unsigned id = entry.id;
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        x += entry.width + 2;
    }

    m_pEditor->Create("", ScintillaCore::WND_STYLE_VISIBLE, CRect(0, kCaptionHeight, 600, 400), this, 1034);
    SetUpEditor();
    // Notifications can arrive before OnInitialUpdate has made the auto-completion, hence the null
    // check.
    m_pEditor->SetNotifyHandler([this](const ScintillaCore::EditorNotification& n) {
        OnEditorNotify(n.code, n.ch, n.position, n.margin);
        if (n.code == ScintillaCore::NOTIFY_CHARADDED && m_pAutoComplete)
            m_pAutoComplete->OnEditorNotify(n, nullptr);
    });
    // Key presses go to the control and not to this widget, so Ctrl+S has to be caught by a filter
    // on it.
    m_pEditor->GetControl()->installEventFilter(this);
}

void CFormulaView::SetUpEditor()
{
    LoadFormulaEditorProperties(*m_pEditor);
    SetUpFormulaEditor(*m_pEditor, false);
    // Only edits of the text count as modifications: a marker set by the
    // check must not remove itself.
    m_pEditor->SendEditor(Sci::SCI_SETMODEVENTMASK, Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT);
}

void CFormulaView::SetCaptionText(const std::string& text)
{
    m_pCaption->setText(QString::fromStdString(text));
}

std::string CFormulaView::GetCaptionText() const
{
    return m_pCaption->text().toStdString();
}

void CFormulaView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_pCaption->setGeometry(0, 0, width(), kCaptionHeight);
    // The height is held at 0 or more: a view 20 high would otherwise give the control 20 - 25 =
    // -5.
    if (QWidget* control = m_pEditor->GetControl())
        control->setGeometry(0, kCaptionHeight, width(), std::max(height() - kCaptionHeight, 0));
}

void CFormulaView::OnInitialUpdate(CQuorbinDoc* document)
{
    {
        // Clearing and refilling the box changes its index; unblocked, a repeated call would run
        // OnKindChanged and with it a save. The order of the entries matters, because
        // OnKindChanged takes the index itself as the filter number.
        const QSignalBlocker quiet(m_pKindBox);
        m_pKindBox->clear();
        m_pKindBox->addItem(QStringLiteral("所有公式"), 0);
        m_pKindBox->addItem(QStringLiteral("运算公式"), 1);
        m_pKindBox->addItem(QStringLiteral("审核公式"), 2);
        m_pKindBox->setCurrentIndex(0);
    }
    // The unique connection keeps a repeated call from running the slot twice for each change.
    connect(m_pKindBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &CFormulaView::OnKindChanged,
            Qt::UniqueConnection);
    m_pDoc = document;
    // The sets live in the task folder, whatever another task set before.
    if (m_pDoc)
        CFormulaSetManager::m_basePath = m_pDoc->GetTaskDir();
    // Asked again here because the constructor read the name before the base path pointed to this
    // task's folder.
    if (m_pSetLister)
        SetCaptionText(m_pSetLister->getCurrentFormulaSet());
    m_pAutoComplete = std::make_unique<CAutoCompleteImpl>(this);
    m_pAutoComplete->LoadDefinitions();
}

CFhBaseDoc* CFormulaView::GetDocument()
{
    return m_pDoc;
}

CNewTaskScript* CFormulaView::GetScriptSuite() const
{
    return m_pDoc ? m_pDoc->GetNewTaskScript() : nullptr;
}

std::vector<CTable*> CFormulaView::Tables() const
{
    return m_pDoc ? m_pDoc->GetTables() : std::vector<CTable*>();
}

std::string CFormulaView::TableID(CTable* table) const
{
    return table ? table->GetTableID() : std::string();
}

// Climbs from the parent upwards and takes the nearest window that implements the interface. Null
// when there is none, so callers must check.
IFormulaViewHost* CFormulaView::FindHost() const
{
    for (QWidget* window = parentWidget(); window; window = window->parentWidget())
        if (auto* host = dynamic_cast<IFormulaViewHost*>(window))
            return host;
    return nullptr;
}

// Any non-empty value makes the text editable, even "0". Without a document or configuration it
// stays read-only.
bool CFormulaView::IsEditable() const
{
    Config* config = m_pDoc ? m_pDoc->GetConfig() : nullptr;
    return config && !config->GetString("formulaeditable", "").empty();
}

// The node travels in an unsigned parameter; the cast through long brings negative nodes such as
// -1 back. For a save, 1 reports failure, and 0 covers both saved and nothing to save.
long CFormulaView::OnMessage(unsigned message, unsigned long wParam)
{
    if (message == WM_SHOWNODE) {
        ShowNode(static_cast<int>(static_cast<long>(wParam)));
        return 0;
    }
    if (message == WM_SAVENODE)
        return SaveFormulas() < 0 ? 1 : 0;
    return 0;
}

// Replaces the editor's text without asking, so unsaved edits are lost unless the caller saves
// first, as OnKindChanged does.
void CFormulaView::ShowNode(int node)
{
    CWaitCursor wait;
    // One append of the whole text: the pieces of a large task would each
    // cost the control a reallocation and a restyle. The text is made while
    // the control still holds the old one: made after, it would take the
    // heap room the control lets go of, and the control would fetch fresh
    // pages for the new text every time.
    CNewTaskScript* suite = GetScriptSuite();
    const std::string text = suite ? BuildFormulaText(*suite, Tables(), node, m_nFilter) : std::string();
    // Scintilla ignores text changes while read-only, even from the program, so the lock is lifted
    // here and set again as the last step.
    m_pEditor->SetReadOnly(false);
    m_nNode = node;
    // The undo buffer is emptied below: recording the old text's removal
    // and the new text's insertion would copy both for nothing.
    const long collecting = m_pEditor->SendEditor(Sci::SCI_GETUNDOCOLLECTION);
    m_pEditor->SendEditor(Sci::SCI_SETUNDOCOLLECTION, 0);
    m_pEditor->SetText("");
    if (m_pOutput) {
        m_pOutput->SetReadOnly(false);
        m_pOutput->SetText("");
        m_pOutput->SetReadOnly(true);
    }
    if (suite)
        m_pEditor->AppendText(text.c_str());
    // Marks the loaded text as unmodified; otherwise the next save would write back text that
    // nobody edited.
    m_pEditor->SendEditor(Sci::SCI_SETSAVEPOINT);
    m_pEditor->SendEditor(Sci::SCI_EMPTYUNDOBUFFER);
    m_pEditor->SendEditor(Sci::SCI_SETUNDOCOLLECTION, collecting ? 1 : 0);
    m_pEditor->SetReadOnly(!IsEditable());
}

// Saves under the old filter before taking the new one. Audit lines shown under filter 2 but
// written with filter 1 would replace the calculation formulas.
void CFormulaView::OnKindChanged(int index)
{
    if (index < 0 || index == m_nFilter)
        return;
    // The common script has no kinds, so the choice is only remembered for the next node shown.
    if (m_nNode == FORMULA_NODE_COMMON) {
        m_nFilter = index;
        return;
    }
    if (SaveFormulas() < 0) {
        // The text could not be saved: it stays as it is, under its filter.
        const QSignalBlocker quiet(m_pKindBox);
        m_pKindBox->setCurrentIndex(m_nFilter);
        return;
    }
    m_nFilter = index;
    if (m_nNode != FORMULA_NODE_NONE)
        ShowNode(m_nNode);
}

// Returns 1 when saved, 0 when there was nothing to save and -1 on failure. Callers test for a
// negative value, so 0 lets them carry on.
int CFormulaView::SaveFormulas()
{
    if (!m_pEditor->SendEditor(Sci::SCI_GETMODIFY))
        return 0;
    CNewTaskScript* suite = GetScriptSuite();
    if (!suite || m_nNode == FORMULA_NODE_NONE)
        return 0;
    CWaitCursor wait;
    std::string missing;
    if (!WriteFormulaText(*suite, Tables(), m_nNode, m_nFilter, m_pEditor->GetText(), &missing)) {
        (void)MessageBox(Format("公式段[%s]找不到对应的表,公式没有保存!", missing.c_str()), {},
                         MB_OK | MB_ICONWARNING);
        return -1;
    }
    // With a store of another type, or none, only the list in memory is updated and the save still
    // counts as done.
    if (auto* store = dynamic_cast<CFormulaSetManagerNew*>(m_pSetStore.get())) {
        if (m_pDoc)
            CFormulaSetManager::m_basePath = m_pDoc->GetTaskDir();
        // A failed write has told the user; the list in memory holds the
        // edit and the text stays modified for another try.
        if (!store->saveFormulaSet(store->getCurrentFormulaSet(), suite)) {
            // The host is told even though storing failed, because the formulas in memory have
            // already changed.
            if (IFormulaViewHost* host = FindHost())
                host->SetFormulasChanged();
            return -1;
        }
    }
    // Set only after the store has succeeded, so a failed save leaves the text modified and a
    // later call tries again.
    m_pEditor->SendEditor(Sci::SCI_SETSAVEPOINT);
    if (IFormulaViewHost* host = FindHost())
        host->SetFormulasChanged();
    return 1;
}

// False only when the user chose to save and the save failed. Answering no gives true and leaves
// the edits in the editor.
bool CFormulaView::AskSaveChanges()
{
    if (!m_pEditor->SendEditor(Sci::SCI_GETMODIFY))
        return true;
    if (MessageBox("公式已经被修改是否保存?", {}, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return true;
    return SaveFormulas() >= 0;
}

std::string CFormulaView::GetCurrentTableName(long position)
{
    const std::vector<CTable*> tables = Tables();
    if (m_nNode >= 0 && m_nNode < static_cast<int>(tables.size()))
        return tables[static_cast<std::size_t>(m_nNode)]->GetTableName();
    if (m_nNode != FORMULA_NODE_ALL)
        return {};
    // Scintilla numbers lines from 0, as FormulaSectionAtLine expects, so no adjustment is needed.
    const long line = m_pEditor->SendEditor(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    return FormulaSectionAtLine(m_pEditor->GetText(), static_cast<int>(line));
}

void CFormulaView::OnEditorNotify(unsigned code, int /*ch*/, long position, int margin)
{
    if (code == ScintillaCore::NOTIFY_MODIFIED || code == ScintillaCore::NOTIFY_CHARADDED) {
        // Scintilla's marker calls count lines from 0, hence the minus one. Typing or editing
        // clears marker 1 from the caret's line.
        const long line = m_pEditor->GetCurrentLine() - 1;
        m_pEditor->SendEditor(Sci::SCI_MARKERDELETE, static_cast<unsigned long>(line), 1);
    } else if (code == ScintillaCore::NOTIFY_MARGINCLICK) {
        m_pEditor->DoDefaultFolding(margin, position);
    }
}

bool CFormulaView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == m_pEditor->GetControl()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only the Control bit is tested, so Ctrl+Shift+S saves as well. Returning true keeps the
        // key from reaching the control.
        if (key->key() == Qt::Key_S && (key->modifiers() & Qt::ControlModifier)) {
            (void)SaveFormulas();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CFormulaView::OnCommand(unsigned id)
{
    switch (id) {
    case 1025:
        OnPrint();
        return;
    case 1026:
        CheckSyntax();
        return;
    case 1027:
        OnShowTables();
        return;
    case 1028:
        (void)SaveFormulas();
        return;
    case 1029:
        OnFormulaSetMenu();
        return;
    case 1030:
        OnNewFormulaSet();
        return;
    case 1031:
        OnExportXml();
        return;
    case 1032:
        OnPublish();
        return;
    default:
        // Both ends are included, so 101 ids stand for formula sets to load. They have no button
        // in the caption bar, and neither does 1030.
        if (id >= 1035 && id <= 1135)
            OnLoadFormulaSet(id);
        return;
    }
}

}  // namespace Quarne
