#pragma once

// The task commands that open a unit dialog: the parent codes of one or many
// units, the deletion and clearing of chosen units, the unit tree by schema
// or code dictionary, the displayed units, the balance calculation over
// chosen units and the aggregation commands. Each asks in its dialog and
// leaves the work to the task document. The task document's command table
// lists them with their update rules; Install gives it their handlers, once,
// when the program starts.

class CQuorbinDoc;

namespace UnitCommands {

void Install();

// Commands 40382, 40619, 40437 and 40544; 40384 and 40385; 1156; 123
// (UnitCommands.cpp).
void OnChangeParentUnit(CQuorbinDoc& document);
void OnBatchChangeParentUnit(CQuorbinDoc& document);
void OnBatchDeleteUnits(CQuorbinDoc& document);
void OnBatchClearTableData(CQuorbinDoc& document);
void OnBuildUnitTreeByDialog(CQuorbinDoc& document, unsigned id);
void OnSelectUnits(CQuorbinDoc& document);
void OnBalanceCalculation(CQuorbinDoc& document);

// Commands 40711, 40713, 40712, 215 and 214 (SumCommands.cpp).
void OnCompleteSum(CQuorbinDoc& document);
void OnSelectSum(CQuorbinDoc& document);
void OnNodeSum(CQuorbinDoc& document);
void OnNodeCheck(CQuorbinDoc& document);
void OnSumBySchema(CQuorbinDoc& document);

// The folder, database and unit dialogs of the task-data plug-in commands
// (PluginDialogs.cpp); part of Install.
void InstallPluginDialogs();

}  // namespace UnitCommands
