// The main window's message boxes and file dialogs.
#include <cstdio>
#include <cwchar>

#include "MainWindow.h"
#include "Resource.h"
#include "ResultData.h"
#include "SystemDialogs.h"

std::wstring outOfRangeText(const wchar_t* format, double min, double max, int decimals)
{
    wchar_t numbers[Resource::kStringSize];
    if (swprintf(numbers, Resource::kStringSize, format, decimals, decimals) < 0)
        return L"";
    wchar_t text[Resource::kStringSize];
    if (swprintf(text, Resource::kStringSize, numbers, min, max) < 0)
        return L"";
    return text;
}

// kind is an index into the table and not a bit mask: 3 is 高度 alone, while 4 is 経度 with 緯度. Zero
// and values outside 1 to 7 read 不明.
std::wstring gpsErrorText(const std::vector<int>& pictureNumbers, int kind)
{
    static const wchar_t* const values[] = {
        L"", L"経度", L"緯度", L"高度", L"経度、緯度", L"経度、高度", L"緯度、高度", L"経度、緯度、高度",
    };
    const wchar_t* wrong = kind >= 1 && kind <= 7 ? values[kind] : L"不明";
    // A flight without GPS lists thousands of pictures: the box names the
    // first of them and says how many there are.
    std::wstring pictures;
    for (size_t k = 0; k < pictureNumbers.size() && k < kGpsErrorNumbersShown; ++k)
        pictures += (k ? L"、" : L"") + std::to_wstring(pictureNumbers[k]);
    if (pictureNumbers.size() > kGpsErrorNumbersShown)
        pictures += L" ほか";
    // The total appears from two pictures on; a single picture gets only a space before the
    // following word.
    pictures += pictureNumbers.size() > 1 ? L"（計 " + std::to_wstring(pictureNumbers.size()) + L" 枚）" : L" ";
    return L"画像 " + pictures + L"の GPS 情報が不正です。\n不正な値: " + wrong;
}

// Builds the double-null-terminated list that the Windows file dialogs read: description, null,
// pattern, null for each entry, then one more null. An entry of "CSV" and "csv" gives
// "CSV(*.csv)", null, "*.csv", null, null. The nulls are pushed as characters because appending
// the literal L"\0" would add nothing.
std::wstring fileDialogFilter(const std::vector<std::pair<std::wstring, std::wstring>>& entries)
{
    std::wstring filter;
    for (const auto& entry : entries) {
        filter += entry.first + L"(*." + entry.second + L")";
        filter.push_back(L'\0');
        filter += L"*." + entry.second;
        filter.push_back(L'\0');
    }
    filter.push_back(L'\0');
    return filter;
}

int MainWindow::showMessageBox(int textId, int captionId, UINT type)
{
    return showMessageBox(handle, textId, captionId, type);
}

int MainWindow::showMessageBox(HWND owner, int textId, int captionId, UINT type)
{
    // Text and caption need a buffer each, since both must be intact when the box opens.
    wchar_t text[Resource::kStringSize];
    wchar_t caption[Resource::kStringSize];
    return MessageBoxW(owner, Resource::getString(textId, text), Resource::getString(captionId, caption), type);
}

void MainWindow::showOutOfRangeError(int captionId, double min, double max, int decimals)
{
    wchar_t format[Resource::kStringSize];
    wchar_t caption[Resource::kStringSize];
    // String 820 has to follow the two-pass form of outOfRangeText: two integer slots that leave
    // two floating-point ones.
    std::wstring text = outOfRangeText(Resource::getString(820, format), min, max, decimals);
    MessageBoxW(handle, text.c_str(), Resource::getString(captionId, caption), MB_ICONERROR);
}

int MainWindow::GpsErrorMessageBox(const std::vector<int>& pictureNumbers, int kind, int captionId, UINT type)
{
    wchar_t caption[Resource::kStringSize];
    return MessageBoxW(handle, gpsErrorText(pictureNumbers, kind).c_str(), Resource::getString(captionId, caption),
                       type);
}

void MainWindow::hotspotSumMessage()
{
    // Without a result no box opens; a result whose sum string is null still opens one, with empty
    // text.
    if (!result)
        return;
    const wchar_t* sum = result->getHotspotSumString();
    std::wstring text = sum ? sum : L"";
    wchar_t caption[Resource::kStringSize];
    MessageBoxW(handle, text.c_str(), Resource::getString(109, caption), MB_OK);
}

void UnimplementedFunction(HWND owner, UINT, WPARAM, LPARAM)
{
    wchar_t text[Resource::kStringSize];
    wchar_t caption[Resource::kStringSize];
    MessageBoxW(owner, Resource::getString(1000, text), Resource::getString(1001, caption), MB_OK);
}

namespace {

// Returns its own copy, so the string outlives the local buffer and several can stand in one
// filter list.
std::wstring stringOf(int id)
{
    wchar_t text[Resource::kStringSize];
    return Resource::getString(id, text);
}

}  // namespace

wchar_t* MainWindow::showSaveXLSMFileDialog(HWND owner)
{
    // The temporary filter string lives until the whole call returns, so its c_str() is valid
    // while the dialog runs.
    return showOpenFile(owner ? owner : handle, fileDialogFilter({{stringOf(712), L"xlsm"}}).c_str(), L"xlsm");
}

wchar_t* MainWindow::showSaveCSVFileDialog(HWND owner)
{
    return showOpenFile(owner ? owner : handle, fileDialogFilter({{stringOf(706), L"csv"}}).c_str(), L"csv");
}

wchar_t* MainWindow::showLoadCSVFileDialog(HWND owner)
{
    return showSelectFile(owner ? owner : handle, fileDialogFilter({{stringOf(706), L"csv"}}).c_str(), L"csv");
}

wchar_t* MainWindow::showSaveCSVXLSMFileDialog()
{
    return showOpenFile(handle, fileDialogFilter({{stringOf(712), L"xlsm"}, {stringOf(706), L"csv"}}).c_str(),
                        L"xlsm");
}
