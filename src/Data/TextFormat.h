// Bounded formatting into fixed wide-character buffers. A text that does not
// fit is refused (false, empty buffer), never cut into a wrong path.
#pragma once
#include <cstddef>

bool formatText(wchar_t* buffer, size_t size, const wchar_t* format, ...);
