// The report paths and the customer and inspector records of the open folder.
#pragma once
#include <windows.h>

#include <cstddef>

class CsvData {
public:
    static const int kPathSize = 260;
    // Record texts: at most 199 characters and a terminating zero.
    static const int kTextSize = 200;

    struct CustomerInfoParameter {
        wchar_t customerName[kTextSize];
        wchar_t plantName[kTextSize];
        wchar_t plantAddress[kTextSize];
        int outputKw;
        int panelCount;
        wchar_t panelModel[kTextSize];
        wchar_t panelMaker[kTextSize];
        wchar_t weather[kTextSize];
        wchar_t flightOperator[kTextSize];
        wchar_t monitor[kTextSize];
        SYSTEMTIME installDate;
    };

    // Inspector, drone and infrared camera.
    struct MachineInfoParameter {
        wchar_t inspectorName[kTextSize];
        wchar_t inspectorAddress[kTextSize];
        wchar_t droneModel[kTextSize];
        wchar_t droneSerial[kTextSize];
        wchar_t droneYear[kTextSize];
        wchar_t cameraModel[kTextSize];
        wchar_t cameraSerial[kTextSize];
        wchar_t cameraYear[kTextSize];
    };

    // Report, hotspot-info, customer and inspector paths in the user's
    // documents folder; the records empty.
    CsvData();

    // The getters return the member in place. The setters copy a whole path
    // and refuse (false, the member unchanged) one that does not fit.
    wchar_t* getReportPath() { return reportPath; }
    bool setReportPath(const wchar_t* path);
    wchar_t* getHotspotInfoPath() { return hotspotInfoPath; }
    bool setHotspotInfoPath(const wchar_t* path);
    wchar_t* getCustomerInfoPath() { return customerInfoPath; }
    bool setCustomerInfoPath(const wchar_t* path);
    CustomerInfoParameter* getCustomerInfoParameter() { return &customerInfo; }
    void setCustomerInfoParameter(const CustomerInfoParameter* record);
    wchar_t* getMachineInfoPath() { return machineInfoPath; }
    bool setMachineInfoPath(const wchar_t* path);
    MachineInfoParameter* getMachineInfoParameter() { return &machineInfo; }
    void setMachineInfoParameter(const MachineInfoParameter* record);
    wchar_t* getReport2DataPath() { return report2DataPath; }
    bool setReport2DataPath(const wchar_t* path);
    wchar_t* getTavreloDataInfoPath() { return tavreloDataInfoPath; }
    bool setTavreloDataInfoPath(const wchar_t* path);
    bool setCheckExistFilePath(const wchar_t* path);
    wchar_t* getAddDataPath() { return addDataPath; }
    bool setAddDataPath(const wchar_t* path);

    // Whether the inspector record holds what could not be saved to its
    // file, so that the older file must not replace it.
    bool isMachineInfoUnsaved() const { return machineInfoUnsaved; }
    void setMachineInfoUnsaved(bool unsaved) { machineInfoUnsaved = unsaved; }

    // True when the report folder is an existing folder.
    bool checkExistFilePath();
    // True when the report folder path can be opened as a file for reading.
    bool checkOpenfile();
    // Copies `from` over the result-file copy path.
    bool copyTavreloDataFile(const wchar_t* from);

private:
    wchar_t reportPath[kPathSize];
    wchar_t hotspotInfoPath[kPathSize];
    wchar_t customerInfoPath[kPathSize];
    CustomerInfoParameter customerInfo;
    wchar_t machineInfoPath[kPathSize];
    MachineInfoParameter machineInfo;
    wchar_t report2DataPath[kPathSize];
    wchar_t tavreloDataInfoPath[kPathSize];
    wchar_t checkExistPath[kPathSize];
    wchar_t addDataPath[kPathSize];
    bool machineInfoUnsaved;
};

// The inspector record's texts in their file order (name, address, drone
// model, serial and year, camera model, serial and year).
const int kMachineFieldCount = 8;
void machineInfoFields(CsvData::MachineInfoParameter& record, wchar_t* (&fields)[kMachineFieldCount]);

// Copies `from` into `to` of `size` characters; false (and `to` unchanged)
// when it does not fit.
bool copyPathText(wchar_t* to, size_t size, const wchar_t* from);
// `folder`, a backslash and `name` (or the string-table text `nameId`) into
// `to` of CsvData::kPathSize characters; false (and `to` empty) when it does
// not fit.
bool joinPathText(wchar_t* to, const wchar_t* folder, const wchar_t* name);
bool joinPathText(wchar_t* to, const wchar_t* folder, int nameId);

// Sets the customer-info path to the open folder's cache folder and the
// inspector-info path to the executable's folder, each with its file name;
// without an open folder the customer-info path stays. False when a path
// does not fit (that path unchanged).
bool setRecordPaths(CsvData* data);
