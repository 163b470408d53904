/*
 * Asks for attribution details and waits on a future for the handler's answer, which on this
 * platform must be an error that says they are unavailable.
 */
#include "platform/cloud/SearchAdsClient.hpp"

#include <gtest/gtest.h>

#include <future>

namespace pellix::cloud {
namespace {

TEST(SearchAdsClientTest, ThisPlatformAnswersUnavailable) {
    std::promise<std::string> answer;
    SearchAdsClient::shared()->requestAttributionDetails(
        [&answer](const core::Result<nlohmann::ordered_json>& details) {
            answer.set_value(details ? "details" : details.error());
        });
    EXPECT_NE(answer.get_future().get().find("unavailable"), std::string::npos);
}

}  // namespace
}  // namespace pellix::cloud
