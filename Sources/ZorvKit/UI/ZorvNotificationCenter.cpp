/*
 * Sends named announcements through one shared Qt signal: connected lambdas compare the posted
 * name with their own and run the callback on a match.
 */
#include "ZorvKit/UI/ZorvNotificationCenter.hpp"

namespace zorv {

ZorvNotificationCenter& ZorvNotificationCenter::defaultCenter() {
    // Never deleted, so code that still posts during static destruction finds it alive.
    static auto* center = new ZorvNotificationCenter();
    return *center;
}

void ZorvNotificationCenter::post(const QString& name) {
    emit posted(name);
}

QMetaObject::Connection ZorvNotificationCenter::observe(const QString& name, QObject* context,
                                                        std::function<void()> callback) {
    return connect(this, &ZorvNotificationCenter::posted, context,
                   [name, callback = std::move(callback)](const QString& postedName) {
                       if (postedName == name) {
                           callback();
                       }
                   });
}

} // namespace zorv
