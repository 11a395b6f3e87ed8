/*
 * Reads JSON from text or a file and hands its flattened paths either to a visitor or into a
 * JsonPathMap. The file forms read the whole file, pass it through UnwrapDecrEnvelope, then go
 * through the text forms. Every public entry point turns a thrown exception into -1.
 */
#include "catalog/json_path_map.h"

#include <windows.h>

#include "catalog/json_stream.h"
#include "infra/win/handle.h"
#include "online/decr_envelope.h"

namespace {

bool ReadWholeFile(const std::wstring& path, std::string& content) {
    win::unique_file file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size{};
    // A zero-byte file is refused along with one over kMaxJsonFileBytes, so the size that is read
    // always fits the DWORD that ReadFile takes.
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

int ParseJsonPaths(std::string_view text, const JsonPathVisitor& visit) {
    if (text.empty()) return -1;
    try {
        JsonDocument document;
        if (!ReadJsonDocument(text, document)) return -1;
        FlattenJsonDocument(document, visit);
        return 0;
    } catch (...) {
        return -1;
    }
}

int LoadJsonPaths(const std::wstring& path, const JsonPathVisitor& visit) {
    try {
        std::string content;
        if (!ReadWholeFile(path, content)) return -1;
        UnwrapDecrEnvelope(content);
        return ParseJsonPaths(content, visit);
    } catch (...) {
        return -1;
    }
}

int ParseJsonPathMap(const std::string& text, JsonPathMap& map) {
    try {
        // Paths are built apart and merged only on success, so a failed parse leaves map as it
        // was, and insert keeps the values of paths map already holds.
        JsonPathMap flat;
        // Paths arrive in order: each goes in at the end, with no search.
        auto add = [&flat](std::string_view path, std::string_view value) { flat.emplace_hint(flat.end(), path, value); };
        if (ParseJsonPaths(text, add) != 0) return -1;
        // An empty map takes the new one whole instead of copying it node by node.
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
