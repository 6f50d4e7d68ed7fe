/*
 * Shows the task's named conditions in a list and lets the user add, edit, delete and drag them.
 * The constructor reads the library into a map and fills the list with its names; from then on the
 * commands change the map in memory, and the destructor writes it to the file. An item's text is
 * the map's key, so list and map must stay in step. The list control holds no conditions itself
 * and asks the pane for them by name.
 */
#include "client/analysis/results/ConditionWnd.h"

#include <QAction>
#include <QDrag>
#include <QIcon>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QToolBar>

#include "client/document/QuorbinDoc.h"
#include "client/tableviews/DlgFormulaEditor.h"
#include "client/units/dialogs/DlgSetParent.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"

namespace Quarne {

namespace {

// The images of bitmap 511, drawn here: add, delete, edit and the item.
QIcon ConditionGlyph(int kind)
{
    QPixmap pixmap(16, 16);
    // A new QPixmap has undefined contents, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case 0:
        painter.setPen(QPen(QColor(0, 128, 0), 3));
        painter.drawLine(8, 2, 8, 14);
        painter.drawLine(2, 8, 14, 8);
        break;
    case 1:
        painter.setPen(QPen(QColor(200, 0, 0), 3));
        painter.drawLine(3, 3, 13, 13);
        painter.drawLine(13, 3, 3, 13);
        break;
    case 2:
        painter.setPen(QPen(QColor(0, 0, 160), 3));
        painter.drawLine(3, 13, 13, 3);
        painter.setPen(QPen(QColor(0, 0, 160), 1));
        painter.drawLine(2, 15, 14, 15);
        break;
    default:
        painter.setPen(QColor(64, 64, 64));
        painter.setBrush(QColor(255, 255, 200));
        painter.drawRect(3, 1, 10, 13);
        painter.drawLine(5, 5, 11, 5);
        painter.drawLine(5, 8, 11, 8);
        break;
    }
    return QIcon(pixmap);
}

// Gives a string of its own, so a caller can assign the result back to the string it passed in.
std::string TrimmedText(const std::string& text)
{
    return std::string(Text::Trim(text));
}

}  // namespace

CConditionListCtrl::CConditionListCtrl(CConditionWnd* pane) : QListWidget(pane), m_pPane(pane)
{
    setObjectName(QStringLiteral("111"));
    setViewMode(QListView::ListMode);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setIconSize(QSize(16, 16));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
}

QMimeData* CConditionListCtrl::MakeDragData(const QListWidgetItem* item) const
{
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain"),
                  QByteArray::fromStdString(m_pPane->GetCondition(item->text().toStdString())));
    return data;
}

// Replaces the base class's drag, which would carry the list's own item data and remove the rows
// after a move. Here the condition's text is carried and the result of exec is ignored, so the
// name stays in the list whatever the target did.
void CConditionListCtrl::startDrag(Qt::DropActions /*supportedActions*/)
{
    QListWidgetItem* item = currentItem();
    if (item == nullptr)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(MakeDragData(item));
    (void)drag->exec(Qt::CopyAction | Qt::MoveAction);
}

void CConditionListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class goes first, so OnEdit reads the selection as this click left it.
    QListWidget::mouseDoubleClickEvent(event);
    m_pPane->OnEdit();
}

CConditionWnd::CConditionWnd(const std::string& taskFolder, TaskProvider task, QWidget* parent)
    : QWidget(parent), m_strFolder(taskFolder), m_task(std::move(task)), m_pToolBar(new QToolBar(this)),
      m_pList(new CConditionListCtrl(this))
{
    setObjectName(QStringLiteral("59657"));
    setWindowTitle(QStringLiteral("查询条件"));
    m_pToolBar->setObjectName(QStringLiteral("512"));
    m_pToolBar->setIconSize(QSize(16, 16));
    const struct {
        unsigned id;
        const char* tip;
        int glyph;
        void (CConditionWnd::*handler)();
    } buttons[] = {{40476, "添加一个新的条件", 0, &CConditionWnd::OnAdd},
                   {40477, "删除该条件", 1, &CConditionWnd::OnDelete},
                   {40479, "修改当前条件", 2, &CConditionWnd::OnEdit}};
    std::string error;
    // Read before the actions are made, because the result decides whether they are enabled.
    m_bWritable = ReadConditionLibrary(GetFilePath(), m_library, error);
    for (const auto& button : buttons) {
        QAction* action = m_pToolBar->addAction(ConditionGlyph(button.glyph), QString::fromUtf8(button.tip));
        action->setObjectName(QString::number(button.id));
        action->setEnabled(m_bWritable);
        // The lambda needs a copy of the pointer: the table of buttons is local and gone by the
        // time an action fires.
        const auto handler = button.handler;
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    }
    // Each name at the top: the list shows the names in descending order.
    const QIcon icon = ConditionGlyph(3);
    for (const auto& [name, text] : m_library)
        m_pList->insertItem(0, new QListWidgetItem(icon, QString::fromStdString(name)));
    if (!m_bWritable)
        MessageBox(Format("读取文件%s失败!\n%s", GetFilePath().c_str(), error.c_str()), "", MB_ICONSTOP);
}

CConditionWnd::~CConditionWnd()
{
    // With an empty folder the path would come out as "/Conditon.dat", which belongs to no task.
    if (!m_bWritable || m_strFolder.empty())
        return;
    const std::string path = GetFilePath();
    if (!WriteConditionLibrary(path, m_library))
        MessageBox(Format("保存文件%s失败!", path.c_str()), "", MB_ICONSTOP);
}

