/*
 * Shows the units whose main code occurs in more than one database and lets the user choose how
 * each is loaded. DoModal builds a fresh window, OnInitDialog fills the grid from the caller's
 * nested map, and the buttons then work on the grid's cells and on m_rowTempCodes. Nothing goes
 * back to the caller's list until OnOK, which walks the map in the same order as the filling did.
 * That shared order is the sole link between a grid row and its entry, so the list must not gain
 * or lose entries while the dialog is shown.
 */
#include "client/units/dbmaint/DlgLoadSameUnitCode.h"

#include <cstdlib>

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/units/dbmaint/TableHelper.h"
#include "client/units/TempUnitCodes.h"
#include "client/units/dbmaint/DlgTableLoadMethod.h"
#include "client/units/dbmaint/MethodGrid.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/CommandCellsProperty.h"
#include "table/DictionFactoryImpl.h"
#include "table/DictionImpl.h"
#include "table/Table.h"

namespace {

constexpr int kMethodCol = 4;

// The codes are what a cell stores and what the load method is later read from; the texts belong
// to them as the dictionary's items.
ZelkorTable::DictionImpl* MakeMethodDiction(const char* id, const char* name,
                                            std::initializer_list<std::pair<const char*, const char*>> items)
{
    auto* diction = new ZelkorTable::DictionImpl(id, name);
    for (const auto& [code, text] : items)
        diction->AddDictItem(code, text);
    return diction;
}

}  // namespace

// The members are destroyed in reverse order: the grid goes before the helper that made its table,
// and both before the dialog.
struct CDlgLoadSameUnitCode::Window {
    QDialog dialog;
    QLabel* count;
    CTableHelper helper;
    LoadMethod::MethodGrid methods;

    explicit Window(QWidget* parent) : dialog(parent)
    {
        dialog.setObjectName(QStringLiteral("543"));
        dialog.setWindowTitle(QStringLiteral("重码单位列表"));
        dialog.setWindowFlags(dialog.windowFlags() | Qt::WindowMaximizeButtonHint);
        count = new QLabel(QStringLiteral("重码单位个数"), &dialog);
        count->setObjectName(QStringLiteral("1551"));
        methods.MakePlace(dialog);
        auto* top = new QHBoxLayout;
        top->addWidget(count, 1);
        top->addWidget(LoadMethod::NewButton(dialog, "3", "生成临时代码"));
        top->addWidget(LoadMethod::NewButton(dialog, "4", "报表装入方式"));
        auto* bottom = new QHBoxLayout;
        // DoModal looks the buttons up by these ids, so an id changed here must be changed there
        // too; otherwise findChild gives null and the button is left without its action.
        for (const auto& [id, text] : {std::pair{"9", "全改用临时代码"}, {"5", "全不装入"}, {"6", "全装入"}})
            bottom->addWidget(LoadMethod::NewButton(dialog, id, text));
        bottom->addStretch(1);
        bottom->addWidget(LoadMethod::NewButton(dialog, "1", "继续"));
        bottom->addWidget(LoadMethod::NewButton(dialog, "2", "取消"));
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(top);
        layout->addWidget(methods.place, 1);
        layout->addLayout(bottom);
        dialog.resize(720, 420);
    }
};

CDlgLoadSameUnitCode::CDlgLoadSameUnitCode(QWidget* parent) : m_pParent(parent) {}

CDlgLoadSameUnitCode::~CDlgLoadSameUnitCode() = default;

QWidget* CDlgLoadSameUnitCode::GetWindow() const
{
    return m_pWindow ? &m_pWindow->dialog : nullptr;
}

CTable* CDlgLoadSameUnitCode::GetGridTable() const
{
    return m_pWindow ? m_pWindow->methods.table.get() : nullptr;
}

// Row 0 is the heading and has no code, so it gives "" like a row beyond the end.
std::string CDlgLoadSameUnitCode::GetRowTempCode(int row) const
{
    return row > 0 && row < static_cast<int>(m_rowTempCodes.size()) ? m_rowTempCodes[static_cast<std::size_t>(row)]
                                                                     : std::string();
}

