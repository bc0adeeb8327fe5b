/*
 * Lets the user name, move, paste and delete blocks and choose the setting mode. Control notices
 * enter through onCommand, which handles the name field first and passes clicks to onClicked; keys
 * enter through onKey. Block changes go to the shared panelData or to MainWindow, and the chosen
 * mode and the copied blocks are held by the window's PanelSettingData. A name is stored when the
 * field loses the focus, or earlier through finishNameEntry, and both read it through nameText so
 * that the same fitting applies.
 */
#include "ControlPanelPanelSetting.h"

#include <initializer_list>
#include <string>

#include "BlockNameField.h"
#include "Controls.h"
#include "Globals.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "PanelCreation.h"
#include "PanelData.h"
#include "PanelSettingData.h"
#include "Resource.h"

namespace {

// A textId of 0 gives an empty label. countValue is made this way and gets its text later from
// setHotspotCount.
Label* label(int textId, int x, int y, int width, int height, WindowContainer* parent)
{
    return new Label(textId ? Resource::getString(textId) : L"", WS_VISIBLE, x, y, width, height, parent);
}

void focusMainWindow()
{
    SetFocus(MainWindow::getInstance()->getHandle());
}

}  // namespace

ControlPanelPanelSetting::ControlPanelPanelSetting(GroupBox* parent)
{
    groupBox = parent;
    blockGroup = new GroupBox(Resource::getString(800), WS_VISIBLE, 10, 150, 320, 90, parent);
    nameLabel = label(801, 35, 30, 150, 24, blockGroup);
    nameField = new EditBox(L"", WS_VISIBLE | ES_AUTOHSCROLL, 170, 30, 90, 24, blockGroup);
    // What is typed or pasted beyond the block file's limit would be cut
    // when the file is read again.
    SendMessageW(nameField->getHandle(), EM_LIMITTEXT, kPanelNameLength, 0);
    countLabel = label(802, 35, 60, 150, 24, blockGroup);
    countValue = label(0, 170, 60, 90, 24, blockGroup);
    modeGroup = new GroupBox(Resource::getString(804), WS_VISIBLE, 10, 250, 320, 90, parent);
    // WS_GROUP starts a new control group. The three radios after it lack the style and so belong
    // to the same group, which makes their order of creation matter.
    radios[TwoPoint] = new RadioButton(Resource::getString(805), WS_VISIBLE | WS_GROUP, 10, 30, 140, 24, modeGroup);
    radios[FourPoint] = new RadioButton(Resource::getString(806), WS_VISIBLE, 170, 30, 140, 24, modeGroup);
    radios[Copy] = new RadioButton(Resource::getString(807), WS_VISIBLE, 10, 60, 140, 24, modeGroup);
    radios[MouseMove] = new RadioButton(Resource::getString(711), WS_VISIBLE, 170, 60, 140, 24, modeGroup);
    deleteButton = new PushButton(Resource::getString(702), WS_VISIBLE, 10, 350, 320, 36, parent);
    listSaveButton = new PushButton(Resource::getString(813), WS_VISIBLE, 10, 400, 320, 36, parent);
    titleLabel = label(550, 30, 500, 300, 24, parent);
    helpLabel = label(803, 40, 530, 300, 150, parent);
}

// Shared by setFont, allShow and allHide. The destructor has its own list because it needs
// children before their group boxes, so a new control must be added in both places.
#define PANEL_SETTING_CONTROLS                                                                       \
    blockGroup, nameLabel, nameField, countLabel, countValue, modeGroup, radios[0], radios[1], radios[2], \
        radios[3], deleteButton, listSaveButton, titleLabel, helpLabel

ControlPanelPanelSetting::~ControlPanelPanelSetting()
{
    // Children before their group boxes; the native windows end with the parent.
    for (Window* control : std::initializer_list<Window*>{nameLabel, nameField, countLabel, countValue, radios[0],
                                                         radios[1], radios[2], radios[3], blockGroup, modeGroup,
                                                         deleteButton, listSaveButton, titleLabel, helpLabel})
        delete control;
}

