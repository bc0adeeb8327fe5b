#include <gtest/gtest.h>

#include "GdiplusSession.h"

namespace {

// GDI+ for every test of this executable.
class GdiplusEnvironment : public ::testing::Environment {
public:
    void SetUp() override { session = new GdiplusSession(); }
    void TearDown() override { delete session; }

private:
    GdiplusSession* session = nullptr;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

}  // namespace
