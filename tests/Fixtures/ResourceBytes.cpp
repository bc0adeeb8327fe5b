/*
 * Copies an RCDATA resource of the running executable into a string, which stays empty when the
 * resource is not found or locked.
 */
#include "ResourceBytes.h"

#include <windows.h>

#include "Resource.h"

std::string resourceBytes(int id)
{
    HRSRC found = Resource::getObject(id, RT_RCDATA);
    if (!found)
        return {};
    HGLOBAL loaded = LoadResource(GetModuleHandleW(nullptr), found);
    const char* data = static_cast<const char*>(LockResource(loaded));
    return data ? std::string(data, SizeofResource(GetModuleHandleW(nullptr), found)) : std::string();
}
