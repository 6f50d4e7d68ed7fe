/*
 * Lets the user set a load method for each table key in a two-column grid. DoModal builds the
 * window, OnInitDialog fills the grid from the caller's keys and map, and OnOK reads the cells
 * back into the map. The keys, the map and the table helper belong to the caller and must live
 * until DoModal returns. The helper is required and must already hold the dictionary "101", while
 * a missing key list or map is tolerated.
 */
#include "client/units/dbmaint/DlgTableLoadMethod.h"

#include <charconv>

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/units/dbmaint/TableHelper.h"
#include "client/units/dbmaint/MethodGrid.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/CommandCellsProperty.h"
#include "table/Table.h"

namespace {

constexpr int kLoadMethodCol = 2;

// The method of a cell's text; anything but a whole number is 0.
int LoadMethodOf(const std::string& text)
{
    // The number must take up the whole text: "2" gives 2, while "", " 2" and "2x" give 0. The
    // second test catches "2x", which from_chars by itself accepts as far as the 2.
    int value = 0;
    const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && at == text.data() + text.size() ? value : 0;
}

}  // namespace

// The pointer is shared by all objects of the class and stays in force until it is set back to
// null.
int (*CDlgTableLoadMethod::s_pRunner)(CDlgTableLoadMethod&) = nullptr;

struct CDlgTableLoadMethod::Window {
    QDialog dialog;
    LoadMethod::MethodGrid methods;

    explicit Window(QWidget* parent) : dialog(parent)
    {
        dialog.setObjectName(QStringLiteral("544"));
        dialog.setWindowTitle(QStringLiteral("报表装入方式"));
        methods.MakePlace(dialog);
        auto* bottom = new QHBoxLayout;
        // DoModal finds the buttons by these ids, so both places must agree.
        for (const auto& [id, text] : {std::pair{"6", "全部合并"}, {"4", "全部覆盖"}, {"5", "全不装入"}})
            bottom->addWidget(LoadMethod::NewButton(dialog, id, text));
        bottom->addStretch(1);
        bottom->addWidget(LoadMethod::NewButton(dialog, "1", "确定"));
        bottom->addWidget(LoadMethod::NewButton(dialog, "2", "取消"));
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(methods.place, 1);
        layout->addLayout(bottom);
        dialog.resize(560, 360);
    }
};

CDlgTableLoadMethod::CDlgTableLoadMethod(QWidget* parent) : m_pParent(parent) {}

CDlgTableLoadMethod::~CDlgTableLoadMethod() = default;

QWidget* CDlgTableLoadMethod::GetWindow() const
{
    return m_pWindow ? &m_pWindow->dialog : nullptr;
}

CTable* CDlgTableLoadMethod::GetGridTable() const
{
    return m_pWindow ? m_pWindow->methods.table.get() : nullptr;
}

int CDlgTableLoadMethod::DoModal()
{
    // This comes before the helper test and before any window is made, so a runner is called even
    // without a helper, and GetWindow and GetGridTable give null during its call unless it does
    // more itself.
    if (s_pRunner)
        return s_pRunner(*this);
    // Without the helper no grid table can be made; the caller sees the same answer as for Cancel,
    // and the map is unchanged.
    if (!m_pTableHelper)
        return IDCANCEL;
    m_pWindow = std::make_unique<Window>(m_pParent);
    OnInitDialog();
    QDialog& dialog = m_pWindow->dialog;
    const auto button = [&dialog](const char* id) { return dialog.findChild<QPushButton*>(QString::fromLatin1(id)); };
    // The button ids are not the method codes: 6 sets "2" (合并), 4 sets "0" (覆盖) and 5 sets "1"
    // (忽略).
    QObject::connect(button("6"), &QPushButton::clicked, [this] { SetAllMethods("2"); });
    QObject::connect(button("4"), &QPushButton::clicked, [this] { SetAllMethods("0"); });
    QObject::connect(button("5"), &QPushButton::clicked, [this] { SetAllMethods("1"); });
    QObject::connect(button("1"), &QPushButton::clicked, [this] { OnOK(); });
    QObject::connect(button("2"), &QPushButton::clicked, &dialog, &QDialog::reject);
    const int result = dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    // The table came from the caller's helper, so grid and window are given up here, before
    // control returns to the caller.
    m_pWindow->methods.Release();
    m_pWindow.reset();
    return result;
}

