#pragma once

// The task document's workbook commands: 40389 writes every table of the
// task into one workbook, a sheet per table; 40391 reads a workbook and
// copies each sheet into the task table of the same place.

class CQuorbinDoc;

void OnExportTablesToExcel(CQuorbinDoc& document);
void OnImportExcelToTables(CQuorbinDoc& document);
