/*
 * Checks the map from window handles to Window objects, then the in-memory dialog and the tooltip
 * of a control. An entry appears when an object is bound to a handle and must go when either side
 * ends, whether the object is deleted or the window destroyed, so the tests try both orders, also
 * from several threads at once. Lookups through Window::fromHandle and the size of
 * Window::getItems show what the map holds; the objects' own getHandle shows the other direction.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "Controls.h"
#include "Window.h"
#include "Window/WindowTestSupport.h"

namespace {

// Gives a window with no Window object behind it. It has no parent that would destroy it, so the
// caller must do so, on the thread that created it.
HWND createTopLevelStatic()
{
    return CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

TEST(HandleMap, BindsAControlAndIgnoresNullsAndSecondObjects)
{
    TestHost host;
    ASSERT_NE(host.getHandle(), nullptr);
    EXPECT_EQ(Window::fromHandle(host.getHandle()), &host);

    Label label(L"a", WS_VISIBLE, 0, 0, 50, 20, &host);
    ASSERT_NE(label.getHandle(), nullptr);
    EXPECT_EQ(Window::fromHandle(label.getHandle()), &label);
    EXPECT_TRUE(label == label.getHandle());
    EXPECT_TRUE(label.getHandle() == label);
    EXPECT_FALSE(label == host.getHandle());

    // Measured after the host and label are bound, so a registration with a null on either side
    // must leave exactly this number.
    size_t before = Window::getItems().size();
    Window unbound;
    Window::registration(nullptr, &unbound);
    Window::registration(label.getHandle(), nullptr);
    EXPECT_EQ(Window::getItems().size(), before);

    // The first object registered for a handle keeps it.
    Window::registration(label.getHandle(), &unbound);
    EXPECT_EQ(Window::fromHandle(label.getHandle()), &label);
    // The refused object must not take the handle either, or its destructor could work on the
    // label's entry.
    EXPECT_EQ(unbound.getHandle(), nullptr);

    EXPECT_EQ(Window::fromHandle(nullptr), nullptr);
    HWND stray = createTopLevelStatic();
    EXPECT_EQ(Window::fromHandle(stray), nullptr);
    DestroyWindow(stray);
}

TEST(HandleMap, ObjectRegisteredUnderASecondHandleKeepsItsOwn)
{
    HWND first = createTopLevelStatic();
    HWND second = createTopLevelStatic();
    {
        Window window(first);
        // Adds a second entry for the same object. The lookup works from both handles, but the
        // object goes on reporting the first.
        Window::registration(second, &window);
        EXPECT_EQ(window.getHandle(), first);
        EXPECT_EQ(Window::fromHandle(first), &window);
        EXPECT_EQ(Window::fromHandle(second), &window);
    }
    // Both entries went with the object; the windows stay.
    EXPECT_EQ(Window::fromHandle(first), nullptr);
    EXPECT_EQ(Window::fromHandle(second), nullptr);
    EXPECT_TRUE(IsWindow(first));
    DestroyWindow(first);
    DestroyWindow(second);
}

TEST(HandleMap, DeletingAnObjectLeavesAnEntryThatLeadsToAnotherObject)
{
    HWND window = createTopLevelStatic();
    auto owner = std::make_unique<Window>(window);
    {
        // Holds the handle but is not its registered object.
        Window latecomer(window);
        EXPECT_EQ(latecomer.getHandle(), window);
        EXPECT_EQ(Window::fromHandle(window), owner.get());
    }
    EXPECT_EQ(Window::fromHandle(window), owner.get());

    // With an object given, the entry goes only if it leads to that object, so null removes
    // nothing. Without one the entry goes whatever it leads to, and a repeated call finds nothing
    // to remove.
    Window::unregistration(window, nullptr);
    EXPECT_EQ(Window::fromHandle(window), owner.get());
    Window::unregistration(window);
    EXPECT_EQ(Window::fromHandle(window), nullptr);
    Window::unregistration(window);

    // The object's entry is already gone here; deleting the object must neither need it nor close
    // the window.
    owner.reset();
    EXPECT_TRUE(IsWindow(window));
    DestroyWindow(window);
}

TEST(HandleMap, WindowsDestroyedByTheirParentLeaveNoEntries)
{
    auto host = std::make_unique<TestHost>();
    // A system procedure, and the replaced procedures of group and fields.
    Label label(L"a", WS_VISIBLE, 0, 0, 50, 20, host.get());
    GroupBox group(L"g", WS_VISIBLE, 0, 30, 200, 100, host.get());
    PushButton inGroup(L"b", WS_VISIBLE, 10, 20, 60, 24, &group);
    EditBox edit(L"", WS_VISIBLE, 0, 140, 80, 24, host.get());
    InputBox input(L"", WS_VISIBLE, 0, 170, 80, 24, host.get());
    std::vector<Window*> controls = {&label, &group, &inGroup, &edit, &input};
    // Copied beforehand, because getHandle returns null once the window is destroyed and the old
    // values are needed for the lookup.
    std::vector<HWND> handles;
    for (Window* control : controls) {
        ASSERT_NE(control->getHandle(), nullptr);
        handles.push_back(control->getHandle());
    }

    // Windows destroys the descendants too, so the button inside the group goes with the host
    // although its direct parent is the group.
    DestroyWindow(host->getHandle());
    EXPECT_EQ(host->getHandle(), nullptr);
    for (size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Window::fromHandle(handles[i]), nullptr);
        EXPECT_EQ(controls[i]->getHandle(), nullptr);
    }
    host.reset();
}

TEST(HandleMap, ReplacedProcedureStillRunsAfterTheWatchIsInstalled)
{
    TestHost host;
    InputBox input(L"", WS_VISIBLE, 0, 0, 80, 24, &host);
    // 'x' must be refused and '7' taken. A plain edit procedure would leave "x7", so the result
    // "7" shows that the field's own filter still sees the messages.
    SendMessageW(input.getHandle(), WM_CHAR, L'x', 0);
    SendMessageW(input.getHandle(), WM_CHAR, L'7', 0);
    wchar_t text[16];
    input.getText(text, 16);
    EXPECT_STREQ(text, L"7");
}

TEST(HandleMap, ConcurrentRegistrationFromWorkerThreads)
{
    const int kThreads = 4;
    const int kRounds = 60;
    size_t before = Window::getItems().size();
    std::atomic<int> mismatches{0};
    // Runs on four workers and on the test's thread: 5 x 60 = 300 windows. A window can be
    // destroyed only by its creating thread, so a round creates and destroys its own. Failures are
    // counted and checked once after the joins.
    auto work = [&]() {
        for (int i = 0; i < kRounds; ++i) {
            HWND window = createTopLevelStatic();
            if (!window) {
                ++mismatches;
                continue;
            }
            auto object = std::make_unique<Window>(window);
            if (Window::fromHandle(window) != object.get())
                ++mismatches;
            if (i % 2 == 0) {
                // Destroyed first: the entry goes with the window.
                DestroyWindow(window);
                if (Window::fromHandle(window) != nullptr || object->getHandle() != nullptr)
                    ++mismatches;
                object.reset();
            } else {
                // The other order: the entry must go with the object while the window is still
                // open.
                object.reset();
                if (Window::fromHandle(window) != nullptr)
                    ++mismatches;
                DestroyWindow(window);
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(Window::getItems().size(), before);
}

namespace {

// TRUE for WM_INITDIALOG lets the system set the first focus; FALSE leaves other messages to the
// default dialog handling.
INT_PTR CALLBACK emptyDialogProcedure(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

}  // namespace

TEST(Dialog, TemplateInMemoryAndItemTextsAsIntegers)
{
    HWND dialog = Dialog::create(nullptr, emptyDialogProcedure, 0);
    ASSERT_NE(dialog, nullptr);
    LONG_PTR style = GetWindowLongPtrW(dialog, GWL_STYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU);
    EXPECT_EQ(GetWindowTextLengthW(dialog), 0);
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof(font), &font);
    EXPECT_STREQ(font.lfFaceName, L"Meiryo UI");

    const int kItem = 100;
    CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, dialog,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kItem)),
                    GetModuleHandleW(nullptr), nullptr);
    struct Case {
        const wchar_t* text;
        int value;
    };
    const Case cases[] = {{L"", 0}, {L"42abc", 42}, {L"abc", 0}, {L"-17", -17}, {L"  8", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value);
        SetDlgItemTextW(dialog, kItem, c.text);
        EXPECT_EQ(Dialog::getDialogItemTextAsInt(dialog, kItem), c.value);
    }
    // The smallest int is written as a difference because 2147483648 does not fit an int before
    // the minus is applied.
    Dialog::setDialogItemTextAsInt(dialog, kItem, -2147483647 - 1);
    wchar_t text[32];
    GetDlgItemTextW(dialog, kItem, text, 32);
    EXPECT_STREQ(text, L"-2147483648");
    DestroyWindow(dialog);
}

TEST(ToolTip, SecondTipReplacesTheTextAndDeleteRemovesTheWindow)
{
    TestHost host;
    PushButton button(L"b", WS_VISIBLE, 10, 10, 80, 24, &host);
    // Without a tooltip both calls must do nothing, and setting the time must not create one.
    button.deleteToolTip();
    button.setToolTipPopupTime(1000);
    EXPECT_EQ(button.getToolTip(), nullptr);

    button.addBalloonToolTipForRect(L"最初");
    HWND tip = button.getToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_NE(GetWindowLongPtrW(tip, GWL_STYLE) & TTS_BALLOON, 0);
    button.addBalloonToolTipForRect(L"二番目の説明");
    EXPECT_EQ(button.getToolTip(), tip);
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);

    wchar_t text[64] = {};
    TOOLINFOW info{};
    info.cbSize = sizeof(info);
    info.hwnd = button.getHandle();
    info.uId = 0;
    info.lpszText = text;
    SendMessageW(tip, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(text, L"二番目の説明");
    // The tooltip control answers -1 when no width was set, so a positive value shows that long
    // texts can wrap.
    EXPECT_GT(SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0), 0);

    button.setToolTipPopupTime(4000);
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 4000);
    button.deleteToolTip();
    EXPECT_EQ(button.getToolTip(), nullptr);
    EXPECT_FALSE(IsWindow(tip));
}
