// Entry of every test program: COM on the main thread, as the program has.

#include <windows.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::CoInitialize(nullptr);
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    ::CoUninitialize();
    return result;
}
