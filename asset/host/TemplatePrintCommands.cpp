/*
 * Adds template preview, print and save to the print menu of the card or inventory window. Run
 * carries the main path: choose a template by name, copy the connection settings as parameters,
 * ask the print manager for the template's kind, and print it either with a condition for the
 * record on screen or as a table set with a script factory. Changed templates stay in the print
 * manager's single instance until they are saved, by the menu item or by the question asked when
 * the card closes.
 */
#include "asset/host/TemplatePrintCommands.h"

#include <algorithm>

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <mysql++/mysql++.h>

#include "asset/common/TableScriptEngineFactory.h"
#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/host/CardWindow.h"
#include "asset/host/HostMenuBar.h"
#include "asset/host/InventoryWindow.h"
#include "asset/print/PrintTableManager.h"
#include "platform/ui/MessageSink.h"
#include "table/GbkKeyLess.h"
#include "table/Properties.h"
#include "table/Table.h"

namespace AssetHost {

namespace {

CTable* CardTable(QWidget& window)
{
    // The cast is unchecked. It holds because the public constructors pair each window type with
    // its own table function, and a new window type needs a matching pair.
    return static_cast<CCardWindow&>(window).GetTable();
}

CTable* InventoryTable(QWidget& window)
{
    return static_cast<CInventoryWindow&>(window).GetTable();
}

}  // namespace

CTemplatePrintCommands::CTemplatePrintCommands(CCardWindow& card) : CTemplatePrintCommands(card, &CardTable, true)
{
}

CTemplatePrintCommands::CTemplatePrintCommands(CInventoryWindow& inventory)
    : CTemplatePrintCommands(inventory, &InventoryTable, false)
{
}

// The window is the QObject parent, so it deletes this object and needn't be told about it. The
// table is fetched through the function on each use rather than stored.
CTemplatePrintCommands::CTemplatePrintCommands(QWidget& window, CTable* (*table)(QWidget&), bool askOnClose)
    : QObject(&window), m_window(window), m_table(table), m_pParams(std::make_unique<Properties>())
{
    AddItems();
    // As an event filter this object sees the close event before the window handles it. The
    // inventory window passes false and so never asks.
    if (askOnClose)
        window.installEventFilter(this);
}

CTemplatePrintCommands::~CTemplatePrintCommands() = default;

void CTemplatePrintCommands::AddItems()
{
    QMenu* menu = WindowMenu(&m_window, "打印(&P)");
    // Without the menu no items are added, but the constructor still installs the close filter.
    if (!menu)
        return;
    menu->addSeparator();
    const struct {
        const char* name;
        const char* text;
        void (CTemplatePrintCommands::*handler)();
    } commands[] = {{"40593", "模板打印预览(&M)...", &CTemplatePrintCommands::OnTemplatePreview},
                    {"40594", "模板打印...", &CTemplatePrintCommands::OnTemplatePrint},
                    {"40595", "保存打印模板(&S)", &CTemplatePrintCommands::OnSaveTemplates}};
    for (const auto& c : commands) {
        QAction* action = menu->addAction(QString::fromUtf8(c.text));
        action->setObjectName(QString::fromUtf8(c.name));
        // The handler is copied into the lambda, because the table and its loop reference are gone
        // when the action is triggered.
        connect(action, &QAction::triggered, this, [this, handler = c.handler] {
            AssetHost::RunCommand([this, handler] { (this->*handler)(); });
        });
    }
}

std::string CTemplatePrintCommands::FixCondition(const std::string& code)
{
    // The code goes whole into the text literal, unlike in MultiCondition, which keeps only its
    // digits.
    return "sbid=" + Tessilon::SqlTextLiteral(MysqlppConnectionManager::GetInstance()->TryGetConnection(), code);
}

std::string CTemplatePrintCommands::MultiCondition(const std::string& code)
{
    // Reduces the code to a bare number: "A-0042" gives "0042", then "42", and the condition
    // "sbid=42".
    std::string digits;
    for (char c : code) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    // Leading zeros dropped; more digits than a number holds find nothing.
    const auto first = digits.find_first_not_of('0');
    // A code that is empty, has no digits or consists of zeros becomes 0, so the condition stays
    // valid SQL.
    digits = first == std::string::npos ? "0" : digits.substr(first);
    // Eighteen digits still fit a signed 64-bit number, whose largest value has nineteen; longer
    // codes are replaced by eighteen nines.
    if (digits.size() > 18)
        digits = "999999999999999999";
    return "sbid=" + digits;
}

std::string CTemplatePrintCommands::ShownCode() const
{
    CTable* table = m_table(m_window);
    int row = 0;
    int col = 0;
    // Without a table or a field SBID the code is empty, which FixCondition and MultiCondition
    // still turn into a condition.
    if (!table || !table->GetCellByFieldName("SBID", row, col))
        return {};
    // The inventory's first record stands right below its template row.
    if (table->IsFloatTemplRow(row) && table->IsFloatRow(row + 1))
        ++row;
    // If no record follows the template row, this reads the template row itself.
    return table->GetCellValue(row, col);
}

// Both menu items come here and differ only in the manager call at the end of each branch.
void CTemplatePrintCommands::Run(bool preview)
{
    const std::vector<std::string> names = PrintTemplateNames();
    const std::string name = ChoosePrintTemplate(&m_window, names);
    // Empty means the choice was cancelled. A failed or empty name list still opens the dialog,
    // which can then only be cancelled.
    if (name.empty())
        return;
    // The connection settings are the templates' parameters; the password
    // is no value a template prints or sends.
    *m_pParams = Properties();
    // The parameters are emptied first, so nothing that an earlier run left in them carries over.
    MysqlppConnectionManager::GetInstance()->CopySettings(*m_pParams);
    m_pParams->RemoveKey("password");
    Pelandro::CPrintTableManager* manager = Pelandro::CPrintTableManager::GetInstance();
    const int kind = manager->GetTableType(name);
    // A template gone since the list was read (or of no kind) goes by name
    // too, which reports what cannot be loaded.
    if (kind <= 2) {
        // Kind 0 compares the code as text, kind 2 as a number, and the rest up to 2 get an empty
        // condition. With "007" shown, kind 2 prints for "sbid=7".
        const std::string code = ShownCode();
        const std::string condition = kind == 0 ? FixCondition(code) : kind == 2 ? MultiCondition(code) : "";
        if (preview)
            manager->PrintPreview(name, condition, m_pParams.get(), nullptr);
        else
            manager->Print(name, condition, m_pParams.get(), nullptr);
        return;
    }
    // Held in a member so that it outlives this call; the next table set replaces it.
    m_pScripts = std::make_unique<TableScriptEngineFactory>();
    if (preview)
        manager->PrintPreviewTableSet(name.c_str(), m_pParams.get(), m_pScripts.get(), true);
    else
        manager->PrintTableSet(name.c_str(), m_pParams.get(), m_pScripts.get(), true);
}

void CTemplatePrintCommands::OnTemplatePreview()
{
    Run(true);
}

void CTemplatePrintCommands::OnTemplatePrint()
{
    Run(false);
}

void CTemplatePrintCommands::OnSaveTemplates()
{
    // The command says what it did: a template that fails to save has shown
    // its own error and stays marked as changed.
    Pelandro::CPrintTableManager* manager = Pelandro::CPrintTableManager::GetInstance();
    // Tested before and after saving: first to tell that there is nothing to save, then to report
    // success only when no template is still marked as changed.
    if (!manager->HasModifiedTables()) {
        MessageBox("打印模板没有修改。", {}, MB_OK | MB_ICONINFORMATION);
        return;
    }
    manager->SaveModifiedTables();
    if (!manager->HasModifiedTables())
        MessageBox("打印模板已保存。", {}, MB_OK | MB_ICONINFORMATION);
}

void CTemplatePrintCommands::AskToSaveTemplates()
{
    // Asks for the instance only if one exists, so closing a window doesn't create a print manager
    // just to learn that nothing changed.
    Pelandro::CPrintTableManager* manager = Pelandro::CPrintTableManager::GetInstanceIfMade();
    if (!manager || !manager->HasModifiedTables())
        return;
    // An answer other than Yes saves nothing, and the window goes on closing either way.
    if (MessageBox("打印模板已经修改，需要保存吗?", {}, MB_YESNO | MB_ICONQUESTION) == IDYES)
        manager->SaveModifiedTables();
}

bool CTemplatePrintCommands::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window && event->type() == QEvent::Close)
        AskToSaveTemplates();
    // The base class returns false, so the close event still reaches the window. The question thus
    // comes before the window itself decides whether to close.
    return QObject::eventFilter(watched, event);
}

