// A window with every control of the toolkit and a running progress dialog,
// for looking at them (scripts/screenshot). Not part of the normal run:
//   test_Window.exe --gtest_also_run_disabled_tests --gtest_filter=DISABLED_Showcase.*
#include <gtest/gtest.h>

#include <memory>

#include "Canvas.h"
#include "Controls.h"
#include "ProgressBar.h"
#include "Window/WindowTestSupport.h"

namespace {

const int kShowSeconds = 8;

// The cancel flag is read once per 100 ms step, so a cancel ends the job within about one step.
// Eight seconds make 80 steps: step 40 reports 50, and the last one, step 79, reports 7900 / 80 =
// 98, so 100 is never reached. The result is 0 whether cancelled or not.
unsigned long slowJob(ProgressBar::Parameters* parameters)
{
    for (int step = 0; step < kShowSeconds * 10 && !parameters->cancel; ++step) {
        parameters->progress = step * 100 / (kShowSeconds * 10);
        Sleep(100);
    }
    return 0;
}

void drawPicture(Canvas& canvas)
{
    HBRUSH background = CreateSolidBrush(RGB(20, 20, 60));
    canvas.clear(background);
    DeleteObject(background);
    HBRUSH hot = CreateSolidBrush(RGB(255, 80, 0));
    HPEN outline = CreatePen(PS_SOLID, 2, RGB(255, 255, 0));
    HGDIOBJ oldBrush = canvas.selectGdiObject(hot);
    HGDIOBJ oldPen = canvas.selectGdiObject(outline);
    canvas.drawCircle(60, 60, 30);
    POINT cell[] = {{120, 20}, {190, 30}, {180, 100}, {110, 90}};
    canvas.drawPolygon(cell, 4);
    canvas.drawLine(10, 130, 230, 130);
    HDC dc = canvas.getBackBuffer();
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    HGDIOBJ oldFont = canvas.selectGdiObject(GetStockObject(DEFAULT_GUI_FONT));
    canvas.drawText(10, 140, L"温度: 45.2 °C");
    // The old objects go back before the DeleteObject calls, because a pen or brush must not be
    // deleted while it is selected into a device context. The stock font needs no deletion.
    canvas.selectGdiObject(oldFont);
    canvas.selectGdiObject(oldPen);
    canvas.selectGdiObject(oldBrush);
    DeleteObject(hot);
    DeleteObject(outline);
}

void showControlsWithProgress(int kind)
{
    // Declared before the controls so that it is destroyed after them, as locals die in reverse
    // order.
    TestHost host(640, 420);
    host.setText(L"ウィンドウ部品");
    // A negative height asks for a character height of 14 units; a positive one would include the
    // internal leading.
    HFONT font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH, L"Meiryo UI");
    GroupBox group(L"表示画像", WS_VISIBLE, 10, 10, 220, 130, &host);
    // WS_GROUP starts the radio group; the next button lacks it and so joins the same group.
    RadioButton visible(L"可視光画像", WS_VISIBLE | WS_GROUP, 12, 24, 180, 24, &group);
    RadioButton infrared(L"赤外線画像", WS_VISIBLE, 12, 52, 180, 24, &group);
    CheckBox outline(L"輪郭画像", WS_VISIBLE, 12, 84, 180, 24, &group);
    PushButton run(L"実行", WS_VISIBLE, 10, 150, 100, 30, &host);
    ComboBox choice(WS_VISIBLE, 120, 152, 110, 200, &host);
    Label label(L"温度:", WS_VISIBLE, 10, 195, 60, 24, &host, true);
    EditBox edit(L"", WS_VISIBLE, 80, 195, 150, 24, &host);
    InputBox input(L"-3.5", WS_VISIBLE, 80, 225, 150, 24, &host);
    Canvas canvas(250, 10, 240, 170, &host, true);
    Window* all[] = {&group, &visible, &infrared, &outline, &run, &choice, &label, &edit, &input};
    for (Window* window : all)
        window->setFont(font);
    SendMessageW(choice.getHandle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"白黒"));
    SendMessageW(choice.getHandle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"カラー"));
    // The index counts from zero, so 1 is valid only once both strings have been added.
    SendMessageW(choice.getHandle(), CB_SETCURSEL, 1, 0);
    infrared.setCheck(true);
    outline.setCheck(true);
    edit.setTextAsFloat(12.5, 2);
    run.addBalloonToolTipForRect(L"解析を実行します");
    drawPicture(canvas);
    // The picture is drawn only once, by drawPicture; later WM_DRAWITEM messages reach this
    // handler through the host, which passes on the item's device context. It is set before the
    // refresh and the pumping below so that those paints find it.
    host.drawItem = [&canvas](const DRAWITEMSTRUCT& item) {
        if (canvas == item.hwndItem)
            canvas.transfer(item.hDC);
    };
    canvas.refresh();
    pumpMessages(300);
    EXPECT_EQ(ProgressBar::create(&host, kind, slowJob, nullptr), 1);
    DeleteObject(font);
}

}  // namespace

TEST(DISABLED_Showcase, ControlsAndADialogWithoutCloseBox)
{
    showControlsWithProgress(ProgressKind::WholePictures);
}

TEST(DISABLED_Showcase, ControlsAndACancellableDialog)
{
    showControlsWithProgress(ProgressKind::ConvertData);
}
