// The UTF-8 bytes of a text, as the program's text files hold it, for
// comparing what a test typed with what a file keeps.
#pragma once
#include <string>

std::string utf8(const std::wstring& text);
