/*
 * Builds a two-column input form, a caption beside one field cell per row, and stores it as Base64
 * book text in Table_TEMPLATE; a separate step writes the form's scripts to an XML file in the
 * program folder. The two halves meet only by names: the form's InputScript setting holds the same
 * kInputScriptFile that the writer appends to its folder, and the script keys join the table id T1
 * to cell names from the field list. Renaming a field therefore means changing its scripts too.
 * The form is replaced on each call, while a script file already there is kept.
 */
#include "asset/host/demo/DemoParts.h"

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <mysql++/mysql++.h>

#include "asset/common/InputScript.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Base64.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/TaskScript.h"
#include "table/xml/XMLZelkorBook.h"

namespace AssetDemo {

namespace {

// One row of the form; `numeric` picks the whole style: true gives the kind "numeric" with two
// decimals and the key "f", false gives "text" with none.
struct InputField {
    const char* caption;
    const char* field;  // the MySQL table's name, "_", the column's
    bool numeric;
};

// 净值 is computed, never written to the database: its name "jz" names no
// table. It is a data cell all the same, so that the scripts reach it.
const InputField kInputFields[] = {
    {"设备编号", "equip_main_sbid", false}, {"设备名称", "equip_main_sbmc", false},
    {"设备类别", "equip_main_sblb", false}, {"使用单位", "equip_main_dwid", false},
    {"原值", "equip_main_yz", true},        {"累计折旧", "equip_main_ljzj", true},
    {"净值", "jz", true},                   {"购置日期", "equip_main_gzrq", false},
    {"使用状况", "equip_main_syzk", false},
};
// Counted from 0, the row of 使用单位 in kInputFields; it must move with that entry, or another cell
// gets the unit input.
constexpr int kUnitRow = 3;

std::unique_ptr<CTable> MakeInputTable()
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", kInputForm);
    const int rows = static_cast<int>(std::size(kInputFields));
    table->OnNewTable(rows, 2, 0, 0);
    // In units of 1/360 inch the captions get 450 (1.25 inch) and the values 1080 (3 inches).
    table->SetColWidth(0, 360 * 5 / 4);
    table->SetColWidth(1, 360 * 3);
    for (int row = 0; row < rows; ++row) {
        const InputField& field = kInputFields[row];
        table->SetRowHeight(row, 360 / 3);
        table->GetCell(row, 0).SetText(field.caption);
        table->GetCell(row, 0).SetAttribute(CCell::ATTR_STORE, false);
        CCell& cell = table->GetCell(row, 1);
        cell.SetName(field.field);
        cell.SetAttribute(CCell::ATTR_STORE, true);
        // A text cell keeps what a script writes into it as text.
        Properties keys;
        keys.SetString("a", field.numeric ? "numeric" : "text");
        keys.SetInt("d", field.numeric ? 2 : 0);
        if (field.numeric)
            keys.SetString("f", "true");
        cell.SetStyle(table->GetStyleManager()->NewStyle(cell.GetStyle(), keys, nullptr));
    }
    // The using unit is typed as its unit's name (input type 7).
    Properties unitInput;
    unitInput.SetInt("l", 7);
    CCell& unit = table->GetCell(kUnitRow, 1);
    // Starts from the style the loop gave the cell, so this step has to come after the loop.
    unit.SetStyle(table->GetStyleManager()->NewStyle(unit.GetStyle(), unitInput, nullptr));
    Properties settings;
    settings.SetString("InputScript", kInputScriptFile);
    table->SetProperties(settings);
    return table;
}

// Script keys are "T1." plus a cell name. In the date script getMonth counts from 0, hence the +
// 1, and one-digit parts are padded: 5 March 2024 gives '2024-03-05'.
CInputScript MakeInputScripts()
{
    CInputScript set;
    set.setName(kInputForm);
    // The engine lower-cases every name outside quotes: Date and its
    // methods are named in quotes.
    set.setDefaultValueScript("T1.equip_main_gzrq",
                              "var d = new (this['Date'])(); var m = d['getMonth']() + 1, day = d['getDate']();"
                              " equip_main_gzrq = d['getFullYear']() + '-' + (m < 10 ? '0' : '') + m + '-' +"
                              " (day < 10 ? '0' : '') + day;");
    set.setDefaultValueScript("T1.equip_main_syzk", "equip_main_syzk = '1';");
    // Either operand changes the result, so both cells carry the script: 1000 less 250 puts 750
    // into jz.
    for (const char* key : {"T1.equip_main_yz", "T1.equip_main_ljzj"})
        set.setEditValueScript(key, "jz = equip_main_yz - equip_main_ljzj;");
    set.setAuditScript("T1.equip_main_ljzj", "ge(equip_main_yz, equip_main_ljzj, '原值不能小于累计折旧');");
    return set;
}

}  // namespace

bool StoreInputForm(mysqlpp::Connection* connection, std::string& error)
{
    std::unique_ptr<CTable> form = MakeInputTable();
    // Stays empty, because this form's scripts live in the file named by its InputScript setting.
    CTaskScript script;
    Properties bookSettings;
    nsXMLZelkorBook::XMLZelkorBook writer;
    const std::vector<CTable*> tables = {form.get()};
    writer.Init(tables, &bookSettings, nullptr, &script);
    std::ostringstream out;
    if (!writer.WriteXML(&out)) {
        error = "the input form cannot be written";
        return false;
    }
    mysqlpp::Query query = connection->query("replace into Table_TEMPLATE (Name, Templ) values (%0q, %1q)");
    query.parse();
    query.execute(std::string(kInputForm), Base64::Encode(out.str()));
    return true;
}

bool WriteInputScripts(const std::string& folder, std::string& error)
{
    const std::string path = folder + "/" + kInputScriptFile;
    // An existing file wins, even if MakeInputScripts would now produce something else; delete it
    // to have it written again.
    if (std::filesystem::exists(path))
        return true;
    // The error_code overload does not throw on a file system error; success is judged by the save
    // below.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    CInputScript set = MakeInputScripts();
    std::ostringstream out;
    // The XML is built in memory first, so a failure here leaves no file behind.
    if (!set.saveXml(out)) {
        error = "the input scripts cannot be written";
        return false;
    }
    return AtomicFile::SaveBytes(path, out.str(), &error);
}

}  // namespace AssetDemo
