/*
 * Keeps file paths and two fixed-size records in one flat object. Paths enter through two
 * length-checked helpers: the setters copy a whole path, the joins build one from folder and name.
 * The constructor starts with paths in the documents folder, and setRecordPaths later redirects
 * the two record files. Both check functions look at checkExistPath, so setCheckExistFilePath has
 * to come first.
 */
#include "CsvData.h"

#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "Resource.h"
#include "ResultData.h"
#include "TextFormat.h"

bool copyPathText(wchar_t* to, size_t size, const wchar_t* from)
{
    size_t length = wcslen(from);
    // Equality is refused too, since the terminating zero needs a place: with size 260, 259
    // characters fit and 260 do not.
    if (length >= size)
        return false;
    // The move form allows `from` to be the member itself, as the getters hand it out.
    wmemmove(to, from, length + 1);
    return true;
}

bool joinPathText(wchar_t* to, const wchar_t* folder, const wchar_t* name)
{
    return formatText(to, CsvData::kPathSize, L"%ls\\%ls", folder, name);
}

bool joinPathText(wchar_t* to, const wchar_t* folder, int nameId)
{
    wchar_t name[Resource::kStringSize];
    return joinPathText(to, folder, Resource::getString(nameId, name));
}

CsvData::CsvData()
{
    // Clearing the whole object is valid only while it holds plain arrays, numbers and structs. A
    // virtual function or a member such as std::wstring would be overwritten.
    memset(this, 0, sizeof(*this));
    wchar_t documents[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, documents);
    joinPathText(reportPath, documents, 713);
    joinPathText(hotspotInfoPath, documents, 708);
    joinPathText(customerInfoPath, documents, 709);
    joinPathText(machineInfoPath, documents, 710);
}

bool CsvData::setReportPath(const wchar_t* path)
{
    return copyPathText(reportPath, kPathSize, path);
}

bool CsvData::setHotspotInfoPath(const wchar_t* path)
{
    return copyPathText(hotspotInfoPath, kPathSize, path);
}

bool CsvData::setCustomerInfoPath(const wchar_t* path)
{
    return copyPathText(customerInfoPath, kPathSize, path);
}

void CsvData::setCustomerInfoParameter(const CustomerInfoParameter* record)
{
    memmove(&customerInfo, record, sizeof(customerInfo));
}

bool CsvData::setMachineInfoPath(const wchar_t* path)
{
    return copyPathText(machineInfoPath, kPathSize, path);
}

void CsvData::setMachineInfoParameter(const MachineInfoParameter* record)
{
    // The unsaved mark is not touched here; the caller sets it separately.
    memmove(&machineInfo, record, sizeof(machineInfo));
}

bool CsvData::setReport2DataPath(const wchar_t* path)
{
    return copyPathText(report2DataPath, kPathSize, path);
}

bool CsvData::setTavreloDataInfoPath(const wchar_t* path)
{
    return copyPathText(tavreloDataInfoPath, kPathSize, path);
}

bool CsvData::setCheckExistFilePath(const wchar_t* path)
{
    return copyPathText(checkExistPath, kPathSize, path);
}

bool CsvData::setAddDataPath(const wchar_t* path)
{
    return copyPathText(addDataPath, kPathSize, path);
}

bool CsvData::checkExistFilePath()
{
    // Asked of the attributes, not of a failed open: a locked file is no folder.
    DWORD attributes = GetFileAttributesW(checkExistPath);
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so it must be ruled
    // out before that bit is tested.
    return checkExistPath[0] && attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CsvData::checkOpenfile()
{
    FILE* file = _wfopen(checkExistPath, L"r");
    if (!file)
        return false;
    fclose(file);
    return true;
}

bool CsvData::copyTavreloDataFile(const wchar_t* from)
{
    // FALSE lets the copy replace an existing file.
    return CopyFileW(from, tavreloDataInfoPath, FALSE) != 0;
}

void machineInfoFields(CsvData::MachineInfoParameter& record, wchar_t* (&fields)[kMachineFieldCount])
{
    wchar_t* order[kMachineFieldCount] = {record.inspectorName, record.inspectorAddress, record.droneModel,
                                          record.droneSerial,   record.droneYear,        record.cameraModel,
                                          record.cameraSerial,  record.cameraYear};
    // Copies the eight pointers, not the texts: writing through `fields` changes `record`, which
    // must outlive them.
    memcpy(fields, order, sizeof(order));
}

bool setRecordPaths(CsvData* data)
{
    // Paths are built here first because a failed join empties its target; joining straight into
    // the member would lose the old path.
    wchar_t path[CsvData::kPathSize];
    bool fits = true;
    if (result) {
        if (joinPathText(path, result->getCachePath(), 709))
            data->setCustomerInfoPath(path);
        else
            fits = false;
    }
    wchar_t* exeFolder = result ? nullptr : getModulePath();
    if (joinPathText(path, result ? result->getExePath() : exeFolder, 710))
        data->setMachineInfoPath(path);
    else
        fits = false;
    // Null when a result is open, and delete[] then does nothing.
    delete[] exeFolder;
    return fits;
}
