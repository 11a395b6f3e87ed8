/*
 * Caches icons as GDI+ bitmaps. Each is keyed by its source kind and by either its full path or,
 * for files whose kind shares one icon, their lowercased extension. Lookup extracts the icon by
 * kind, converts it and stores it. Per-path entries also keep the file's last write time, so an
 * edited file gets its icon read again. FindScaled keeps one scaled copy per entry. When the cache
 * holds kMaxEntries, adding a new key clears it all.
 */
#include "searchui/icon_cache.h"

#include "catalog/apps_folder.h"
#include "catalog/packaged_apps.h"
#include "catalog/shell_folders.h"
#include "catalog/sysinfo/text.h"
#include "infra/win/handle.h"
#include "shell/skin_icons.h"

namespace {

// Kinds whose files hold icon resources of their own, or point at one.
constexpr const wchar_t* kOwnIconKinds[] = {L".exe", L".dll", L".ico", L".icl", L".cpl", L".scr", L".ocx",
                                            L".cur", L".ani", L".lnk", L".url", L".pif", L".msc", L".appref-ms"};

// On failure, written is left untouched, so the caller's zero time stays.
bool WrittenAt(const std::wstring& path, FILETIME& written) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    written = data.ftLastWriteTime;
    return true;
}

HICON Extract(IconSource kind, const std::wstring& source) {
    switch (kind) {
    case IconSource::Path: return IsAppsFolderPath(source) ? PackagedAppIcon(source) : AssociatedIcon(source);
    case IconSource::ShellFolder: return ShellFolderIcon(source);
    case IconSource::IconFile: return LoadIconFile(source);
    }
    return nullptr;
}

}  // namespace

std::wstring PathIconKey(const std::wstring& path) {
    if (IsAppsFolderPath(path)) return path;
    // Only a dot after the last separator starts an extension. So "C:\\a.b\\readme" and "x." both
    // key on the whole path.
    size_t dot = path.find_last_of(L".\\/");
    if (dot == std::wstring::npos || path[dot] != L'.' || dot + 1 == path.size()) return path;
    // Example: "Photo.JPG" gives the shared key ".jpg", while ".exe" or ".lnk" files keep their
    // full path.
    std::wstring extension = LowerKeepWide(path.substr(dot));
    for (const wchar_t* own : kOwnIconKinds) {
        if (extension == own) return path;
    }
    return extension;
}

IconCache::Entry* IconCache::Lookup(IconSource kind, const std::wstring& source) {
    if (source.empty()) return nullptr;
    std::wstring key = kind == IconSource::Path ? PathIconKey(source) : source;
    // True for own-icon kinds, apps-folder paths and paths without an extension, all of which are
    // keyed by full path.
    const bool perPath = kind == IconSource::Path && key == source;
    // The kind's digit leads the key, so the same text under two kinds never shares an entry.
    key.insert(key.begin(), static_cast<wchar_t>(L'0' + static_cast<int>(kind)));
    FILETIME written{};
    // Shared keys keep a zero time. A missing file also reads as zero, so its cached entry still
    // matches.
    if (perPath) WrittenAt(source, written);
    auto it = entries_.find(key);
    // A per-path entry whose write time differs is extracted again and replaced under the same
    // key.
    if (it != entries_.end() && ::CompareFileTime(&it->second.written, &written) == 0) return &it->second;
    win::unique_hicon icon(Extract(kind, source));
    std::unique_ptr<Gdiplus::Bitmap> bitmap = IconToBitmap(icon.get());
    // A failure is not kept: the next row of the kind may well have an icon.
    if (!bitmap) return nullptr;
    // Only a new key can clear the cache, and a refreshed key reuses its slot. Pointers returned
    // earlier stay valid only until a clear or a replacement of their entry.
    if (it == entries_.end() && entries_.size() >= kMaxEntries) entries_.clear();
    Entry& entry = entries_[key];
    // Replacing an entry also drops its scaled copy (null, side 0).
    entry = Entry{std::move(bitmap), nullptr, 0, written};
    return &entry;
}

Gdiplus::Bitmap* IconCache::Find(IconSource kind, const std::wstring& source) {
    Entry* entry = Lookup(kind, source);
    return entry ? entry->icon.get() : nullptr;
}

Gdiplus::Bitmap* IconCache::FindScaled(IconSource kind, const std::wstring& source, int side) {
    Entry* entry = Lookup(kind, source);
    if (!entry || side <= 0) return nullptr;
    // The copy is redrawn when none exists or its side differs, so alternating sides redraw every
    // time.
    if (!entry->scaled || entry->side != side) {
        auto scaled = std::make_unique<Gdiplus::Bitmap>(side, side, PixelFormat32bppPARGB);
        // When the new bitmap fails, null is returned and the old scaled copy is kept.
        if (scaled->GetLastStatus() != Gdiplus::Ok) return nullptr;
        Gdiplus::Graphics g(scaled.get());
        g.Clear(Gdiplus::Color(0, 0, 0, 0));
        g.DrawImage(entry->icon.get(), 0, 0, side, side);
        entry->scaled = std::move(scaled);
        entry->side = side;
    }
    return entry->scaled.get();
}
