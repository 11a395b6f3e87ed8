#include "searchui/icon_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/searchui/gdiplus_scope.h"
#include "tests/support/scratch.h"

namespace {

void Put16(std::string& out, uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); }
void Put32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

// A 16 x 16 icon file of one opaque colour (0xRRGGBB).
std::string IconFileOf(uint32_t rgb) {
    const uint32_t pixels = 16 * 16 * 4;
    const uint32_t mask = 16 * 4;
    std::string out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    out += std::string{16, 16, 0, 0};
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 40 + pixels + mask);
    Put32(out, 22);
    Put32(out, 40);
    Put32(out, 16);
    Put32(out, 32);
    Put16(out, 1);
    Put16(out, 32);
    for (int i = 0; i < 6; ++i) Put32(out, 0);
    for (int i = 0; i < 16 * 16; ++i) Put32(out, 0xFF000000u | rgb);
    out += std::string(mask, '\0');
    return out;
}

// The middle pixel's colour, without alpha.
uint32_t Middle(Gdiplus::Bitmap* bitmap) {
    Gdiplus::Color c;
    bitmap->GetPixel(static_cast<INT>(bitmap->GetWidth() / 2), static_cast<INT>(bitmap->GetHeight() / 2), &c);
    return c.GetValue() & 0xFFFFFF;
}

void TouchLater(const std::wstring& path, int hours) {
    HANDLE file = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
    t.QuadPart += static_cast<ULONGLONG>(hours) * 36000000000ull;
    FILETIME later{t.LowPart, t.HighPart};
    ::SetFileTime(file, nullptr, nullptr, &later);
    ::CloseHandle(file);
}

}  // namespace

TEST(IconCache, KeysShareTypeIconsAndKeepOwnIconsApart) {
    const struct {
        const wchar_t* path;
        const wchar_t* key;
    } cases[] = {
        {L"c:\\docs\\report.DOC", L".doc"},
        {L"c:\\docs\\年度报告.docx", L".docx"},
        {L"c:\\dir.v2\\notes.txt", L".txt"},
        {L"c:\\tools\\calc.exe", L"c:\\tools\\calc.exe"},
        {L"c:\\menu\\notepad.lnk", L"c:\\menu\\notepad.lnk"},
        {L"c:\\icons\\app.ICO", L"c:\\icons\\app.ICO"},
        {L"c:\\dir.v2\\readme", L"c:\\dir.v2\\readme"},
        {L"c:\\docs\\trailing.", L"c:\\docs\\trailing."},
    };
    for (const auto& c : cases) EXPECT_EQ(c.key, PathIconKey(c.path)) << c.path;
}

class IconCacheFiles : public ::testing::Test {
protected:
    std::wstring IconFile(const std::wstring& name, uint32_t rgb) {
        std::wstring path = files_.file(name);
        EXPECT_TRUE(WriteFileBytes(path, IconFileOf(rgb)));
        return path;
    }

    GdiplusScope gdiplus_;
    ScratchFolder files_;
    IconCache cache_;
};

// Icon files carry their own picture: each path is an entry of its own, and
// a file written since it was taken is taken again.
TEST_F(IconCacheFiles, ProgramLikeFilesAreKeptPerPathAndFollowTheirFile) {
    const std::wstring red = IconFile(L"red.ico", 0xFF0000);
    const std::wstring blue = IconFile(L"blue.ico", 0x0000FF);
    Gdiplus::Bitmap* first = cache_.Find(IconSource::Path, red);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0xFF0000u, Middle(first));
    ASSERT_NE(nullptr, cache_.Find(IconSource::Path, blue));
    EXPECT_EQ(0x0000FFu, Middle(cache_.Find(IconSource::Path, blue)));
    EXPECT_EQ(2u, cache_.size());

    EXPECT_EQ(first, cache_.Find(IconSource::Path, red));
    IconFile(L"red.ico", 0x00FF00);
    TouchLater(red, 1);
    Gdiplus::Bitmap* again = cache_.Find(IconSource::Path, red);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(0x00FF00u, Middle(again));
    EXPECT_EQ(2u, cache_.size());
}

// Documents of one type share one entry; a source without an icon is not
// remembered, so that it is found once it exists.
TEST_F(IconCacheFiles, DocumentsShareTheirTypeAndFailuresAreNotKept) {
    for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.TXT"}) ASSERT_TRUE(WriteFileBytes(files_.file(name), "x"));
    Gdiplus::Bitmap* first = cache_.Find(IconSource::Path, files_.file(L"a.txt"));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, cache_.Find(IconSource::Path, files_.file(L"b.txt")));
    EXPECT_EQ(first, cache_.Find(IconSource::Path, files_.file(L"c.TXT")));
    EXPECT_EQ(1u, cache_.size());

    const std::wstring later = files_.file(L"later.ico");
    EXPECT_EQ(nullptr, cache_.Find(IconSource::IconFile, later));
    EXPECT_EQ(1u, cache_.size());
    IconFile(L"later.ico", 0x00FF00);
    ASSERT_NE(nullptr, cache_.Find(IconSource::IconFile, later));
    EXPECT_EQ(nullptr, cache_.Find(IconSource::Path, L""));
}

TEST_F(IconCacheFiles, ScaledCopiesHaveTheAskedSide) {
    const std::wstring red = IconFile(L"red.ico", 0xFF0000);
    for (int side : {30, 20, 30}) {
        Gdiplus::Bitmap* scaled = cache_.FindScaled(IconSource::IconFile, red, side);
        ASSERT_NE(nullptr, scaled);
        EXPECT_EQ(static_cast<UINT>(side), scaled->GetWidth());
        EXPECT_EQ(static_cast<UINT>(side), scaled->GetHeight());
        EXPECT_EQ(0xFF0000u, Middle(scaled));
    }
    EXPECT_EQ(nullptr, cache_.FindScaled(IconSource::IconFile, files_.file(L"none.ico"), 30));
}

TEST_F(IconCacheFiles, StaysBounded) {
    const std::string icon = IconFileOf(0xFF0000);
    for (size_t i = 0; i < IconCache::kMaxEntries + 20; ++i) {
        const std::wstring path = files_.file(L"i" + std::to_wstring(i) + L".ico");
        ASSERT_TRUE(WriteFileBytes(path, icon));
        ASSERT_NE(nullptr, cache_.Find(IconSource::IconFile, path));
        ASSERT_LE(cache_.size(), IconCache::kMaxEntries);
    }
}
