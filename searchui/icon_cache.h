#pragma once
// The icons that result rows and the search box draw, each taken from the
// shell once and kept as a GDI+ bitmap: the shell needs milliseconds for one
// associated icon, and every keystroke repaints up to nine rows. Files of
// kinds whose icon comes from their type share one entry per extension;
// programs, shortcuts and icon files, which carry icons of their own, have
// one entry per path, taken again when the file was written since.
// Window thread only.

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <string>
#include <unordered_map>

enum class IconSource {
    Path,         // the shell's associated icon of a file or program
    ShellFolder,  // a special folder's icon, by its display name
    IconFile,     // an .ico file read at its natural size
};

class IconCache {
public:
    // The icon as a bitmap at its natural size, or null when there is none.
    // Valid until the next call.
    Gdiplus::Bitmap* Find(IconSource kind, const std::wstring& source);
    // The same icon scaled once to side x side, for drawing unscaled.
    Gdiplus::Bitmap* FindScaled(IconSource kind, const std::wstring& source, int side);
    size_t size() const { return entries_.size(); }

    // Entries kept before the cache starts over.
    static constexpr size_t kMaxEntries = 512;

private:
    struct Entry {
        std::unique_ptr<Gdiplus::Bitmap> icon;
        std::unique_ptr<Gdiplus::Bitmap> scaled;
        int side = 0;
        FILETIME written{};  // of the file, for entries kept per path
    };
    Entry* Lookup(IconSource kind, const std::wstring& source);

    std::unordered_map<std::wstring, Entry> entries_;
};

// The key a path's icon is kept under: its extension (lowered), or the path
// itself for kinds that can carry an icon of their own, for files without
// an extension and for apps of the Apps folder.
std::wstring PathIconKey(const std::wstring& path);
