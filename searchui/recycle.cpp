#include "searchui/recycle.h"

#include <shellapi.h>

int MoveFileToRecycleBin(const std::wstring& path, HWND owner) {
    if (path.empty()) return -1;
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return -1;
    // The source list ends with two zero characters.
    std::wstring from = path;
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op{};
    op.hwnd = owner;
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // No question for a move to the bin; FOF_WANTNUKEWARNING brings the
    // question back for a file the shell would otherwise destroy for good.
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_WANTNUKEWARNING | FOF_SILENT | FOF_NOERRORUI;
    if (::SHFileOperationW(&op) != 0 || op.fAnyOperationsAborted) return -1;
    return ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES ? 0 : -1;
}
