#pragma once
// Folder texts of the names in memory, held as codes: each path is cut into
// tokens (a run of letters, of digits or of non-ASCII bytes, or one other
// byte, each with the separator after it), and each token is kept once in a
// dictionary and written as its number in one to four bytes. Folders repeat
// their words far more than whole folders repeat, so the codes take a fraction
// of the texts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FolderCodec {
public:
    // Appends the code of `text` to `out`, ended by a zero byte. New tokens
    // join the dictionary. Any byte string codes back exactly, zero bytes too.
    void Encode(std::string_view text, std::string& out);
    // Appends the text of the code that starts at `code`.
    void Decode(const char* code, std::string& out) const;
    // Appends the text of its first tokens, until `out` holds `bytes` or the
    // code ends: true when it ended.
    bool DecodeFirst(const char* code, size_t bytes, std::string& out) const;
    // The length of the code at `code`, its zero byte included.
    static size_t CodeLength(const char* code);

    void Clear();
    size_t tokens() const { return ends_.size(); }
    size_t bytes() const;

private:
    uint32_t TokenNumber(std::string_view token);
    std::string_view Token(uint32_t number) const;
    size_t Bucket(std::string_view token) const;
    void Rehash(size_t capacity);

    std::string text_;            // the tokens back to back
    std::vector<uint32_t> ends_;  // where token n ends in text_; token n is numbered n + 1
    std::vector<uint32_t> buckets_;  // token numbers by hash, 0 when free
};
