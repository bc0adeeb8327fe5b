// Panel detection benchmark and tool. Worker threads take files (or
// generated frames) in turn; every line is printed in input order.
#include <windows.h>
#include <gdiplus.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "PanelDetector.h"
#include "PanelFrames.h"

namespace {

using Clock = std::chrono::steady_clock;

// steady_clock never runs backwards, so a change of the system time during a run cannot distort
// the result.
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// Processor time of the calling thread in ms (user and kernel): on a machine
// shared with other work it stays near what the wall-clock time would be
// on an idle one.
double threadCpuMs() {
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0.0;
  // A FILETIME holds its 64-bit count in two 32-bit halves; they are joined before any arithmetic
  // so that the sum carries correctly.
  auto ticks = [](const FILETIME& f) { return (static_cast<std::uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
  // The unit is 100 ns, so 10,000 ticks make a millisecond: 25,000 ticks give 2.5.
  return static_cast<double>(ticks(kernel) + ticks(user)) / 1e4;
}

// Compares the tail of the path without regard to case, so "A.DAT" matches ".dat". The length test
// comes first because a shorter path would put the pointer before the start of the string.
bool hasExtension(const std::wstring& path, const wchar_t* ext) {
  const size_t n = std::wcslen(ext);
  return path.size() >= n && _wcsicmp(path.c_str() + path.size() - n, ext) == 0;
}

// ".dat": int32 width, int32 height, then width * height int16 hundredths of
// a degree, little-endian. Empty when the file is short or malformed.
cv::Mat readDatFrame(const std::wstring& path) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return {};
  std::int32_t size[2] = {0, 0};
  cv::Mat frame;
  // The upper limit bounds the allocation below: a damaged header can ask for at most 400 million
  // samples.
  if (std::fread(size, sizeof(std::int32_t), 2, f) == 2 && size[0] > 0 && size[1] > 0 && size[0] <= 20000 &&
      size[1] <= 20000) {
    std::vector<std::int16_t> raw(static_cast<size_t>(size[0]) * size[1]);
    // A short read leaves frame empty, which callers take as unreadable. Bytes after the last
    // sample are ignored.
    if (std::fread(raw.data(), sizeof(std::int16_t), raw.size(), f) == raw.size()) {
      // The file stores width first, but create takes rows first. The new matrix is continuous, so
      // the single index below runs through it row after row; a raw value of 2534 becomes 25.34
      // degrees.
      frame.create(size[1], size[0], CV_32F);
      for (size_t i = 0; i < raw.size(); ++i) frame.at<float>(static_cast<int>(i)) = raw[i] / 100.0f;
    }
  }
  std::fclose(f);
  return frame;
}

// Writes the layout readDatFrame reads. The matrix must hold 32-bit floats. The first failed write
// ends both loops.
bool writeDatFrame(const std::wstring& path, const cv::Mat& temperature) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  const std::int32_t size[2] = {temperature.cols, temperature.rows};
  bool ok = std::fwrite(size, sizeof(std::int32_t), 2, f) == 2;
  for (int y = 0; y < temperature.rows && ok; ++y) {
    for (int x = 0; x < temperature.cols && ok; ++x) {
      // The clamp keeps the hundredths inside int16: 327 degrees become 32700, below the limit of
      // 32767. Rounding instead of truncating keeps 25.34 from turning into 2533 when the float
      // product falls just short.
      const float c = std::max(-327.0f, std::min(327.0f, temperature.at<float>(y, x)));
      const std::int16_t v = static_cast<std::int16_t>(std::lround(c * 100.0f));
      ok = std::fwrite(&v, sizeof v, 1, f) == 1;
    }
  }
  // fclose comes first so that the file is closed even after a failed write. Its result counts
  // because buffered data may reach the disk only here.
  return std::fclose(f) == 0 && ok;
}

// Any picture GDI+ reads, as 8-bit blue-green-red.
cv::Mat loadPicture(const wchar_t* path) {
  // GDI+ must already be started, which wmain does before it looks at any argument.
  Gdiplus::Bitmap bitmap(path);
  if (bitmap.GetLastStatus() != Gdiplus::Ok) return {};
  const int w = static_cast<int>(bitmap.GetWidth()), h = static_cast<int>(bitmap.GetHeight());
  Gdiplus::Rect rect(0, 0, w, h);
  Gdiplus::BitmapData data;
  // Asking for 24 bits per pixel makes GDI+ convert other formats. The bytes then lie in memory as
  // blue, green, red, the order the CV_8UC3 matrix is to hold.
  if (bitmap.LockBits(&rect, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB, &data) != Gdiplus::Ok) return {};
  cv::Mat picture(h, w, CV_8UC3);
  // Copied row by row because the two row lengths can differ: a row 5 pixels wide has 15 bytes of
  // colour but a stride of 16. The signed offset also allows a negative stride.
  for (int y = 0; y < h; ++y)
    std::memcpy(picture.ptr(y), static_cast<const std::uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride,
                static_cast<size_t>(w) * 3);
  bitmap.UnlockBits(&data);
  return picture;
}

// Finds the installed GDI+ encoder for a MIME type. clsid is written only when the result is true.
bool encoderFor(const wchar_t* mime, CLSID& clsid) {
  UINT count = 0, bytes = 0;
  Gdiplus::GetImageEncodersSize(&count, &bytes);
  if (bytes == 0) return false;
  // Sized in bytes, not in entries, because the strings that the entries point to lie in the same
  // block. The buffer must therefore outlive the search below.
  std::vector<std::uint8_t> buffer(bytes);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  Gdiplus::GetImageEncoders(count, bytes, codecs);
  for (UINT i = 0; i < count; ++i) {
    if (std::wcscmp(codecs[i].MimeType, mime) == 0) {
      clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

bool savePicture(const std::wstring& path, const cv::Mat& bgr) {
  CLSID clsid;
  // Any extension other than .png is written as JPEG.
  if (!encoderFor(hasExtension(path, L".png") ? L"image/png" : L"image/jpeg", clsid)) return false;
  // The bitmap uses the matrix's pixels in place, so bgr must stay alive and unchanged until Save
  // returns.
  Gdiplus::Bitmap bitmap(bgr.cols, bgr.rows, static_cast<INT>(bgr.step), PixelFormat24bppRGB,
                         const_cast<BYTE*>(bgr.data));
  return bitmap.Save(path.c_str(), &clsid, nullptr) == Gdiplus::Ok;
}

// One slot per input file, filled by a single worker and read after all have finished. The angle
// has a meaning only for a picture, and the other results only when read is true.
struct FileResult {
  bool read = false;
  bool picture = false;
  PanelDetector::Polygons polygons;
  double angle = 0.0;
  double ms = 0.0;
  double cpuMs = 0.0;  // of the detection and direction alone, reading excluded
};

// Runs job(i) for i = 0..count-1 on the given number of threads.
template <typename Job>
void runOnThreads(int count, int threads, Job job) {
  // The shared counter hands each index to exactly one worker, so a slow job does not hold up the
  // rest. Jobs run at the same time and end in any order; each must write only to data of its own
  // index. Every worker also draws one index past the end before it stops: 3 jobs on 2 threads
  // leave the counter at 5.
  std::atomic<int> next{0};
  auto worker = [&] {
    for (int i = next++; i < count; i = next++) job(i);
  };
  std::vector<std::thread> pool;
  // Counts from 1 because the calling thread works too: 4 threads means three new ones, and 1
  // means none.
  for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  // The workers refer to locals of this function, so they must end before it returns. Joining also
  // makes their results visible to the caller.
  for (std::thread& t : pool) t.join();
}

size_t peakMemoryMiB() {
  PROCESS_MEMORY_COUNTERS counters{};
  // The call requires the structure's size to be set beforehand. The peak it reports covers the
  // whole process since its start, not a single file.
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.PeakWorkingSetSize / (1024 * 1024);
}

// Takes a copy so that sorting leaves the caller's order by frame alone. An even count averages
// the middle pair: 4, 1, 3, 2 gives 2.5.
double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

int runFiles(const std::vector<std::wstring>& files, int threads, bool print, bool directionOnly, int type) {
  // Sized before the threads start, so no slot moves while workers hold references to theirs.
  std::vector<FileResult> results(files.size());
  const Clock::time_point start = Clock::now();
  runOnThreads(static_cast<int>(files.size()), threads, [&](int i) {
    FileResult& r = results[i];
    const Clock::time_point t0 = Clock::now();
    cv::Mat input;
    if (hasExtension(files[i], L".dat")) {
      const cv::Mat frame = readDatFrame(files[i]);
      if (!frame.empty()) input = temperatureToGrey(frame);
    } else {
      input = loadPicture(files[i].c_str());
      r.picture = true;
    }
    r.read = !input.empty();
    if (r.read) {
      const double cpu0 = threadCpuMs();
      // --direction-only affects pictures alone; a .dat frame goes through detection regardless.
      if (!(r.picture && directionOnly)) PanelDetector::findSolarPanels(input, r.polygons, type);
      if (r.picture) r.angle = PanelDetector::getPanelAngle(input);
      r.cpuMs = threadCpuMs() - cpu0;
    }
    r.ms = msSince(t0);
  });
  // Wall time of the whole batch, so the ms/frame below shows throughput: 8 files in 2000 ms give
  // 250 even if each took 1000 ms on one of 4 threads.
  const double total = msSince(start);
  int frames = 0;
  std::vector<double> cpuMs;
  for (size_t i = 0; i < files.size(); ++i) {
    const FileResult& r = results[i];
    if (!r.read) {
      std::printf("%ls unreadable\n", files[i].c_str());
      continue;
    }
    ++frames;
    cpuMs.push_back(r.cpuMs);
    std::printf("%ls cells=%zu ms=%.1f cpu-ms=%.0f", files[i].c_str(), r.polygons.size(), r.ms, r.cpuMs);
    if (r.picture) std::printf(" angle=%.4f", r.angle);
    std::printf("\n");
    if (!print) continue;
    for (const PanelDetector::Polygon& p : r.polygons)
      std::printf("%d,%d %d,%d %d,%d %d,%d\n", p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
  }
  std::printf("frames=%d ms/frame=%.1f cpu-median=%.1f threads=%d peakMiB=%zu\n", frames,
              frames > 0 ? total / frames : 0.0, median(cpuMs), threads, peakMemoryMiB());
  // An unreadable file does not stop the others, but it makes the exit code 1.
  return frames == static_cast<int>(files.size()) ? 0 : 1;
}

// Which generated frames: the project's own (noise 0.2, six angles) when no
// noise is given, else flight-like frames with the noise given or spread
// evenly over a range.
struct SyntheticSet {
  int count = 0;
  // A negative value means "not given", since 0 is a valid noise. A negative noiseHigh with
  // noiseLow set means one fixed noise for all frames.
  float noiseLow = -1.0f;
  float noiseHigh = -1.0f;
  bool flight() const { return noiseLow >= 0.0f; }
  float noise(int i) const {
    // The count test also prevents a division by zero below. A range of 0.1 to 0.5 over 5 frames
    // gives frame 2 a noise of 0.3, and the last frame gets the upper end.
    if (noiseHigh < 0.0f || count < 2) return noiseLow;
    return noiseLow + (noiseHigh - noiseLow) * static_cast<float>(i) / static_cast<float>(count - 1);
  }
  PanelFrameSpec spec(int i) const {
    // The seed depends on the index alone, so frame i has the same seed in every run. With a noise
    // range its noise also depends on count, so hash tables are comparable only between runs of
    // the same count.
    if (flight()) return flightPanelFrameSpec(900u + 7919u * static_cast<unsigned>(i), noise(i));
    const float angles[] = {0.0f, 3.0f, 8.0f, 45.0f, 87.0f, 90.0f};
    // Frame 7, for example, gets seed 55933 and the second angle, 3 degrees.
    return randomPanelFrameSpec(500u + 7919u * static_cast<unsigned>(i), angles[i % 6], 0.2f);
  }
};

// Reads "frame hash" lines (other fields ignored) of an earlier --hashes run.
bool readHashTable(const std::wstring& path, std::vector<std::pair<int, std::uint64_t>>& table) {
  FILE* f = _wfopen(path.c_str(), L"r");
  if (!f) return false;
  char line[512];
  while (std::fgets(line, sizeof line, f)) {
    int frame = 0;
    unsigned long long hash = 0;
    const char* at = std::strstr(line, "hash=");
    // The line must begin with "frame=", while the hash may stand anywhere in it. The closing
    // "type=..." line of a saved run is thus skipped.
    if (std::sscanf(line, "frame=%d", &frame) == 1 && at && std::sscanf(at, "hash=%llx", &hash) == 1)
      table.emplace_back(frame, hash);
  }
  std::fclose(f);
  return true;
}

int runSynthetic(const SyntheticSet& set, int threads, int type, bool hashes, const std::wstring& check) {
  const int count = set.count;
  std::vector<PanelFrame> frames(count);
  std::vector<cv::Mat> greys(count);
  std::vector<PanelFrameSpec> specs(count);
  // All frames are made before the clock starts, so the timings below hold detection alone.
  for (int i = 0; i < count; ++i) {
    specs[i] = set.spec(i);
    frames[i] = makePanelFrame(specs[i]);
    greys[i] = temperatureToGrey(frames[i].temperature);
  }
  std::vector<PanelDetector::Polygons> found(count);
  std::vector<double> ms(count), cpuMs(count);
  const Clock::time_point start = Clock::now();
  runOnThreads(count, threads, [&](int i) {
    const Clock::time_point t0 = Clock::now();
    const double cpu0 = threadCpuMs();
    PanelDetector::findSolarPanels(greys[i], found[i], type);
    cpuMs[i] = threadCpuMs() - cpu0;
    ms[i] = msSince(t0);
  });
  const double total = msSince(start);
  DetectionScore score;
  // Scoring waits until the workers have joined, so the shared score needs no lock.
  for (int i = 0; i < count; ++i) addScore(score, scoreDetection(found[i], frames[i]));
  // readHashTable parses these lines, so "frame=" must stay at the start and "hash=" must keep its
  // hexadecimal form.
  if (hashes) {
    for (int i = 0; i < count; ++i)
      std::printf("frame=%d seed=%u noise=%.3f angle=%.2f tilt=%.2f type=%d cells=%zu hash=%016llx ms=%.0f cpu-ms=%.0f\n",
                  i, specs[i].seed, specs[i].noiseSigma, specs[i].angleDeg, specs[i].tiltDeg, type, found[i].size(),
                  static_cast<unsigned long long>(polygonHash(found[i])), ms[i], cpuMs[i]);
  }
  std::printf("type=%d frames=%d size=%dx%d threads=%d precision=%.3f recall=%.3f corner=%.2fpx over-merged=%d "
              "ms/frame=%.1f median=%.1f cpu-median=%.1f\n",
              type, count, count > 0 ? frames[0].temperature.cols : 0, count > 0 ? frames[0].temperature.rows : 0, threads,
              score.precision, score.recall, score.cornerError, score.overMerged, count > 0 ? total / count : 0.0,
              median(ms), median(cpuMs));
  if (check.empty()) return 0;
  std::vector<std::pair<int, std::uint64_t>> table;
  if (!readHashTable(check, table)) {
    std::fprintf(stderr, "panels: cannot read %ls\n", check.c_str());
    return 1;
  }
  int compared = 0, differ = 0;
  for (const auto& [frame, hash] : table) {
    // Table entries outside this run are skipped, so a short run can be checked against a longer
    // table.
    if (frame < 0 || frame >= count) continue;
    ++compared;
    if (polygonHash(found[frame]) != hash) {
      ++differ;
      std::printf("frame=%d differs from the table\n", frame);
    }
  }
  std::printf("checked=%d differing=%d\n", compared, differ);
  // At least one comparison is required; otherwise an empty or unrelated table would pass.
  return differ == 0 && compared > 0 ? 0 : 1;
}

int usage() {
  std::fprintf(stderr,
               "usage: panels [--threads N] [--type 1|2] [--print] [--direction-only] FILE...\n"
               "       panels --synthetic N [--noise K | --noise-range LO HI] [--hashes] [--check TABLE]\n"
               "              [--threads N] [--type 1|2]\n"
               "       panels --write-frame FILE.dat W H DEGREES\n"
               "       panels --write-picture FILE.png|.jpg W H DEGREES\n");
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  int threads = 1;
  bool print = false;
  bool directionOnly = false;
  SyntheticSet synthetic;
  // Marks --synthetic as absent; --synthetic 0 still counts as a run, with no frames.
  synthetic.count = -1;
  bool hashes = false;
  std::wstring check;
  int type = 2;
  std::vector<std::wstring> files;
  int rc = 0;
  // Options set state for the runs after the loop, but the write options act as soon as they are
  // met. An option without its values matches no branch of its own and ends at the "--" test,
  // which prints the usage.
  for (int i = 1; i < argc; ++i) {
    const std::wstring a = argv[i];
    if (a == L"--threads" && i + 1 < argc) {
      // _wtoi returns 0 for text that is no number, which becomes one thread here.
      threads = std::max(1, _wtoi(argv[++i]));
    } else if (a == L"--type" && i + 1 < argc) {
      type = _wtoi(argv[++i]);
    } else if (a == L"--print") {
      print = true;
    } else if (a == L"--direction-only") {
      directionOnly = true;
    } else if (a == L"--synthetic" && i + 1 < argc) {
      synthetic.count = std::max(0, _wtoi(argv[++i]));
    } else if (a == L"--noise" && i + 1 < argc) {
      synthetic.noiseLow = std::max(0.0f, static_cast<float>(_wtof(argv[++i])));
      // Cancels the upper end of an earlier --noise-range, so the later option wins.
      synthetic.noiseHigh = -1.0f;
    } else if (a == L"--noise-range" && i + 2 < argc) {
      synthetic.noiseLow = std::max(0.0f, static_cast<float>(_wtof(argv[++i])));
      // An upper end below the lower one is raised to it, which gives a constant noise.
      synthetic.noiseHigh = std::max(synthetic.noiseLow, static_cast<float>(_wtof(argv[++i])));
    } else if (a == L"--hashes") {
      hashes = true;
    } else if (a == L"--check" && i + 1 < argc) {
      check = argv[++i];
    } else if ((a == L"--write-frame" || a == L"--write-picture") && i + 4 < argc) {
      const std::wstring path = argv[i + 1];
      const int w = _wtoi(argv[i + 2]), h = _wtoi(argv[i + 3]);
      const double degrees = _wtof(argv[i + 4]);
      i += 4;
      bool ok = false;
      if (a == L"--write-frame") {
        PanelFrameSpec spec = randomPanelFrameSpec(100, static_cast<float>(degrees), 0.2f);
        spec.width = w;
        spec.height = h;
        ok = writeDatFrame(path, makePanelFrame(spec).temperature);
      } else {
        VisiblePictureSpec spec;
        spec.width = w;
        spec.height = h;
        spec.angleRad = degrees * CV_PI / 180.0;
        spec.supersample = 1;
        ok = savePicture(path, makeVisiblePicture(spec));
      }
      std::printf("%ls %s\n", path.c_str(), ok ? "written" : "not written");
      if (!ok) rc = 1;
    } else if (a.rfind(L"--", 0) == 0) {
      rc = usage();
    } else {
      files.push_back(a);
    }
  }
  // A bad option or a failed write skips both runs, and a failed synthetic run skips the files.
  if (rc == 0 && synthetic.count >= 0) rc = runSynthetic(synthetic, threads, type, hashes, check);
  if (rc == 0 && !files.empty()) rc = runFiles(files, threads, print, directionOnly, type);
  // Every Bitmap is local to the function that loads or saves it, so none is left when GDI+ shuts
  // down.
  Gdiplus::GdiplusShutdown(token);
  return rc;
}
