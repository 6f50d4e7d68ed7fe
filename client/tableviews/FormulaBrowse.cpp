/*
 * Shows a modal window where a node chosen in a tree is edited in a view, with an output pane
 * below it whose lines can lead back to the editor. OnInitDialog wires the panes before it fills
 * the tree, because the fill selects the initial node and that selection at once sends the view a
 * message to show it. Later selections take the same path, except that the view is first asked to
 * save the node being left. Closing by button, Escape or close box goes through reject, and
 * RunFormulaBrowser hands the changed flag back to its caller.
 */
#include "client/tableviews/FormulaBrowse.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QSplitter>
#include <QStyle>

#include <Qsci/qsciscintilla.h>
#include <Qsci/qsciscintillabase.h>

#include "client/document/QuorbinDoc.h"
#include "client/tableviews/FormulaText.h"
#include "client/tableviews/ScintillaWnd.h"
#include "table/Table.h"

namespace Quarne {

using Sci = QsciScintillaBase;

namespace {

// Each item carries its node number under this role: an index into m_tables for a table, a
// FORMULA_NODE_ constant for the fixed items.
constexpr int kNodeRole = Qt::UserRole;

QTreeWidgetItem* NewFormulaTreeItem(const std::string& text, int node, const QIcon& icon)
{
    auto* item = new QTreeWidgetItem(QStringList(QString::fromStdString(text)));
    item->setData(0, kNodeRole, node);
    item->setIcon(0, icon);
    return item;
}

}  // namespace

CFormulaTreeView::CFormulaTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("FormulaTree"));
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setFrameShape(QFrame::StyledPanel);
    connect(this, &QTreeWidget::currentItemChanged, this, &CFormulaTreeView::OnCurrentChanged);
}

void CFormulaTreeView::Fill(CQuorbinDoc* document, int initialNode)
{
    // Raised before clear(), since deleting the old items can change the current item and
    // OnCurrentChanged must not act on that.
    m_bFilling = 1;
    m_tables = document ? document->GetTables() : std::vector<CTable*>();
    clear();
    const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon leaf = style()->standardIcon(QStyle::SP_FileIcon);
    addTopLevelItem(NewFormulaTreeItem("公用脚本", FORMULA_NODE_COMMON, leaf));
    QTreeWidgetItem* all = NewFormulaTreeItem("所有公式", FORMULA_NODE_ALL, folder);
    addTopLevelItem(all);
    all->addChild(NewFormulaTreeItem(kCrossFormulaSection, FORMULA_NODE_CROSS, leaf));
    // The position in the list becomes the node number, so the third table is node 2 and the order
    // GetTables gives decides what a node means.
    for (std::size_t i = 0; i < m_tables.size(); ++i)
        all->addChild(NewFormulaTreeItem("[" + m_tables[i]->GetTableID() + "]" + m_tables[i]->GetTableName(),
                                         static_cast<int>(i), leaf));
    all->setExpanded(true);
    {
        // Filling selects nothing by itself.
        const QSignalBlocker quiet(this);
        setCurrentItem(nullptr);
    }
    // Lowered before the selection below, or OnCurrentChanged would return early and the view
    // would not be told to show the node. With no previous item, that first change asks for no
    // save.
    m_bFilling = 0;
    if (QTreeWidgetItem* item = FindNode(initialNode))
        setCurrentItem(item);
}

QTreeWidgetItem* CFormulaTreeView::FindNode(int node) const
{
    // The iterator walks children as well as top-level items, so the tables under the folder are
    // found too; it takes a non-const widget, hence the cast.
    for (QTreeWidgetItemIterator it(const_cast<CFormulaTreeView*>(this)); *it; ++it)
        if ((*it)->data(0, kNodeRole).toInt() == node)
            return *it;
    return nullptr;
}

void CFormulaTreeView::OnCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (m_bFilling || !current)
        return;
    // The view saves what was edited before the node changes; an edit it
    // could not save keeps the old node, so that nothing is lost.
    if (m_pTarget && previous && m_pTarget->OnMessage(CFormulaView::WM_SAVENODE, 0) != 0) {
        // Blocked so that going back does not run this handler again and ask for a second save.
        const QSignalBlocker quiet(this);
        setCurrentItem(previous);
        return;
    }
    // A tree that is not hosted still asks its target to save, but does not ask it to show the new
    // node.
    if (m_bHosted && m_pTarget)
        (void)m_pTarget->OnMessage(CFormulaView::WM_SHOWNODE,
                                   static_cast<unsigned long>(static_cast<long>(current->data(0, kNodeRole).toInt())));
}

CFormulaOutputView::CFormulaOutputView(QWidget* parent)
    : QWidget(parent), m_pEditor(std::make_unique<CScintillaWnd>())
{
    setObjectName(QStringLiteral("FormulaOutput"));
    m_pEditor->Create("", ScintillaCore::WND_STYLE_VISIBLE, CRect(0, 0, 100, 100), this, 1123);
    m_pEditor->Init();
    m_pEditor->SendEditor(Sci::SCI_SETMARGINWIDTHN, 0, 0);
    m_pEditor->SendEditor(Sci::SCI_SETMARGINWIDTHN, 1, 0);
    m_pEditor->SendEditor(Sci::SCI_SETMARGINWIDTHN, 2, 0);
    m_pEditor->SetReadOnly(true);
    connect(m_pEditor->GetControl(), &Sci::SCN_DOUBLECLICK, this, [this](int, int, int) { OnDoubleClick(); });
}

