#include "client/units/dialogs/MnNodeSumDlg.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/app/doc/QuorbinDoc.h"
#include "client/units/FhCallBackUnitSorter.h"
#include "platform/ui/MessageSink.h"
#include "report/ui/UnitTree.h"
#include "report/unit/IUnitManager.h"

namespace {

QPushButton* NodeSumButton(QDialog& dialog, const char* id, const char* text)
{
    auto* button = new QPushButton(QString::fromUtf8(text), &dialog);
    button->setObjectName(QString::fromLatin1(id));
    button->setAutoDefault(false);
    return button;
}

QRadioButton* NodeSumRadio(QDialog& dialog, const char* id, const char* text)
{
    auto* radio = new QRadioButton(QString::fromUtf8(text), &dialog);
    radio->setObjectName(QString::fromLatin1(id));
    return radio;
}

}  // namespace

int MnNodeSumDlg::DoModal()
{
    if (s_pRunner)
        return s_pRunner(*this);

    QDialog dialog(m_pParent);
    dialog.setObjectName(QStringLiteral("297"));
    dialog.setWindowTitle(QStringLiteral("节点汇总"));
    Report::CUnitTree unitTree(&dialog);
    QTreeWidget* tree = unitTree.GetSafeHwnd();
    tree->setObjectName(QStringLiteral("1251"));

    auto* thisLevel = NodeSumRadio(dialog, "1253", "本级节点");
    auto* allLevels = NodeSumRadio(dialog, "1534", "所有下一级节点");
    auto* toGroup = NodeSumRadio(dialog, "1535", "汇总至集团");
    auto* adjust = NodeSumRadio(dialog, "1536", "调整差额表");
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
    QPushButton* ok = NodeSumButton(dialog, "1", "确认");
    ok->setDefault(true);
    QPushButton* cancel = NodeSumButton(dialog, "2", "取 消");
    auto* side = new QVBoxLayout;
    side->addWidget(rangeBox);
    side->addWidget(directionBox);
    side->addStretch(1);
    side->addWidget(ok);
    side->addWidget(cancel);
    auto* layout = new QHBoxLayout(&dialog);
    layout->addWidget(tree, 1);
    layout->addLayout(side);
    dialog.resize(460, 360);

    const auto reportType = [this](const Report::CNodeTreeCtrl::Node* node) {
        return m_pUnitManager && node ? m_pUnitManager->GetUnitReportType(node->code.c_str()) : std::string();
    };
    // Only a group report adjusts its difference table.
    const auto onSelChanged = [=] {
        const Report::CNodeTreeCtrl::Node* node = Report::CNodeTreeCtrl::ItemNode(tree->currentItem());
        if (node && reportType(node) != "9") {
            toGroup->setChecked(true);
            adjust->setEnabled(false);
        } else {
            adjust->setEnabled(true);
        }
    };
    QObject::connect(tree, &QTreeWidget::currentItemChanged, &dialog, onSelChanged);
    if (m_pUnitTreeBuilder) {
        unitTree.Init(0, m_pUnitTreeBuilder, new FhCallBackUnitSorter(m_pDocument));
        unitTree.BuildTree();
        unitTree.SetCurrentUnit(m_strCurrentUnit);
    }
    onSelChanged();

    QObject::connect(ok, &QPushButton::clicked, &dialog, [&, this] {
        m_nRange = ranges->checkedId() == 1 ? 1 : 0;
        m_nDirection = directions->checkedId() == 1 ? 1 : 0;
        const Report::CNodeTreeCtrl::Node* node = Report::CNodeTreeCtrl::ItemNode(tree->currentItem());
        if (!node) {
            (void)MessageBox("请选择要汇总的单位。");
            return;
        }
        if (node->children.empty()) {
            (void)MessageBox("该节点没有子节点，无法进行节点汇总。");
            return;
        }
        if (reportType(node) != "9" && m_nDirection == 1) {
            (void)MessageBox("只有集团报表才能调整差额表。");
            return;
        }
        m_strNodeKey = node->code;
        dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    const int result = dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    // The items go before the builder's nodes can change.
    unitTree.Init(0, nullptr, nullptr);
    return result;
}