std::vector<std::string> PrintTemplateNames()
{
    std::vector<std::string> names;
    try {
        mysqlpp::Connection* connection = MysqlppConnectionManager::GetInstance()->GetConnection();
        const mysqlpp::StoreQueryResult rows = Tessilon::SqlStore(connection, "select name from printreport");
        for (const mysqlpp::Row& row : rows)
            names.push_back(Tessilon::SqlFieldText(row[0]));
    } catch (const mysqlpp::Exception& e) {
        MessageBox(e.what(), {}, MB_OK | MB_ICONSTOP);
        // Names read before the error are dropped, so a caller gets the full list or none.
        return {};
    }
    // Sorted here with the GBK comparison, as the statement asks for no order.
    std::sort(names.begin(), names.end(), GbkKeyLess());
    return names;
}

// Returns the chosen name, or an empty string when the dialog is cancelled.
std::string ChoosePrintTemplate(QWidget* parent, const std::vector<std::string>& names)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("选择打印模板"));
    dialog.setWindowTitle(QStringLiteral("选择打印模板"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("1088"));
    for (const std::string& name : names)
        list->addItem(QString::fromStdString(name));
    layout->addWidget(list);
    auto* buttons = new QHBoxLayout();
    auto* ok = new QPushButton(QStringLiteral("确定"), &dialog);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), &dialog);
    cancel->setObjectName(QStringLiteral("2"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // A double click goes through the OK button, so it passes the same check as a press on it.
    QObject::connect(list, &QListWidget::itemDoubleClicked, ok, &QPushButton::click);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog, list] {
        // A list can have a current item that isn't selected, so both are tested; otherwise a
        // merely focused entry would count as chosen.
        if (!list->currentItem() || !list->currentItem()->isSelected()) {
            MessageBox("请您选择一个打印模板", {}, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        dialog.accept();
    });
    dialog.resize(320, 360);
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return {};
    // The text is copied out while the dialog, which owns the list, still exists.
    return list->currentItem()->text().toStdString();
}

void InstallTemplatePrintCommands(CCardWindow& card)
{
    new CTemplatePrintCommands(card);  // owned by the card
}

void InstallTemplatePrintCommands(CInventoryWindow& inventory)
{
    new CTemplatePrintCommands(inventory);  // owned by the window
}

}  // namespace AssetHost
