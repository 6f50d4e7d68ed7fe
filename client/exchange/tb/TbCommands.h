#pragma once

// The TB commands of the task document's 传送 menu: 卸出TB格式数据,
// 卸出TB分户格式数据 and tb邮件上报. Their services run inside one unit data
// guard, so a modified current unit is saved first (or the command does not
// run) and is loaded again afterwards.

class CQuorbinDoc;

namespace TbCommands {

// Puts the TB exchange into the document's hooks, which enable the items.
void Install();

void RunExport(CQuorbinDoc& document, bool byUnit);
void RunMail(CQuorbinDoc& document);

}  // namespace TbCommands
