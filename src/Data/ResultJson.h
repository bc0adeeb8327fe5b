// "ResultData.json" of a data folder: the panel polygons of every picture,
// read and rewritten under the named lock "veltarion::ResultData".
#pragma once
#include <exception>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>
#include <picojson.h>

class ResultData;

// Polygons of four corners in temperature-frame pixels.
typedef std::vector<std::vector<cv::Point>> PanelPolygons;

extern const wchar_t* const kResultDataLockName;

// A structural fault of the document; never leaves this module's callers.
class ParseError : public std::exception {
};

enum class JsonRead {
    Ok,       // parsed whole
    Missing,  // no file, or an empty one: there is nothing to keep
    Invalid,  // unreadable (larger than kMaxTextFileBytes, CacheFile.h, is
              // unreadable too), not one whole JSON document, nested deeper
              // than kMaxJsonNesting (JsonText.h), or a number beyond double
};

// Reads and parses the file (binary mode); `out` is null unless Ok.
JsonRead readJsonFile(const std::wstring& path, picojson::value& out);
// Serialises compactly into a file beside `path` and moves it over `path`,
// so that a failed or interrupted write never leaves a partial document.
// False when any step fails (`path` then keeps its previous content).
bool writeJsonFile(const std::wstring& path, const picojson::value& root);

// Picture i's polygons in `root`; throws ParseError for any fault: no
// "images" array, no image object of id i, no "panels" array, a polygon of
// other than four points, a point neither [x, y] nor {"x": x, "y": y}, or a
// coordinate outside int. Coordinates are truncated toward zero.
PanelPolygons getPanels(int i, const picojson::value& root);
cv::Point getValueAsCvPoint(const picojson::value& point);
// Sort order of image objects: by "id"; entries without a numeric id last.
bool compareById(const picojson::value& a, const picojson::value& b);

// The folder's "ResultData.json".
std::wstring resultJsonPath(const ResultData& data);

// Picture i's stored polygons into `polygons` (emptied first). True also for
// a stored empty list; false when the file is missing or invalid, has no
// entry for i or a fault in it, or the lock cannot be taken. Any thread.
bool getPanels(const ResultData& data, int i, PanelPolygons& polygons);
// Replaces picture i's polygons in the file under the lock (adding its
// entry, sorting the images by id), together with any polygons queued for
// the file and not written yet. A root that is not an object or an "images"
// that is not an array is replaced; a file that is not valid JSON is left
// alone. False when the file is invalid, the lock cannot be taken or the
// write fails. Any thread.
bool setPanels(const ResultData& data, int i, const PanelPolygons& polygons);

// Picture i's polygons for the file, as setPanels would store them, from
// the threads of a detection run. They are written at once when no other
// thread of this process is rewriting the file and a rewrite is due (the
// time since the last one at least nine times what it took), and otherwise
// wait, to go with the next rewrite that any picture's call makes: one
// read-modify-write then stores everything waiting, so that the number of
// rewrites of a run does not grow with its pictures. The document is the
// one that setPanels in the order of the calls leaves. The run must call
// writePendingPanels before it ends.
void queuePanels(const ResultData& data, int i, const PanelPolygons& polygons);
// Waits for a rewrite in progress and writes everything still waiting for
// the folder's file in one read-modify-write. False when this or an earlier
// rewrite since the last call failed (those polygons are not stored, as
// with setPanels). Any thread.
bool writePendingPanels(const ResultData& data);
// Fills every polygon into `picture` in `colour` (8-connected edges), each
// on its own: one cv::fillPoly over several polygons leaves the pixels where
// two of them overlap unfilled.
void fillPanels(cv::Mat& picture, const PanelPolygons& polygons, const cv::Scalar& colour);
// Picture i's panel picture: its rendered infrared picture with the
// polygons filled in red, saved as JPEG. False when the rendered picture
// cannot be read or the picture not saved.
bool savePanelPicture(const ResultData& data, int i, const PanelPolygons& polygons);
