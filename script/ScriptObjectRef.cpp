/*
 * Keeps a script object alive through a root that the handle owns and the realm knows by raw
 * pointer. Set makes the root and adds it to the realm, and Reset removes it there before freeing
 * it. A copy gets a root of its own, while a move hands the existing one over. A root whose realm
 * is null counts as empty.
 */
#include "script/ScriptObjectRef.h"

#include "script/internal/ScriptObjectRoot.h"
#include "script/internal/ScriptRealm.h"

CScriptObjectRef::CScriptObjectRef() = default;

CScriptObjectRef::~CScriptObjectRef()
{
    Reset();
}

CScriptObjectRef::CScriptObjectRef(const CScriptObjectRef& other)
{
    *this = other;
}

CScriptObjectRef& CScriptObjectRef::operator=(const CScriptObjectRef& other)
{
    if (this != &other) {
        ScriptRealm* realm = other.m_pRoot ? other.m_pRoot->realm : nullptr;
        ScriptObjectRefAccess::Set(*this, realm, ScriptObjectRefAccess::Get(other, realm));
    }
    return *this;
}

// The root stays at its address and only its owner changes, so the realm's pointer to it remains
// valid.
CScriptObjectRef::CScriptObjectRef(CScriptObjectRef&& other) noexcept = default;

CScriptObjectRef& CScriptObjectRef::operator=(CScriptObjectRef&& other) noexcept
{
    if (this != &other) {
        // Takes the old root off its realm first; moving the pointer alone would free a root the
        // realm still points to.
        Reset();
        m_pRoot = std::move(other.m_pRoot);
    }
    return *this;
}

bool CScriptObjectRef::IsEmpty() const
{
    return !m_pRoot || !m_pRoot->realm;
}

void CScriptObjectRef::Reset()
{
    if (!m_pRoot)
        return;
    if (m_pRoot->realm)
        m_pRoot->realm->RemoveRoot(m_pRoot.get());
    m_pRoot.reset();
}

bool CScriptObjectRef::SameObject(const CScriptObjectRef& other) const
{
    return !IsEmpty() && !other.IsEmpty() && m_pRoot->object.get() == other.m_pRoot->object.get();
}

JSObject* ScriptObjectRefAccess::Get(const CScriptObjectRef& ref, const ScriptRealm* realm)
{
    const ScriptObjectRoot* root = ref.m_pRoot.get();
    return realm && root && root->realm == realm ? root->object.get() : nullptr;
}

void ScriptObjectRefAccess::Set(CScriptObjectRef& ref, ScriptRealm* realm, JSObject* obj)
{
    ref.Reset();
    if (!realm || !obj)
        return;
    auto root = std::make_unique<ScriptObjectRoot>();
    root->object.init(realm->Context(), obj);
    root->realm = realm;
    realm->AddRoot(root.get());
    ref.m_pRoot = std::move(root);
}
