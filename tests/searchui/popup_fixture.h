#pragma once
// A result pop-up of its own for each test, over a data folder and a folder
// for files of its own, with the window state and the result store as a
// fresh start leaves them.

#include <gtest/gtest.h>

#include "searchui/result_popup.h"
#include "searchui/result_store.h"
#include "searchui/ui_state.h"
#include "tests/searchui/gdiplus_scope.h"
#include "tests/support/scratch.h"

class PopupFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, popup_.Create(nullptr));
        UiState().list = popup_.list().hwnd();
        UiState().notFound = false;
        ResultStore::Instance().Clear();
    }
    void TearDown() override {
        UiState() = SearchUiState{};
        ResultStore::Instance().Clear();
        popup_.DestroyWindow();
    }

    GdiplusScope gdiplus_;
    ScratchDataFolder data_;
    ScratchFolder files_;
    CResultPopup popup_;
};