void CDlgTableLoadMethod::OnInitDialog()
{
    // Without a key list the dialog still opens, with the headings alone.
    const int rows = m_pVecTableKeys ? static_cast<int>(m_pVecTableKeys->size()) : 0;
    LoadMethod::MethodGrid& methods = m_pWindow->methods;
    methods.CreateGrid();
    methods.table = m_pTableHelper->CreateTable(rows, 2, 1, 1);
    CTable& table = *methods.table;
    (void)table.SetCellValue(0, 1, "报表");
    (void)table.SetCellValue(0, kLoadMethodCol, "装入方式");
    methods.PrepareTable();
    // The key column must stay read-only because OnOK takes the map's keys from these cells and
    // not from the key list.
    for (int r = 1; r <= rows; ++r)
        table.GetCell(r, 1).SetAttribute(CCell::ATTR_READONLY, true);
    if (rows > 0) {
        using P = ZelkorTable::CommandCellsProperty;
        LoadMethod::ApplyProps(table, 1, 1, rows,
                               {{P::PROP_dataType, "text"}, {P::PROP_length, "100"}, {P::PROP_halign, "left"}});
        LoadMethod::ApplyProps(table, kLoadMethodCol, kLoadMethodCol, rows,
                               {{P::PROP_length, "2"}, {P::PROP_dictItem, "1"}, {P::PROP_isStore, "true"},
                                {P::PROP_inputControl, "2"}});
        // The cells name the dictionary by its id, so the helper's factory has to know "101" from
        // the caller; CDlgLoadSameUnitCode adds it when it fills its own grid.
        for (int r = 1; r <= rows; ++r)
            table.GetCell(r, kLoadMethodCol).SetDictName("101");
    }
    for (int r = 1; r <= rows; ++r) {
        // Grid rows count from 1 and the list from 0, so row 1 shows key 0. The list cannot be
        // null here, since rows would then be 0.
        const std::string& key = (*m_pVecTableKeys)[static_cast<std::size_t>(r - 1)];
        // A key the map does not hold shows 0; it enters the map with OK.
        int method = 0;
        if (m_pMapTableLoadMethod)
            if (const auto found = m_pMapTableLoadMethod->find(key); found != m_pMapTableLoadMethod->end())
                method = found->second;
        (void)table.SetCellValue(r, 1, key.c_str());
        (void)table.SetCellValue(r, kLoadMethodCol, std::to_string(method).c_str());
    }
    methods.Show();
    table.SetColWidth(1, 160);
    table.SetColWidth(kLoadMethodCol, 400);
}

// The map is not touched until OnOK, so Cancel also undoes a change made to the whole column.
void CDlgTableLoadMethod::SetAllMethods(const char* method)
{
    if (m_pWindow)
        m_pWindow->methods.SetColumn(kLoadMethodCol, method);
}

void CDlgTableLoadMethod::OnOK()
{
    CTable* table = GetGridTable();
    // Row 0 holds the headings and is passed over. Map entries whose key is not shown keep their
    // method, and if a key is shown twice the lower row decides.
    if (table && m_pMapTableLoadMethod)
        for (int r = 1; r < table->GetInnerRowCount(); ++r)
            (*m_pMapTableLoadMethod)[table->GetCellValue(r, 1)] = LoadMethodOf(table->GetCellValue(r, kLoadMethodCol));
    m_pWindow->dialog.accept();
}
