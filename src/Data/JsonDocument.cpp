/*
 * Parses the document in one pass, keeping the root as a tree but recording only where each image
 * lies in the text. parseDocument hands a RootContext to parseJsonTextWith; that context diverts
 * the root's "images" to an ImagesContext, which parses each element into a temporary and appends
 * an ImageSpan. The caller's FileDocument is filled only after the whole text has been accepted.
 */
#include "JsonDocument.h"

#include <limits>
#include <string>

#include "JsonText.h"

namespace {

// The elements of an "images" array as they are parsed: the span of each in
// the text [base, ...).
class ImagesContext : public picojson::default_parse_context {
public:
    ImagesContext(picojson::value* out, size_t depths, const char* base, std::vector<ImageSpan>* images)
        : default_parse_context(out, depths), base_(base), images_(images)
    {
    }
    template <typename Iter>
    bool parse_array_item(picojson::input<Iter>& in, size_t)
    {
        picojson::value image;
        picojson::default_parse_context context(&image, depths_);
        // White space is passed over before the start is taken, so the span holds the element
        // alone. In {"images":[ {"id":1}]} the offset is 12 and the length 8.
        in.skip_ws();
        const char* begin = in.cur();
        if (!picojson::_parse(context, in))
            return false;
        const size_t length = static_cast<size_t>(in.cur() - begin);
        // Equal length is not enough: {"b":1,"a":2} serialises with its keys sorted, into other
        // bytes of the same length 13.
        const std::string compact = image.serialize();
        images_->push_back(ImageSpan{imageKey(image), isNumbered(image), static_cast<uint64_t>(begin - base_), length,
                                     compact.size() == length && compact.compare(0, length, begin, length) == 0});
        return true;
    }

private:
    const char* base_;
    std::vector<ImageSpan>* images_;
};

// The root as picojson builds it, but for the elements of its "images".
class RootContext : public picojson::default_parse_context {
public:
    RootContext(picojson::value* out, const char* base, std::vector<ImageSpan>* images)
        : default_parse_context(out), base_(base), images_(images)
    {
    }
    template <typename Iter>
    bool parse_object_item(picojson::input<Iter>& in, const std::string& key)
    {
        // Only the root's own keys come through here. The base class parses nested values with a
        // plain context, so an "images" deeper down stays in the tree.
        if (key != "images")
            return default_parse_context::parse_object_item(in, key);
        // As in a tree, a later "images" replaces an earlier one.
        images_->clear();
        ImagesContext context(&out_->get<picojson::object>()[key], depths_, base_, images_);
        return picojson::_parse(context, in);
    }

private:
    const char* base_;
    std::vector<ImageSpan>* images_;
};

}  // namespace

uint64_t digestOf(const char* bytes, size_t count, uint64_t digest)
{
    for (size_t k = 0; k < count; ++k) {
        // Without the cast a byte from 0x80 up could be sign-extended and flip the upper bits of
        // the digest too.
        digest ^= static_cast<unsigned char>(bytes[k]);
        digest *= 1099511628211ull;
    }
    return digest;
}

double imageKey(const picojson::value& v)
{
    if (v.is<picojson::object>()) {
        const picojson::object& o = v.get<picojson::object>();
        auto id = o.find("id");
        if (id != o.end() && id->second.is<double>())
            return id->second.get<double>();
    }
    return std::numeric_limits<double>::max();
}

bool isNumbered(const picojson::value& v)
{
    if (!v.is<picojson::object>())
        return false;
    const picojson::object& o = v.get<picojson::object>();
    auto id = o.find("id");
    return id != o.end() && id->second.is<double>();
}

bool parseDocument(const char* begin, const char* end, FileDocument& out)
{
    std::vector<ImageSpan> images;
    picojson::value root;
    RootContext context(&root, begin, &images);
    if (!parseJsonTextWith(begin, end, context))
        return false;
    // Nothing before this line may touch `out`, which a failed parse must leave as it was.
    out = FileDocument();
    out.root.swap(root);
    if (out.root.is<picojson::object>()) {
        const picojson::object& object = out.root.get<picojson::object>();
        auto list = object.find("images");
        out.hasImages = list != object.end() && list->second.is<picojson::array>();
    }
    if (out.hasImages)
        out.images.swap(images);
    out.size = static_cast<uint64_t>(end - begin);
    // Size and digest count from `begin`, so a byte-order mark is included in both, as it is in
    // the offsets.
    out.digest = digestOf(begin, static_cast<size_t>(end - begin), kDigestStart);
    return true;
}