// The length is counted in bytes. With m_nKeyLength 0 a main code "123456789" asks for a temporary
// code of 9; with m_nKeyLength 10 the same unit asks for 10.
int CDlgLoadSameUnitCode::KeyLengthOf(const std::string& mainCode) const
{
    return m_nKeyLength > 0 ? m_nKeyLength : static_cast<int>(mainCode.size());
}

int CDlgLoadSameUnitCode::DoModal()
{
    // The grid and its table are made anew at each display.
    m_pWindow = std::make_unique<Window>(m_pParent);
    OnInitDialog();
    QDialog& dialog = m_pWindow->dialog;
    const auto button = [&dialog](const char* id) { return dialog.findChild<QPushButton*>(QString::fromLatin1(id)); };
    QObject::connect(button("9"), &QPushButton::clicked, [this] { SetAllMethods("2"); });
    QObject::connect(button("5"), &QPushButton::clicked, [this] { SetAllMethods("0"); });
    QObject::connect(button("6"), &QPushButton::clicked, [this] { SetAllMethods("1"); });
    QObject::connect(button("3"), &QPushButton::clicked, [this] { (void)GenerateTempCodes(); });
    QObject::connect(button("4"), &QPushButton::clicked, [this] { OnTableLoadMethod(); });
    QObject::connect(button("1"), &QPushButton::clicked, [this] { OnOK(); });
    QObject::connect(button("2"), &QPushButton::clicked, &dialog, &QDialog::reject);
    const int result = dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    // The grid is released while the dialog and the helper still exist. After the reset GetWindow
    // and GetGridTable give null again.
    m_pWindow->methods.Release();
    m_pWindow.reset();
    return result;
}

void CDlgLoadSameUnitCode::OnInitDialog()
{
    // One row is needed per pair of main code and database: two codes held by two databases each
    // give 4 rows, 1 and 2 for the first code, 3 and 4 for the second.
    int rows = 0;
    if (m_pSameUnits)
        for (const auto& [code, databases] : *m_pSameUnits)
            rows += static_cast<int>(databases.size());
    Window& w = *m_pWindow;
    w.methods.CreateGrid();
    // Row 0 takes the headings and column 0 is left for the temporary codes that GenerateTempCodes
    // writes there, so data cells count from 1 in both directions.
    w.methods.table = w.helper.CreateTable(rows, 4, 1, 1);
    CTable& table = *w.methods.table;
    const char* heads[] = {"相同单位主码", "库名", "单位名", "装入方法"};
    for (int c = 1; c <= 4; ++c)
        (void)table.SetCellValue(0, c, heads[c - 1]);
    w.methods.PrepareTable();
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= 3; ++c)
            table.GetCell(r, c).SetAttribute(CCell::ATTR_READONLY, true);

    // Dictionary "100" serves the method column here. "101" is not used in this grid; it is for
    // CDlgTableLoadMethod, which is handed this same helper and names it in its own cells.
    ZelkorTable::DictionFactoryImpl* factory = w.helper.GetDictionFactory();
    factory->AddDiction(MakeMethodDiction("100", "单位录入方式", {{"0", "不装入"}, {"1", "装入"}}));
    factory->AddDiction(MakeMethodDiction("101", "报表录入方式", {{"0", "覆盖"}, {"1", "忽略"}, {"2", "合并"}}));

    // The ranges below start at row 1, so with no rows they would run backwards from 1 to 0.
    if (rows > 0) {
        using P = ZelkorTable::CommandCellsProperty;
        LoadMethod::ApplyProps(table, 1, 1, rows,
                               {{P::PROP_dataType, "text"}, {P::PROP_length, "10"}, {P::PROP_halign, "left"}});
        LoadMethod::ApplyProps(table, 2, 4, rows,
                               {{P::PROP_dataType, "text"}, {P::PROP_length, "200"}, {P::PROP_halign, "left"}});
        LoadMethod::ApplyProps(table, kMethodCol, kMethodCol, rows,
                               {{P::PROP_checkLength, "false"}, {P::PROP_length, "2"}, {P::PROP_dictItem, "1"},
                                {P::PROP_isStore, "true"}, {P::PROP_inputControl, "2"}});
        for (int r = 1; r <= rows; ++r)
            table.GetCell(r, kMethodCol).SetDictName("100");
    }

    // One element more than the rows lets a grid row number serve as the index: 3 rows give 4
    // elements, of which 1 to 3 are used. Codes shown in an earlier display are dropped here,
    // while m_setTempCodes is kept.
    m_rowTempCodes.assign(static_cast<std::size_t>(rows) + 1, std::string());
    int row = 1;
    if (m_pSameUnits) {
        for (const auto& [code, databases] : *m_pSameUnits) {
            for (const auto& [database, entry] : databases) {
                (void)table.SetCellValue(row, 1, code.c_str());
                (void)table.SetCellValue(row, 2, database.c_str());
                (void)table.SetCellValue(row, 3, entry.strUnitName.c_str());
                (void)table.SetCellValue(row, kMethodCol, std::to_string(entry.nLoadMethod).c_str());
                ++row;
            }
        }
    }
    w.methods.Show();
    for (int c = 1; c <= 3; ++c)
        table.SetColWidth(c, c == 1 ? 110 : 160);
    table.SetColWidth(kMethodCol, 500);
    w.count->setText(QString::fromStdString(Format("重码单位户数: %d户", rows)));
}

