#pragma once

#include <stdexcept>
#include <string>

namespace zorv {

// An error of the recognition services, in English: a domain naming where it arose, a code within
// that domain, and a description (`what()`).
class ZorvVisionError : public std::runtime_error {
public:
    ZorvVisionError(std::string domain, int code, const std::string& description)
        : std::runtime_error(description), domain_(std::move(domain)), code_(code) {}

    const std::string& domain() const { return domain_; }
    int code() const { return code_; }

private:
    std::string domain_;
    int code_;
};

} // namespace zorv
