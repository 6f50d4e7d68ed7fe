/*
 * Runs a modal window that lets the user pick a node in the unit tree and the range to check below
 * it. The shared NodeDialog::Window supplies the frame, tree and buttons, and this code adds the
 * two range buttons. OK copies the node's code and the range into the members; the check itself is
 * not done here.
 */
#include "client/units/dialogs/DlgNodeCheck.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "client/units/dialogs/NodeDialogWindow.h"

int CDlgNodeCheck::DoModal()
{
    if (s_pRunner)
        return s_pRunner(*this);

    NodeDialog::Window w(m_pParent, "469", "节点检查");
    QDialog& dialog = w.dialog;
    QRadioButton* thisLevel = NodeDialog::NewRadio(dialog, "1427", "本级节点");
    QRadioButton* allLevels = NodeDialog::NewRadio(dialog, "1015", "所有下一级节点");
    auto* ranges = new QButtonGroup(&dialog);
    // The button ids equal the values of m_nRange, so checkedId() can be turned straight back into
    // the member.
    ranges->addButton(thisLevel, 0);
    ranges->addButton(allLevels, 1);
    (m_nRange ? allLevels : thisLevel)->setChecked(true);
    auto* rangeBox = new QGroupBox(QStringLiteral("节点检查范围"), &dialog);
    auto* rangeLayout = new QVBoxLayout(rangeBox);
    rangeLayout->addWidget(thisLevel);
    rangeLayout->addWidget(allLevels);
    w.LayOut({rangeBox}, "取消", 420, 320);
    w.FillTree(m_pUnitTreeBuilder, m_pDocument, m_strCurrentUnit);

    QObject::connect(w.ok, &QPushButton::clicked, &dialog, [&, this] {
        const Report::CNodeTreeCtrl::Node* node =
            w.ParentNode("请选择要汇总的单位", "该节点没有子节点，无法进行节点检查。");
        // Without a usable node the handler returns before accept(), so the window stays open and
        // the members keep their values.
        if (!node)
            return;
        m_strNodeKey = node->code;
        m_nRange = ranges->checkedId() == 1 ? 1 : 0;
        dialog.accept();
    });
    return w.Run();
}
