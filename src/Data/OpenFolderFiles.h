// The cache files of the open folder as closing it writes them (the main
// window's saveAll): one call, each file under the rule of CacheFile.h.
#pragma once
#include <string>
#include <vector>

#include "DataTypes.h"

class AreaSettingData;
class HotspotLinker;
class PanelData;
class ResultData;

// Saves, in this order, the panel blocks, the camera alignment, the
// positions, the hotspots, the hotspot links and the analysis area
// `areaPoints`; a null object is passed over. The links are saved only when
// the hotspots were, and are otherwise reported as not saved. A file that
// exists but was not read whole (or not loaded at all) is kept unless its
// data were changed, and then first copied to its next free backup name
// ("<name>.bak", "<name>.1.bak", ...; CacheFile.h); a file that already
// holds what would be written is left alone. The result holds the paths of
// the files that could not be written, empty when every save went well, so
// that the caller can tell the operator. User-interface thread (the path
// getters use the shared text buffer).
std::vector<std::wstring> saveOpenFolder(ResultData& data, const HotspotLinker* links, const PanelData* blocks,
                                         AreaSettingData* area, std::vector<Vector2D>* areaPoints);
