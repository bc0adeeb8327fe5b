// The process-wide objects of the program: the main window, and the open
// folder's data, links and panel blocks (null until a folder is opened).
#pragma once

class MainWindow;
class ResultData;
class HotspotLinker;
class PanelData;

extern MainWindow* mainWindow;
extern ResultData* result;
extern HotspotLinker* hotspotLinker;
extern PanelData* panelData;
