/*
 * Couples a Qt table view to a model that lists the rows of a borrowed search result first and the
 * hand-added pairs after them. SetupColumns rebuilds the columns from the lookup table and the
 * settings, and SetResult swaps the rows; both go through a model reset that drops the added
 * pairs. The model belongs to the control and the view to its parent window, so texts and counts
 * can be read without a view, while a selection needs one.
 */
#include "asset/commonlib/grid/AutoListCtrl.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHeaderView>
#include <QTableView>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "common/config/Config.h"
#include "platform/text/Text.h"
#include "table/Table.h"

namespace Tessilon {

class AutoListModel : public QAbstractTableModel {
public:
    struct Column {
        std::string title;
        int width;
        std::size_t field;  // the lookup row's column shown
    };

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(ResultRows() + m_added.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return QString::fromStdString(Text(index.row(), index.column()));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
            section >= static_cast<int>(m_columns.size()))
            return {};
        return QString::fromStdString(m_columns[static_cast<std::size_t>(section)].title);
    }

    std::size_t ResultRows() const { return m_pResult ? m_pResult->num_rows() : 0; }

    // Row numbers run on from the result into the added pairs: with 3 result rows, rows 0 to 2
    // read the result and row 3 is the first added pair. A position outside both gives an empty
    // text.
    std::string Text(int row, int col) const
    {
        if (row < 0 || col < 0 || col >= static_cast<int>(m_columns.size()))
            return {};
        const std::size_t r = static_cast<std::size_t>(row);
        if (r < ResultRows()) {
            const mysqlpp::Row& values = (*m_pResult)[r];
            const std::size_t field = m_columns[static_cast<std::size_t>(col)].field;
            if (field >= values.size() || values[field].is_null())
                return {};
            std::string text(values[field].data(), values[field].length());
            return text == "NULL" || text == "null" ? std::string() : text;
        }
        auto added = m_added.find(row);
        if (added == m_added.end())
            return {};
        return col == 0 ? added->second.first : added->second.second;
    }

    void Reset(std::vector<Column> columns)
    {
        beginResetModel();
        m_columns = std::move(columns);
        m_added.clear();
        endResetModel();
    }
    // Only the pointer is kept, so the new result, or null, must be handed in before the old one
    // is destroyed. The added pairs go too, since their keys were counted from the old number of
    // rows.
    void SetResult(const mysqlpp::StoreQueryResult* result)
    {
        beginResetModel();
        m_pResult = result;
        m_added.clear();
        endResetModel();
    }
    int Add(const std::string& code, const std::string& name)
    {
        // The new key is the current row count: 3 result rows and 1 added pair give row 4. It is
        // taken before the insert because the count includes m_added.
        const int row = rowCount();
        beginInsertRows(QModelIndex(), row, row);
        m_added[row] = {code, name};
        endInsertRows();
        return row;
    }
    void ClearAdded()
    {
        beginResetModel();
        m_added.clear();
        endResetModel();
    }

    std::vector<Column> m_columns;

private:
    const mysqlpp::StoreQueryResult* m_pResult = nullptr;  // the edit's
    std::map<int, std::pair<std::string, std::string>> m_added;
};

CAutoListCtrl::CAutoListCtrl() : m_pModel(std::make_unique<AutoListModel>()) {}

CAutoListCtrl::~CAutoListCtrl()
{
    // The view may still be alive in its parent, while the model is destroyed with this object, so
    // the two are parted first.
    if (m_pView)
        m_pView->setModel(nullptr);
}

