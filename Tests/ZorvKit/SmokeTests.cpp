#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <gtest/gtest.h>

// The quick check the main job runs until the programs exist: the libraries link and work together.
TEST(Smoke, LibrariesLinkAndEncode) {
    auto text = zorv::json::encode({{"home", zorv::platform::paths::home().string()}});
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("home"), std::string::npos);
}
