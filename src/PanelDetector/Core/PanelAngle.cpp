#include <algorithm>
#include <cmath>
#include <exception>

#include <opencv2/imgproc.hpp>
#include <opencv2/imgproc/imgproc_c.h>

#include "PanelDetector.h"

namespace PanelDetector {

namespace {

// The least area of a square that counts.
constexpr double kLeastSquareArea = 100;

// Cosine at b between its neighbours a and c.
double cornerCosine(cv::Point a, cv::Point b, cv::Point c) {
  const double dx1 = a.x - b.x, dy1 = a.y - b.y;
  const double dx2 = c.x - b.x, dy2 = c.y - b.y;
  return (dx1 * dx2 + dy1 * dy2) / std::sqrt((dx1 * dx1 + dy1 * dy1) * (dx2 * dx2 + dy2 * dy2) + 1e-10);
}

double sideAngle(cv::Point from, cv::Point to) {
  return std::atan2(static_cast<double>(to.y - from.y), static_cast<double>(to.x - from.x));
}

bool acceptedPerimeter(const std::vector<cv::Point>& approx, double pictureArea) {
  if (approx.size() != 4) return false;
  const double area = std::fabs(cv::contourArea(approx));
  if (!(area > 30)) return false;
  if (!cv::isContourConvex(approx)) return false;
  double maxCosine = 0.0;
  for (int j = 2; j < 5; ++j)
    maxCosine = std::max(maxCosine, std::fabs(cornerCosine(approx[j % 4], approx[j - 1], approx[j - 2])));
  if (!(maxCosine < 0.3)) return false;
  if (!(area / pictureArea <= 0.8 && area >= kLeastSquareArea)) return false;
  const double k5Degrees = 0.0873;
  return std::fabs(sideAngle(approx[0], approx[1]) - sideAngle(approx[3], approx[2])) < k5Degrees ||
         std::fabs(sideAngle(approx[1], approx[2]) - sideAngle(approx[0], approx[3])) < k5Degrees;
}

// Traces the outlines of the mask inside `bordered` (the mask with a frame of
// one zero pixel round it) as cv::findContours (every outline in one list,
// end points of straight runs) gives them, in its order, and appends the
// squares among them. cv::findContours would copy each mask into a new
// bordered picture: a fresh block of megabytes whose pages are slow to come
// in, and a new point list per outline, dozens of times a picture.
void appendSquaresOfMask(cv::Mat& bordered, CvMemStorage* storage, double pictureArea, Polygons& out) {
  cvClearMemStorage(storage);
  CvMat image = cvMat(bordered);
  CvSeq* first = nullptr;
  cvFindContours(&image, storage, &first, sizeof(CvContour), CV_RETR_LIST, CV_CHAIN_APPROX_SIMPLE, cvPoint(-1, -1));
  if (!first) return;
  CvSeq* all = cvTreeToNodeSeq(first, sizeof(CvSeq), storage);
  std::vector<cv::Point> contour, approx;
  CvSeqReader reader;
  cvStartReadSeq(all, &reader, 0);
  for (int i = 0; i < all->total; ++i) {
    CvSeq* c = nullptr;
    CV_READ_SEQ_ELEM(c, reader);
    // The approximation keeps some of the outline's points: fewer than four
    // make no square, and inside a box too small for the least area the
    // square must have, no approximation has that area. Most outlines of a
    // threshold level are specks that fail so.
    if (c->total < 4) continue;
    contour.resize(static_cast<size_t>(c->total));
    cvCvtSeqToArray(c, contour.data());
    const cv::Rect box = cv::boundingRect(contour);
    if (static_cast<double>(box.width - 1) * (box.height - 1) < kLeastSquareArea) continue;
    cv::approxPolyDP(contour, approx, cv::arcLength(contour, true) * 0.015, true);
    if (acceptedPerimeter(approx, pictureArea)) out.push_back(approx);
  }
}

// The storage of the outline tracing, released on every way out.
struct ContourStorage {
  CvMemStorage* storage = cvCreateMemStorage(0);
  ~ContourStorage() { cvReleaseMemStorage(&storage); }
};

// cv::adaptiveThreshold(grey, mask, 255, ADAPTIVE_THRESH_GAUSSIAN_C,
// THRESH_BINARY, 7, 8) band by band into `mask`: it blurs a floating-point
// copy of the whole picture, blocks of megabytes that are slow to come in.
// Each band's blur reads the rows of the 7 x 7 window beyond the band, as the
// whole picture's blur does, so every pixel comes out the same; a band is
// never thinner than kBand rows.
void adaptiveMask(const cv::Mat& grey, cv::Mat& mask) {
  constexpr int kBand = 32, kReach = 3;
  constexpr int kDelta = 8;
  cv::Mat band, blurred, mean;
  for (int y0 = 0; y0 < grey.rows;) {
    const int y1 = grey.rows - y0 < 2 * kBand ? grey.rows : y0 + kBand;
    const int top = std::max(0, y0 - kReach), bottom = std::min(grey.rows, y1 + kReach);
    grey.rowRange(top, bottom).convertTo(band, CV_32F);
    cv::GaussianBlur(band.rowRange(y0 - top, y1 - top), blurred, cv::Size(7, 7), 0, 0, cv::BORDER_REPLICATE);
    blurred.convertTo(mean, CV_8U);
    for (int y = y0; y < y1; ++y) {
      const uchar* g = grey.ptr<uchar>(y);
      const uchar* m = mean.ptr<uchar>(y - y0);
      uchar* out = mask.ptr<uchar>(y);
      for (int x = 0; x < grey.cols; ++x) out[x] = g[x] - m[x] > -kDelta ? 255 : 0;
    }
    y0 = y1;
  }
}

bool usablePicture(const cv::Mat* picture) {
  return picture && !picture->empty() && picture->depth() == CV_8U &&
         (picture->channels() == 3 || picture->channels() == 4) && picture->cols >= 2 && picture->rows >= 2;
}

void collectSquares(const cv::Mat& picture, Polygons& squares) {
  const double pictureArea = static_cast<double>(picture.rows) * picture.cols;

  // One bordered mask for every level; the masks are written inside its
  // zero frame.
  cv::Mat bordered(picture.rows + 2, picture.cols + 2, CV_8U, cv::Scalar(0));
  cv::Mat mask = bordered(cv::Rect(1, 1, picture.cols, picture.rows));
  ContourStorage storage;

  // The adaptive level does not depend on the channel: found once, appended
  // at each channel's place.
  Polygons adaptive;
  cv::Mat channel;
  cv::cvtColor(picture, channel, cv::COLOR_BGR2GRAY);
  adaptiveMask(channel, mask);
  appendSquaresOfMask(bordered, storage.storage, pictureArea, adaptive);

  // Noise removal, pyrUp(pyrDown(picture)), one channel at a time: the
  // pyramid's integer sums treat each channel alone, so the smoothed channel
  // is the same, and the channel's buffers serve all three.
  cv::Mat down, smooth;
  for (int c = 0; c < 3; ++c) {
    const int fromTo[2] = {c, 0};
    cv::mixChannels(&picture, 1, &channel, 1, fromTo, 1);
    cv::pyrDown(channel, down, cv::Size(picture.cols / 2, picture.rows / 2));
    cv::pyrUp(down, smooth, picture.size());
    squares.insert(squares.end(), adaptive.begin(), adaptive.end());
    for (int l = 1; l < 9; ++l) {
      const int level = (l + 1) * 255 / 9;
      cv::threshold(smooth, mask, level - 1, 255, cv::THRESH_BINARY);
      appendSquaresOfMask(bordered, storage.storage, pictureArea, squares);
    }
  }
}

int areaBin(const Polygon& square) {
  const double area = std::fabs(cv::contourArea(square));
  const int a = area < 2e9 ? static_cast<int>(area) : 2000000000;
  return a < 16384 ? a / 64 : 255;
}

void sortPanels(const cv::Mat& picture, Polygons* others, Polygons* panels) {
  Polygons squares;
  collectSquares(picture, squares);
  const size_t n = squares.size();
  std::vector<int> bins(n);
  int histogram[256] = {};
  for (size_t i = 0; i < n; ++i) {
    bins[i] = areaBin(squares[i]);
    ++histogram[bins[i]];
  }
  int mode = 0;
  for (int b = 1; b < 255; ++b)
    if (histogram[b] > histogram[mode]) mode = b;
  std::vector<bool> panel(n), flagged(n, false);
  std::vector<cv::Rect> boxes(n);
  for (size_t i = 0; i < n; ++i) {
    panel[i] = std::abs(mode - bins[i]) < 6;
    boxes[i] = cv::boundingRect(squares[i]);
  }
  for (size_t j = 0; j < n; ++j) {
    if (flagged[j]) continue;
    int count = 0;
    const cv::Rect& bj = boxes[j];
    for (size_t k = 0; k < n; ++k) {
      if (k == j || flagged[k]) continue;
      // A point inside or on a polygon lies inside its bounding box: the box
      // test only saves the polygon tests that must fail.
      const cv::Rect& bk = boxes[k];
      if (bk.x < bj.x || bk.y < bj.y || bk.x + bk.width > bj.x + bj.width || bk.y + bk.height > bj.y + bj.height)
        continue;
      bool inside = true;
      for (const cv::Point& p : squares[k]) {
        if (cv::pointPolygonTest(squares[j], cv::Point2f(static_cast<float>(p.x), static_cast<float>(p.y)), false) < 0) {
          inside = false;
          break;
        }
      }
      if (!inside) continue;
      if (panel[k] && !panel[j]) {
        ++count;
      } else {
        flagged[k] = true;
      }
    }
    if (!panel[j] && count == 0) flagged[j] = true;
  }
  for (size_t i = 0; i < n; ++i) {
    if (flagged[i]) continue;
    Polygons* target = panel[i] ? panels : others;
    if (target) target->push_back(squares[i]);
  }
}

}  // namespace

void findSquares(const cv::Mat* picture, Polygons* squares) {
  if (!squares || !usablePicture(picture)) return;
  const size_t before = squares->size();
  try {
    collectSquares(*picture, *squares);
  } catch (...) {
    squares->resize(before);
  }
}

void findPanels(const cv::Mat* picture, Polygons* others, Polygons* panels) {
  if (others) others->clear();
  if (panels) panels->clear();
  if (!usablePicture(picture)) return;
  try {
    sortPanels(*picture, others, panels);
  } catch (...) {
    if (others) others->clear();
    if (panels) panels->clear();
  }
}

double getAngle(const Polygons* polygons) {
  if (!polygons) return 0.0;
  double sum = 0.0;
  int count = 0;
  for (const Polygon& p : *polygons) {
    if (p.size() <= 2) continue;
    for (size_t k = 0; k + 2 < p.size(); ++k) {
      // A side that points left is the same line as the side from its end
      // back to its start: the polygon approximation starts the outlines of
      // rows turned counter-clockwise at a corner from which the first two
      // sides point left or steeply, so without this those rows read as 0.
      double a = sideAngle(p[k], p[k + 1]);
      if (!(std::fabs(a) < CV_PI / 4)) a = sideAngle(p[k + 1], p[k]);
      if (std::fabs(a) < CV_PI / 4) {
        sum += a;
        ++count;
      }
    }
  }
  return count > 0 ? sum / count : 0.0;
}

double getPanelAngle(const cv::Mat& picture) {
  Polygons others, panels;
  findPanels(&picture, &others, &panels);
  return getAngle(&panels);
}

double getPanelAngle(const wchar_t* path, const PictureLoader& load) {
  if (!path || !load) return 0.0;
  try {
    const cv::Mat picture = load(path);
    if (picture.empty()) return 0.0;
    return getPanelAngle(picture);
  } catch (...) {
    return 0.0;
  }
}

}  // namespace PanelDetector
