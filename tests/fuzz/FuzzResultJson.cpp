// libFuzzer target: the reading of "ResultData.json" (nesting check and parse).
// A parsed document serialises and parses again to the same value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "JsonText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    picojson::value root;
    if (!parseJsonText(text, text + size, &root))
        return 0;
    const std::string again = root.serialize();
    picojson::value second;
    if (!parseJsonText(again.data(), again.data() + again.size(), &second) || !(second == root))
        __builtin_trap();
    return 0;
}
