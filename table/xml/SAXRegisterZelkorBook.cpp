/*
 * Builds the mapping from the element names of a book to the handler classes that read them.
 * newInstance creates a register around the caller's root and gives each name its own factory,
 * hence its own pool, even where several names share one handler class. Registering a name again
 * replaces its pool, so a derived class can call this newInstance first and then swap in handlers
 * of its own.
 */
#include "table/xml/SAXRegisterZelkorBook.h"

#include "table/xml/SAXBookDictionary.h"
#include "table/xml/SAXBookPrint.h"
#include "table/xml/SAXBookStyle.h"
#include "table/xml/SAXBookTable.h"
#include "table/xml/SAXElementHandlerFactory.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXParameters.h"

SAXRegisterZelkorBook::~SAXRegisterZelkorBook() = default;

namespace {

template <class Handler>
void RegisterBookHandler(SAXElementHandlerRegister* r, const char* name)
{
    r->registerHandler(name, new SimpleSAXElementHandlerFactory<Handler>);
}

}  // namespace

SAXElementHandlerRegister* SAXRegisterZelkorBook::newInstance(SAXElementHandler* root)
{
    using namespace nsSAXZelkorBook;
    auto* r = new SAXElementHandlerRegister(root);
    RegisterBookHandler<nsSAXParameters::Parameters>(r, "Parameters");
    RegisterBookHandler<nsSAXParameters::Parameter>(r, "Parameter");
    RegisterBookHandler<nsSAXParameters::Key>(r, "Key");
    RegisterBookHandler<nsSAXParameters::Value>(r, "Value");
    // The base handler accepts these elements and ignores their own text, so they serve only as
    // containers.
    for (const char* plain : {"Styles", "Borders", "Formula", "Footer", "Header", "ExcelData", "Objects"})
        RegisterBookHandler<SAXElementHandler>(r, plain);
    RegisterBookHandler<Style>(r, "Style");
    RegisterBookHandler<Border>(r, "Border");
    RegisterBookHandler<Alignment>(r, "Alignment");
    RegisterBookHandler<Font>(r, "Font");
    RegisterBookHandler<Table>(r, "Table");
    // One class serves both names: IsRow compares the handler's element name with "Row", so the
    // name given here decides how it answers.
    RegisterBookHandler<RowCol>(r, "Col");
    RegisterBookHandler<RowCol>(r, "Row");
    RegisterBookHandler<Cell>(r, "Cell");
    RegisterBookHandler<Data>(r, "Data");
    RegisterBookHandler<FreezePane>(r, "FreezePane");
    RegisterBookHandler<Dictionary>(r, "Dictionary");
    RegisterBookHandler<Item>(r, "Item");
    RegisterBookHandler<Scripts>(r, "Scripts");
    RegisterBookHandler<Script>(r, "Script");
    RegisterBookHandler<PageSetup>(r, "PageSetup");
    RegisterBookHandler<Margins>(r, "Margins");
    RegisterBookHandler<Layout>(r, "Layout");
    for (const char* graphic : {"Line", "Rectangle", "Ellipse", "RoundRectangle", "PolyLine", "Polygon", "TextArea"})
        RegisterBookHandler<Graphic>(r, graphic);
    return r;
}