CConditionWnd* CConditionWnd::Create(TaskProvider task)
{
    CQuorbinDoc* doc = task ? task() : nullptr;
    if (doc == nullptr || doc->GetPathName().empty())
        return nullptr;
    // The pane is made without a parent, so the caller has to take it over. It keeps the folder as
    // text and does not depend on this document staying open.
    return new CConditionWnd(doc->GetTaskDir(), std::move(task));
}

std::string CConditionWnd::GetFilePath() const
{
    return m_strFolder + "/" + kConditionFileName;
}

std::string CConditionWnd::GetCondition(const std::string& name) const
{
    // Uses find and not operator[], so an unknown name gives an empty string and adds no entry to
    // the library.
    const auto found = m_library.find(name);
    return found == m_library.end() ? std::string() : found->second;
}

void CConditionWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int barHeight = m_pToolBar->sizeHint().height();
    m_pToolBar->setGeometry(0, 0, width(), barHeight);
    // There is no layout; the list gets what the toolbar leaves. In a window lower than the bar,
    // say 20 against 26, the height becomes 0 and not -6.
    m_pList->setGeometry(0, barHeight, width(), std::max(0, height() - barHeight));
}

int CConditionWnd::RunEditor(CDlgFormulaEditor& dialog)
{
    if (s_pEditorRunner != nullptr)
        return s_pEditorRunner(dialog);
    // Qt's result is turned into IDOK or IDCANCEL, the values that the commands compare with.
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

QListWidgetItem* CConditionWnd::SelectedItem() const
{
    const QList<QListWidgetItem*> selected = m_pList->selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

// Walks the list because the comparison ignores letter case: with "Abc" present, "ABC" counts as
// taken.
bool CConditionWnd::HasName(const std::string& name) const
{
    for (int i = 0; i < m_pList->count(); ++i)
        if (Text::EqualsNoCase(m_pList->item(i)->text().toStdString(), name))
            return true;
    return false;
}

void CConditionWnd::OnAdd()
{
    if (!m_bWritable)
        return;
    // Each round asks for the formula first and the name second. Only a name already in use starts
    // another round, with a new editor; every other outcome returns.
    for (;;) {
        CDlgFormulaEditor editor(this);
        editor.SetDocument(m_task ? m_task() : nullptr);
        if (RunEditor(editor) != IDOK)
            return;
        std::string text;
        // CheckSyntax fills text and returns nonzero when the formula compiles. An empty text that
        // does not compile ends the command without a message.
        const bool compiles = editor.CheckSyntax(text) != 0;
        text = TrimmedText(text);
        if (!compiles) {
            if (!text.empty())
                MessageBox("存在语法错误，刚编辑的公式已经复制到剪贴板中！", "", MB_ICONWARNING);
            return;
        }
        CDlgSetParent ask(this);
        ask.m_strCaption = "新建查询条件";
        ask.m_strLabel = "条件名称：";
        ask.m_strText = "新建查询条件";
        ask.m_nMaxLength = 100;
        if (ask.DoModal() != IDOK)
            return;
        const std::string name = TrimmedText(ask.m_strText);
        if (HasName(name)) {
            MessageBox("有重复的名称，请重新命名!", "", MB_ICONERROR);
            continue;
        }
        // A new name goes to the end of the list; the sorted place is found when the library is
        // next read into a pane.
        auto* item = new QListWidgetItem(ConditionGlyph(3), QString::fromStdString(name));
        m_pList->addItem(item);
        m_pList->clearSelection();
        item->setSelected(true);
        m_pList->setCurrentItem(item);
        // The key is the same trimmed name that the item shows, because GetCondition and OnDelete
        // look the entry up by the item's text.
        m_library[name] = text;
        return;
    }
}

void CConditionWnd::OnEdit()
{
    if (!m_bWritable)
        return;
    QListWidgetItem* item = SelectedItem();
    if (item == nullptr) {
        MessageBox("请先选择查询条件!");
        return;
    }
    const std::string name = item->text().toStdString();
    CDlgFormulaEditor editor(this);
    editor.SetDocument(m_task ? m_task() : nullptr);
    editor.SetText(GetCondition(name));
    if (RunEditor(editor) != IDOK)
        return;
    std::string text;
    const bool compiles = editor.CheckSyntax(text) != 0;
    text = TrimmedText(text);
    // Only a formula that compiles replaces the stored one; in the other two cases the old
    // condition stays. The name, and so the key, does not change.
    if (compiles)
        m_library[name] = text;
    else if (text.empty())
        MessageBox("公式不能为空，该结果将不保存!", "", MB_ICONERROR);
    else
        MessageBox("存在语法错误，不能保存。刚才的公式已经复制到剪贴板中！", "", MB_ICONWARNING);
}

void CConditionWnd::OnDelete()
{
    if (!m_bWritable)
        return;
    QListWidgetItem* item = SelectedItem();
    if (item == nullptr) {
        MessageBox("请先选择查询条件!");
        return;
    }
    if (MessageBox("你是否真的要删除所选择的查询条件吗？", "", MB_YESNO | MB_ICONINFORMATION) != IDYES)
        return;
    // The key is read from the item, so the entry has to go first. Deleting a QListWidgetItem also
    // takes it out of its list.
    m_library.erase(item->text().toStdString());
    delete item;
}

}  // namespace Quarne
