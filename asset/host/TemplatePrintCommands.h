#pragma once

// The print templates of `printreport` in the host's "打印(&P)" menu, after
// the print window's items: "模板打印预览(&M)..." (40593) and "模板打印..."
// (40594) ask for a template in "选择打印模板" and open it in the print
// window through the template manager: a fixed template (kind 0) for the
// shown record ("sbid='<code>'"), a multi-table card (kind 2) for its
// detail rows ("sbid=<n>", n the number of the code's digits), a float
// template (kind 1) for all records, and any other kind as a table set
// with the host's script engine (a template without a kind by name, as it
// is designed). The host's connection settings, less the
// password, are the templates' parameters. "保存打印模板(&S)" (40595) stores
// what the designer changed and says so ("打印模板已保存。", or "打印模板没有
// 修改。" when nothing was). On the card window, closing asks
// "打印模板已经修改，需要保存吗?" first when a template was changed.

#include <memory>
#include <string>
#include <vector>

#include <QObject>

class CCardWindow;
class CInventoryWindow;
class CTable;
class Properties;
class QWidget;
class TableScriptEngineFactory;

namespace AssetHost {

class CTemplatePrintCommands : public QObject {
public:
    // Adds the items to the window's "打印(&P)" menu; owned by the window.
    explicit CTemplatePrintCommands(CCardWindow& card);
    explicit CTemplatePrintCommands(CInventoryWindow& inventory);
    ~CTemplatePrintCommands() override;

    void OnTemplatePreview();
    void OnTemplatePrint();
    void OnSaveTemplates();
    // The close question: Yes stores the changed templates, No leaves
    // `printreport` as it was.
    void AskToSaveTemplates();

    // The condition of a fixed template for a record code.
    static std::string FixCondition(const std::string& code);
    // The condition of a multi-table card: the code's digits as a number.
    static std::string MultiCondition(const std::string& code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CTemplatePrintCommands(QWidget& window, CTable* (*table)(QWidget&), bool askOnClose);
    void AddItems();
    void Run(bool preview);
    // The code of the record the window shows; empty when none.
    std::string ShownCode() const;

    QWidget& m_window;
    CTable* (*m_table)(QWidget&);
    std::unique_ptr<Properties> m_pParams;
    std::unique_ptr<TableScriptEngineFactory> m_pScripts;
};

// The names of `printreport` in the byte order of their GBK form; empty
// after the database's message.
std::vector<std::string> PrintTemplateNames();
// "选择打印模板": the chosen name, or empty when cancelled.
std::string ChoosePrintTemplate(QWidget* parent, const std::vector<std::string>& names);

void InstallTemplatePrintCommands(CCardWindow& card);
void InstallTemplatePrintCommands(CInventoryWindow& inventory);

}  // namespace AssetHost
