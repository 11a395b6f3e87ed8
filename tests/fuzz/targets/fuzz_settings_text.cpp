// Setting a key in the text of "quendo.ini" as it is found on the disk, in
// bytes and in UTF-16: the key's line stands in its section afterwards, and
// setting it again changes nothing.

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/ini_text.h"
#include "tests/fuzz/targets/fuzz_check.h"

namespace {

template <typename Char>
void Exercise(std::basic_string_view<Char> text, std::basic_string_view<Char> value) {
    static const Char section[] = {'p', 'a', 'r', 't', 'i', 'c', 'i', 'p', 'a', 't', 'i', 'o', 'n', 0};
    static const Char key[] = {'p', 'i', 'n', 'y', 'i', 'n', '_', 's', 'e', 'a', 'r', 'c', 'h', 0};
    std::basic_string<Char> once = WithIniValue<Char>(text, section, key, value);
    std::basic_string<Char> twice = WithIniValue<Char>(once, section, key, value);
    Check(once == twice);
    std::basic_string<Char> line(key);
    line += Char('=');
    for (Char c : value) line += (c == Char('\r') || c == Char('\n')) ? Char(' ') : c;
    Check(once.find(line) != std::basic_string<Char>::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte tells where the value ends and the file's text begins.
    size_t valueSize = data[0] % 16 < size - 1 ? data[0] % 16 : size - 1;
    std::string_view value(reinterpret_cast<const char*>(data) + 1, valueSize);
    std::string_view text(reinterpret_cast<const char*>(data) + 1 + valueSize, size - 1 - valueSize);
    Exercise<char>(text, value);

    std::wstring wideText, wideValue;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        wideText += static_cast<wchar_t>(static_cast<uint8_t>(text[i]) | static_cast<uint8_t>(text[i + 1]) << 8);
    for (char c : value) wideValue += static_cast<wchar_t>(static_cast<uint8_t>(c));
    Exercise<wchar_t>(wideText, wideValue);
    return 0;
}
