// libFuzzer target: the reading of "ResultData.json" (nesting check and parse).
// A parsed document serialises and parses again to the same value; read as
// it lies in the file, the same text gives the same root, and each element
// of its "images" lies where its span says, compact exactly when it is its
// own serialisation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "JsonDocument.h"
#include "JsonText.h"

namespace {

void checkSpans(const char* text, size_t size, const picojson::value& root)
{
    FileDocument document;
    if (!parseDocument(text, text + size, document))
        __builtin_trap();
    if (document.size != size || document.digest != digestOf(text, size, kDigestStart))
        __builtin_trap();
    picojson::value bare = root;
    const picojson::array* images = nullptr;
    if (bare.is<picojson::object>()) {
        picojson::object& object = bare.get<picojson::object>();
        auto list = object.find("images");
        if (list != object.end() && list->second.is<picojson::array>()) {
            images = &root.get<picojson::object>().at("images").get<picojson::array>();
            list->second = picojson::value(picojson::array());
        }
    }
    if (document.hasImages != (images != nullptr) || !(document.root == bare))
        __builtin_trap();
    if (!images) {
        if (!document.images.empty())
            __builtin_trap();
        return;
    }
    if (document.images.size() != images->size())
        __builtin_trap();
    for (size_t k = 0; k < images->size(); ++k) {
        const ImageSpan& span = document.images[k];
        if (span.offset > size || span.length > size - span.offset)
            __builtin_trap();
        picojson::value element;
        const char* begin = text + span.offset;
        if (!parseJsonText(begin, begin + span.length, &element) || !(element == (*images)[k]))
            __builtin_trap();
        const std::string compact = element.serialize();
        if (span.compact != (compact == std::string(begin, span.length)))
            __builtin_trap();
        if (span.key != imageKey(element) || span.numbered != isNumbered(element))
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    picojson::value root;
    if (!parseJsonText(text, text + size, &root)) {
        FileDocument document;
        if (parseDocument(text, text + size, document))
            __builtin_trap();
        return 0;
    }
    const std::string again = root.serialize();
    picojson::value second;
    if (!parseJsonText(again.data(), again.data() + again.size(), &second) || !(second == root))
        __builtin_trap();
    checkSpans(text, size, root);
    return 0;
}
