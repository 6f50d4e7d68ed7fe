#pragma once

// The result dialog of the task audit plug-in: "审核结果" (dialog 450), a
// unit tree beside the report of the differences the engine found, with 导出
// (RTF) and 打印. Its choice among several mapping files is the template's
// CDlgChooseRef (dialog 2001 here).

namespace Ostrevin {

class CTaskAuditor;

// Shows the results maximised and modal until "关闭" or the close box.
void RunAuditResult(const CTaskAuditor& auditor);

}  // namespace Ostrevin
