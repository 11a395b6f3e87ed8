#pragma once
// Move-only owners for every kind of handle the program keeps. One template,
// one traits struct per kind: the traits name the empty value and the call
// that gives the handle back to the system.

#include <windows.h>
#include <commctrl.h>
#include <wininet.h>

#include <utility>

namespace win {

template <typename Traits>
class unique_any {
public:
    using pointer = typename Traits::type;

    unique_any() noexcept = default;
    explicit unique_any(pointer value) noexcept : value_(value) {}
    ~unique_any() { reset(); }

    unique_any(const unique_any&) = delete;
    unique_any& operator=(const unique_any&) = delete;
    unique_any(unique_any&& other) noexcept : value_(other.release()) {}
    unique_any& operator=(unique_any&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    pointer get() const noexcept { return value_; }
    bool valid() const noexcept { return value_ != Traits::empty(); }
    explicit operator bool() const noexcept { return valid(); }

    pointer release() noexcept { return std::exchange(value_, Traits::empty()); }

    // Replacing a handle gives the old one back first, even when the new value
    // is the same kind of empty.
    void reset(pointer value = Traits::empty()) noexcept {
        pointer old = std::exchange(value_, value);
        if (old != Traits::empty() && old != value) Traits::close(old);
    }

    // For out-parameters of creating calls: frees what is held first.
    pointer* put() noexcept {
        reset();
        return &value_;
    }

private:
    pointer value_ = Traits::empty();
};

template <typename T, T Empty, auto Close>
struct simple_traits {
    using type = T;
    static constexpr T empty() noexcept { return Empty; }
    static void close(T value) noexcept { Close(value); }
};

struct handle_traits {  // kernel objects whose empty value is null
    using type = HANDLE;
    static HANDLE empty() noexcept { return nullptr; }
    static void close(HANDLE h) noexcept { ::CloseHandle(h); }
};
struct file_traits {  // CreateFile and friends answer INVALID_HANDLE_VALUE
    using type = HANDLE;
    static HANDLE empty() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) noexcept { ::CloseHandle(h); }
};
struct find_traits {
    using type = HANDLE;
    static HANDLE empty() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) noexcept { ::FindClose(h); }
};
struct hkey_traits {
    using type = HKEY;
    static HKEY empty() noexcept { return nullptr; }
    static void close(HKEY k) noexcept { ::RegCloseKey(k); }
};
struct hinternet_traits {
    using type = HINTERNET;
    static HINTERNET empty() noexcept { return nullptr; }
    static void close(HINTERNET h) noexcept { ::InternetCloseHandle(h); }
};
template <typename G>
struct gdi_traits {
    using type = G;
    static G empty() noexcept { return nullptr; }
    static void close(G g) noexcept { ::DeleteObject(g); }
};
struct hicon_traits {
    using type = HICON;
    static HICON empty() noexcept { return nullptr; }
    static void close(HICON h) noexcept { ::DestroyIcon(h); }
};
struct hmenu_traits {
    using type = HMENU;
    static HMENU empty() noexcept { return nullptr; }
    static void close(HMENU h) noexcept { ::DestroyMenu(h); }
};
struct himagelist_traits {
    using type = HIMAGELIST;
    static HIMAGELIST empty() noexcept { return nullptr; }
    static void close(HIMAGELIST h) noexcept { ::ImageList_Destroy(h); }
};
struct hmodule_traits {
    using type = HMODULE;
    static HMODULE empty() noexcept { return nullptr; }
    static void close(HMODULE h) noexcept { ::FreeLibrary(h); }
};
struct virtual_traits {  // whole regions of VirtualAlloc, given back to the system at once
    using type = void*;
    static void* empty() noexcept { return nullptr; }
    static void close(void* p) noexcept { ::VirtualFree(p, 0, MEM_RELEASE); }
};
struct heap_traits {
    using type = HANDLE;
    static HANDLE empty() noexcept { return nullptr; }
    static void close(HANDLE h) noexcept { ::HeapDestroy(h); }
};

using unique_handle = unique_any<handle_traits>;
using unique_file = unique_any<file_traits>;
using unique_find = unique_any<find_traits>;
using unique_hkey = unique_any<hkey_traits>;
using unique_hinternet = unique_any<hinternet_traits>;
using unique_hfont = unique_any<gdi_traits<HFONT>>;
using unique_hbrush = unique_any<gdi_traits<HBRUSH>>;
using unique_hbitmap = unique_any<gdi_traits<HBITMAP>>;
using unique_hrgn = unique_any<gdi_traits<HRGN>>;
using unique_hicon = unique_any<hicon_traits>;
using unique_hmenu = unique_any<hmenu_traits>;
using unique_himagelist = unique_any<himagelist_traits>;
using unique_hmodule = unique_any<hmodule_traits>;
using unique_heap = unique_any<heap_traits>;
using unique_virtual = unique_any<virtual_traits>;

}  // namespace win
