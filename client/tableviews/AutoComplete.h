#pragma once

// Aids while a formula or script is typed: a member list after ".", a call
// tip after "(". Call tips and the members of classes come from
// "autocomplete.properties" in the program's settings folder; the members
// of live script objects from the completion registry (CompletionObjects.h).
// The owner (the formula editor view) hands every notification of its
// editor to OnEditorNotify.

#include <map>
#include <set>
#include <string>

namespace ScintillaCore {
struct EditorNotification;
}

class CFhBaseDoc;

namespace Quarne {

class CScintillaWnd;

class CAbstractAutoComplete {
public:
    virtual ~CAbstractAutoComplete();
    virtual bool GetMembers(const std::string& expression, std::string& list) = 0;
    virtual bool GetCallTip(const std::string& name, std::string& tip) = 0;
    // A character added goes to OnCharAdded; other notifications are ignored.
    virtual void OnEditorNotify(const ScintillaCore::EditorNotification& notification, long* result);
    virtual void OnCharAdded(int ch) = 0;
    virtual void ShowMemberList(const std::string& list) = 0;
    virtual void ShowCallTip(const std::string& text) = 0;
    virtual void LoadDefinitions() = 0;
};

// What the completion needs of its owner.
class IAutoCompleteOwner {
public:
    virtual ~IAutoCompleteOwner() = default;
    virtual CScintillaWnd* GetEditor() = 0;
    virtual CFhBaseDoc* GetDocument() = 0;
    // The name of the table whose section of the editor text holds the
    // position; empty when none.
    virtual std::string GetCurrentTableName(long position) = 0;
};

class CAutoCompleteImpl : public CAbstractAutoComplete {
public:
    enum WordMode { MemberMode, CallMode };

    explicit CAutoCompleteImpl(IAutoCompleteOwner* owner);

    bool GetMembers(const std::string& expression, std::string& list) override;
    bool GetCallTip(const std::string& name, std::string& tip) override;
    void OnCharAdded(int ch) override;
    void ShowMemberList(const std::string& list) override;
    void ShowCallTip(const std::string& text) override;
    // Reads "autocomplete.properties" of the settings folder.
    void LoadDefinitions() override;
    // The same from a given file (tests, other owners).
    void LoadDefinitionsFrom(const std::string& path);

    std::string GetClassMembers(const std::string& className) const;
    std::string GetWordBeforeCaret(WordMode mode);
    std::string EnumerateObject(const std::string& lowercaseName);

private:
    IAutoCompleteOwner* m_pOwner;
    std::map<std::string, std::set<std::string>> m_classMembers;
    std::map<std::string, std::string> m_signatures;
};

}  // namespace Quarne
