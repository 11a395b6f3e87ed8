/*
 * Turns folder texts into compact codes and back. Encode cuts the text into tokens with
 * TokenLength, numbers each token through TokenNumber, which adds new tokens to the dictionary,
 * and writes the numbers with PutNumber. Decode and DecodeFirst read the numbers back with
 * TakeNumber and look each one up with Token. The dictionary has three parts: text_ holds the
 * tokens back to back, ends_ holds where each token ends, and buckets_ is a linear-probing index
 * that is grown before it is half full. A code means something only to the codec that wrote it.
 */
#include "fileindex/names/folder_codec.h"

#include <cstring>

#include "fileindex/names/byte_hash.h"

namespace {

// A token is never longer, so that one unique long name costs one entry of
// bounded size.
constexpr size_t kLongestToken = 48;

// Numbers 1 to 0xBF take one byte; then two bytes (lead 0xC0-0xEF), three
// bytes (lead 0xF0-0xF7) and four bytes (lead 0xF8-0xFF). Zero ends a code.
constexpr uint32_t kTwoBytes = 0xC0;
// Worked out, kThreeBytes is 192 + 12288 = 12480 and kFourBytes is 12480 + 524288 = 536768.
constexpr uint32_t kThreeBytes = kTwoBytes + (0x30u << 8);
constexpr uint32_t kFourBytes = kThreeBytes + (0x08u << 16);
constexpr uint32_t kLastNumber = kFourBytes + (0x08u << 24) - 1;

enum class Kind { Letter, Digit, Wide, Other };

Kind KindOf(unsigned char c) {
    // Setting bit 0x20 folds case, so 'A' and 'a' are one kind. Every byte from 0x80 on counts as
    // Wide, so a multi-byte UTF-8 character stays inside one token.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return Kind::Letter;
    if (c >= '0' && c <= '9') return Kind::Digit;
    if (c >= 0x80) return Kind::Wide;
    return Kind::Other;
}

bool IsSeparator(char c) { return c == '\\' || c == '_' || c == '-' || c == '.' || c == ' '; }

// `text` must not be empty. For "Program Files", the first token is "Program " (8 bytes: the
// letters and the trailing space), then "Files". Each Other byte stands alone.
size_t TokenLength(std::string_view text) {
    Kind kind = KindOf(static_cast<unsigned char>(text[0]));
    size_t n = 1;
    if (kind != Kind::Other) {
        while (n < text.size() && n < kLongestToken && KindOf(static_cast<unsigned char>(text[n])) == kind) ++n;
    }
    if (n < text.size() && IsSeparator(text[n])) ++n;
    return n;
}

// For 300: 300 - 192 = 108, which is written as 0xC0 0x6C. TakeNumber reads it back as 192 + 108.
void PutNumber(uint32_t n, std::string& out) {
    if (n < kTwoBytes) {
        out.push_back(static_cast<char>(n));
    } else if (n < kThreeBytes) {
        n -= kTwoBytes;
        out.push_back(static_cast<char>(0xC0 + (n >> 8)));
        out.push_back(static_cast<char>(n & 0xFF));
    } else if (n < kFourBytes) {
        n -= kThreeBytes;
        out.push_back(static_cast<char>(0xF0 + (n >> 16)));
        out.push_back(static_cast<char>((n >> 8) & 0xFF));
        out.push_back(static_cast<char>(n & 0xFF));
    } else {
        n -= kFourBytes;
        out.push_back(static_cast<char>(0xF8 + (n >> 24)));
        out.push_back(static_cast<char>((n >> 16) & 0xFF));
        out.push_back(static_cast<char>((n >> 8) & 0xFF));
        out.push_back(static_cast<char>(n & 0xFF));
    }
}

// The number at `code`, and `code` moved past it; 0 at the end.
uint32_t TakeNumber(const unsigned char*& code) {
    // A later byte of a number may be zero, so only a zero lead ends a code.
    uint32_t lead = *code++;
    if (lead < kTwoBytes) return lead;
    if (lead < 0xF0) return kTwoBytes + (((lead - 0xC0) << 8) | *code++);
    bool three = lead < 0xF8;
    uint32_t n = three ? lead - 0xF0 : lead - 0xF8;
    for (int i = three ? 2 : 3; i > 0; --i) n = (n << 8) | *code++;
    return (three ? kThreeBytes : kFourBytes) + n;
}

}  // namespace

