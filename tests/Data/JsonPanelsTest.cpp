/*
 * Exercises the storing of panel polygons in a folder's ResultData.json and the picture drawn from
 * them. Each test gets a fresh converted folder with a ResultData opened on it. The tests put text
 * in the file themselves or let setPanels write it, then compare the exact bytes on disk or the
 * polygons that getPanels returns. A helper computes the expected bytes from a full picojson tree,
 * as a second, independent way to reach the same document. The last tests follow the stored
 * polygons on into the file that savePanelPicture makes.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "DataFolder.h"
#include "Graphics.h"
#include "JsonText.h"
#include "ResultData.h"
#include "ResultJson.h"
#include "TempDir.h"

namespace {

// Gives a list holding one polygon, its corners running right, down and back left from (x, y). The
// side is added to the coordinate: square(1, 1, 2) has the corners (1,1), (3,1), (3,3), (1,3).
PanelPolygons square(int x, int y, int side)
{
    return PanelPolygons{{cv::Point(x, y), cv::Point(x + side, y), cv::Point(x + side, y + side), cv::Point(x, y + side)}};
}

class JsonPanelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so the tests can use data without
        // checking it.
        ASSERT_TRUE(writeConvertedFolder(dir.path(), surveySpec(3)));
        data.reset(new ResultData(dir.path().c_str()));
        ASSERT_TRUE(data->getDataPath());
    }
    std::wstring json() const { return dir.file(L"ResultData.json"); }
    // Picture 0's file of path type `type` (1 its rendering, 2 its panel picture).
    std::wstring picturePath(int type) const
    {
        // getFilePath hands over an array that the caller must free with delete[]. The returned
        // string is built before owned goes out of scope, and a path left null becomes an empty
        // string.
        wchar_t* path = nullptr;
        data->getFilePath(0, type, &path);
        std::unique_ptr<wchar_t[]> owned(path);
        return path ? path : L"";
    }

    // Declared before data, so that it is destroyed after it: the ResultData goes first, while its
    // folder object still exists.
    TempDir dir{L"json"};
    std::unique_ptr<ResultData> data;
};

TEST_F(JsonPanelsTest, firstWriteMakesACompactDocumentThatReadsBack)
{
    const PanelPolygons polygons = {{{1, 2}, {3, 4}, {5, 6}, {7, 8}}, {{-1, 0}, {0, 0}, {0, -1}, {-1, -1}}};
    ASSERT_TRUE(setPanels(*data, 2, polygons));
    EXPECT_EQ(readFileBytes(json()),
              "{\"images\":[{\"id\":2,\"panels\":[[[1,2],[3,4],[5,6],[7,8]],[[-1,0],[0,0],[0,-1],[-1,-1]]]}]}");
    // Filled beforehand, so that the checks show getPanels replacing old content, and emptying it
    // when the picture has no entry.
    PanelPolygons read = square(0, 0, 1);
    ASSERT_TRUE(getPanels(*data, 2, read));
    EXPECT_EQ(read, polygons);
    EXPECT_FALSE(getPanels(*data, 1, read));
    EXPECT_TRUE(read.empty());

    // An empty list is stored as an entry of its own and reads back as true, unlike picture 1
    // above, which has no entry and gives false.
    ASSERT_TRUE(setPanels(*data, 2, PanelPolygons()));
    read = square(0, 0, 1);
    EXPECT_TRUE(getPanels(*data, 2, read));
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(readFileBytes(json()), "{\"images\":[{\"id\":2,\"panels\":[]}]}");
}

TEST_F(JsonPanelsTest, documentsOfOtherToolsReadAsThePointFormsAllow)
{
    // A corner may be a pair or an object with x and y in either order, and fractions are cut off:
    // 10.9 gives 10, and the id 0.7 counts as picture 0. Entries that are no objects or have a
    // string as id are passed over. Three or five corners, a missing or non-numeric coordinate, a
    // value beyond int such as 1e300 and an unclosed document all make the read fail.
    struct Case {
        const char* text;
        bool ok;
        int x0, y0;
    } cases[] = {
        {"{\"images\":[{\"id\":0,\"panels\":[[{\"x\":10.9,\"y\":3},[1,1],[2,2],{\"y\":-4.7,\"x\":5}]]}]}", true, 10, 3},
        {"{\"images\":[{\"id\":0.7,\"panels\":[[[9,8],[1,1],[2,2],[3,3]]]}]}", true, 9, 8},
        {"{\"images\":[\"x\",{\"id\":\"0\"},{\"id\":0,\"panels\":[[[4,4],[1,1],[2,2],[3,3]]]}]}", true, 4, 4},
        {"{\"images\":[{\"id\":0,\"panels\":[[[1,1],[2,2],[3,3]]]}]}", false, 0, 0},
        {"{\"images\":[{\"id\":0,\"panels\":[[[1,1],[2,2],[3,3],[4,4],[5,5]]]}]}", false, 0, 0},
        {"{\"images\":[{\"id\":0,\"panels\":[[{\"x\":1},[2,2],[3,3],[4,4]]]}]}", false, 0, 0},
        {"{\"images\":[{\"id\":0,\"panels\":[[[1,\"2\"],[2,2],[3,3],[4,4]]]}]}", false, 0, 0},
        {"{\"images\":[{\"id\":0,\"panels\":[[[1e300,1],[2,2],[3,3],[4,4]]]}]}", false, 0, 0},
        {"{\"images\":[{\"id\":0}]}", false, 0, 0},
        {"{\"images\":{}}", false, 0, 0},
        {"[]", false, 0, 0},
        {"{\"images\":[{\"id\":0,\"panels\":[[[1e999,1],[2,2],[3,3],[4,4]]]}]}", false, 0, 0},
        {"{\"images\":[{\"id\":0,\"panels\":[[[1,1],[2,2],[3,3],[4,4]]]}]", false, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFileBytes(json(), c.text));
        PanelPolygons read;
        EXPECT_EQ(getPanels(*data, 0, read), c.ok) << c.text;
        if (c.ok) {
            ASSERT_EQ(read.size(), 1u);
            EXPECT_EQ(read[0][0], cv::Point(c.x0, c.y0)) << c.text;
        } else {
            EXPECT_TRUE(read.empty()) << c.text;
        }
    }
}

TEST_F(JsonPanelsTest, rewriteSortsImagesAndKeepsForeignKeys)
{
    // The ids stand in the order 5, none, 2, 9. The rewrite must sort them to 2, 5, 9 and put the
    // entry without an id last. Keys come out alphabetically because picojson keeps an object in a
    // std::map, so "note" precedes "panels" and "images" precedes "tool".
    ASSERT_TRUE(writeFileBytes(json(), "{\"tool\":\"x\",\"images\":[{\"id\":5,\"panels\":[],\"note\":1},"
                                       "{\"panels\":[]},{\"id\":2,\"panels\":[]},{\"id\":9,\"panels\":[]}]}"));
    ASSERT_TRUE(setPanels(*data, 5, square(1, 1, 2)));
    EXPECT_EQ(readFileBytes(json()),
              "{\"images\":[{\"id\":2,\"panels\":[]},{\"id\":5,\"note\":1,\"panels\":[[[1,1],[3,1],[3,3],[1,3]]]},"
              "{\"id\":9,\"panels\":[]},{\"panels\":[]}],\"tool\":\"x\"}");
    // An "images" that is no array is replaced by one, while the other keys stay.
    ASSERT_TRUE(writeFileBytes(json(), "{\"images\":7,\"tool\":1}"));
    ASSERT_TRUE(setPanels(*data, 1, PanelPolygons()));
    EXPECT_EQ(readFileBytes(json()), "{\"images\":[{\"id\":1,\"panels\":[]}],\"tool\":1}");
    // A lone number is valid JSON, so the rewrite goes ahead and puts a new object in its place.
    ASSERT_TRUE(writeFileBytes(json(), "3"));
    ASSERT_TRUE(setPanels(*data, 0, PanelPolygons()));
    EXPECT_EQ(readFileBytes(json()), "{\"images\":[{\"id\":0,\"panels\":[]}]}");
}

// The rewrite of picture i that the parsed tree of `text` gives (picojson's
// own serialisation), or "" for a document that is not valid JSON.
std::string treeRewrite(const std::string& text, int i, const PanelPolygons& polygons)
{
    picojson::value root;
    // Empty text does not parse either, but it stands for a document not yet written: root is then
    // no object and is replaced by an empty one below.
    if (!parseJsonText(text.data(), text.data() + text.size(), &root) && !text.empty())
        return "";
    if (!root.is<picojson::object>())
        root = picojson::value(picojson::object());
    // The index operator adds a null "images" when the key is missing, and the check after it
    // turns that into an array.
    picojson::value& images = root.get<picojson::object>()["images"];
    if (!images.is<picojson::array>())
        images = picojson::value(picojson::array());
    picojson::array panels;
    for (const std::vector<cv::Point>& polygon : polygons) {
        picojson::array corners;
        for (const cv::Point& p : polygon)
            corners.emplace_back(picojson::array{picojson::value(double(p.x)), picojson::value(double(p.y))});
        panels.emplace_back(corners);
    }
    picojson::array& list = images.get<picojson::array>();
    // Points into list, so it would dangle if the list grew. The list is only appended to when
    // nothing was found.
    picojson::value* found = nullptr;
    for (picojson::value& image : list) {
        if (!image.is<picojson::object>())
            continue;
        auto id = image.get<picojson::object>().find("id");
        // Ids are compared after truncation and the first match wins: 1.9 is picture 1 and -0.5 is
        // picture 0, while the string "1" matches nothing.
        if (id != image.get<picojson::object>().end() && id->second.is<double>() &&
            std::trunc(id->second.get<double>()) == i) {
            found = &image;
            break;
        }
    }
    if (found) {
        // Only "panels" is replaced, so keys that another tool added to the entry survive.
        found->get<picojson::object>()["panels"] = picojson::value(panels);
    } else {
        picojson::object entry;
        entry["id"] = picojson::value(double(i));
        entry["panels"] = picojson::value(panels);
        list.emplace_back(entry);
    }
    // Entries that compare equal, such as two with the same id, must keep their order in the file,
    // or the expected bytes would depend on the sort algorithm.
    std::stable_sort(list.begin(), list.end(), compareById);
    return root.serialize();
}

// The document is kept as its root and where its images lie in the file,
// and rewritten by copying the images it does not change from the old file:
// every rewrite, one by one or of a batch, must leave the bytes that
// picojson's tree of the whole document gives, whatever another tool wrote.
TEST_F(JsonPanelsTest, rewritesLeaveTheBytesOfTheWholeTreesRewrite)
{
    // Covers an empty file, a byte order mark with loose white space, escapes, "images" given
    // twice or as an object, entries of the wrong kind, repeated ids and a root that is an array.
    const std::string documents[] = {
        "",
        "\xEF\xBB\xBF{ \"images\" : [ { \"panels\" : [ ], \"id\" : 4 } ,\n {\"id\": 1, \"panels\": []} ] }\r\n",
        "{\"zz\":{\"images\":[1]},\"images\":[{\"id\":2}],\"aa\":[1.5,\"\\u00e9\\n\",true,null],\"images\":[{\"id\":3,"
        "\"k\":\"\\u3042\"},[7],\"s\",{\"id\":\"1\"},{\"id\":-0.5,\"panels\":[]},{\"id\":1.9,\"p\":{\"x\":1e-7}}]}",
        "{\"images\":{\"id\":1},\"b\":2}",
        "{\"images\":[{\"id\":1,\"panels\":[[{\"x\":10.9,\"y\":3},[1,1],[2,2],{\"y\":-4.7,\"x\":5}]]},"
        "{\"id\":1,\"panels\":[]},{\"id\":0.25}]}",
        "[{\"id\":1}]",
    };
    // Picture 1 comes twice, so its later empty list must win over the square. Picture 5 is in
    // none of the documents and has to be added.
    const std::pair<int, PanelPolygons> rewrites[] = {
        {1, square(1, 2, 3)}, {0, PanelPolygons()}, {5, square(-4, 0, 9)}, {1, PanelPolygons()}, {3, square(0, 0, 1)},
    };
    for (const std::string& document : documents) {
        ASSERT_TRUE(writeFileBytes(json(), document));
        std::string expected = document;
        for (const auto& rewrite : rewrites) {
            // Each step starts from the previous expected text, so a difference shows at the
            // rewrite that caused it.
            expected = treeRewrite(expected, rewrite.first, rewrite.second);
            ASSERT_TRUE(setPanels(*data, rewrite.first, rewrite.second)) << document;
            EXPECT_EQ(readFileBytes(json()), expected) << document;
        }
        // The second pass starts from the same document but queues all five changes and writes
        // them once; the bytes must equal those of five separate rewrites.
        ASSERT_TRUE(writeFileBytes(json(), document));
        expected = document;
        for (const auto& rewrite : rewrites) {
            expected = treeRewrite(expected, rewrite.first, rewrite.second);
            queuePanels(*data, rewrite.first, rewrite.second);
        }
        ASSERT_TRUE(writePendingPanels(*data));
        EXPECT_EQ(readFileBytes(json()), expected) << document;
        PanelPolygons read;
        ASSERT_TRUE(getPanels(*data, 5, read)) << document;
        EXPECT_EQ(read, square(-4, 0, 9));
    }
}

// picojson threw out of the rewrite on 1e999 and, after a syntax error,
// handed back the half-parsed value, which the rewrite then wrote over the
// file; a failed write went unreported.
TEST_F(JsonPanelsTest, invalidDocumentsAndFailedWritesAreReportedAndLeaveTheFile)
{
    // A number too large for a double, an entry broken off, a missing last brace and plain text.
    // In the first three, picture 0 is complete before the error, so a partial parse would look
    // usable.
    const char* invalid[] = {
        "{\"images\":[{\"id\":0,\"panels\":[]},{\"id\":1e999}]}",
        "{\"images\":[{\"id\":0,\"panels\":[]},{\"id\":1,",
        "{\"images\":[{\"id\":0,\"panels\":[]}]",
        "not json",
    };
    for (const char* text : invalid) {
        ASSERT_TRUE(writeFileBytes(json(), text));
        EXPECT_FALSE(setPanels(*data, 1, square(0, 0, 3))) << text;
        EXPECT_EQ(readFileBytes(json()), text);
    }
    ASSERT_TRUE(writeFileBytes(json(), "{\"images\":[]}"));
    // A directory under the temporary name prevents a file from being created there, which makes
    // the write fail while the document itself remains writable.
    ASSERT_TRUE(CreateDirectoryW(dir.file(L"ResultData.json.tmp").c_str(), nullptr));
    EXPECT_FALSE(setPanels(*data, 1, square(0, 0, 3)));
    EXPECT_EQ(readFileBytes(json()), "{\"images\":[]}");
}

// A rewrite copies the old file's entries from their places in it; while
// another program holds the file open for writing those places may not
// hold them, so the file is not rewritten until it lets go.
TEST_F(JsonPanelsTest, aFileAnotherProgramWritesIsNotRewrittenUntilItLetsGo)
{
    const char* text = "{\"images\":[{\"id\":0,\"panels\":[[[1,1],[2,2],[3,3],[4,4]]]}]}";
    ASSERT_TRUE(writeFileBytes(json(), text));
    // This handle shares reading, writing and deleting, so it does not itself keep others from
    // opening the file. The refusal has to come from the side of setPanels.
    HANDLE writer = CreateFileW(json().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(setPanels(*data, 1, square(0, 0, 3)));
    CloseHandle(writer);
    EXPECT_EQ(readFileBytes(json()), text);
    // The same call succeeds once the handle is closed, and picture 0 must have been carried over
    // intact.
    ASSERT_TRUE(setPanels(*data, 1, square(0, 0, 3)));
    PanelPolygons read;
    ASSERT_TRUE(getPanels(*data, 0, read));
    EXPECT_EQ(read[0][0], cv::Point(1, 1));
}

TEST_F(JsonPanelsTest, threadsRewritingAtOnceLoseNoPicture)
{
    // Thread t writes the pictures from t * 6 to t * 6 + 5, thread 2 for instance 12 to 17. No two
    // threads share a picture, but all 48 entries go into one file, so an update lost between
    // reading and writing shows as a missing picture.
    const int kThreads = 8, kEach = 6;
    std::vector<std::thread> threads;
    // One element per thread, so the threads count without a lock and the main thread checks the
    // sums after joining them.
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < kEach; ++k)
                failures[t] += !setPanels(*data, t * kEach + k, square(t, k, 4));
        });
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[t], 0);
        for (int k = 0; k < kEach; ++k) {
            PanelPolygons read;
            ASSERT_TRUE(getPanels(*data, t * kEach + k, read));
            EXPECT_EQ(read, square(t, k, 4));
        }
    }
}

// Sets the file's last write time back without touching its content. A failed ASSERT only leaves
// this helper, not the test that calls it.
void backdate(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // The two halves of a FILETIME are joined into 64 bits so that the subtraction borrows
    // correctly. The unit is 100 ns, so 36,000,000,000 of them are 3600 seconds.
    ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
    t.QuadPart -= 36000000000ULL;  // an hour ago
    const FILETIME old{t.LowPart, t.HighPart};
    SetFileTime(file, nullptr, nullptr, &old);
    CloseHandle(file);
}

// The parsed document is kept between calls; a rewrite in place by another
// tool, to the same size, must still be seen, fresh or long settled.
TEST_F(JsonPanelsTest, sameSizeRewritesByOtherToolsAreSeen)
{
    // The two texts differ only in the first corner and have the same length, so the file size
    // cannot reveal the change.
    const char* a = "{\"images\":[{\"id\":0,\"panels\":[[[1,1],[2,2],[3,3],[4,4]]]}]}";
    const char* b = "{\"images\":[{\"id\":0,\"panels\":[[[7,7],[2,2],[3,3],[4,4]]]}]}";
    // Without settling, both writes may lie so close together that their times hardly differ; with
    // it, the first one looks an hour old.
    for (bool settle : {false, true}) {
        ASSERT_TRUE(writeFileBytes(json(), a));
        if (settle)
            backdate(json());
        PanelPolygons read;
        ASSERT_TRUE(getPanels(*data, 0, read));
        // The second read gives a kept document the chance to be reused before the file changes.
        ASSERT_TRUE(getPanels(*data, 0, read));
        EXPECT_EQ(read[0][0], cv::Point(1, 1));
        ASSERT_TRUE(writeFileBytes(json(), b));
        ASSERT_TRUE(getPanels(*data, 0, read));
        EXPECT_EQ(read[0][0], cv::Point(7, 7)) << settle;
    }
}

unsigned mid(int, int) { return 0x808080; }

TEST_F(JsonPanelsTest, panelPictureFillsTheStoredPolygonsRed)
{
    const std::wstring infraredPath = picturePath(1), panelPath = picturePath(2);
    EXPECT_FALSE(data->savePanelPicture(0));  // no rendered picture yet
    ASSERT_TRUE(saveJpeg(infraredPath.c_str(), 32, 24, mid));
    // Covers 4 to 14 in both directions, so (9, 9) lies well inside. The outside sample is row 20,
    // column 25, since at() takes the row first.
    ASSERT_TRUE(setPanels(*data, 0, square(4, 4, 10)));
    ASSERT_TRUE(data->savePanelPicture(0));
    const cv::Mat picture = Graphics::loadCVImage(panelPath.c_str());
    ASSERT_EQ(picture.cols, 32);
    const cv::Vec3b inside = picture.at<cv::Vec3b>(9, 9), outside = picture.at<cv::Vec3b>(20, 25);
    // The channels are in the order blue, green, red. The limits are loose because the rendering
    // went through lossy JPEG.
    EXPECT_GT(inside[2], 200);
    EXPECT_LT(inside[1], 60);
    EXPECT_NEAR(outside[1], 128, 20);
    EXPECT_NEAR(outside[2], 128, 20);

    // The file must go before a directory can take its name; that directory then makes the saving
    // fail.
    ASSERT_TRUE(DeleteFileW(panelPath.c_str()));
    ASSERT_TRUE(CreateDirectoryW(panelPath.c_str(), nullptr));
    EXPECT_FALSE(data->savePanelPicture(0));
}

TEST_F(JsonPanelsTest, panelPictureFillsWherePolygonsOverlap)
{
    const std::wstring infraredPath = picturePath(1), panelPath = picturePath(2);
    ASSERT_TRUE(saveJpeg(infraredPath.c_str(), 32, 24, mid));
    // The squares span 2 to 16 both ways, and 8 to 22 by 6 to 20. An even-odd fill of both
    // outlines together would leave their common part grey, which the sample at (12, 11) would
    // show.
    PanelPolygons polygons = square(2, 2, 14);
    polygons.push_back(square(8, 6, 14)[0]);
    ASSERT_TRUE(setPanels(*data, 0, polygons));
    ASSERT_TRUE(data->savePanelPicture(0));
    const cv::Mat picture = Graphics::loadCVImage(panelPath.c_str());
    ASSERT_EQ(picture.cols, 32);
    // Only the first, both, only the second.
    for (cv::Point p : {cv::Point(4, 4), cv::Point(12, 11), cv::Point(19, 18)}) {
        const cv::Vec3b colour = picture.at<cv::Vec3b>(p);
        EXPECT_GT(colour[2], 200) << p;
        EXPECT_LT(colour[1], 60) << p;
    }
}

}  // namespace
