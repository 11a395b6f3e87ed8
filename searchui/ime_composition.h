#pragma once
// What the box searches while an input method composes in it: the letters
// of the composition (a pinyin input method shows "ni'hao" or "ni hao")
// joined to the text committed before them, so that results are listed
// before a candidate is chosen.

#include <windows.h>

#include <string>

// The composition's Latin letters, lower-cased; everything else left out.
std::wstring CompositionLetters(const std::wstring& composition);
// The committed text followed by the composition's letters.
std::wstring ComposingSearchText(const std::wstring& committed, const std::wstring& composition);
// The composition string of the window's input context; empty when none.
std::wstring ReadComposition(HWND window);
