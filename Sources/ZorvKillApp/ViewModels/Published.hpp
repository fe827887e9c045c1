#pragma once

#include <utility>

namespace zorv::app {

// Told of each change of a published property's value.
template <class Property> class PublishedObserver {
public:
    virtual void propertyDidChange(Property property) = 0;

protected:
    ~PublishedObserver() = default;
};

// One published property: a value read by the screens and an announcement whenever a set changes
// it, so a screen never polls and never redraws for a value it already shows. Main thread only, like
// its owner.
template <class T, class Property> class Published {
public:
    Published(PublishedObserver<Property>* owner, Property property, T initial = T{})
        : owner_(owner), property_(property), value_(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return value_; }
    const T& operator()() const { return value_; }

    // Stores the value and announces it; a value equal to the one held changes nothing.
    void set(T value) {
        if (value == value_) {
            return;
        }
        value_ = std::move(value);
        owner_->propertyDidChange(property_);
    }

private:
    PublishedObserver<Property>* owner_;
    Property property_;
    T value_;
};

} // namespace zorv::app
