// The folder codes of the names in memory: texts from the input code back
// exactly, and decoding any code (framed as the codes in memory are, ended
// by zero bytes) reads nothing past it and writes only tokens it holds.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fileindex/names/folder_codec.h"
#include "tests/fuzz/targets/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // Texts are the input's lines; what follows a line of "\x01" is a raw code.
    size_t raw = input.find("\n\x01\n");
    std::string_view texts = input.substr(0, raw);
    FolderCodec codec;
    std::vector<std::string_view> lines;
    std::string codes;
    for (size_t start = 0; start <= texts.size();) {
        size_t end = texts.find('\n', start);
        if (end == std::string_view::npos) end = texts.size();
        lines.push_back(texts.substr(start, end - start));
        codec.Encode(lines.back(), codes);
        start = end + 1;
    }
    size_t at = 0;
    for (std::string_view line : lines) {
        size_t length = FolderCodec::CodeLength(codes.data() + at);
        Check(length > 0 && at + length <= codes.size());
        std::string decoded;
        codec.Decode(codes.data() + at, decoded);
        Check(decoded == line);
        at += length;
    }
    Check(at == codes.size());
    if (raw == std::string_view::npos) return 0;

    // A number's lead byte promises at most three more: four zero bytes end
    // any code.
    std::string code(input.substr(raw + 3));
    code.append(4, '\0');
    std::vector<char> exact(code.begin(), code.end());
    Check(FolderCodec::CodeLength(exact.data()) <= exact.size());
    std::string decoded;
    codec.Decode(exact.data(), decoded);
    return 0;
}
