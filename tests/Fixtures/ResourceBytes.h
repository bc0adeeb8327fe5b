// The bytes of a raw resource of the running executable.
#pragma once
#include <string>

// Empty when the executable has no RCDATA resource `id`.
std::string resourceBytes(int id);
