#pragma once
// Setting one key of an ini file in its text, line by line as the profile
// functions read it, so that the file can be written whole beside the old one
// instead of rewritten in place.

#include <string>
#include <string_view>

// The text with "<key>=<value>" in [section]: the first line of that key in
// the section is replaced; a missing key is added after the section's last
// line that is not blank, a missing section at the end. Section and key
// names compare trimmed and without regard to ASCII case. Line breaks in the
// value become spaces, so that no value can add lines of its own. Works on
// UTF-16 text and on bytes of the ANSI code page alike (no lead or trail
// byte of a double-byte character is a line break or "=").
template <typename Char>
std::basic_string<Char> WithIniValue(std::basic_string_view<Char> text, std::basic_string_view<Char> section,
                                     std::basic_string_view<Char> key, std::basic_string_view<Char> value);
