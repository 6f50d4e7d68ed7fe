/*
 * Builds a modal dialog for the sort order of a unit list and carries the choice between the
 * document and the controls. The constructor creates the widgets, connects them and ends by
 * loading the document's sort kind, direction and stored indicators. The members then mirror the
 * controls: a load writes them out, and each click on a sort kind or an OK reads them back. Only
 * an accepted OK writes to the document, so cancelling leaves its settings as they were.
 */
#include "client/units/views/SortDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "client/document/QuorbinDoc.h"
#include "client/units/SortIndicatorHistory.h"
#include "platform/ui/MessageSink.h"
#include "report/ui/DlgFormulaGenerator.h"

namespace {

// The choice becomes the button's id in the group, so checkedId() yields the value kept in
// m_nSortKind or m_nDirection without a lookup. The other number only names the widget.
QRadioButton* SortRadio(QWidget* parent, QButtonGroup* group, int id, const char* text, int choice)
{
    auto* radio = new QRadioButton(QString::fromUtf8(text), parent);
    radio->setObjectName(QString::number(id));
    group->addButton(radio, choice);
    return radio;
}

}  // namespace

CSortDlg::CSortDlg(CQuorbinDoc* document, std::vector<CTable*> tables, QWidget* parent)
    : QDialog(parent), m_pDocument(document), m_tables(std::move(tables))
{
    setObjectName(QStringLiteral("405"));
    setWindowTitle(QStringLiteral("单位列表排序. . ."));
    auto* layout = new QVBoxLayout(this);
    auto* kinds = new QGroupBox(this);
    auto* kindLayout = new QVBoxLayout(kinds);
    m_pKinds = new QButtonGroup(this);
    kindLayout->addWidget(SortRadio(kinds, m_pKinds, 1346, "按单位名称排序", 0));
    kindLayout->addWidget(SortRadio(kinds, m_pKinds, 1347, "按单位代码排序", 1));
    // Disabled, so a click cannot choose it, but UpdateData(false) still checks it when the
    // document already holds kind 2.
    QRadioButton* byIndicator = SortRadio(kinds, m_pKinds, 1351, "按以下指定字段排序", 2);
    byIndicator->setEnabled(false);
    kindLayout->addWidget(byIndicator);
    auto* indicatorRow = new QHBoxLayout;
    m_pIndicator = new QComboBox(kinds);
    m_pIndicator->setObjectName(QStringLiteral("1352"));
    m_pIndicator->setEditable(true);
    m_pIndicator->setInsertPolicy(QComboBox::InsertAlphabetically);
    m_pGenerator = new QPushButton(QStringLiteral("公式生成器"), kinds);
    m_pGenerator->setObjectName(QStringLiteral("1348"));
    m_pGenerator->setEnabled(false);
    indicatorRow->addWidget(m_pIndicator, 1);
    indicatorRow->addWidget(m_pGenerator);
    kindLayout->addLayout(indicatorRow);
    layout->addWidget(kinds);

    auto* directions = new QGroupBox(this);
    auto* directionLayout = new QHBoxLayout(directions);
    m_pDirections = new QButtonGroup(this);
    directionLayout->addWidget(SortRadio(directions, m_pDirections, 1350, "升序排列", 0));
    directionLayout->addWidget(SortRadio(directions, m_pDirections, 1353, "降序排列", 1));
    layout->addWidget(directions);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("2"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (OnOK())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // idClicked comes from user clicks and not from setChecked(), which is why OnInitDialog calls
    // EnableIndicator itself. The members must be read first, as EnableIndicator looks at
    // m_nSortKind rather than at the buttons.
    connect(m_pKinds, &QButtonGroup::idClicked, this, [this](int) {
        UpdateData(true);
        EnableIndicator();
    });
    connect(m_pGenerator, &QPushButton::clicked, this, [this] { OnFormulaGenerator(); });
    // Must stay last: it fills the combo box and checks buttons created above.
    OnInitDialog();
}

int CSortDlg::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CSortDlg::OnInitDialog()
{
    if (m_pDocument) {
        m_nSortKind = m_pDocument->GetListSortKind();
        // The direction is the radio's position, the reverse of the document's flag: ascending 1
        // gives 0, any other value gives 1.
        m_nDirection = m_pDocument->IsListAscending() == 1 ? 0 : 1;
        m_history = SortIndicatorHistory::Read(m_pDocument->GetOptionFileName());
    }
    for (const std::string& text : m_history)
        m_pIndicator->addItem(QString::fromStdString(text));
    if (m_pIndicator->count() > 0)
        m_pIndicator->setCurrentIndex(0);
    // Taken from the combo box before the load below, which writes m_strIndicator back as the edit
    // text and would otherwise blank the first history entry.
    m_strIndicator = m_pIndicator->currentText().toStdString();
    UpdateData(false);
    EnableIndicator();
}

// True copies the controls to the members, false the members to the controls. A kind or direction
// without a matching button, such as the initial -1, leaves the group's checked button unchanged.
void CSortDlg::UpdateData(bool save)
{
    if (save) {
        m_nSortKind = m_pKinds->checkedId();
        m_nDirection = m_pDirections->checkedId();
        m_strIndicator = m_pIndicator->currentText().toStdString();
        return;
    }
    if (QAbstractButton* kind = m_pKinds->button(m_nSortKind))
        kind->setChecked(true);
    if (QAbstractButton* direction = m_pDirections->button(m_nDirection))
        direction->setChecked(true);
    m_pIndicator->setEditText(QString::fromStdString(m_strIndicator));
}

void CSortDlg::EnableIndicator()
{
    const bool byIndicator = m_nSortKind == 2;
    m_pIndicator->setEnabled(byIndicator);
    m_pGenerator->setEnabled(byIndicator);
}

// An accepted formula replaces the whole indicator text instead of being inserted into it.
void CSortDlg::OnFormulaGenerator()
{
    if (!m_pDocument || m_tables.empty())
        return;
    Report::CDlgFormulaGenerator generator(m_pDocument->GetDictionFactory(), this);
    generator.Init(m_tables);
    if (generator.DoModal() == IDOK) {
        m_strIndicator = generator.m_strFormula;
        m_pIndicator->setEditText(QString::fromStdString(m_strIndicator));
    }
}

// With kind 1 and direction 1 checked, the document receives sort kind 1 and ascending 0. An empty
// indicator is refused for kind 2 only, before anything is stored.
bool CSortDlg::OnOK()
{
    UpdateData(true);
    if (m_nSortKind == 2 && m_strIndicator.empty()) {
        (void)MessageBox("请输入排序指标！");
        return false;
    }
    // The result is discarded, so the sort choice is stored whatever came of updating the history.
    if (m_nSortKind == 2 && m_pDocument)
        (void)SortIndicatorHistory::Add(m_pDocument->GetOptionFileName(), m_strIndicator);
    if (m_pDocument) {
        m_pDocument->SetListSortKind(m_nSortKind);
        m_pDocument->SetListAscending(m_nDirection == 0 ? 1 : 0);
    }
    return true;
}
