#pragma once

// The program's stand-ins of the batch dialogs until the data-entry package
// brings them: a ticked list of units and formulas for CDlgRunScript, a
// read-only text of the per-unit messages for CDlgAuditResult.

void InstallRunScriptDialogs();
