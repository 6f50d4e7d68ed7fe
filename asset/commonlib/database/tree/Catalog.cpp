#include "asset/commonlib/database/tree/Catalog.h"

#include <atomic>
#include <cstring>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ZK_CATALOG_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define ZK_CATALOG_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define ZK_CATALOG_POISON(address, size) ((void)(address), (void)(size))
#define ZK_CATALOG_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace Tessilon {

namespace {

// Reading a catalogue makes its items one after another and closing it frees
// them all, so items are carved in turn out of blocks of kSlotsPerBlock, one
// heap call a block instead of one an item, and a catalogue's items lie side
// by side in the order they were read. Each thread carves from a block of
// its own. A slot begins with the address of its block; a block goes back
// to the heap once every item carved from it is freed (on whatever thread)
// and its thread has moved on to another block or ended. An item that lives
// on keeps its block's memory in use: catalogues are freed as a whole, and
// the few items made elsewhere (a query's parameter trees) cost a block at
// most.
struct CatalogBlock {
    // The slots not yet freed, those still to be carved included, plus one
    // while the block is its thread's current one.
    std::atomic<std::size_t> live{0};
};

constexpr std::size_t kSlotsPerBlock = 512;
constexpr std::size_t kSlotHeader = sizeof(CatalogBlock*);
constexpr std::size_t kSlotSize = kSlotHeader + sizeof(Catalog);
constexpr std::size_t kBlockHeader = 16;
constexpr std::size_t kBlockBytes = kBlockHeader + kSlotsPerBlock * kSlotSize;
static_assert(sizeof(CatalogBlock) <= kBlockHeader);
static_assert(kBlockHeader % alignof(Catalog) == 0 && kSlotHeader % alignof(Catalog) == 0 &&
              kSlotSize % alignof(Catalog) == 0 && alignof(Catalog) <= alignof(CatalogBlock*));

std::byte* CatalogSlot(CatalogBlock* block, std::size_t index)
{
    return reinterpret_cast<std::byte*>(block) + kBlockHeader + index * kSlotSize;
}

// A read writes its items into fresh blocks, memory last touched when an
// earlier read was freed and long gone from the caches, and each new cache
// line of it would make the read wait on memory. The slot a few items on is
// asked for when an item is carved, so that it is in cache by the time its
// item is made: two lines a slot cover every line of the block, slots being
// shorter than two lines. A hint only, and within the block: nothing is
// read or written.
constexpr std::size_t kSlotsAhead = 4;
static_assert(kSlotSize <= 128);

void PrefetchSlot(CatalogBlock* block, std::size_t index)
{
    if (index >= kSlotsPerBlock)
        return;
    const std::byte* slot = CatalogSlot(block, index);
    __builtin_prefetch(slot, 1);
    __builtin_prefetch(slot + 64, 1);
}

void ReleaseCatalogSlots(CatalogBlock* block, std::size_t count)
{
    if (block->live.fetch_sub(count, std::memory_order_acq_rel) != count)
        return;
    ZK_CATALOG_UNPOISON(block, kBlockBytes);
    block->~CatalogBlock();
    ::operator delete(static_cast<void*>(block));
}

struct CurrentCatalogBlock {
    CatalogBlock* block = nullptr;
    std::size_t carved = 0;

    CurrentCatalogBlock() = default;
    CurrentCatalogBlock(const CurrentCatalogBlock&) = delete;
    CurrentCatalogBlock& operator=(const CurrentCatalogBlock&) = delete;
    ~CurrentCatalogBlock() { Retire(); }

    // Gives back the slots never carved and the thread's hold.
    void Retire()
    {
        if (block)
            ReleaseCatalogSlots(block, kSlotsPerBlock - carved + 1);
        block = nullptr;
        carved = 0;
    }
};

// Initial-exec: the block is found at a fixed offset from the thread
// pointer, where a shared library's default model asks the dynamic loader
// for it on every item. That is sound only for a library loaded when the
// program starts, and this one is: every program that uses it links it,
// the asset host included, which opens the query and finance modules (they
// need this library) with dlopen only after it has started with this one
// loaded; nothing opens this library, or a module needing it, otherwise.
[[gnu::tls_model("initial-exec")]] thread_local CurrentCatalogBlock t_catalogBlock;

}  // namespace

void* Catalog::operator new(std::size_t)
{
    // Catalog is final: every item is of its size.
    CurrentCatalogBlock& current = t_catalogBlock;
    if (!current.block || current.carved == kSlotsPerBlock) {
        auto* block = new (::operator new(kBlockBytes)) CatalogBlock;
        block->live.store(kSlotsPerBlock + 1, std::memory_order_relaxed);
        for (std::size_t i = 0; i < kSlotsPerBlock; ++i)
            ZK_CATALOG_POISON(CatalogSlot(block, i) + kSlotHeader, sizeof(Catalog));
        current.Retire();
        current.block = block;
    }
    PrefetchSlot(current.block, current.carved + kSlotsAhead);
    std::byte* slot = CatalogSlot(current.block, current.carved++);
    std::memcpy(slot, &current.block, kSlotHeader);
    ZK_CATALOG_UNPOISON(slot + kSlotHeader, sizeof(Catalog));
    return slot + kSlotHeader;
}

void Catalog::operator delete(void* memory) noexcept
{
    if (!memory)
        return;
    std::byte* slot = static_cast<std::byte*>(memory) - kSlotHeader;
    CatalogBlock* block = nullptr;
    std::memcpy(&block, slot, kSlotHeader);
    ZK_CATALOG_POISON(memory, sizeof(Catalog));
    ReleaseCatalogSlots(block, 1);
}

Catalog::~Catalog()
{
    // Freed item by item: one call per level would run out of stack on a
    // deep tree.
    std::vector<std::unique_ptr<Catalog>> pending = std::move(items);
    while (!pending.empty()) {
        std::unique_ptr<Catalog> item = std::move(pending.back());
        pending.pop_back();
        for (std::unique_ptr<Catalog>& child : item->items)
            pending.push_back(std::move(child));
        item->items.clear();
    }
}

}  // namespace Tessilon
