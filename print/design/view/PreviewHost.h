#pragma once

// What the designer view does differently in each program that carries
// it: the page setup of 40624, the program's own object dialogs (the
// barcode's) and a clipboard for drawing objects. One instance per program, installed before the first
// preview; without one 40624 does nothing and every object gets the
// drawing-properties or text dialog.

class CDrawBase;
class CTable;
class CTablePrintSetup;
class QWidget;

namespace ZelkorPrint {

class PrintDrawObjAdapter;

class PreviewHost {
public:
    virtual ~PreviewHost();
    // True when the page setup changed.
    virtual bool PageSetup(QWidget* parent, CTable& table) = 0;
    // True when this program edited the object with a dialog of its own.
    virtual bool EditObject(QWidget* parent, CTablePrintSetup* setup, CDrawBase* object) = 0;
    // Cut (40247, X), copy (40248, C) or paste (40249, V) of the table's
    // drawing objects; false when the program has no such clipboard: cut
    // then deletes the selection, copy and paste do nothing.
    virtual bool EditClipboard(unsigned id, CTable& table, PrintDrawObjAdapter* view);

    static PreviewHost* Get();
    static void Install(PreviewHost* host);
};

} // namespace ZelkorPrint
