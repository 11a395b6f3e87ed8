// Setting one key of an ini file in its text.

#include "shell/ini_text.h"

#include <vector>

namespace {

template <typename Char>
using View = std::basic_string_view<Char>;

template <typename Char>
bool IsSpace(Char c) {
    // Only space and tab count as blanks, because Lines has already removed the '\r' of each
    // break.
    return c == Char(' ') || c == Char('\t');
}

template <typename Char>
View<Char> Trim(View<Char> s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

template <typename Char>
Char FoldAscii(Char c) {
    return c >= Char('A') && c <= Char('Z') ? Char(c - Char('A') + Char('a')) : c;
}

template <typename Char>
bool SameName(View<Char> a, View<Char> b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// The lines without their breaks; the last one may be empty.
template <typename Char>
std::vector<View<Char>> Lines(View<Char> text) {
    std::vector<View<Char>> lines;
    size_t start = 0;
    // Starting again at start == size yields the text after the last break, so "a\nb" gives "a"
    // and "b", while "a\n" gives "a" and "".
    while (start <= text.size()) {
        size_t end = text.find(Char('\n'), start);
        if (end == View<Char>::npos) end = text.size();
        View<Char> line = text.substr(start, end - start);
        if (!line.empty() && line.back() == Char('\r')) line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    // The empty piece after a final break is dropped, or the output would gain a blank line.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// The name of a section line, or false for any other line.
template <typename Char>
bool SectionName(View<Char> line, View<Char>& name) {
    line = Trim(line);
    if (line.empty() || line.front() != Char('[')) return false;
    size_t close = line.find(Char(']'));
    // With no ']', everything after '[' is the name, and "[abc]" gives close 4 and substr(1, 3),
    // which is "abc".
    name = Trim(line.substr(1, close == View<Char>::npos ? View<Char>::npos : close - 1));
    return true;
}

template <typename Char>
bool IsKeyLine(View<Char> line, View<Char> key) {
    size_t equals = line.find(Char('='));
    // Only the text before the first '=' is the name, so "Key = x" matches the key "key".
    return equals != View<Char>::npos && SameName(Trim(line.substr(0, equals)), key);
}

}  // namespace

template <typename Char>
std::basic_string<Char> WithIniValue(View<Char> text, View<Char> section, View<Char> key, View<Char> value) {
    std::basic_string<Char> line(Trim(key));
    line += Char('=');
    for (Char c : value) line += c == Char('\r') || c == Char('\n') ? Char(' ') : c;

    std::vector<View<Char>> lines = Lines(text);
    // An index equal to lines.size() means no place was found.
    size_t insertAt = lines.size(), replace = lines.size();
    bool inSection = false, found = false;
    // The search ends at the first line of the key, so later duplicates stay as they are.
    for (size_t i = 0; i < lines.size() && replace == lines.size(); ++i) {
        View<Char> name;
        if (SectionName(lines[i], name)) {
            // Only the first matching section is searched, because the next header after it ends
            // the search.
            if (inSection) break;
            inSection = SameName(name, Trim(section));
            // Inserting right after the header is the start, and each non-blank line moves the
            // point, so trailing blank lines stay after the new key.
            if (inSection) found = true, insertAt = i + 1;
        } else if (inSection && IsKeyLine(lines[i], Trim(key))) {
            replace = i;
        } else if (inSection && !Trim(lines[i]).empty()) {
            insertAt = i + 1;
        }
    }

    // Every line of the output ends with CRLF, whatever breaks the input had.
    const Char kBreak[] = {Char('\r'), Char('\n'), Char(0)};
    std::basic_string<Char> out;
    out.reserve(text.size() + line.size() + section.size() + 8);
    for (size_t i = 0; i < lines.size(); ++i) {
        // The new line goes in front of line insertAt.
        if (found && i == insertAt && replace == lines.size()) out.append(line).append(kBreak);
        out.append(i == replace ? View<Char>(line) : lines[i]).append(kBreak);
    }
    // When the section's last non-blank line is the last line of the text, insertAt equals
    // lines.size() and the loop never reaches it.
    if (found && insertAt == lines.size() && replace == lines.size()) out.append(line).append(kBreak);
    if (!found) {
        // A blank line separates the new section from any earlier text.
        if (!lines.empty()) out.append(kBreak);
        out += Char('[');
        out.append(Trim(section));
        out += Char(']');
        out.append(kBreak).append(line).append(kBreak);
    }
    return out;
}

// The template is defined only here, so it is instantiated for both character types.
template std::string WithIniValue<char>(View<char>, View<char>, View<char>, View<char>);
template std::wstring WithIniValue<wchar_t>(View<wchar_t>, View<wchar_t>, View<wchar_t>, View<wchar_t>);
