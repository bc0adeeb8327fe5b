#include "ItemInfomationDialog.h"

INT_PTR ItemInfomationDialog::create(HWND owner)
{
    return 0;
}