void ControlPanelPanelSetting::init()
{
    // Set before the layout test so that both layouts start with this radio marked. It marks the
    // radio only; the mode in PanelSettingData is set in onClicked.
    radios[TwoPoint]->setCheck(true);
    if (!MainWindow::getInstance()->IsMiniPanelMode())
        return;
    // Positions of children count from their group box, not from the panel. nameLabel at y 21
    // inside blockGroup at y 120 therefore lies at y 141 of the panel.
    blockGroup->move(10, 120, 320, 63);
    nameLabel->move(10, 21, 150, 21);
    nameField->move(150, 21, 90, 21);
    countLabel->move(10, 42, 150, 21);
    countValue->move(150, 42, 90, 21);
    modeGroup->move(10, 186, 320, 63);
    radios[TwoPoint]->move(10, 21, 140, 21);
    radios[FourPoint]->move(170, 21, 140, 21);
    radios[Copy]->move(10, 42, 140, 21);
    radios[MouseMove]->move(170, 42, 140, 21);
    deleteButton->move(10, 252, 320, 21);
    listSaveButton->move(10, 273, 320, 21);
    titleLabel->move(30, 318, 300, 21);
    helpLabel->move(40, 339, 300, 105);
}

void ControlPanelPanelSetting::setFont(HFONT font)
{
    for (Window* control : std::initializer_list<Window*>{PANEL_SETTING_CONTROLS})
        control->setFont(font);
}

void ControlPanelPanelSetting::allShow()
{
    for (Window* control : std::initializer_list<Window*>{PANEL_SETTING_CONTROLS})
        control->show();
    focusMainWindow();
}

void ControlPanelPanelSetting::allHide()
{
    for (Window* control : std::initializer_list<Window*>{PANEL_SETTING_CONTROLS})
        control->hide();
}

void ControlPanelPanelSetting::setEditName(wchar_t* text)
{
    nameField->setText(text);
}

void ControlPanelPanelSetting::setHotspotCount(wchar_t* text)
{
    countValue->setText(text);
}

void ControlPanelPanelSetting::setFocus()
{
    nameField->setFocus();
}

void ControlPanelPanelSetting::enableButton()
{
    for (Window* control : std::initializer_list<Window*>{deleteButton, listSaveButton, nameField, radios[0],
                                                         radios[1], radios[2], radios[3]})
        control->enable();
    enabled = true;
}

// Locks only the name field; the buttons and radios stay clickable. The cleared flag also stops
// the arrow keys in onKey and makes deleteBlocks pass on no selected block.
void ControlPanelPanelSetting::disableButton()
{
    nameField->disable();
    enabled = false;
}

int ControlPanelPanelSetting::onCommand(UINT, WPARAM wParam, HWND control)
{
    if (control == nameField->getHandle()) {
        if (HIWORD(wParam) == EN_CHANGE)
            onNameChanged();
        else if (HIWORD(wParam) == EN_KILLFOCUS)
            onNameDone();
        return 1;
    }
    // onClicked performs the action as part of this test, so the selection is cleared and the
    // canvas redrawn after the action. An unknown control ends here without touching the
    // selection.
    if (HIWORD(wParam) != BN_CLICKED || !onClicked(control))
        return 1;
    MainWindow* window = MainWindow::getInstance();
    window->getPanelSettingData()->clearSelection();
    window->canvasUpdate();
    focusMainWindow();
    return 1;
}

// Closes a name entry that is still open and tells whether the caller can go on. With block 3
// selected, the text A1 is stored and gives true, while an empty text gives false. Without the
// focus in the field, or with no block selected, the answer is true.
bool ControlPanelPanelSetting::finishNameEntry()
{
    if (GetFocus() != nameField->getHandle())
        return true;
    // The id and the text are read before the focus moves, because SetFocus sends the focus notice
    // before it returns and onNameDone can then run inside that call.
    const int selected = panelData ? panelData->getSelectedPanelId() : -1;
    const std::wstring text = nameText();
    if (selected >= 0 && !text.empty())
        panelData->setPanelName(selected, text.c_str());
    // An empty name is told when the focus notice arrives, for the block
    // still selected.
    focusMainWindow();
    return selected < 0 || !text.empty();
}

std::wstring ControlPanelPanelSetting::nameText() const
{
    // One character more than the text length leaves room for the terminator and keeps &text[0]
    // writable when the field is empty. The resize then cuts the string to the length getText
    // reports: A12 needs a buffer of 4 and ends with size 3.
    std::wstring text(static_cast<size_t>(nameField->getTextLength()) + 1, L'\0');
    text.resize(static_cast<size_t>(nameField->getText(&text[0], static_cast<int>(text.size()))));
    // Callers test for an empty name after this fitting, not on the raw field text.
    fitBlockName(text, true);
    return text;
}

// The field shows what the block file keeps as it is typed or pasted.
void ControlPanelPanelSetting::onNameChanged()
{
    fitBlockNameField(nameField->getHandle(), kPanelNameLength);
}

