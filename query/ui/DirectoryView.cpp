/*
 * Shows the template folders in a tree and reports the selected node to the selector. Data flows
 * both ways: a HINT_TREE update from the document rebuilds the tree, and a change of the current
 * item goes back through SelectTemplate. A flag silences the second path while the first is
 * clearing and building.
 */
#include "query/ui/DirectoryView.h"

#include <QFont>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "query/DirectoryTreeBuilder.h"
#include "query/ui/DirectoryTreeCtrl.h"

namespace Query {

CDirectoryTreeBuilder* ITemplateSelector::GetTemplateTree()
{
    // The qualifier is needed: the plain name would find this method and recurse without end.
    return Query::GetTemplateTree();
}

CDirectoryTreeBuilder* CDirectoryView::Tree() const
{
    // Asked at each use, so a selector that changes its builder is followed at the next fill.
    return m_pSelector ? m_pSelector->GetTemplateTree() : Query::GetTemplateTree();
}

CDirectoryView::CDirectoryView(QWidget* parent) : m_pWindow(std::make_unique<QWidget>(parent))
{
    m_pWindow->setObjectName(QStringLiteral("CDirectoryView"));
    // "宋体" 9 points, drawn with the CJK faces Debian ships.
    QFont font(QStringList{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSize(9);
    m_pWindow->setFont(font);
    m_pTree = std::make_unique<CDirectoryTreeCtrl>(m_pWindow.get());
    auto* layout = new QVBoxLayout(m_pWindow.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pTree->GetSafeHwnd());
    QObject::connect(m_pTree->GetSafeHwnd(), &QTreeWidget::currentItemChanged, m_pWindow.get(),
                     [this] { OnSelectionChanged(); });
}

CDirectoryView::~CDirectoryView()
{
    // The document holds this view by pointer, so it must be told before the view goes.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    // The tree window goes with its parent; the control first lets go of it.
    m_pTree.reset();
}

QWidget* CDirectoryView::GetSafeHwnd() const
{
    return m_pWindow.get();
}

void CDirectoryView::SetDocument(CQueryDoc* document, ITemplateSelector* selector)
{
    // The old document is left before the new one is joined, so the view is registered with one at
    // a time. A null document only detaches.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    m_pDocument = document;
    m_pSelector = selector;
    if (m_pDocument)
        m_pDocument->AddView(this);
}

void CDirectoryView::SetCommandHandler(std::function<void(unsigned)> handler)
{
    m_pTree->SetMenuCommandHandler(std::move(handler));
}

void CDirectoryView::Fill()
{
    // Clearing and building can change the current item; without the flag those changes would
    // reach the selector as if the user had made them.
    m_bFilling = true;
    QTreeWidget* tree = m_pTree->GetSafeHwnd();
    tree->setUpdatesEnabled(false);
    tree->clear();
    // The builder must be set before BuildTree, which works on it.
    m_pTree->SetTreeBuilder(Tree());
    m_pTree->BuildTree();
    tree->setUpdatesEnabled(true);
    m_bFilling = false;
}

void CDirectoryView::OnInitialUpdate()
{
    Fill();
}

void CDirectoryView::OnUpdate(int hint)
{
    if (hint != CQueryDoc::HINT_TREE)
        return;
    // Must come before the reselection, since it clears the tree. It also drops the filling flag
    // at its end, which lets the reselection through to the selector.
    Fill();
    // Selecting the current node again tells the document, which makes it
    // its current node.
    if (CDirectoryTreeBuilder* builder = Tree())
        if (ITreeNodeBuilder::Node* current = builder->GetCurrentNode())
            m_pTree->SetCurrentUnit(current->code);
}

void CDirectoryView::OnSelectionChanged()
{
    if (m_bFilling || !m_pSelector)
        return;
    // No current item, as in an empty tree, gives no node, and the selector is not called.
    if (ITreeNodeBuilder::Node* node = Report::CNodeTreeCtrl::ItemNode(m_pTree->GetSafeHwnd()->currentItem()))
        m_pSelector->SelectTemplate(node);
}

}  // namespace Query
