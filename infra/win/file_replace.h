#pragma once
// Replacing a file whole: a reader, a crash or a full disk meets either the
// old content or the new one, never a file rewritten halfway.

#include <string>
#include <string_view>

// The suffix of the temporary file written beside the target.
constexpr wchar_t kReplaceSuffix[] = L".part";

// Writes the bytes to path + kReplaceSuffix in the same folder, flushes them
// and moves that file over path (replace existing, write through). 0, or -1
// with path as it was and the temporary file removed.
[[nodiscard]] int ReplaceFileWhole(const std::wstring& path, std::string_view bytes);
