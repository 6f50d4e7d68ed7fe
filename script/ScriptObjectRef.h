#pragma once

// A handle to one script object for code outside the binding, which holds no
// engine values itself (the query's float records keep the float-row
// objects they step through). While the handle lives, the object is kept
// alive against the garbage collector; the engine that gave it out releases
// it when its context is cleared, and the handle is empty from then on.
//
// A copy is a second handle to the same object. Handles are used on the
// thread of their engine only.

#include <memory>

#include "script/AmbrelithExport.h"

struct ScriptObjectRoot;

class AMBRELITH_API CScriptObjectRef {
public:
    CScriptObjectRef();
    ~CScriptObjectRef();
    CScriptObjectRef(const CScriptObjectRef& other);
    CScriptObjectRef& operator=(const CScriptObjectRef& other);
    CScriptObjectRef(CScriptObjectRef&& other) noexcept;
    CScriptObjectRef& operator=(CScriptObjectRef&& other) noexcept;

    // No object: never set, reset, or released with its engine's context.
    bool IsEmpty() const;
    void Reset();
    // Both handles hold the same script object (two empty handles do not).
    bool SameObject(const CScriptObjectRef& other) const;

private:
    friend struct ScriptObjectRefAccess;
    std::unique_ptr<ScriptObjectRoot> m_pRoot;
};
