#include "query/DirectoryTreeBuilder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "query/TemplateName.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTreeTemplateExt = ".template";

// The tree described: one the module owns, or one a design document owns.
struct TemplateTreeSlot {
    std::unique_ptr<Query::CDirectoryTreeBuilder> owned;
    Query::CDirectoryTreeBuilder* current = nullptr;
};

TemplateTreeSlot& TemplateTreeHolder()
{
    static TemplateTreeSlot slot;
    return slot;
}

std::string WithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

bool TreeIsTemplateFile(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && Text::EqualsNoCase(std::string_view(name).substr(dot), kTreeTemplateExt);
}

struct TreeEntry {
    std::string name;
    bool folder;
};

// The groups and templates a folder holds, in the order the folder gives
// them: folders (not links to folders) and regular files, or links to them,
// named ".template"; hidden entries left out. The type the listing gives
// decides without a look at the entry; a link, or a file system that gives
// none, is looked at. A folder that cannot be opened or read on holds
// nothing more.
std::vector<TreeEntry> TreeListFolder(const std::string& folder)
{
    std::vector<TreeEntry> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return entries;
    const int fd = ::dirfd(dir);
    while (const dirent* item = ::readdir(dir)) {
        const char* name = item->d_name;
        if (name[0] == '\0' || name[0] == '.')
            continue;
        unsigned char type = item->d_type;
        struct stat info {};
        if (type == DT_UNKNOWN) {
            if (::fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISLNK(info.st_mode) ? DT_LNK : S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : 0;
        }
        if (type == DT_DIR) {
            entries.push_back({name, true});
        } else if (type == DT_REG || (type == DT_LNK && ::fstatat(fd, name, &info, 0) == 0 && S_ISREG(info.st_mode))) {
            std::string text = name;
            if (TreeIsTemplateFile(text))
                entries.push_back({std::move(text), false});
        }
    }
    ::closedir(dir);
    return entries;
}

// 0 to count - 1 in the order of their decimal texts: 0, 1, 10, 100, 101,
// …, 11, …, 2, 20, … (the preorder of the tree of digits).
std::vector<std::size_t> TreeKeysInTextOrder(std::size_t count)
{
    std::vector<std::size_t> order;
    order.reserve(count);
    if (count == 0)
        return order;
    order.push_back(0);
    for (std::size_t n = 1; order.size() < count;) {
        order.push_back(n);
        if (n * 10 < count) {
            n *= 10;
        } else {
            // Up to the last digit that can still grow, then the next text.
            while (n % 10 == 9 || n + 1 >= count)
                n /= 10;
            ++n;
        }
    }
    return order;
}

// Anything at the path, a dangling link included.
bool TreeEntryExists(const std::string& path)
{
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// Files and folders below a folder (links not followed); -1 when it cannot
// be listed.
long long TreeCountEntries(const std::string& folder)
{
    std::error_code ec;
    long long count = 0;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        ++count;
    return ec ? -1 : count;
}

// The owner may write into and pass through every folder below (the Linux
// counterpart of clearing the read-only attribute before a delete).
void TreeMakeWritable(const std::string& folder)
{
    std::error_code ec;
    const fs::perms add = fs::perms::owner_write | fs::perms::owner_exec | fs::perms::owner_read;
    fs::permissions(folder, add, fs::perm_options::add | fs::perm_options::nofollow, ec);
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code one;
        if (it->is_directory(one) && !it->is_symlink(one))
            fs::permissions(it->path(), add, fs::perm_options::add | fs::perm_options::nofollow, one);
    }
}

// A stored property as it was set: GetString would trim it and expand
// "${…}", and names may hold both.
std::string TreeProp(const ITreeNodeBuilder::Node* node, const char* key)
{
    std::string value;
    node->properties.Lookup(key, value);
    return value;
}

void TreeRefuse(const char* format, const std::string& path)
{
    MessageBox(Format(format, path.c_str()), "", MB_ICONSTOP);
}

}  // namespace

