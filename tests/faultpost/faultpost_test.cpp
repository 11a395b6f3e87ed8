/*
 * Exercises the crash uploader's parts one by one: option parsing with getopt_long-style messages,
 * the archive file name, the trace name read from an ini file, zip writing through CZLib and
 * UploadFile's cleanup. Parsing fills a FaultpostOptions, writes text to separate output and error
 * strings, and returns whether to run or to exit. ReadZip opens each finished archive with minizip
 * so the tests can check member names, full contents, CRCs, compression method and DOS times apart
 * from the writer.
 */
#include <windows.h>

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <string>
#include <vector>

#include "crash/faultpost/archive_name.h"
#include "crash/faultpost/fp_options.h"
#include "crash/faultpost/ftp_upload.h"
#include "crash/faultpost/zlib_archive.h"
#include "tests/support/scratch.h"

namespace {

// outStart is compared only as a prefix, since the help and version texts are long. err must match
// as a whole.
struct OptionCase {
    std::vector<std::string> args;
    ParseOutcome outcome;
    const char* outStart;  // expected beginning of what goes to standard output
    const char* err;       // expected error text
};

// --help followed by an unknown option still exits cleanly. --vers is a unique prefix of
// --version, while --ver also fits --verbose. -V followed by --version counts as one option given
// twice, and a non-option word such as noShow is accepted.
TEST(FaultpostOptions, ParsesLikeGetoptLong) {
    const std::string help = FaultpostHelpText();
    const OptionCase cases[] = {
        {{"faultpost"}, ParseOutcome::Run, "", ""},
        {{"faultpost", "noShow"}, ParseOutcome::Run, "", ""},
        {{"faultpost", "--silent", "--verbose"}, ParseOutcome::Run, "", ""},
        {{"faultpost", "-h"}, ParseOutcome::ExitOk, "faultpost 0.0.0.1.20081027\n\n", ""},
        {{"faultpost", "--help", "--bogus"}, ParseOutcome::ExitOk, "faultpost 0.0.0.1.20081027\n\n", ""},
        {{"faultpost", "-V"}, ParseOutcome::ExitOk, "faultpost 0.0.0.1.20081027\nCopyright", ""},
        {{"faultpost", "--vers"}, ParseOutcome::ExitOk, "faultpost 0.0.0.1.20081027\n", ""},
        {{"faultpost", "--silent", "--silent"}, ParseOutcome::ExitFailure, "",
         "faultpost: `--silent' option given more than once\n"},
        {{"faultpost", "--verbose", "--verbose"}, ParseOutcome::ExitFailure, "",
         "faultpost: `--verbose' option given more than once\n"},
        {{"faultpost", "--file=a", "--file", "b"}, ParseOutcome::ExitFailure, "",
         "faultpost: `--file' option given more than once\n"},
        {{"faultpost", "-V", "--version"}, ParseOutcome::ExitFailure, "",
         "faultpost: `--version' (`-V') option given more than once\n"},
        {{"faultpost", "--bogus"}, ParseOutcome::ExitFailure, "", "faultpost: unrecognized option `--bogus'\n"},
        {{"faultpost", "--silent=1"}, ParseOutcome::ExitFailure, "",
         "faultpost: option `--silent' doesn't allow an argument\n"},
        {{"faultpost", "--file"}, ParseOutcome::ExitFailure, "", "faultpost: option `--file' requires an argument\n"},
        {{"faultpost", "-x"}, ParseOutcome::ExitFailure, "", "faultpost: invalid option -- x\n"},
        {{"faultpost", "--ver"}, ParseOutcome::ExitFailure, "", "faultpost: option `--ver' is ambiguous\n"},
    };
    for (const auto& c : cases) {
        FaultpostOptions options;
        std::string out, err;
        // Labels each failure with the first argument, or with (none) when only the program name
        // is given.
        std::string label = c.args.size() > 1 ? c.args[1] : "(none)";
        EXPECT_EQ(c.outcome, ParseFaultpostOptions(c.args, options, out, err)) << label;
        // rfind from position 0 returns 0 only when out begins with outStart, so an empty outStart
        // matches any output.
        EXPECT_EQ(0u, out.rfind(c.outStart, 0)) << label << ": " << out;
        EXPECT_EQ(c.err, err) << label;
    }
}

// A path with a space and backslashes must come through unchanged, whether it is attached with =
// or given as the next argument.
TEST(FaultpostOptions, FileValueInBothSpellings) {
    for (const auto& args : {std::vector<std::string>{"faultpost", "--file=C:\\a b\\x.log"},
                             std::vector<std::string>{"faultpost", "--file", "C:\\a b\\x.log"}}) {
        FaultpostOptions options;
        std::string out, err;
        ASSERT_EQ(ParseOutcome::Run, ParseFaultpostOptions(args, options, out, err));
        EXPECT_TRUE(options.hasFile);
        EXPECT_EQ("C:\\a b\\x.log", options.file);
    }
}

TEST(FaultpostOptions, HelpTextLines) {
    EXPECT_EQ(std::string("faultpost 0.0.0.1.20081027\n\n") + kFaultpostCopyright +
                  "\n\nUsage: faultpost [OPTIONS]...\n\n"
                  "  -h, --help         Print help and exit\n"
                  "  -V, --version      Print version and exit\n"
                  "      --silent       Hide the Main UI\n"
                  "      --verbose      verbose mode\n"
                  "      --file=STRING  the file should be upload\n",
              FaultpostHelpText());
}

TEST(ArchiveName, FollowsTheFixedPattern) {
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 3;
    t.wDay = 9;
    t.wHour = 8;
    t.wMinute = 15;
    t.wSecond = 2;
    t.wMilliseconds = 123;
    EXPECT_EQ(L"C:\\users\\u\\quendo\\crash_1.0.0.5_20260309_081502123_fs.zip",
              ArchiveNameAt(L"C:\\users\\u\\quendo\\crash", t, L"fs"));
    EXPECT_EQ(L"x.log_1.0.0.5_20260309_081502123_fs.zip", ArchiveNameAt(L"x.log", t, L"fs"));
    // A trace name never moves the archive out of its folder.
    EXPECT_EQ(L"p_1.0.0.5_20260309_081502123_.._.._evil.zip", ArchiveNameAt(L"p", t, L"..\\../evil"));
}

TEST(ArchiveName, TraceNameComesFromVelmarenIni) {
    ScratchFolder dir;
    // path() ends in a separator, which is cut off so the folder is passed without one. Without
    // velmaren.ini the name falls back to fs; once the file has a [PlayerTrace] currentfile value,
    // that value is used.
    std::wstring folder = dir.path().substr(0, dir.path().size() - 1);
    EXPECT_EQ(L"fs", PlayerTraceName(folder));
    ASSERT_TRUE(WriteFileBytes(dir.file(L"velmaren.ini"), "[PlayerTrace]\r\ncurrentfile=movie01\r\n"));
    EXPECT_EQ(L"movie01", PlayerTraceName(folder));
}

struct Entry {
    std::string name;
    std::string bytes;
    unsigned long dosDate;
    int method;
};

// Each wide character is cut to one byte to build the narrow path, so this holds only for ASCII
// paths. An archive that will not open yields no entries, which the callers' size checks then
// catch.
std::vector<Entry> ReadZip(const std::wstring& path) {
    std::vector<Entry> entries;
    std::string narrow(path.begin(), path.end());
    unzFile zip = unzOpen64(narrow.c_str());
    if (!zip) return entries;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        char name[260] = {};
        // The name is bounded by the 260-byte buffer. The extra field and comment are not read,
        // only checked to be empty.
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        Entry e{name, {}, info.dosDate, static_cast<int>(info.compression_method)};
        EXPECT_EQ(0u, info.size_file_extra);
        EXPECT_EQ(0u, info.size_file_comment);
        // Sizing the buffer from uncompressed_size and expecting that many bytes back checks the
        // stored size against the data.
        e.bytes.resize(info.uncompressed_size);
        unzOpenCurrentFile(zip);
        // An empty entry is not read at all and counts as zero bytes.
        int got = e.bytes.empty() ? 0 : unzReadCurrentFile(zip, e.bytes.data(), static_cast<unsigned>(e.bytes.size()));
        EXPECT_EQ(static_cast<int>(e.bytes.size()), got);
        EXPECT_EQ(UNZ_OK, unzCloseCurrentFile(zip));  // also checks the CRC
        entries.push_back(e);
    }
    unzClose(zip);
    return entries;
}

