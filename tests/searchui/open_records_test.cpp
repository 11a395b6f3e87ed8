/*
 * Checks the text records written when a result is opened, when the window is hidden and when
 * nothing is found. Each record is key=value pairs joined by & in a fixed order, and wide texts
 * come out as UTF-8.
 */
#include "searchui/open_records.h"

#include <gtest/gtest.h>

namespace {

// The four ways of opening differ only in OpenWay, and the file flag alone picks File or Directory
// for FileOrDirectory.
TEST(OpenFileRecord, EachWayOfOpening) {
    struct Case {
        const wchar_t* way;
        bool file;
        const char* expected;
    } cases[] = {
        {L"LBClick", true,
         "Type=OpenFile&SearchType=document&Index=2&OpenWay=LBClick&InputText=rep&Description=report.txt"
         "&FileOrDirectory=File&File=c:\\docs\\report.txt"},
        {L"ByReturn", true,
         "Type=OpenFile&SearchType=document&Index=2&OpenWay=ByReturn&InputText=rep&Description=report.txt"
         "&FileOrDirectory=File&File=c:\\docs\\report.txt"},
        {L"QuickKey", false,
         "Type=OpenFile&SearchType=document&Index=2&OpenWay=QuickKey&InputText=rep&Description=report.txt"
         "&FileOrDirectory=Directory&File=c:\\docs\\report.txt"},
        {L"ByMenu", false,
         "Type=OpenFile&SearchType=document&Index=2&OpenWay=ByMenu&InputText=rep&Description=report.txt"
         "&FileOrDirectory=Directory&File=c:\\docs\\report.txt"},
    };
    for (const Case& c : cases) {
        OpenFileFields f{L"document", 2, c.way, L"rep", L"report.txt", c.file, L"c:\\docs\\report.txt"};
        EXPECT_EQ(c.expected, OpenFileRecord(f));
    }
}

TEST(OpenFileRecord, EnterWithNoSelection) {
    // Enter with no row selected still makes a record: the index -1 is written as it is, and each
    // empty text leaves its key with nothing after the equals sign.
    OpenFileFields f{L"software", -1, L"ByReturn", L"", L"", true, L""};
    EXPECT_EQ("Type=OpenFile&SearchType=software&Index=-1&OpenWay=ByReturn&InputText=&Description="
              "&FileOrDirectory=File&File=",
              OpenFileRecord(f));
}

TEST(OpenFileRecord, TextsAreUtf8) {
    OpenFileFields f{L"music", 0, L"LBClick", L"歌", L"歌.mp3", true, L"d:\\歌.mp3"};
    // Values go in with no escaping: the path's backslashes stay as they are, and the wide
    // characters appear as their UTF-8 bytes.
    EXPECT_EQ("Type=OpenFile&SearchType=music&Index=0&OpenWay=LBClick&InputText=\xE6\xAD\x8C"
              "&Description=\xE6\xAD\x8C.mp3&FileOrDirectory=File&File=d:\\\xE6\xAD\x8C.mp3",
              OpenFileRecord(f));
}

TEST(SearchWindowRecords, HideAndNotFound) {
    EXPECT_EQ("Type=HideMainDlg&Way=QuickKey_Alt+X", HideMainDlgRecord(L"QuickKey_Alt+X"));
    EXPECT_EQ("Type=ResultNotFound&SearchType=video&InputText=xyz", ResultNotFoundRecord(L"video", L"xyz"));
}

}  // namespace
