/*
 * Checks that the workbook templates embedded as resources equal the files of the build tree, with
 * one run for each pair of resource id and file name.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "Resource.h"
#include "ResourceBytes.h"
#include "TempDir.h"
#include "resource.h"

namespace {

struct TemplateCase {
    int id;
    const wchar_t* file;
};

class WorkbookTemplate : public ::testing::TestWithParam<TemplateCase> {};

// The raw resources are the generated templates of the build tree, unchanged.
TEST_P(WorkbookTemplate, IsTheGeneratedFileByteForByte)
{
    std::string embedded = resourceBytes(GetParam().id);
    ASSERT_GT(embedded.size(), 4u);
    // An .xlsm file is a ZIP archive, which starts with these four bytes.
    EXPECT_EQ(embedded.substr(0, 4), std::string("PK\x03\x04", 4));
    std::string built = readFileBytes(std::wstring(VELTARION_WORKBOOK_DIR) + L"\\" + GetParam().file);
    ASSERT_FALSE(built.empty());
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not the binary
    // contents.
    EXPECT_TRUE(embedded == built) << embedded.size() << " embedded bytes, " << built.size() << " built";
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkbookTemplate,
                         ::testing::Values(TemplateCase{IDR_REPORT_TEMPLATE, L"report.xlsm"},
                                           TemplateCase{IDR_MANAGEMENT_TEMPLATE,
                                                        L"management.xlsm"}));

}  // namespace
