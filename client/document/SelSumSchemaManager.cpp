/*
 * Collects the folder's files whose extension fits the kind, then loads them in sorted order and
 * hands the usable schemas to the caller.
 */
#include "client/document/SelSumSchemaManager.h"

#include <filesystem>
#include <memory>
#include <set>

#include "client/document/SelSumSchema.h"
#include "platform/ui/MessageSink.h"

namespace {

// The extension must be passed in lower case and without its dot: ".SumSchema" has 10 characters
// against 9 + 1, and matches letter by letter once lowered.
bool SchemaExtensionIs(const std::filesystem::path& file, const std::string& extension)
{
    std::string ext = file.extension().string();
    if (ext.size() != extension.size() + 1)
        return false;
    for (std::size_t i = 0; i < extension.size(); ++i) {
        char c = ext[i + 1];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != extension[i])
            return false;
    }
    return true;
}

}  // namespace

void CSelSumSchemaManager::LoadSchemas(std::list<CSelSumSchema*>& schemas, int kind)
{
    if (kind != 0 && kind != 1) {
        (void)MessageBox("无法识别的模式");
        return;
    }
    const std::string extension = kind == 0 ? "sumschema" : "grpcaliber";
    std::set<std::string> files;
    std::error_code ec;
    // With error codes instead of exceptions, an unreadable folder simply yields no files.
    for (std::filesystem::directory_iterator it(m_strFolder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError) || !SchemaExtensionIs(it->path(), extension))
            continue;
        files.insert(it->path().string());
    }
    for (const std::string& path : files) {
        auto schema = std::make_unique<CSelSumSchema>();
        schema->SetFilePath(path);
        // A schema that fails either test is freed by its unique_ptr.
        if (schema->Load() && !schema->GetName().empty())
            schemas.push_back(schema.release());
    }
}
