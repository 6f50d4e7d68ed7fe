#pragma once

// The windows of the batch runs (the choice of units and formulas, the
// audit results) and of the code dictionaries, with what they need of the
// unit dialogs: the unit selection and the unit tree's sorter.

void InstallRunScriptDialogs();
