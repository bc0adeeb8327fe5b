// Folders the benchmarks measure on: a generated plant of a given size, and
// the rendered infrared pictures the opening of a folder would make.
#pragma once
#include <string>

#include "DataFolder.h"
#include "Plant.h"

class ResultData;

// A plant flown in lines of 25 shots, enough lines for about `pictures`
// pictures, written into `folder` (created when missing); false when a file
// could not be written. GDI+ must be started.
bool writePlantOfAbout(const std::wstring& folder, int pictures, PlantTruth* plant);

// The data of `folder`, written first from `spec` when it holds none yet
// (the folder created when missing); null when it cannot be written or read.
ResultData* openOrWriteConverted(const std::wstring& folder, const ConvertedFolderSpec& spec);

// Renders, over the data's whole temperature range and on the OpenMP
// threads, the infrared pictures that do not exist yet; how many were.
int renderMissingInfrared(const ResultData& data);
