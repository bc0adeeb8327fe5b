// An edit field for a block name or its prefix, kept as it is typed or
// pasted to what the block file keeps.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

// Makes `field` show its text as fitBlockName gives it, the halves of a
// surrogate pair without their other half removed once the field holds
// `limit` units (before that, the second half of a typed pair may still
// come), the caret staying where it was. Returns the text the field shows.
std::wstring fitBlockNameField(HWND field, size_t limit);
