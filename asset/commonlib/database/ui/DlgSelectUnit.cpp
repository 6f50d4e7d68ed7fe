/*
 * Lets the user tick units in a tree and keeps the caller's set of unit ids in step. The builder
 * makes the nodes, the tree control shows them, and the four command buttons change both the ticks
 * and the set. The set is filled from the unit table rather than from the tree, because the tree
 * makes its lower levels only as they are opened. Init has to come before DoModal. Reads of the
 * unit table run inside Authority::Guarded, and a failed read leaves the ticks and the set
 * unchanged.
 */
#include "asset/commonlib/database/ui/DlgSelectUnit.h"

#include <cstdlib>
#include <vector>

#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "asset/commonlib/database/AuthorityGuard.h"
#include "asset/commonlib/database/IUnit.h"
#include "asset/commonlib/database/tree/UnitTreeBuilder.h"
#include "asset/commonlib/database/ui/UnitSelTree.h"
#include "platform/ui/MessageSink.h"

namespace Tessilon {

struct CDlgSelectUnit::Window {
    QDialog dialog;
    QFrame* place = nullptr;
    QVBoxLayout* placeLayout = nullptr;
    explicit Window(QWidget* parent) : dialog(parent) {}
};

CDlgSelectUnit::CDlgSelectUnit(QWidget* parent)
    : m_pWindow(std::make_unique<Window>(parent)), m_pTree(std::make_unique<CUnitSelTree>()),
      m_pBuilder(std::make_unique<UnitTreeBuilder>())
{
    Window& w = *m_pWindow;
    w.dialog.setWindowTitle(QStringLiteral("单位选择..."));
    w.dialog.setFont(QFont(QStringList{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Micro Hei")}, 9));
    w.dialog.resize(420, 460);
    w.place = new QFrame(&w.dialog);
    w.place->setObjectName(QStringLiteral("1039"));
    w.placeLayout = new QVBoxLayout(w.place);
    w.placeLayout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QGridLayout;
    const struct {
        const char* id;
        const char* text;
        // Each row carries the method its button calls, so a new command needs just one more row,
        // as long as OK and Cancel move down when the grid grows.
        void (CDlgSelectUnit::*handler)();
    } commands[] = {{"1027", "全选", &CDlgSelectUnit::OnBnClickedSelAll},
                    {"1028", "全不选", &CDlgSelectUnit::OnBnClickedSelNone},
                    {"1029", "选中直接下级", &CDlgSelectUnit::OnBnClickedSelDirectSubNode},
                    {"1030", "选中所有下级", &CDlgSelectUnit::OnBnClickedSelAllSubNode}};
    int at = 0;
    for (const auto& c : commands) {
        auto* button = new QPushButton(QString::fromUtf8(c.text), &w.dialog);
        button->setObjectName(QString::fromLatin1(c.id));
        // The handler is copied into the lambda because the table is a local of the constructor
        // and is gone by the time a button is clicked.
        QObject::connect(button, &QPushButton::clicked, &w.dialog, [this, handler = c.handler] { (this->*handler)(); });
        // Two buttons to a row: the third command, with at = 2, goes to row 1, column 0. Four
        // commands fill rows 0 and 1, and OK and Cancel take row 2.
        buttons->addWidget(button, at / 2, at % 2);
        ++at;
    }
    auto* ok = new QPushButton(QStringLiteral("确定"), &w.dialog);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), &w.dialog);
    cancel->setObjectName(QStringLiteral("2"));
    QObject::connect(ok, &QPushButton::clicked, &w.dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &w.dialog, &QDialog::reject);
    buttons->addWidget(ok, 2, 0);
    buttons->addWidget(cancel, 2, 1);
    auto* layout = new QVBoxLayout(&w.dialog);
    layout->addWidget(w.place, 1);
    layout->addLayout(buttons);
}

CDlgSelectUnit::~CDlgSelectUnit()
{
    // The tree's items point into the builder's nodes.
    m_pTree.reset();
    m_pBuilder.reset();
}

QDialog* CDlgSelectUnit::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

void CDlgSelectUnit::Init(IUnit* units)
{
    m_pUnits = units;
    m_bInit = true;
}

int CDlgSelectUnit::DoModal()
{
    // A dialog that cannot be set up is reported to the caller like a cancelled one.
    if (!OnInitDialog())
        return IDCANCEL;
    return m_pWindow->dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool CDlgSelectUnit::OnInitDialog()
{
    if (!m_bInit)
        return false;
    Window& w = *m_pWindow;
    // The tree control is created on the first opening and kept for later ones; only its contents
    // are built again.
    if (!m_pTree->GetWindow()) {
        if (!m_pTree->Create(w.place, 2009, true))
            return false;
        QTreeWidget* tree = m_pTree->GetWindow();
        tree->setFrameShape(QFrame::StyledPanel);
        w.placeLayout->addWidget(tree);
    }
    m_pTree->SetSelUnitSet(m_pSelUnits);
    // A unit table that cannot be read shows its error, and the dialog
    // does not open.
    const bool built = Authority::Guarded([this] {
        // No catalogue is given, so the top-level units stand at the top of the tree, with the
        // inventory node "0" beside them.
        m_pBuilder->Init(m_pUnits, nullptr, nullptr, true);
        m_pBuilder->Build();
        m_pTree->Init(m_pBuilder.get(), nullptr);
        m_pTree->BuildTree();
    });
    if (!built)
        return false;
    // The dialog starts with everything ticked and adds all unit ids to the caller's set. Ids that
    // were in the set before stay there.
    OnBnClickedSelAll();
    return true;
}

// State 2 is ticked and 1 is not, as the callers below use them. Without recursive the item and
// its direct children change, with it the whole branch. Only items that exist are reached, so
// units on levels not yet made get into the set by way of the unit table instead.
void CDlgSelectUnit::SetItemStateImage(QTreeWidgetItem* item, unsigned state, bool recursive)
{
    if (!item)
        return;
    m_pTree->SetItemStateImage(item, static_cast<int>(state));
    for (int i = 0; i < item->childCount(); ++i) {
        if (recursive)
            SetItemStateImage(item->child(i), state, true);
        else
            m_pTree->SetItemStateImage(item->child(i), static_cast<int>(state));
    }
}

// Collects the ids below a unit from the unit table. If 5 has the children 7 and 8, and 7 has the
// child 9, a recursive call for 5 adds 7, 8 and 9, a plain one only 7 and 8.
void CDlgSelectUnit::GetChildUnits(int id, std::set<std::string>* units, bool recursive)
{
    if (!m_pUnits || !units)
        return;
    std::vector<int> children;
    m_pUnits->GetChildren(id, children);
    for (int child : children) {
        units->insert(std::to_string(child));
        // A gap in the hierarchy reads as 0: nothing lies below it.
        if (recursive && child != 0 && child != id)
            GetChildUnits(child, units, true);
    }
}

void CDlgSelectUnit::OnBnClickedSelAll()
{
    QTreeWidget* tree = m_pTree->GetWindow();
    if (!tree)
        return;
    // The units are read before anything is ticked: when the table cannot
    // be read, its error is shown and nothing changes.
    std::vector<int> all;
    // Without a set to fill there is no need to read the table, and only the ticks change.
    if (m_pSelUnits && m_pUnits && !Authority::Guarded([this, &all] { m_pUnits->GetAllUnits(all); }))
        return;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        SetItemStateImage(tree->topLevelItem(i), 2, true);
    if (!m_pSelUnits)
        return;
    for (int id : all)
        m_pSelUnits->insert(std::to_string(id));
    // The inventory is a node of the builder and not a row read above, so its id is added
    // separately, and only if the node was made.
    if (m_pBuilder->GetNode("0"))
        m_pSelUnits->insert("0");
}

void CDlgSelectUnit::OnBnClickedSelNone()
{
    QTreeWidget* tree = m_pTree->GetWindow();
    if (!tree)
        return;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        SetItemStateImage(tree->topLevelItem(i), 1, true);
    // Clearing needs no unit ids, so this command never reads the table and cannot fail on it.
    if (m_pSelUnits)
        m_pSelUnits->clear();
}

void CDlgSelectUnit::SelectSubNodes(bool recursive)
{
    QTreeWidget* tree = m_pTree->GetWindow();
    QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    if (!item) {
        MessageBox("请选择节点.", {}, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // As for 全选: read first, so that an error changes nothing.
    std::set<std::string> found;
    // With no catalogue in the builder, the node ids here are unit ids or the inventory's "0", so
    // atoi can read them. An item without a node only has its ticks changed.
    const ITreeNodeBuilder::Node* node = CNodeTreeCtrl::ItemNode(item);
    if (m_pSelUnits && node &&
        !Authority::Guarded([&] { GetChildUnits(std::atoi(node->id.c_str()), &found, recursive); }))
        return;
    SetItemStateImage(item, 2, recursive);
    // The ids are added to the selection, so units chosen earlier in other branches stay chosen.
    if (m_pSelUnits)
        m_pSelUnits->insert(found.begin(), found.end());
}

void CDlgSelectUnit::OnBnClickedSelDirectSubNode()
{
    SelectSubNodes(false);
}

void CDlgSelectUnit::OnBnClickedSelAllSubNode()
{
    SelectSubNodes(true);
}

}  // namespace Tessilon