// This changes the cells alone. Temporary codes are made later, by button "3" or by OnOK.
void CDlgLoadSameUnitCode::SetAllMethods(const char* method)
{
    if (m_pWindow)
        m_pWindow->methods.SetColumn(kMethodCol, method);
}

// Gives a temporary code to the rows set to method 2 that have none yet. A second call therefore
// changes nothing for rows already served, and a row switched away from 2 and back gets its former
// code again.
bool CDlgLoadSameUnitCode::GenerateTempCodes()
{
    CTable* table = GetGridTable();
    // A missing grid means there is nothing to do, which counts as success.
    if (!table)
        return true;
    for (int r = 1; r < table->GetInnerRowCount(); ++r) {
        std::string& code = m_rowTempCodes[static_cast<std::size_t>(r)];
        // Text that does not start with a number reads as 0 and is passed over like any other
        // method than 2.
        if (std::atoi(table->GetCellValue(r, kMethodCol).c_str()) != 2 || !code.empty())
            continue;
        code = NewTempUnitCode(m_setTempCodes, KeyLengthOf(table->GetCellValue(r, 1)));
        if (code.empty()) {
            (void)MessageBox("临时代码已用完，不能再生成!", {}, MB_OK | MB_ICONEXCLAMATION);
            // Rows served before this one keep their codes. OnOK takes the false as a reason to
            // stay open, so the user can choose another method.
            return false;
        }
        (void)table->SetCellValue(r, 0, code.c_str());
    }
    m_pWindow->methods.Repaint();
    return true;
}

void CDlgLoadSameUnitCode::OnTableLoadMethod()
{
    // The result can be ignored because that dialog writes into the map itself, and does so on OK
    // alone. The choices stay in m_mapTableLoadMethod even if this dialog is cancelled afterwards.
    CDlgTableLoadMethod dialog(GetWindow());
    dialog.m_pMapTableLoadMethod = &m_mapTableLoadMethod;
    dialog.m_pVecTableKeys = &m_vecTableKeys;
    dialog.m_pTableHelper = &m_pWindow->helper;
    (void)dialog.DoModal();
}

void CDlgLoadSameUnitCode::OnOK()
{
    // A row set to method 2 without a code gets one, so that no unit is
    // taken in under a key shorter than the key length.
    if (!GenerateTempCodes())
        return;
    CTable* table = GetGridTable();
    // The counter advances once per entry in the same nested loops as in OnInitDialog; changing
    // one of them alone would give units the methods of their neighbours.
    int row = 1;
    if (m_pSameUnits && table) {
        for (auto& [code, databases] : *m_pSameUnits) {
            for (auto& [database, entry] : databases) {
                // The new key is set for method 2 alone, so readers of strNewCode must look at
                // nLoadMethod first. GenerateTempCodes has succeeded by now, so each row with
                // method 2 has its code.
                entry.nLoadMethod = std::atoi(table->GetCellValue(row, kMethodCol).c_str());
                if (entry.nLoadMethod == 2)
                    entry.strNewCode = TempUnitKey(m_rowTempCodes[static_cast<std::size_t>(row)], code);
                ++row;
            }
        }
    }
    // Accepting comes last, since it ends the loop in DoModal, which then drops the window and the
    // grid read above.
    m_pWindow->dialog.accept();
}