TEST(CZLib, EntriesCarryBareNamesAndWholeContents) {
    ScratchFolder dir;
    // Byte i is i*7 cut to eight bits, so the 8192 bytes are not all alike and a wrong or short
    // copy shows.
    std::string dump(8192, '\0');
    for (size_t i = 0; i < dump.size(); ++i) dump[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(WriteFileBytes(dir.file(L"crash_dump.dmp"), dump));
    ASSERT_TRUE(WriteFileBytes(dir.file(L"fsps.txt"), ""));
    std::wstring archive = dir.file(L"a.zip");
    {
        CZLib zip;
        ASSERT_TRUE(zip.Open(archive));
        EXPECT_TRUE(zip.AddFile(dir.file(L"crash_dump.dmp")));
        EXPECT_TRUE(zip.AddFile(dir.file(L"fsps.txt")));
        // A missing file fails and leaves no entry, which the count of two below confirms.
        EXPECT_FALSE(zip.AddFile(dir.file(L"missing.txt")));
        EXPECT_TRUE(zip.Close());
    }
    std::vector<Entry> entries = ReadZip(archive);
    ASSERT_EQ(2u, entries.size());
    // Entries keep the order they were added in and carry just the file name, with no folder part.
    EXPECT_EQ("crash_dump.dmp", entries[0].name);
    EXPECT_EQ(dump, entries[0].bytes);
    EXPECT_EQ("fsps.txt", entries[1].name);
    EXPECT_EQ("", entries[1].bytes);
    for (const auto& e : entries) {
        EXPECT_EQ(Z_DEFLATED, e.method);
        // The low 16 bits of a DOS date-time are its time part.
        EXPECT_EQ(0u, e.dosDate & 0xFFFF);  // no time of day
    }
}

// Leaving scope without Close must still finish the archive, so that minizip can read the member
// back.
TEST(CZLib, DestructorClosesAnOpenArchive) {
    ScratchFolder dir;
    ASSERT_TRUE(WriteFileBytes(dir.file(L"fsps.txt"), "list"));
    {
        CZLib zip;
        ASSERT_TRUE(zip.Open(dir.file(L"b.zip")));
        ASSERT_TRUE(zip.AddFile(dir.file(L"fsps.txt")));
    }
    std::vector<Entry> entries = ReadZip(dir.file(L"b.zip"));
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("list", entries[0].bytes);
}

// With no source file, the call returns 0 and leaves no .zip in the folder.
TEST(UploadFile, MissingFileMakesNoArchiveAndAnswersZero) {
    ScratchFolder dir;
    UploadTarget target{L"127.0.0.1:1", L"log", L"u", L"p"};
    EXPECT_EQ(0, UploadFile(dir.file(L"nothing.log"), target, true));
    WIN32_FIND_DATAW data{};
    HANDLE find = ::FindFirstFileW(dir.file(L"*.zip").c_str(), &data);
    EXPECT_EQ(INVALID_HANDLE_VALUE, find);
    if (find != INVALID_HANDLE_VALUE) ::FindClose(find);
}

// With the server unreachable, the call returns 0, the source keeps its bytes, and no archive is
// left behind.
TEST(UploadFile, ArchiveIsDeletedAndSourceKeptWhenTheServerIsDown) {
    ScratchFolder dir;
    ASSERT_TRUE(WriteFileBytes(dir.file(L"report.log"), "data"));
    UploadTarget target{L"127.0.0.1:1", L"log", L"u", L"p"};
    EXPECT_EQ(0, UploadFile(dir.file(L"report.log"), target, true));
    EXPECT_EQ("data", ReadFileBytes(dir.file(L"report.log")));
    WIN32_FIND_DATAW data{};
    HANDLE find = ::FindFirstFileW(dir.file(L"*.zip").c_str(), &data);
    EXPECT_EQ(INVALID_HANDLE_VALUE, find);
    if (find != INVALID_HANDLE_VALUE) ::FindClose(find);
}

}  // namespace
