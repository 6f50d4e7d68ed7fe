#pragma once

// What a program adds to the print views: the window that shows a table
// with the program's cell editors, the cell renderers of its tables, the
// script engine of a print job and the window theme. A program installs
// one instance at start-up (the asset host does, from asset/print/); without
// one the views show tables in the table library's editing window
// (CTableEditWnd with the library's cell editors), give a prepared table
// the library's DefaultCellRendererFactory, give no script engine, and keep
// the program's look.

#include <memory>
#include <vector>

#include "print/PelandroExport.h"

class CTable;
class CTableWnd;

namespace ZelkorTable {
class ScriptEngineFactory;
}

namespace Pelandro {

class PELANDRO_API PrintHostServices {
public:
    virtual ~PrintHostServices();

    // A table window not yet created.
    virtual std::unique_ptr<CTableWnd> NewTableWnd() = 0;
    // Gives the table the program's cell renderers (the table owns them).
    virtual void PrepareTable(CTable& table) = 0;
    // A script engine prepared for these tables (one, or a set), or null.
    virtual std::unique_ptr<ZelkorTable::ScriptEngineFactory> NewScriptEngine(const std::vector<CTable*>& tables) = 0;
    // Applies the program's paint theme ("windowtheme.ini") to the print
    // window's look.
    virtual void ApplyWindowTheme() = 0;

    // The installed services, or null; the caller keeps them alive.
    static PrintHostServices* Get();
    static void Install(PrintHostServices* services);
};

}  // namespace Pelandro
