/*
 * Asks for a node, a summing range and a direction, and hands them back in the dialog's own
 * members. The shared node window supplies the tree and buttons, while this code adds two radio
 * groups and keeps the direction in step with the current node. The OK handler checks the node and
 * stores its key before the window closes, since Run empties the tree afterwards.
 */
#include "client/units/dialogs/MnNodeSumDlg.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/units/dialogs/NodeDialogWindow.h"
#include "platform/ui/MessageSink.h"
#include "report/unit/IUnitManager.h"

int MnNodeSumDlg::DoModal()
{
    if (s_pRunner)
        return s_pRunner(*this);

    NodeDialog::Window w(m_pParent, "297", "节点汇总");
    QDialog& dialog = w.dialog;
    QTreeWidget* tree = w.tree;
    QRadioButton* thisLevel = NodeDialog::NewRadio(dialog, "1253", "本级节点");
    QRadioButton* allLevels = NodeDialog::NewRadio(dialog, "1534", "所有下一级节点");
    QRadioButton* toGroup = NodeDialog::NewRadio(dialog, "1535", "汇总至集团");
    QRadioButton* adjust = NodeDialog::NewRadio(dialog, "1536", "调整差额表");
    // Two groups are needed because radio buttons under one parent would otherwise exclude each
    // other across range and direction. The ids are the values stored in m_nRange and
    // m_nDirection.
    auto* ranges = new QButtonGroup(&dialog);
    ranges->addButton(thisLevel, 0);
    ranges->addButton(allLevels, 1);
    auto* directions = new QButtonGroup(&dialog);
    directions->addButton(toGroup, 0);
    directions->addButton(adjust, 1);
    (m_nRange ? allLevels : thisLevel)->setChecked(true);
    (m_nDirection == 1 ? adjust : toGroup)->setChecked(true);

    auto* rangeBox = new QGroupBox(QStringLiteral("节点汇总范围"), &dialog);
    auto* rangeLayout = new QVBoxLayout(rangeBox);
    rangeLayout->addWidget(thisLevel);
    rangeLayout->addWidget(allLevels);
    auto* directionBox = new QGroupBox(QStringLiteral("节点汇总方向"), &dialog);
    auto* directionLayout = new QVBoxLayout(directionBox);
    directionLayout->addWidget(toGroup);
    directionLayout->addWidget(adjust);
    w.LayOut({rangeBox, directionBox}, "取 消", 460, 360);

    // Gives an empty text without a manager or node. An empty type is not "9", so without a
    // manager no node can be used for adjusting.
    const auto reportType = [this](const Report::CNodeTreeCtrl::Node* node) {
        return m_pUnitManager && node ? m_pUnitManager->GetUnitReportType(node->code.c_str()) : std::string();
    };
    // Only a group report adjusts its difference table.
    const auto onSelChanged = [=] {
        const Report::CNodeTreeCtrl::Node* node = Report::CNodeTreeCtrl::ItemNode(tree->currentItem());
        // Moving from a node of type "9" to another one switches the choice to the group; moving
        // back enables the adjusting button again but does not check it.
        if (node && reportType(node) != "9") {
            toGroup->setChecked(true);
            adjust->setEnabled(false);
        } else {
            adjust->setEnabled(true);
        }
    };
    QObject::connect(tree, &QTreeWidget::currentItemChanged, &dialog, onSelChanged);
    w.FillTree(m_pUnitTreeBuilder, m_pDocument, m_strCurrentUnit);
    // Called directly as well, since the tree need not have signalled a change, for instance when
    // there is no builder and it stays empty.
    onSelChanged();

    QObject::connect(w.ok, &QPushButton::clicked, &dialog, [&, this] {
        // The choices stay even when the node is refused.
        m_nRange = ranges->checkedId() == 1 ? 1 : 0;
        m_nDirection = directions->checkedId() == 1 ? 1 : 0;
        const Report::CNodeTreeCtrl::Node* node =
            w.ParentNode("请选择要汇总的单位。", "该节点没有子节点，无法进行节点汇总。");
        if (!node)
            return;
        // Tests the rule again at OK, so that it does not rest on the radio button's state alone.
        if (reportType(node) != "9" && m_nDirection == 1) {
            (void)MessageBox("只有集团报表才能调整差额表。");
            return;
        }
        m_strNodeKey = node->code;
        dialog.accept();
    });
    return w.Run();
}
