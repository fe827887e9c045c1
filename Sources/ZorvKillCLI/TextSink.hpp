#pragma once

#include <charconv>
#include <concepts>
#include <string>
#include <string_view>

namespace zorv::cli {

// Whole numbers up to 64 bits, printed as digits; character types and bool are left out, so that
// streaming one of them does not compile instead of printing something unexpected.
template <typename T>
concept PrintedNumber = std::integral<T> && sizeof(T) <= sizeof(long long) && !std::same_as<T, bool> &&
                        !std::same_as<T, char> && !std::same_as<T, signed char> && !std::same_as<T, unsigned char> &&
                        !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> && !std::same_as<T, char16_t> &&
                        !std::same_as<T, char32_t>;

// Where the tool's text goes. Text is written as it is and numbers in plain digits, without any
// locale: the tool's output is read by scripts.
class TextSink {
public:
    virtual ~TextSink() = default;

    virtual void write(std::string_view text) = 0;

    TextSink& operator<<(std::string_view text) {
        write(text);
        return *this;
    }
    TextSink& operator<<(char character) {
        write(std::string_view(&character, 1));
        return *this;
    }
    template <PrintedNumber Number> TextSink& operator<<(Number number) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        write(std::string_view(digits, static_cast<size_t>(end - digits)));
        return *this;
    }
};

// Keeps what is written, for tests and for callers that want the text itself.
class StringSink final : public TextSink {
public:
    void write(std::string_view text) override { text_ += text; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

} // namespace zorv::cli
