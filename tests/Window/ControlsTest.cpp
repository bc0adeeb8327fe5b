/*
 * Drives number fields, buttons, labels and group boxes through real windows and window messages.
 * A window test creates a TestHost, hangs controls under it, sends messages to their handles and
 * reads the outcome from the control, the focus or the notifications gathered in host.commands.
 * The two number filter functions are also checked alone, with plain arguments and no window. The
 * clipboard and the thread's key state outlive a control: the first is filled before a paste, the
 * second is put back by CtrlHeld.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Controls.h"
#include "Window/WindowTestSupport.h"

namespace {

std::wstring textOf(const Window& window)
{
    wchar_t text[128] = {};
    window.getText(text, 128);
    return text;
}

// Holds Ctrl down in the thread's key state for the object's life.
class CtrlHeld {
public:
    explicit CtrlHeld(bool held) : held(held)
    {
        // With `held` false neither constructor nor destructor touches the key state, so a table
        // row can decide whether Ctrl is down.
        if (!held)
            return;
        GetKeyboardState(saved);
        BYTE state[256];
        std::memcpy(state, saved, sizeof(state));
        // The high bit marks a key as down; the other entries go back unchanged.
        state[VK_CONTROL] = 0x80;
        SetKeyboardState(state);
    }
    ~CtrlHeld()
    {
        if (held)
            SetKeyboardState(saved);
    }

private:
    bool held;
    BYTE saved[256] = {};
};

// Puts `bytes` on the clipboard as CF_TEXT. When memory, opening or placing fails it returns
// false, and the caller has nothing to release.
bool putClipboardText(HWND owner, const char* bytes)
{
    size_t size = std::strlen(bytes) + 1;
    // SetClipboardData needs a movable block, which has a usable address only between GlobalLock
    // and GlobalUnlock.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return false;
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    // Another program may hold the clipboard for a moment.
    bool opened = false;
    for (int i = 0; i < 100 && !opened; ++i) {
        opened = OpenClipboard(owner) != 0;
        if (!opened)
            Sleep(10);
    }
    if (!opened) {
        GlobalFree(block);
        return false;
    }
    // Drops the former contents in every format, so that a reader cannot pick up an older text
    // instead.
    EmptyClipboard();
    bool placed = SetClipboardData(CF_TEXT, block) != nullptr;
    CloseClipboard();
    // Once placed, the block belongs to the system and must not be freed here; after a failure it
    // is still ours.
    if (!placed)
        GlobalFree(block);
    return placed;
}

}  // namespace

TEST(GroupBox, PostsAChildsClickToItsParentAfterTheClick)
{
    TestHost host;
    GroupBox group(L"グループ", WS_VISIBLE, 10, 10, 200, 120, &host);
    PushButton button(L"押す", WS_VISIBLE, 10, 20, 80, 28, &group);
    ASSERT_EQ(GetParent(button.getHandle()), group.getHandle());
    pumpMessages(20);
    // Drops notifications from the set-up, so that the next check sees the click alone.
    host.commands.clear();

    // Sent, not posted: the button has handled press and release when the call returns, while
    // anything the group posts waits in the queue for pumpMessages.
    SendMessageW(button.getHandle(), BM_CLICK, 0, 0);
    // The click has been handled, but the parent has not heard of it yet.
    EXPECT_TRUE(host.commands.empty());
    pumpMessages(30);
    bool clicked = false;
    for (const TestHost::Command& command : host.commands) {
        if (reinterpret_cast<HWND>(command.lParam) == button.getHandle()
            && HIWORD(command.wParam) == BN_CLICKED)
            clicked = true;
    }
    EXPECT_TRUE(clicked);
}

TEST(GroupBox, AnswersColourRequestsWithTheParentsAnswer)
{
    TestHost host;
    GroupBox group(L"g", WS_VISIBLE, 10, 10, 200, 120, &host);
    Label label(L"ラベル", WS_VISIBLE, 10, 20, 80, 20, &group);
    // The null brush is the telling case: a group that replaced an empty answer with a brush of
    // its own would still pass with the grey one.
    HBRUSH brushes[] = {static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)), nullptr};
    for (HBRUSH brush : brushes) {
        host.staticBrush = brush;
        HDC dc = GetDC(label.getHandle());
        LRESULT answer = SendMessageW(group.getHandle(), WM_CTLCOLORSTATIC,
                                      reinterpret_cast<WPARAM>(dc),
                                      reinterpret_cast<LPARAM>(label.getHandle()));
        ReleaseDC(label.getHandle(), dc);
        EXPECT_EQ(reinterpret_cast<HBRUSH>(answer), brush);
    }
}

TEST(EditBox, EnterMovesTheFocusToTheTopLevelWindowSoTheOwnerCommits)
{
    TestHost host;
    EditBox edit(L"1.5", WS_VISIBLE, 10, 10, 100, 24, &host);
    InputBox input(L"2", WS_VISIBLE, 10, 40, 100, 24, &host);
    Control* fields[] = {&edit, &input};
    for (Control* field : fields) {
        SetForegroundWindow(host.getHandle());
        field->setFocus();
        ASSERT_EQ(GetFocus(), field->getHandle());
        // Clears what taking the focus caused, so that an EN_KILLFOCUS found below comes from the
        // Enter key.
        host.commands.clear();
        SendMessageW(field->getHandle(), WM_KEYDOWN, VK_RETURN, 0);
        EXPECT_EQ(GetFocus(), host.getHandle());
        bool lostFocus = false;
        for (const TestHost::Command& command : host.commands) {
            if (reinterpret_cast<HWND>(command.lParam) == field->getHandle()
                && HIWORD(command.wParam) == EN_KILLFOCUS)
                lostFocus = true;
        }
        EXPECT_TRUE(lostFocus);
    }
    EXPECT_DOUBLE_EQ(edit.getTextAsFloat(), 1.5);
}

TEST(InputBox, NumberFilterOfTypedCharacters)
{
    struct Case {
        const wchar_t* text;
        int selectionStart;
        wchar_t typed;
        bool modifier;
        bool taken;
    };
    // A sign is taken at position 0 and refused at 1. A point needs a digit before it and no other
    // point in the text: "12" at 2 takes one, "-" at 1 and "1.2" at 3 do not. Control characters
    // pass with the modifier down; a carriage return without it is refused.
    const Case cases[] = {
        {L"12", 2, L'5', false, true},
        {L"12", 1, L'\b', false, true},
        {L"12", 1, L'-', false, false},
        {L"-12", 0, L'-', false, true},
        {L"", 0, L'-', false, true},
        {L"", 0, L'.', false, false},
        {L"-", 1, L'.', false, false},
        {L"12", 2, L'.', false, true},
        {L"1.2", 3, L'.', false, false},
        {L"1.2", 0, L'.', false, false},
        {L"12", 2, L'a', false, false},
        {L"12", 2, L'\r', false, false},
        {L"12", 2, 0x16, true, true},  // Ctrl+V
        {L"12", 2, 0x03, true, true},  // Ctrl+C
        {L"12", 2, 0x01, true, true},  // Ctrl+A
        {L"12", 2, L'１', false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << c.text << " at " << c.selectionStart
                                        << " typed " << static_cast<int>(c.typed));
        EXPECT_EQ(numberFieldTakesChar(c.text, c.selectionStart, c.typed, c.modifier), c.taken);
    }
}

TEST(InputBox, NumberFilterOfPastedTexts)
{
    struct Case {
        const wchar_t* text;
        int selectionStart;
        int selectionEnd;
        const wchar_t* pasted;
        bool taken;
    };
    // The selected part counts as gone. In "3.1" with 1 to 3 selected, "3" remains and ".25" makes
    // "3.25"; with a bare caret at 3 the result would be "3.1.25", with two points, and is
    // refused.
    const Case cases[] = {
        {L"", 0, 0, L"12.5", true},
        {L"", 0, 0, L"1.2.5", false},
        {L"", 0, 0, L"12a", false},
        {L"", 0, 0, L"-3", true},
        {L"5", 1, 1, L"-3", false},
        {L"5", 0, 0, L"3-", false},
        {L"3", 1, 1, L".25", true},
        {L"3.1", 3, 3, L".25", false},
        {L"3.1", 1, 3, L".25", true},
        {L"", 0, 0, L"", true},
        // Full-width digits are not digits of a number.
        {L"", 0, 0, L"１２", false},
        // The whole pasted text is examined, however long.
        {L"", 0, 0, L"1234567890123456789012345678901234567890x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << c.text << " pasted " << c.pasted);
        EXPECT_EQ(numberFieldTakesPaste(c.text, c.selectionStart, c.selectionEnd, c.pasted),
                  c.taken);
    }
}

TEST(InputBox, TypedCharactersReachTheFieldOnlyWhenTaken)
{
    TestHost host;
    InputBox input(L"", WS_VISIBLE, 10, 10, 120, 24, &host);
    struct Case {
        const wchar_t* before;
        int caret;
        wchar_t typed;
        bool ctrl;
        const wchar_t* after;
    };
    const Case cases[] = {
        {L"12", 2, L'.', false, L"12."},
        {L"12", 1, L'-', false, L"12"},
        {L"12", 0, L'-', false, L"-12"},
        {L"-", 1, L'.', false, L"-"},
        {L"1.5", 1, L'.', false, L"1.5"},
        {L"12", 2, L'x', false, L"12"},
        {L"12", 2, L'\b', false, L"1"},
        // Ctrl+V arrives as a control character; the clipboard holds "5".
        {L"12", 2, 0x16, true, L"125"},
        {L"12", 2, 0x16, false, L"12"},
    };
    ASSERT_TRUE(putClipboardText(host.getHandle(), "5"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " + " << static_cast<int>(c.typed));
        input.setText(c.before);
        SendMessageW(input.getHandle(), EM_SETSEL, c.caret, c.caret);
        // Lives to the end of the round, so the key state is back before the next row. The last
        // two rows differ in Ctrl alone: 0x16 pastes "5" with it and changes nothing without it.
        CtrlHeld ctrl(c.ctrl);
        SendMessageW(input.getHandle(), WM_CHAR, c.typed, 0);
        EXPECT_EQ(textOf(input), c.after);
    }
}

TEST(InputBox, PastedTextIsReadInTheOemCodePage)
{
    // The tests run under the Japanese locale.
    ASSERT_EQ(GetOEMCP(), 932u);
    TestHost host;
    InputBox input(L"", WS_VISIBLE, 10, 10, 160, 24, &host);
    struct Case {
        const wchar_t* before;
        int selectionStart;
        int selectionEnd;
        const char* clipboard;  // code page 932 bytes
        const wchar_t* after;
    };
    // A refused paste leaves the old text whole and is not cut to a valid start: "1.2.5" does not
    // become "1.2".
    const Case cases[] = {
        {L"", 0, 0, "12.5", L"12.5"},
        {L"", 0, 0, "1.2.5", L""},
        {L"3", 1, 1, ".25", L"3.25"},
        {L"3.1", 3, 3, ".25", L"3.1"},
        {L"3.1", 1, 3, ".25", L"3.25"},
        {L"7", 1, 1, "-1", L"7"},
        // "１２": full-width digits in Shift_JIS.
        {L"", 0, 0, "\x82\x50\x82\x51", L""},
        // "温度": Japanese text.
        {L"", 0, 0, "\x89\xB7\x93\x78", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " + " << c.clipboard);
        ASSERT_TRUE(putClipboardText(host.getHandle(), c.clipboard));
        input.setText(c.before);
        SendMessageW(input.getHandle(), EM_SETSEL, c.selectionStart, c.selectionEnd);
        SendMessageW(input.getHandle(), WM_PASTE, 0, 0);
        EXPECT_EQ(textOf(input), c.after);
    }
}

TEST(EditBox, NumbersAsTextFitTheFieldAndKeepTheirValue)
{
    TestHost host;
    EditBox edit(L"", WS_VISIBLE, 10, 10, 200, 24, &host);
    struct Case {
        double value;
        int decimals;
        const wchar_t* text;
    };
    // Decimals are held between 0 and 16: -3 gives "2", and 40 gives sixteen threes. With 16
    // decimals 123456.5 needs 6 + 1 + 16 = 23 characters and keeps them; 1234567.25 would need 24
    // and loses one decimal. The exponent form does not follow the 2 decimals asked for.
    const Case cases[] = {
        {2.5, 2, L"2.50"},
        {2.25, -3, L"2"},
        {1.0 / 3.0, 40, L"0.3333333333333333"},
        {-7.125, 1, L"-7.1"},
        {123456.5, 16, L"123456.5000000000000000"},
        // Too wide with 16 decimals: fewer decimals, same value.
        {1234567.25, 16, L"1234567.250000000000000"},
        // The whole part alone is too wide: exponent notation.
        {1e30, 16, L"1e+30"},
        {-1.2345678901234567e300, 2, L"-1.234567890123457e+300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " with " << c.decimals);
        edit.setTextAsFloat(c.value, c.decimals);
        std::wstring text = textOf(edit);
        EXPECT_EQ(text, c.text);
        EXPECT_LE(text.size(), static_cast<size_t>(EditBox::kNumberTextLength));
    }
    edit.setTextAsInt(-42);
    EXPECT_EQ(textOf(edit), L"-42");
    EXPECT_EQ(edit.getTextAsInt(), -42);
    // Reading skips leading blanks and stops at the first character that cannot continue the
    // number; without a number the value is 0.
    edit.setText(L"  3.5abc");
    EXPECT_DOUBLE_EQ(edit.getTextAsFloat(), 3.5);
    edit.setText(L"abc");
    EXPECT_DOUBLE_EQ(edit.getTextAsFloat(), 0.0);
}

TEST(Buttons, CheckStateThroughTheControlInterface)
{
    TestHost host;
    RadioButton radio(L"ラジオ", WS_VISIBLE, 10, 10, 100, 24, &host);
    CheckBox check(L"チェック", WS_VISIBLE, 10, 40, 100, 24, &host);
    Label label(L"x", WS_VISIBLE, 10, 70, 40, 20, &host);
    Control* controls[] = {&radio, &check, &label};
    for (Control* control : controls)
        control->setCheck();
    EXPECT_EQ(radio.getCheck(), 1);
    EXPECT_EQ(check.getCheck(), 1);
    EXPECT_EQ(textOf(label), L"x");
    radio.setCheck(false);
    EXPECT_EQ(radio.getCheck(), 0);
    // An automatic check box turns itself off on a click.
    SendMessageW(check.getHandle(), BM_CLICK, 0, 0);
    EXPECT_EQ(check.getCheck(), 0);
}

TEST(Label, AutoSizeFitsTheText)
{
    TestHost host;
    // Starts too small for the text, so width and height must both grow.
    Label label(L"温度:", WS_VISIBLE, 10, 10, 5, 5, &host);
    label.setFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    label.autoSize();
    EXPECT_GT(label.clientWidth(), 5);
    EXPECT_GT(label.clientHeight(), 5);
}
