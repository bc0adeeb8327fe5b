#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "Memory.h"
#include "TextConvert.h"

namespace {

// Waits for the error box, reports its caption and text on stderr, and
// closes it, so that the process goes on to its exit.
void answerErrorBox()
{
    for (int k = 0; k < 200; ++k) {
        HWND box = FindWindowW(L"#32770", L"エラー");
        if (box) {
            wchar_t text[512] = L"";
            GetDlgItemTextW(box, 0xFFFF, text, 512);
            char* utf8 = toUTF8String(text);
            fprintf(stderr, "box: %s\n", utf8);
            fflush(stderr);
            delete[] utf8;
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            return;
        }
        Sleep(50);
    }
}

void allocateTooMuch()
{
    std::thread(answerErrorBox).detach();
    volatile size_t huge = ~size_t(0) / 2;
    allocateMemory(huge, "MemoryTest.cpp", 4242);
}

}  // namespace

TEST(AllocateMemory, GivesUsableMemory)
{
    wchar_t* memory = ALLOCATE_MEMORY(64 * sizeof(wchar_t));
    ASSERT_NE(memory, nullptr);
    memory[63] = L'x';
    free(memory);
}

TEST(AllocateMemoryDeathTest, FailureShowsPlaceAndExitsWithOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(allocateTooMuch(), ::testing::ExitedWithCode(1),
                "box: メモリ確保エラーが発生しました。\nMemoryTest\\.cpp:4242\nアプリケーションを終了します。");
}
