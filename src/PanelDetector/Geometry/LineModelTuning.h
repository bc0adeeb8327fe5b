// Tuning values of the line-model cell finder and of the further segment,
// regression and grid routines. Process-wide, never written by detection.
#pragma once

namespace PanelDetector {

extern float minLineLengthPow;  // shorter segments take no part in crossings (px^2)
extern float minLineLongPow;    // shorter segments take no part in the cell model (px^2)
extern float minWidthPow;       // the model's squared width must exceed it (px^2)
extern float rectLengthRatio;   // expected squared long side over squared short side of a cell
extern float lengthPowRatio;    // factor within which a side's squared length matches the model's
extern int gValidateCell;       // the window check of found cells runs only when not 0
extern float gCellRatioThres;   // tolerance of that check around gCellRatio

}  // namespace PanelDetector
