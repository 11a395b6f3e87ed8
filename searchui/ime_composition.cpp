// Reading an input method's composition for the search.
#include "searchui/ime_composition.h"

#include <imm.h>

#include <vector>

std::wstring CompositionLetters(const std::wstring& composition) {
    std::wstring letters;
    for (wchar_t c : composition) {
        if (c >= L'A' && c <= L'Z') letters += static_cast<wchar_t>(c - L'A' + L'a');
        else if (c >= L'a' && c <= L'z') letters += c;
    }
    return letters;
}

std::wstring ComposingSearchText(const std::wstring& committed, const std::wstring& composition) {
    return committed + CompositionLetters(composition);
}

std::wstring ReadComposition(HWND window) {
    HIMC context = ::ImmGetContext(window);
    if (!context) return {};
    std::wstring text;
    LONG bytes = ::ImmGetCompositionStringW(context, GCS_COMPSTR, nullptr, 0);
    if (bytes > 0) {
        std::vector<wchar_t> buffer(static_cast<size_t>(bytes) / sizeof(wchar_t) + 1);
        bytes = ::ImmGetCompositionStringW(context, GCS_COMPSTR, buffer.data(), static_cast<DWORD>(bytes));
        if (bytes > 0) text.assign(buffer.data(), static_cast<size_t>(bytes) / sizeof(wchar_t));
    }
    ::ImmReleaseContext(window, context);
    return text;
}
