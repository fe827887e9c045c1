#include "ZorvKit/Utilities/ZorvBase64.hpp"

#include <gtest/gtest.h>

using namespace zorv;

TEST(ZorvBase64, EncodesAndDecodesEveryPaddingLength) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\x00\xff\xfe", 3), "AP/+"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(base64::encode(bytes), text);
        EXPECT_EQ(base64::decode(text), bytes) << text;
    }
}

TEST(ZorvBase64, RejectsAnythingButCanonicalText) {
    for (const char* text : {"Zg=", "Zg", "Z===", "Zh==", "Zm9=", "Zg==Zg==", "Zm 9v", "Zm9v\n", "Zm-v", "=Zm9"}) {
        EXPECT_EQ(base64::decode(text), std::nullopt) << text;
    }
}
