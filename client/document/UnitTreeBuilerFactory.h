#pragma once

// The factory of the client's unit-tree builders for a task document. The
// low three bits of a type code give the kind: 0 the default tree over the
// document's unit manager, 1 by the selective-sum schema the document
// holds, 2 by code dictionary (the dictionary's number in the higher bits,
// found as the dictionary name of a cover-table cell).

class CFhBaseDoc;
class IUnitTreeBuilder;

class CUnitTreeBuilerFactory {
public:
    explicit CUnitTreeBuilerFactory(CFhBaseDoc* document) : m_pDocument(document) {}

    // A new builder owned by the caller, not yet built; null for another
    // kind, a dictionary number no cover cell uses, or a document without
    // an open database.
    IUnitTreeBuilder* CreateBuilder(unsigned type);

private:
    CFhBaseDoc* m_pDocument;
};