// Runs when the name field loses the focus. An empty name leaves the block's stored name as it
// was, warns, and puts the focus back in the field. With no block selected the text is ignored and
// the canvas is just redrawn.
void ControlPanelPanelSetting::onNameDone()
{
    MainWindow* window = MainWindow::getInstance();
    const int selected = panelData ? panelData->getSelectedPanelId() : -1;
    if (selected >= 0) {
        const std::wstring text = nameText();
        if (text.empty()) {
            window->showMessageBox(703, 136, MB_ICONWARNING);
            nameField->setFocus();
        } else {
            panelData->setPanelName(selected, text.c_str());
        }
    }
    window->canvasUpdate();
}

bool ControlPanelPanelSetting::onClicked(HWND control)
{
    MainWindow* window = MainWindow::getInstance();
    if (control == deleteButton->getHandle()) {
        // Sends the main window the message of the Delete key, so button and key share one path.
        // SendMessageW returns after the message is handled, so onCommand clears the selection
        // only afterwards.
        SendMessageW(window->getHandle(), WM_KEYDOWN, VK_DELETE, 0);
        return true;
    }
    if (control == listSaveButton->getHandle()) {
        // The recount comes first so that the saved list holds current numbers.
        window->recountPanelHotspots();
        window->saveHotspotNumInfo();
        return true;
    }
    // m serves both as index into radios and as mode value, so the four mode constants must stay
    // consecutive and match the array order.
    for (int m = TwoPoint; m <= MouseMove; ++m) {
        if (control == radios[m]->getHandle()) {
            window->getPanelSettingData()->setMode(m);
            return true;
        }
    }
    return false;
}

// The enabled flag is not tested for the whole method: pasting and deleting have their own
// conditions, and just the arrow keys need both the flag and a selected block. The canvas is
// redrawn after every key down, including keys not handled here.
int ControlPanelPanelSetting::onKey(UINT message, WPARAM key)
{
    if (message != WM_KEYDOWN)
        return 1;
    MainWindow* window = MainWindow::getInstance();
    const bool selected = panelData && panelData->getSelectedPanelId() >= 0;
    // One canvas pixel in plane metres.
    const double e = window->viewRatio > 0 ? 1 / window->viewRatio : 0;
    switch (key) {
    case VK_CONTROL:
        pasteAtCursor();
        break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        // One key press moves the block by one pixel at the current view scale. At a viewRatio of
        // 50, Left passes dx -0.02 and Up passes dy 0.02, as y grows upwards in the plane. A
        // viewRatio of 0 gives a step of 0 instead of a division by zero.
        if (enabled && selected)
            moveSelected(key == VK_LEFT ? -e : key == VK_RIGHT ? e : 0,
                         key == VK_UP ? e : key == VK_DOWN ? -e : 0);
        break;
    case VK_DELETE:
        deleteBlocks();
        break;
    default:
        break;
    }
    window->canvasUpdate();
    return 1;
}

// Pastes only in Copy mode, with something copied, the cursor over the canvas and the position
// accepted by panelPosCheck.
void ControlPanelPanelSetting::pasteAtCursor()
{
    MainWindow* window = MainWindow::getInstance();
    PanelSettingData* settings = window->getPanelSettingData();
    if (settings->getMode() != Copy || settings->getCopyIdSize() == 0)
        return;
    RECT canvas;
    window->getMainCanvas()->getClientRect(&canvas);
    if (!window->mouseCursorLocationCheck(&canvas) || !window->panelPosCheck())
        return;
    window->PanelSettingPanelCopy();
    // Holding Ctrl repeats the key message. Clearing the size after the paste lets the test at the
    // top stop the repeats from pasting again.
    settings->ClearCopyIdSize();
}

// The caller must have checked panelData and the selection, as onKey does; neither is tested here.
// The distances are in plane metres.
void ControlPanelPanelSetting::moveSelected(double dx, double dy)
{
    panelData->movePanel(panelData->getSelectedPanelId(), dx, dy);
    MainWindow::getInstance()->updatePanelSettingInfo();
}

// removePanelBlocks is called in any case, with -1 when the panel is disabled or no block is
// selected. The id is kept in a local because the selection is reset at the end.
void ControlPanelPanelSetting::deleteBlocks()
{
    MainWindow* window = MainWindow::getInstance();
    int selected = -1;
    if (enabled && panelData && panelData->getSelectedPanelId() >= 0) {
        disableButton();
        selected = panelData->getSelectedPanelId();
    }
    window->removePanelBlocks(selected);
    if (panelData)
        panelData->setSelectedPanelId(-1);
}
