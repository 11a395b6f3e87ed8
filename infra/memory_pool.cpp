/*
 * Builds the texts of a scan back to front in heap blocks. StartText marks where a text ends.
 * PrependText and PrependChar write leftwards from the cursor at current_.start + remaining_. A
 * text that outgrows its block is copied whole into a new one, and ReleaseAll frees all blocks
 * together.
 */
#include "infra/memory_pool.h"

#include <algorithm>
#include <cstring>

memorypool& memorypool::Instance() {
    static memorypool pool;
    return pool;
}

// If HeapCreate fails, every block request fails too, so StartText answers -1 and the prepends
// answer null.
memorypool::memorypool() : heap_(::HeapCreate(0, 0, 0)) { NewBlock(kBlockChars); }

memorypool::~memorypool() { ReleaseAll(); }

bool memorypool::NewBlock(size_t chars) {
    if (!heap_) return false;
    void* memory = ::HeapAlloc(heap_.get(), HEAP_ZERO_MEMORY, chars * sizeof(wchar_t));
    if (!memory) return false;
    try {
        blocks_.push_back(Block{static_cast<wchar_t*>(memory), chars});
    } catch (...) {
        ::HeapFree(heap_.get(), 0, memory);
        return false;
    }
    current_ = blocks_.back();
    remaining_ = chars;
    textEnd_ = current_.start + chars;
    return true;
}

int memorypool::StartText(size_t reserve) {
    if (!current_.start || remaining_ < reserve) {
        // A reserve above a block's size gets a block of exactly its size: a reserve of 600000
        // characters gives a 600000-character block.
        if (!NewBlock(std::max(kBlockChars, reserve))) return -1;
    }
    textEnd_ = cursor();
    return 0;
}

// The text built so far moves to the end of a block large enough for it and
// what is still to come.
bool memorypool::MakeRoom(size_t count) {
    if (current_.start && remaining_ >= count) return true;
    const wchar_t* oldText = current_.start ? cursor() : nullptr;
    size_t length = oldText ? static_cast<size_t>(textEnd_ - oldText) : 0;
    // For example, with 100 characters built and 10 to come, need is 770, so a 524288-character
    // block is taken and the text is copied to its end.
    size_t need = length + count + kTextReserve;
    if (!NewBlock(std::max(kBlockChars, need))) return false;
    if (length) {
        remaining_ -= length;
        std::memcpy(cursor(), oldText, length * sizeof(wchar_t));
    }
    return true;
}

const wchar_t* memorypool::PrependText(size_t count, const wchar_t* characters) {
    if (!MakeRoom(count)) return nullptr;
    wchar_t* out = cursor();
    for (size_t i = count; i-- > 0;) {
        wchar_t c = characters[i];
        *--out = (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
    }
    remaining_ -= count;
    return out;
}

const wchar_t* memorypool::PrependChar(wchar_t c) {
    if (!MakeRoom(1)) return nullptr;
    --remaining_;
    *cursor() = c;
    return cursor();
}

void memorypool::ReleaseAll() {
    for (const Block& block : blocks_) ::HeapFree(heap_.get(), 0, block.start);
    blocks_.clear();
    current_ = Block{nullptr, 0};
    remaining_ = 0;
    textEnd_ = nullptr;
}
