#pragma once

// The designer's edit of a draw object's properties by double click: a text
// area through "请输入文本信息", the table object not at all, any other
// shape through "绘图属性对话框". The change is one undoable step; with the
// layout's custom page set, the object can only be bound to the page.
// (Barcodes have their own dialog in the print module.)

class CDrawBase;
class CTablePrintSetup;
class QWidget;

namespace ZelkorPrint {

// True when the dialog ended with OK and the step was queued.
bool EditDrawObjectProperties(QWidget* parent, CTablePrintSetup* setup, CDrawBase* object);

} // namespace ZelkorPrint
