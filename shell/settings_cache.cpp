#include "shell/settings_cache.h"

namespace {

// Keys are case-insensitive, as the profile functions treat them; the
// default is part of the question because an absent key answers with it.
std::wstring QuestionId(wchar_t kind, const wchar_t* key, const std::wstring& defaultText) {
    std::wstring id(1, kind);
    for (const wchar_t* c = key; *c; ++c) id += (*c >= L'A' && *c <= L'Z') ? static_cast<wchar_t>(*c + 32) : *c;
    id += L'\0';
    id += defaultText;
    return id;
}

}  // namespace

SettingsReadCache& SettingsReadCache::Instance() {
    static SettingsReadCache cache;
    return cache;
}

bool SettingsReadCache::Stamp::operator==(const Stamp& o) const {
    return exists == o.exists && size == o.size && ::CompareFileTime(&created, &o.created) == 0 &&
           ::CompareFileTime(&written, &o.written) == 0;
}

SettingsReadCache::Stamp SettingsReadCache::StampOf(const std::wstring& file) {
    Stamp s;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) return s;
    s.exists = true;
    s.created = data.ftCreationTime;
    s.written = data.ftLastWriteTime;
    s.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return s;
}

// The stamp is taken before the file is read, so an answer read across a
// change of the file is kept under the older stamp and not used again.
SettingsReadCache::Answer SettingsReadCache::Get(const std::wstring& file, std::wstring id,
                                                 const std::function<Answer()>& read) {
    const Stamp stamp = StampOf(file);
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (file != file_ || !(stamp == stamp_)) {
            answers_.clear();
            file_ = file;
            stamp_ = stamp;
            ++generation_;
        }
        auto it = answers_.find(id);
        if (it != answers_.end()) return it->second;
        generation = generation_;
    }
    Answer answer = read();
    std::lock_guard<std::mutex> hold(lock_);
    if (generation == generation_) answers_.emplace(std::move(id), answer);
    return answer;
}

int SettingsReadCache::Int(const std::wstring& file, const wchar_t* key, int defaultValue,
                           const std::function<int()>& read) {
    return Get(file, QuestionId(L'i', key, std::to_wstring(defaultValue)), [&read] { return Answer{read(), {}}; })
        .number;
}

std::wstring SettingsReadCache::String(const std::wstring& file, const wchar_t* key, const wchar_t* defaultValue,
                                       const std::function<std::wstring()>& read) {
    return Get(file, QuestionId(L's', key, defaultValue ? defaultValue : L""), [&read] { return Answer{0, read()}; })
        .text;
}

void SettingsReadCache::Forget() {
    std::lock_guard<std::mutex> hold(lock_);
    answers_.clear();
    ++generation_;
}