CFormulaOutputView::~CFormulaOutputView() = default;

void CFormulaOutputView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The control is in no layout, so it is stretched over the whole widget by hand at each
    // resize.
    if (QWidget* control = m_pEditor->GetControl())
        control->setGeometry(0, 0, width(), height());
}

void CFormulaOutputView::OnDoubleClick()
{
    const long line = m_pEditor->SendEditor(Sci::SCI_LINEFROMPOSITION,
                                            static_cast<unsigned long>(m_pEditor->GetSelectionStart()));
    const long start = m_pEditor->SendEditor(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = m_pEditor->SendEditor(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    m_pEditor->SendEditor(Sci::SCI_SETSEL, static_cast<unsigned long>(start), end);
    // The line state is a number Scintilla keeps beside each line, here the editor line to jump
    // to. A line with state 0 is only selected; one with state 12 also passes 12 to GotoLine and
    // moves the focus to that editor.
    const long target = m_pEditor->SendEditor(Sci::SCI_GETLINESTATE, static_cast<unsigned long>(line));
    if (target <= 0 || !m_pJumpTarget)
        return;
    m_pJumpTarget->GotoLine(target);
    if (QWidget* control = m_pJumpTarget->GetControl())
        control->setFocus();
}

CFormulaBrowse::CFormulaBrowse(int initialNode, CQuorbinDoc* document, QWidget* parent)
    : QDialog(parent), m_nInitialNode(initialNode), m_pDoc(document)
{
    setObjectName(QStringLiteral("433"));
    setWindowTitle(QStringLiteral("公式管理"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    m_pOuter = new QSplitter(Qt::Horizontal, this);
    m_pOuter->setObjectName(QStringLiteral("59648"));
    m_pTree = new CFormulaTreeView(m_pOuter);
    m_pInner = new QSplitter(Qt::Vertical, m_pOuter);
    m_pInner->setObjectName(QStringLiteral("59649"));
    m_pView = new CFormulaView(m_pInner);
    m_pOutput = new CFormulaOutputView(m_pInner);
    m_pInner->setChildrenCollapsible(true);
    // Only the right side has a stretch factor, so widening the window gives the room to the panes
    // and not to the tree.
    m_pOuter->setStretchFactor(1, 1);
    m_pOuter->setSizes({200, 600});
    // The output pane starts closed; the check opens it.
    m_pInner->setSizes({10000, 0});
    // A 关闭 of its own below the panes, as the other task windows have:
    // the browser is a window the user may not think to close by its box.
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("2"));
    // Keeps Enter in another pane from pressing this button and closing the window.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &CFormulaBrowse::reject);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 0, 6, 6);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pOuter, 1);
    layout->addLayout(buttons);
    resize(1024, 768);
}

CFormulaBrowse::~CFormulaBrowse() = default;

void CFormulaBrowse::OnInitDialog()
{
    if (m_bInitialised)
        return;
    // exec calls this before the dialog is shown and showEvent calls it again; a second run would
    // refill the tree and lose the user's selection.
    m_bInitialised = true;
    m_pTree->SetHosted(1);
    m_pView->SetHosted(1);
    m_pTree->SetTargetView(m_pView);
    m_pView->SetOutputEditor(m_pOutput->GetEditor());
    m_pOutput->SetJumpTarget(m_pView->GetEditor());
    m_pView->OnInitialUpdate(m_pDoc);
    m_pTree->Fill(m_pDoc, m_nInitialNode);
}

int CFormulaBrowse::exec()
{
    OnInitDialog();
    // Within the screen, not over all of it: the windows behind stay in
    // sight (the maximise box is there for whoever wants it).
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Only ever shrinks the window: an available area of 1024 x 728 allows 922 x 655, while
        // one of 1920 x 1040 allows 1728 x 936 and leaves 1024 x 768 as it is.
        const QSize room = screen->availableSize() * 9 / 10;
        resize(std::min(width(), room.width()), std::min(height(), room.height()));
    }
    return QDialog::exec();
}

void CFormulaBrowse::showEvent(QShowEvent* event)
{
    OnInitDialog();
    QDialog::showEvent(event);
}

void CFormulaBrowse::OpenOutputPane()
{
    const QList<int> sizes = m_pInner->sizes();
    if (sizes.size() < 2 || sizes[1] >= 5)
        return;
    // A pane of 5 pixels or more counts as open and keeps the size the user gave it. Otherwise a
    // height of 400 is split into 300 and 100, and a height below 40 is taken as 40, giving 30 and
    // 10.
    const int height = std::max(m_pInner->height(), 40);
    m_pInner->setSizes({std::max(height * 3 / 4, 10), std::max(height / 4, 0)});
}

void CFormulaBrowse::reject()
{
    // Escape and the close box both ask about an edited text first.
    if (m_pView->AskSaveChanges())
        QDialog::reject();
}

void CFormulaBrowse::closeEvent(QCloseEvent* event)
{
    // The event is refused first, so the window stays if AskSaveChanges returns zero; otherwise
    // reject ends the dialog itself.
    event->ignore();
    reject();
}

int RunFormulaBrowser(CQuorbinDoc& document, int node)
{
    CFormulaBrowse browser(node, &document, QApplication::activeWindow());
    (void)browser.exec();
    // The flag is returned however the dialog was closed, which is why the result of exec is
    // dropped.
    return browser.m_bFormulasChanged;
}

void InstallFormulaBrowser()
{
    CQuorbinDoc::s_pFormulaBrowser = &RunFormulaBrowser;
}

}  // namespace Quarne