QTableView* CAutoListCtrl::Create(QWidget* parent)
{
    auto* view = new QTableView(parent);
    view->setObjectName(QStringLiteral("1"));
    view->setModel(m_pModel.get());
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->verticalHeader()->setDefaultSectionSize(18);
    const QFont font(QStringList{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Micro Hei")}, 9);
    view->setFont(font);
    view->horizontalHeader()->setFont(font);
    m_pView = view;
    QObject::connect(view, &QObject::destroyed, [this] { m_pView = nullptr; });
    return view;
}

QTableView* CAutoListCtrl::GetWindow() const
{
    return m_pView;
}

int CAutoListCtrl::SetupColumns(const std::string& lookup, Config* settings, CTable* table, int row, int col,
                                mysqlpp::Connection* connection)
{
    // Emptied first, so that an early return with 0 leaves no columns of the previous cell behind.
    m_pModel->Reset({});
    if (!connection || !table || !settings)
        return 0;
    std::size_t fields = 0;
    try {
        fields = SqlStore(connection, "describe " + SqlIdentifier(lookup)).num_rows();
    } catch (const std::exception&) {
        return 0;
    }
    const CCell* cell = table->GetCellPtr(row, col);
    const std::string name = cell ? cell->GetName() : std::string();
    // Table t1 and cell sb give the key T1.SB for the cell's own settings, while the prefix below
    // is SB alone, for the linked cells. A cell without a name uses its label in both.
    const std::string key =
        Text::AsciiUpper(table->GetTableID() + "." + (name.empty() ? table->GetCellLabel(row, col) : name));
    const std::string prefix = Text::AsciiUpper(name.empty() ? table->GetCellLabel(row, col) : name);
    const std::string title = settings->GetString(key + ".NAME", "含义");
    const int linked = settings->GetInt(key + ".HSNUM", 0);
    std::vector<AutoListModel::Column> columns;
    int sum = 0;
    // With an empty description n + 1 < fields fails at once, where fields - 1 would wrap around.
    // Field 0 is not listed: a table of 5 fields offers fields 1 to 4.
    for (std::size_t n = 0; n + 1 < fields; ++n) {
        std::string heading;
        int width = 100;
        if (n == 0) {
            heading = "简码";
            width = 50;
        } else if (n == 1) {
            heading = title;
        } else {
            if (linked == 0)
                continue;
            // For cell SB, n = 2 takes its title from SB0.NAME and shows field 3. A field without
            // a title is left out, which is why each column stores its own field number.
            heading = settings->GetString(prefix + std::to_string(n - 2) + ".NAME", "");
            if (heading.empty())
                continue;
        }
        columns.push_back({heading, width, n + 1});
        sum += width;
    }
    m_pModel->Reset(std::move(columns));
    // Widths are set after the reset, since the view rebuilds its header sections then.
    if (m_pView)
        for (std::size_t i = 0; i < m_pModel->m_columns.size(); ++i)
            m_pView->setColumnWidth(static_cast<int>(i), m_pModel->m_columns[i].width);
    // Two columns make 50 + 100 = 150, raised to 250, so 254 is returned; four make 350, so 354.
    // Success therefore never looks like the 0 of a failure.
    return std::max(sum, 250) + 4;
}

void CAutoListCtrl::SetResult(const mysqlpp::StoreQueryResult* result)
{
    m_pModel->SetResult(result);
    // The reset has dropped the view's selection, so the first row is chosen anew; without rows
    // GetSelectedRow gives -1.
    if (m_pView && m_pModel->rowCount() > 0) {
        m_pView->selectRow(0);
        m_pView->setCurrentIndex(m_pModel->index(0, 0));
        m_pView->scrollTo(m_pModel->index(0, 0));
    }
}

void CAutoListCtrl::AddItem(const std::string& code, const std::string& name)
{
    const int row = m_pModel->Add(code, name);
    if (m_pView) {
        m_pView->selectRow(row);
        m_pView->setCurrentIndex(m_pModel->index(row, 0));
        m_pView->scrollTo(m_pModel->index(row, 0));
    }
}

void CAutoListCtrl::ClearItems()
{
    m_pModel->ClearAdded();
}

int CAutoListCtrl::GetItemCount() const
{
    return m_pModel->rowCount();
}

int CAutoListCtrl::GetColumnCount() const
{
    return m_pModel->columnCount();
}

std::string CAutoListCtrl::GetColumnTitle(int col) const
{
    return col >= 0 && col < GetColumnCount() ? m_pModel->m_columns[static_cast<std::size_t>(col)].title
                                               : std::string();
}

int CAutoListCtrl::GetColumnWidth(int col) const
{
    return col >= 0 && col < GetColumnCount() ? m_pModel->m_columns[static_cast<std::size_t>(col)].width : 0;
}

std::string CAutoListCtrl::GetItemText(int row, int col) const
{
    return m_pModel->Text(row, col);
}

int CAutoListCtrl::GetSelectedRow() const
{
    if (!m_pView || !m_pView->selectionModel())
        return -1;
    const QModelIndexList rows = m_pView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

}  // namespace Tessilon
