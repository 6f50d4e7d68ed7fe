#pragma once

// The windows of the batch runs' dialogs: 578, the choice of units and
// formulas (CDlgRunScript), and 450 "审核结果" (CDlgAuditResult). The program
// installs them at start-up, before the first batch command.

class QDialog;

namespace Quarne {

void InstallBatchRunDialogs();

}  // namespace Quarne
