#pragma once

// The dialogs of the task audit plug-in: "审核结果" (dialog 450), a unit
// tree beside the report of the differences the engine found, with 导出
// (RTF) and 打印; and "请选择一项" (dialog 2001), the choice among several
// mapping files.

#include <string>
#include <vector>

namespace Ostrevin {

class CTaskAuditor;

// Shows the results maximised and modal until "关闭" or the close box.
void RunAuditResult(const CTaskAuditor& auditor);

// True with the chosen text after "确定" on a selected entry; false after
// "取消".
bool ChooseRef(const std::vector<std::string>& choices, std::string& chosen);

}  // namespace Ostrevin
