#pragma once
// The bump allocator for the paths of a full scan: texts are built back to
// front inside 1 MB blocks of a private heap and all die together.

#include <windows.h>

#include <cstddef>
#include <vector>

#include "infra/win/handle.h"

class memorypool {
public:
    static constexpr size_t kBlockChars = 524288;  // 1 MB of UTF-16
    // Room a new text is promised before it is started.
    static constexpr size_t kTextReserve = 660;

    static memorypool& Instance();

    memorypool();
    virtual ~memorypool();
    memorypool(const memorypool&) = delete;
    memorypool& operator=(const memorypool&) = delete;

    // Starts a text: makes sure at least `reserve` characters remain (a new
    // block otherwise) and remembers where the text ends. 0, or -1 when no
    // block could be had.
    int StartText(size_t reserve = kTextReserve);
    // Copies the characters, last one first, in front of the text built so
    // far, folding "A"-"Z". A text that outgrows the room left moves whole to
    // a new block, so nothing is ever written below a block's start. The
    // first character of the text, or null when no block could be had.
    const wchar_t* PrependText(size_t count, const wchar_t* characters);
    // One character as it is (a terminator or a separator).
    const wchar_t* PrependChar(wchar_t c);
    // Gives every block back; the heap stays for the next scan.
    void ReleaseAll();

    size_t remaining() const { return remaining_; }
    size_t blockCount() const { return blocks_.size(); }

private:
    struct Block {
        wchar_t* start;
        size_t chars;
    };

    bool NewBlock(size_t chars);
    bool MakeRoom(size_t count);
    wchar_t* cursor() const { return current_.start + remaining_; }

    win::unique_heap heap_;
    std::vector<Block> blocks_;
    Block current_{nullptr, 0};
    size_t remaining_ = 0;
    wchar_t* textEnd_ = nullptr;  // one past the last character of the text being built
};