void FolderCodec::Clear() {
    text_.clear();
    ends_.clear();
    buckets_.clear();
}

size_t FolderCodec::bytes() const {
    return text_.capacity() + ends_.capacity() * sizeof(uint32_t) + buckets_.capacity() * sizeof(uint32_t);
}

std::string_view FolderCodec::Token(uint32_t number) const {
    // Token n runs from the end of token n - 1, or from 0 for token 1, up to ends_[n - 1].
    uint32_t begin = number > 1 ? ends_[number - 2] : 0;
    return std::string_view(text_.data() + begin, ends_[number - 1] - begin);
}

size_t FolderCodec::Bucket(std::string_view token) const {
    // Multiplying the hash by the size and keeping the high 32 bits maps it onto 0..size-1 without
    // a division.
    return static_cast<size_t>((uint64_t{HashBytes(token)} * buckets_.size()) >> 32);
}

void FolderCodec::Rehash(size_t capacity) {
    buckets_.assign(capacity, 0);
    for (uint32_t n = 1; n <= ends_.size(); ++n) {
        size_t b = Bucket(Token(n));
        while (buckets_[b]) b = b + 1 == buckets_.size() ? 0 : b + 1;
        buckets_[b] = n;
    }
}

uint32_t FolderCodec::TokenNumber(std::string_view token) {
    // Growing before the probe keeps free slots, so the loop below ends and b stays the right slot
    // for an insertion.
    if ((ends_.size() + 1) * 2 > buckets_.size()) Rehash(buckets_.empty() ? 256 : buckets_.size() * 2);
    size_t b = Bucket(token);
    for (; buckets_[b]; b = b + 1 == buckets_.size() ? 0 : b + 1) {
        if (Token(buckets_[b]) == token) return buckets_[b];
    }
    if (ends_.size() >= kLastNumber) return 0;
    // The end first: text without its end would join the next token.
    ends_.push_back(static_cast<uint32_t>(text_.size() + token.size()));
    try {
        text_.append(token.data(), token.size());
    } catch (...) {
        ends_.pop_back();
        throw;
    }
    buckets_[b] = static_cast<uint32_t>(ends_.size());
    return buckets_[b];
}

void FolderCodec::Encode(std::string_view text, std::string& out) {
    while (!text.empty()) {
        size_t n = TokenLength(text);
        uint32_t number = TokenNumber(text.substr(0, n));
        // A dictionary of a quarter billion tokens is full: the rest of the
        // text is lost rather than written with a number that means another.
        if (number == 0) break;
        PutNumber(number, out);
        text.remove_prefix(n);
    }
    out.push_back('\0');
}

void FolderCodec::Decode(const char* code, std::string& out) const {
    const auto* at = reinterpret_cast<const unsigned char*>(code);
    for (uint32_t n = TakeNumber(at); n != 0; n = TakeNumber(at)) {
        if (n <= ends_.size()) out += Token(n);
    }
}

bool FolderCodec::DecodeFirst(const char* code, size_t bytes, std::string& out) const {
    const auto* at = reinterpret_cast<const unsigned char*>(code);
    // The length test counts what `out` held before the call. The last token may carry `out` past
    // `bytes`.
    while (out.size() < bytes) {
        uint32_t n = TakeNumber(at);
        if (n == 0) return true;
        if (n <= ends_.size()) out += Token(n);
    }
    // When the loop stops on length, the code has ended only if the next byte is its zero lead.
    return *at == 0;
}

size_t FolderCodec::CodeLength(const char* code) {
    // The code is walked number by number, because a zero byte can sit inside a multi-byte number.
    const auto* at = reinterpret_cast<const unsigned char*>(code);
    while (TakeNumber(at) != 0) {
    }
    return static_cast<size_t>(at - reinterpret_cast<const unsigned char*>(code));
}
