#pragma once

// The factory of the client's unit-tree builders for a task document. The
// low three bits of a type code give the kind: 0 the default tree over the
// document's unit manager, 1 by selective-sum schema, 2 by code dictionary
// (the dictionary's number in the higher bits). Until the schema and
// dictionary builders are built, only kind 0 gives a builder.

class CFhBaseDoc;
class IUnitTreeBuilder;

class CUnitTreeBuilerFactory {
public:
    explicit CUnitTreeBuilerFactory(CFhBaseDoc* document) : m_pDocument(document) {}

    // A new builder owned by the caller, not yet built; null for a kind not
    // made here or a document without an open database.
    IUnitTreeBuilder* CreateBuilder(int type);

private:
    CFhBaseDoc* m_pDocument;
};
