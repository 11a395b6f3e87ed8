#include "catalog/json_stream.h"

#include <algorithm>
#include <cstring>

#include "catalog/json_text.h"

namespace {

enum class Tok { kObjectBegin, kObjectEnd, kArrayBegin, kArrayEnd, kString, kNumber, kTrue, kFalse, kNull,
                 kComment, kComma, kColon, kEnd, kError };

struct Token {
    Tok type;
    const char* begin;
    const char* end;
};

// Where a value sits: the size of its flattened path, and whether that path
// ends in a dot, in which case an object there adds no dot before its members.
struct Place {
    uint64_t pathSize;
    bool endsInDot;
};

struct MemberName {
    uint32_t offset = 0;
    uint32_t size = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

uint64_t DecimalDigits(uint32_t n) {
    uint64_t digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

class Reader {
public:
    Reader(std::string_view text, JsonDocument& document)
        : current_(text.data()), end_(text.data() + text.size()), nodes_(document.nodes), texts_(document.texts) {}

    bool ReadDocument() {
        if (end_ - current_ >= 3 && std::memcmp(current_, "\xEF\xBB\xBF", 3) == 0) current_ += 3;
        return ReadValue(MemberName{}, Place{1, true}, 1);
    }

private:
    void SkipSpaces() {
        while (current_ != end_ && (*current_ == ' ' || *current_ == '\t' || *current_ == '\r' || *current_ == '\n'))
            ++current_;
    }

    Token Next();
    Token NextSkippingComments() {
        Token token = Next();
        while (token.type == Tok::kComment) token = Next();
        return token;
    }
    bool Match(const char* rest, size_t size) {
        if (static_cast<size_t>(end_ - current_) < size || std::memcmp(current_, rest, size) != 0) return false;
        current_ += size;
        return true;
    }
    char Advance(const char*& p) { return (current_ = p) < end_ ? *p++ : '\0'; }
    void SkipNumber();
    bool SkipString();
    bool SkipComment();

    bool ReadValue(MemberName name, Place place, unsigned depth);
    bool ReadObject(MemberName name, Place place, unsigned depth);
    bool ReadArray(MemberName name, Place place, unsigned depth);
    bool AddScalar(MemberName name, Place place, const Token& token);
    size_t OpenContainer(MemberName name, JsonKind kind);
    void CloseContainer(size_t index, uint32_t children);

    const char* current_;
    const char* const end_;
    std::vector<JsonNode>& nodes_;
    std::string& texts_;
    uint64_t pathBytes_ = 0;
};

// A token that fails consumes what it looked at, as many bytes as the reading
// has always skipped over: after a comment behind an object member, the next
// token counts as the separator whatever it is, so where it ends matters.
Token Reader::Next() {
    SkipSpaces();
    Token token{Tok::kError, current_, current_};
    if (current_ == end_) {
        token.type = Tok::kEnd;
        return token;
    }
    switch (*current_++) {
    case '{': token.type = Tok::kObjectBegin; break;
    case '}': token.type = Tok::kObjectEnd; break;
    case '[': token.type = Tok::kArrayBegin; break;
    case ']': token.type = Tok::kArrayEnd; break;
    case ',': token.type = Tok::kComma; break;
    case ':': token.type = Tok::kColon; break;
    case '\0': token.type = Tok::kEnd; break;  // a NUL byte ends the text, and is stepped over
    case '"':
        if (SkipString()) token.type = Tok::kString;
        break;
    case '/':
        if (SkipComment()) token.type = Tok::kComment;
        break;
    case '-':
    case '+':
        if (current_ != end_ && *current_ == 'I') {  // an infinity spelt out: refused
            ++current_;
            break;
        }
        SkipNumber();
        token.type = Tok::kNumber;
        break;
    case 't':
        if (Match("rue", 3)) token.type = Tok::kTrue;
        break;
    case 'f':
        if (Match("alse", 4)) token.type = Tok::kFalse;
        break;
    case 'n':
        if (Match("ull", 3)) token.type = Tok::kNull;
        break;
    default:
        if (IsDigit(current_[-1])) {
            SkipNumber();
            token.type = Tok::kNumber;
        }
        break;
    }
    token.end = current_;
    return token;
}

// Digits, then optionally a point and digits, then optionally an exponent
// mark, a sign and digits; whether that spells a number is decided later.
void Reader::SkipNumber() {
    const char* p = current_;
    char c = '0';
    while (IsDigit(c)) c = Advance(p);
    if (c == '.') {
        c = Advance(p);
        while (IsDigit(c)) c = Advance(p);
    }
    if (c == 'e' || c == 'E') {
        c = Advance(p);
        if (c == '+' || c == '-') c = Advance(p);
        while (IsDigit(c)) c = Advance(p);
    }
}

bool Reader::SkipString() {
    char c = 0;
    while (current_ != end_) {
        c = *current_++;
        if (c == '\\') {
            if (current_ != end_) ++current_;
        } else if (c == '"') {
            break;
        }
    }
    return c == '"';
}

// An unclosed block comment whose text ends in '/' counts as closed: nothing
// can follow it, so no document reads differently for it.
bool Reader::SkipComment() {
    const char kind = current_ != end_ ? *current_++ : '\0';
    if (kind == '*') {
        while (end_ - current_ > 1) {
            const char c = *current_++;
            if (c == '*' && *current_ == '/') break;
        }
        return current_ != end_ && *current_++ == '/';
    }
    if (kind != '/') return false;
    while (current_ != end_) {
        const char c = *current_++;
        if (c == '\n') break;
        if (c == '\r') {
            if (current_ != end_ && *current_ == '\n') ++current_;
            break;
        }
    }
    return true;
}

bool Reader::ReadValue(MemberName name, Place place, unsigned depth) {
    if (depth > kJsonDepthLimit) return false;
    const Token token = NextSkippingComments();
    switch (token.type) {
    case Tok::kObjectBegin:
        return ReadObject(name, place, depth);
    case Tok::kArrayBegin:
        return ReadArray(name, place, depth);
    case Tok::kString:
    case Tok::kNumber:
    case Tok::kTrue:
    case Tok::kFalse:
    case Tok::kNull:
        return AddScalar(name, place, token);
    default:
        return false;
    }
}

bool Reader::AddScalar(MemberName name, Place place, const Token& token) {
    pathBytes_ += place.pathSize;
    if (pathBytes_ > kMaxJsonPathBytes) return false;
    const size_t offset = texts_.size();
    bool ok = true;
    switch (token.type) {
    case Tok::kString: ok = AppendJsonStringText(token.begin + 1, token.end - 1, texts_); break;
    case Tok::kNumber: ok = AppendJsonNumberText(token.begin, token.end, texts_); break;
    case Tok::kTrue: texts_ += "true"; break;
    case Tok::kFalse: texts_ += "false"; break;
    default: texts_ += "null"; break;
    }
    if (!ok) return false;
    JsonNode node{};
    node.name = name.offset;
    node.nameSize = name.size;
    node.kind = static_cast<uint32_t>(JsonKind::kScalar);
    node.value = static_cast<uint32_t>(offset);
    node.valueSize = static_cast<uint32_t>(texts_.size() - offset);
    nodes_.push_back(node);
    return true;
}

size_t Reader::OpenContainer(MemberName name, JsonKind kind) {
    JsonNode node{};
    node.name = name.offset;
    node.nameSize = name.size;
    node.kind = static_cast<uint32_t>(kind);
    nodes_.push_back(node);
    return nodes_.size() - 1;
}

void Reader::CloseContainer(size_t index, uint32_t children) {
    nodes_[index].value = static_cast<uint32_t>(nodes_.size());
    nodes_[index].valueSize = children;
}

// A repeated member name is kept as read; the flattening keeps its last value.
bool Reader::ReadObject(MemberName name, Place place, unsigned depth) {
    const size_t index = OpenContainer(name, JsonKind::kObject);
    const uint64_t membersPath = place.pathSize + (place.endsInDot ? 0 : 1);
    uint32_t children = 0;
    for (;;) {
        const Token key = NextSkippingComments();
        if (key.type == Tok::kObjectEnd) break;  // an empty object, or a comma before the brace
        if (key.type != Tok::kString) return false;
        MemberName member{static_cast<uint32_t>(texts_.size()), 0};
        if (!AppendJsonStringText(key.begin + 1, key.end - 1, texts_)) return false;
        member.size = static_cast<uint32_t>(texts_.size() - member.offset);
        if (Next().type != Tok::kColon) return false;
        const bool endsInDot = member.size == 0 || texts_.back() == '.';
        if (!ReadValue(member, Place{membersPath + member.size, endsInDot}, depth + 1)) return false;
        ++children;
        Token separator = Next();
        if (separator.type == Tok::kComment) {
            // Whatever token follows the comments stands for the comma.
            separator = NextSkippingComments();
            if (separator.type == Tok::kObjectEnd) break;
            continue;
        }
        if (separator.type == Tok::kObjectEnd) break;
        if (separator.type != Tok::kComma) return false;
    }
    CloseContainer(index, children);
    return true;
}

bool Reader::ReadArray(MemberName name, Place place, unsigned depth) {
    const size_t index = OpenContainer(name, JsonKind::kArray);
    uint32_t children = 0;
    for (;;) {
        SkipSpaces();
        if (current_ != end_ && *current_ == ']') {  // an empty array, or a comma before the bracket
            ++current_;
            break;
        }
        const uint64_t elementPath = place.pathSize + 2 + DecimalDigits(children);
        if (!ReadValue(MemberName{}, Place{elementPath, false}, depth + 1)) return false;
        ++children;
        const Token separator = NextSkippingComments();
        if (separator.type == Tok::kArrayEnd) break;
        if (separator.type != Tok::kComma) return false;
    }
    CloseContainer(index, children);
    return true;
}

// At most one value starts after each '[', ':' and ',' outside strings and
// comments, plus the document's own, and no text holds more than one value
// per two bytes: room for the nodes at once, where growing the table step by
// step copied it over and over. Only a hint: text after the document counts
// too.
size_t MostValues(std::string_view text) {
    size_t count = 1;
    size_t i = 0;
    auto skipPast = [&](std::string_view end) {
        const size_t found = text.find(end, i);
        i = found == std::string_view::npos ? text.size() : found + end.size();
    };
    while (i < text.size()) {
        const char c = text[i++];
        if (c == '"') {
            while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
            ++i;
        } else if (c == '/' && i < text.size() && (text[i] == '*' || text[i] == '/')) {
            const bool block = text[i++] == '*';
            skipPast(block ? "*/" : "\n");
        } else if (c == '[' || c == ':' || c == ',') {
            ++count;
        }
    }
    return std::min(count, text.size() / 2 + 1);
}

}  // namespace

bool ReadJsonDocument(std::string_view text, JsonDocument& document) {
    document.nodes.clear();
    document.texts.clear();
    if (text.size() > kMaxJsonTextBytes) return false;
    document.texts.reserve(text.size());
    document.nodes.reserve(MostValues(text));
    return Reader(text, document).ReadDocument();
}
