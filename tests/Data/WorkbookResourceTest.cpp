#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Resource.h"
#include "resource.h"

namespace {

std::vector<char> resourceBytes(int id)
{
    HRSRC found = Resource::getObject(id, RT_RCDATA);
    if (!found)
        return {};
    HGLOBAL loaded = LoadResource(GetModuleHandleW(nullptr), found);
    const char* data = static_cast<const char*>(LockResource(loaded));
    return std::vector<char>(data, data + SizeofResource(GetModuleHandleW(nullptr), found));
}

std::vector<char> fileBytes(const std::wstring& path)
{
    std::vector<char> out;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    fclose(f);
    return out;
}

struct TemplateCase {
    int id;
    const wchar_t* file;
};

class WorkbookTemplate : public ::testing::TestWithParam<TemplateCase> {};

// The raw resources are the generated templates of the build tree, unchanged.
TEST_P(WorkbookTemplate, IsTheGeneratedFileByteForByte)
{
    std::vector<char> embedded = resourceBytes(GetParam().id);
    ASSERT_GT(embedded.size(), 4u);
    EXPECT_EQ(std::string(embedded.data(), 4), std::string("PK\x03\x04", 4));
    std::vector<char> built = fileBytes(std::wstring(VELTARION_WORKBOOK_DIR) + L"\\" + GetParam().file);
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(embedded, built);
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkbookTemplate,
                         ::testing::Values(TemplateCase{IDR_REPORT_TEMPLATE, L"report.xlsm"},
                                           TemplateCase{IDR_MANAGEMENT_TEMPLATE,
                                                        L"management.xlsm"}));

}  // namespace
