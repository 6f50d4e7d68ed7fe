#include "client/units/views/SortUnitList.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QTableView>

#include "client/app/doc/QuorbinDoc.h"
#include "platform/text/Format.h"
#include "report/ui/UnitImages.h"

class CSortUnitList::OrderModel : public QAbstractTableModel {
public:
    explicit OrderModel(CSortUnitList& owner) : m_owner(owner) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_owner.GetRowCount(); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole)
            return QString::fromStdString(m_owner.GetItemText(index.row(), index.column()));
        if (role == Qt::DecorationRole && index.column() == 0) {
            const std::string key = m_owner.GetItemText(index.row(), 0);
            return Report::UnitImage(Report::UnitImageIndex(key, false, nullptr), false);
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return section == 0 ? QStringLiteral("主键") : QStringLiteral("名称");
    }
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    CSortUnitList& m_owner;
};

CSortUnitList::CSortUnitList(QWidget* parent) : CUnitList(parent), m_pModel(std::make_unique<OrderModel>(*this))
{
    GetSafeHwnd()->setModel(m_pModel.get());
}

CSortUnitList::~CSortUnitList()
{
    if (QTableView* view = GetSafeHwnd())
        view->setModel(nullptr);
}

void CSortUnitList::BuildRows(const std::vector<Node*>& nodes)
{
    BuildList(nodes);
    m_pModel->Reset();
}

std::string CSortUnitList::GetItemText(int row, int column) const
{
    if (!m_pDocument || row < 0 || row >= GetRowCount())
        return {};
    const int record = m_pDocument->GetUnitOrderAt(row);
    if (record < 0)
        return {};
    if (column == 0)
        return m_pDocument->GetUnitKeyByRecord(record);
    if (column != 1)
        return {};
    const std::string name = m_pDocument->GetUnitNameByRecord(record);
    const std::string code = m_pDocument->GetUnitCodeByRecord(record);
    return code.empty() ? name : Format("%s(%s)", name.c_str(), code.c_str());
}

void CSortUnitList::Repaint()
{
    if (QTableView* view = GetSafeHwnd())
        view->viewport()->update();
}
