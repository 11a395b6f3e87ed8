#include "catalog/json_path_map.h"

#include <windows.h>

#include <json/json.h>

#include <cstdio>
#include <memory>

#include "infra/win/handle.h"
#include "online/decr_envelope.h"

namespace {

std::string ValueText(const Json::Value& value) {
    char buf[64];
    switch (value.type()) {
    case Json::nullValue:
        return "null";
    case Json::intValue:
        return std::to_string(value.asLargestInt());
    case Json::uintValue:
        return std::to_string(value.asLargestUInt());
    case Json::realValue:
        std::snprintf(buf, sizeof buf, "%.16g", value.asDouble());
        return buf;
    case Json::booleanValue:
        return value.asBool() ? "true" : "false";
    default:
        return value.asString();
    }
}

// Depth is bounded by the parser's stack limit. One path buffer grows and
// shrinks along the walk: a rule file holds up to a million values, and a new
// path text per value was most of the cost of reading it.
void Flatten(const Json::Value& value, std::string& path, JsonPathMap& map) {
    const size_t base = path.size();
    if (value.isArray()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            path += '[';
            path += std::to_string(it.index());
            path += ']';
            Flatten(*it, path, map);
            path.resize(base);
        }
    } else if (value.isObject()) {
        if (path.empty() || path.back() != '.') path += '.';
        const size_t members = path.size();
        for (auto it = value.begin(); it != value.end(); ++it) {
            const char* end = nullptr;
            const char* name = it.memberName(&end);
            path.append(name, static_cast<size_t>(end - name));
            Flatten(*it, path, map);
            path.resize(members);
        }
        path.resize(base);
    } else {
        map.emplace(path, ValueText(value));
    }
}

bool ParseDocument(const std::string& text, Json::Value& root) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["strictRoot"] = false;
    builder["stackLimit"] = kJsonDepthLimit;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
}

bool ReadWholeFile(const std::wstring& path, std::string& content) {
    win::unique_file file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 ||
        static_cast<unsigned long long>(size.QuadPart) > kMaxJsonFileBytes)
        return false;
    content.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!::ReadFile(file.get(), &content[0], static_cast<DWORD>(content.size()), &read, nullptr) ||
        read != content.size())
        return false;
    return true;
}

}  // namespace

int ParseJsonPathMap(const std::string& text, JsonPathMap& map) {
    if (text.empty()) return -1;
    try {
        Json::Value root;
        if (!ParseDocument(text, root)) return -1;
        JsonPathMap flat;
        std::string path = ".";
        Flatten(root, path, flat);
        if (map.empty())
            map.swap(flat);
        else
            map.insert(flat.begin(), flat.end());
        return 0;
    } catch (...) {
        return -1;
    }
}

int LoadJsonPathMap(const std::wstring& path, JsonPathMap& map) {
    try {
        std::string content;
        if (!ReadWholeFile(path, content)) return -1;
        UnwrapDecrEnvelope(content);
        return ParseJsonPathMap(content, map);
    } catch (...) {
        return -1;
    }
}
