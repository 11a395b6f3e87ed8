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

// Depth is bounded by the parser's stack limit.
void Flatten(const Json::Value& value, const std::string& path, JsonPathMap& map) {
    if (value.isArray()) {
        for (Json::ArrayIndex i = 0; i < value.size(); ++i)
            Flatten(value[i], path + "[" + std::to_string(i) + "]", map);
    } else if (value.isObject()) {
        const std::string prefix = (!path.empty() && path.back() == '.') ? path : path + ".";
        for (auto it = value.begin(); it != value.end(); ++it) Flatten(*it, prefix + it.name(), map);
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
        Flatten(root, ".", flat);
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
