#pragma once

// The TB services of the task document's 传送 menu: 卸出TB格式数据,
// 卸出TB分户格式数据 and tb邮件上报. The document runs them inside its unit
// data guard and shows the unit again afterwards.

class CQuorbinDoc;

namespace TbCommands {

// Puts the TB exchange into the document's hooks, which enable the items.
void Install();

void RunExport(CQuorbinDoc& document, bool byUnit);
void RunMail(CQuorbinDoc& document);

}  // namespace TbCommands