namespace Query {

CDirectoryTreeBuilder* GetTemplateTree()
{
    return TemplateTreeHolder().current;
}

void SetTemplateTree(std::unique_ptr<CDirectoryTreeBuilder> tree)
{
    TemplateTreeSlot& slot = TemplateTreeHolder();
    slot.owned = std::move(tree);
    slot.current = slot.owned.get();
}

void DescribeTemplateTree(CDirectoryTreeBuilder* tree)
{
    TemplateTreeSlot& slot = TemplateTreeHolder();
    if (slot.owned.get() != tree)
        slot.owned.reset();
    slot.current = tree;
}

CDirectoryTreeBuilder::CDirectoryTreeBuilder(const char* rootFolder)
    : m_strRootFolder(WithSlash(rootFolder ? rootFolder : ""))
{
}

CDirectoryTreeBuilder::~CDirectoryTreeBuilder() = default;

bool CDirectoryTreeBuilder::IsTemplate(const Node* node)
{
    return node && node->properties.GetBool("file", true);
}

void CDirectoryTreeBuilder::Clear()
{
    m_nodes.clear();
    m_nKeyCounter = 0;
    m_pCurrentNode = nullptr;
}

void CDirectoryTreeBuilder::Build()
{
    Clear();
    if (m_strRootFolder.empty())
        return;
    std::vector<std::unique_ptr<Node>> made;
    Scan(m_strRootFolder, nullptr, made);
    // Node k has the key "k": taken in the text order of the keys, each goes
    // in after the last one instead of being looked for from the top.
    for (std::size_t k : TreeKeysInTextOrder(made.size())) {
        const std::string& key = made[k]->code;
        m_nodes.emplace_hint(m_nodes.end(), key, std::move(made[k]));
    }
}

std::unique_ptr<CDirectoryTreeBuilder::Node> CDirectoryTreeBuilder::MakeNode(const std::string& name,
                                                                             const std::string& parentKey,
                                                                             Node* parent)
{
    auto node = std::make_unique<Node>();
    node->code = std::to_string(m_nKeyCounter++);
    node->name = name;
    node->parentCode = parentKey;
    if (parent)
        parent->children.push_back(node.get());
    return node;
}

CDirectoryTreeBuilder::Node* CDirectoryTreeBuilder::AddNode(const std::string& name, const std::string& parentKey)
{
    std::unique_ptr<Node> node = MakeNode(name, parentKey, parentKey.empty() ? nullptr : GetNode(parentKey.c_str()));
    Node* added = node.get();
    m_nodes[added->code] = std::move(node);
    return added;
}

void CDirectoryTreeBuilder::Scan(const std::string& folder, Node* parent, std::vector<std::unique_ptr<Node>>& made)
{
    std::vector<TreeEntry> entries = TreeListFolder(folder);
    std::sort(entries.begin(), entries.end(),
              [](const TreeEntry& a, const TreeEntry& b) { return a.name < b.name; });

    const std::string& parentKey = parent ? parent->code : std::string();
    for (const TreeEntry& entry : entries) {
        const std::size_t lastDot = entry.name.rfind('.');
        made.push_back(
            MakeNode(lastDot == std::string::npos ? entry.name : entry.name.substr(0, lastDot), parentKey, parent));
        Node* node = made.back().get();
        // The attributes in key order, into the new bag at once: one block
        // for all of them, none put in before another.
        std::vector<std::pair<std::string, std::string>> attributes;
        attributes.reserve(4);
        const std::size_t firstDot = entry.name.find('.');
        if (firstDot != std::string::npos)
            attributes.emplace_back("ext", entry.name.substr(firstDot));
        attributes.emplace_back("file", entry.folder ? "false" : "true");
        attributes.emplace_back("path", folder + entry.name);
        attributes.emplace_back("rootpath", folder);
        node->properties.SetStrings(std::move(attributes));
        if (entry.folder)
            Scan(folder + entry.name + "/", node, made);
    }
}

void CDirectoryTreeBuilder::GetRootNodes(std::list<Node*>& nodes)
{
    for (const auto& [key, node] : m_nodes)
        if (node->parentCode.empty())
            nodes.push_back(node.get());
}

CDirectoryTreeBuilder::Node* CDirectoryTreeBuilder::GetNode(const char* key)
{
    const auto found = m_nodes.find(key ? key : "");
    return found == m_nodes.end() ? nullptr : found->second.get();
}

void CDirectoryTreeBuilder::GetAllNodes(std::vector<Node*>& nodes)
{
    for (const auto& [key, node] : m_nodes)
        nodes.push_back(node.get());
}

bool CDirectoryTreeBuilder::IsBelow(const Node* node, const Node* ancestor)
{
    // Parent keys are ours and form no loop, but stop after as many steps as
    // there are nodes all the same.
    std::size_t steps = m_nodes.size();
    for (const Node* up = node; up && steps--; up = GetNode(up->parentCode.c_str()))
        if (up == ancestor)
            return true;
    return false;
}

void CDirectoryTreeBuilder::Unlink(Node* node)
{
    if (Node* parent = node->parentCode.empty() ? nullptr : GetNode(node->parentCode.c_str()))
        parent->children.remove(node);
}

void CDirectoryTreeBuilder::Relocate(Node* node, const std::string& newPath, const std::string& newRoot)
{
    const std::string oldPrefix = TreeProp(node, "path") + "/";
    const std::string newPrefix = newPath + "/";
    node->properties.SetString("path", newPath.c_str());
    node->properties.SetString("rootpath", newRoot.c_str());
    std::vector<Node*> pending(node->children.begin(), node->children.end());
    while (!pending.empty()) {
        Node* below = pending.back();
        pending.pop_back();
        for (const char* key : {"path", "rootpath"}) {
            std::string value = TreeProp(below, key);
            if (value.compare(0, oldPrefix.size(), oldPrefix) == 0)
                below->properties.SetString(key, (newPrefix + value.substr(oldPrefix.size())).c_str());
        }
        pending.insert(pending.end(), below->children.begin(), below->children.end());
    }
}

void CDirectoryTreeBuilder::Forget(Node* node)
{
    std::vector<Node*> doomed{node};
    for (std::size_t i = 0; i < doomed.size(); ++i)
        doomed.insert(doomed.end(), doomed[i]->children.begin(), doomed[i]->children.end());
    for (Node* gone : doomed) {
        if (gone == m_pCurrentNode)
            m_pCurrentNode = nullptr;
        m_nodes.erase(gone->code);  // frees the node; its key copy was taken first
    }
}

void CDirectoryTreeBuilder::RenameNode(const char* key, const char* newName)
{
    Node* node = GetNode(key);
    if (!node)
        return;
    const std::string name = newName ? newName : "";
    if (!IsValidTemplateName(name)) {
        MessageBox(MSG_INVALID_NAME, "", MB_ICONSTOP);
        return;
    }
    const std::string root = TreeProp(node, "rootpath");
    const std::string oldPath = TreeProp(node, "path");
    const std::string newPath = root + name + (IsTemplate(node) ? TreeProp(node, "ext") : "");
    if (TreeEntryExists(newPath)) {
        MessageBox("更改名称已存在", "", MB_ICONSTOP);
        return;
    }
    std::error_code ec;
    fs::rename(oldPath, newPath, ec);
    if (ec) {
        TreeRefuse("重命名\"%s\"失败!", oldPath);
        return;
    }
    node->name = name;
    Relocate(node, newPath, root);
}

void CDirectoryTreeBuilder::MoveNode(const char* key, const char* newParentKey)
{
    Node* node = GetNode(key);
    if (!node)
        return;
    const std::string parentKey = newParentKey ? newParentKey : "";
    Node* parent = nullptr;
    std::string folder = m_strRootFolder;
    if (!parentKey.empty()) {
        parent = GetNode(parentKey.c_str());
        if (!parent || IsTemplate(parent))
            return;
        folder = WithSlash(TreeProp(parent, "path"));
    }
    const std::string oldPath = TreeProp(node, "path");
    const std::string newPath = folder + fs::path(oldPath).filename().string();
    if (newPath == oldPath)
        return;
    // Never over another entry, never into itself.
    std::error_code ec;
    if (TreeEntryExists(newPath) || (parent && IsBelow(parent, node))) {
        TreeRefuse("移动\"%s\"失败!", oldPath);
        return;
    }
    fs::rename(oldPath, newPath, ec);
    if (ec) {
        TreeRefuse("移动\"%s\"失败!", oldPath);
        return;
    }
    Unlink(node);
    node->parentCode = parentKey;
    if (parent)
        parent->children.push_back(node);
    Relocate(node, newPath, folder);
}

void CDirectoryTreeBuilder::DeleteNode(const char* key)
{
    Node* node = GetNode(key);
    if (!node)
        return;
    const std::string path = TreeProp(node, "path");
    std::error_code ec;
    if (IsTemplate(node)) {
        // A template never written (in memory only) has nothing to remove.
        fs::remove(path, ec);
        if (ec) {
            TreeRefuse("删除\"%s\"失败!", path);
            return;
        }
    } else {
        const long long before = TreeCountEntries(path);
        TreeMakeWritable(path);
        fs::remove_all(path, ec);
        if (ec) {
            TreeRefuse("删除\"%s\"失败!", path);
            if (TreeEntryExists(path) && TreeCountEntries(path) == before)
                return;
            Build();  // part of the group went: show what is left
            return;
        }
    }
    Unlink(node);
    Forget(node);
}

CDirectoryTreeBuilder::Node* CDirectoryTreeBuilder::NewNode(const char* name, const char* referenceKey, bool group)
{
    const std::string text = name ? name : "";
    if (!IsValidTemplateName(text))
        return nullptr;
    const std::string reference = referenceKey ? referenceKey : "";
    std::string folder = m_strRootFolder;
    std::string parentKey;
    if (!reference.empty()) {
        Node* ref = GetNode(reference.c_str());
        if (!ref)
            return nullptr;
        if (IsTemplate(ref)) {
            folder = TreeProp(ref, "rootpath");
            parentKey = ref->parentCode;
        } else {
            folder = WithSlash(TreeProp(ref, "path"));
            parentKey = ref->code;
        }
    }
    Node* node = AddNode(text, parentKey);
    node->properties.SetString("rootpath", folder.c_str());
    node->properties.SetString("path", (folder + text + (group ? "" : kTreeTemplateExt)).c_str());
    node->properties.SetString("file", group ? "false" : "true");
    if (!group)
        node->properties.SetString("ext", kTreeTemplateExt);
    return node;
}

CDirectoryTreeBuilder::Node* CDirectoryTreeBuilder::NewGroupNode(const char* name, const char* referenceKey)
{
    return NewNode(name, referenceKey, true);
}

CDirectoryTreeBuilder::Node* CDirectoryTreeBuilder::NewTemplateNode(const char* name, const char* referenceKey)
{
    return NewNode(name, referenceKey, false);
}

}  // namespace Query
