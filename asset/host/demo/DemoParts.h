#pragma once

// The steps of the demo maker, each in a file of its own: the files of the
// program folder, the tables and rows of the database, the card form.

#include <string>

class CTable;
class CTaskScript;

namespace mysqlpp {
class Connection;
}

namespace AssetDemo {

// A form cell's kind ("text", "numeric"), input type (0 for none) and
// decimals; a cell bound to a field as a stored cell; a form as the
// encoded book text Table_TEMPLATE holds ("" after the reason).
void StyleDemoCell(CTable& table, int row, int col, const char* kind, int input, int decimals = 0);
void BindDemoCell(CTable& table, int row, int col, const char* field);
std::string BookText(CTable* table, std::string& error, CTaskScript* script = nullptr);
// Stores the form in Table_TEMPLATE under its table name, anew.
bool StoreDemoForm(mysqlpp::Connection* connection, CTable* form, CTaskScript* script, std::string& error);

// A random text of letters and digits (no look-alikes) from /dev/urandom;
// empty when it cannot be read.
std::string RandomText(std::size_t length);
// Reads the first line of a file; empty when there is none.
std::string ReadFirstLine(const std::string& path);
// Writes one line to a file readable by its owner only, through a
// temporary file; false when it cannot be written.
bool WritePrivateLine(const std::string& path, const std::string& line);

// config/equip.properties and catalog.xml, written when missing.
bool WriteCategoryFiles(const std::string& folder, std::string& error);

// The tables of the asset line, made when missing.
void CreateTables(mysqlpp::Connection* connection);
// Units, dictionary registry rows, equipment records: the rows that are
// missing. The dictionary codes through the dictionaries themselves.
void FillRows(mysqlpp::Connection* connection);
// The card form "设备卡片", stored anew.
bool StoreCardForm(mysqlpp::Connection* connection, std::string& error);
// The input form "设备录入", stored anew; its script set, written when
// missing.
bool StoreInputForm(mysqlpp::Connection* connection, std::string& error);
bool WriteInputScripts(const std::string& folder, std::string& error);
// This year's annual report of the top unit in the report folder, written
// when missing.
bool WriteAnnualReport(const std::string& folder, std::string& error);
// The offered units of `unit_sel` and the inventory records of `equip_pd`,
// the rows that are missing; the float form "设备盘点" over them, stored
// anew.
void CreateInventoryTables(mysqlpp::Connection* connection);
bool StoreInventoryForm(mysqlpp::Connection* connection, std::string& error);

// weisheng_gb with its two rows, made when missing, and its form
// "国别_卫生部", stored anew.
void CreateCorrespondence(mysqlpp::Connection* connection);
bool StoreCorrespondenceForm(mysqlpp::Connection* connection, std::string& error);

// jm_sbmc with its five codes and `producefomula`, made when missing; the
// condition form "设备查询" and the chooser form "设备选择", stored anew;
// the line of jm_sbmc in autolist.properties, written when missing.
void CreateConditionTables(mysqlpp::Connection* connection);
bool StoreConditionForm(mysqlpp::Connection* connection, std::string& error);
bool StoreChooserForm(mysqlpp::Connection* connection, std::string& error);
bool WriteAutoList(const std::string& folder, std::string& error);

// query_setting and query_template with the demo's rows, the rows that are
// missing; the query forms 1 "设备清单" and 2 "已提足折旧设备" in
// QUERY_TEMPLATE, stored when missing.
void CreateQueryTables(mysqlpp::Connection* connection);
bool StoreQueryForms(mysqlpp::Connection* connection, std::string& error);
// The number `id` of every equipment record (the digits of its code) and
// the attachments of `equip_fj`, made when missing; the record forms
// "设备查询主表" and "设备附件查询" that a query's rows open, stored anew.
void CreateReverseQueryTables(mysqlpp::Connection* connection);
bool StoreReverseQueryForms(mysqlpp::Connection* connection, std::string& error);

// The finance module's tables and rows (equip_zj, equip_zjjl, dic_zjfs,
// calc_zj, statement_zj, the columns id and zjfs of equip_main), made and
// filled when missing; its forms "资产折旧", "设置折旧工作量1",
// "折旧选择设备", the record lists "资产对帐", "撤销折旧", "撤销对帐" and the
// condition form "设备信息查询", stored anew.
void CreateFinanceTables(mysqlpp::Connection* connection);
bool StoreFinanceForms(mysqlpp::Connection* connection, std::string& error);

// The scrapping records of `equip_bf` with one of SB0003 this month, made
// when missing; the forms "撤销报废" (a pick list of equip_bf whose save
// statement revokes the ticked scrappings), "设备浏览" (a card over the
// records, one of them for a key) and "设备清单" (a pick list of the
// equipment), stored anew.
void CreateScrapTable(mysqlpp::Connection* connection);
bool StoreDialogForms(mysqlpp::Connection* connection, std::string& error);

// `printreport` with the four print templates and the attachments of
// SB0001 in `equip_fj`, made when missing.
bool StorePrintTemplates(mysqlpp::Connection* connection, std::string& error);

}  // namespace AssetDemo
