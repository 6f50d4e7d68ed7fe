/*
 * Shows the caller's unit nodes in a two-column table view, through a small model that reads rows,
 * mode and selected set straight from the owning list. BuildList and SetSelUnitSet replace the
 * data and reset the model. A click on an icon goes from the view to ToggleCheck, which edits the
 * caller's set and has the row repainted. A Qt parent may delete the view before the list goes, so
 * each side cuts its link to the other when it is destroyed, and the view pointer can be null.
 */
#include "report/ui/UnitList.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QIcon>
#include <QMouseEvent>
#include <QTableView>

#include "report/ui/UnitImages.h"

namespace Report {

class CUnitList::Model : public QAbstractTableModel {
public:
    // Runs while the owner is still being constructed, so it may store the reference but not use
    // it.
    explicit Model(CUnitList& owner) : m_owner(owner) {}

    int rowCount(const QModelIndex& parent) const override
    {
        // The table is flat: a valid parent is a cell, and cells have no children.
        return parent.isValid() ? 0 : static_cast<int>(m_owner.m_rows.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount({}))
            return {};
        // The pointer is used without a test, so the vector given to BuildList must not hold
        // nulls.
        const Node* node = m_owner.m_rows[index.row()];
        if (role == Qt::DisplayRole)
            return QString::fromStdString(index.column() == 0 ? node->code : node->name);
        if (role == Qt::DecorationRole && index.column() == 0)
            return UnitImage(m_owner.GetRowImage(index.row()), m_owner.m_nTickMode != 0);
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
    void RowChanged(int row) { emit dataChanged(index(row, 0), index(row, 1)); }

private:
    CUnitList& m_owner;
};

class CUnitList::View : public QTableView {
public:
    View(QWidget* parent, CUnitList* owner) : QTableView(parent), m_owner(owner)
    {
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setShowGrid(false);
        verticalHeader()->hide();
        verticalHeader()->setDefaultSectionSize(18);
        horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QPalette colours = palette();
        // Copies the active selection colours over the inactive ones, which is what keeps the
        // selection visible without the focus.
        for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
            colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
        setPalette(colours);
    }
    // When the Qt parent deletes the view, the owner's unique_ptr must let go of it, or it would
    // be deleted a second time.
    ~View() override
    {
        if (m_owner)
            (void)m_owner->m_pView.release();
    }
    void Orphan() { m_owner = nullptr; }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        const QModelIndex at = indexAt(event->pos());
        if (event->button() == Qt::LeftButton && m_owner && at.isValid() && at.column() == 0) {
            const QRect cell = visualRect(at);
            // In tick mode the icon is 32 pixels wide, so the first 36 pixels of the cell toggle
            // the unit. The press still goes on to the base class and selects the row as usual.
            if (event->pos().x() < cell.left() + iconSize().width() + 4)
                m_owner->ToggleCheck(at.row());
        }
        QTableView::mousePressEvent(event);
    }

private:
    CUnitList* m_owner;
};

CUnitList::CUnitList(QWidget* parent)
    : m_pModel(std::make_unique<Model>(*this)), m_pView(std::make_unique<View>(parent, this))
{
    m_pView->setModel(m_pModel.get());
}

CUnitList::~CUnitList()
{
    if (m_pView) {
        // Must come before the unique_ptr deletes the view, so that the view's destructor does not
        // reach back into a list that is being destroyed.
        m_pView->Orphan();
        m_pView->setModel(nullptr);
    }
}

QTableView* CUnitList::GetSafeHwnd() const
{
    return m_pView.get();
}

void CUnitList::Init(int tickMode)
{
    // Stored even when the view is gone, since GetRowImage and HasCheckBox depend on it.
    m_nTickMode = tickMode;
    if (!m_pView)
        return;
    m_pView->setIconSize(QSize(tickMode ? 32 : 16, 16));
    m_pView->setColumnWidth(0, tickMode ? 110 : 90);
    m_pView->setColumnWidth(1, tickMode ? 220 : 200);
}

void CUnitList::BuildList(const std::vector<Node*>& nodes)
{
    m_rows = nodes;
    m_pModel->Reset();
}

void CUnitList::SetSelUnitSet(std::set<std::string>* units)
{
    // Only the pointer is kept, so the set must outlive its use here. Passing the same set again
    // refreshes the icons after it was changed elsewhere.
    m_pSelUnits = units;
    m_pModel->Reset();
}

int CUnitList::GetRowImage(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return -1;
    return UnitImageIndex(m_rows[row]->code, m_nTickMode != 0, m_pSelUnits);
}

void CUnitList::ToggleCheck(int row)
{
    if (!m_pSelUnits || row < 0 || row >= static_cast<int>(m_rows.size()) || m_rows[row]->code.empty())
        return;
    const std::string& code = m_rows[row]->code;
    // erase returns 0 when the code was not in the set, and only then is it inserted, so one call
    // flips the state.
    if (!m_pSelUnits->erase(code))
        m_pSelUnits->insert(code);
    m_pModel->RowChanged(row);
}

}  // namespace Report
