// The code correspondence of the demo: the table weisheng_gb with two rows
// and its form "国别_卫生部", a heading row over the float row that edits
// the records (gbdm looked up in the country dictionary "10").

#include "asset/host/demo/DemoParts.h"

#include <memory>
#include <sstream>
#include <vector>

#include <mysql++/mysql++.h>

#include "platform/text/Base64.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/xml/TaskScript.h"
#include "table/xml/XMLZelkorBook.h"

namespace AssetDemo {

namespace {

// The unique gbdm allows one row for each national code, and "insert ignore" below relies on it.
const char kCorrespondenceTable[] =
    "create table if not exists weisheng_gb (ID int auto_increment primary key, "
    "gbdm varchar(20) character set gbk unique, gbmc varchar(50) character set gbk, "
    "wsdm varchar(20) character set gbk, wsmc varchar(50) character set gbk)";

// The fixed IDs and the unique gbdm make a repeated run harmless to changed rows: a row that
// collides on either is skipped. A row deleted by a user is added again.
const char kCorrespondenceRows[] =
    "insert ignore into weisheng_gb (ID, gbdm, gbmc, wsdm, wsmc) values "
    "(1, '156', '中国', '01', '国产'), (2, '392', '日本', '02', '进口')";

struct CorrespondenceColumn {
    const char* heading;
    const char* field;
};

const CorrespondenceColumn kCorrespondenceColumns[] = {
    {"国标代码", "gbdm"}, {"国别", "gbmc"}, {"卫生部代码", "wsdm"}, {"卫生部分类", "wsmc"}};

// Table units are 1/360 inch.
constexpr int kCorrespondenceColumnWidth = 360 * 3 / 2;
constexpr int kCorrespondenceRowHeight = 360 / 3;

// Builds the form in memory and hands it to the caller, without touching the database. Row 0 holds
// the headings, which are not stored, and row 1 the bound cells.
std::unique_ptr<CTable> MakeCorrespondenceForm()
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "国别_卫生部");
    const int columns = static_cast<int>(std::size(kCorrespondenceColumns));
    table->OnNewTable(2, columns, 0, 0);
    for (int col = 0; col < columns; ++col) {
        table->SetColWidth(col, kCorrespondenceColumnWidth);
        table->GetCell(0, col).SetText(kCorrespondenceColumns[col].heading);
        table->GetCell(0, col).SetAttribute(CCell::ATTR_STORE, false);
        CCell& cell = table->GetCell(1, col);
        cell.SetName(kCorrespondenceColumns[col].field);
        cell.SetAttribute(CCell::ATTR_STORE, true);
        // Codes are texts: "01" keeps its zero and "156" shows no decimals.
        Properties text;
        text.SetString("a", "text");
        cell.SetStyle(table->GetStyleManager()->NewStyle(cell.GetStyle(), text, nullptr));
    }
    for (int row = 0; row < 2; ++row)
        table->SetRowHeight(row, kCorrespondenceRowHeight);
    table->SetFloatTemplateRow(1, true);
    // Column 0 is gbdm because it comes first in kCorrespondenceColumns; if the order there
    // changes, this number has to follow.
    table->GetCell(1, 0).SetDictName("10");
    return table;
}

}  // namespace

void CreateCorrespondence(mysqlpp::Connection* connection)
{
    // The table comes first, as the rows cannot go in without it.
    for (const char* sql : {kCorrespondenceTable, kCorrespondenceRows}) {
        mysqlpp::Query query = connection->query(sql);
        query.exec();
    }
}

// Does the steps of BookText and StoreDemoForm itself, with an empty script object where the other
// forms mostly pass null. The form is written out before the query is made, so a failure leaves
// the stored form alone.
bool StoreCorrespondenceForm(mysqlpp::Connection* connection, std::string& error)
{
    std::unique_ptr<CTable> form = MakeCorrespondenceForm();
    CTaskScript script;
    Properties bookSettings;
    nsXMLZelkorBook::XMLZelkorBook writer;
    // These are plain pointers, so form keeps the ownership and has to live until WriteXML has
    // run.
    const std::vector<CTable*> tables = {form.get()};
    writer.Init(tables, &bookSettings, nullptr, &script);
    std::ostringstream out;
    if (!writer.WriteXML(&out)) {
        error = "the correspondence form cannot be written";
        return false;
    }
    mysqlpp::Query query = connection->query("replace into Table_TEMPLATE (Name, Templ) values (%0q, %1q)");
    query.parse();
    // The name is spelled out here and in MakeCorrespondenceForm; a renaming must change both, or
    // the row and the form inside it carry different names.
    query.execute(std::string("国别_卫生部"), Base64::Encode(out.str()));
    return true;
}

}  // namespace AssetDemo
