#pragma once
#include <gtest/gtest.h>

#include "platform/cloud/CloudOptions.hpp"
#include "services/AnalyticConfig.hpp"
#include "tests/platform/cloud/AnalyticsEvents.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::test {

// Events go to a fresh data folder; the build settings in force are put back afterwards.
class AnalyticsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        savedBuild = AnalyticConfig::buildSettings();
        cloud::CloudOptions options;
        options.analyticsFile = "events.jsonl";
        cloud::CloudApp::configure(options);
    }
    void TearDown() override { AnalyticConfig::setBuildSettings(savedBuild); }

    TempRoot root;
    AnalyticBuildSettings savedBuild;
};

}  // namespace pellix::test
