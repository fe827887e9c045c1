/*
 * Measures how far apart two feature prints are, as the Euclidean distance over all their values.
 */
#include "ZorvKit/Vision/ZorvFeaturePrint.hpp"

#include <cmath>
#include <stdexcept>

namespace zorv {

float ZorvFeaturePrint::computeDistance(const ZorvFeaturePrint& other) const {
    // Both sizes are checked first, since the loop indexes the other print by this one's size.
    if (values.size() != static_cast<std::size_t>(elementCount) ||
        other.values.size() != static_cast<std::size_t>(elementCount)) {
        throw std::invalid_argument("Feature prints of different kinds cannot be compared.");
    }
    double sum = 0;
    for (std::size_t index = 0; index < values.size(); ++index) {
        double difference = static_cast<double>(values[index]) - other.values[index];
        sum += difference * difference;
    }
    return static_cast<float>(std::sqrt(sum));
}

} // namespace zorv
