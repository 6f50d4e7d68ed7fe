#pragma once

// The demo task of scripts/run: a small monthly task made by our own code,
// so that a fresh settings folder opens a task after the login. It has the
// cover 封面 (FM), the balance sheet 资产负债表 (T01), the income statement
// 利润表 (T02) and the float table 职工明细表 (T03) with the dictionary
// 性别, the code list, the default formula set with the totals, an audit of
// 利润表 and one across the tables, config.properties showing the task's
// name on the background, letting the formulas be edited, showing the
// attachment tab and ordering the staff rows by 月工资 (lowest first) when a
// unit loads, the selective-sum schema demo.sumschema (units by profit and
// loss), the unit conditions 盈利单位 and 亏损单位 and the unit plan 分公司
// of the three branches, the table tree "Table.dir" and the attachment
// "说明.txt" of 110000.
//
// The database "演示数据" holds the units 100009 演示集团 (an aggregate unit)
// and its branches 110000, 120000 and 130000 with figures for the current
// reporting period and the one before; its periods come from the period
// kinds, which the program must link.
//
// Only what is missing is made: a file already in the folder is kept as it
// is, so a user's edits of the demo survive the next run.

#include <string>
#include <utility>
#include <vector>

namespace QuarneDemo {

// Makes the missing files of the demo task "demo" in folder (created when
// missing). False with a reason when a file cannot be written.
bool MakeDemoTaskFolder(const std::string& folder, std::string* error = nullptr);

// The demo database of a demo task folder: the units and the figures of the
// current and the previous period that are missing.
bool MakeDemoDatabase(const std::string& folder, std::string* error = nullptr);

// The query template "查询/模板/财务分析/利润清单.template" of a demo task
// folder when it is missing: the branches' 营业收入, 营业成本 and 利润总额 by
// their 单位名称, a horizontal transcription.
bool MakeDemoProfitListTemplate(const std::string& folder, std::string* error = nullptr);

// The demo's query designs "各单位资产合计" and "高工资职工" under
// "<folder>/查询/模板/", those that are missing.
bool MakeDemoQueryTemplates(const std::string& folder, std::string* error = nullptr);

// The named query conditions "基层单位" and "汇总单位" of the conditions
// pane, in "<folder>/Conditon.dat" when it is missing.
bool MakeDemoConditions(const std::string& folder, std::string* error = nullptr);

// The conversion files of a demo task folder that are missing:
// "ZVDataConvert.properties" with the conversions "上年期末数转入" and
// "导入利润表DBF", their mapping files "demozh.dbf" and "drlr.dbf", and the
// translation dictionary "单位名称" of demozh ("demozh.dic"/"demozh.dat").
bool MakeDemoConversionFiles(const std::string& folder, std::string* error = nullptr);
// A plain dBASE table of character fields, made only when missing.
bool MakeDemoCharTable(const std::string& path, const std::vector<std::pair<const char*, int>>& fields,
                       const std::vector<std::vector<std::string>>& rows, std::string* error = nullptr);
// The audit and workbook files of a demo task folder that are missing: the
// audit "与上年任务核对" in "ZVDataConvert.properties" with its mapping
// "hdzh.dbf", "excelconfig.properties" and the template "上报模板.xlsx".
bool MakeDemoAuditFiles(const std::string& folder, std::string* error = nullptr);
// The upload-format files of a demo task folder that are missing, in its
// folder "JIO": config.properties of the vendor task 演示久其任务, the check
// table jiocheck.tab, TASKINFO.INI, the vendor's empty tables JQ/B01.DBF and
// JQ/B03_F1.DBF, and the mapping jqzh.dbf.
bool MakeDemoJioFiles(const std::string& folder, std::string* error = nullptr);
// "report.properties" and its template "报告.rtf", when missing.
bool MakeDemoReportFiles(const std::string& folder, std::string* error = nullptr);

// The TB exchange settings of a demo task folder that are missing: the unit
// code field "DWDM" of the code list, tbconfig.properties and
// tbfconfig.properties with the TB tables A (T01) and B (T02), the three
// branches and the folder "TB数据", and the field maps tbfh.properties and
// tbfhconfig.properties.
bool MakeDemoTbFiles(const std::string& folder, std::string* error = nullptr);

// The TB scramble constants in the settings folder's global.properties when
// they are missing, marked as test values.
bool AddDemoTbConstants(const std::string& settingsFolder, std::string* error = nullptr);

// Last year's task "上年报表" in folder (demo2025.kvt, its book and code
// definition) with the database "演示数据" holding the closing figures of
// the period 202512, those that are missing.
bool MakeDemoSourceTaskFolder(const std::string& folder, std::string* error = nullptr);
bool MakeDemoSourceDatabase(const std::string& folder, std::string* error = nullptr);

// The DBF import folder of the demo: "DW.dbf" (the units: DWDM, DWMC, SJDM)
// and "LR.dbf" (income figures of 110000: DWDM, YYSR, YYCB, LRZE), those
// that are missing.
bool MakeDemoImportFolder(const std::string& folder, std::string* error = nullptr);

// The demo task in "<settings folder>/demo/", last year's task in
// "<settings folder>/demo2025/", the import folder "<settings folder>/导入数据/", and File1 of the profile's
// recent-file list naming its demo.kvt when the list is empty. The path of
// the task file in taskPath.
bool MakeDemoTask(const std::string& settingsFolder, std::string* taskPath = nullptr,
                  std::string* error = nullptr);

}  // namespace QuarneDemo
