#pragma once

#include <utility>

namespace zorv::app {

// Told of every assignment to a published property, whether the value changed or not.
template <class Property> class PublishedObserver {
public:
    virtual void propertyDidChange(Property property) = 0;

protected:
    ~PublishedObserver() = default;
};

// One published property: a value read by the screens and an announcement on every set, so a
// screen never polls. Main thread only, like its owner.
template <class T, class Property> class Published {
public:
    Published(PublishedObserver<Property>* owner, Property property, T initial = T{})
        : owner_(owner), property_(property), value_(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return value_; }
    const T& operator()() const { return value_; }

    void set(T value) {
        value_ = std::move(value);
        owner_->propertyDidChange(property_);
    }

private:
    PublishedObserver<Property>* owner_;
    Property property_;
    T value_;
};

} // namespace zorv::app
